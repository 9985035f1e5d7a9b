// A stand-in for the player in plug-in mode, for the adapters' tests: it takes the adapter window from
// "/plugin:N", reports ready with a frame window of its own, writes its arguments and every message it gets
// to the log file named by FAKEPLAYER_LOG, and on the test's commands sends the adapter what the player
// would. FAKEPLAYER_MODE picks a misbehaviour: "ignore-close", "engine-fail" or "exit"; FAKEPLAYER_ATOMS
// names the atom table.
#include "Bus/bus.h"
#include "Bus/sharedatoms.h"
#include "Bus/socketbus.h"
#include "Protocol/protocol.h"
#include "Shared/fakeplayer/fakecommands.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace Quillomere;

namespace
{
FILE* g_pLog = nullptr;

void Log(const std::string& str)
{
    if (g_pLog != nullptr)
    {
        std::fprintf(g_pLog, "%s\n", str.c_str());
        std::fflush(g_pLog);
    }
}

std::string Env(const char* pszName)
{
    const char* psz = std::getenv(pszName);
    return psz != nullptr ? psz : "";
}
} // namespace

int main(int argc, char** argv)
{
    const std::string strLog = Env("FAKEPLAYER_LOG");
    if (!strLog.empty())
        g_pLog = std::fopen(strLog.c_str(), "a");
    for (int i = 1; i < argc; ++i)
        Log(std::string("argv ") + argv[i]);
    const std::string strMode = Env("FAKEPLAYER_MODE");
    if (strMode == "exit")
        return 3;
    if (argc < 2 || std::strncmp(argv[1], kPluginSwitch, std::strlen(kPluginSwitch)) != 0)
        return 2;
    const uint32_t hwndAdapter =
        static_cast<uint32_t>(std::strtoul(argv[1] + std::strlen(kPluginSwitch), nullptr, 10));

    CvxMessageBus bus;
    CvxSocketBus net(bus);
    const std::string strAtoms = Env("FAKEPLAYER_ATOMS");
    CvxSharedAtomTable atoms(strAtoms.empty() ? "atoms" : strAtoms);
    if (!net.Start() || !atoms.Usable())
        return 2;
    uint32_t hwndGlobal = 0;
    const auto textOf = [&](uint32_t atom)
    {
        std::string str;
        atoms.GetAtomName(static_cast<uint16_t>(atom), str);
        return str;
    };
    const uint32_t hwnd = bus.CreateWindow(
        [&](const SvxMessage& msg, const SvxCopyData* pCopy) -> uint32_t
        {
            char sz[128];
            switch (msg.message)
            {
            case WM_CLOSE:
                Log("close");
                if (strMode != "ignore-close")
                    bus.PostQuit(0);
                return 0;
            case WM_COPYDATA:
            {
                std::string str = "copy " + std::to_string(pCopy != nullptr ? pCopy->uKind : 0);
                for (uint32_t i = 0; pCopy != nullptr && i < pCopy->cb; ++i)
                {
                    std::snprintf(sz, sizeof(sz), " %02x", pCopy->pb[i]);
                    str += sz;
                }
                Log(str);
                return 1;
            }
            case kFakeTick:
                if (!net.IsWindow(hwndAdapter))
                    bus.PostQuit(1);
                return 0;
            case kFakeSendStatus:
            {
                const uint16_t atom = atoms.AddAtom("Hello from the player");
                net.Send(hwndAdapter, ToAdapter::kStatusText, atom, 0);
                atoms.DeleteAtom(atom);
                Log("status-sent");
                return 0;
            }
            case kFakeFetchEntity:
                Log("fetch-answer " +
                    std::to_string(net.Send(hwndAdapter, ToAdapter::kFetchEntity, msg.lParam, msg.wParam)));
                return 0;
            case kFakeMovement:
                net.Send(hwndAdapter, ToAdapter::kGetMovementValues, 0, 0);
                Log("movement-done");
                return 0;
            case kFakeVideoMemory:
                net.Post(hwndAdapter, AddInToAdapter::kVideoMemoryWarning, 0, 0);
                return 0;
            case kFakeRelease:
                net.Post(hwndAdapter, ToAdapter::kReleaseEntityFile, 0, msg.lParam);
                Log("release-posted");
                return 0;
            case kFakeComplete:
                net.Post(hwndAdapter, ToAdapter::kCreateEntityComplete, 0, msg.lParam);
                Log("complete-posted");
                return 0;
            default:
                break;
            }
            std::snprintf(sz, sizeof(sz), "msg %x %u %u", msg.message, msg.wParam, msg.lParam);
            std::string str = sz;
            if (msg.message == ToPlayer::kSetWorldName || msg.message == ToPlayer::kSetLinkBase)
            {
                str += " text=" + textOf(msg.lParam);
                atoms.DeleteAtom(static_cast<uint16_t>(msg.lParam));
            }
            else if (msg.message == ToPlayer::kEntityFileReady)
                str += " text=" + textOf(msg.wParam);
            Log(str);
            return 0;
        });
    hwndGlobal = net.Publish(hwnd);
    Log("frame " + std::to_string(hwndGlobal));
    if (strMode == "engine-fail")
    {
        net.Post(hwndAdapter, ToAdapter::kPlayerReady, 0, 1);
        return 0;
    }
    net.Post(hwndAdapter, ToAdapter::kPlayerReady, hwndGlobal, 0);

    std::atomic<bool> bStop{false};
    std::thread ticker(
        [&]
        {
            while (!bStop)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                bus.Post(hwnd, kFakeTick, 0, 0);
            }
        });
    SvxMessage msg;
    while (bus.Get(msg))
        bus.Dispatch(msg);
    bStop = true;
    ticker.join();
    Log("end " + std::to_string(msg.wParam));
    net.Withdraw(hwndGlobal);
    bus.DestroyWindow(hwnd);
    return static_cast<int>(msg.wParam);
}
