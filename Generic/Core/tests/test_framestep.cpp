// The frame step: every updatable attribute of the world brought to the time once, in ID order, before the
// world's update point is raised; attributes made or deleted by an update.
#include "Core/runtime/framestep.h"
#include "Core/tests/entity_fixture.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attribute.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// What the updates and the world's update point saw, in order.
std::vector<std::string> g_astrLog;

// An updatable attribute that logs "tag@time" and then runs the step a test gives it.
class CvxAttrTestClock : public CvxAttribute, public CvxUpdatableInterface
{
public:
    // Holds 0 until RegisterDescription stores the ID the registry gave the test description.
    // Every clock reports this number from Type().
    static inline int32_t m_Type = 0;

    CvxAttrTestClock(CvxEntity* pEntity, std::string strTag)
        : CvxAttribute(pEntity), m_strTag(std::move(strTag))
    {
        // The clock links itself to its entity, so a test can write a bare new and drop the
        // pointer. No test deletes a clock directly.
        pEntity->LinkAttribute(this);
    }
    // Copies the tag but not m_fnStep, so a duplicate logs under the same tag and runs no step.
    CvxAttrTestClock(const CvxAttrTestClock& a)
        : CvxAttribute(a), CvxUpdatableInterface(a), m_strTag(a.m_strTag)
    {
    }

    static void RegisterDescription()
    {
        auto* pDescription =
            new CvxAttributeDescription(CvxString(u"Attributes/Test/Clock"), CvxString(u"Clock"),
                                        CvxString(u"Clock"), nullptr, nullptr, nullptr);
        // The ID must be stored before the interface below is built, because m_Type is passed to
        // that constructor.
        m_Type = pDescription->ID();
        pDescription->AddInterface(new CvxAttributeInterface<CvxUpdatableInterface>(
            CvxString(u"AttrInterfaces/Updatable/Test/Clock"), nullptr, nullptr, m_Type,
            &CvxFunctorInterface<CvxUpdatableInterface, CvxAttrTestClock>::Create,
            &TvxCastToInterface<CvxUpdatableInterface, CvxAttrTestClock>));
    }
    static void RemoveDescription()
    {
        // The interface goes before the description it was added to. Both are found by name, so
        // these strings must match the ones in RegisterDescription.
        delete CvxCore::Registry().Find(CvxString(u"AttrInterfaces/Updatable/Test/Clock"));
        delete CvxCore::Registry().Find(CvxString(u"Attributes/Test/Clock"));
    }

    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber&) const override { return new CvxAttrTestClock(*this); }
    void Update(double dTime, CvxContextInterface*) override
    {
        // The cast cuts off any fraction, so a time of 7.0 is logged as "a@7". The entry is
        // written before the step runs, whatever the step then deletes or makes.
        g_astrLog.push_back(m_strTag + "@" + std::to_string(static_cast<int>(dTime)));
        // A copy runs, so that the step may replace itself.
        if (const std::function<void()> fn = m_fnStep)
            fn();
    }

    std::function<void()> m_fnStep;

private:
    std::string m_strTag;
};

class FrameStep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CvxAttrTestClock::RegisterDescription();
        g_astrLog.clear();
        m_pWorld = new CvxWorld(CvxString(u"Frames"));
        m_pHandler = new CvxFunctorMember<FrameStep, CvxWorld*, int32_t>(m_pWorld->pOnUpdate(), this,
                                                                         &FrameStep::OnUpdate);
    }
    void TearDown() override
    {
        // The handler hangs on the world's update point, so it goes before the world. The
        // description goes last, once the world and its clocks no longer need it.
        delete m_pHandler;
        CvxWorld::Delete(m_pWorld);
        CvxAttrTestClock::RemoveDescription();
    }
    EvxFunctor OnUpdate(CvxWorld*& pWorld, int32_t&)
    {
        // A wrong world gets its own text, so it shows up as a mismatch when a test compares the
        // whole log.
        g_astrLog.push_back(pWorld == m_pWorld ? "OnUpdate" : "OnUpdate of another world");
        return evxFunctorContinue;
    }
    CvxEntity* NewEntity() { return new CvxEntity(m_pWorld->pentRoot()); }

    CvxWorld* m_pWorld = nullptr;
    CvxFunctorMember<FrameStep, CvxWorld*, int32_t>* m_pHandler = nullptr;
};

TEST_F(FrameStep, EveryUpdatableAttributeIsUpdatedOnceInIDOrderBeforeTheUpdatePoint)
{
    CvxEntity* pTemplate = NewEntity();
    new CvxAttrTestClock(pTemplate, "a");
    new CvxAttrTestClock(NewEntity(), "b");
    // An entity derived from the template sees its clock, which is still updated only once.
    NewEntity()->Derive(pTemplate);
    // Made after "b" but on the entity of "a". Going entity by entity would give a, c, b, so the
    // expected a, b, c shows that the order is by ID.
    new CvxAttrTestClock(pTemplate, "c");
    StepWorldFrame(m_pWorld, 7.0);
    EXPECT_EQ(g_astrLog, (std::vector<std::string>{"a@7", "b@7", "c@7", "OnUpdate"}));
    // A null world is accepted and does nothing: the log keeps its four entries.
    StepWorldFrame(nullptr, 8.0);
    EXPECT_EQ(g_astrLog.size(), 4u);
}

TEST_F(FrameStep, AttributesMadeByAnUpdateWaitForTheNextFrameAndDeletedOnesAreSkipped)
{
    // Made before "doomed", so its update comes first and can delete the other clock before that
    // one's turn.
    auto* pMaker = new CvxAttrTestClock(NewEntity(), "maker");
    auto* pDoomed = new CvxAttrTestClock(NewEntity(), "doomed");
    CvxEntity* pHome = NewEntity();
    pMaker->m_fnStep = [&]
    {
        // Cleared first so that the second frame neither makes another clock nor touches pDoomed,
        // which dangles after the delete below.
        pMaker->m_fnStep = nullptr;
        new CvxAttrTestClock(pHome, "new");
        delete pDoomed->Entity();
    };
    StepWorldFrame(m_pWorld, 1.0);
    StepWorldFrame(m_pWorld, 2.0);
    EXPECT_EQ(g_astrLog, (std::vector<std::string>{"maker@1", "OnUpdate", "maker@2", "new@2", "OnUpdate"}));
}

} // namespace
} // namespace Quillomere::Test
