// ID renumbering maps and the derivation links.
#include "Core/model/renumber.h"

#include "Core/model/entity.h"

namespace Quillomere
{

namespace
{

// Past this many entries a kind is indexed. A node copied from its prototype brings a few dozen IDs of a
// kind (its attributes, events and their types): scanning those is cheaper than building an index per copy.
constexpr int32_t kLinearLimit = 32;

// The position of the first element that fIs accepts, or -1: a block at a time, through a pointer.
template <class T, class F>
int32_t FindFirst(const CvxDynArray<T, 5>& a, F fIs)
{
    constexpr int32_t kBlock = CvxDynArray<T, 5>::kBlockSize;
    const int32_t c = a.Count();
    for (int32_t iFirst = 0; iFirst < c; iFirst += kBlock)
    {
        const T* p = a.pAt(iFirst);
        const int32_t n = c - iFirst < kBlock ? c - iFirst : kBlock;
        for (int32_t i = 0; i < n; ++i)
            if (fIs(p[i]))
                return iFirst + i;
    }
    return -1;
}

} // namespace

CvxDeriveLink::CvxDeriveLink(CvxEntity* pTemplate, CvxEntity* pDerived)
    : CvxDerivedFromLink(pTemplate != nullptr ? pTemplate->EntityID() : CvxEntityID()),
      CvxDerivedByLink(pDerived != nullptr ? pDerived->EntityID() : CvxEntityID()), m_pTemplate(pTemplate),
      m_pDerived(pDerived)
{
}

CvxDeriveLink::CvxDeriveLink(const CvxEntityID& idTemplate, const CvxEntityID& idDerived)
    : CvxDerivedFromLink(idTemplate), CvxDerivedByLink(idDerived), m_pTemplate(idTemplate.pEntity()),
      m_pDerived(idDerived.pEntity())
{
}

CvxRenumber::CvxRenumber() = default;
CvxRenumber::~CvxRenumber() = default;

int32_t CvxRenumber::FindPair(int32_t idFrom, EvxKind kind) const
{
    if (const CvxIDIndex* pIndex = m_apPairIndex[kind].get())
        return pIndex->Find(idFrom);
    return FindFirst(m_aPairs[kind], [idFrom](const SvxIDPair& pair) { return pair.idFrom == idFrom; });
}

bool CvxRenumber::IsListedUnmapped(int32_t id, EvxKind kind) const
{
    if (const CvxIDIndex* pIndex = m_apReferencedIndex[kind].get())
        return pIndex->Find(id) >= 0;
    return FindFirst(m_aReferenced[kind], [id](int32_t idListed) { return idListed == id; }) >= 0;
}

void CvxRenumber::NoteReferenced(int32_t id, EvxKind kind, bool fMapping) const
{
    CvxDynArray<int32_t, 5>& referenced = m_aReferenced[kind];
    const int32_t i = referenced.Count();
    referenced[i] = id;
    // The index of the list need not hold the IDs that get a mapping: every mapped ID is on the list.
    std::unique_ptr<CvxIDIndex>& pIndex = m_apReferencedIndex[kind];
    if (pIndex != nullptr)
    {
        if (!fMapping)
            pIndex->Add(id, i);
    }
    else if (i + 1 > kLinearLimit)
    {
        pIndex = std::make_unique<CvxIDIndex>();
        for (int32_t j = 0; j <= i; ++j)
            pIndex->Add(referenced.At(j), j);
    }
}

int32_t CvxRenumber::RenumberID(int32_t idFrom, int32_t& idTo, EvxKind kind) const
{
    const int32_t iPair = FindPair(idFrom, kind);
    if (iPair >= 0)
    {
        idTo = m_aPairs[kind].At(iPair).idTo;
        return 1;
    }
    if (!IsListedUnmapped(idFrom, kind))
        NoteReferenced(idFrom, kind, false);
    idTo = idFrom;
    return 0;
}

void CvxRenumber::AddID(int32_t idFrom, int32_t idTo, EvxKind kind)
{
    // As a look-up that finds no mapping, then the mapping.
    if (FindPair(idFrom, kind) >= 0)
        return;
    if (!IsListedUnmapped(idFrom, kind))
        NoteReferenced(idFrom, kind, true);
    CvxDynArray<SvxIDPair, 5>& pairs = m_aPairs[kind];
    const int32_t i = pairs.Count();
    pairs[i] = SvxIDPair{idFrom, idTo};
    std::unique_ptr<CvxIDIndex>& pIndex = m_apPairIndex[kind];
    if (pIndex != nullptr)
        pIndex->Add(idFrom, i);
    else if (i + 1 > kLinearLimit)
    {
        pIndex = std::make_unique<CvxIDIndex>();
        for (int32_t j = 0; j <= i; ++j)
            pIndex->Add(pairs.At(j).idFrom, j);
    }
}

int32_t CvxRenumber::ReferencedID(int32_t id, EvxKind kind) const
{
    return FindPair(id, kind) >= 0 || IsListedUnmapped(id, kind) ? 1 : 0;
}

} // namespace Quillomere
