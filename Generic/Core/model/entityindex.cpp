// Entity index tables: the head table over templates, runs of attribute and interface type IDs, the ordering
// of implementations.
#include "Core/model/entityindex.h"

#include "Core/model/attribute.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"

#include <algorithm>
#include <vector>

namespace Quillomere
{

namespace
{

// Calls f(first, last, offset) for each run of the present IDs, which cIDs calls of id(i) give in increasing
// order; two neighbours more than kMaxRunGap apart start a new run; offset counts the slots of the runs
// before. Returns the total slot count.
template <class ID, class F>
int32_t ForEachRun(int32_t cIDs, ID id, F f)
{
    int32_t idFirst = -1;
    int32_t idPrevious = -1;
    int32_t cSlots = 0;
    for (int32_t i = 0; i < cIDs; ++i)
    {
        const int32_t idThis = id(i);
        if (idFirst < 0)
            idFirst = idThis;
        else if (idThis - idPrevious > CvxEntityIndexTables::kMaxRunGap)
        {
            f(idFirst, idPrevious, cSlots);
            cSlots += idPrevious - idFirst + 1;
            idFirst = idThis;
        }
        idPrevious = idThis;
    }
    if (idFirst >= 0)
    {
        f(idFirst, idPrevious, cSlots);
        cSlots += idPrevious - idFirst + 1;
    }
    return cSlots;
}

// Enters pHead as the head of type t unless the table has one already; a negative type or a null head
// changes nothing.
void SetHeadIfEmpty(CvxContiguousArray<CvxAttribute*>& table, int32_t t, CvxAttribute* pHead)
{
    if (t < 0 || pHead == nullptr)
        return;
    const int32_t cOld = table.Count();
    if (t >= cOld)
    {
        table.SetCount(t + 1);
        for (int32_t i = cOld; i <= t; ++i)
            table.Data()[i] = nullptr;
    }
    if (table.Data()[t] == nullptr)
        table.Data()[t] = pHead;
}

// A buffer of n elements of T: on the stack up to kInline, on the heap beyond.
template <class T, int32_t kInline>
class CvxScratch
{
public:
    explicit CvxScratch(int32_t n) : m_p(n <= kInline ? m_a : new T[n]) {}
    CvxScratch(const CvxScratch&) = delete;
    CvxScratch& operator=(const CvxScratch&) = delete;
    ~CvxScratch()
    {
        if (m_p != m_a)
            delete[] m_p;
    }
    T* Data() noexcept { return m_p; }

private:
    T m_a[kInline];
    T* m_p;
};

// Sets the count of an array and nulls every element (the arrays keep old elements past their count).
template <class T>
void Resize(CvxContiguousArray<T>& a, int32_t c)
{
    a.SetCount(c);
    for (int32_t i = 0; i < c; ++i)
        a.Data()[i] = T();
}

} // namespace

// --- CvxEntityIndexTables --------------------------------------------------------------------------------

void CvxEntityIndexTables::Clear() noexcept
{
    m_aAttributeRuns.SetCount(0);
    m_apAttributeSlots.SetCount(0);
    m_aInterfaceRuns.SetCount(0);
    m_aInterfaceCounts.SetCount(0);
    m_apInterfaces.SetCount(0);
    m_apImplementors.SetCount(0);
}

void CvxEntityIndexTables::Build(const CvxHeadList& heads)
{
    BuildAttributeRuns(heads);
    BuildInterfaceRuns(heads);
}

void CvxEntityIndexTables::BuildAttributeRuns(const CvxHeadList& heads)
{
    const SvxHead* const pHeads = heads.Data();
    const auto idAt = [pHeads](int32_t i) { return pHeads[i].idType; };
    int32_t cRuns = 0;
    const int32_t cSlots = ForEachRun(heads.Count(), idAt, [&](int32_t, int32_t, int32_t) { ++cRuns; });
    Resize(m_aAttributeRuns, cRuns);
    Resize(m_apAttributeSlots, cSlots);
    int32_t iRun = 0;
    ForEachRun(heads.Count(), idAt,
               [&](int32_t idFirst, int32_t idLast, int32_t iSlot) {
                   m_aAttributeRuns.Data()[iRun++] = SvxAttributeIndex{idFirst, idLast, iSlot};
               });
    // The heads fill their slots in order; the gaps inside runs stay null.
    iRun = 0;
    for (int32_t i = 0; i < heads.Count(); ++i)
    {
        while (pHeads[i].idType > m_aAttributeRuns.Data()[iRun].idLast)
            ++iRun;
        const SvxAttributeIndex& run = m_aAttributeRuns.Data()[iRun];
        m_apAttributeSlots.Data()[run.iSlot + (pHeads[i].idType - run.idFirst)] = pHeads[i].pHead;
    }
}

void CvxEntityIndexTables::BuildInterfaceRuns(const CvxHeadList& heads)
{
    // Every implementation, collected from the highest attribute type down, each type's interfaces from the
    // highest ID down, each in chain order: in one walk of the descriptions' interface tables, on the stack
    // for the few dozen an entity has, on the heap beyond.
    constexpr int32_t kInline = 64;
    SvxImplementation aInline[kInline];
    std::vector<SvxImplementation> aHeap;
    SvxImplementation* pFound = aInline;
    int32_t cCapacity = kInline;
    int32_t cFound = 0;
    int32_t cInterfaceIDs = 0;
    const SvxHead* const pHeads = heads.Data();
    for (int32_t i = heads.Count() - 1; i >= 0; --i)
    {
        const CvxAttributeDescription* pDescription = CvxAttributeDescription::TranslateID(pHeads[i].idType);
        if (pDescription == nullptr)
            continue;
        const CvxContiguousArray<CvxAttributeInterfaceBase*>& apEntries = pDescription->Interfaces();
        for (int32_t j = apEntries.Count() - 1; j >= 0; --j)
        {
            const CvxAttributeInterfaceBase* pEntry = apEntries.Data()[j];
            if (pEntry == nullptr)
                continue;
            cInterfaceIDs = std::max(cInterfaceIDs, j + 1);
            for (CvxDAGNode* pNode = pHeads[i].pHead; pNode != nullptr; pNode = pNode->Child())
            {
                if (cFound == cCapacity)
                {
                    const bool fInline = pFound == aInline;
                    cCapacity *= 2;
                    aHeap.resize(static_cast<size_t>(cCapacity));
                    if (fInline)
                        std::copy(aInline, aInline + cFound, aHeap.data());
                    pFound = aHeap.data();
                }
                CvxAttribute* pAttribute = static_cast<CvxAttribute*>(pNode);
                pFound[cFound++] =
                    SvxImplementation{j, pEntry->iOrder(), pEntry->Cast(pAttribute), pAttribute};
            }
        }
    }

    // Grouped by interface, largest ordering value first; equal values keep the order they were collected in.
    // An entity has a few dozen implementations at most, where insertion (stable, in place) beats a merge
    // sort and its buffer.
    const auto before = [](const SvxImplementation& a, const SvxImplementation& b)
    { return a.idInterface != b.idInterface ? a.idInterface < b.idInterface : a.iOrder > b.iOrder; };
    if (cFound <= 64)
    {
        for (int32_t i = 1; i < cFound; ++i)
        {
            const SvxImplementation x = pFound[i];
            int32_t k = i;
            for (; k > 0 && before(x, pFound[k - 1]); --k)
                pFound[k] = pFound[k - 1];
            pFound[k] = x;
        }
    }
    else
        std::stable_sort(pFound, pFound + cFound, before);

    // The number of implementations of each interface ID, and the IDs that have any, in increasing order.
    CvxScratch<int32_t, 64> perInterface(cInterfaceIDs);
    int32_t* const pcPer = perInterface.Data();
    std::fill(pcPer, pcPer + cInterfaceIDs, 0);
    for (int32_t i = 0; i < cFound; ++i)
        ++pcPer[pFound[i].idInterface];
    CvxScratch<int32_t, 64> present(cInterfaceIDs);
    int32_t* const pidPresent = present.Data();
    int32_t cPresent = 0;
    for (int32_t j = 0; j < cInterfaceIDs; ++j)
        if (pcPer[j] > 0)
            pidPresent[cPresent++] = j;

    const auto idAt = [pidPresent](int32_t i) { return pidPresent[i]; };
    int32_t cRuns = 0;
    const int32_t cCounts = ForEachRun(cPresent, idAt, [&](int32_t, int32_t, int32_t) { ++cRuns; });
    Resize(m_aInterfaceRuns, cRuns);
    Resize(m_aInterfaceCounts, cCounts);
    Resize(m_apInterfaces, cFound);
    Resize(m_apImplementors, cFound);

    // The sorted list is in increasing interface order, as are the runs: one pass fills everything. The
    // pointers are set after all arrays have their size, so none of them moves afterwards.
    int32_t iRun = 0;
    int32_t iNext = 0;
    ForEachRun(cPresent, idAt,
               [&](int32_t idFirst, int32_t idLast, int32_t iCount)
               {
                   m_aInterfaceRuns.Data()[iRun++] = SvxInterfaceIndex{idFirst, idLast, iCount};
                   for (int32_t j = idFirst; j <= idLast; ++j)
                   {
                       SvxInterfaceIndexCount& count = m_aInterfaceCounts.Data()[iCount + (j - idFirst)];
                       const int32_t n = pcPer[j];
                       count.n = n;
                       count.ppInterfaces = n > 0 ? m_apInterfaces.Data() + iNext : nullptr;
                       count.ppAttributes = n > 0 ? m_apImplementors.Data() + iNext : nullptr;
                       for (int32_t k = 0; k < n; ++k, ++iNext)
                       {
                           m_apInterfaces.Data()[iNext] = pFound[iNext].pInterface;
                           m_apImplementors.Data()[iNext] = pFound[iNext].pAttribute;
                       }
                   }
               });
}

// --- the head list ---------------------------------------------------------------------------------------

CvxHeadList::~CvxHeadList()
{
    if (m_pHeads != m_aInline)
        delete[] m_pHeads;
}

void CvxHeadList::AddIfAbsent(int32_t t, CvxAttribute* pHead)
{
    if (t < 0 || pHead == nullptr)
        return;
    SvxHead* const pEnd = m_pHeads + m_cHeads;
    SvxHead* pAt =
        std::lower_bound(m_pHeads, pEnd, t, [](const SvxHead& h, int32_t id) { return h.idType < id; });
    if (pAt != pEnd && pAt->idType == t)
        return;
    const std::ptrdiff_t iAt = pAt - m_pHeads;
    if (m_cHeads == m_cCapacity)
    {
        const int32_t cNew = m_cCapacity * 2;
        SvxHead* pNew = new SvxHead[cNew];
        std::copy(m_pHeads, m_pHeads + m_cHeads, pNew);
        if (m_pHeads != m_aInline)
            delete[] m_pHeads;
        m_pHeads = pNew;
        m_cCapacity = cNew;
    }
    std::copy_backward(m_pHeads + iAt, m_pHeads + m_cHeads, m_pHeads + m_cHeads + 1);
    m_pHeads[iAt] = SvxHead{t, pHead};
    ++m_cHeads;
}

// --- building an entity's tables -------------------------------------------------------------------------

void CvxEntity::CalcIndexTable(const CvxEntity* pEntity, CvxContiguousArray<CvxAttribute*>& table)
{
    // The head of a type comes from the last entity to provide one in this order: the templates (each with
    // its own templates first, newest link first), then the entity itself. Read backwards, that is a
    // pre-order walk from the entity over its templates, oldest link first, in which the first provider of a
    // type wins and an entity met again adds nothing new. So each entity is visited once, and a cycle ends
    // the walk.
    table.SetCount(0);
    if (pEntity == nullptr)
        return;
    const uint64_t uWalk = NextWalk();
    // The entity itself is visited before anything is pending, so that an entity without templates (nearly
    // every one) needs no list at all.
    CvxContiguousGrowingArray<const CvxEntity*> apPending;
    for (const CvxEntity* pVisit = pEntity; pVisit != nullptr;)
    {
        if (pVisit->m_uTemplateWalk == uWalk)
        {
            pVisit = apPending.Pop();
            continue;
        }
        pVisit->m_uTemplateWalk = uWalk;

        pVisit->AddOwnHeads(table);
        // The templates, pushed newest first so that the oldest is visited first.
        for (CvxDerivedFromLink* pLink : pVisit->m_lstDerivedFrom)
            if (CvxEntity* pTemplate = pLink->pCompleteTemplate())
                apPending.Push(pTemplate);
        pVisit = apPending.Pop();
    }
}

void CvxEntity::AddOwnHeads(CvxContiguousArray<CvxAttribute*>& table) const
{
    // The last head first: of two heads of one type, the later wins.
    for (IvxChildrenReverse heads(&m_dagAttributes); heads.This() != nullptr; heads.Previous())
    {
        CvxAttribute* pHead = static_cast<CvxAttribute*>(heads.This());
        SetHeadIfEmpty(table, pHead->Type(), pHead);
    }
}

void CvxEntity::AddOwnHeads(CvxHeadList& list) const
{
    for (IvxChildrenReverse heads(&m_dagAttributes); heads.This() != nullptr; heads.Previous())
    {
        CvxAttribute* pHead = static_cast<CvxAttribute*>(heads.This());
        list.AddIfAbsent(pHead->Type(), pHead);
    }
}

void CvxEntity::BuildIndexTables(uint64_t uRebuilding)
{
    // The table CalcIndexTable gives, from the templates' own tables: its walk takes the entity's heads, then
    // each template's in the order of its own walk from there (oldest link first), passing over the entities
    // met before. Those passed over provide nothing that the walk has not met already, so for each type the
    // first provider is the first among: this entity's heads, then each template's table in turn. A template
    // that is being rebuilt too has been rebuilt before this entity; any other is walked.
    CvxHeadList heads;
    AddOwnHeads(heads);
    CvxContiguousArray<CvxAttribute*> apWalked;
    for (CvxDerivedFromLink* pLink = m_lstDerivedFrom.Last(); pLink != nullptr;
         pLink = static_cast<CvxDerivedFromLink*>(pLink->Previous()))
    {
        const CvxEntity* pTemplate = pLink->pCompleteTemplate();
        if (pTemplate == nullptr)
            continue;
        if (pTemplate->m_uDerivedWalk == uRebuilding)
        {
            const CvxEntityIndexTables& index = pTemplate->m_index;
            for (int32_t r = 0; r < index.AttributeRuns().Count(); ++r)
            {
                const SvxAttributeIndex& run = index.AttributeRuns().Data()[r];
                for (int32_t t = run.idFirst; t <= run.idLast; ++t)
                    heads.AddIfAbsent(t, index.AttributeSlots().Data()[run.iSlot + (t - run.idFirst)]);
            }
            continue;
        }
        CalcIndexTable(pTemplate, apWalked);
        for (int32_t t = 0; t < apWalked.Count(); ++t)
            heads.AddIfAbsent(t, apWalked.Data()[t]);
    }
    m_index.Build(heads);
}

void CvxEntity::FillIndexInfo()
{
    CvxEntity* pThis = this;
    RebuildIndexes(&pThis, 1);
}

void CvxEntity::RebuildIndexes(CvxEntity* const* ppEntities, int32_t cEntities)
{
    // The given entities and every entity derived from one of them, directly or through others, each once.
    const uint64_t uWalk = NextWalk();
    CvxContiguousGrowingArray<CvxEntity*> apRebuild;
    CvxContiguousGrowingArray<CvxEntity*> apPending;
    for (int32_t i = cEntities - 1; i >= 0; --i)
        apPending.Push(ppEntities[i]);
    while (CvxEntity* pEntity = apPending.Pop())
    {
        if (pEntity->m_uDerivedWalk == uWalk)
            continue;
        pEntity->m_uDerivedWalk = uWalk;
        apRebuild.Push(pEntity);
        for (CvxDerivedByLink* pLink : pEntity->m_lstDerivedBy)
            if (CvxDeriveLink* pDerive = dynamic_cast<CvxDeriveLink*>(pLink);
                pDerive && pDerive->DerivedEntity())
                apPending.Push(pDerive->DerivedEntity());
    }
    // Templates first, so that each entity is built from tables that are rebuilt already: a walk over the
    // templates among them that lists an entity once its templates are listed.
    const uint64_t uOrder = NextWalk();
    struct SvxLevel
    {
        CvxEntity* pEntity;
        CvxDerivedFromLink* pNext;
    };
    CvxContiguousGrowingArray<SvxLevel> stack;
    for (int32_t i = 0; i < apRebuild.Count(); ++i)
    {
        CvxEntity* pStart = apRebuild.Data()[i];
        if (pStart->m_uTemplateWalk == uOrder)
            continue;
        pStart->m_uTemplateWalk = uOrder;
        if (pStart->m_lstDerivedFrom.IsEmpty())
        {
            pStart->BuildIndexTables(uWalk);
            continue;
        }
        stack.Push(SvxLevel{pStart, pStart->m_lstDerivedFrom.First()});
        while (stack.Count() > 0)
        {
            SvxLevel& top = stack.Top();
            if (top.pNext == nullptr)
            {
                stack.Pop().pEntity->BuildIndexTables(uWalk);
                continue;
            }
            CvxEntity* pTemplate = top.pNext->pCompleteTemplate();
            top.pNext = top.pNext->NextFrom();
            if (pTemplate == nullptr || pTemplate->m_uDerivedWalk != uWalk ||
                pTemplate->m_uTemplateWalk == uOrder)
                continue;
            pTemplate->m_uTemplateWalk = uOrder;
            stack.Push(SvxLevel{pTemplate, pTemplate->m_lstDerivedFrom.First()});
        }
    }
}

} // namespace Quillomere
