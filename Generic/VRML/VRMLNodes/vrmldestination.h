// Destinations (one target event of one node), the destination lists of event objects, and the pending-event
// records that carry one value to one destination.
#pragma once

#include "VRMLNodes/vrmlvalues.h"

#include "Core/base/arrays.h"
#include "Core/base/list.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/model/propvalue.h"

#include <cstdint>

namespace Quillomere
{

class CvxEntity;
class CvxRenumber;
class CvxWorld;

// The most entries a destination or route list takes through its properties.
inline constexpr int32_t kVRMLMaxTargets = int32_t(1) << 20;

// One target: the entity ID of a node and the public ID of one of its events. Entries are plain values that
// own nothing.
class CvxVRMLDestinationBase
{
public:
    CvxVRMLDestinationBase(int32_t idEntity = 0, int32_t idPublic = 0) noexcept
        : m_idEntity(idEntity), m_idPublic(idPublic)
    {
    }
    CvxVRMLDestinationBase(const CvxVRMLDestinationBase&) = default;
    CvxVRMLDestinationBase& operator=(const CvxVRMLDestinationBase&) = default;

    int32_t EntityID() const noexcept { return m_idEntity; }
    void SetEntityID(int32_t id) noexcept { m_idEntity = id; }
    int32_t PublicID() const noexcept { return m_idPublic; }
    void SetPublicID(int32_t id) noexcept { m_idPublic = id; }
    bool Names(int32_t idEntity, int32_t idPublic) const noexcept
    {
        return m_idEntity == idEntity && m_idPublic == idPublic;
    }

    // The entity ID as an attribute ID, the public ID as a public-symbol ID.
    virtual void Renumber(const CvxRenumber& renumber);
    // Gives the value, as it stands, to every executable interface of the target entity in the world:
    // nothing when the entity is missing. A shared kind's value goes through the typed destination, which
    // gives each receiver a reference of its own.
    virtual void SetValue(void* pValue, int32_t cSize, double dTime, CvxWorld* pWorld);

protected:
    ~CvxVRMLDestinationBase() = default;

private:
    int32_t m_idEntity;
    int32_t m_idPublic;
};

// The receivers of one delivery: the executable interfaces of the target entity, from its interface index
// (the implementations of the attribute types it has or inherits, in the index's order, as ExecuteAll calls
// them). They are collected before any is called, since the code a receiver runs may change the entity and
// rebuild its index.
class CvxVRMLReceivers
{
public:
    CvxVRMLReceivers(int32_t idEntity, CvxWorld* pWorld);
    CvxVRMLReceivers(const CvxVRMLReceivers&) = delete;
    CvxVRMLReceivers& operator=(const CvxVRMLReceivers&) = delete;

    int32_t Count() const noexcept { return m_c; }
    CvxExecutableInterface* operator[](int32_t i) const noexcept
    {
        return i < kInline ? m_apInline[i] : m_apMore.Data()[i - kInline];
    }

private:
    void Add(CvxExecutableInterface* pReceiver);

    static constexpr int32_t kInline = 4;
    CvxExecutableInterface* m_apInline[kInline] = {};
    CvxContiguousArray<CvxExecutableInterface*> m_apMore;
    int32_t m_c = 0;
};

// The executable interface as the receivers of delivered values implement it (event tables, Script nodes):
// Execute and Exists are their own; the operations that write code into sections do nothing.
class CvxVRMLReceiver : public CvxExecutableInterface
{
public:
    void Reset(CvxContextInterface*) override {}
    void Rewind(CvxContextInterface*) override {}
    void SetSection(int32_t, CvxContextInterface*) override {}
    CvxExecutableInterface& operator<<(double) override { return *this; }
    CvxExecutableInterface& operator<<(float) override { return *this; }
    CvxExecutableInterface& operator<<(int32_t) override { return *this; }
    CvxExecutableInterface& operator<<(uint16_t) override { return *this; }
    CvxExecutableInterface& operator<<(uint8_t) override { return *this; }

protected:
    CvxVRMLReceiver() = default;
    CvxVRMLReceiver(const CvxVRMLReceiver&) = default;
    CvxVRMLReceiver& operator=(const CvxVRMLReceiver&) = default;
    ~CvxVRMLReceiver() = default;
};

// A destination for values of type T: delivers each receiver a value of its own (for the shared kinds one
// new reference), which the receiver may take and release; what a receiver leaves is released afterwards.
template <class T>
class CvxVRMLDestination : public CvxVRMLDestinationBase
{
public:
    using CvxVRMLDestinationBase::CvxVRMLDestinationBase;

    void SetValue(void* pValue, int32_t, double dTime, CvxWorld* pWorld) override
    {
        if (pValue == nullptr)
            return;
        const CvxVRMLReceivers receivers(EntityID(), pWorld);
        for (int32_t i = 0; i < receivers.Count(); ++i)
        {
            T value = TransferredValue<T>(pValue);
            receivers[i]->Execute(PublicID(), &value, VRMLValueSize(TvxVRMLType<T>::kType), dTime, nullptr);
        }
    }
};

// The IS destinations or the routes of one event object, in the order added. Entries newly made by growing
// the list are (0, 0).
template <class T>
class CvxVRMLDestinationList
{
public:
    int32_t Count() const noexcept { return m_a.Count(); }
    void SetCount(int32_t n) { m_a.SetCount(n); }
    const CvxVRMLDestination<T>& operator[](int32_t i) const { return m_a.At(i); }
    // Entry i, growing the list to i + 1 entries first; std::out_of_range for a negative i.
    CvxVRMLDestination<T>& At(int32_t i) { return m_a[i]; }

    void Add(int32_t idEntity, int32_t idPublic)
    {
        m_a[m_a.Count()] = CvxVRMLDestination<T>(idEntity, idPublic);
    }
    // Appends unless an entry with both IDs is listed.
    void AddUnique(int32_t idEntity, int32_t idPublic)
    {
        if (Find(idEntity, idPublic) < 0)
            Add(idEntity, idPublic);
    }
    // Removes the first entry with both IDs, the later ones moving down one place: 1, or 0 when none.
    int32_t Delete(int32_t idEntity, int32_t idPublic)
    {
        const int32_t iFound = Find(idEntity, idPublic);
        if (iFound < 0)
            return 0;
        for (int32_t i = iFound + 1; i < m_a.Count(); ++i)
            m_a.Data()[i - 1] = m_a.Data()[i];
        m_a.SetCount(m_a.Count() - 1);
        return 1;
    }
    // Every entry, from the last to the first.
    void Renumber(const CvxRenumber& renumber)
    {
        for (int32_t i = m_a.Count() - 1; i >= 0; --i)
            m_a.Data()[i].Renumber(renumber);
    }

    // The list's property at {ID, -1} (the count) or {ID, i, member}: "EventID" (1) or "Entity" (2). Reads
    // outside the list and other members leave the value alone; writes past its end grow it.
    void GetProperty(const int32_t* pPath, CvxPropertyValue* pValue) const
    {
        if (pPath[1] == -1)
        {
            pValue->SetInt(m_a.Count());
            return;
        }
        if (const CvxVRMLDestination<T>* p = m_a.pAt(pPath[1]))
        {
            if (pPath[2] == kTargetEventID)
                pValue->SetInt(p->PublicID());
            else if (pPath[2] == kTargetEntity)
                pValue->SetInt(p->EntityID());
        }
    }
    void SetProperty(const int32_t* pPath, const CvxPropertyValue& value)
    {
        const int32_t i = pPath[1];
        if (i == -1)
        {
            m_a.SetCount(CheckedCount(value.Int(), pPath[0], kVRMLNoType, kVRMLMaxTargets));
            return;
        }
        if (i < 0 || (pPath[2] != kTargetEventID && pPath[2] != kTargetEntity))
            return;
        CheckedCount(i + 1, pPath[0], kVRMLNoType, kVRMLMaxTargets);
        if (pPath[2] == kTargetEventID)
            m_a[i].SetPublicID(value.Int());
        else
            m_a[i].SetEntityID(value.Int());
    }

private:
    static constexpr int32_t kTargetEventID = 1;
    static constexpr int32_t kTargetEntity = 2;

    int32_t Find(int32_t idEntity, int32_t idPublic) const noexcept
    {
        for (int32_t i = 0; i < m_a.Count(); ++i)
            if (m_a.Data()[i].Names(idEntity, idPublic))
                return i;
        return -1;
    }
    CvxContiguousArray<CvxVRMLDestination<T>> m_a;
};

// One value on its way to one destination: made by a sender's SendValue, delivered at once or kept in the
// browser's time-ordered queue (whose list its links place it in) until it is due.
class CvxVRMLEventPendingBase : public CvxListNode
{
public:
    CvxVRMLEventPendingBase(double dTime, CvxWorld* pWorld) noexcept : m_dTime(dTime), m_pWorld(pWorld) {}
    ~CvxVRMLEventPendingBase() override = default;

    // Gives the value to the destination, with the record's time and world.
    virtual void Deliver() = 0;
    // The target entity in the world, or null (a null world, or an entity the world no longer holds).
    virtual CvxEntity* TargetEntity(CvxWorld* pWorld) = 0;

    double Time() const noexcept { return m_dTime; }
    CvxWorld* World() const noexcept { return m_pWorld; }

protected:
    // The entity with that ID in the world, or null.
    static CvxEntity* FindTarget(CvxWorld* pWorld, int32_t idEntity);

private:
    double m_dTime;
    CvxWorld* m_pWorld;
};

// The record of a value of type T. It keeps its own copy of the destination, so that it stays right while
// the sender's lists grow, shrink or go with the sender, and its own value (for the shared kinds one more
// reference, which keeps the object alive after the sender has taken another value).
template <class T>
class CvxVRMLEventPending final : public CvxVRMLEventPendingBase
{
public:
    CvxVRMLEventPending(const CvxVRMLDestinationBase& destination, const T& value, double dTime,
                        CvxWorld* pWorld)
        : CvxVRMLEventPendingBase(dTime, pWorld), m_value(value),
          m_destination(destination.EntityID(), destination.PublicID())
    {
    }

    void Deliver() override
    {
        m_destination.SetValue(&m_value, VRMLValueSize(TvxVRMLType<T>::kType), Time(), World());
    }
    CvxEntity* TargetEntity(CvxWorld* pWorld) override
    {
        return FindTarget(pWorld, m_destination.EntityID());
    }

    const CvxVRMLDestinationBase& Destination() const noexcept { return m_destination; }

private:
    T m_value;
    CvxVRMLDestination<T> m_destination;
};

} // namespace Quillomere
