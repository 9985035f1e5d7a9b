// Tests of the worker-thread base and the locks: priorities, start, cooperative stop and suspension,
// abandoned threads, the recursive critical section, the semaphore's limit and the writer-preferring
// reader-writer lock.
#include "Core/base/exception.h"
#include "Core/base/locks.h"
#include "Core/base/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Quillomere;
using namespace std::chrono_literals;

namespace
{

constexpr int32_t kBound =
    5000; // ms: the longest any wait in these tests may take before it counts as a hang

// A flag that one side raises and the other waits for, with a bound.
class Gate
{
public:
    void Open()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_fOpen = true;
        }
        m_cv.notify_all();
    }
    bool Wait(int32_t iMilliseconds = kBound)
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        return m_cv.wait_for(guard, std::chrono::milliseconds(iMilliseconds), [this] { return m_fOpen; });
    }
    bool IsOpen()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_fOpen;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_fOpen = false;
};

// Opens a gate when the scope ends, so that a failed assertion cannot leave a thread waiting on a gate that
// is about to be destroyed. Declared after the thread, so it runs before the thread object's destructor.
struct OpenOnExit
{
    Gate& gate;
    ~OpenOnExit() { gate.Open(); }
};

// Runs a clean-up when the scope ends, for the same reason.
template <class F>
struct AtExit
{
    F f;
    ~AtExit() { f(); }
};
template <class F>
AtExit(F) -> AtExit<F>;

// A counter that waiters can wait on.
class Counter
{
public:
    void Add()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            ++m_c;
        }
        m_cv.notify_all();
    }
    int32_t Value()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_c;
    }
    bool WaitAtLeast(int32_t c)
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        return m_cv.wait_for(guard, std::chrono::milliseconds(kBound), [&] { return m_c >= c; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int32_t m_c = 0;
};

// For states that only the lock's counters show: polls them, bounded.
bool WaitUntil(const std::function<bool()>& predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A thread whose body is a function of the test; the derived destructor stops it before the body's captures
// go.
class TestThread : public CvxThread
{
public:
    explicit TestThread(std::function<void(TestThread&)> body,
                        EvxThreadPriority ePriority = evxPriorityNormal)
        : CvxThread(ePriority), m_body(std::move(body))
    {
    }
    TestThread(const CvxString& strName, EvxThreadPriority ePriority) : CvxThread(strName, ePriority) {}
    ~TestThread() override
    {
        try
        {
            Stop(kBound);
        }
        catch (const XvxTimeOut&)
        {
        }
    }

    Counter executions;
    using CvxThread::CheckSuspend;
    using CvxThread::Sleep;

protected:
    void Execute() override
    {
        executions.Add();
        if (m_body)
            m_body(*this);
    }

private:
    std::function<void(TestThread&)> m_body;
};

// Runs while the stop flag is clear, ticking at every wait point.
void TickUntilStopped(TestThread& thread, Counter& ticks)
{
    while (!thread.Sleep(1))
        ticks.Add();
}

// ---- priorities
// --------------------------------------------------------------------------------------------

TEST(ThreadPriority, IsLimitedToTheSevenLevels)
{
    struct Case
    {
        int32_t iGiven;
        EvxThreadPriority eKept;
    };
    const Case acases[] = {
        {-5, evxPriorityIdle},        {-1, evxPriorityIdle},        {0, evxPriorityIdle},
        {3, evxPriorityNormal},       {6, evxPriorityTimeCritical}, {7, evxPriorityTimeCritical},
        {9, evxPriorityTimeCritical},
    };
    for (const Case& c : acases)
    {
        SCOPED_TRACE(c.iGiven);
        TestThread constructed(CvxString("T"), static_cast<EvxThreadPriority>(c.iGiven));
        EXPECT_EQ(constructed.Priority(), c.eKept);

        TestThread set(nullptr);
        set.SetPriority(static_cast<EvxThreadPriority>(c.iGiven));
        EXPECT_EQ(set.Priority(), c.eKept);
    }
}

TEST(ThreadPriority, MapsToTheConventionalNumbers)
{
    const int32_t aiNumbers[] = {-15, -2, -1, 0, 1, 2, 15};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(CvxThread::PriorityNumber(static_cast<EvxThreadPriority>(i)), aiNumbers[i]) << i;
}

TEST(ThreadPriority, DefaultIsNormalAndTheNameComesFromTheAddress)
{
    TestThread thread(nullptr);
    EXPECT_EQ(thread.Priority(), evxPriorityNormal);
    const auto uLow =
        static_cast<int32_t>(reinterpret_cast<uintptr_t>(static_cast<CvxThread*>(&thread)) & 0xFFFF);
    EXPECT_EQ(thread.Name().UTF8(), "Thread_" + std::to_string(uLow));
}

// ---- start and stop
// ----------------------------------------------------------------------------------------

TEST(ThreadStart, RunningAtOnceExecutesAndStopEndsAPollingThread)
{
    Counter ticks;
    TestThread thread([&](TestThread& t) { TickUntilStopped(t, ticks); });
    EXPECT_EQ(thread.ID(), 0u);
    ASSERT_EQ(thread.Start(1), 1);
    EXPECT_NE(thread.ID(), 0u);
    ASSERT_TRUE(ticks.WaitAtLeast(1));
    EXPECT_NO_THROW(thread.Stop(kBound));
    EXPECT_EQ(thread.ID(), 0u);
    EXPECT_EQ(thread.executions.Value(), 1);
}

TEST(ThreadStart, NotRunningWaitsBeforeExecuteUntilWoken)
{
    struct Case
    {
        const char* pszHow;
        std::function<void(CvxThread&)> release;
    };
    const Case acases[] = {
        {"WakeUp", [](CvxThread& t) { t.WakeUp(); }},
        {"Resume", [](CvxThread& t) { EXPECT_EQ(t.Resume(), 1); }},
    };
    for (const Case& c : acases)
    {
        SCOPED_TRACE(c.pszHow);
        Gate ran;
        TestThread thread([&](TestThread&) { ran.Open(); });
        ASSERT_EQ(thread.Start(0), 1);
        ASSERT_EQ(thread.WaitSuspended(kBound), 1);
        EXPECT_FALSE(ran.IsOpen());
        EXPECT_NE(thread.ID(), 0u);
        c.release(thread);
        EXPECT_TRUE(ran.Wait());
        EXPECT_NO_THROW(thread.Stop(kBound));
    }
}

TEST(ThreadStart, StopBeforeWakingSkipsExecute)
{
    TestThread thread(nullptr);
    ASSERT_EQ(thread.Start(0), 1);
    ASSERT_EQ(thread.WaitSuspended(kBound), 1);
    EXPECT_NO_THROW(thread.Stop(kBound));
    EXPECT_EQ(thread.executions.Value(), 0);
    // The stop flag stays: a stopped object does not run its work again.
    ASSERT_EQ(thread.Start(1), 1);
    EXPECT_EQ(thread.WaitForEnd(kBound), 1);
    EXPECT_EQ(thread.executions.Value(), 0);
}

TEST(ThreadStart, AThreadThatEndedByItselfCanStartAgainButNotTwiceAtOnce)
{
    Gate release;
    TestThread thread([&](TestThread&) { release.Wait(); });
    const OpenOnExit letGo{release};
    ASSERT_EQ(thread.Start(1), 1);
    EXPECT_EQ(thread.Start(1), 0) << "a second thread on one object while the first runs";
    release.Open();
    ASSERT_EQ(thread.WaitForEnd(kBound), 1);
    EXPECT_EQ(thread.ID(), 0u);
    ASSERT_EQ(thread.Start(1), 1);
    ASSERT_EQ(thread.WaitForEnd(kBound), 1);
    EXPECT_EQ(thread.executions.Value(), 2);
}

TEST(ThreadStop, WithoutAThreadReturnsAtOnce)
{
    TestThread thread(nullptr);
    EXPECT_NO_THROW(thread.Stop(0));
    EXPECT_EQ(thread.Suspend(), 0);
    EXPECT_EQ(thread.Resume(), 0);
    thread.WakeUp();
    EXPECT_EQ(thread.WaitSuspended(0), 0);
    EXPECT_EQ(thread.ID(), 0u);
}

TEST(ThreadStop, CalledOnTheThreadItselfDoesNotWaitForItself)
{
    Gate stopped;
    bool fThrew = true;
    TestThread thread(
        [&](TestThread& t)
        {
            try
            {
                t.Stop(kBound);
                fThrew = false;
            }
            catch (const XvxTimeOut&)
            {
            }
            stopped.Open();
        });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(thread.Start(1), 1);
    ASSERT_TRUE(stopped.Wait());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kBound));
    ASSERT_EQ(thread.WaitForEnd(kBound), 1);
    EXPECT_FALSE(fThrew);
    EXPECT_EQ(thread.fStop(), 1);
}

// Signals when the thread that touched it has ended: thread-local objects are destroyed after the thread's
// procedure has returned, so this shows the thread has finished with everything it shared.
struct ThreadExitSignal
{
    std::shared_ptr<Gate> gate;
    ~ThreadExitSignal()
    {
        if (gate)
            gate->Open();
    }
};
thread_local ThreadExitSignal t_exitSignal;

TEST(ThreadStop, ThreadThatNeverEndsIsAbandonedWithTimeOut)
{
    Gate release;
    Gate inside;
    TestThread thread(
        [&](TestThread&)
        {
            inside.Open();
            release.Wait(); // ignores the stop flag until the test lets it go
        });
    const OpenOnExit letGo{release};
    ASSERT_EQ(thread.Start(1), 1);
    ASSERT_TRUE(inside.Wait());

    const auto start = std::chrono::steady_clock::now();
    try
    {
        thread.Stop(100);
        ADD_FAILURE() << "Stop returned although the thread still runs";
    }
    catch (const XvxTimeOut& x)
    {
        EXPECT_EQ(x.FileName().UTF8(), "thread");
        EXPECT_GT(x.Line(), 0);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 100ms);
    EXPECT_LT(elapsed, std::chrono::milliseconds(kBound));

    // Forgotten, not killed: the object no longer sees a thread, yet the work is still inside Execute.
    EXPECT_EQ(thread.ID(), 0u);
    EXPECT_EQ(thread.Suspend(), 0);
    EXPECT_EQ(thread.Start(1), 0) << "a new thread would run Execute beside the abandoned one";
    EXPECT_EQ(thread.WaitForEnd(0), 0);
    EXPECT_NO_THROW(thread.Stop(0));

    release.Open();
    EXPECT_EQ(thread.WaitForEnd(kBound), 1);
    EXPECT_EQ(thread.executions.Value(), 1);
}

TEST(ThreadStop, AbandonedThreadOutlivesItsObjectSafely)
{
    struct Shared
    {
        Gate inside;
        Gate release;
        Gate exited;
    };
    auto shared = std::make_shared<Shared>();
    // The body keeps its own reference and touches nothing of the object (its closure included) once it has
    // been let go, as the body of an abandoned thread must.
    auto thread = std::make_unique<TestThread>(
        [shared](TestThread&)
        {
            const std::shared_ptr<Shared> mine = shared;
            t_exitSignal.gate = std::shared_ptr<Gate>(mine, &mine->exited);
            mine->inside.Open();
            mine->release.Wait();
        });
    ASSERT_EQ(thread->Start(1), 1);
    ASSERT_TRUE(shared->inside.Wait());
    EXPECT_THROW(thread->Stop(50), XvxTimeOut);
    thread.reset(); // the destructor's own Stop finds no thread to wait for
    shared->release.Open();
    // The thread's end still uses the state it shared with the destroyed object; the sanitizers see any
    // misuse.
    EXPECT_TRUE(shared->exited.Wait());
}

TEST(ThreadStop, TerminateAbandonsWithoutThrowing)
{
    Gate release;
    Gate inside;
    TestThread thread(
        [&](TestThread&)
        {
            inside.Open();
            release.Wait();
        });
    const OpenOnExit letGo{release};
    ASSERT_EQ(thread.Start(1), 1);
    ASSERT_TRUE(inside.Wait());
    EXPECT_NO_THROW(thread.Terminate());
    EXPECT_EQ(thread.ID(), 0u);
    EXPECT_EQ(thread.fStop(), 1);
    release.Open();
    EXPECT_EQ(thread.WaitForEnd(kBound), 1);
}

TEST(ThreadStop, StopReachesAThreadParkedOrSleeping)
{
    struct Case
    {
        const char* pszWhere;
        std::function<void(TestThread&)> body;
    };
    const Case acases[] = {
        {"suspended itself", [](TestThread& t) { t.Suspend(); }},
        {"long sleep", [](TestThread& t) { t.Sleep(60 * 1000); }},
    };
    for (const Case& c : acases)
    {
        SCOPED_TRACE(c.pszWhere);
        TestThread thread(c.body);
        ASSERT_EQ(thread.Start(1), 1);
        ASSERT_TRUE(thread.executions.WaitAtLeast(1));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NO_THROW(thread.Stop(kBound));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kBound));
    }
}

TEST(ThreadExecute, AnEscapingExceptionIsReportedAndEndsOnlyTheThread)
{
    TestThread thread([](TestThread&) { VX_THROW(XvxRegistry); });
    testing::internal::CaptureStderr();
    ASSERT_EQ(thread.Start(1), 1);
    ASSERT_EQ(thread.WaitForEnd(kBound), 1);
    const std::string strErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(strErr.find("test_threads("), std::string::npos) << strErr;
    EXPECT_NE(strErr.find(") : Exception! No additional information.\n"), std::string::npos) << strErr;
    EXPECT_NO_THROW(thread.Stop(kBound));
}

// ---- suspension
// --------------------------------------------------------------------------------------------

TEST(ThreadSuspend, CountsNestAndTheLastResumeLetsTheThreadGo)
{
    Counter ticks;
    TestThread thread([&](TestThread& t) { TickUntilStopped(t, ticks); });
    ASSERT_EQ(thread.Start(1), 1);
    ASSERT_TRUE(ticks.WaitAtLeast(1));

    EXPECT_EQ(thread.Suspend(), 0);
    EXPECT_EQ(thread.Suspend(), 1);
    EXPECT_EQ(thread.Suspend(), 2);
    ASSERT_EQ(thread.WaitSuspended(kBound), 1);
    const int32_t cParked = ticks.Value();

    EXPECT_EQ(thread.Resume(), 3);
    EXPECT_EQ(thread.Resume(), 2);
    EXPECT_EQ(thread.WaitSuspended(0), 1) << "still suspended once";
    EXPECT_EQ(ticks.Value(), cParked);
    EXPECT_EQ(thread.Resume(), 1);
    EXPECT_TRUE(ticks.WaitAtLeast(cParked + 1));
    EXPECT_EQ(thread.Resume(), 0);
    EXPECT_NO_THROW(thread.Stop(kBound));
}

TEST(ThreadSuspend, WakeUpClearsEverySuspension)
{
    Counter ticks;
    TestThread thread([&](TestThread& t) { TickUntilStopped(t, ticks); });
    ASSERT_EQ(thread.Start(1), 1);
    ASSERT_TRUE(ticks.WaitAtLeast(1));
    for (int32_t i = 0; i < 3; ++i)
        thread.Suspend();
    ASSERT_EQ(thread.WaitSuspended(kBound), 1);
    const int32_t cParked = ticks.Value();
    thread.WakeUp();
    EXPECT_TRUE(ticks.WaitAtLeast(cParked + 1));
    EXPECT_EQ(thread.Suspend(), 0) << "no suspension left over";
    EXPECT_NO_THROW(thread.Stop(kBound));
}

TEST(ThreadSuspend, AThreadSuspendingItselfRunsOnceForEveryWakeUp)
{
    // The dispatch pattern: do the work, then suspend until someone has more.
    Counter rounds;
    TestThread thread(
        [&](TestThread& t)
        {
            while (!t.fStop())
            {
                rounds.Add();
                t.Suspend();
            }
        });
    ASSERT_EQ(thread.Start(1), 1);
    for (int32_t i = 1; i <= 3; ++i)
    {
        ASSERT_TRUE(rounds.WaitAtLeast(i));
        ASSERT_EQ(thread.WaitSuspended(kBound), 1);
        EXPECT_EQ(rounds.Value(), i);
        thread.WakeUp();
    }
    ASSERT_TRUE(rounds.WaitAtLeast(4));
    EXPECT_NO_THROW(thread.Stop(kBound));
}

TEST(ThreadSuspend, AWakeUpJustBeforeTheThreadSuspendsItselfIsNotLost)
{
    // The thread has looked for work and is about to suspend itself when more work is announced.
    Counter rounds;
    Gate announced;
    TestThread thread(
        [&](TestThread& t)
        {
            rounds.Add();
            announced.Wait();
            t.Suspend();
            rounds.Add();
        });
    const OpenOnExit letGo{announced};
    ASSERT_EQ(thread.Start(1), 1);
    ASSERT_TRUE(rounds.WaitAtLeast(1));
    thread.WakeUp(); // finds the thread running
    announced.Open();
    EXPECT_TRUE(rounds.WaitAtLeast(2)) << "the thread slept through the wake-up";
    EXPECT_NO_THROW(thread.Stop(kBound));
}

TEST(ThreadSuspend, NothingParksOnceStopWasAskedFor)
{
    struct Case
    {
        const char* pszHow;
        std::function<void(TestThread&)> park;
    };
    const Case acases[] = {
        {"suspends itself", [](TestThread& t) { t.Suspend(); }},
        {"suspended by another thread",
         [](TestThread& t)
         {
             std::async(std::launch::async, [&] { t.Suspend(); }).get();
             t.CheckSuspend();
         }},
    };
    for (const Case& c : acases)
    {
        SCOPED_TRACE(c.pszHow);
        Gate stopAsked;
        TestThread thread(
            [&](TestThread& t)
            {
                stopAsked.Wait();
                c.park(t);
            });
        const OpenOnExit letGo{stopAsked};
        ASSERT_EQ(thread.Start(1), 1);
        ASSERT_TRUE(thread.executions.WaitAtLeast(1));
        auto stopped = std::async(std::launch::async, [&] { thread.Stop(kBound); });
        ASSERT_TRUE(WaitUntil([&] { return thread.fStop() == 1; }));
        stopAsked.Open();
        ASSERT_EQ(stopped.wait_for(std::chrono::milliseconds(kBound + 1000)), std::future_status::ready);
        EXPECT_NO_THROW(stopped.get());
    }
}

// ---- critical sections
// -------------------------------------------------------------------------------------

// Whether another thread could enter the section right now.
bool FreeForOthers(CvxCriticalSection& critical)
{
    return std::async(std::launch::async,
                      [&]
                      {
                          if (!critical.TryEnter())
                              return false;
                          critical.Leave();
                          return true;
                      })
        .get();
}

TEST(CriticalSection, IsReEnteredByItsHolderAndFreedByTheLastLeave)
{
    CvxCriticalSection critical;
    critical.Enter();
    critical.Enter();
    EXPECT_FALSE(FreeForOthers(critical));
    critical.Leave();
    EXPECT_FALSE(FreeForOthers(critical));
    critical.Leave();
    EXPECT_TRUE(FreeForOthers(critical));
}

TEST(CriticalSection, TryEnterByTheHolderEntersAgainAndNeedsItsOwnLeave)
{
    CvxCriticalSection critical;
    critical.Enter();
    ASSERT_EQ(critical.TryEnter(), 1);
    critical.Leave();
    EXPECT_FALSE(FreeForOthers(critical)) << "the first Enter still holds it";
    critical.Leave();
    EXPECT_TRUE(FreeForOthers(critical));
}

// Threads that each enter twice (the second time as the holder) and change a plain counter in between: every
// change must be kept, and a thread that never held the section must never take the holder's path.
TEST(CriticalSection, KeepsEveryOtherThreadOutWhileItsHolderIsInsideAtAnyDepth)
{
    CvxCriticalSection critical;
    int64_t cChanges = 0;
    constexpr int32_t kThreads = 4;
    constexpr int32_t kRounds = 20000;
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int32_t i = 0; i < kRounds; ++i)
                {
                    if ((i + t) % 2 == 0)
                        critical.Enter();
                    else
                        while (critical.TryEnter() == 0)
                            std::this_thread::yield();
                    CvxEnterCriticalSection inner(&critical);
                    const int64_t c = cChanges;
                    cChanges = c + 1;
                    inner.Leave();
                    critical.Leave();
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(cChanges, int64_t(kThreads) * kRounds);
    EXPECT_TRUE(FreeForOthers(critical));
}

TEST(CriticalSection, ScopedHolderLeavesOnlyWhatItHolds)
{
    struct Case
    {
        const char* pszSteps;
        std::function<void(CvxEnterCriticalSection&)> steps;
    };
    const Case acases[] = {
        {"hold", [](CvxEnterCriticalSection&) {}},
        {"Leave", [](CvxEnterCriticalSection& h) { h.Leave(); }},
        {"Leave, Leave",
         [](CvxEnterCriticalSection& h)
         {
             h.Leave();
             h.Leave();
         }},
        {"Leave, ReEnter",
         [](CvxEnterCriticalSection& h)
         {
             h.Leave();
             h.ReEnter();
         }},
        {"ReEnter while held", [](CvxEnterCriticalSection& h) { h.ReEnter(); }},
    };
    for (const Case& c : acases)
    {
        SCOPED_TRACE(c.pszSteps);
        CvxCriticalSection critical;
        critical.Enter(); // an outer hold shows whether the holder leaves too often or too rarely
        {
            CvxEnterCriticalSection holder(&critical);
            c.steps(holder);
        }
        EXPECT_FALSE(FreeForOthers(critical)) << "the outer hold must still be there";
        critical.Leave();
        EXPECT_TRUE(FreeForOthers(critical)) << "nothing may be left entered";
    }
}

TEST(CriticalSection, HolderAfterLeaveLetsOthersIn)
{
    CvxCriticalSection critical;
    CvxEnterCriticalSection holder(&critical);
    EXPECT_EQ(holder.fHeld(), 1);
    EXPECT_FALSE(FreeForOthers(critical));
    holder.Leave();
    EXPECT_EQ(holder.fHeld(), 0);
    EXPECT_TRUE(FreeForOthers(critical));
}

TEST(CriticalSection, HolderOfNoSectionDoesNothing)
{
    CvxEnterCriticalSection holder(nullptr);
    EXPECT_EQ(holder.fHeld(), 0);
    holder.ReEnter();
    holder.Leave();
    EXPECT_EQ(holder.fHeld(), 0);
}

// ---- semaphore
// ---------------------------------------------------------------------------------------------

TEST(Semaphore, HoldsAtMost32767Counts)
{
    CvxSemaphore semaphore;
    EXPECT_EQ(semaphore.Count(), 0);
    EXPECT_EQ(semaphore.Down(0), 0) << "starts empty";
    for (int32_t i = 0; i < 32767; ++i)
        ASSERT_EQ(semaphore.Up(), 1) << i;
    EXPECT_EQ(semaphore.Up(), 0);
    EXPECT_EQ(semaphore.Count(), 32767);
    for (int32_t i = 0; i < 32767; ++i)
        ASSERT_EQ(semaphore.Down(0), 1) << i;
    EXPECT_EQ(semaphore.Down(0), 0);
    EXPECT_EQ(semaphore.Up(), 1) << "room again once counts were taken";
}

TEST(Semaphore, DownWaitsForAnUpFromAnotherThread)
{
    CvxSemaphore semaphore;
    Gate waiting;
    auto taken = std::async(std::launch::async,
                            [&]
                            {
                                waiting.Open();
                                semaphore.Down();
                                return true;
                            });
    ASSERT_TRUE(waiting.Wait());
    EXPECT_EQ(taken.wait_for(20ms), std::future_status::timeout);
    semaphore.Up();
    ASSERT_EQ(taken.wait_for(std::chrono::milliseconds(kBound)), std::future_status::ready);
    EXPECT_EQ(semaphore.Count(), 0);
}

TEST(Semaphore, TimedDownGivesUpAfterItsTime)
{
    CvxSemaphore semaphore;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(semaphore.Down(30), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

// ---- reader-writer lock
// ------------------------------------------------------------------------------------

TEST(ReaderWriterLock, WaitingWriterGoesBeforeLaterReaders)
{
    CvxMultipleReadSingleWrite lock;
    std::mutex orderMutex;
    std::vector<std::string> order;
    auto note = [&](const char* psz)
    {
        std::lock_guard<std::mutex> guard(orderMutex);
        order.push_back(psz);
    };
    std::future<void> second, writer, third;
    // The read holds the test itself takes; given back however the test ends, before the futures wait.
    int32_t cReadHolds = 0;
    const AtExit giveBack{[&]
                          {
                              for (; cReadHolds > 0; --cReadHolds)
                                  lock.ReadUnLock();
                          }};

    // Two readers hold the lock together.
    lock.ReadLock();
    ++cReadHolds;
    second = std::async(std::launch::async, [&] { lock.ReadLock(); });
    ASSERT_EQ(second.wait_for(std::chrono::milliseconds(kBound)), std::future_status::ready);
    ++cReadHolds;
    EXPECT_EQ(lock.cActiveReaders(), 2);

    // A writer must wait for both.
    writer = std::async(std::launch::async,
                        [&]
                        {
                            CvxWriteLock hold(&lock);
                            note("writer");
                        });
    ASSERT_TRUE(WaitUntil([&] { return lock.cWaitingWriters() == 1; }));
    EXPECT_EQ(lock.cActiveWriters(), 0);

    // A third reader that comes after the writer queues behind it.
    third = std::async(std::launch::async,
                       [&]
                       {
                           CvxReadLock hold(&lock);
                           note("third reader");
                       });
    ASSERT_TRUE(WaitUntil([&] { return lock.cWaitingReaders() == 1; }));
    EXPECT_EQ(lock.cActiveReaders(), 2);

    lock.ReadUnLock();
    --cReadHolds;
    EXPECT_EQ(writer.wait_for(20ms), std::future_status::timeout) << "one reader still holds the lock";
    // The second hold is given back from another thread: the lock keeps no owners.
    std::async(std::launch::async, [&] { lock.ReadUnLock(); }).get();
    --cReadHolds;

    ASSERT_EQ(writer.wait_for(std::chrono::milliseconds(kBound)), std::future_status::ready);
    ASSERT_EQ(third.wait_for(std::chrono::milliseconds(kBound)), std::future_status::ready);
    EXPECT_EQ(order, (std::vector<std::string>{"writer", "third reader"}));
    EXPECT_EQ(lock.cActiveReaders(), 0);
    EXPECT_EQ(lock.cActiveWriters(), 0);
    EXPECT_EQ(lock.cWaitingReaders(), 0);
    EXPECT_EQ(lock.cWaitingWriters(), 0);
}

TEST(ReaderWriterLock, WriterKeepsEveryoneOut)
{
    CvxMultipleReadSingleWrite lock;
    std::future<void> reader, writer;
    CvxWriteLock holder(&lock); // destroyed before the futures wait, so a failure cannot hang them
    reader = std::async(std::launch::async, [&] { CvxReadLock hold(&lock); });
    writer = std::async(std::launch::async, [&] { CvxWriteLock hold(&lock); });
    ASSERT_TRUE(WaitUntil([&] { return lock.cWaitingReaders() == 1 && lock.cWaitingWriters() == 1; }));
    EXPECT_EQ(lock.cActiveReaders(), 0);
    holder.UnLock();
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(kBound)), std::future_status::ready);
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(kBound)), std::future_status::ready);
    holder.ReLock();
    EXPECT_EQ(lock.cActiveWriters(), 1);
}

TEST(ReaderWriterLock, AWriterThatIsToldToGiveUpStopsWaitingAndLetsTheReadersItHeldBackIn)
{
    CvxMultipleReadSingleWrite lock;
    std::atomic<bool> fGiveUp{false};
    std::future<bool> writer, free;
    std::future<void> reader;
    {
        CvxWriteLock holder(&lock); // given back before the futures wait, so a failure cannot hang them
        writer = std::async(std::launch::async, [&] { return lock.WriteLockUnless(fGiveUp); });
        ASSERT_TRUE(WaitUntil([&] { return lock.cWaitingWriters() == 1; }));
        fGiveUp = true;
        ASSERT_EQ(writer.wait_for(std::chrono::milliseconds(kBound)), std::future_status::ready);
        EXPECT_FALSE(writer.get());
        EXPECT_EQ(lock.cWaitingWriters(), 0);
        EXPECT_EQ(lock.cActiveWriters(), 1) << "the holder's hold only";
        // The holder is the writer: it takes the lock again whatever the flag says.
        EXPECT_TRUE(lock.WriteLockUnless(fGiveUp));
        lock.WriteUnLock();

        // A writer that gives up while readers hold the lock lets the readers that queued behind it in.
        holder.UnLock();
        lock.ReadLock();
        fGiveUp = false;
        writer = std::async(std::launch::async, [&] { return lock.WriteLockUnless(fGiveUp); });
        ASSERT_TRUE(WaitUntil([&] { return lock.cWaitingWriters() == 1; }));
        reader = std::async(std::launch::async, [&] { CvxReadLock hold(&lock); });
        ASSERT_TRUE(WaitUntil([&] { return lock.cWaitingReaders() == 1; }));
        fGiveUp = true;
        EXPECT_FALSE(writer.get());
        EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(kBound)), std::future_status::ready);
        lock.ReadUnLock();
    }
    // Free, it is taken at once; not told to give up, it waits for the lock as WriteLock does.
    fGiveUp = false;
    EXPECT_TRUE(lock.WriteLockUnless(fGiveUp));
    free = std::async(std::launch::async,
                      [&]
                      {
                          const bool fTaken = lock.WriteLockUnless(fGiveUp);
                          if (fTaken)
                              lock.WriteUnLock();
                          return fTaken;
                      });
    ASSERT_TRUE(WaitUntil([&] { return lock.cWaitingWriters() == 1; }));
    lock.WriteUnLock();
    ASSERT_EQ(free.wait_for(std::chrono::milliseconds(kBound)), std::future_status::ready);
    EXPECT_TRUE(free.get());
    EXPECT_EQ(lock.cActiveWriters(), 0);
}

TEST(ReaderWriterLock, TheWriterTakesTheWriteSideAgainAndTheLastUnlockFreesIt)
{
    CvxMultipleReadSingleWrite lock;
    std::future<void> reader;
    {
        CvxWriteLock outer(&lock);
        {
            // A change made for a caller that holds the lock already, as a world read from a file does.
            CvxWriteLock inner(&lock);
            EXPECT_EQ(lock.cActiveWriters(), 1);
        }
        reader = std::async(std::launch::async, [&] { CvxReadLock hold(&lock); });
        ASSERT_TRUE(WaitUntil([&] { return lock.cWaitingReaders() == 1; }));
        EXPECT_EQ(lock.cActiveWriters(), 1);
    }
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(kBound)), std::future_status::ready);
    EXPECT_EQ(lock.cActiveWriters(), 0);
    // Another thread is no writer of it: it waits as ever.
    CvxWriteLock holder(&lock);
    std::future<void> writer = std::async(std::launch::async, [&] { CvxWriteLock hold(&lock); });
    ASSERT_TRUE(WaitUntil([&] { return lock.cWaitingWriters() == 1; }));
    holder.UnLock();
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(kBound)), std::future_status::ready);
}

TEST(ReaderWriterLock, HoldersKeepTheCountersRightHoweverTheyAreUsed)
{
    struct Case
    {
        const char* pszSteps;
        std::function<void(CvxReadLock&)> readSteps;
        std::function<void(CvxWriteLock&)> writeSteps;
    };
    const Case acases[] = {
        {"hold", [](CvxReadLock&) {}, [](CvxWriteLock&) {}},
        {"UnLock", [](CvxReadLock& h) { h.UnLock(); }, [](CvxWriteLock& h) { h.UnLock(); }},
        {"UnLock, UnLock",
         [](CvxReadLock& h)
         {
             h.UnLock();
             h.UnLock();
         },
         [](CvxWriteLock& h)
         {
             h.UnLock();
             h.UnLock();
         }},
        {"UnLock, ReLock",
         [](CvxReadLock& h)
         {
             h.UnLock();
             h.ReLock();
         },
         [](CvxWriteLock& h)
         {
             h.UnLock();
             h.ReLock();
         }},
        {"ReLock while held", [](CvxReadLock& h) { h.ReLock(); }, [](CvxWriteLock& h) { h.ReLock(); }},
    };
    for (const Case& c : acases)
    {
        SCOPED_TRACE(c.pszSteps);
        CvxMultipleReadSingleWrite lock;
        lock.ReadLock(); // an outer reader shows a holder that unlocks someone else's hold
        {
            CvxReadLock holder(&lock);
            c.readSteps(holder);
        }
        EXPECT_EQ(lock.cActiveReaders(), 1);
        lock.ReadUnLock();
        {
            CvxWriteLock holder(&lock);
            c.writeSteps(holder);
        }
        EXPECT_EQ(lock.cActiveWriters(), 0);
        EXPECT_EQ(lock.cActiveReaders(), 0);
        // The lock is really free: a writer gets it at once.
        lock.WriteLock();
        lock.WriteUnLock();
    }
}

TEST(ReaderWriterLock, HolderOfNoLockDoesNothing)
{
    CvxReadLock reader(nullptr);
    CvxWriteLock writer(nullptr);
    EXPECT_EQ(reader.fHeld(), 0);
    EXPECT_EQ(writer.fHeld(), 0);
    reader.ReLock();
    writer.ReLock();
    EXPECT_EQ(reader.fHeld(), 0);
    EXPECT_EQ(writer.fHeld(), 0);
}

TEST(ReaderWriterLock, ManyThreadsNeverSeeAWriterBesideAnyoneElse)
{
    CvxMultipleReadSingleWrite lock;
    std::mutex insideMutex;
    int32_t cReadersInside = 0;
    int32_t cWritersInside = 0;
    bool fOverlap = false;
    auto enter = [&](bool fWriter)
    {
        std::lock_guard<std::mutex> guard(insideMutex);
        (fWriter ? cWritersInside : cReadersInside)++;
        if (cWritersInside > 1 || (cWritersInside == 1 && cReadersInside > 0))
            fOverlap = true;
    };
    auto leave = [&](bool fWriter)
    {
        std::lock_guard<std::mutex> guard(insideMutex);
        (fWriter ? cWritersInside : cReadersInside)--;
    };
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 6; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                const bool fWriter = t % 3 == 0;
                for (int32_t i = 0; i < 300; ++i)
                {
                    if (fWriter)
                    {
                        CvxWriteLock hold(&lock);
                        enter(true);
                        leave(true);
                    }
                    else
                    {
                        CvxReadLock hold(&lock);
                        enter(false);
                        std::this_thread::yield();
                        leave(false);
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(fOverlap);
    EXPECT_EQ(lock.cActiveReaders() + lock.cActiveWriters() + lock.cWaitingReaders() + lock.cWaitingWriters(),
              0);
}

} // namespace
