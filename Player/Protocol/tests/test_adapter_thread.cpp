// The player's frame window on one thread and a test adapter on another, talking over the bus as the
// browser adapters do.
#include "Bus/mapping.h"
#include "Protocol/tests/world_fixture.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <unistd.h>

using namespace Quillomere;

namespace
{
// A test-only message standing for the engine frame whose input step calls SendMovementValues.
constexpr uint32_t kRunFrame = WM_USER + 0x300;

class PlayerOnThread
{
public:
    explicit PlayerOnThread(CvxMessageBus& bus) : m_bus(bus)
    {
        BuildStandardWorld(world);
        std::promise<uint32_t> made;
        m_thread = std::thread(
            [&]
            {
                SvxFrameHooks hooks;
                hooks.postQuit = [&] { m_bus.PostQuit(0); };
                CvxWorldStateHandlers handlers(world, m_bus, hooks);
                const uint32_t hwnd = m_bus.CreateWindow(
                    [&](const SvxMessage& msg, const SvxCopyData* pCopy) -> uint32_t
                    {
                        if (msg.message == kRunFrame)
                        {
                            handlers.SendMovementValues([&](uint32_t m, uint32_t w, uint32_t l)
                                                        { return m_bus.Send(hwndAdapter, m, w, l); });
                            return 1;
                        }
                        return handlers.Handle(msg.message, msg.wParam, msg.lParam, pCopy).value_or(0);
                    });
                made.set_value(hwnd);
                SvxMessage msg;
                while (m_bus.Get(msg))
                    m_bus.Dispatch(msg);
                m_bus.DestroyWindow(hwnd);
            });
        hwnd = made.get_future().get();
    }
    ~PlayerOnThread()
    {
        m_bus.Post(hwnd, ToPlayer::kQuitPlayer, 0, 0);
        m_thread.join();
    }
    // Read only between sends, which order the player thread's writes before the reads here.
    FixtureWorld world;
    uint32_t hwnd = 0;
    std::atomic<uint32_t> hwndAdapter{0};

private:
    CvxMessageBus& m_bus;
    std::thread m_thread;
};

class AdapterThread : public ::testing::Test
{
protected:
    uint32_t SendNamed(uint32_t message, uint32_t wParam, const std::string& strName)
    {
        const uint16_t atom = bus.AddAtom(strName);
        const uint32_t r = bus.Send(player.hwnd, message, wParam, atom);
        bus.DeleteAtom(atom);
        return r;
    }
    CvxMessageBus bus;
    PlayerOnThread player{bus};
};
} // namespace

TEST_F(AdapterThread, ColourSetIsPublishedInTheAdaptersMapping)
{
    const uint32_t id = static_cast<uint32_t>(getpid()) * 16 + 1;
    CvxNamedMapping mapping;
    ASSERT_TRUE(mapping.OpenOrCreate(ColourSetMappingName(id), kColourSetBlockSize));
    EXPECT_EQ(bus.Send(player.hwnd, ToPlayer::kGetColourSet, 0, id), 1028u);
    const uint8_t* pb = mapping.Data();
    EXPECT_EQ(pb[0] | pb[1] << 8, 768);
    EXPECT_EQ(pb[2] | pb[3] << 8, 256);
    // Entry 2: the palette's third triple, then a zero.
    EXPECT_EQ(pb[12], static_cast<uint8_t>(6 * 7));
    EXPECT_EQ(pb[13], static_cast<uint8_t>(7 * 7));
    EXPECT_EQ(pb[14], static_cast<uint8_t>(8 * 7));
    EXPECT_EQ(pb[15], 0);
    CvxNamedMapping::Remove(ColourSetMappingName(id));

    // Without the adapter's mapping the player fills one of its own, which goes when the player closes it
    // (no name is left behind); a mapping smaller than the block is not written at all.
    EXPECT_EQ(bus.Send(player.hwnd, ToPlayer::kGetColourSet, 0, id + 1), 1028u);
    CvxNamedMapping gone;
    EXPECT_FALSE(gone.Open(ColourSetMappingName(id + 1), 1));
    CvxNamedMapping small;
    ASSERT_TRUE(small.OpenOrCreate(ColourSetMappingName(id + 2), 16));
    EXPECT_EQ(bus.Send(player.hwnd, ToPlayer::kGetColourSet, 0, id + 2), 0u);
    EXPECT_EQ(small.Data()[0], 0);
    CvxNamedMapping::Remove(ColourSetMappingName(id + 2));
}

TEST_F(AdapterThread, TriggersCountersAndMarkers)
{
    SendNamed(ToPlayer::kSetTrigger, 20, "Door");
    EXPECT_EQ(SendNamed(ToPlayer::kGetTrigger, 0, "door"), 0u);
    SendNamed(ToPlayer::kSetTrigger, 36, "DOOR"); // 36 modulo 32: bit 4
    EXPECT_EQ(SendNamed(ToPlayer::kGetTrigger, 0, "Door"), 0x10u);
    SendNamed(ToPlayer::kSetTrigger, 1, "7"); // no object has that name: the number names object 7
    EXPECT_EQ(player.world.TriggerWord(7), 2u);
    SendNamed(ToPlayer::kSetTrigger, 1, std::string(40, 'q')); // too long to match; not a number
    EXPECT_EQ(player.world.TriggerWord(9), 0u);
    EXPECT_EQ(SendNamed(ToPlayer::kGetTrigger, 0, "Nothing"), 0u);

    bus.Send(player.hwnd, ToPlayer::kSetCounter, 63, static_cast<uint32_t>(INT32_MAX));
    bus.Send(player.hwnd, ToPlayer::kModCounter, 63, 1);
    EXPECT_EQ(static_cast<int32_t>(bus.Send(player.hwnd, ToPlayer::kGetCounter, 63, 0)), INT32_MIN);
    bus.Send(player.hwnd, ToPlayer::kSetCounter, 64, 5);
    EXPECT_EQ(bus.Send(player.hwnd, ToPlayer::kGetCounter, 64, 0), 0u);

    bus.Send(player.hwnd, ToPlayer::kSetMarker, 3, static_cast<uint32_t>(-5));
    EXPECT_EQ(static_cast<int32_t>(bus.Send(player.hwnd, ToPlayer::kGetMarker, 3, 0)), -5);
    bus.Send(player.hwnd, ToPlayer::kSetMarker, 3, 200);
    EXPECT_EQ(static_cast<int32_t>(bus.Send(player.hwnd, ToPlayer::kGetMarker, 3, 0)), -5);
    bus.Send(player.hwnd, ToPlayer::kSetMarker, 4, 120);
    bus.Send(player.hwnd, ToPlayer::kModMarker, 4, 10);
    EXPECT_EQ(static_cast<int32_t>(bus.Send(player.hwnd, ToPlayer::kGetMarker, 4, 0)), -126);
    EXPECT_EQ(bus.Send(player.hwnd, ToPlayer::kGetMarker, 256, 0), 0u);
}

TEST_F(AdapterThread, ViewpointsMouseAndLinkBase)
{
    bus.Send(player.hwnd, ToPlayer::kSetViewpoint, 0, 0);
    bus.Send(player.hwnd, ToPlayer::kSetViewpoint, 101, 0);
    bus.Send(player.hwnd, ToPlayer::kSetViewpoint, 2, 0); // entry 1 is not offered
    bus.Send(player.hwnd, ToPlayer::kSetViewpoint, 5, 0);
    EXPECT_EQ(player.world.viewsSelected, std::vector<uint32_t>{4});

    player.world.inputWord = 0x0008;
    bus.Send(player.hwnd, ToPlayer::kEnableMouse, 0, 0);
    EXPECT_EQ(player.world.inputWord, 0x8008);
    bus.Send(player.hwnd, ToPlayer::kEnableMouse, 1, 0);
    EXPECT_EQ(player.world.inputWord, 0x0008);

    // The player deletes the link base's atom.
    const uint16_t atom = bus.AddAtom("http://example.org/worlds/");
    bus.Send(player.hwnd, ToPlayer::kSetLinkBase, 0, atom);
    std::string str;
    EXPECT_FALSE(bus.GetAtomName(atom, str));
}

TEST_F(AdapterThread, CopiesOfMovementAndViewpointPosition)
{
    player.world.axes[5].scaleExponent = 12;
    const auto movement = EncodeMovementRecord({{100, 0, 0, 0, 0, -100}});
    EXPECT_EQ(bus.SendCopyData(player.hwnd, 1, CopyKind::kMovementInput, movement.data(), 12), 1u);
    EXPECT_EQ(player.world.queued, (std::vector<std::pair<int32_t, int16_t>>{{0x100, 100}, {0x205, 100}}));

    const auto vp = EncodeViewpointRecord({10, -20, 30, 99.0f, 90.0f, -7.0f});
    EXPECT_EQ(bus.SendCopyData(player.hwnd, 1, CopyKind::kSetViewpointPosition, vp.data(), 24), 1u);
    ASSERT_EQ(player.world.placements.size(), 1u);
    EXPECT_EQ(player.world.placements[0].x, 10);
    EXPECT_EQ(player.world.placements[0].z, 30);
    EXPECT_EQ(player.world.placements[0].yaw, 16384);

    EXPECT_EQ(bus.SendCopyData(player.hwnd, 1, 7, vp.data(), 24), 0u);
    // A short copy is answered 0 and changes nothing.
    EXPECT_EQ(bus.SendCopyData(player.hwnd, 1, CopyKind::kSetViewpointPosition, vp.data(), 23), 0u);
    EXPECT_EQ(player.world.placements.size(), 1u);
}

TEST_F(AdapterThread, StringPropertiesAndTheirAtoms)
{
    const uint16_t lamp = bus.AddAtom("Lamp");
    const uint16_t label = bus.AddAtom("label");
    const uint16_t missing = bus.AddAtom("missing");
    const uint32_t cAtoms = bus.AtomCount();
    EXPECT_EQ(bus.Send(player.hwnd, ToPlayer::kGetStringProperty, lamp | missing << 16, 0), 0u);
    EXPECT_EQ(bus.AtomCount(), cAtoms);
    // A property of another type is no string either.
    const uint16_t power = bus.AddAtom("power");
    EXPECT_EQ(bus.Send(player.hwnd, ToPlayer::kGetStringProperty, lamp | power << 16, 0), 0u);
    EXPECT_EQ(bus.AtomCount(), cAtoms + 1);

    const uint16_t got =
        static_cast<uint16_t>(bus.Send(player.hwnd, ToPlayer::kGetStringProperty, lamp | label << 16, 0));
    std::string str;
    ASSERT_TRUE(bus.GetAtomName(got, str));
    EXPECT_EQ(str, "on");
    bus.DeleteAtom(got);

    // The buffer holds 8 bytes: 7 characters and the zero.
    const uint16_t text = bus.AddAtom("brightly shining");
    bus.Send(player.hwnd, ToPlayer::kSetStringProperty, lamp | label << 16, text);
    EXPECT_TRUE(bus.GetAtomName(text, str)); // left to the sender
    const uint16_t again =
        static_cast<uint16_t>(bus.Send(player.hwnd, ToPlayer::kGetStringProperty, lamp | label << 16, 0));
    ASSERT_TRUE(bus.GetAtomName(again, str));
    EXPECT_EQ(str, "brightl");
}

TEST_F(AdapterThread, AdapterSendsToThePlayerWhileThePlayerWaitsInItsOwnSend)
{
    // The adapter's window lives on this thread; asked for movement values it answers with a MovementInput
    // copy to the player, which the player serves while it waits inside its GetMovementValues send.
    std::atomic<int> cAsked{0};
    const uint32_t hwndAdapter = bus.CreateWindow(
        [&](const SvxMessage& msg, const SvxCopyData*) -> uint32_t
        {
            if (msg.message != ToAdapter::kGetMovementValues)
                return 0;
            ++cAsked;
            const auto record = EncodeMovementRecord({{0, 0, 40, 0, 0, 0}});
            return bus.SendCopyData(player.hwnd, msg.hwnd, CopyKind::kMovementInput, record.data(), 12);
        });
    player.hwndAdapter = hwndAdapter;
    EXPECT_EQ(bus.Send(player.hwnd, kRunFrame, 0, 0), 1u);
    EXPECT_EQ(cAsked.load(), 0); // not enabled yet
    bus.Send(player.hwnd, ToPlayer::kEnableGetMovementValues, 1, 0);
    // This thread waits inside its send to the player while the player sends to this thread's window.
    EXPECT_EQ(bus.Send(player.hwnd, kRunFrame, 0, 0), 1u);
    EXPECT_EQ(cAsked.load(), 1);
    EXPECT_EQ(player.world.queued, (std::vector<std::pair<int32_t, int16_t>>{{0x102, 40}}));
    bus.DestroyWindow(hwndAdapter);
}
