// VXWatch: the watcher the browser adapters tell about every browser window that shows a player. It is found
// through the handle it leaves in the bus folder's "VXWatch" file, takes the windows it is told of with
// WM_USER (lParam the window) and the first from its command line, and ends once none of them is left.
#include "Bus/bus.h"
#include "Bus/socketbus.h"
#include "Shared/watcher.h"

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>

using namespace Quillomere;

namespace
{
constexpr uint32_t kTick = WM_USER + 0x3ff;
}

int main(int argc, char** argv)
{
    CvxMessageBus bus;
    CvxSocketBus net(bus);
    if (!net.Start())
        return 2;
    std::set<uint32_t> aWatched;
    if (argc > 1)
        aWatched.insert(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)));
    const uint32_t hwnd = bus.CreateWindow(
        [&](const SvxMessage& msg, const SvxCopyData*) -> uint32_t
        {
            if (msg.message == WM_USER && msg.lParam != 0)
                aWatched.insert(msg.lParam);
            else if (msg.message == kTick)
            {
                std::erase_if(aWatched, [&](uint32_t h) { return !net.IsWindow(h); });
                if (aWatched.empty())
                    bus.PostQuit(0);
            }
            return 0;
        });
    const uint32_t hwndGlobal = net.Publish(hwnd);
    // Another watcher already running keeps the job.
    if (hwndGlobal == 0 || !ClaimWatcher(net, hwndGlobal))
        return 0;

    std::atomic<bool> bStop{false};
    std::thread ticker(
        [&]
        {
            while (!bStop)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                bus.Post(hwnd, kTick, 0, 0);
            }
        });
    SvxMessage msg;
    while (bus.Get(msg))
        bus.Dispatch(msg);
    bStop = true;
    ticker.join();
    ReleaseWatcher(hwndGlobal);
    net.Withdraw(hwndGlobal);
    bus.DestroyWindow(hwnd);
    return 0;
}
