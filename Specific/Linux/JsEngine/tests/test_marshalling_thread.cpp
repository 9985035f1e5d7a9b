// The engine thread: requests run there one at a time while their callers wait, errors come back to the
// caller in their own kinds, a request from the engine thread itself runs at once, and an idle thread stops
// at once.
#include "JsEngine/marshalling.h"

#include "Core/model/core.h"
#include "Core/model/errorlist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Quillomere
{
namespace
{

TEST(MarshallingThread, RunsRequestsOnTheEngineThread)
{
    CvxScriptEngineMarshallingThread engine;
    std::thread::id idRan;
    bool fOnEngine = false;
    engine.Call(
        [&]
        {
            idRan = std::this_thread::get_id();
            fOnEngine = engine.fOnEngineThread();
        });
    EXPECT_NE(idRan, std::this_thread::get_id());
    EXPECT_TRUE(fOnEngine);
    EXPECT_FALSE(engine.fOnEngineThread());
}

TEST(MarshallingThread, ThrowsTheRequestsErrorsOnTheCaller)
{
    struct Case
    {
        const char* pszName;
        std::function<void()> fnRequest;
        const char* pszText; // null: function not found
    };
    const Case cases[] = {
        {"engine error", [] { throw XvxScriptEngine(CvxString("InitNew failed")); }, "InitNew failed"},
        {"no function", [] { throw XvxFunctionNotFound(); }, nullptr},
        {"standard", [] { throw std::runtime_error("x"); },
         "Unhandled exception in CvxScriptEngineMarshallingThread"},
        {"core error", [] { VX_THROW(XvxTimeOut); },
         "Unhandled exception in CvxScriptEngineMarshallingThread"},
    };
    CvxScriptEngineMarshallingThread engine;
    for (const Case& c : cases)
    {
        if (c.pszText)
        {
            try
            {
                engine.Call(c.fnRequest);
                ADD_FAILURE() << c.pszName << " threw nothing";
            }
            catch (const XvxScriptEngine& x)
            {
                EXPECT_EQ(x.strDescription().Latin1(), c.pszText) << c.pszName;
            }
        }
        else
            EXPECT_THROW(engine.Call(c.fnRequest), XvxFunctionNotFound) << c.pszName;
        // The slots are empty again: the next call succeeds.
        int i = 0;
        EXPECT_NO_THROW(engine.Call([&] { i = 1; })) << c.pszName;
        EXPECT_EQ(i, 1);
    }
}

TEST(MarshallingThread, ServesCallersOneAfterTheOther)
{
    CvxScriptEngineMarshallingThread engine;
    std::atomic<int> cInside{0};
    std::atomic<int> cMostInside{0};
    std::vector<int> aDone(4, 0);
    std::vector<std::thread> aCallers;
    for (int t = 0; t < 4; ++t)
        aCallers.emplace_back(
            [&, t]
            {
                for (int n = 0; n < 25; ++n)
                    engine.Call(
                        [&]
                        {
                            const int c = ++cInside;
                            cMostInside = std::max(cMostInside.load(), c);
                            std::this_thread::sleep_for(std::chrono::microseconds(100));
                            ++aDone[size_t(t)];
                            --cInside;
                        });
            });
    for (std::thread& caller : aCallers)
        caller.join();
    EXPECT_EQ(cMostInside, 1);
    EXPECT_EQ(aDone, (std::vector<int>{25, 25, 25, 25}));
}

TEST(MarshallingThread, RunsARequestFromTheEngineThreadDirectly)
{
    CvxScriptEngineMarshallingThread engine;
    std::vector<int> aOrder;
    bool fInnerError = false;
    EXPECT_THROW(engine.Call(
                     [&]
                     {
                         aOrder.push_back(1);
                         engine.Call([&] { aOrder.push_back(2); });
                         try
                         {
                             engine.Call([] { throw XvxFunctionNotFound(); });
                         }
                         catch (const XvxFunctionNotFound&)
                         {
                             fInnerError = true;
                         }
                         aOrder.push_back(3);
                         throw XvxScriptEngine(CvxString("outer"));
                     }),
                 XvxScriptEngine);
    EXPECT_EQ(aOrder, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(fInnerError);
    EXPECT_NO_THROW(engine.Call([] {}));
}

TEST(MarshallingThread, StopsAtOnceWhenIdle)
{
    const auto start = std::chrono::steady_clock::now();
    {
        CvxScriptEngineMarshallingThread engine;
        engine.Call([] {});
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(MarshallingThread, AThreadHeldBusyAtCloseIsLeftAndFinishesOnLiveState)
{
    CvxErrorList errors;
    CvxCore::SetErrorList(&errors);
    CvxSemaphore semStarted;
    CvxSemaphore semRelease;
    std::atomic<int> iRan{0};
    auto pEngine = std::make_unique<CvxScriptEngineMarshallingThread>(50);
    std::thread caller(
        [&]
        {
            pEngine->Call(
                [&]
                {
                    semStarted.Up();
                    semRelease.Down();
                    iRan = 1;
                });
        });
    semStarted.Down();
    // The request holds the engine thread past the close's wait: the object goes, the thread stays.
    pEngine.reset();
    EXPECT_EQ(errors.cErrors(), 1);
    EXPECT_EQ(iRan, 0);
    // Finishing the request hands its end to the waiting caller and lets the thread end, all on memory that
    // is still alive (the sanitizer builds see any touch of the freed object).
    semRelease.Up();
    caller.join();
    EXPECT_EQ(iRan, 1);
    // Give the abandoned thread its last steps before the test's locals go.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CvxCore::SetErrorList(nullptr);
}

TEST(MarshallingThread, ReportsWhatADestructorCannotThrowAsOneErrorEntry)
{
    CvxErrorList errors;
    CvxCore::SetErrorList(&errors);
    ReportScriptEngineError(CvxString("Close failed"));
    CvxCore::SetErrorList(nullptr);
    ASSERT_EQ(errors.cErrors(), 1);
    EXPECT_EQ(errors.Position(0), 0);
    EXPECT_EQ(errors.ErrorCode(0), 20000);
    EXPECT_EQ(errors.strDescription(0).Latin1(), "Close failed");
}

} // namespace
} // namespace Quillomere
