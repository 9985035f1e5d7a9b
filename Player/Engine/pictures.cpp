// The picture converter, the picture slots and the whole-screen display of a picture file.
#include "Engine/pictures.h"

#include "Engine/bytes.h"
#include "Engine/files.h"
#include "Engine/world.h"

#include "RasterCodecs/rasterdecoders.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <span>

namespace Quillomere
{

// Turns picture files into the engine's own picture data and brings that data to a slot or to the
// screen. ConvertPicture passes finished picture data through, which PictureDataSize recognises by
// its length, and otherwise decodes by file signature. Both loading paths go through
// ConvertedFile, which maps colours to the working palette and reports failure as an empty vector.
// LoadPictureFromPath leaves an arena block owned by the slot, while DisplayPictureFile frees its
// blocks once the driver call returns.
uint32_t PictureDataSize(const uint8_t* pb, uint32_t cb)
{
    if (cb < PictureData::kHead + PictureData::kTail)
        return 0;
    // Two u16 values would be multiplied as int, which 65535 x 65535 overflows, hence the 64-bit
    // product. A 320 x 200 picture must be exactly 64000 + 4 + 769 = 64773 bytes long.
    const uint64_t cbWhole =
        uint64_t{LoadU16(pb)} * LoadU16(pb + 2) + PictureData::kHead + PictureData::kTail;
    return cbWhole == cb ? cb : 0;
}

namespace
{

bool StartsWith(const uint8_t* pb, size_t cb, std::initializer_list<uint8_t> sig)
{
    return cb >= sig.size() && std::equal(sig.begin(), sig.end(), pb);
}

// The nearest palette entry by squared RGB distance, remembered per 15-bit colour so that a photograph
// costs at most 32768 searches.
class NearestColour
{
public:
    // -1 marks a colour not searched yet; found indices are 0..255, which is why the cache holds
    // int16_t rather than bytes.
    explicit NearestColour(const uint8_t* pbPalette) : m_pb(pbPalette) { m_cache.fill(-1); }
    uint8_t operator()(uint8_t r, uint8_t g, uint8_t b)
    {
        // Keeps the top five bits of each channel: (255, 128, 8) gives 31 << 10 | 16 << 5 | 1 =
        // 32257. The first colour met with a key decides the answer for the others that share it,
        // so the result can depend on pixel order.
        const uint32_t key = (uint32_t{r} >> 3) << 10 | (uint32_t{g} >> 3) << 5 | (uint32_t{b} >> 3);
        if (m_cache[key] >= 0)
            return static_cast<uint8_t>(m_cache[key]);
        int best = 0;
        int32_t bestDistance = INT32_MAX;
        for (int i = 0; i < 256; ++i)
        {
            const int32_t dr = r - m_pb[3 * i], dg = g - m_pb[3 * i + 1], db = b - m_pb[3 * i + 2];
            const int32_t d = dr * dr + dg * dg + db * db;
            // The strict comparison makes the lowest index win among equally near entries.
            if (d < bestDistance)
            {
                bestDistance = d;
                best = i;
            }
        }
        m_cache[key] = static_cast<int16_t>(best);
        return static_cast<uint8_t>(best);
    }

private:
    const uint8_t* m_pb;
    std::array<int16_t, 32768> m_cache;
};

} // namespace

bool ConvertPicture(const uint8_t* pb, size_t cb, const uint8_t* pbPalette, std::vector<uint8_t>& out)
{
    out.clear();
    // Tried before the signatures, so data converted earlier can be loaded again without change.
    if (cb <= UINT32_MAX && PictureDataSize(pb, static_cast<uint32_t>(cb)) != 0)
    {
        out.assign(pb, pb + cb);
        return true;
    }
    PvxPictureDecoder decode = nullptr;
    if (StartsWith(pb, cb, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        decode = &PngDecode;
    else if (StartsWith(pb, cb, {0xFF, 0xD8, 0xFF}))
        decode = &JpegDecode;
    if (!decode)
        return false;
    SvxDecodeLimits limits;
    limits.iMaxDimension = PictureData::kMaxDimension;
    limits.cMaxPixels = PictureData::kMaxPixels;
    SvxPicture picture;
    // Width and height are stored as u16 in the head, so larger values must be refused before the
    // casts. The failing returns all come before out is resized, which leaves it empty on failure.
    if (decode(std::span<const uint8_t>(pb, cb), picture, limits) != evxDecodeOK || picture.iWidth <= 0 ||
        picture.iHeight <= 0 || picture.iWidth > 0xFFFF || picture.iHeight > 0xFFFF)
        return false;
    const uint32_t cx = static_cast<uint32_t>(picture.iWidth), cy = static_cast<uint32_t>(picture.iHeight);
    out.resize(PictureData::kHead + size_t{cx} * cy + PictureData::kTail);
    StoreU16(out.data(), static_cast<uint16_t>(cx));
    StoreU16(out.data() + 2, static_cast<uint16_t>(cy));
    uint8_t* pbPixels = out.data() + PictureData::kHead;
    // The flag byte sits directly after the pixels and the palette one byte further.
    uint8_t* pbOwnPalette = pbPixels + size_t{cx} * cy + 1;
    pbPixels[size_t{cx} * cy] = 1;
    if (picture.eFormat == evxPixelIndexed8)
    {
        // Copying by RowFromTop gives top-first, tightly packed rows however the decoder arranged
        // its own.
        for (uint32_t y = 0; y < cy; ++y)
            std::memcpy(pbPixels + size_t{y} * cx, picture.RowFromTop(static_cast<int32_t>(y)), cx);
        for (int i = 0; i < 256; ++i)
        {
            pbOwnPalette[3 * i] = picture.palette[static_cast<size_t>(i)].r;
            pbOwnPalette[3 * i + 1] = picture.palette[static_cast<size_t>(i)].g;
            pbOwnPalette[3 * i + 2] = picture.palette[static_cast<size_t>(i)].b;
        }
        return true;
    }
    NearestColour nearest(pbPalette);
    for (uint32_t y = 0; y < cy; ++y)
    {
        const uint8_t* pbRow = picture.RowFromTop(static_cast<int32_t>(y));
        // Source pixels take four bytes, of which the first three are matched as red, green and
        // blue; the fourth is ignored.
        for (uint32_t x = 0; x < cx; ++x)
            pbPixels[size_t{y} * cx + x] = nearest(pbRow[4 * x], pbRow[4 * x + 1], pbRow[4 * x + 2]);
    }
    std::memcpy(pbOwnPalette, pbPalette, PictureData::kPaletteBytes);
    return true;
}

namespace
{

// Reads and converts a picture file; an empty result when it cannot be read or converted.
std::vector<uint8_t> ConvertedFile(EngineState& state, const std::string& strPath)
{
    EAddr block = kNullAddr;
    uint32_t cb = 0;
    std::vector<uint8_t> out;
    if (LoadBlockFile(state, strPath, block, cb) < 0)
        return out;
    if (!ConvertPicture(state.arena.Host(block), cb, state.arena.Host(state.cells.palette), out))
        state.strError = strPath + ": not a picture the player reads";
    // The file's block is needed just for the conversion and is freed whether or not that
    // succeeded.
    EngineFree(state.arena, block);
    return out;
}

} // namespace

int32_t LoadPictureFromPath(EngineState& state, const std::string& strPath, int32_t iSlot, int32_t)
{
    if (iSlot < 0 || iSlot >= kPictureSlots)
        return -1;
    // Conversion and allocation come before the old picture is freed, so a failure up to here
    // leaves the slot as it was.
    const std::vector<uint8_t> data = ConvertedFile(state, strPath);
    if (data.empty())
        return -1;
    const EAddr addr = EngineAlloc(state.arena, static_cast<uint32_t>(data.size()));
    if (addr == kNullAddr)
        return -1;
    std::memcpy(state.arena.Host(addr), data.data(), data.size());
    EAddr& slot = state.pictures.aSlots[static_cast<size_t>(iSlot)];
    if (slot != kNullAddr)
        EngineFree(state.arena, slot);
    slot = addr;
    return 0;
}

int32_t DisplayPictureFile(EngineState& state, const std::string& strPath, bool bKeep)
{
    if (!state.drivers.pDisplay)
        return -4;
    // The converted picture goes through a file of its own, never a fixed name another process could take.
    TemporaryFile temp(state, "picture");
    if (!temp.IsOpen())
        return -3;
    {
        const std::vector<uint8_t> data = ConvertedFile(state, ResolveDataPath(state, strPath));
        if (data.empty())
            return -3;
        size_t cbDone = 0;
        while (cbDone < data.size())
        {
            // write may take fewer bytes than asked, so the loop goes on from cbDone; a result of
            // zero or less gives up with -3.
            const ssize_t n = write(temp.Descriptor(), data.data() + cbDone, data.size() - cbDone);
            if (n <= 0)
                return -3;
            cbDone += static_cast<size_t>(n);
        }
    }
    EAddr block = kNullAddr;
    uint32_t cb = 0;
    const int32_t r = LoadBlockFile(state, temp.Path(), block, cb);
    if (r == kEngineNoMemory)
        return -2;
    if (r < 0)
        return -3;
    // The flag lies 769 bytes before the end; data shorter than that has none to clear.
    if (!bKeep && cb >= PictureData::kTail)
        state.arena.Host(block)[cb - PictureData::kTail] = 0;
    const EAddr record = EngineAlloc(state.arena, kPictureRecordLength);
    if (record == kNullAddr)
    {
        EngineFree(state.arena, block);
        return -2;
    }
    uint8_t* pb = state.arena.Host(record);
    // The size used when the driver has supplied no display info.
    int16_t cx = 320, cy = 200;
    if (state.drivers.displayInfo != kNullAddr)
    {
        cx = LoadI16(state.arena.Host(state.drivers.displayInfo) + DisplayInfoField::kWidth);
        cy = LoadI16(state.arena.Host(state.drivers.displayInfo) + DisplayInfoField::kHeight);
    }
    // The record holds the data's address at 0, its length at 4, the whole-screen marker at 8 and
    // the screen size at 14 and 16.
    StoreU32(pb, block);
    StoreU32(pb + 4, cb);
    StoreI16(pb + 8, kPictureRecordWholeScreen);
    StoreI16(pb + 14, cx);
    StoreI16(pb + 16, cy);
    state.drivers.pDisplay->Picture(record);
    // Record and data are both released here, so the driver has to be finished with them when
    // Picture returns.
    EngineFree(state.arena, record);
    EngineFree(state.arena, block);
    return 0;
}

} // namespace Quillomere
