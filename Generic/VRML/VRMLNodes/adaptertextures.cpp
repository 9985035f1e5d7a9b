// The adapter's Texture rule: an appearance's texture map and a copy of its texture transform attached to
// the material it names (or to the appearance itself, unlit), the transform's events watched.
#include "VRMLNodes/adapterrules.h"

#include "Core/interfaces/lightinterfaces.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/world.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include <mutex>
#include <unordered_set>
#include <vector>

namespace Quillomere
{

namespace AdapterRules
{

namespace
{

std::mutex s_texturesLock;
// The private symbols by which the events of an appearance's texture transform reach the adapter.
std::unordered_set<int32_t> s_textureTransformSymbols;

constexpr const char* kTextureTransformPath = RegistryPaths::Narrow::kAttrTransformTextureStandard2D;
constexpr const char* kTextureAttachments[] = {kMapsPath, kTextureTransformPath};

// The events of an appearance's texture transform, which the copy on its material follows.
struct SvxWatchedEvent
{
    const char16_t* pszEvent;
    EvxEventType type;
};
constexpr SvxWatchedEvent kTextureTransformEvents[] = {
    {u"center", evxSFVec2f}, {u"rotation", evxSFFloat}, {u"scale", evxSFVec2f}, {u"translation", evxSFVec2f}};

// The private symbol by which the event of an appearance's texture transform reaches the adapter, found or
// made; -1 when it cannot be.
int32_t TextureTransformSymbolID(const SvxWatchedEvent& watched)
{
    const int32_t idSymbol = SubNodeSymbolID(u"textureTransform", watched.pszEvent, watched.type);
    if (idSymbol < 0)
        return -1;
    const std::lock_guard<std::mutex> hold(s_texturesLock);
    s_textureTransformSymbols.insert(idSymbol);
    return idSymbol;
}

bool IsTextureTransformSymbol(int32_t idPrivate)
{
    const std::lock_guard<std::mutex> hold(s_texturesLock);
    return s_textureTransformSymbols.count(idPrivate) != 0;
}

// The material's colours and surface draw unlit whatever the lights: its surface says so, and its base
// colour is white, so that an RGB texture shows at its own colours and an intensity texture is modulated by
// the geometry's colours where it has them, by white where not. Its emissive white and specular black keep
// it white, without highlights, wherever it is lit all the same.
void MakeUnlitMaterial(CvxEntity& material)
{
    CvxSiblingAttribute colors(&material, kColorsPath, "NumColors", "Color[0]");
    CvxAttribute* pSurface = AttachmentOf(material, kSurfacePath);
    if (colors.CreateWhenMissing() == nullptr || pSurface == nullptr)
        return;
    constexpr int32_t kWhite = 0, kBlack = 1;
    WriteColor(colors, kWhite, CvxColor(1.0f, 1.0f, 1.0f));
    WriteColor(colors, kBlack, CvxColor(0.0f, 0.0f, 0.0f));
    WriteAt(*pSurface, kSurfacePath, u"EmissiveColor", CvxPropertyValueInt(kWhite));
    WriteAt(*pSurface, kSurfacePath, u"SpecularColor", CvxPropertyValueInt(kBlack));
    WriteAt(*pSurface, kSurfacePath, u"RenderMode", CvxPropertyValueInt(kMtlRenderModeUnlit));
}

// A Material node's RGB or RGBA texture is its diffuse colour, in place of the node's diffuse colour and of
// the geometry's colours; an intensity texture is modulated by them still.
void MakeTextureDiffuseMaterial(CvxEntity& material)
{
    CvxAttribute* pSurface = AttachmentOf(material, kSurfacePath);
    if (pSurface != nullptr &&
        ReadInt(*pSurface, kSurfacePath, u"RenderMode") != kMtlRenderModeTextureDiffuse)
        WriteAt(*pSurface, kSurfacePath, u"RenderMode", CvxPropertyValueInt(kMtlRenderModeTextureDiffuse));
}

// The maps name the texture's colour map; a texture that does not repeat in a direction is clamped in it.
void WriteMaps(CvxAttribute& maps, const CvxAttribute& map, CvxEntity& texture)
{
    CvxAttrEventInfo* pTable = EventsOf(&texture);
    WriteAt(maps, kMapsPath, u"ColorMapID", CvxPropertyValueInt(map.AttributeID().ID()));
    WriteAt(maps, kMapsPath, u"ClampX",
            CvxPropertyValueInt(EventValue<SvxVRMLSFBool>(pTable, u"repeatS").m_value != 0 ? 0 : 1));
    WriteAt(maps, kMapsPath, u"ClampY",
            CvxPropertyValueInt(EventValue<SvxVRMLSFBool>(pTable, u"repeatT").m_value != 0 ? 0 : 1));
}

// The texture transform node's fields as its events hold them now, converted by the node's own rules into
// the texture transform of the material (reading the events, not the node's attribute, which the node's own
// adapter may not have written yet when a value reaches both).
void CopyTextureTransform(CvxEntity& material, CvxEntity& transformNode, const SvxVRMLNodeEntry& node)
{
    CvxAttrEventInfo* pTable = EventsOf(&transformNode);
    for (const SvxVRMLFieldEntry& field : node.fields)
    {
        if (RuleOf(field) == EvxAdapterRule::None)
            continue;
        if (field.type == evxSFVec2f)
        {
            const SvxVRMLSFVec2F value = EventValue<SvxVRMLSFVec2F>(pTable, field.pszName);
            ApplyConversion(node, field, material, &value, pTable);
        }
        else if (field.type == evxSFFloat)
        {
            const SvxVRMLSFFloat value = EventValue<SvxVRMLSFFloat>(pTable, field.pszName);
            ApplyConversion(node, field, material, &value, pTable);
        }
    }
}

} // namespace

void AcquireTextureTransformSymbols()
{
    for (const SvxWatchedEvent& watched : kTextureTransformEvents)
        TextureTransformSymbolID(watched);
}

void ForgetTextureTransformSymbols()
{
    const std::lock_guard<std::mutex> hold(s_texturesLock);
    s_textureTransformSymbols.clear();
}

bool IsTextureTransformEvent(int32_t idPrivate)
{
    return IsTextureTransformSymbol(idPrivate);
}

} // namespace AdapterRules

using namespace AdapterRules;

void CvxAttrVRMLAdapter::WatchTextureTransform(CvxEntity* pTransformNode)
{
    CvxEntity* pOwner = Entity();
    CvxWorld* pWorld = pOwner->World();
    const int32_t idNew = pTransformNode != nullptr ? pTransformNode->ID() : 0;
    if (m_idTransformWatched != idNew)
        if (CvxAttrEventInfo* pOld = EventsOf(pWorld->FindEntity(m_idTransformWatched)))
            for (const SvxWatchedEvent& watched : kTextureTransformEvents)
                if (CvxVRMLEvent* pEvent = pOld->FindEvent(CvxConstantString(watched.pszEvent)))
                    pEvent->DeleteDestination(pOwner->ID(), TextureTransformSymbolID(watched));
    m_idTransformWatched = idNew;
    // Also when it is the one watched already: a copy may watch a node that was not copied with it.
    if (CvxAttrEventInfo* pNew = EventsOf(pTransformNode))
        for (const SvxWatchedEvent& watched : kTextureTransformEvents)
        {
            CvxVRMLEvent* pEvent = pNew->FindEvent(CvxConstantString(watched.pszEvent));
            const int32_t idSymbol = TextureTransformSymbolID(watched);
            if (pEvent != nullptr && pEvent->EventType() == watched.type && idSymbol >= 0)
                SendsTo(*pEvent, pOwner->ID(), idSymbol);
        }
}

void CvxAttrVRMLAdapter::AttachTexture()
{
    CvxEntity* pOwner = Entity();
    CvxWorld* pWorld = pOwner != nullptr ? pOwner->World() : nullptr;
    CvxAttrEventInfo* pTable = NodeTable();
    if (pWorld == nullptr || pTable == nullptr)
        return;
    CvxEntity* pMaterial = StandIn(EventValue<SvxVRMLSFNode>(pTable, u"material").pEntity());
    CvxEntity* pTexture = StandIn(EventValue<SvxVRMLSFNode>(pTable, u"texture").pEntity());
    const SvxVRMLNodeEntry* pTextureEntry = NodeEntryOf(pTexture, evxVRMLKindTexture);
    const CvxAttributeDescription* pMapDescription = nullptr;
    CvxAttribute* pMap =
        pTextureEntry != nullptr ? NodeAttribute(*pTextureEntry, 0, *pTexture, pMapDescription) : nullptr;
    CvxEntity* pTransformNode = StandIn(EventValue<SvxVRMLSFNode>(pTable, u"textureTransform").pEntity());
    const SvxVRMLNodeEntry* pTransformEntry = NodeEntryOf(pTransformNode, evxVRMLKindTextureTransform);
    WatchTextureTransform(pTransformEntry != nullptr ? pTransformNode : nullptr);
    // The appearance holds its nodes as children, as a Shape holds its appearance and geometry: the tree
    // then carries them wherever the world's tree goes (a scene file written, a sub-world merged into the
    // world of its Inline), and the material table's entry keeps naming a node of its world.
    std::vector<CvxEntity*> apParts;
    for (CvxEntity* pPart : {pMaterial, pTexture, pTransformNode})
        if (pPart != nullptr)
            apParts.push_back(pPart);
    ApplyChildren(EvxAdapterRule::ChildSlot, *pOwner, apParts);
    // Without a material the appearance draws unlit: with a texture it is itself the material that shows
    // the texture at its own colours (the Shape's material table names it so).
    if (pMaterial == nullptr && pTexture != nullptr)
    {
        pMaterial = pOwner;
        MakeUnlitMaterial(*pOwner);
    }
    else if (NodeEntryOf(pMaterial, evxVRMLKindMaterial) != nullptr)
        MakeTextureDiffuseMaterial(*pMaterial);
    const int32_t idMaterial = pMaterial != nullptr ? pMaterial->ID() : 0;
    const bool afSources[] = {pMap != nullptr, pTransformEntry != nullptr};
    CvxEntity* pOld = m_idTextured != 0 ? pWorld->FindEntity(m_idTextured) : nullptr;
    for (size_t i = 0; i < m_aTextureMade.size(); ++i)
        if (idMaterial != m_idTextured || !afSources[i])
            DeleteAttachment(pOld, kTextureAttachments[i], m_aTextureMade[i]);
    m_idTextured = idMaterial;
    if (pMaterial == nullptr)
        return;
    for (size_t i = 0; i < m_aTextureMade.size(); ++i)
    {
        if (!afSources[i])
            continue;
        const bool fMade = m_aTextureMade[i].id.IsNull();
        CvxAttribute* pAttached = AttachmentOf(*pMaterial, kTextureAttachments[i]);
        if (pAttached == nullptr)
            continue;
        if (i == 0)
            WriteMaps(*pAttached, *pMap, *pTexture);
        else
            CopyTextureTransform(*pMaterial, *pTransformNode, *pTransformEntry);
        if (fMade || pAttached->AttributeID() == m_aTextureMade[i].id)
            m_aTextureMade[i].Remember(*pAttached);
    }
}

} // namespace Quillomere
