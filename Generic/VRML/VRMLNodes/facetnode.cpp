// The registration, warnings and vertex access that the VRML facet nodes share.
#include "VRMLNodes/facetnode.h"

#include "VRMLNodes/vrmlevent.h"

#include "Core/model/arrayproperty.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/sibling.h"

#include <cmath>
#include <string>

namespace Quillomere
{

namespace
{

CvxString strDescriptionPath(const SvxFacetNodeTable& table)
{
    return CvxString("Attributes/Geometry/") + CvxString(table.pszWord);
}

CvxString strInterfacePath(const SvxFacetNodeTable& table)
{
    return CvxString("AttrInterfaces/Geometry/Facets/") + CvxString(table.pszWord);
}

CvxString strEvaluateName(const SvxFacetNodeTable& table)
{
    return CvxString(table.pszWord) + CvxString("@Evaluate");
}

constexpr const char16_t* kEvaluateSignature = u"(T)v";

} // namespace

int32_t RegisterFacetNodeDescription(const SvxFacetNodeTable& table, PvxAttributeFactory pfnFactory,
                                     CvxAttributeInterface<CvxFacetInterface>::PvxFunctorFactory pfnFunctor,
                                     CvxAttributeInterface<CvxFacetInterface>::PvxCast pfnCast)
{
    const CvxString strWord(table.pszWord);
    // The registry owns the description from here; the description owns its properties. The description is
    // saved in its own right, so that a node whose attribute keeps no saved property (PointSet) keeps its
    // attribute in a scene file all the same.
    auto* pDescription = new CvxAttributeDescription(strDescriptionPath(table), strWord, strWord, evxUsageAll,
                                                     pfnFactory, pVRMLNodesModule(), nullptr);
    new CvxAttributeProperty(pDescription, CvxString("Name"), evxPropString, evxUsageNotSaved, kPropIDName,
                             1);
    new CvxAttributeProperty(pDescription, CvxString("Entity"), evxPropEntityRef | evxPropReadOnly,
                             evxUsageNotSaved, kPropIDEntity, 1);
    for (const SvxFacetNodeProperty& p : table.properties)
    {
        if (p.type == evxPropMethod)
            new CvxAttributeMethod(pDescription, CvxString(p.pszName), strEvaluateName(table));
        else
            new CvxAttributeProperty(pDescription, CvxString(p.pszName), p.type, p.usage, p.id, p.count);
    }
    const int32_t idType = pDescription->ID();
    auto* pEntry = new CvxAttributeInterface<CvxFacetInterface>(strInterfacePath(table), pVRMLNodesModule(),
                                                                nullptr, idType, pfnFunctor, pfnCast);
    pEntry->SetiOrder(0);
    pDescription->AddInterface(pEntry);
    return idType;
}

void RemoveFacetNodeDescription(const SvxFacetNodeTable& table)
{
    // The description goes first, so that no description is left pointing at the deleted entry.
    RemoveRegistryEntry<CvxAttributeDescription>(strDescriptionPath(table));
    RemoveRegistryEntry<CvxAttributeInterfaceBase>(strInterfacePath(table));
}

void RegisterFacetNodeEvaluate(const SvxFacetNodeTable& table, PvxNativeFunction pfnEvaluate)
{
    CvxExecutorState::RegisterFunction(pVRMLNodesModule(), strEvaluateName(table),
                                       CvxString(kEvaluateSignature), pfnEvaluate, nullptr);
}

void RemoveFacetNodeEvaluate(const SvxFacetNodeTable& table)
{
    CvxExecutorState::Remove(pVRMLNodesModule(), strEvaluateName(table), CvxString(kEvaluateSignature),
                             nullptr);
}

// ---- index lists ------------------------------------------------------------------------------------------

bool SvxIndexListProperty::Get(const int32_t* pPath, CvxPropertyValue* pValue) const
{
    if (pai == nullptr)
        return false;
    if (fCount)
        pValue->SetInt(pai->Count());
    else
        GetArrayElement(*pai, pPath[1], pValue);
    return true;
}

bool SvxIndexListProperty::Set(const int32_t* pPath, const CvxPropertyValue& value, int32_t idType) const
{
    if (pai == nullptr)
        return false;
    if (fCount)
        ResizeZeroed(*pai, CheckedCount(value.Int(), pPath[0], idType));
    else
        SetArrayElement(*pai, pPath[1], value, pPath[0], idType);
    return true;
}

bool MakeColorMaterials(CvxSiblingAttribute& materials, const CvxSiblingAttribute& colors,
                        SvxGeneratedSibling& made)
{
    if (colors.pAttribute() == nullptr)
        return false;
    if (materials.pAttribute() != nullptr && !made.IsOf(materials.pAttribute()))
        return false;
    if (materials.CreateWhenMissing() == nullptr)
        return false;
    const int32_t cColors = colors.Count();
    materials.SetCount(cColors);
    for (int32_t i = 0; i < cColors; ++i)
        materials.SetElement(i, CvxPropertyValueInt(i));
    made.Remember(*materials.pAttribute());
    return true;
}

// ---- warnings ---------------------------------------------------------------------------------------------

CvxBuildWarnings::~CvxBuildWarnings()
{
    if (m_cReported <= kMaxListed)
        return;
    if (CvxErrorInterface* pErrors = CvxCore::parcError())
    {
        const std::string text = std::string(m_pszNode) + ": " + std::to_string(m_cReported - kMaxListed) +
                                 " more dropped in the same build";
        pErrors->WriteError(0, kCode, CvxString(text.c_str()));
    }
}

void CvxBuildWarnings::Report(const char* pszWhat, int32_t iNumber, const char* pszWhy)
{
    if (++m_cReported > kMaxListed)
        return;
    if (CvxErrorInterface* pErrors = CvxCore::parcError())
    {
        const std::string text =
            std::string(m_pszNode) + ": " + pszWhat + " " + std::to_string(iNumber) + ": " + pszWhy;
        pErrors->WriteError(0, kCode, CvxString(text.c_str()));
    }
}

// ---- vertices ---------------------------------------------------------------------------------------------

SvxNodeVertices::SvxNodeVertices(CvxEntity* pEntity)
{
    const CvxSiblingAttribute vertices(pEntity, "Attributes/Geometry/Vertices/Simple", "NumVertices",
                                       nullptr);
    CvxVertexInterface* pInterface =
        CvxAttributeInterface<CvxVertexInterface>::Resolve(vertices.pAttribute());
    if (pInterface == nullptr)
        return;
    const CvxContiguousArray<CvxVector3D>& avec = pInterface->Vertices(nullptr);
    const int32_t cNamed = vertices.Count();
    pavec = avec.Data();
    c = cNamed < avec.Count() ? (cNamed > 0 ? cNamed : 0) : avec.Count();
}

bool SvxNodeVertices::IsUsable(int32_t i) const noexcept
{
    if (i < 0 || i >= c)
        return false;
    const CvxVector3D& v = pavec[i];
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

} // namespace Quillomere
