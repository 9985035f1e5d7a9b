// The Switch and the LOD relink their entity's children under the world's write lock, so that a walk of the
// tree under the read lock on another thread sees either the old child or the new one, never a list in
// between.
#include "VRMLNodes/tests/grouping/grouping_fixture.h"

#include <atomic>
#include <thread>

namespace Quillomere::Test
{
namespace
{

class Relinking : public GroupingTest
{
protected:
    // Walks pEntity's children under the world's read lock until told to stop; the most it saw at once.
    void Walk(const CvxEntity* pEntity, std::atomic<bool>& fStop, int32_t& cMost)
    {
        while (!fStop.load())
        {
            ++m_cWalks;
            CvxReadLock lock(&m_pWorld->Lock());
            int32_t c = 0;
            for (const CvxDAGChildLink* p = pEntity->ChildLinks().First(); p != nullptr; p = p->NextLink())
                c += dynamic_cast<const CvxEntity*>(p->Child()) != nullptr ? 1 : 0;
            cMost = std::max(cMost, c);
        }
    }
    // Runs fnStep until the walker has walked often enough to have met the steps.
    template <class F>
    void RunAgainstWalker(F fnStep)
    {
        // The walks that count are those after the first step, when the node shows one entity.
        fnStep(0);
        m_cWalks = 0;
        for (int32_t i = 1; i < 200 || m_cWalks.load() < 200; ++i)
            fnStep(i);
    }

    std::atomic<int32_t> m_cWalks{0};
};

TEST_F(Relinking, AWalkerNeverSeesTwoChoicesAtOnce)
{
    auto* pSwitch = static_cast<CvxAttrSwitch*>(AddAttribute(NewNode(), u"Attributes/Switch/VRML"));
    AddEntities(pSwitch, CvxAttrSwitch::kPropChoice, 2);
    std::atomic<bool> fStop{false};
    int32_t cMost = 0;
    std::thread walker([&] { Walk(pSwitch->Entity(), fStop, cMost); });
    RunAgainstWalker(
        [&](int32_t i) {
            pSwitch->SetImmediatePropertyValue(CvxPropertyValueInt(i % 2), {CvxAttrSwitch::kPropWhichChoice});
        });
    fStop = true;
    walker.join();
    EXPECT_EQ(cMost, 1);
}

TEST_F(Relinking, AWalkerNeverSeesTwoLevelsAtOnce)
{
    auto* pLOD = static_cast<CvxAttrLOD*>(AddAttribute(NewNode(), u"Attributes/LOD/VRML"));
    AddEntities(pLOD, CvxAttrLOD::kPropLevel, 2);
    pLOD->SetImmediatePropertyValue(CvxPropertyValueFloat(10), {CvxAttrLOD::kPropRange, 0});
    CvxEntity* pNear = BindViewerAt(0, 0, 1);
    CvxEntity* pFar = BindViewerAt(0, 0, 20, 2.0);
    std::atomic<bool> fStop{false};
    int32_t cMost = 0;
    std::thread walker([&] { Walk(pLOD->Entity(), fStop, cMost); });
    RunAgainstWalker(
        [&](int32_t i)
        {
            m_pBrowser->BindViewpoint((i % 2 == 0 ? pNear : pFar)->EntityID(), 3.0 + i, 1);
            pLOD->PreProcess(nullptr);
        });
    fStop = true;
    walker.join();
    EXPECT_EQ(cMost, 1);
}

} // namespace
} // namespace Quillomere::Test
