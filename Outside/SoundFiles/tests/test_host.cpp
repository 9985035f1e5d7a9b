// The host with the sound modules: the registry entries they add, the reader that comes with the VRML nodes,
// a WAV file converted on its own, and scene files whose clip names a sound the host cannot have.
#include "SoundFiles/tests/speaker_scene.h"
#include "support/files.h"
#include "support/nivrel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

bool Has(const std::vector<std::string>& a, const std::string& s)
{
    // Compares whole lines, so a longer path that merely contains the wanted one does not count.
    return std::find(a.begin(), a.end(), s) != a.end();
}

TEST(SoundHost, TheRegistryListsTheSoundNodesAndTheReaderWhichComesWithTheNodes)
{
    // The second run leaves out soundfiles yet expects the same list, including
    // "Archives/Input/WAV": loading the nodes alone has to bring the reader in.
    for (const char* pszModules : {"--module vrmlnodes --module soundfiles", "--module vrmlnodes"})
    {
        SCOPED_TRACE(pszModules);
        const SvxRun run = Nivrel(std::string("registry ") + pszModules);
        ASSERT_EQ(run.iStatus, 0) << run.strErr;
        const std::vector<std::string> astr = Lines(run.strOut);
        for (const char* pszPath :
             {"Attributes/Updatable/AudioClip", "AttrInterfaces/SoundData/AudioClip",
              "AttrInterfaces/WriteSoundData/AudioClip", "AttrInterfaces/Updatable/AudioClip",
              "Attributes/SoundSource/Sound", "AttrInterfaces/SoundSource/Sound", "Archives/Input/WAV"})
            EXPECT_TRUE(Has(astr, pszPath)) << pszPath;
    }
}

TEST(SoundHost, AWavFileConvertsToAWorldWithOneSound)
{
    CvxTempFolder folder("sound-host");
    // The length is explicit because the bytes contain zeros, at which a plain C string would end.
    // It adds up as 12 bytes of RIFF header, 24 of format chunk, 8 of data header and 6 samples,
    // 50 in all; the RIFF size 0x2A is 50 - 8 = 42. "data" starts a literal of its own because its
    // "da" would otherwise be read as further hex digits of the \x00 before it.
    std::string strWav(
        "RIFF\x2A\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00\x22\x56\x00\x00"
        "\x01\x00\x08\x00"
        "data\x06\x00\x00\x00\x80\x81\x82\x83\x84\x85",
        50);
    folder.Write("beep.wav", strWav);
    // No module is named on the command line, so the host has to find the WAV reader and the clip
    // type by itself.
    const SvxRun run = Nivrel("convert beep.wav -", folder.Path());
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_NE(run.strOut.find("\"SOUND_ROOT\""), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("\"NewSound\""), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("Attributes/Updatable/AudioClip"), std::string::npos) << run.strOut;
}

TEST(SoundHost, AClipNamingAnUnsupportedOrMissingFileIsAWarning)
{
    CvxTempFolder folder("sound-host");
    struct Case
    {
        const char* pszURL;
        std::string strLine;
    };
    // The first file fails by its ending, the second only when it is fetched. The second line
    // stops before the file name, since the message goes on with a path inside the scratch folder.
    const Case cases[] = {
        {"beep.xyz", "nivrel: speaker.qws: warning: File \"beep.xyz\" is not a supported format. [10000]"},
        {"gone.wav", "nivrel: speaker.qws: warning: Download failed for file "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszURL);
        // Only the scene is written; neither sound file exists in the folder.
        folder.Write("speaker.qws", SpeakerScene(c.pszURL));
        const SvxRun run = Nivrel("convert --module vrmlnodes speaker.qws out.qws", folder.Path());
        EXPECT_EQ(run.iStatus, 0) << run.strErr;
        const std::vector<std::string> astr = Lines(run.strErr);
        // rfind with position 0 matches only at the start of a line, which makes this a prefix
        // test.
        const auto cMatching = std::count_if(
            astr.begin(), astr.end(), [&](const std::string& s) { return s.rfind(c.strLine, 0) == 0; });
        EXPECT_EQ(cMatching, 1) << run.strErr;
        // Counting every warning, whatever its wording, catches a second report of the same
        // failure that the prefix test would miss.
        EXPECT_EQ(std::count_if(astr.begin(), astr.end(),
                                [](const std::string& s)
                                { return s.find(": warning: ") != std::string::npos; }),
                  1)
            << run.strErr;
    }
}

} // namespace
} // namespace Quillomere::Test
