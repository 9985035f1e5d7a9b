// Two tembrax processes, each the child of an adapter window of the test's, talking DDE over the bus
// between processes: a world's program in one player opens a conversation with the other's server.
#include "App/tests/player_fixture.h"
#include "App/tests/playerprocess.h"

#include "Bus/socketbus.h"
#include "Engine/worldbuilder.h"
#include "Protocol/protocol.h"
#include "Rxl/compiler.h"
#include "Rxl/keywords.h"

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{

using namespace std::chrono_literals;

// Once counter 6 is 1: opens a conversation with "WQZV" on "Commands", has counter 3 read there, and keeps
// the two digits of the answer in counter 4; counter 7 is the conversation's number plus 100, and counter 6
// becomes 3 at the end. (The player serves the test's sends while the program waits for its answers.)
constexpr const char* kAsker = "char reply[16];\n"
                               "long conv;\n"
                               "if (counter(6) == 1)\n"
                               "{\n"
                               "  counter(6) = 2;\n"
                               "  conv = ddeopen(\"WQZV\", \"Commands\");\n"
                               "  counter(7) = conv + 100;\n"
                               "  if (conv >= 0)\n"
                               "  {\n"
                               "    ddeexec(conv, \"[GetCounter(3)]\");\n"
                               "    ddeget(conv, \"Result\", reply, 16);\n"
                               "    counter(4) = (reply[0] - 48) * 10 + reply[1] - 48;\n"
                               "    ddeclose(conv);\n"
                               "  }\n"
                               "  counter(6) = 3;\n"
                               "}\n";

class TwoPlayers : public ::testing::Test
{
protected:
    TwoPlayers()
    {
        mkdir(strRuntime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", strRuntime.c_str(), 1);
        remote = std::make_unique<CvxSocketBus>(bus);
        EXPECT_TRUE(remote->Start());
    }
    ~TwoPlayers() override
    {
        players.clear();
        remote.reset();
    }
    // A player under an adapter window of its own; the frame's handle comes with PlayerReady.
    uint32_t Launch(const std::string& strWorld, const std::string& strName)
    {
        const uint32_t hwnd = bus.CreateWindow(
            [this](const SvxMessage& msg, const SvxCopyData*)
            {
                if (msg.message == ToAdapter::kPlayerReady)
                    frames[msg.hwnd] = msg.wParam;
                return 0u;
            });
        const uint32_t hwndGlobal = remote->Publish(hwnd);
        players.push_back(std::make_unique<CvxPlayerProcess>(
            std::vector<std::string>{"/plugin:" + std::to_string(hwndGlobal), strWorld},
            std::map<std::string, std::string>{
                {"DISPLAY", ""}, {"XDG_RUNTIME_DIR", strRuntime}, {"XDG_CONFIG_HOME", temp.File("config")}},
            temp.File(strName + ".out")));
        EXPECT_GT(players.back()->Pid(), 0);
        EXPECT_TRUE(PumpUntil([&] { return frames.count(hwnd) != 0; }))
            << ReadFile(temp.File(strName + ".out"));
        return frames[hwnd];
    }
    void Pump() { PumpBus(bus); }
    bool PumpUntil(const std::function<bool()>& done) { return PumpBusUntil(bus, done, 30s); }
    std::string AskerWorld()
    {
        static const RxlKeywordTable s_keywords;
        const RxlCompileResult compiled = CompileBehaviour(s_keywords, kAsker);
        EXPECT_TRUE(compiled.Ok()) << "column " << compiled.column << ": "
                                   << RxlCompileErrorText(compiled.status);
        WorldBuilder wb;
        wb.Root().strName = "asker";
        wb.Add(1, 0, "asker");
        wb.Program(1, compiled.code);
        std::string strError;
        EXPECT_TRUE(wb.WriteSet(temp.File("asker"), strError)) << strError;
        return temp.File("asker");
    }

    CvxTempFolder temp{"tembrax-ddenet"};
    std::string strRuntime = temp.File("run");
    CvxMessageBus bus;
    std::unique_ptr<CvxSocketBus> remote;
    std::map<uint32_t, uint32_t> frames; // adapter window -> the player's frame
    std::vector<std::unique_ptr<CvxPlayerProcess>> players;
};

TEST_F(TwoPlayers, AProgramInOnePlayerReadsACounterOfTheOther)
{
    const uint32_t hwndServer = Launch(BuildRoom(temp), "server");
    const uint32_t hwndAsker = Launch(AskerWorld(), "asker");
    ASSERT_NE(hwndServer, 0u);
    ASSERT_NE(hwndAsker, 0u);
    remote->Send(hwndServer, ToPlayer::kSetCounter, 3, 42);
    ASSERT_EQ(remote->Send(hwndServer, ToPlayer::kGetCounter, 3, 0), 42u);
    remote->Send(hwndAsker, ToPlayer::kSetCounter, 6, 1);
    EXPECT_TRUE(PumpUntil([&] { return remote->Send(hwndAsker, ToPlayer::kGetCounter, 6, 0) == 3; }))
        << ReadFile(temp.File("asker.out"));
    EXPECT_EQ(remote->Send(hwndAsker, ToPlayer::kGetCounter, 7, 0), 100u);
    EXPECT_EQ(remote->Send(hwndAsker, ToPlayer::kGetCounter, 4, 0), 42u);
    for (uint32_t hwnd : {hwndAsker, hwndServer})
        remote->Post(hwnd, ToPlayer::kQuitPlayer, 0, 0);
    for (auto& p : players)
        EXPECT_EQ(p->Wait(20s, [&] { Pump(); }), std::optional<int>(0));
}

} // namespace
