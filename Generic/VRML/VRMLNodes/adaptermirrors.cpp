// The adapter's Mirror rule: a geometry node's coord, normal, texCoord and color sub-nodes, and a Shape's
// appearance's material, mirrored into siblings of the node, their events watched so the copy follows them.
#include "VRMLNodes/adapterrules.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include <array>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace Quillomere
{

namespace AdapterRules
{

namespace
{

std::mutex s_mirrorsLock;
// The symbol of each mirrored kind, found once (-1 until then): every value a watched sub-node sends asks
// for it.
std::array<int32_t, CvxAttrVRMLAdapter::kMirrorKinds> s_aidMirrorSymbols = {-1, -1, -1, -1, -1};
// The path of each mirrored kind's sibling element 0 on the sibling's description (by type ID, 0 until
// resolved): resolved once, not for every value a watched sub-node sends.
struct SvxMirrorPath
{
    int32_t idType = 0;
    CvxContiguousArray<int32_t> ids;
};
std::array<SvxMirrorPath, CvxAttrVRMLAdapter::kMirrorKinds> s_aMirrorPaths;
// Private symbol ID -> the mirrored sub-node kind whose watched event sends to it.
std::unordered_map<int32_t, int32_t> s_mirrorOfSymbol;

// What a node's sibling mirrors of a sub-node: the node's field, the sub-node's event, and the sibling's
// description with its count and its element 0 (a colour list's elements are colour components).
struct SvxMirrorEntry
{
    const char16_t* pszField;
    const char16_t* pszEvent;
    EvxEventType type;
    const char* pszSibling;
    const char* pszCount;
    const char* pszElement;
    // A second event of the sub-node that sends here too (null for none).
    const char16_t* pszAlsoEvent = nullptr;
};

constexpr SvxMirrorEntry kMirrors[CvxAttrVRMLAdapter::kMirrorKinds] = {
    {u"coord", u"point", evxMFVec3f, RegistryPaths::Narrow::kAttrGeometryVerticesSimple, "NumVertices",
     "Vertex[0]"},
    {u"normal", u"vector", evxMFVec3f, RegistryPaths::Narrow::kAttrGeometryNormalsSimple, "NumNormals",
     "Normal[0]"},
    {u"texCoord", u"point", evxMFVec2f, RegistryPaths::Narrow::kAttrGeometryTexCoordsSimple, "NumCoordinates",
     "TexCoord[0]"},
    {u"color", u"color", evxMFColor, kColorsPath, "NumColors", "Color[0]"},
    // The material table's entry 0 names the material; the Shape's geometry draws with it. An appearance
    // with a texture and no material is itself the material, unlit, that shows the texture.
    {u"appearance", u"material", evxSFNode, RegistryPaths::Narrow::kAttrMaterialMaterialRefStandard,
     "NumMaterials", "Material[0].ID", u"texture"},
};

// The mirrored kind of a node's field, or -1.
int32_t FindMirrorOfField(const SvxVRMLFieldEntry& field)
{
    for (int32_t i = 0; i < CvxAttrVRMLAdapter::kMirrorKinds; ++i)
        if (std::u16string_view(field.pszName) == kMirrors[i].pszField)
            return i;
    return -1;
}

// The watched event of a sub-node, or null.
CvxVRMLEvent* WatchedEvent(CvxEntity* pNode, const SvxMirrorEntry& m)
{
    return NodeEvent(pNode, m.pszEvent, m.type);
}

// The second watched event of a sub-node, of the first one's type, or null.
CvxVRMLEvent* AlsoWatchedEvent(CvxEntity* pNode, const SvxMirrorEntry& m)
{
    return NodeEvent(pNode, m.pszAlsoEvent, m.type);
}

// The path of the kind's sibling element 0 on the sibling's description, found once per description.
CvxContiguousArray<int32_t> ElementPath(const SvxMirrorEntry& m, const CvxAttribute& sibling)
{
    SvxMirrorPath& cached = s_aMirrorPaths[static_cast<size_t>(&m - kMirrors)];
    {
        const std::lock_guard<std::mutex> hold(s_mirrorsLock);
        if (cached.idType != 0 && cached.idType == sibling.Type())
            return cached.ids;
    }
    const auto* pDescription =
        dynamic_cast<const CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(m.pszSibling)));
    if (pDescription == nullptr)
        return {};
    CvxContiguousArray<int32_t> ids = PropertyPath(*pDescription, CvxString(m.pszElement));
    const std::lock_guard<std::mutex> hold(s_mirrorsLock);
    cached.idType = pDescription->ID();
    cached.ids = ids;
    return ids;
}

// Writes the sub-node event's value into the sibling: an array of vectors element by element (with the
// time of the value), colours as colour components, a node as its ID (the sub-node's own when the node is
// NULL and the sub-node's second event names one).
void WriteMirrored(CvxSiblingAttribute& sibling, const SvxMirrorEntry& m, CvxVRMLEvent& event,
                   CvxEntity* pSub)
{
    // The values keep the time at which the sub-node took them.
    const double dTime = event.LastTime();
    CvxAttribute* pAttribute = sibling.pAttribute();
    if (pAttribute == nullptr)
        return;
    if (m.type == evxMFColor)
    {
        CvxVRMLMFValue<SvxVRMLSFColor> value(kVRMLNoValue);
        event.GetValue(&value, VRMLValueSize(m.type));
        WriteColorList(sibling, value);
        return;
    }
    if (m.type == evxSFNode)
    {
        SvxVRMLSFNode id;
        event.GetValue(&id, VRMLValueSize(m.type));
        const CvxEntity* pNode = StandIn(id.pEntity());
        if (pNode == nullptr && m.pszAlsoEvent != nullptr &&
            EventValue<SvxVRMLSFNode>(EventsOf(pSub), m.pszAlsoEvent).pEntity() != nullptr)
            pNode = pSub;
        sibling.SetCount(pNode != nullptr ? 1 : 0);
        if (pNode != nullptr)
            sibling.SetElement(0, CvxPropertyValueInt(pNode->ID()));
        return;
    }
    CvxContiguousArray<int32_t> path = ElementPath(m, *pAttribute);
    if (m.type == evxMFVec2f)
    {
        CvxVRMLMFValue<SvxVRMLSFVec2F> value(kVRMLNoValue);
        event.GetValue(&value, VRMLValueSize(m.type));
        CvxVRMLMFValue<SvxVRMLSFVec2F>::SetTimedNativeArray(value, *pAttribute, path, dTime);
        return;
    }
    CvxVRMLMFValue<SvxVRMLSFVec3F> value(kVRMLNoValue);
    event.GetValue(&value, VRMLValueSize(m.type));
    CvxVRMLMFValue<SvxVRMLSFVec3F>::SetTimedNativeArray(value, *pAttribute, path, dTime);
}

} // namespace

// The private symbol by which the watched event of a sub-node reaches the adapter ("[adapter:" + field + "."
// + event + "]", with the event's signature), found or made; -1 when it cannot be.
int32_t SubNodeSymbolID(const char16_t* pszField, const char16_t* pszEvent, EvxEventType type)
{
    const CvxString strName = CvxString(u"[adapter:") + CvxString(pszField) + CvxString(u".") +
                              CvxString(pszEvent) + CvxString(u"]");
    const CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::CreateOrFind(
        strName, VRMLEventSignature(evxVRMLExposedField, type), nullptr, nullptr);
    return pSymbol != nullptr ? pSymbol->ID() : -1;
}

// The private symbol of a mirrored kind's watched event, found or made; -1 when it cannot be.
int32_t MirrorSymbolID(int32_t iMirror)
{
    {
        const std::lock_guard<std::mutex> hold(s_mirrorsLock);
        if (s_aidMirrorSymbols[iMirror] >= 0)
            return s_aidMirrorSymbols[iMirror];
    }
    const SvxMirrorEntry& m = kMirrors[iMirror];
    const int32_t idSymbol = SubNodeSymbolID(m.pszField, m.pszEvent, m.type);
    if (idSymbol < 0)
        return -1;
    const std::lock_guard<std::mutex> hold(s_mirrorsLock);
    s_mirrorOfSymbol.try_emplace(idSymbol, iMirror);
    s_aidMirrorSymbols[iMirror] = idSymbol;
    return idSymbol;
}

// The mirrored kind the symbol stands for, or -1.
int32_t MirrorOfSymbol(int32_t idPrivate)
{
    const std::lock_guard<std::mutex> hold(s_mirrorsLock);
    const auto it = s_mirrorOfSymbol.find(idPrivate);
    return it != s_mirrorOfSymbol.end() ? it->second : -1;
}

// Looked up once per field of the node table, as the rules are.
int32_t MirrorOfField(const SvxVRMLFieldEntry& field)
{
    static const std::unordered_map<const SvxVRMLFieldEntry*, int32_t> s_mirrors = []
    {
        std::unordered_map<const SvxVRMLFieldEntry*, int32_t> mirrors;
        for (const SvxVRMLNodeEntry& entry : VRMLNodeTable())
            for (const SvxVRMLFieldEntry& f : entry.fields)
                mirrors.emplace(&f, FindMirrorOfField(f));
        return mirrors;
    }();
    const auto it = s_mirrors.find(&field);
    return it != s_mirrors.end() ? it->second : FindMirrorOfField(field);
}

void ForgetMirrorSymbols()
{
    const std::lock_guard<std::mutex> hold(s_mirrorsLock);
    s_mirrorOfSymbol.clear();
    s_aidMirrorSymbols.fill(-1);
    s_aMirrorPaths.fill({});
}

} // namespace AdapterRules

using namespace AdapterRules;

void CvxAttrVRMLAdapter::Mirror(int32_t iMirror)
{
    CvxEntity* pOwner = Entity();
    CvxWorld* pWorld = pOwner != nullptr ? pOwner->World() : nullptr;
    const SvxVRMLNodeEntry* pNode = NodeEntry(m_iKind);
    if (pWorld == nullptr || pNode == nullptr || iMirror < 0 || iMirror >= kMirrorKinds)
        return;
    const SvxMirrorEntry& m = kMirrors[iMirror];
    const int32_t idSymbol = MirrorSymbolID(iMirror);
    CvxEntity* pSub = StandIn(EventValue<SvxVRMLSFNode>(NodeTable(), m.pszField).pEntity());
    CvxVRMLEvent* pWatched = WatchedEvent(pSub, m);
    const int32_t idSub = pWatched != nullptr ? pSub->ID() : 0;
    // The old sub-node's event no longer sends here; the new one's does, once.
    if (m_aidWatched[iMirror] != idSub)
    {
        CvxEntity* pOldSub = pWorld->FindEntity(m_aidWatched[iMirror]);
        if (CvxVRMLEvent* pOld = WatchedEvent(pOldSub, m))
            pOld->DeleteDestination(pOwner->ID(), idSymbol);
        if (CvxVRMLEvent* pOld = AlsoWatchedEvent(pOldSub, m))
            pOld->DeleteDestination(pOwner->ID(), idSymbol);
        m_aidWatched[iMirror] = 0;
    }
    CvxSiblingAttribute sibling(pOwner, m.pszSibling, m.pszCount, m.pszElement);
    if (pWatched == nullptr)
    {
        if (CvxAttribute* pMade = sibling.pAttribute();
            pMade != nullptr && pMade->AttributeID() == m_aMade[iMirror].id)
        {
            CvxWriteLock lock(&pWorld->Lock());
            delete pMade;
            pOwner->FillIndexInfo();
        }
        m_aMade[iMirror] = {};
        return;
    }
    // Also when the sub-node is the one watched already: a copy of the node may watch a sub-node that was
    // not copied with it.
    if (idSymbol >= 0)
    {
        SendsTo(*pWatched, pOwner->ID(), idSymbol);
        if (CvxVRMLEvent* pAlso = AlsoWatchedEvent(pSub, m))
            SendsTo(*pAlso, pOwner->ID(), idSymbol);
    }
    m_aidWatched[iMirror] = idSub;
    const bool fMade = sibling.pAttribute() == nullptr;
    if (sibling.CreateWhenMissing() == nullptr)
        return;
    WriteMirrored(sibling, m, *pWatched, pSub);
    if (fMade || sibling.pAttribute()->AttributeID() == m_aMade[iMirror].id)
        m_aMade[iMirror].Remember(*sibling.pAttribute());
}

} // namespace Quillomere
