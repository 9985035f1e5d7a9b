// Round trips of a sent message: to a window of another thread of this process, and to a window of another
// process over the socket bus (a child forked before any thread starts, serving in its message loop).
#include "Bus/socketbus.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Quillomere;

namespace
{
constexpr uint32_t kEcho = WM_USER + 0x200;

// A window of the calling thread that answers wParam + 1 and ends the thread's loop on WM_CLOSE.
uint32_t EchoWindow(CvxMessageBus& bus)
{
    return bus.CreateWindow([&bus](const SvxMessage& m, const SvxCopyData*) -> uint32_t
                            { return m.message == WM_CLOSE ? (bus.PostQuit(0), 0) : m.wParam + 1; });
}

void ThreadSend(benchmark::State& state)
{
    CvxMessageBus bus;
    std::promise<uint32_t> made;
    std::thread owner(
        [&]
        {
            const uint32_t hwnd = EchoWindow(bus);
            made.set_value(hwnd);
            SvxMessage msg;
            while (bus.Get(msg))
                bus.Dispatch(msg);
        });
    const uint32_t hwnd = made.get_future().get();
    uint32_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bus.Send(hwnd, kEcho, i++, 0));
    bus.Post(hwnd, WM_CLOSE, 0, 0);
    owner.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ThreadSend)->UseRealTime();

void ProcessSend(benchmark::State& state)
{
    char tmpl[] = "/tmp/bus-bench-XXXXXX";
    const std::string folder = mkdtemp(tmpl) ? tmpl : "";
    int ready[2];
    if (folder.empty() || pipe(ready) != 0)
    {
        state.SkipWithError("no folder");
        return;
    }
    const pid_t pid = fork();
    if (pid == 0)
    {
        {
            CvxMessageBus bus;
            CvxSocketBus net(bus, folder);
            const uint32_t hwnd = EchoWindow(bus);
            if (!net.Start() || !net.Publish(hwnd))
                _exit(1);
            [[maybe_unused]] const ssize_t n = write(ready[1], "r", 1);
            SvxMessage msg;
            while (bus.Get(msg))
                bus.Dispatch(msg);
        }
        _exit(0);
    }
    char c = 0;
    if (read(ready[0], &c, 1) != 1)
    {
        state.SkipWithError("child did not start");
        return;
    }
    const uint32_t hwndChild = static_cast<uint32_t>(pid) << 8 | 1;
    {
        CvxMessageBus bus;
        CvxSocketBus net(bus, folder);
        net.Start();
        uint32_t i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(net.Send(hwndChild, kEcho, i++, 0));
        net.Post(hwndChild, WM_CLOSE, 0, 0);
    }
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations());
}
// The fork comes before this run starts a thread, and the other runs have joined theirs.
BENCHMARK(ProcessSend)->UseRealTime();
} // namespace
