// The WAV decoder: the RIFF chunk walk, the format chunk's checks and the samples of the data chunk.
#include "SoundFiles/wavdecode.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Quillomere
{

namespace
{

constexpr uint16_t kTagPCM = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// The sub-format GUID of PCM after its first two bytes (which hold the tag).
constexpr uint8_t kPCMGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Puts the little-endian value together byte by byte, so neither the host's byte order nor the
// alignment of p matters.
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Compares exactly four bytes, case and trailing space included, so the caller must have made sure
// that four are there.
bool fTag(const uint8_t* p, const char* pszTag)
{
    return std::memcmp(p, pszTag, 4) == 0;
}

// Returns false so that a check can store its reason and leave in one statement.
bool Fail(std::string& strError, const char* pszReason)
{
    strError = pszReason;
    return false;
}

// The format chunk's layout, checked.
bool ReadFormat(const uint8_t* p, uint32_t cb, SvxWavSound& sound, uint32_t& cBlock, std::string& strError)
{
    // Covers the fixed fields read below, the last of which ends at byte 16.
    if (cb < 16)
        return Fail(strError, "the format chunk is shorter than 16 bytes");
    uint16_t uTag = U16(p);
    if (uTag == kTagExtensible)
    {
        // 40 is the 16 common bytes, the 2-byte extension size and the 22 bytes of extension. The
        // length is tested first, so the size field at 16 is read only when it is there.
        if (cb < 40 || U16(p + 16) < 22)
            return Fail(strError, "the extensible format chunk is cut short");
        const uint8_t* pGuid = p + 24;
        if (std::memcmp(pGuid + 2, kPCMGuidTail, sizeof(kPCMGuidTail)) != 0)
            return Fail(strError, "the extensible format's sub-format is not a known one");
        // The tag from the GUID replaces 0xFFFE, so the checks below treat plain and extensible
        // formats alike.
        uTag = U16(pGuid);
    }
    if (uTag == kTagFloat)
        return Fail(strError, "floating-point samples are not supported");
    if (uTag != kTagPCM)
        return Fail(strError, "compressed samples are not supported (only PCM is)");
    // The fields are stored before they are checked, so after a failure the sound may hold a
    // rejected layout.
    sound.cChannels = U16(p + 2);
    sound.uRate = U32(p + 4);
    cBlock = U16(p + 12);
    sound.cBits = U16(p + 14);
    if (sound.cChannels == 0)
        return Fail(strError, "the format names no channels");
    if (sound.cChannels > 2)
        return Fail(strError, "sounds of more than two channels are not supported");
    if (sound.cBits != 8 && sound.cBits != 16)
        return Fail(strError, "only 8-bit and 16-bit samples are supported");
    if (sound.uRate == 0)
        return Fail(strError, "the sample rate is 0");
    // With the channels and bits already checked, the product is 1, 2 or 4 (stereo at 16 bits: 2 *
    // 16 / 8 = 4). A match therefore also rules out 0, by which ReadSamples would divide.
    if (cBlock != uint32_t(sound.cChannels * sound.cBits / 8))
        return Fail(strError, "the block alignment does not match the channels and bits");
    return true;
}

// The frames of the data chunk into the sound's sample array.
bool ReadSamples(const uint8_t* p, uint32_t cb, uint32_t cBlock, SvxWavSound& sound, std::string& strError)
{
    // The division drops a trailing part frame: 9 bytes in blocks of 2 give 4 frames. It also
    // keeps the reads below inside the chunk.
    sound.cFrames = cb / cBlock;
    const size_t cSamples = size_t(sound.cFrames) * size_t(sound.cChannels);
    try
    {
        if (sound.cBits == 8)
            sound.ab8.assign(p, p + cSamples);
        else
        {
            sound.ai16.resize(cSamples);
            // The index counts samples, hence the 2 * i; going through U16 leaves the values in
            // host order.
            for (size_t i = 0; i < cSamples; ++i)
                sound.ai16[i] = static_cast<int16_t>(U16(p + 2 * i));
        }
    }
    catch (const std::bad_alloc&)
    {
        return Fail(strError, "there is not enough memory for the samples");
    }
    return true;
}

} // namespace

bool DecodeWav(const uint8_t* pb, size_t cb, SvxWavSound& sound, std::string& strError)
{
    // Clears what an earlier decode left in the object, since only one of the two sample arrays is
    // filled.
    sound = SvxWavSound();
    if (cb > kMaxWavBytes)
        return Fail(strError, "the file is larger than the reader takes");
    // The length test comes first, so a shorter buffer is not read at all.
    if (cb < 12 || !fTag(pb, "RIFF") || !fTag(pb + 8, "WAVE"))
        return Fail(strError, "the file does not begin with a RIFF/WAVE header");
    // The chunks run to the end of the RIFF chunk or of the file, whichever comes first.
    const size_t cRiff = size_t(U32(pb + 4));
    // The RIFF size counts from byte 8 and includes the 4 bytes of "WAVE". A size of 36 in a file
    // of 48 bytes ends the walk at 12 + 32 = 44; a size of 40 or more ends it at 48. Below 4 there
    // is no room for chunks, and the walk finds none.
    const size_t cbEnd = cRiff < 4 ? 12 : (cRiff - 4 < cb - 12 ? 12 + (cRiff - 4) : cb);
    const uint8_t* pFormat = nullptr;
    uint32_t cbFormat = 0;
    const uint8_t* pData = nullptr;
    uint32_t cbData = 0;
    size_t i = 12;
    // i never passes cbEnd, so the unsigned difference cannot wrap. Fewer than 8 bytes at the end
    // cannot hold a chunk header and are ignored.
    while (cbEnd - i >= 8)
    {
        const uint8_t* pChunk = pb + i;
        const uint32_t cbChunk = U32(pChunk + 4);
        const size_t cLeft = cbEnd - i - 8;
        // The size is compared with the bytes left and not added to the position, so a huge size
        // cannot overflow.
        if (cbChunk > cLeft)
            return Fail(strError, fTag(pChunk, "data") ? "the data chunk runs past the end of the file"
                                                       : "a chunk runs past the end of the file");
        // The first chunk of its kind counts and later ones are skipped. Only its place is noted
        // here, because the data may come before the format needed to read it.
        if (fTag(pChunk, "fmt ") && pFormat == nullptr)
        {
            pFormat = pChunk + 8;
            cbFormat = cbChunk;
        }
        else if (fTag(pChunk, "data") && pData == nullptr)
        {
            pData = pChunk + 8;
            cbData = cbChunk;
        }
        // A chunk of odd size is followed by a pad byte, which a file may leave out at its very end.
        const size_t cbStep = size_t(cbChunk) + (cbChunk & 1u);
        // A body of 3 bytes steps over 4. Limiting the step to the bytes left lets a final body of
        // 1 byte without padding end exactly at cbEnd.
        i += 8 + std::min(cbStep, cLeft);
    }
    if (pFormat == nullptr)
        return Fail(strError, "the file has no format chunk");
    if (pData == nullptr)
        return Fail(strError, "the file has no data chunk");
    uint32_t cBlock = 0;
    // Must run before ReadSamples, which relies on the checked layout and on a block size above 0.
    if (!ReadFormat(pFormat, cbFormat, sound, cBlock, strError))
        return false;
    // The samples are copied into the sound, so it does not depend on the caller's buffer
    // afterwards.
    return ReadSamples(pData, cbData, cBlock, sound, strError);
}

} // namespace Quillomere
