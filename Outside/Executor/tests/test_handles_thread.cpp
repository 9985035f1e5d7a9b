// Calls on several threads give handles to words of one shared static block: the block's handle marks stay
// whole, and every word ends owning the last handle it was given and nothing else. Calls that take copies of
// a slot's handle while another thread assigns the slot always get a live object.
#include "Executor/tests/executor_fixture.h"

#include "Executor/hxlprogram.h"

#include <atomic>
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

// One thread gives a word of a shared static block and an element of a shared array of handles a new text
// each round, while others take copies of both: every copy names a live text, for the reference is added
// before the slot can let its old handle go.
TEST_F(SharedStatics, CopiesOfASlotAssignedOnAnotherThreadNameLiveObjects)
{
    constexpr int32_t kReaders = 3;
    constexpr int32_t kRounds = 3000;
    const std::vector<uint8_t> abZeros(4, 0);
    CvxObjectHandleBase hStatics(static_cast<CvxObject*>(new CvxExecutorStatics(abZeros.data(), 4)));
    auto* pArray = new CvxObjectDynArray<CvxObjectHandleBase>();
    pArray->SetCount(1);
    CvxObjectHandleBase hArray(static_cast<CvxObject*>(pArray));
    CvxExecutorState writer(nullptr, nullptr);
    const int32_t cObjects = CvxObject::NumAllocated();
    // Each slot holds a text before the readers start.
    auto assign = [&](CvxExecutorState& state, uint32_t uWord, uint32_t uElement)
    {
        const CvxObjectHandleBase hText(new CvxObjectString(u"text"));
        state.SetReferencedHandle(uWord, hText);
        state.SetReferencedHandle(uElement, hText);
    };
    const uint32_t uWord = writer.MakeObjectReference(hStatics, 0, 4);
    const uint32_t uElement = writer.MakeObjectReference(hArray, 0, 4);
    assign(writer, uWord, uElement);

    std::atomic<bool> fDone{false};
    std::atomic<int32_t> cDead{0};
    std::vector<std::thread> aThreads;
    for (int32_t t = 0; t < kReaders; ++t)
        aThreads.emplace_back(
            [&]
            {
                CvxExecutorState state(nullptr, nullptr);
                const uint32_t uMyWord = state.MakeObjectReference(hStatics, 0, 4);
                const uint32_t uMyElement = state.MakeObjectReference(hArray, 0, 4);
                while (!fDone.load())
                    for (const uint32_t uSlot : {uMyWord, uMyElement})
                    {
                        const CvxObjectHandleBase hCopy = state.GetReferencedHandle(uSlot);
                        const auto* pText = dynamic_cast<const CvxObjectString*>(hCopy.GetPointer());
                        if (pText == nullptr || pText->Length() != 4)
                            cDead.fetch_add(1);
                    }
            });
    for (int32_t i = 0; i < kRounds; ++i)
        assign(writer, uWord, uElement);
    fDone.store(true);
    for (std::thread& thread : aThreads)
        thread.join();
    EXPECT_EQ(cDead.load(), 0);
    writer.SetReferencedHandle(uWord, CvxObjectHandleBase());
    writer.SetReferencedHandle(uElement, CvxObjectHandleBase());
    EXPECT_EQ(CvxObject::NumAllocated(), cObjects);
}

} // namespace
} // namespace Quillomere::Test
