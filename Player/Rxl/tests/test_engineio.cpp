// The I/O functions in the headless engine: files of the world's folder kept from frame to frame, the slots
// closed when a world starts, and the data root following the world that is open.
#include "engineworld.h"

#include "iotest.h"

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

} // namespace
} // namespace Quillomere::Test
