// The index tables of an entity: runs of attribute type IDs over the head attributes it sees, and runs of
// interface type IDs over the implementations of each interface, in ordering-value order.
#pragma once

#include "Core/base/arrays.h"

#include <cstdint>

namespace Quillomere
{

class CvxAttribute;
class CvxAttributeInterfaceBase;

// A run of attribute type IDs idFirst..idLast; its slots start at iSlot in the attribute slots.
struct SvxAttributeIndex
{
    int32_t idFirst;
    int32_t idLast;
    int32_t iSlot;
};

// A run of interface type IDs idFirst..idLast; its count records start at iCount.
struct SvxInterfaceIndex
{
    int32_t idFirst;
    int32_t idLast;
    int32_t iCount;
};

// The n implementations of one interface on an entity, largest ordering value first: the interface pointers
// (each the attribute's sub-object of the interface, as the implementor entry's Cast gives it) and, in the
// same order, the attributes that provide them. Valid until the entity's tables are rebuilt.
struct SvxInterfaceIndexCount
{
    int32_t n;
    void* const* ppInterfaces;
    CvxAttribute* const* ppAttributes;

    // The i-th implementation as the interface class I (the pointer was made from an I*).
    template <class I>
    I* Interface(int32_t i) const noexcept
    {
        return static_cast<I*>(ppInterfaces[i]);
    }
    CvxAttribute* Attribute(int32_t i) const noexcept { return ppAttributes[i]; }
};

// One implementation found while the tables are built.
struct SvxImplementation
{
    int32_t idInterface;
    int32_t iOrder;
    void* pInterface;
    CvxAttribute* pAttribute;
};

// One head attribute an entity sees, by its type.
struct SvxHead
{
    int32_t idType;
    CvxAttribute* pHead;
};

// The heads an entity sees, in increasing type order, one a type. An entity sees a few heads out of the
// hundreds of attribute types a browser registers, so the list holds only those; the first few need no
// allocation.
class CvxHeadList
{
public:
    CvxHeadList() noexcept = default;
    CvxHeadList(const CvxHeadList&) = delete;
    CvxHeadList& operator=(const CvxHeadList&) = delete;
    ~CvxHeadList();

    // Enters pHead as the head of type t unless the list has one already; a negative type or a null head
    // changes nothing.
    void AddIfAbsent(int32_t t, CvxAttribute* pHead);
    const SvxHead* Data() const noexcept { return m_pHeads; }
    int32_t Count() const noexcept { return m_cHeads; }

private:
    static constexpr int32_t kInline = 16;
    SvxHead m_aInline[kInline];
    SvxHead* m_pHeads = m_aInline;
    int32_t m_cHeads = 0;
    int32_t m_cCapacity = kInline;
};

// The five tables. They are rebuilt from scratch by Build; look-ups are a short scan over the runs and one
// array access, and allocate nothing.
class CvxEntityIndexTables
{
public:
    // Two IDs further apart than this start a new run; up to three empty slots in a row stay inside a run.
    static constexpr int32_t kMaxRunGap = 4;

    CvxEntityIndexTables() = default;
    CvxEntityIndexTables(const CvxEntityIndexTables&) = delete;
    CvxEntityIndexTables& operator=(const CvxEntityIndexTables&) = delete;

    // Empties every table.
    void Clear() noexcept;
    // Rebuilds the tables from the head attributes the entity sees.
    void Build(const CvxHeadList& heads);

    // The head attribute of that type, or null.
    CvxAttribute* FindAttributeType(int32_t idType) const noexcept
    {
        const SvxAttributeIndex* pRun = m_aAttributeRuns.Data();
        const SvxAttributeIndex* const pEnd = pRun + m_aAttributeRuns.Count();
        for (; pRun != pEnd; ++pRun)
            if (pRun->idLast >= idType)
                return idType >= pRun->idFirst
                           ? m_apAttributeSlots.Data()[pRun->iSlot + (idType - pRun->idFirst)]
                           : nullptr;
        return nullptr;
    }
    // The implementations of that interface, or null when there are none.
    const SvxInterfaceIndexCount* FindInterfaceType(int32_t idInterface) const noexcept
    {
        const SvxInterfaceIndex* pRun = m_aInterfaceRuns.Data();
        const SvxInterfaceIndex* const pEnd = pRun + m_aInterfaceRuns.Count();
        for (; pRun != pEnd; ++pRun)
            if (pRun->idLast >= idInterface)
            {
                if (idInterface < pRun->idFirst)
                    return nullptr;
                const SvxInterfaceIndexCount* pCount =
                    m_aInterfaceCounts.Data() + pRun->iCount + (idInterface - pRun->idFirst);
                return pCount->n > 0 ? pCount : nullptr;
            }
        return nullptr;
    }

    const CvxContiguousArray<SvxAttributeIndex>& AttributeRuns() const noexcept { return m_aAttributeRuns; }
    const CvxContiguousArray<CvxAttribute*>& AttributeSlots() const noexcept { return m_apAttributeSlots; }
    const CvxContiguousArray<SvxInterfaceIndex>& InterfaceRuns() const noexcept { return m_aInterfaceRuns; }
    const CvxContiguousArray<SvxInterfaceIndexCount>& InterfaceCounts() const noexcept
    {
        return m_aInterfaceCounts;
    }

private:
    void BuildAttributeRuns(const CvxHeadList& heads);
    void BuildInterfaceRuns(const CvxHeadList& heads);

    // Sized exactly: every entity has its tables, and most are built once and never change.
    CvxContiguousGranularArray<SvxAttributeIndex, 0> m_aAttributeRuns;
    CvxContiguousGranularArray<CvxAttribute*, 0> m_apAttributeSlots;
    CvxContiguousGranularArray<SvxInterfaceIndex, 0> m_aInterfaceRuns;
    CvxContiguousGranularArray<SvxInterfaceIndexCount, 0> m_aInterfaceCounts;
    CvxContiguousGranularArray<void*, 0> m_apInterfaces;
    CvxContiguousGranularArray<CvxAttribute*, 0> m_apImplementors;
};

} // namespace Quillomere
