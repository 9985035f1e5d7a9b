// A stand-in for the player in plug-in mode, for the adapters' tests: it takes the adapter window from
// "/plugin:N", reports ready with a frame window of its own, writes its arguments and every message it gets
// to the log file named by FAKEPLAYER_LOG, and on the test's commands sends the adapter what the player
// would. It keeps counters as the player does (SetCounter, ModCounter, GetCounter), answers GetColourSet in
// the adapter's mapping, GetStringProperty with an atom of "object.property", and GetEntityPosition with a
// data copy of that entity at (1, 2, 3). FAKEPLAYER_MODE picks a misbehaviour: "ignore-close", "engine-fail"
// or "exit"; FAKEPLAYER_ATOMS names the atom table.
#include "Bus/bus.h"
#include "Bus/mapping.h"
#include "Bus/sharedatoms.h"
#include "Bus/socketbus.h"
#include "Protocol/protocol.h"
#include "Shared/fakeplayer/fakecommands.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

using namespace Quillomere;

namespace
{
// Stays null when FAKEPLAYER_LOG is unset or the file can't be opened; Log then drops its lines.
FILE* g_pLog = nullptr;

// Flushes after each line, because the tests poll the file while this process is still running.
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
    // A null pointer must not reach std::string, so an unset variable reads as empty.
    return psz != nullptr ? psz : "";
}
} // namespace

int main(int argc, char** argv)
{
    const std::string strLog = Env("FAKEPLAYER_LOG");
    if (!strLog.empty())
        g_pLog = std::fopen(strLog.c_str(), "a");
    // The arguments are logged before any early return, so a test sees the command line even in
    // "exit" mode.
    for (int i = 1; i < argc; ++i)
        Log(std::string("argv ") + argv[i]);
    const std::string strMode = Env("FAKEPLAYER_MODE");
    if (strMode == "exit")
        return 3;
    if (argc < 2 || std::strncmp(argv[1], kPluginSwitch, std::strlen(kPluginSwitch)) != 0)
        return 2;
    // The window number is the decimal text right after the switch: "/plugin:1911" gives 1911.
    const uint32_t hwndAdapter =
        static_cast<uint32_t>(std::strtoul(argv[1] + std::strlen(kPluginSwitch), nullptr, 10));

    CvxMessageBus bus;
    CvxSocketBus net(bus);
    const std::string strAtoms = Env("FAKEPLAYER_ATOMS");
    CvxSharedAtomTable atoms(strAtoms.empty() ? "atoms" : strAtoms);
    if (!net.Start() || !atoms.Usable())
        return 2;
    // Filled in by Publish once the window exists; the window procedure captures it by reference
    // and so sees the later value.
    uint32_t hwndGlobal = 0;
    std::map<uint32_t, uint32_t> aCounters;
    const auto textOf = [&](uint32_t atom)
    {
        std::string str;
        atoms.GetAtomName(static_cast<uint16_t>(atom), str);
        return str;
    };
    // The first switch serves close, data copies and the test's commands, which write their own
    // log lines and return. Everything else falls through to the second switch, which works out an
    // answer, and then to the common "msg" line.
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
                // Kind 2 with the bytes 01 and ff is logged as "copy 2 01 ff".
                std::string str = "copy " + std::to_string(pCopy != nullptr ? pCopy->uKind : 0);
                for (uint32_t i = 0; pCopy != nullptr && i < pCopy->cb; ++i)
                {
                    std::snprintf(sz, sizeof(sz), " %02x", pCopy->pb[i]);
                    str += sz;
                }
                Log(str);
                return 1;
            }
            // Not logged, as it comes about ten times a second. It ends the process with code 1
            // once the adapter's window is gone, even in "ignore-close" mode.
            case kFakeTick:
                if (!net.IsWindow(hwndAdapter))
                    bus.PostQuit(1);
                return 0;
            case kFakeSendStatus:
            {
                const uint16_t atom = atoms.AddAtom("Hello from the player");
                net.Send(hwndAdapter, ToAdapter::kStatusText, atom, 0);
                // The atom may go only after Send has returned, when the adapter has had its
                // chance to read the text.
                atoms.DeleteAtom(atom);
                Log("status-sent");
                return 0;
            }
            case kFakeFetchEntity:
                // The parameters change places: the command's lParam, the atom, becomes the
                // wParam, and its wParam, the entity, the lParam.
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
            case kFakeAddInRequest:
                // A wParam of 0x00050401 sends message 0x401 with wParam 5. The answer is logged
                // signed, so 0xFFFFFFFF appears as -1.
                Log("addin-answer " + std::to_string(static_cast<int32_t>(net.Send(
                                          hwndAdapter, msg.wParam & 0xFFFF, msg.wParam >> 16, msg.lParam))));
                return 0;
            default:
                break;
            }
            // The message is in hex, its parameters in decimal: "msg 401 5 7".
            std::snprintf(sz, sizeof(sz), "msg %x %u %u", msg.message, msg.wParam, msg.lParam);
            std::string str = sz;
            uint32_t uAnswer = 0;
            switch (msg.message)
            {
            case ToPlayer::kSetCounter:
                aCounters[msg.wParam] = msg.lParam;
                break;
            case ToPlayer::kModCounter:
                // Unsigned wrap-around makes negative changes work: adding 0xFFFFFFFF to 5 leaves
                // 4. A counter never set starts at 0.
                aCounters[msg.wParam] += msg.lParam;
                break;
            case ToPlayer::kGetCounter:
                uAnswer = aCounters[msg.wParam];
                break;
            case ToPlayer::kGetColourSet:
            {
                CvxNamedMapping mapping;
                // If the mapping can't be opened the answer stays 0; otherwise it is the block's
                // size.
                if (mapping.Open(ColourSetMappingName(msg.lParam), kColourSetBlockSize))
                {
                    uint8_t* pb = mapping.Data();
                    // Version and count come first, 16 bits each with the low byte first, then
                    // four bytes per entry.
                    pb[0] = kColourSetVersion & 0xff;
                    pb[1] = kColourSetVersion >> 8;
                    pb[2] = kColourSetCount & 0xff;
                    pb[3] = kColourSetCount >> 8;
                    for (uint32_t i = 0; i < kColourSetCount; ++i)
                    {
                        // A pattern a test can recompute: entry 10 fills bytes 44 to 47 with 10,
                        // 245, 7, 0.
                        pb[4 + 4 * i] = static_cast<uint8_t>(i);
                        pb[5 + 4 * i] = static_cast<uint8_t>(255 - i);
                        pb[6 + 4 * i] = 7;
                        pb[7 + 4 * i] = 0;
                    }
                    uAnswer = kColourSetBlockSize;
                }
                break;
            }
            case ToPlayer::kGetStringProperty:
                // The object's atom is in the low half of wParam, the property's in the high half.
                // The new atom is not deleted here, since the asker has yet to read it.
                uAnswer = atoms.AddAtom(textOf(msg.wParam & 0xffff) + "." + textOf(msg.wParam >> 16));
                break;
            case ToPlayer::kGetEntityPosition:
            {
                SvxEntityPositionRecord r;
                r.hEntity = msg.lParam;
                r.x = 1;
                r.y = 2;
                r.z = 3;
                r.ry = 90.0f;
                const auto bytes = EncodeEntityPositionRecord(r);
                // The position travels in this data copy, sent before the request is answered; the
                // answer itself stays 0.
                net.SendCopyData(hwndAdapter, hwndGlobal, CopyKind::kEntityPosition, bytes.data(),
                                 static_cast<uint32_t>(bytes.size()));
                break;
            }
            default:
                break;
            }
            // The atom of these two messages is this side's to delete, after its text is read; the
            // one in kEntityFileReady is only read.
            if (msg.message == ToPlayer::kSetWorldName || msg.message == ToPlayer::kSetLinkBase)
            {
                str += " text=" + textOf(msg.lParam);
                atoms.DeleteAtom(static_cast<uint16_t>(msg.lParam));
            }
            else if (msg.message == ToPlayer::kEntityFileReady)
                str += " text=" + textOf(msg.wParam);
            Log(str);
            return uAnswer;
        });
    // Publishing comes before kPlayerReady, which carries the resulting number to the adapter.
    hwndGlobal = net.Publish(hwnd);
    Log("frame " + std::to_string(hwndGlobal));
    if (strMode == "engine-fail")
    {
        // Failure is reported as no frame window and a nonzero lParam.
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
                // Posting leaves the handling to the main thread's message loop, so the window
                // procedure's state needs no lock.
                bus.Post(hwnd, kFakeTick, 0, 0);
            }
        });
    SvxMessage msg;
    while (bus.Get(msg))
        bus.Dispatch(msg);
    // The ticker uses the bus and the window, so it is joined before either goes; that can take
    // about 100 ms.
    bStop = true;
    ticker.join();
    Log("end " + std::to_string(msg.wParam));
    net.Withdraw(hwndGlobal);
    bus.DestroyWindow(hwnd);
    // The message that ended the loop holds PostQuit's code: 0 after a close, 1 when the adapter
    // vanished.
    return static_cast<int>(msg.wParam);
}
