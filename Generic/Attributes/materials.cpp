// Materials: the material table that turns a facet's material index into a material entity and a base colour,
// the surface values of a material, and its maps (images named by attribute ID).
#include "Attributes/materials.h"

#include "Core/model/propconverters.h"
#include "Core/model/world.h"

namespace Quillomere
{

namespace
{

constexpr int32_t kEntityRef = evxPropEntityRef; // 13

constexpr SvxPropertyEntry kMaterialEntryProperties[] = {
    {"ID", 3, PropType::kInt, evxUsageAllButNotSaved, 1},
    {"Entity", 4, kEntityRef, evxUsageNotSaved, 1},
    {"Color", 5, PropType::kInt, evxUsageAll, 1},
};

constexpr SvxPropertyEntry kMaterialReferenceProperties[] = {
    kPropertyName,
    kPropertyEntity,
    {"NumMaterials", 1, PropType::kInt, evxUsageNotSaved, 1},
    {"Material", 2, PropType::kGroupArray, evxUsageAll, 0, {}, kMaterialEntryProperties},
};

// An attribute ID through the renumber map. 0 names nothing, so it is neither translated nor recorded as
// looked up.
void RenumberAttributeID(const CvxRenumber& renumber, int32_t& id)
{
    if (id == 0)
        return;
    int32_t idTo = id;
    renumber.RenumberAttributeID(id, idTo);
    id = idTo;
}

} // namespace

template <>
struct TvxPropertyRows<CvxAttrMaterialSurface>
{
    using C = CvxAttrMaterialSurface;
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"SpecularColor", 1, PropType::kInt, evxUsageAll, 1, Bind<C, &C::m_iSpecularColor>()},
        {"EmissiveColor", 2, PropType::kInt, evxUsageAll, 1, Bind<C, &C::m_iEmissiveColor>()},
        {"Shininess", 3, PropType::kFloat, evxUsageAll, 1, Bind<C, &C::m_fShininess>()},
        {"Transparency", 4, PropType::kFloat, evxUsageAll, 1, Bind<C, &C::m_fTransparency>()},
        {"TransMode", 5, PropType::kInt, evxUsageAll, 1, Bind<C, &C::m_iTransMode>()},
        {"AmbientIntensity", 6, PropType::kFloat, evxUsageAll, 1, Bind<C, &C::m_fAmbientIntensity>()},
        {"RenderMode", 7, PropType::kInt, evxUsageAll, 1, Bind<C, &C::m_iRenderMode>()},
    };
};

// The maps are named by attribute ID (IDs 1 to 5) and shown as references into the attribute's world (IDs 6
// to 10); the switches store 1 for any value but 0.
template <>
struct TvxPropertyRows<CvxAttrMaterialMaps>
{
    using C = CvxAttrMaterialMaps;
    template <std::size_t k>
    static constexpr SvxPropertyBinding kID = Bind<C, TvxItem<k, TvxAsStored<int32_t>>, &C::m_aidMaps>();
    template <std::size_t k>
    static constexpr SvxPropertyBinding kMap = Bind<C, TvxItem<k, CvxInOwnWorld>, &C::m_aidMaps>();
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"ColorMapID", 1, PropType::kInt, evxUsageAllButNotSaved, 1, kID<C::evxColorMap>},
        {"BumpMapID", 2, PropType::kInt, evxUsageAllButNotSaved, 1, kID<C::evxBumpMap>},
        {"AlphaMapID", 3, PropType::kInt, evxUsageAllButNotSaved, 1, kID<C::evxAlphaMap>},
        {"ShinyMapID", 4, PropType::kInt, evxUsageAllButNotSaved, 1, kID<C::evxShinyMap>},
        {"ReflectionMapID", 5, PropType::kInt, evxUsageAllButNotSaved, 1, kID<C::evxReflectionMap>},
        {"ColorMap", 6, kEntityRef, evxUsageNotSaved, 1, kMap<C::evxColorMap>},
        {"BumpMap", 7, kEntityRef, evxUsageNotSaved, 1, kMap<C::evxBumpMap>},
        {"AlphaMap", 8, kEntityRef, evxUsageNotSaved, 1, kMap<C::evxAlphaMap>},
        {"ShinyMap", 9, kEntityRef, evxUsageNotSaved, 1, kMap<C::evxShinyMap>},
        {"ReflectionMap", 10, kEntityRef, evxUsageNotSaved, 1, kMap<C::evxReflectionMap>},
        {"ClampX", 11, PropType::kInt, evxUsageAll, 1, Bind<C, CvxAsSwitch, &C::m_iClampX>()},
        {"ClampY", 12, PropType::kInt, evxUsageAll, 1, Bind<C, CvxAsSwitch, &C::m_iClampY>()},
        {"ClampZ", 13, PropType::kInt, evxUsageAll, 1, Bind<C, CvxAsSwitch, &C::m_iClampZ>()},
        {"Filter", 14, PropType::kInt, evxUsageAll, 1, Bind<C, CvxAsSwitch, &C::m_iFilter>()},
        {"Modulate", 15, PropType::kInt, evxUsageAll, 1, Bind<C, CvxAsSwitch, &C::m_iModulate>()},
    };
};

const SvxAttributeTable CvxAttrMaterialReference::kTable{
    RegistryPaths::Narrow::kAttrMaterialMaterialRefStandard, "MaterialReference", "MatRef",
    kMaterialReferenceProperties};
const SvxImplementorEntry CvxAttrMaterialReference::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplMaterialMaterialRefStandard}};

const SvxAttributeTable CvxAttrMaterialSurface::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrMaterialSurface>::kRows>(
        RegistryPaths::Narrow::kAttrMaterialSurfaceStandard, "MaterialSurface", "Surface");
const SvxImplementorEntry CvxAttrMaterialSurface::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplMaterialSurfaceStandard}};

const SvxAttributeTable CvxAttrMaterialMaps::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrMaterialMaps>::kRows>(
        RegistryPaths::Narrow::kAttrMaterialMapsStandard, "MaterialMaps", "Maps");
const SvxImplementorEntry CvxAttrMaterialMaps::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplMaterialMapsStandard}};

// ---- the material table
// ----------------------------------------------------------------------------------------

void CvxAttrMaterialReference::Resize(int32_t n)
{
    n = CheckedCount(n, kPropNumMaterials, m_Type);
    const int32_t cOld = m_aTable.Count();
    m_aTable.SetCount(n);
    // The array keeps what a shrink left behind its count; a regrown entry must not bring it back.
    for (int32_t i = cOld; i < n; ++i)
        m_aTable.Data()[i] = SvxMaterialReference();
}

int32_t CvxAttrMaterialReference::BaseColor(int32_t iMaterial, CvxContextInterface*)
{
    const SvxMaterialReference* p = m_aTable.pAt(iMaterial);
    return p != nullptr ? p->Color : 0;
}

int32_t CvxAttrMaterialReference::Material(int32_t iMaterial, CvxContextInterface*)
{
    const SvxMaterialReference* p = m_aTable.pAt(iMaterial);
    return p != nullptr ? p->ID : 0;
}

void CvxAttrMaterialReference::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (pPath[0] == kPropNumMaterials)
    {
        pValue->SetInt(m_aTable.Count());
        return;
    }
    if (pPath[0] != kPropMaterial)
    {
        CvxAttribute::GetPropertyValue(pPath, pValue);
        return;
    }
    if (pPath[1] == -1)
    {
        pValue->SetInt(m_aTable.Count());
        return;
    }
    const SvxMaterialReference* p = m_aTable.pAt(pPath[1]);
    if (p == nullptr)
    {
        pValue->SetInt(0);
        return;
    }
    switch (pPath[2])
    {
    case kPropID:
        pValue->SetInt(p->ID);
        break;
    case kPropEntity:
        pValue->SetEntityID(CvxInOwnWorld::Get(*this, p->ID));
        break;
    case kPropColor:
        pValue->SetInt(p->Color);
        break;
    default:
        break;
    }
}

void CvxAttrMaterialReference::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    if (pPath[0] == kPropNumMaterials || (pPath[0] == kPropMaterial && pPath[1] == -1))
    {
        Resize(value.Int());
        return;
    }
    if (pPath[0] != kPropMaterial)
    {
        CvxAttribute::SetPropertyValue(pPath, value);
        return;
    }
    SvxMaterialReference* p = m_aTable.pAt(pPath[1]);
    if (p == nullptr)
        return;
    switch (pPath[2])
    {
    case kPropID:
        p->ID = value.Int();
        break;
    case kPropEntity:
        // Only the ID: a material lives in the table's own world.
        p->ID = value.EntityID().ID();
        break;
    case kPropColor:
        p->Color = value.Int();
        break;
    default:
        break;
    }
}

void CvxAttrMaterialReference::Renumber(const CvxRenumber& renumber)
{
    // The entities the table names change: whoever keeps a material built from it must rebuild.
    Change();
    CvxAttribute::Renumber(renumber);
    for (int32_t i = m_aTable.Count() - 1; i >= 0; --i)
        RenumberAttributeID(renumber, m_aTable.Data()[i].ID);
}

// ---- the maps
// ------------------------------------------------------------------------------------------------------

CvxAttribute* CvxAttrMaterialMaps::FindMapAttribute(EvxMap eMap) const
{
    const CvxWorld* pWorld = World();
    const int32_t id = m_aidMaps[eMap];
    return pWorld != nullptr && id != 0 ? pWorld->FindAttribute(id) : nullptr;
}

CvxEntity* CvxAttrMaterialMaps::FindMap(EvxMap eMap) const
{
    CvxAttribute* pAttribute = FindMapAttribute(eMap);
    if (pAttribute == nullptr)
        return nullptr;
    if (auto* pEntity = NodeCast<CvxEntity>(pAttribute))
        return pEntity;
    return pAttribute->Entity();
}

void CvxAttrMaterialMaps::Renumber(const CvxRenumber& renumber)
{
    Change();
    CvxAttribute::Renumber(renumber);
    for (int32_t& id : m_aidMaps)
        RenumberAttributeID(renumber, id);
}

} // namespace Quillomere
