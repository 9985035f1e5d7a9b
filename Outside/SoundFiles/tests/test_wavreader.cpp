// The WAV reader: what it leaves below "SOUND_ROOT" for files of our own bytes and for files sox makes, the
// chunk walk (order, padding, skipped chunks, the extensible format), and damaged or unsupported files.
#include "SoundFiles/tests/sound_fixture.h"

#include "Core/io/archive.h"
#include "Core/model/registry.h"

namespace Quillomere::Test
{
namespace
{

using WavReader = SoundTest;

// Packs the left sample into the low half and the right into the high half. The casts through
// int16_t and uint16_t keep a negative left sample from spreading its sign bits over the right
// one: Frame(1, -1) is 0xFFFF0001.
uint32_t Frame(int32_t l, int32_t r)
{
    return uint32_t(uint16_t(int16_t(l))) | (uint32_t(uint16_t(int16_t(r))) << 16);
}

// Reads the whole clip in one call, from sample 0 up to the count the source reports. An empty
// source gives an empty vector without a call to GetSamples.
std::vector<uint32_t> Frames(CvxSoundDataInterface& source)
{
    std::vector<uint32_t> a(size_t(source.SampleCount(nullptr)));
    if (!a.empty())
        source.GetSamples(a.data(), 0, int32_t(a.size()), nullptr);
    return a;
}

TEST_F(WavReader, TheReaderIsRegisteredForItsEndingAndTypes)
{
    // The cast gives null both when nothing is registered at that path and when the entry is of
    // another class, so the ASSERT below must come before the pointer is used.
    auto* pReader =
        dynamic_cast<CvxArchiveDescriptionInput*>(CvxCore::Registry().Find(CvxString(u"Archives/Input/WAV")));
    ASSERT_NE(pReader, nullptr);
    EXPECT_EQ(pReader->Type(), evxArchiveSound);
    // The lookups must give the same object, with a directory in front of the name and with the
    // ending in capitals.
    EXPECT_EQ(CvxArchiveDescriptionInput::FindByExtension(CvxString(u"a/beep.wav")), pReader);
    EXPECT_EQ(CvxArchiveDescriptionInput::FindByExtension(CvxString(u"BEEP.WAV")), pReader);
    EXPECT_EQ(CvxArchiveDescriptionInput::TypeFromExtension(CvxString(u"beep.wav")), evxArchiveSound);
}

TEST_F(WavReader, OurOwnBytesBecomeOneClipBelowTheSoundRoot)
{
    struct Case
    {
        const char* pszName;
        std::string strFile;
        std::vector<uint32_t> frames;
    };
    // Eight bytes that several cases share: two frames when read as 16-bit stereo, four when read
    // as mono.
    std::string str16;
    for (int32_t i : {1, -1, 300, -300})
        Put16(str16, uint16_t(int16_t(i)));
    const std::string strFormat = Chunk("fmt ", FormatBody(1, 11025, 8));
    // Builds a format body of 40 bytes: the 16 common ones, the extension size 22, the valid bits,
    // the channel mask, then a GUID whose first two bytes are the tag 1 (PCM).
    std::string strExtensible = FormatBody(2, 22050, 16, 0xFFFE);
    Put16(strExtensible, 22);
    Put16(strExtensible, 16);
    Put32(strExtensible, 3);
    Put16(strExtensible, 1);
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    strExtensible += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    // Expected frames are 16-bit stereo at 22050 Hz. An 8-bit sample becomes (byte - 0x80) * 256,
    // so 0x8A gives 2560; mono fills both sides. At 11025 Hz a midpoint follows each sample, 1280
    // between 0 and 2560, and the last sample is repeated because it has no successor.
    const Case cases[] = {
        {"8-bit mono at 11025 Hz",
         Wav(1, 11025, 8, "\x80\x8A\x94\x9E"),
         {Frame(0, 0), Frame(1280, 1280), Frame(2560, 2560), Frame(3840, 3840), Frame(5120, 5120),
          Frame(6400, 6400), Frame(7680, 7680), Frame(7680, 7680)}},
        {"16-bit stereo at 22050 Hz", Wav(2, 22050, 16, str16), {Frame(1, -1), Frame(300, -300)}},
        {"16-bit mono with a trailing part frame",
         Wav(1, 22050, 16, str16 + "\x01"),
         {Frame(1, 1), Frame(-1, -1), Frame(300, 300), Frame(-300, -300)}},
        {"data before the format, an odd chunk skipped with its pad byte",
         Riff(Chunk("data", "\x80\xFF") + Chunk("LIST", "abc") + Chunk("fmt ", FormatBody(1, 22050, 8))),
         {Frame(0, 0), Frame(127 * 256, 127 * 256)}},
        {"the extensible format with the PCM sub-format",
         Riff(Chunk("fmt ", strExtensible) + Chunk("data", str16)),
         {Frame(1, -1), Frame(300, -300)}},
        {"an odd last chunk without its pad byte",
         Riff(strFormat + Chunk("data", std::string("\x80\x80")) + std::string("odd!\x01\x00\x00\x00z", 9)),
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CvxWorld* pWorld = ReadSound(Write("sound.wav", c.strFile));
        // The message after << is evaluated only when the check fails, so front() is not called on
        // the empty list of a good read.
        ASSERT_NE(pWorld, nullptr) << ErrorMessages().front();
        CvxAttrVRMLAudioClip* pClip = SoundClip(*pWorld);
        ASSERT_NE(pClip, nullptr);
        EXPECT_EQ(pWorld->pentSoundRoot()->cChildren(), 1);
        // The entity's name is a fixed one and does not come from the file name sound.wav.
        EXPECT_EQ(pClip->Entity()->strName(), CvxString(u"NewSound"));
        EXPECT_TRUE(pClip->HasData());
        EXPECT_EQ(Frames(*pClip), c.frames);
        // The clip was taken from this world, so the world is deleted only after the last look at
        // the clip.
        CvxWorld::Delete(pWorld);
    }
    // Checked once after the loop: none of the good files may have left an entry.
    EXPECT_EQ(ErrorMessages(), std::vector<std::string>{});
}

TEST_F(WavReader, DamagedAndUnsupportedFilesGiveOneClearEntry)
{
    const std::string strFormat = Chunk("fmt ", FormatBody(1, 22050, 16));
    // One good file of two mono frames, which the first cases cut at different places: inside the
    // 12-byte header, right after it, after a chunk's own header, and one byte before the end.
    const std::string strWav = Wav(1, 22050, 16, std::string("\x01\x00\x02\x00", 4));
    struct Case
    {
        std::string strFile;
        const char* pszReason;
    };
    // The same 40-byte layout as a valid extensible format, but with tag 3 in the GUID, so the
    // reader has to look into the sub-format to name the right reason.
    std::string strFloat = FormatBody(2, 22050, 16, 0xFFFE);
    Put16(strFloat, 22);
    Put16(strFloat, 16);
    Put32(strFloat, 3);
    Put16(strFloat, 3);
    strFloat += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    // Apart from the cut files, a case breaks one rule and keeps the rest plausible, since the
    // decoder reports the first check that fails. The tag is checked before the bits, so 32-bit
    // float gives "floating-point" and not "only 8-bit and 16-bit". The size 0xFFFFFFFF would wrap
    // in 32-bit arithmetic if the decoder added to it.
    const Case cases[] = {
        {"", "does not begin with a RIFF/WAVE header"},
        {strWav.substr(0, 11), "does not begin with a RIFF/WAVE header"},
        {strWav.substr(0, 12), "has no format chunk"},
        {strWav.substr(0, 20), "a chunk runs past the end of the file"},
        {strWav.substr(0, strWav.size() - 1), "the data chunk runs past the end of the file"},
        {Riff(strFormat + Chunk("data", "", 1000)), "the data chunk runs past the end of the file"},
        {Riff(strFormat + Chunk("data", "", 0xFFFFFFFF)), "the data chunk runs past the end of the file"},
        {Riff(strFormat), "has no data chunk"},
        {Riff(Chunk("fmt ", FormatBody(1, 22050, 16).substr(0, 14)) + Chunk("data", "ab")),
         "shorter than 16 bytes"},
        {Riff(Chunk("fmt ", FormatBody(0, 22050, 16)) + Chunk("data", "ab")), "names no channels"},
        {Riff(Chunk("fmt ", FormatBody(1, 22050, 16, 1, 0)) + Chunk("data", "ab")), "block alignment"},
        {Riff(Chunk("fmt ", FormatBody(1, 0, 16)) + Chunk("data", "ab")), "sample rate is 0"},
        {Riff(Chunk("fmt ", FormatBody(3, 22050, 16)) + Chunk("data", "abcdef")), "more than two channels"},
        {Riff(Chunk("fmt ", FormatBody(1, 22050, 24)) + Chunk("data", "abc")), "only 8-bit and 16-bit"},
        {Riff(Chunk("fmt ", FormatBody(1, 22050, 32, 3)) + Chunk("data", "abcd")), "floating-point"},
        {Riff(Chunk("fmt ", FormatBody(1, 22050, 4, 0x11)) + Chunk("data", "ab")), "compressed"},
        {Riff(Chunk("fmt ", strFloat) + Chunk("data", "abcd")), "floating-point"},
        {Riff(Chunk("fmt ", FormatBody(2, 22050, 16, 0xFFFE)) + Chunk("data", "abcd")), "cut short"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszReason);
        // Emptied for each case, so that the count of one below belongs to this file alone.
        CvxCore::arcError().Reset();
        EXPECT_EQ(ReadSound(Write("damaged.wav", c.strFile)), nullptr);
        const std::vector<std::string> astr = ErrorMessages();
        // Stops the test unless there is exactly one entry, as astr[0] is read below.
        ASSERT_EQ(astr.size(), 1u);
        EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{kLoadFailureCode});
        // rfind with position 0 matches only at the start, so this tests the prefix: the full path
        // must come before the reason.
        EXPECT_EQ(astr[0].rfind("Invalid WAV file " + Path("damaged.wav") + ": ", 0), 0u) << astr[0];
        EXPECT_NE(astr[0].find(c.pszReason), std::string::npos) << astr[0];
    }
    // The last case's expected entry is removed so that it does not outlast the test.
    CvxCore::arcError().Reset();
}

TEST_F(WavReader, SoxFilesAt22050HzGiveExactlySoxsOwnSixteenBitStereoFrames)
{
    // At 22050 Hz no rate conversion is involved, so the frames can be compared byte for byte;
    // only widening from 8 bits and doubling of mono remain to be tested.
    for (const char* pszLayout : {"-b 8 -c 1", "-b 8 -c 2", "-b 16 -c 1", "-b 16 -c 2"})
    {
        SCOPED_TRACE(pszLayout);
        // A chirp with noise, so that neighbouring samples differ.
        const SvxRun make =
            RunCommand("sox -n -r 22050 " + std::string(pszLayout) + " " + Quote(Path("sox.wav")) +
                       " synth 0.05 sine 200-3000 synth 0.05 whitenoise amod 0.3");
        ASSERT_EQ(make.iStatus, 0) << make.strErr;
        // The reference is converted from the file just made, so both sides start from the same
        // samples.
        const SvxRun raw =
            RunCommand("sox " + Quote(Path("sox.wav")) + " -t raw -e signed-integer -b 16 -c 2 -");
        ASSERT_EQ(raw.iStatus, 0) << raw.strErr;
        CvxWorld* pWorld = ReadSound(Path("sox.wav"));
        ASSERT_NE(pWorld, nullptr);
        CvxAttrVRMLAudioClip* pClip = SoundClip(*pWorld);
        ASSERT_NE(pClip, nullptr);
        // Guards the comparison below against passing on next to nothing. 0.05 s at 22050 Hz is
        // about 1100 frames of 4 bytes, well above the limit.
        EXPECT_GT(raw.strOut.size(), 1000u);
        // A plain truth check keeps thousands of binary bytes out of the failure message.
        EXPECT_TRUE(FrameBytes(*pClip) == raw.strOut) << "the frames differ from sox's";
        CvxWorld::Delete(pWorld);
    }
}

TEST_F(WavReader, SoxFilesAtOtherRatesGiveTheFrameCountOf22050Hz)
{
    // The fraction is 22050 divided by the source rate: 2/1 for 11025 Hz and 1/2 for 44100 Hz.
    struct Case
    {
        const char* pszRate;
        int32_t iNumerator;
        int32_t iDenominator;
    };
    for (const Case& c : {Case{"11025", 2, 1}, Case{"44100", 1, 2}})
    {
        for (const char* pszLayout : {"-b 8 -c 1", "-b 16 -c 2"})
        {
            SCOPED_TRACE(std::string(c.pszRate) + " " + pszLayout);
            const SvxRun make = RunCommand("sox -n -r " + std::string(c.pszRate) + " " + pszLayout + " " +
                                           Quote(Path("rate.wav")) + " synth 0.1 sine 440");
            ASSERT_EQ(make.iStatus, 0) << make.strErr;
            // The count of samples per channel is asked of soxi instead of being worked out from
            // 0.1 s, which is no whole number of samples at 11025 Hz (1102.5).
            const SvxRun count = RunCommand("soxi -s " + Quote(Path("rate.wav")));
            ASSERT_EQ(count.iStatus, 0) << count.strErr;
            const int32_t cSource = std::stoi(count.strOut);
            CvxWorld* pWorld = ReadSound(Path("rate.wav"));
            ASSERT_NE(pWorld, nullptr);
            CvxAttrVRMLAudioClip* pClip = SoundClip(*pWorld);
            ASSERT_NE(pClip, nullptr);
            // Multiplying comes first, because 1 / 2 alone would be 0 in integers: 4410 * 1 / 2
            // gives 2205. Only the count is compared here, not the sample values.
            EXPECT_EQ(pClip->SampleCount(nullptr), cSource * c.iNumerator / c.iDenominator);
            CvxWorld::Delete(pWorld);
        }
    }
}

} // namespace
} // namespace Quillomere::Test
