// The registration, warnings and vertex access that the VRML facet nodes share.
#include "VRMLNodes/facetnode.h"

#include "VRMLNodes/vrmlevent.h"

#include "Core/model/arrayproperty.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/registrypaths.h"
#include "Core/model/sibling.h"

#include <cmath>
#include <string>

namespace Quillomere
{

namespace
{

constexpr const char16_t* kEvaluateSignature = u"(T)v";

} // namespace

CvxString strFacetNodeDescriptionPath(const SvxFacetNodeTable& table)
{
    return CvxString(RegistryPaths::kAttrGeometryPrefix) + CvxString(table.pszWord);
}

CvxString strFacetNodeInterfacePath(const SvxFacetNodeTable& table)
{
    return CvxString(RegistryPaths::kImplGeometryFacetsPrefix) + CvxString(table.pszWord);
}

CvxString strFacetNodeEvaluateName(const SvxFacetNodeTable& table)
{
    return CvxString(table.pszWord) + CvxString(u"@Evaluate");
}

void RemoveFacetNodeDescription(const SvxFacetNodeTable& table)
{
    // The description goes first, so that no description is left pointing at the deleted entry.
    RemoveRegistryEntry<CvxAttributeDescription>(strFacetNodeDescriptionPath(table));
    RemoveRegistryEntry<CvxAttributeInterfaceBase>(strFacetNodeInterfacePath(table));
}

void RegisterFacetNodeEvaluate(const SvxFacetNodeTable& table, PvxNativeFunction pfnEvaluate)
{
    CvxExecutorState::RegisterFunction(pVRMLNodesModule(), strFacetNodeEvaluateName(table),
                                       CvxString(kEvaluateSignature), pfnEvaluate, nullptr);
}

void RemoveFacetNodeEvaluate(const SvxFacetNodeTable& table)
{
    CvxExecutorState::Remove(pVRMLNodesModule(), strFacetNodeEvaluateName(table),
                             CvxString(kEvaluateSignature), nullptr);
}

// ---- index lists ------------------------------------------------------------------------------------------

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
    const CvxSiblingAttribute vertices(pEntity, RegistryPaths::Narrow::kAttrGeometryVerticesSimple,
                                       "NumVertices", nullptr);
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
