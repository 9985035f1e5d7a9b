// Worlds that move, run headless with their programs and views: keys run commands and command programs,
// programs obey and queue commands and move objects with collisions, and a camera follows its path.
#include "Tools/worldtext.h"

#include "Engine/block.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/headlessengine.h"
#include "Engine/motion.h"
#include "Rxl/enginebinding.h"
#include "View3D/viewbinding.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Quillomere::Test
{
namespace
{

struct MovingWorld
{
    HeadlessEngine engine{320, 200, 64 * 1024 * 1024};
    RxlEngineBinding rxl{engine.State()};
    CvxTempFolder folder{"world-motion"};

    // Builds the description (with extra sub-records added by the caller) and opens it.
    void Open(WorldBuilder& builder)
    {
        std::string strError;
        ASSERT_TRUE(builder.WriteSet(folder.Path(), strError)) << strError;
        ASSERT_EQ(engine.Open(folder.Path()), 0) << engine.Error();
    }
    static void Parse(const std::string& strText, WorldBuilder& builder)
    {
        std::string strError;
        ASSERT_TRUE(ParseWorldText(strText, builder, strError)) << strText << "\n" << strError;
    }
    int32_t Counter(int n)
    {
        return LoadI32(engine.State().arena.Host(engine.State().cells.counters) + 4 * n);
    }
    int8_t Marker(int n) { return engine.State().Marker(static_cast<uint32_t>(n)); }
    int32_t X(uint16_t object)
    {
        return LoadI32(engine.State().arena.Host(engine.State().ObjectHead(object)) + ObjectHead::kPosition);
    }
};

ByteVector MotionOn()
{
    ByteVector ab(MotionField::kLength - kChunkHead, 0);
    StoreU32(ab.data() + MotionField::kType - kChunkHead, MotionType::kOn);
    return ab;
}

TEST(WorldMotion, KeysRunTheirCommandsAndCommandProgramsFrameByFrame)
{
    MovingWorld w;
    WorldBuilder builder;
    MovingWorld::Parse("key 65 0x460040FF\n" // A: marker 0 := 255
                       "key 66 0x46008003\n" // B: command program 3
                       "key 67 0x46008080\n" // C: no program 128: nothing
                       "object 1 \"thing\"\n  program \"counter(1) += 10;\"\nend\n",
                       builder);
    w.Open(builder);
    w.engine.Commands().SetCommandProgram(3, w.engine.State().SubRecord(1, 6));
    std::string strError;
    ASSERT_TRUE(w.engine.LoadKeyScript(
        "0 press A\n1 release A\n2 press B\n5 release B\n6 press C\n7 release C\n", strError))
        << strError;
    w.engine.RunFrames(1);
    EXPECT_EQ(w.Marker(0), -1);
    EXPECT_EQ(w.Counter(1), 10);
    w.engine.RunFrames(8);
    // Nine frames of the object's own program and three of the command program (B held for frames 2 to 4).
    EXPECT_EQ(w.Counter(1), 120);
    EXPECT_EQ(w.engine.Commands().StatisticsCount(0x46008003), 3);
    EXPECT_EQ(w.engine.Commands().StatisticsCount(0x46008080), 1);
}

TEST(WorldMotion, ProgramsObeyQueueAndMoveWithCollisions)
{
    MovingWorld w;
    std::vector<int32_t> events;
    w.engine.State().services.eventCallback = [&](int32_t word) { events.push_back(word); };
    WorldBuilder builder;
    // 0x460040FF is 1174421759; 0x4600E005 is 1174462469.
    MovingWorld::Parse(
        "object 1 \"mover\"\n  size 100 100 100\n"
        "  program \"obey(1174421759); nobey(1174462469); moveby(1000, 0, 0, #1); moveby(1000, 0, "
        "0, #3);\"\nend\n"
        "object 2 \"wall\"\n  size 100 1000 3000\n  position 500 0 -1000\nend\n"
        "object 3 \"free\"\n  size 100 100 100\n  position 0 0 2000\n  flags 0x20000000\nend\n",
        builder);
    builder.Sub(1, kSubMotion, MotionOn());
    w.Open(builder);
    w.engine.RunFrames(1);
    EXPECT_EQ(w.Marker(0), -1);
    // The mover stops at the wall; the movable object without a motion record moves the whole way.
    EXPECT_EQ(w.X(1), 400);
    EXPECT_EQ(w.X(3), 1000);
    EXPECT_TRUE(LoadU16(w.engine.State().arena.Host(w.engine.State().ObjectHead(2)) + ObjectHead::kTrigger) &
                0x8000);
    // The queued command waits for the frame's last drain.
    EXPECT_EQ(events, std::vector<int32_t>{0x4600E005});
}

TEST(WorldMotion, ACameraOnAViewpointPathMovesOnePointPerFrameAndThePictureChanges)
{
    MovingWorld w;
    ViewEngineBinding view(w.engine.State());
    WorldBuilder builder;
    MovingWorld::Parse(ReadFile(TEMBRAX_EXAMPLES "/cube.txt"), builder);
    // Viewpoint 0 belongs to the root: its path of 20 points slides the eye to the left and back.
    ByteVector entry(ViewpointField::kKeys, 0);
    StoreI16(entry.data() + ViewpointField::kObject, 0);
    StoreU16(entry.data() + ViewpointField::kPointCount, 20);
    StoreU16(entry.data() + ViewpointField::kPositionKeys, 2);
    for (const auto& [point, x] : {std::pair<uint16_t, int32_t>{0, 0}, {10, -1000}})
    {
        PutU16(entry, point);
        PutU16(entry, 0);
        PutI32(entry, x);
        PutI32(entry, 0);
        PutI32(entry, 0);
    }
    StoreU16(entry.data(), static_cast<uint16_t>(entry.size()));
    builder.Sub(0, kSubViewpoints, entry);
    w.Open(builder);
    std::set<std::vector<uint8_t>> pictures;
    std::vector<uint8_t> previous;
    for (int frame = 1; frame <= 7; ++frame)
    {
        w.engine.RunFrames(1);
        uint32_t cb = 0;
        const EAddr vp = ViewpointEntry(w.engine.State(), 0, cb);
        ASSERT_NE(vp, kNullAddr);
        // The engine is in the running mode before its first frame: the path plays from the first.
        EXPECT_EQ(LoadU16(w.engine.State().arena.Host(vp) + ViewpointField::kCurrentPoint), frame);
        const std::vector<uint8_t>& picture = w.engine.Display().Presented();
        if (frame > 1)
        {
            EXPECT_NE(picture, previous) << frame;
        }
        previous = picture;
        pictures.insert(picture);
    }
    EXPECT_EQ(pictures.size(), 7u);
}

} // namespace
} // namespace Quillomere::Test
