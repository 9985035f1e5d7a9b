// Tests of the renderers of one library on several threads: a second renderer returns at once while the first
// draws and the window's Present waits for that frame, and two renderers drawing on two threads while a third
// thread sets viewports, roots and flags and presents (run under ThreadSanitizer in CI).
#include "Renderer/tests/fixtures/renderer_world.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Quillomere::Test
{
namespace
{

using namespace std::chrono_literals;

class RendererThreads : public RendererWorld
{
protected:
    CvxTestView m_first{64, 48};
    CvxTestView m_second{64, 48};
};

// While one renderer is inside its frame, the other one's Process neither draws nor waits.
TEST_F(RendererThreads, ASecondRendererReturnsAtOnceWhileTheFirstDraws)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool fInside = false;
    bool fReleased = false;
    CvxEntity* pFirstRoot = Entity(m_pRoot, "first");
    CvxEntity* pSecondRoot = Entity(m_pRoot, "second");
    Hook(pFirstRoot,
         [&](CvxContextInterface*)
         {
             std::unique_lock lock(mutex);
             fInside = true;
             changed.notify_all();
             EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return fReleased; }));
         });
    std::atomic<int32_t> cSecondFrames{0};
    Hook(pSecondRoot, [&](CvxContextInterface*) { ++cSecondFrames; });
    m_first.Renderer().SetRoot(pFirstRoot->EntityID());
    m_second.Renderer().SetRoot(pSecondRoot->EntityID());

    std::thread drawing([&] { m_first.Renderer().Process(); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return fInside; }));
    }
    const auto tStart = std::chrono::steady_clock::now();
    m_second.Renderer().Process();
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, 5s);
    EXPECT_EQ(cSecondFrames.load(), 0);
    // The window's thread cannot show the half-drawn frame: its Present waits for the frame to end.
    std::atomic<bool> fPresented{false};
    std::thread painting(
        [&]
        {
            m_first.Renderer().Present();
            fPresented = true;
        });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fPresented.load());
    EXPECT_EQ(m_first.Window().cPresents(), 0);
    {
        std::lock_guard lock(mutex);
        fReleased = true;
    }
    changed.notify_all();
    drawing.join();
    painting.join();
    EXPECT_EQ(m_first.Window().cPresents(), 1);
    m_second.Renderer().Process();
    EXPECT_EQ(cSecondFrames.load(), 1) << "once the first has finished, the second draws";
}

TEST_F(RendererThreads, TwoRenderersDrawWhileAThirdThreadChangesAndPresentsThem)
{
    for (int32_t i = 0; i < 20; ++i)
        (new CvxAttrPos(Entity(m_pRoot, "child")))->SetPosition(CvxVector3D(float(i), 0.0f, -5.0f));
    m_first.Renderer().SetRoot(m_pRoot->EntityID());
    m_second.Renderer().SetRoot(m_pRoot->EntityID());
    std::atomic<bool> fStop{false};
    auto draw = [&](CvxMultiRenderer& renderer)
    {
        while (!fStop.load())
            renderer.Process();
    };
    std::thread first(draw, std::ref(m_first.Renderer()));
    std::thread second(draw, std::ref(m_second.Renderer()));
    for (int32_t i = 0; i < 200; ++i)
    {
        m_first.Renderer().SetViewport(0, 0, 64 - i % 3, 48);
        m_second.Renderer().SetRoot(m_pRoot->EntityID());
        m_second.Renderer().SetFlags(i % 2 == 0 ? 0x20F24 : 0x20F14);
        m_first.Renderer().Present();
        m_second.Renderer().Present();
    }
    fStop = true;
    first.join();
    second.join();
    EXPECT_EQ(m_first.Window().cPresents(), 200);
    EXPECT_EQ(m_second.Window().cPresents(), 200);
    EXPECT_EQ(m_first.Renderer().Depth(), 0);
}

} // namespace
} // namespace Quillomere::Test
