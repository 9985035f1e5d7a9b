// Calls on several threads give handles to words of one shared static block: the block's handle marks stay
// whole, and every word ends owning the last handle it was given and nothing else.
#include "executorfixture.h"

#include "Executor/hxlprogram.h"

#include <thread>
#include <vector>

namespace Quillomere::Test
{
namespace
{

using SharedStatics = ExecutorObject;

TEST_F(SharedStatics, HandlesGivenToOneBlockOnSeveralThreadsKeepItsMarksWhole)
{
    constexpr int32_t kThreads = 4;
    constexpr int32_t kRounds = 500;
    const std::vector<uint8_t> abZeros(4 * kThreads, 0);
    CvxObjectHandleBase hStatics(static_cast<CvxObject*>(
        new CvxExecutorStatics(abZeros.data(), static_cast<int32_t>(abZeros.size()))));
    const int32_t cObjects = CvxObject::NumAllocated();
    std::vector<std::thread> aThreads;
    for (int32_t t = 0; t < kThreads; ++t)
        aThreads.emplace_back(
            [&hStatics, t]
            {
                CvxExecutorState state(nullptr, nullptr);
                const uint32_t uSlot = state.MakeObjectReference(hStatics, 4 * static_cast<uint32_t>(t), 4);
                for (int32_t i = 0; i < kRounds; ++i)
                {
                    const CvxObjectHandleBase hText(new CvxObjectString(u"text"));
                    state.SetReferencedHandle(uSlot, hText);
                    EXPECT_EQ(state.ReferencedHandle(uSlot), hText.Get());
                }
                state.SetReferencedHandle(uSlot, CvxObjectHandleBase());
            });
    for (std::thread& thread : aThreads)
        thread.join();
    EXPECT_EQ(CvxObject::NumAllocated(), cObjects);
    auto* pStatics = dynamic_cast<CvxExecutorStatics*>(hStatics.GetPointer());
    ASSERT_NE(pStatics, nullptr);
    EXPECT_TRUE(pStatics->HandleMarks().IsEmpty());
}

} // namespace
} // namespace Quillomere::Test
