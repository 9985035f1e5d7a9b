// The facets attribute: the O and I lists of polygon facets of a piece of geometry.
#include "Attributes/facets.h"
#include "Core/model/registrypaths.h"

#include <utility>

namespace Quillomere
{

namespace
{

using namespace PropType;

constexpr SvxPropertyEntry kFacetProperties[] = {
    {"NumVertices", CvxAttrFacets::kPropNumVertices, kInt, evxUsageNotSaved, 1},
    {"Material", CvxAttrFacets::kPropMaterial, kInt, evxUsageAll, 1},
    {"ActivationTag", CvxAttrFacets::kPropActivationTag, kInt, evxUsageAll, 1},
    {"VertexNum", CvxAttrFacets::kPropVertexNum, kIntArray, evxUsageAll, 0},
    {"NormalNum", CvxAttrFacets::kPropNormalNum, kIntArray, evxUsageAll, 0},
    {"TexcoordNum", CvxAttrFacets::kPropTexcoordNum, kIntArray, evxUsageAll, 0},
    {"ColorNum", CvxAttrFacets::kPropColorNum, kIntArray, evxUsageAll, 0},
};

constexpr SvxPropertyEntry kFacetsProperties[] = {
    kPropertyName,
    kPropertyEntity,
    {"NumOFacets", CvxAttrFacets::kPropNumOFacets, kInt, evxUsageNotSaved, 1},
    {"OFacet", CvxAttrFacets::kPropOFacet, kGroupArray, evxUsageAll, 0, {}, kFacetProperties},
    {"NumIFacets", CvxAttrFacets::kPropNumIFacets, kInt, evxUsageNotSaved, 1},
    {"IFacet", CvxAttrFacets::kPropIFacet, kGroupArray, evxUsageAll, 0, {}, kFacetProperties},
};

// The normal, texture-coordinate or colour list that a sub-property names.
CvxFacet::CvxIndexList& OptionalList(CvxFacet& facet, int32_t idSub)
{
    return idSub == CvxAttrFacets::kPropNormalNum     ? facet.aiNormalList()
           : idSub == CvxAttrFacets::kPropTexcoordNum ? facet.aiTexCoordList()
                                                      : facet.aiColorList();
}

const int32_t* First(const CvxFacet::CvxIndexList& ai) noexcept
{
    return ai.Count() > 0 ? ai.Data() : nullptr;
}

} // namespace

const SvxAttributeTable CvxAttrFacets::kTable{RegistryPaths::Narrow::kAttrGeometryFacetsStandard, "Facets",
                                              "Facets", kFacetsProperties};
const SvxImplementorEntry CvxAttrFacets::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplGeometryFacetsStandard}};

CvxAttrFacets::CvxAttrFacets(CvxEntity* pEntity) : TvxAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrFacets::CvxAttrFacets(CvxEntity* pEntity, const CvxFacet* pafacO, int32_t cO, const CvxFacet* pafacI,
                             int32_t cI)
    : TvxAttribute(pEntity)
{
    CopyIn(m_afacO, pafacO, cO);
    CopyIn(m_afacI, pafacI, cI);
    LinkToEntity();
}

CvxAttrFacets::CvxAttrFacets(const CvxAttrFacets& a) : TvxAttribute(a)
{
    CopyIn(m_afacI, a.m_afacI.Data(), a.m_afacI.Count());
    CopyIn(m_afacO, a.m_afacO.Data(), a.m_afacO.Count());
}

void CvxAttrFacets::CopyIn(CvxContiguousArray<CvxFacet>& afac, const CvxFacet* pafac, int32_t n)
{
    if (pafac == nullptr || n < 0)
        n = 0;
    // Built apart first: the source may be the list itself.
    CvxContiguousArray<CvxFacet> afacNew;
    afacNew.SetCount(n);
    for (int32_t i = 0; i < n; ++i)
    {
        afacNew.Data()[i] = pafac[i];
        afacNew.Data()[i].SetpattfContainer(this);
    }
    afac = std::move(afacNew);
}

void CvxAttrFacets::Resize(CvxContiguousArray<CvxFacet>& afac, int32_t n)
{
    const int32_t cOld = afac.Count();
    afac.SetCount(n);
    // Facets beyond the old count may be ones the list held before it shrank.
    for (int32_t i = cOld; i < n; ++i)
        afac.Data()[i] = CvxFacet();
}

CvxContiguousArray<CvxFacet>& CvxAttrFacets::ChangeFacets(int32_t iKind)
{
    Change();
    return List(iKind);
}

void CvxAttrFacets::SetFacets(int32_t iKind, const CvxFacet* pafac, int32_t n)
{
    Change();
    CopyIn(List(iKind), pafac,
           CheckedCount(n, iKind == CvxFacetInterface::kIFacets ? kPropIFacet : kPropOFacet, m_Type));
}

// ---- properties -------------------------------------------------------------------------------------------

void CvxAttrFacets::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case kPropNumOFacets:
        pValue->SetInt(m_afacO.Count());
        return;
    case kPropNumIFacets:
        pValue->SetInt(m_afacI.Count());
        return;
    case kPropOFacet:
        GetFacetValue(m_afacO, pPath + 1, pValue);
        return;
    case kPropIFacet:
        GetFacetValue(m_afacI, pPath + 1, pValue);
        return;
    default:
        CvxAttribute::GetPropertyValue(pPath, pValue);
    }
}

void CvxAttrFacets::GetFacetValue(CvxContiguousArray<CvxFacet>& afac, const int32_t* pPath,
                                  CvxPropertyValue* pValue)
{
    if (pPath[0] == -1)
    {
        pValue->SetInt(afac.Count());
        return;
    }
    CvxFacet* pfac = afac.pAt(pPath[0]);
    if (pfac == nullptr)
        return;
    const int32_t idSub = pPath[1];
    switch (idSub)
    {
    case kPropNumVertices:
        pValue->SetInt(pfac->cVertices());
        return;
    case kPropMaterial:
        pValue->SetInt(pfac->iMaterialRef());
        return;
    case kPropActivationTag:
        pValue->SetInt(pfac->iActivationTag());
        return;
    case kPropVertexNum:
    case kPropNormalNum:
    case kPropTexcoordNum:
    case kPropColorNum:
    {
        const CvxFacet::CvxIndexList& ai =
            idSub == kPropVertexNum ? pfac->aiVertexList() : OptionalList(*pfac, idSub);
        const int32_t e = pPath[2];
        if (e == -1)
            pValue->SetInt(ai.Count());
        else if (e >= 0)
        {
            // An entry past the end reads as 0 and leaves the list as it is.
            const int32_t* p = ai.pAt(e);
            pValue->SetInt(p != nullptr ? *p : 0);
        }
        return;
    }
    default:
        return;
    }
}

void CvxAttrFacets::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    switch (pPath[0])
    {
    case kPropNumOFacets:
        Resize(m_afacO, CheckedCount(value.Int(), pPath[0], m_Type));
        return;
    case kPropNumIFacets:
        Resize(m_afacI, CheckedCount(value.Int(), pPath[0], m_Type));
        return;
    case kPropOFacet:
        SetFacetValue(m_afacO, pPath, value);
        return;
    case kPropIFacet:
        SetFacetValue(m_afacI, pPath, value);
        return;
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
    }
}

void CvxAttrFacets::SetFacetValue(CvxContiguousArray<CvxFacet>& afac, const int32_t* pPath,
                                  const CvxPropertyValue& value)
{
    if (pPath[1] == -1)
    {
        Resize(afac, CheckedCount(value.Int(), pPath[0], m_Type));
        return;
    }
    CvxFacet* pfac = afac.pAt(pPath[1]);
    if (pfac == nullptr)
        return;
    // Only array sub-properties have an element index in their path.
    const int32_t idSub = pPath[2];
    switch (idSub)
    {
    case kPropNumVertices:
        pfac->SetcVertices(CheckedCount(value.Int(), idSub, m_Type));
        return;
    case kPropMaterial:
        pfac->SetiMaterialRef(value.Int());
        return;
    case kPropActivationTag:
        pfac->SetiActivationTag(value.Int());
        return;
    case kPropVertexNum:
    {
        const int32_t e = pPath[3];
        if (e == -1)
            pfac->SetcVertices(CheckedCount(value.Int(), idSub, m_Type));
        else if (int32_t* p = pfac->aiVertexList().pAt(e))
            *p = value.Int();
        // An entry at or past the vertex count is refused: the count is set first, then the entries.
        return;
    }
    case kPropNormalNum:
    case kPropTexcoordNum:
    case kPropColorNum:
    {
        const int32_t e = pPath[3];
        CvxFacet::CvxIndexList& ai = OptionalList(*pfac, idSub);
        if (e == -1)
        {
            const int32_t n = CheckedCount(value.Int(), idSub, m_Type);
            if (ai.Count() == 0)
                ai.SetCount(n);
            pfac->SetcVertices(n);
        }
        else if (e >= 0 && e < pfac->cVertices())
        {
            // A list that was never written gets one entry per vertex before its first entry is set.
            if (ai.Count() == 0)
                ai.SetCount(pfac->cVertices());
            ai.Data()[e] = value.Int();
        }
        return;
    }
    default:
        return;
    }
}

// ---- CvxFacetInterface ------------------------------------------------------------------------------------

int32_t CvxAttrFacets::NumFacets(int32_t iKind, CvxContextInterface*)
{
    return List(iKind).Count();
}

int32_t CvxAttrFacets::NumVertices(int32_t h, int32_t iKind, CvxContextInterface*)
{
    const CvxFacet* p = pFacet(h, iKind);
    return p != nullptr ? p->cVertices() : 0;
}

const int32_t* CvxAttrFacets::GetVertices(int32_t h, int32_t iKind, CvxContextInterface*)
{
    const CvxFacet* p = pFacet(h, iKind);
    return p != nullptr ? First(p->aiVertexList()) : nullptr;
}

const int32_t* CvxAttrFacets::GetNormals(int32_t h, int32_t iKind, CvxContextInterface*)
{
    const CvxFacet* p = pFacet(h, iKind);
    return p != nullptr ? First(p->aiNormalList()) : nullptr;
}

const int32_t* CvxAttrFacets::GetTexCoords(int32_t h, int32_t iKind, CvxContextInterface*)
{
    const CvxFacet* p = pFacet(h, iKind);
    return p != nullptr ? First(p->aiTexCoordList()) : nullptr;
}

const int32_t* CvxAttrFacets::GetColors(int32_t h, int32_t iKind, CvxContextInterface*)
{
    const CvxFacet* p = pFacet(h, iKind);
    return p != nullptr ? First(p->aiColorList()) : nullptr;
}

int32_t CvxAttrFacets::MaterialRef(int32_t h, int32_t iKind, CvxContextInterface*)
{
    const CvxFacet* p = pFacet(h, iKind);
    return p != nullptr ? p->iMaterialRef() : 0;
}

int32_t CvxAttrFacets::ActivationTag(int32_t h, int32_t iKind, CvxContextInterface*)
{
    const CvxFacet* p = pFacet(h, iKind);
    return p != nullptr ? p->iActivationTag() : 0;
}

const CvxContiguousArray<CvxFacet>& CvxAttrFacets::Facets(int32_t iKind, CvxContextInterface*)
{
    return List(iKind);
}

// The I and O forms are the kind forms with their list fixed.
namespace
{
constexpr int32_t kI = CvxFacetInterface::kIFacets;
constexpr int32_t kO = 0;
} // namespace

int32_t CvxAttrFacets::NumIFacets(CvxContextInterface* c)
{
    return NumFacets(kI, c);
}
int32_t CvxAttrFacets::NumIVertices(int32_t h, CvxContextInterface* c)
{
    return NumVertices(h, kI, c);
}
const int32_t* CvxAttrFacets::IVertices(int32_t h, CvxContextInterface* c)
{
    return GetVertices(h, kI, c);
}
const int32_t* CvxAttrFacets::INormals(int32_t h, CvxContextInterface* c)
{
    return GetNormals(h, kI, c);
}
const int32_t* CvxAttrFacets::ITexCoords(int32_t h, CvxContextInterface* c)
{
    return GetTexCoords(h, kI, c);
}
const int32_t* CvxAttrFacets::IColors(int32_t h, CvxContextInterface* c)
{
    return GetColors(h, kI, c);
}
int32_t CvxAttrFacets::IMaterialRef(int32_t h, CvxContextInterface* c)
{
    return MaterialRef(h, kI, c);
}
int32_t CvxAttrFacets::IActivationTag(int32_t h, CvxContextInterface* c)
{
    return ActivationTag(h, kI, c);
}
const CvxContiguousArray<CvxFacet>& CvxAttrFacets::IFacets(CvxContextInterface* c)
{
    return Facets(kI, c);
}
int32_t CvxAttrFacets::NumOFacets(CvxContextInterface* c)
{
    return NumFacets(kO, c);
}
int32_t CvxAttrFacets::NumOVertices(int32_t h, CvxContextInterface* c)
{
    return NumVertices(h, kO, c);
}
const int32_t* CvxAttrFacets::OVertices(int32_t h, CvxContextInterface* c)
{
    return GetVertices(h, kO, c);
}
const int32_t* CvxAttrFacets::ONormals(int32_t h, CvxContextInterface* c)
{
    return GetNormals(h, kO, c);
}
const int32_t* CvxAttrFacets::OTexCoords(int32_t h, CvxContextInterface* c)
{
    return GetTexCoords(h, kO, c);
}
const int32_t* CvxAttrFacets::OColors(int32_t h, CvxContextInterface* c)
{
    return GetColors(h, kO, c);
}
int32_t CvxAttrFacets::OMaterialRef(int32_t h, CvxContextInterface* c)
{
    return MaterialRef(h, kO, c);
}
int32_t CvxAttrFacets::OActivationTag(int32_t h, CvxContextInterface* c)
{
    return ActivationTag(h, kO, c);
}
const CvxContiguousArray<CvxFacet>& CvxAttrFacets::OFacets(CvxContextInterface* c)
{
    return Facets(kO, c);
}

} // namespace Quillomere
