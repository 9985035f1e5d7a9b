// The player's tools end to end: tembrax-build, tembrax-inspect and tembrax-headless.
#include "Tools/worldtext.h"

#include "Dialogs/convert.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/files.h"
#include "Engine/world.h"

#include "support/files.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace Quillomere::Test
{
namespace
{

// Runs the command-line tools as separate processes on files in temporary folders and checks exit
// status, output and error text. The worlds come from example descriptions, from short texts in
// the case tables, or from a WorldBuilder whose block is then damaged. Where a refusal must be a
// single error line, this count confirms it; it returns text so that it compares with a string
// literal. Some checks run inside the test process instead, such as loading a converted resource
// file and encoding program words.
std::string Lines(const std::string& str)
{
    return std::to_string(std::count(str.begin(), str.end(), '\n'));
}

// Builds the example room and lets inspect read it back. Each expected object line ties number,
// name, parent and sub-records together: a child of the root shows parent 0, while the clock has
// no parent at all and shows "-".
TEST(PlayerTools, TheRoomBuildsAndInspectListsItsObjects)
{
    CvxTempFolder temp("tembrax-tools");
    SvxRun build = RunCommand(Quote(TEMBRAX_BUILD) + " " + Quote(TEMBRAX_EXAMPLES "/room.txt") + " -o " +
                              Quote(temp.File("room")));
    ASSERT_EQ(build.iStatus, 0) << build.strErr;
    SvxRun inspect = RunCommand(Quote(TEMBRAX_INSPECT) + " " + Quote(temp.File("room")));
    ASSERT_EQ(inspect.iStatus, 0) << inspect.strErr;
    for (const char* psz :
         {"WORLD.WLD: tag WRLD", "SHAPES.SHP: tag SHAP", "PALETTE.PAL: tag PALT",
          "  1 \"floor\" parent 0 sub-records 0\n", "  4 \"lamp\" parent 3 sub-records 0 13\n",
          "  5 \"door\" parent 2 sub-records 0 3 6 8\n", "  6 \"clock\" parent - sub-records 0\n"})
        EXPECT_NE(inspect.strOut.find(psz), std::string::npos) << psz << "\n" << inspect.strOut;
}

TEST(PlayerTools, InspectRefusesADamagedWorldWithOneLine)
{
    struct Case
    {
        const char* pszName;
        // A plain function pointer, so the lambdas below capture nothing and patch only the bytes
        // they are handed.
        void (*damage)(ByteVector&);
        const char* pszFault;
    };
    // The heads follow a 256-byte header and take 68 bytes each: head 0 at 256, object 1 at 324,
    // object 2 at 392. Links are relative to the head that holds them, so -68 in object 2 leads
    // from 392 back to 324, its own parent, and closes a cycle.
    const Case cases[] = {
        {"cyclic child link",
         [](ByteVector& ab) { StoreI32(&ab[256 + 2 * 68 + ObjectHead::kFirstChild], -68); },
         "object 2 (head at offset 392): first-child link to object 1 (head at offset 324) makes a cycle"},
        {"duplicate number", [](ByteVector& ab) { StoreU16(&ab[256 + 2 * 68 + ObjectHead::kNumber], 1); },
         "object 1 (head at offset 392): duplicate object number"},
        {"offset past the end",
         [](ByteVector& ab) { StoreI32(&ab[256 + 68 + ObjectHead::kNextSibling], 100000); },
         "object 1 (head at offset 324): next-sibling offset 100000 points outside the block"},
        {"sub-record longer than its chunk",
         [](ByteVector& ab)
         {
             // The first name of the second chain claims more bytes than the block holds.
             uint32_t off = LoadU32(&ab[240]);
             // The length word sits 2 bytes into the chunk, whose offset comes from the header
             // word at 240. 0x4000 claims 16384 bytes.
             StoreU16(&ab[off + 2], 0x4000);
         },
         "runs past the end of the block"},
    };
    for (const Case& c : cases)
    {
        WorldBuilder wb;
        wb.Add(1, 0, "one");
        wb.Add(2, 1, "two");
        CvxTempFolder temp("tembrax-tools");
        std::string strError;
        ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
        // The whole set is on disk by now and only the world file is replaced, so the other files
        // stay as written and the refusal comes from the damaged bytes.
        ByteVector ab = wb.WorldBlock();
        c.damage(ab);
        ASSERT_TRUE(WriteFile(temp.File(kSetWorld), std::span<const uint8_t>(ab)));
        SvxRun inspect = RunCommand(Quote(TEMBRAX_INSPECT) + " " + Quote(temp.Path()));
        EXPECT_EQ(inspect.iStatus, 2) << c.pszName;
        EXPECT_EQ(Lines(inspect.strErr), "1") << c.pszName << ": " << inspect.strErr;
        EXPECT_NE(inspect.strErr.find(c.pszFault), std::string::npos) << c.pszName << ": " << inspect.strErr;
        // Output on stdout would mean that inspect had started its listing before the world was
        // checked.
        EXPECT_EQ(inspect.strOut, "") << c.pszName;
    }
}

TEST(PlayerTools, HeadlessWritesThePresentedFrameAsPng)
{
    CvxTempFolder temp("tembrax-tools");
    ASSERT_EQ(RunCommand(Quote(TEMBRAX_BUILD) + " " + Quote(TEMBRAX_EXAMPLES "/room.txt") + " -o " +
                         Quote(temp.File("room")))
                  .iStatus,
              0);
    // The size option brings its own leading space because it is joined straight onto the frame
    // count. Without it the default of 320 x 200 applies.
    for (auto [pszSize, cx, cy] : {std::tuple{"", 320u, 200u}, std::tuple{" --size 64x48", 64u, 48u}})
    {
        SvxRun run = RunCommand(Quote(TEMBRAX_HEADLESS) + " --frames 3" + pszSize + " --png " +
                                Quote(temp.File("f.png")) + " " + Quote(temp.File("room")));
        ASSERT_EQ(run.iStatus, 0) << run.strErr;
        std::string png = ReadFile(temp.File("f.png"));
        // Guards the reads below. A PNG opens with an 8-byte signature and the IHDR chunk, whose
        // big-endian width and height fill bytes 16 to 23; 320 is stored as 00 00 01 40.
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        const uint8_t* pb = reinterpret_cast<const uint8_t*>(png.data());
        EXPECT_EQ((pb[16] << 24 | pb[17] << 16 | pb[18] << 8 | pb[19]), static_cast<int>(cx));
        EXPECT_EQ((pb[20] << 24 | pb[21] << 16 | pb[22] << 8 | pb[23]), static_cast<int>(cy));
    }
}

TEST(PlayerTools, HeadlessRefusesAMissingWorldAndBadOptionsWithOneLine)
{
    CvxTempFolder temp("tembrax-tools");
    // Each entry stops at a different step: opening the world, parsing the frame count, the width
    // limit of 1280, reading the key file, and the absent world argument. The middle three name a
    // missing world too, but their option fault ends the run before it is looked for.
    const std::string cases[] = {
        Quote(temp.File("none")),
        "--frames x " + Quote(temp.File("none")),
        "--size 5000x10 " + Quote(temp.File("none")),
        "--keys " + Quote(temp.File("nokeys")) + " " + Quote(temp.File("none")),
        "",
    };
    for (const std::string& strArgs : cases)
    {
        SvxRun run = RunCommand(Quote(TEMBRAX_HEADLESS) + " " + strArgs);
        EXPECT_EQ(run.iStatus, 2) << strArgs;
        EXPECT_EQ(Lines(run.strErr), "1") << strArgs << ": " << run.strErr;
    }
    // Repeats the first case for its wording, since the loop compares only status and line count.
    SvxRun run = RunCommand(Quote(TEMBRAX_HEADLESS) + " " + Quote(temp.File("none")));
    EXPECT_NE(run.strErr.find("none: no such world"), std::string::npos) << run.strErr;
}

TEST(PlayerTools, BuildReportsTheLineOfAFault)
{
    struct Case
    {
        const char* pszText;
        int iStatus;
        const char* pszError;
    };
    const Case cases[] = {
        {"object 1 \"a\"\nend\n", 0, ""},
        {"object 1 \"a\"\nend\nobject 1 \"b\"\nend\n", 1, "w.txt:3: object 1 is defined twice"},
        {"object 2 \"a\" parent 9\nend\n", 1, "w.txt:1: parent 9 is not an object defined above"},
        {"object 32700\nend\n", 1, "w.txt:1: an object's number is 1..32699"},
        {"object 1\n  program 900\nend\n", 1, "w.txt:2: \"900\" is not a keyword id"},
        {"object 1\n  size 1 2\nend\n", 1, "w.txt:2: expected size X Y Z"},
        {"shape s\n point 0 0 0\n polygon 1 0 1 2\nend\n", 1, "w.txt:3: polygon corner \"1\""},
        {"object 1\n", 1, "w.txt:1: an object has no end"},
        {"message 5 \"open\n", 1, "w.txt:1: a text in quotes does not end"},
        {"fly away\n", 1, "w.txt:1: expected root, colour"},
        {"window 0 0 320 200\ninstrument 5 1 8 8 101 7\ninstrument-value 1 700 0x04020300\n", 0, ""},
        {"instrument 5 1 8 8 101 7\n", 1, "w.txt:1: an instrument needs a window above it"},
        {"window 0 0 320 200\ninstrument 5 1 8 8 x 7\n", 1, "w.txt:2: expected instrument KIND NUMBER"},
    };
    for (const Case& c : cases)
    {
        CvxTempFolder temp("tembrax-tools");
        temp.Write("w.txt", c.pszText);
        // Run inside the temporary folder, so that the path stays relative and messages begin with
        // plain "w.txt:".
        SvxRun run = RunCommand(Quote(TEMBRAX_BUILD) + " w.txt -o out", temp.Path());
        EXPECT_EQ(run.iStatus, c.iStatus) << c.pszText << run.strErr;
        // Position 0 ties the expected text to the start of the message and leaves its ending
        // free.
        EXPECT_EQ(run.strErr.find(c.pszError), 0u) << c.pszText << run.strErr;
    }
    // Input that cannot be read gives 2, which sets it apart from a fault in the text, which gives
    // 1.
    EXPECT_EQ(RunCommand(Quote(TEMBRAX_BUILD) + " /nonexistent/w.txt -o /tmp/x").iStatus, 2);
}

TEST(PlayerTools, AnOldResourceFileFromTextLoadsConverted)
{
    CvxTempFolder temp("tembrax-oldres");
    SvxRun run = RunCommand(Quote(TEMBRAX_OLDRES) + " " + Quote(TEMBRAX_EXAMPLES "/resources/old.txt") +
                            " -o " + Quote(temp.File("OLD.RES")));
    ASSERT_EQ(run.iStatus, 0) << run.strErr;
    std::string bytes = ReadFile(temp.File("OLD.RES"));
    // Also keeps substr from throwing on a short file; the tag fills bytes 244 to 247.
    ASSERT_GE(bytes.size(), 256u);
    EXPECT_EQ(bytes.substr(244, 4), "RSRC");
    EngineState state(16 * 1024 * 1024);
    // Conversion happens while loading, so the checks that follow look at the block in the arena
    // and not at the file.
    ASSERT_EQ(LoadResourceFile(state, temp.File("OLD.RES")), kEngineOk) << state.strError;
    EXPECT_EQ(VerifyResourceFile(state.arena.Host(state.world.resources), state.world.cbResources), 2);
    // Built with an explicit length, because a zero byte in the block would otherwise end the
    // string early.
    std::string strBlock(reinterpret_cast<const char*>(state.arena.Host(state.world.resources)),
                         state.world.cbResources);
    for (const char* psz : {"MAIN", "ABOUT", "Hello", "Made for the tests", "Name"})
        EXPECT_NE(strBlock.find(psz), std::string::npos) << psz;

    struct Case
    {
        const char* pszText;
        const char* pszFault;
    };
    // Most faults name their line after the colon; the undefined label is reported without one.
    // next=256 is one more than a byte can hold.
    const Case cases[] = {
        {"dialog A\n  item kind=2 colour=3\nend\n", ":2: unknown key 'colour'"},
        {"dialog A\n  item kind=2 next=256\nend\n", ":2: next out of range"},
        {"dialog A\n  item kind=1 value=@nowhere\nend\n", ":label 'nowhere' names no data"},
        {"dialog A\n", ":1: dialog without end"},
        {"string s \"open\n", ":1: unclosed quote"},
    };
    for (const Case& c : cases)
    {
        std::string strIn = temp.Write("bad.txt", c.pszText);
        SvxRun bad =
            RunCommand(Quote(TEMBRAX_OLDRES) + " " + Quote(strIn) + " -o " + Quote(temp.File("BAD.RES")));
        EXPECT_EQ(bad.iStatus, 1) << c.pszText;
        EXPECT_NE(bad.strErr.find(c.pszFault), std::string::npos) << bad.strErr;
        // The text is parsed before any file is created, so a fault leaves no output behind.
        EXPECT_FALSE(std::filesystem::exists(temp.File("BAD.RES")));
    }
}

TEST(ProgramWords, EncodeKeywordIdsWithTheirPrefixesAndOperands)
{
    struct Case
    {
        const char* pszWords;
        ByteVector code;
    };
    // Ids up to 251 take one byte. Higher ones take a prefix and an offset: 252 counts from 256,
    // 253 from 512, 254 from 768 and 255 from 1024, so 831 becomes 254, 63. Operands are stored
    // low byte first, one byte for b:, two for w: and four for l:, so w:-2 becomes FE FF.
    const Case cases[] = {
        {"0", {0}},
        {"251 256 511 512 831", {251, 252, 0, 252, 255, 253, 0, 254, 63}},
        {"1024 1279", {255, 0, 255, 255}},
        {"241 w:-2 240 b:5 243 l:0x01020304", {241, 0xFE, 0xFF, 240, 5, 243, 4, 3, 2, 1}},
        {"0x10", {16}},
    };
    for (const Case& c : cases)
    {
        ByteVector code;
        std::string strError;
        ASSERT_TRUE(EncodeProgramWords(c.pszWords, code, strError)) << c.pszWords << ": " << strError;
        EXPECT_EQ(code, c.code) << c.pszWords;
    }
    // The first four test the edges of the id ranges: 252 would read as a prefix, 832 and 1023
    // bound a stretch that is refused, and 1280 lies past the last prefix. The others are a
    // negative id, operands too large for their width, an unknown operand letter and a bare word.
    for (const char* psz : {"252", "832", "1023", "1280", "-1", "b:256", "w:70000", "x:1", "foo"})
    {
        ByteVector code;
        std::string strError;
        EXPECT_FALSE(EncodeProgramWords(psz, code, strError)) << psz;
    }
}

} // namespace
} // namespace Quillomere::Test
