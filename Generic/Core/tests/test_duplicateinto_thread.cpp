// Several threads copy one subtree out of a shared world at once, each into a world of its own, holding only
// the shared world's read lock: the copies are whole and the shared world does not change. Run it under
// ThreadSanitizer as well as AddressSanitizer.
#include "Core/tests/duplicate_fixture.h"

#include <thread>

namespace Quillomere::Test
{
namespace
{

constexpr int32_t kThreads = 4;
constexpr int32_t kCopies = 40;

using CvxDuplicateIntoThreads = CvxTypeModelTest;

TEST_F(CvxDuplicateIntoThreads, ReadersCopyFromOneWorldAtOnce)
{
    SvxSourceTree tree(*m_pWorld);
    const int32_t cParts = CountParts(tree.pTop);
    const int32_t cSlots = m_pWorld->cAttributeSlots();
    std::vector<CvxWorld*> apTargets;
    for (int32_t i = 0; i < kThreads; ++i)
        apTargets.push_back(NewWorld());

    std::vector<std::thread> threads;
    std::vector<int32_t> acWhole(kThreads, 0);
    for (int32_t i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                CvxWorld* pTarget = apTargets[i];
                for (int32_t k = 0; k < kCopies; ++k)
                {
                    CvxReadLock source(&m_pWorld->Lock());
                    CvxWriteLock target(&pTarget->Lock());
                    CvxRenumber renumber;
                    CvxEntity* pCopy = tree.pTop->DuplicateEntity(renumber, pTarget);
                    pCopy->RenumberAll(renumber);
                    pTarget->AddRoot(pCopy);
                    if (CountParts(pCopy) == cParts && pCopy->World() == pTarget)
                        ++acWhole[i];
                }
            });
    for (std::thread& t : threads)
        t.join();

    for (int32_t i = 0; i < kThreads; ++i)
    {
        EXPECT_EQ(acWhole[i], kCopies) << "thread " << i;
        EXPECT_EQ(apTargets[i]->pentRoot()->cChildren(), kCopies);
    }
    EXPECT_EQ(m_pWorld->cAttributeSlots(), cSlots);
    EXPECT_EQ(tree.pShared->cParents(), 2);
    EXPECT_EQ(tree.pSharedRef->m_idTarget, tree.pLeft->EntityID());
}

} // namespace
} // namespace Quillomere::Test
