// tembrax started in plug-in mode by an adapter of the test's, over the bus between processes.
#include "App/tests/player_fixture.h"
#include "App/tests/playerprocess.h"

#include "Bus/socketbus.h"
#include "Protocol/protocol.h"

#include <fcntl.h>

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{

using namespace std::chrono_literals;

// The adapter: a published window that records what the player sends and posts it.
class PluginAdapter : public ::testing::Test
{
protected:
    PluginAdapter()
    {
        mkdir(strRuntime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", strRuntime.c_str(), 1);
        remote = std::make_unique<CvxSocketBus>(bus);
        EXPECT_TRUE(remote->Start());
        hwnd = bus.CreateWindow(
            [this](const SvxMessage& msg, const SvxCopyData* pCopy)
            {
                received.push_back({msg.message, msg.wParam, msg.lParam, pCopy ? pCopy->uKind : 0});
                return 0u;
            });
        hwndGlobal = remote->Publish(hwnd);
    }
    ~PluginAdapter() override
    {
        player.reset();
        remote.reset();
    }
    void Launch(const std::string& strWorld)
    {
        player = std::make_unique<CvxPlayerProcess>(
            std::vector<std::string>{"/plugin:" + std::to_string(hwndGlobal), strWorld},
            std::map<std::string, std::string>{
                {"DISPLAY", ""}, {"XDG_RUNTIME_DIR", strRuntime}, {"XDG_CONFIG_HOME", temp.File("config")}},
            temp.File("output"));
        ASSERT_GT(player->Pid(), 0);
    }
    void Pump()
    {
        SvxMessage msg;
        while (bus.Peek(msg, true))
            bus.Dispatch(msg);
    }
    // Pumps until the predicate holds or the time is over.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            Pump();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(5ms);
        }
    }
    void PumpFor(std::chrono::milliseconds time)
    {
        PumpUntil([] { return false; }, time);
    }
    int Count(uint32_t message, uint32_t uKind = 0) const
    {
        int c = 0;
        for (const Received& r : received)
            c += r.message == message && r.uKind == uKind;
        return c;
    }
    const std::vector<uint32_t> Messages() const
    {
        std::vector<uint32_t> a;
        for (const Received& r : received)
            a.push_back(r.message);
        return a;
    }

    struct Received
    {
        uint32_t message, wParam, lParam, uKind;
    };
    CvxTempFolder temp{"tembrax-plugin"};
    std::string strRuntime = temp.File("run");
    CvxMessageBus bus;
    std::unique_ptr<CvxSocketBus> remote;
    uint32_t hwnd = 0;
    uint32_t hwndGlobal = 0;
    std::vector<Received> received;
    std::unique_ptr<CvxPlayerProcess> player;
};

TEST_F(PluginAdapter, ThePlayerIsReadyReportsThePointerAndQuitsWhenAsked)
{
    Launch(BuildRoom(temp));
    ASSERT_TRUE(PumpUntil([&] { return Count(ToAdapter::kPlayerReady) == 1; }))
        << ReadFile(temp.File("output"));
    // Sent messages overtake posted ones at the receiver: PlayerReady is posted, the pointer reports are
    // sent.
    Received ready{};
    for (const Received& r : received)
        if (r.message == ToAdapter::kPlayerReady)
            ready = r;
    const uint32_t hwndFrame = ready.wParam;
    EXPECT_NE(hwndFrame, 0u);
    EXPECT_EQ(ready.lParam, 0u);
    // The pointer is over the view: exactly one MouseEnter, however many frames run.
    PumpFor(300ms);
    EXPECT_EQ(Count(ToAdapter::kMouseEnter), 1);
    EXPECT_EQ(Count(ToAdapter::kMouseLeave), 0);
    // Mouse input off over the view counts as leaving it, on again as coming back.
    remote->Send(hwndFrame, ToPlayer::kEnableMouse, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(ToAdapter::kMouseLeave) == 1; }, 5s));
    PumpFor(200ms);
    EXPECT_EQ(Count(ToAdapter::kMouseLeave), 1);
    remote->Send(hwndFrame, ToPlayer::kEnableMouse, 1, 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(ToAdapter::kMouseEnter) == 2; }, 5s));
    // An unchanged camera is reported once.
    remote->Send(hwndFrame, ToPlayer::kEnableOnViewpointMove, 1, 0);
    PumpFor(400ms);
    EXPECT_EQ(Count(WM_COPYDATA, CopyKind::kViewpointMove), 1);
    remote->Post(hwndFrame, ToPlayer::kQuitPlayer, 0, 0);
    EXPECT_EQ(player->Wait(10s, [&] { Pump(); }), std::optional<int>(0)) << ReadFile(temp.File("output"));
}

TEST_F(PluginAdapter, AnEngineThatFailsIsReportedAndEndsTheProcess)
{
    // A folder without a world block.
    const std::string strBroken = temp.File("broken");
    ASSERT_TRUE(WriteFile(strBroken + "/README", "not a world"));
    Launch(strBroken);
    EXPECT_EQ(player->Wait(20s, [&] { Pump(); }), std::optional<int>(1)) << ReadFile(temp.File("output"));
    // The bus's reader may still be handing over the last packet the player wrote.
    ASSERT_TRUE(PumpUntil([&] { return Count(ToAdapter::kPlayerReady) == 1; }, 5s))
        << ReadFile(temp.File("output"));
    PumpFor(50ms);
    EXPECT_EQ(Count(ToAdapter::kPlayerReady), 1);
    for (const Received& r : received)
        if (r.message == ToAdapter::kPlayerReady)
        {
            EXPECT_EQ(r.wParam, 0u);
            EXPECT_EQ(r.lParam, 1u);
        }
}

TEST_F(PluginAdapter, AVanishedAdapterWindowEndsThePlayerWithItsTemporaryFilesGone)
{
    Launch(BuildRoom(temp));
    ASSERT_TRUE(PumpUntil([&] { return Count(ToAdapter::kPlayerReady) == 1; }))
        << ReadFile(temp.File("output"));
    const std::string strTempFolder = strRuntime + "/tembrax/temp-" + std::to_string(player->Pid());
    struct stat st
    {
    };
    ASSERT_EQ(stat(strTempFolder.c_str(), &st), 0) << strTempFolder;
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A file the player unpacked there.
    ASSERT_TRUE(WriteFile(strTempFolder + "/unpacked.kvw", "x"));
    remote->Withdraw(hwndGlobal);
    bus.DestroyWindow(hwnd);
    EXPECT_EQ(player->Wait(20s, [&] { Pump(); }), std::optional<int>(1)) << ReadFile(temp.File("output"));
    EXPECT_NE(stat(strTempFolder.c_str(), &st), 0);
}

} // namespace
