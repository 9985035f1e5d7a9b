// The I/O functions in the headless engine: files of the world's folder kept from frame to frame, the slots
// closed when a world starts, and the data root following the world that is open.
#include "Rxl/tests/engineworld.h"

#include "Rxl/tests/io_fixture.h"

#include <filesystem>

namespace Quillomere::Test
{
namespace
{

using EngineIo = RxlEngineWorld;

TEST_F(EngineIo, AFileWrittenInOneFrameIsReadInTheNextInsideTheWorldsFolder)
{
    WorldBuilder wb;
    wb.Add(1, 0, "writer");
    wb.Program(
        1,
        Compiled(
            "if (first) { counter(0) = fopen(\"notes.txt\", \"w\"); counter(1) = fputc(65, counter(0));"
            "counter(2) = fclose(counter(0)); counter(5) = fopen(\"../escape.txt\", \"w\"); }"
            "else { counter(3) = fopen(\"NOTES.TXT\", \"r\"); counter(4) = fgetc(counter(3)); stopc(me); }"));
    Open(wb);
    engine.RunFrames(2);
    EXPECT_EQ(Counter(0), 0);
    EXPECT_EQ(Counter(1), 'A');
    EXPECT_EQ(Counter(2), 0);
    EXPECT_EQ(Counter(5), -1);
    EXPECT_EQ(Counter(3), 0);
    EXPECT_EQ(Counter(4), 'A');
    EXPECT_EQ(RxlIoTest::Contents(temp.File("notes.txt")), "A");
    EXPECT_FALSE(std::filesystem::exists(temp.File("../escape.txt")));
    // Starting the world again frees the slot the second frame left open, and the conversations.
    ASSERT_TRUE(rxl.Io()->slots[0].InUse());
    ASSERT_EQ(rxl.Io()->dde.Open("Sheets", "Prices"), 0);
    ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
    EXPECT_FALSE(rxl.Io()->slots[0].InUse());
    EXPECT_EQ(rxl.Io()->dde.ConversationAt(0).state, RxlDdeClient::kFree);
}

// A bare name is the world beside the running one; a name that is not there, or that leaves the data root,
// changes nothing and the program goes on; the world that opens ends this frame's programs.
TEST_F(EngineIo, LoadzemOpensTheWorldBesideTheRunningOne)
{
    const auto write = [&](const std::string& folder, const std::string& program)
    {
        std::filesystem::create_directories(temp.File(folder));
        WorldBuilder wb;
        wb.Add(1, 0, "loader");
        wb.Program(1, Compiled(program));
        std::string error;
        ASSERT_TRUE(wb.WriteSet(temp.File(folder), error)) << error;
    };
    // Each refused name would otherwise end the program before it leaves its mark.
    write("first",
          "loadzem(\"missing\"); loadzem(\"../second\"); loadzem(\"/tmp\"); loadzem(\"..\");"
          "fclose(fopen(\"on.txt\", \"w\")); loadzem(\"SECOND\"); fclose(fopen(\"after.txt\", \"w\"));");
    write("second", "counter(3) += 1;");
    ASSERT_EQ(engine.Open(temp.File("first")), 0) << engine.Error();
    engine.RunFrames(1);
    EXPECT_TRUE(std::filesystem::exists(temp.File("first/on.txt")));
    EXPECT_FALSE(std::filesystem::exists(temp.File("first/after.txt")));
    EXPECT_EQ(std::filesystem::path(engine.State().world.strPath).filename(), "second");
    engine.RunFrames(1);
    EXPECT_EQ(Counter(3), 1);
}

TEST_F(EngineIo, TheUserFunctionsReadTheMultiUserNumbers)
{
    WorldBuilder wb;
    wb.Add(1, 0, "users");
    wb.Program(1, Compiled("counter(0) = user; counter(1) = numusers; counter(2) = cuser;"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 0);
    EXPECT_EQ(Counter(1), 1); // alone
    engine.State().input.iUserNumber = 2;
    engine.State().input.cUsers = 4;
    engine.State().input.iCurrentUser = 3;
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 2);
    EXPECT_EQ(Counter(1), 4);
    EXPECT_EQ(Counter(2), 3);
}

} // namespace
} // namespace Quillomere::Test
