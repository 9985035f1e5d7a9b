// Tests of the object-handle table (numbering, free list, reference counts, re-entrant release) and of the
// shared value classes.
#include "Core/base/handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Quillomere
{
namespace
{

// An object that records its own deletion, so a test can tell which objects went and in what order.
class CvxProbe : public CvxObject
{
public:
    // The log is borrowed, not owned, and must outlive the probe. The fixture's log does, since
    // TearDown empties the table before the fixture's members are destroyed.
    CvxProbe(std::vector<int32_t>* pLog, int32_t iTag) : m_pLog(pLog), m_iTag(iTag) {}
    ~CvxProbe() override { m_pLog->push_back(m_iTag); }

    int32_t Tag() const { return m_iTag; }

private:
    std::vector<int32_t>* m_pLog;
    int32_t m_iTag;
};

// An object that holds a handle of its own: deleting it releases that handle under the table's lock.
class CvxHolder : public CvxObject
{
public:
    // Copying the handle adds a reference. When the argument is a temporary, its own reference
    // goes with it and the holder is left with the only one.
    explicit CvxHolder(const CvxObjectHandleBase& h) : m_hInner(h) {}
    CvxObjectHandleBase m_hInner;
};

// An object whose destructor makes and drops a handle while the table's lock is held for its own release.
class CvxAllocatingInDestructor : public CvxObject
{
public:
    explicit CvxAllocatingInDestructor(int32_t* piHandleSeen) : m_piHandleSeen(piHandleSeen) {}
    // The local handle is released at the end of this body, so its slot is freed while the outer
    // object's slot is still being released. The number is written to an int outside the object
    // and can be read afterwards.
    ~CvxAllocatingInDestructor() override
    {
        CvxObjectHandleBase h(new CvxObjectVector(1.0f, 2.0f, 3.0f));
        *m_piHandleSeen = h.Get();
    }

private:
    int32_t* m_piHandleSeen;
};

// The table and the allocation count are shared by the whole process, so each test starts from an
// emptied table and must end with as many objects as it began with.
class HandleTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CvxObjectHandleBase::DestroyAllHandles();
        CvxObjectHandleBase::Initialise();
        // Taken after the table was emptied, so that objects left over from earlier are not part
        // of the baseline.
        m_cBaseline = CvxObject::NumAllocated();
    }
    // Runs after the test body's own handles are gone. Objects still in the table are deleted
    // here, so a count above the baseline means an object that no slot in use named.
    void TearDown() override
    {
        CvxObjectHandleBase::DestroyAllHandles();
        EXPECT_EQ(CvxObject::NumAllocated(), m_cBaseline);
    }

    // Returns a bare pointer; the handle that wraps it takes charge of deleting it.
    CvxProbe* NewProbe(int32_t iTag) { return new CvxProbe(&m_log, iTag); }

    std::vector<int32_t> m_log;
    int32_t m_cBaseline = 0;
};

// A script of table operations, read left to right: "n2" makes a new handle and expects number 2, "r2"
// releases the handle that was given number 2.
struct SvxOrderCase
{
    const char* pszName;
    const char* pszScript;
};

// The free list works as a stack. In the fourth script the releases push 3, 1, 2, so the next
// three handles get 2, 1, 3, and only then does the table grow to slot 4.
TEST_F(HandleTable, NumbersComeFromTheFreeListLastFreedFirst)
{
    const SvxOrderCase cases[] = {
        {"first two are 1 and 2", "n1 n2"},
        {"release 1 then 2, reuse 2 then 1", "n1 n2 r1 r2 n2 n1"},
        {"reuse before growing", "n1 n2 n3 r2 n2 n4"},
        {"three freed, reused in reverse", "n1 n2 n3 r3 r1 r2 n2 n1 n3 n4"},
        {"a freed slot is reused at once", "n1 r1 n1 r1 n1 n2"},
    };
    for (const SvxOrderCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The scripts name absolute numbers, so each one needs a fresh table. The handles of the
        // script before are already gone, as its map ended with the loop body.
        CvxObjectHandleBase::DestroyAllHandles();
        CvxObjectHandleBase::Initialise();
        std::map<int32_t, CvxObjectHandleBase> held;
        std::istringstream script(c.pszScript);
        std::string step;
        while (script >> step)
        {
            const int32_t iHandle = std::stoi(step.substr(1));
            if (step[0] == 'n')
            {
                CvxObjectHandleBase h(new CvxObjectVector());
                ASSERT_EQ(h.Get(), iHandle) << step;
                // Moved, not copied: the map then holds the only reference, and erasing the entry
                // later really frees the slot.
                held[iHandle] = std::move(h);
            }
            else
            {
                // Erasing destroys the handle, which is the release. A result of 0 would mean the
                // script releases a number it does not hold.
                ASSERT_EQ(held.erase(iHandle), 1u) << step;
            }
        }
    }
}

TEST_F(HandleTable, TableGrowsPastOneBlockWithStableNumbering)
{
    std::vector<CvxObjectHandle<CvxObjectVector>> handles;
    for (int32_t i = 1; i <= 100; ++i)
    {
        handles.emplace_back(new CvxObjectVector(static_cast<float>(i), 0.0f, 0.0f));
        ASSERT_EQ(handles.back().Get(), i);
    }
    // Objects of earlier blocks are still found after the table grew.
    for (int32_t i = 1; i <= 100; ++i)
        ASSERT_EQ(handles[i - 1].GetPointer()->x(), static_cast<float>(i));
    // One hundred handles plus slot 0, which is the null handle and is never given out.
    EXPECT_EQ(CvxObjectHandleBase::NumSlots(), 101);
}

// Making the first handle sets up an empty table by itself, including the reserved slot 0. That
// gives two slots, and numbering still starts at 1.
TEST_F(HandleTable, WithoutInitialiseTheFirstHandleIsStillOne)
{
    CvxObjectHandleBase::DestroyAllHandles();
    CvxObjectHandleBase h(NewProbe(1));
    EXPECT_EQ(h.Get(), 1);
    EXPECT_EQ(CvxObjectHandleBase::NumSlots(), 2);
}

TEST_F(HandleTable, CopyAddsAReferenceAndTheLastReleaseDeletes)
{
    // Kept behind a pointer so that the first handle can be destroyed in mid-test while the copy
    // lives on.
    auto pFirst = std::make_unique<CvxObjectHandleBase>(NewProbe(7));
    const int32_t iHandle = pFirst->Get();
    const int32_t cAllocated = CvxObject::NumAllocated();
    CvxObjectHandleBase copy(*pFirst);
    EXPECT_EQ(copy.Get(), iHandle);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 2);

    pFirst.reset();
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 1);
    ASSERT_NE(copy.GetPointer(), nullptr);

    // A Reset to 0 drops this handle's reference and leaves it null. The count goes from 1 to 0,
    // so the probe is deleted at once and its slot reads as unreferenced.
    copy.Reset(0);
    EXPECT_EQ(m_log, std::vector<int32_t>{7});
    EXPECT_EQ(CvxObject::NumAllocated(), cAllocated - 1);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 0);
}

TEST_F(HandleTable, APinnedObjectOutlivesReleasesItsOwnerDoesNotMake)
{
    CvxObjectHandleBase owner(NewProbe(3));
    const int32_t iHandle = owner.Get();
    // Each forged handle below takes the number without adding a reference, yet releases one when
    // it is destroyed. Unpinned, the first of the three would bring the count from 1 to 0 and
    // delete the probe under its owner.
    CvxObjectHandleBase::Pin(iHandle);
    // Numbers taken over without a reference behind them, as code that pushes any int can hand them on.
    for (int32_t i = 0; i < 3; ++i)
        CvxObjectHandleBase forged(iHandle);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 1);
    ASSERT_NE(owner.GetPointer(), nullptr);
    // Unpinned, the owner's release is the last one.
    CvxObjectHandleBase::Unpin(iHandle);
    owner.Reset(0);
    EXPECT_EQ(m_log, std::vector<int32_t>{3});
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 0);
}

TEST_F(HandleTable, ReleaseAndTheIntConstructorMoveAReferenceWithoutCounting)
{
    CvxObjectHandleBase h(NewProbe(1));
    const int32_t iHandle = h.Get();
    // Release gives up the number without lowering the count. From here until another handle takes
    // the number over, nothing would free the object.
    const int32_t iReleased = h.Release();
    EXPECT_EQ(iReleased, iHandle);
    EXPECT_EQ(h.Get(), 0);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 1);
    {
        // The int constructor adopts the reference that Release left behind, so the count stays 1.
        // The end of this scope is then the last release and deletes the probe.
        CvxObjectHandleBase taken(iReleased);
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 1);
        EXPECT_TRUE(m_log.empty());
    }
    EXPECT_EQ(m_log, std::vector<int32_t>{1});
}

TEST_F(HandleTable, MovesLeaveTheSourceNullAndTheCountUnchanged)
{
    CvxObjectHandleBase a(NewProbe(1));
    const int32_t iHandle = a.Get();
    CvxObjectHandleBase b(std::move(a));
    // Reading the moved-from handle is deliberate: a move must set the source to 0, or both
    // handles would release the same single reference.
    EXPECT_EQ(a.Get(), 0);
    EXPECT_EQ(b.Get(), iHandle);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 1);

    CvxObjectHandleBase c(NewProbe(2));
    // The target's old object, probe 2, loses its last reference here, while probe 1 changes hands
    // with its count still at 1.
    c = std::move(b);
    EXPECT_EQ(m_log, std::vector<int32_t>{2});
    EXPECT_EQ(c.Get(), iHandle);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 1);
}

TEST_F(HandleTable, AssigningAHandleToItselfKeepsItsOnlyObject)
{
    CvxObjectHandleBase h(NewProbe(1));
    const int32_t iHandle = h.Get();
    CvxObjectHandleBase& alias = h;
    // The count is 1 here. An assignment that released the old number before taking the new one
    // would delete the probe and then store a dead number.
    h = alias;
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(h.Get(), iHandle);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 1);
    EXPECT_NE(h.GetPointer(), nullptr);
}

TEST_F(HandleTable, AssigningAHandleThatOnlyTheOldObjectHoldsKeepsTheNewObject)
{
    // h holds the only reference to a holder, which holds the only other reference to the probe. Assigning
    // the holder's inner handle to h deletes the holder (and its inner handle) while the assignment runs.
    CvxObjectHandleBase h(new CvxHolder(CvxObjectHandleBase(NewProbe(5))));
    const int32_t iProbe = static_cast<CvxHolder*>(h.GetPointer())->m_hInner.Get();
    ASSERT_EQ(CvxObjectHandleBase::ReferenceCount(iProbe), 1);

    // The source handle lives inside the object this assignment deletes. The probe's count must go
    // from 1 to 2 before the holder is released; the holder's end then brings it back to 1.
    // Releasing first would delete the probe and leave the source handle in freed memory.
    h = static_cast<CvxHolder*>(h.GetPointer())->m_hInner;
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(h.Get(), iProbe);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iProbe), 1);
    ASSERT_NE(h.GetPointer(), nullptr);
    EXPECT_EQ(static_cast<CvxProbe*>(h.GetPointer())->Tag(), 5);
}

TEST_F(HandleTable, ResetWithAnObjectReusesTheSlotItFreed)
{
    CvxObjectHandleBase h(NewProbe(1));
    ASSERT_EQ(h.Get(), 1);
    // The old object is released before the new one gets its slot, so slot 1 is freed and taken
    // again straight away. A handle number therefore does not identify an object for good: 1 now
    // names probe 2.
    h.Reset(NewProbe(2));
    EXPECT_EQ(m_log, std::vector<int32_t>{1});
    EXPECT_EQ(h.Get(), 1);
    EXPECT_EQ(static_cast<CvxProbe*>(h.GetPointer())->Tag(), 2);
}

TEST_F(HandleTable, ResetWithTheObjectAlreadyNamedKeepsIt)
{
    CvxProbe* pProbe = NewProbe(1);
    CvxObjectHandleBase h(pProbe);
    const int32_t iHandle = h.Get();
    // Releasing first, as for a different object, would delete the very object that is being
    // stored. The number and the count must both stay as they were.
    h.Reset(pProbe);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(h.Get(), iHandle);
    EXPECT_EQ(h.GetPointer(), pProbe);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 1);
}

TEST_F(HandleTable, ANullObjectTakesASlotAndNamesNothing)
{
    // The cast picks the constructor that takes an object. A slot is used and counted even though
    // it holds null, so a number other than 0 does not prove that there is an object: GetPointer
    // must still be checked.
    CvxObjectHandleBase h(static_cast<CvxObject*>(nullptr));
    EXPECT_EQ(h.Get(), 1);
    EXPECT_EQ(h.GetPointer(), nullptr);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(1), 1);
    h.Reset(0);
    CvxObjectHandleBase next(NewProbe(1));
    EXPECT_EQ(next.Get(), 1);
}

TEST_F(HandleTable, CopiesMadeBitByBitAreCountedExplicitly)
{
    CvxObjectHandleBase h(NewProbe(1));
    const int32_t iHandle = h.Get();
    // Raw bytes, so no destructor ever runs for the copy made here. Its reference has to be added
    // and removed by hand through the two calls below, which change the count to 2 and back to 1.
    alignas(CvxObjectHandleBase) unsigned char abSlot[sizeof(CvxObjectHandleBase)];
    std::memcpy(abSlot, &h, sizeof h);
    h.RegisterAdditionalCopy();
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 2);

    h.RemoveAdditionalCopy();
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iHandle), 1);
    EXPECT_EQ(h.Get(), iHandle);
    EXPECT_TRUE(m_log.empty());
}

// Numbers that name no live object, and what the table makes of them.
struct SvxDeadNumber
{
    const char* pszName;
    int32_t iHandle;
};

TEST_F(HandleTable, NumbersThatNameNothingAreNullAndChangeNothing)
{
    // Slots 1..3 in use, 2 freed: the free list holds 2, the table has slots 0..3.
    CvxObjectHandleBase h1(NewProbe(1));
    CvxObjectHandleBase h2(NewProbe(2));
    CvxObjectHandleBase h3(NewProbe(3));
    h2.Reset(0);
    // Slots 0 to 3. This makes 4 the first number beyond the table in the cases below, while 2 is
    // inside it but free.
    const int32_t cSlots = CvxObjectHandleBase::NumSlots();
    ASSERT_EQ(cSlots, 4);

    const SvxDeadNumber cases[] = {
        {"the free slot", 2},
        {"just beyond the table", 4},
        {"far beyond the table", 1000000},
        {"the largest number", INT32_MAX},
        {"a negative number", -1},
        {"the smallest number", INT32_MIN},
    };
    for (const SvxDeadNumber& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        {
            // The int constructor takes any number as it is. Lookups, counts and releases have to
            // check the range and whether the slot is in use.
            CvxObjectHandleBase dead(c.iHandle);
            EXPECT_EQ(dead.GetPointer(), nullptr);
            EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(c.iHandle), 0);
            // A copy of a dead number is the null handle, not a second claim on the number.
            CvxObjectHandleBase copy(dead);
            EXPECT_EQ(copy.Get(), 0);
            // This copy raises the count of slot 1 to 2, and assigning the dead handle must drop
            // it again. The check for a count of 1 after the scope depends on that.
            CvxObjectHandleBase assigned(h1);
            assigned = dead;
            EXPECT_EQ(assigned.Get(), 0);
            dead.RegisterAdditionalCopy();
            dead.RemoveAdditionalCopy();
        } // releasing the dead number is ignored
        EXPECT_EQ(CvxObjectHandleBase::NumSlots(), cSlots);
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(1), 1);
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(3), 1);
    }
    // The free list still holds exactly slot 2.
    CvxObjectHandleBase a(NewProbe(4));
    CvxObjectHandleBase b(NewProbe(5));
    // Had a dead release put slot 2 on the free list a second time, both handles would get 2.
    // Instead the list is empty after the first, and the second grows the table to 4.
    EXPECT_EQ(a.Get(), 2);
    EXPECT_EQ(b.Get(), 4);
}

TEST_F(HandleTable, ReleasingAFreedSlotTwiceDoesNotCorruptTheFreeList)
{
    CvxObjectHandleBase h(NewProbe(1));
    const int32_t iHandle = h.Release();
    // The temporary adopts the reference that Release left and drops it, which frees slot 1. It is
    // null by the time it is destroyed, so it releases nothing more.
    CvxObjectHandleBase(iHandle).Reset(0); // the real release
    CvxObjectHandleBase stale(iHandle);    // a release too many
    stale.Reset(0);
    CvxObjectHandleBase a(NewProbe(2));
    CvxObjectHandleBase b(NewProbe(3));
    // If the extra release had pushed slot 1 again, a and b would share that slot and one of the
    // probes would be lost.
    EXPECT_EQ(a.Get(), 1);
    EXPECT_EQ(b.Get(), 2);
    EXPECT_NE(a.GetPointer(), b.GetPointer());
}

TEST_F(HandleTable, TypedHandlesAnswerOnlyForTheirOwnClass)
{
    CvxObjectHandle<CvxObjectColor> colour(new CvxObjectColor(1.0f, 0.5f, 0.25f, 1.0f));
    // Converting between handle types keeps the number and shares the object. The class is checked
    // only when the pointer is asked for, so a handle of the wrong type holds a valid number but
    // yields null.
    CvxObjectHandle<CvxObjectVector> wrong(colour);
    EXPECT_EQ(wrong.Get(), colour.Get());
    EXPECT_EQ(wrong.GetPointer(), nullptr);
    ASSERT_NE(colour.GetPointer(), nullptr);
    EXPECT_EQ(colour.GetPointer()->Green(), 0.5f);
}

TEST_F(HandleTable, DeletingAnArrayOfHandlesReleasesEveryElementUnderTheLock)
{
    using CvxColorArray = CvxObjectDynArray<CvxObjectHandle<CvxObjectColor>>;
    const int32_t cBefore = CvxObject::NumAllocated();
    CvxObjectHandle<CvxColorArray> hArray(new CvxColorArray());
    for (int32_t i = 0; i < 3; ++i)
        (*hArray.GetPointer())[i] = CvxObjectHandle<CvxObjectColor>(new CvxObjectColor(0.1f * i, 0, 0, 1));
    std::vector<int32_t> colours;
    for (int32_t i = 0; i < 3; ++i)
    {
        colours.push_back(hArray.GetPointer()->At(i).Get());
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(colours.back()), 1);
    }
    // The array itself and its three colours. The handles kept in the array are not counted as
    // objects.
    EXPECT_EQ(CvxObject::NumAllocated(), cBefore + 4);

    // The last release of the array deletes it, and its elements release their colours from inside
    // that deletion. The table must therefore allow a release within a release on the same thread.
    hArray.Reset(0);
    EXPECT_EQ(CvxObject::NumAllocated(), cBefore);
    for (int32_t iColour : colours)
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iColour), 0);
    // All four slots are free again: the next four handles reuse them before the table grows.
    const int32_t cSlots = CvxObjectHandleBase::NumSlots();
    std::vector<CvxObjectHandleBase> again;
    for (int32_t i = 0; i < 4; ++i)
        again.emplace_back(new CvxObjectVector());
    EXPECT_EQ(CvxObjectHandleBase::NumSlots(), cSlots);
}

TEST_F(HandleTable, AnArrayOfHandlesKeepsOneReferencePerElementWhenItChangesBlocks)
{
    using CvxVectorArray = CvxObjectDynArray<CvxObjectHandle<CvxObjectVector>>;
    CvxVectorArray array;
    CvxObjectHandle<CvxObjectVector> h(new CvxObjectVector(1.0f, 2.0f, 3.0f));
    for (int32_t i = 0; i < 32; ++i)
        array[i] = h;
    // Thirty-two elements plus h itself.
    ASSERT_EQ(CvxObjectHandleBase::ReferenceCount(h.Get()), 33);
    // Element 32 needs a second block's worth of capacity: every element is copied into the new block and the
    // old block's copies are dropped.
    array[32] = h;
    // Thirty-three elements plus h. If the 32 copies in the old block had kept their references,
    // the count would be 66.
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(h.Get()), 34);
    // Shrinking the array to nothing must release the 33 element handles right away, not when the
    // array is destroyed.
    array.SetCount(0);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(h.Get()), 1);
}

TEST_F(HandleTable, ADestructorMayMakeHandlesWhileItsOwnReleaseHoldsTheLock)
{
    int32_t iSeen = -1;
    CvxObjectHandleBase h(new CvxAllocatingInDestructor(&iSeen));
    ASSERT_EQ(h.Get(), 1);
    // Slot 1 stays in use while its object is deleted, so the handle made in the destructor gets
    // 2. Slot 2 is freed first and slot 1 after it, so the next two handles get 1 and then 2.
    h.Reset(0);
    // Slot 1 is not yet back on the free list while its object is being deleted; it goes there last.
    EXPECT_EQ(iSeen, 2);
    CvxObjectHandleBase first(NewProbe(1));
    CvxObjectHandleBase second(NewProbe(2));
    EXPECT_EQ(first.Get(), 1);
    EXPECT_EQ(second.Get(), 2);
}

TEST_F(HandleTable, DestroyAllHandlesDeletesOnlyTheObjectsOfSlotsInUse)
{
    CvxObjectHandleBase h1(NewProbe(1));
    CvxObjectHandleBase h2(NewProbe(2));
    CvxObjectHandleBase h3(NewProbe(3));
    CvxObjectHandleBase h4(NewProbe(4));
    h2.Reset(0);
    h3.Reset(0);
    ASSERT_EQ(m_log, (std::vector<int32_t>{2, 3}));
    m_log.clear();

    // Nothing may use the handles afterwards, so they give their numbers up first.
    h1.Release();
    // Releasing gives up the number but leaves the slot in use with its count of 1, so objects 1
    // and 4 are still there for the table to delete. h2 and h3 are null already and need no such
    // step.
    h4.Release();
    CvxObjectHandleBase::DestroyAllHandles();
    // Deletion goes from the highest slot down. Probes 2 and 3 do not appear again, because their
    // slots were free.
    EXPECT_EQ(m_log, (std::vector<int32_t>{4, 1}));
    EXPECT_EQ(CvxObjectHandleBase::NumSlots(), 1);
    CvxObjectHandleBase next(NewProbe(5));
    EXPECT_EQ(next.Get(), 1);
}

TEST_F(HandleTable, DestroyAllHandlesDeletesNestedObjectsOnce)
{
    // Slot 1: a probe also held by the holder in slot 2; slot 3: a holder of the holder.
    CvxObjectHandleBase probe(NewProbe(1));
    // The holder's copy raises the probe's count to 2, and the next line does the same for the
    // holder. Deleting a holder therefore also releases a slot that the table is clearing itself,
    // and that must not delete its object twice.
    CvxObjectHandleBase holder(new CvxHolder(probe));
    CvxObjectHandleBase outer(new CvxHolder(holder));
    const int32_t cBefore = CvxObject::NumAllocated();
    probe.Release();
    holder.Release();
    outer.Release();
    CvxObjectHandleBase::DestroyAllHandles();
    EXPECT_EQ(m_log, std::vector<int32_t>{1});
    // The probe and the two holders, each gone exactly once.
    EXPECT_EQ(CvxObject::NumAllocated(), cBefore - 3);
}

// The shared values: each constructor gives the value of the matching value constructor.

TEST(SharedValues, StringsAreBuiltAsTheirStrings)
{
    const CvxString abc(u"abcdef");
    // Ends in 0 as a C string must. The byte 0xE9 is above 127, where signed and unsigned
    // characters differ in value.
    const unsigned char abLatin1[] = {'x', 0xE9, 0};
    // Each row builds the shared object and the plain value it must equal. The objects are held by
    // value and never enter the handle table, so no fixture is needed.
    const struct
    {
        const char* pszName;
        CvxObjectString object;
        CvxString expected;
    } cases[] = {
        {"empty", CvxObjectString(), CvxString()},
        {"copy", CvxObjectString(abc), abc},
        {"range", CvxObjectString(abc, 1, 3), CvxString(abc, 1, 3)},
        {"UTF-16", CvxObjectString(u"wide"), CvxString(u"wide")},
        {"8-bit", CvxObjectString("narrow"), CvxString("narrow")},
        {"unsigned 8-bit", CvxObjectString(abLatin1), CvxString(abLatin1)},
        {"hex", CvxObjectString(255, evxBaseHex), CvxString(255, evxBaseHex)},
        {"decimal", CvxObjectString(-42, evxBaseDecimal), CvxString(u"-42")},
        {"float", CvxObjectString(1.5f), CvxString(1.5f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.object.Compare(c.expected), 0);
        EXPECT_EQ(c.object.Length(), c.expected.Length());
    }
}

TEST(SharedValues, VectorsAndColoursAreBuiltAsTheirValues)
{
    // Building from a 3D vector drops z: (1, 2, 3) becomes (1, 2).
    const CvxObjectVector2D from3D(CvxVector3D(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(static_cast<const CvxVector2D&>(from3D), CvxVector2D(1.0f, 2.0f));
    EXPECT_EQ(static_cast<const CvxVector2D&>(CvxObjectVector2D()), CvxVector2D());

    const CvxVector4D homogeneous(2.0f, 4.0f, 6.0f, 2.0f);
    // Compared with the value class's own conversion, so the test asks only that both treat w
    // alike, not what the result is.
    EXPECT_EQ(static_cast<const CvxVector3D&>(CvxObjectVector(homogeneous)), CvxVector3D(homogeneous));
    EXPECT_EQ(static_cast<const CvxVector3D&>(CvxObjectVector(1, 2, 3)), CvxVector3D(1, 2, 3));

    // The channels are compared with those of CvxTransparentColor for the same packed number, so
    // the order of the bytes is left to that class.
    const CvxObjectColor packed(0x336699CCu);
    const CvxTransparentColor expected(0x336699CCu);
    EXPECT_EQ(packed.Red(), expected.Red());
    EXPECT_EQ(packed.Alpha(), expected.Alpha());
    const CvxObjectColor opaque(CvxColor(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(opaque.Blue(), 0.75f);
    EXPECT_EQ(opaque.Alpha(), 1.0f);
    // A default colour is opaque, as is one built from a colour that has no alpha.
    EXPECT_EQ(CvxObjectColor().Alpha(), 1.0f);
}

TEST(SharedValues, MatricesAreBuiltAsTheirMatrices)
{
    const CvxVector3D axis(0.0f, 0.0f, 1.0f);
    const struct
    {
        const char* pszName;
        CvxObjectMatrix object;
        CvxMatrix expected;
    } cases[] = {
        {"default is the identity", CvxObjectMatrix(), CvxMatrix(evxMatrixIdent)},
        {"scale", CvxObjectMatrix(2.0f, 3.0f, 4.0f), CvxMatrix(2.0f, 3.0f, 4.0f)},
        {"translation", CvxObjectMatrix(CvxVector3D(5.0f, 6.0f, 7.0f)),
         CvxMatrix(CvxVector3D(5.0f, 6.0f, 7.0f))},
        {"Euler rotation", CvxObjectMatrix(0.1f, 0.2f, 0.3f, evxRotZYX),
         CvxMatrix(0.1f, 0.2f, 0.3f, evxRotZYX)},
        {"axis rotation", CvxObjectMatrix(0.5f, axis), CvxMatrix(0.5f, axis)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.object.Type(), c.expected.Type());
        // An exact comparison of the bits of all 16 elements, with no tolerance, so even 0.0 and
        // -0.0 would differ. The type is compared separately because it is not one of the
        // elements.
        EXPECT_EQ(std::memcmp(c.object.Elements(), c.expected.Elements(), 16 * sizeof(float)), 0);
    }
}

TEST_F(HandleTable, CopiedHandlesShareOneValue)
{
    CvxObjectHandle<CvxObjectVector> a(new CvxObjectVector(1.0f, 2.0f, 3.0f));
    const CvxObjectHandle<CvxObjectVector> b(a);
    a.GetPointer()->RefY() = 20.0f;
    EXPECT_EQ(b.GetPointer()->y(), 20.0f);

    CvxObjectHandle<CvxObjectMatrix> m(new CvxObjectMatrix());
    const CvxObjectHandle<CvxObjectMatrix> mCopy(m);
    m.GetPointer()->RefElement(1, 2) = 9.0f;
    // The type is stored apart from the elements, so the test sets it itself after changing an
    // identity matrix.
    m.GetPointer()->RefType() = evxMatrixGeneral;
    // Row 1, column 2 of four-element rows is index 1 * 4 + 2 = 6.
    EXPECT_EQ(mCopy.GetPointer()->Elements()[6], 9.0f);
    EXPECT_EQ(mCopy.GetPointer()->Type(), evxMatrixGeneral);

    CvxObjectHandle<CvxObjectColor> c(new CvxObjectColor());
    const CvxObjectHandle<CvxObjectColor> cCopy(c);
    c.GetPointer()->RefR() = 0.5f;
    c.GetPointer()->RefA() = 0.25f;
    EXPECT_EQ(cCopy.GetPointer()->Red(), 0.5f);
    EXPECT_EQ(cCopy.GetPointer()->Alpha(), 0.25f);

    CvxObjectHandle<CvxObjectString> s(new CvxObjectString(u"one"));
    const CvxObjectHandle<CvxObjectString> sCopy(s);
    *s.GetPointer() = CvxString(u"two");
    EXPECT_EQ(sCopy.GetPointer()->Compare(CvxString(u"two")), 0);
}

TEST(SharedValues, CopyingAValueObjectMakesAnIndependentValue)
{
    const int32_t cBefore = CvxObject::NumAllocated();
    CvxObjectVector2D a(1.0f, 2.0f);
    CvxObjectVector2D b(a);
    // The copy counts as an object of its own, so the total rises by two, unlike a copied handle,
    // which adds only a reference.
    EXPECT_EQ(CvxObject::NumAllocated(), cBefore + 2);
    b.RefX() = 5.0f;
    EXPECT_EQ(a.x(), 1.0f);
    EXPECT_EQ(b.x(), 5.0f);
}

} // namespace
} // namespace Quillomere
