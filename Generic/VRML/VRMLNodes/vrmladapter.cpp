// The VRML adapter: its description and private symbols, and the dispatch of each value that reaches it to
// its field's rule (the rules themselves live in the adapter*.cpp family files); a node's completion applies
// them again, binding and refreshing included.
#include "VRMLNodes/vrmladapter.h"

#include "VRMLNodes/adapterrules.h"

#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"
#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/ownedsymbol.h"
#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlmodule.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Quillomere
{

using namespace AdapterRules;

namespace
{

constexpr const char16_t* kPath = kVRMLAdapterPath;
constexpr const char16_t* kExecutablePath = RegistryPaths::kImplExecutableVRMLAdapter;

CvxOwnedSymbol s_nodeComplete(u"_node_complete", u"()v");

// Private symbol ID -> the field name it stands for; the same name with the same signature is one symbol,
// whichever node type it belongs to.
std::mutex s_symbolsLock;
std::unordered_map<int32_t, std::u16string> s_fieldOfSymbol;
// (node type number, private symbol ID) -> the node type's field (null for none), found once by name: every
// value that reaches an adapter asks for it.
std::unordered_map<uint64_t, const SvxVRMLFieldEntry*> s_fieldOfNodeSymbol;

// The integer properties a node's completion writes again (first -1, then their value), for attributes
// that act on a change of the property alone: a Switch whose whichChoice came before its choices shows the
// chosen one so.
struct SvxRefreshEntry
{
    const char16_t* pszNode;
    int32_t iAttribute;
    const char16_t* pszProperty;
};

constexpr SvxRefreshEntry kRefreshes[] = {
    {u"Switch", 0, u"WhichChoice"},
};

// The node type numbers of a table's rows (each row names its node type in pszNode), found by name once: the
// rows are asked for on every value or completion.
template <const auto& aRows>
const std::vector<int32_t>& NodeNumbersOf()
{
    static const std::vector<int32_t> s_aiNodeTypes = []
    {
        std::vector<int32_t> ai;
        for (const auto& row : aRows)
        {
            const SvxVRMLNodeEntry* pEntry = FindVRMLNodeEntry(CvxString(row.pszNode));
            ai.push_back(pEntry != nullptr ? pEntry->iNumber : -1);
        }
        return ai;
    }();
    return s_aiNodeTypes;
}

// Whether row i of the table is of the node's type.
template <const auto& aRows>
bool IsRowOf(std::size_t i, const SvxVRMLNodeEntry& node)
{
    return NodeNumbersOf<aRows>()[i] == node.iNumber;
}

// Whether the refresh row is of the node's type.
bool IsRefreshOf(const SvxRefreshEntry& refresh, const SvxVRMLNodeEntry& node)
{
    return IsRowOf<kRefreshes>(static_cast<std::size_t>(&refresh - kRefreshes), node);
}

void Refresh(const SvxVRMLNodeEntry& node, CvxEntity& owner)
{
    for (const SvxRefreshEntry& refresh : kRefreshes)
    {
        if (!IsRefreshOf(refresh, node))
            continue;
        const CvxAttributeDescription* pDescription = nullptr;
        CvxAttribute* pAttribute = NodeAttribute(node, refresh.iAttribute, owner, pDescription);
        if (pAttribute == nullptr)
            continue;
        CvxContiguousArray<int32_t> ids;
        try
        {
            pDescription->GetPropertyValueID(ids, CvxConstantString(refresh.pszProperty));
            CvxPropertyValueInt value(0);
            pAttribute->GetPropertyValue(ids.Data(), &value);
            pAttribute->SetPropertyValue(ids.Data(), CvxPropertyValueInt(-1));
            pAttribute->SetPropertyValue(ids.Data(), value);
        }
        catch (const XvxPropertyValue&)
        {
        }
    }
}

// The binding stack of each bindable node type.
struct SvxBindingEntry
{
    const char16_t* pszNode;
    void (CvxVRMLBrowser::*pfnBind)(const CvxEntityID& idNode, double dTime, int32_t fBind);
};

constexpr SvxBindingEntry kBindings[] = {
    {u"Background", &CvxVRMLBrowser::BindBackground},
    {u"Fog", &CvxVRMLBrowser::BindFog},
    {u"NavigationInfo", &CvxVRMLBrowser::BindNavigation},
    {u"Viewpoint", &CvxVRMLBrowser::BindViewpoint},
};

// Binds or unbinds the node on the stack of its kind, at the time of the value.
void ApplyBind(const SvxVRMLNodeEntry& node, CvxEntity& owner, const void* pValue, double dTime)
{
    auto* pModule = dynamic_cast<CvxModuleVRMLNodes*>(pVRMLNodesModule());
    CvxVRMLBrowser* pBrowser = pModule != nullptr ? pModule->pBrowser() : nullptr;
    if (pBrowser == nullptr)
        return;
    const int32_t fBind = TransferredValue<SvxVRMLSFBool>(pValue).m_value != 0 ? 1 : 0;
    // A Viewpoint's, or a node's of a type without a stack of its own.
    auto pfnBind = &CvxVRMLBrowser::BindViewpoint;
    for (std::size_t i = 0; i < std::size(kBindings); ++i)
        if (IsRowOf<kBindings>(i, node))
            pfnBind = kBindings[i].pfnBind;
    (pBrowser->*pfnBind)(owner.EntityID(), dTime, fBind);
}

} // namespace

// The node type number picks the node's rules.
template <>
struct TvxPropertyRows<CvxAttrVRMLAdapter>
{
    using C = CvxAttrVRMLAdapter;
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"Kind", C::kPropIDKind, evxPropInt, evxUsageAll, 1, Bind<C, &C::m_iKind>()},
    };
};

const SvxAttributeTable CvxAttrVRMLAdapter::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrVRMLAdapter>::kRows>(RegistryPaths::Narrow::kAttrVRMLAdapter,
                                                               "VRMLAdapter", "VRMLAdapter");

CvxAttrVRMLAdapter::CvxAttrVRMLAdapter(CvxEntity* pEntity) : TvxNodeAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrVRMLAdapter::CvxAttrVRMLAdapter(const CvxAttrVRMLAdapter& a)
    : TvxNodeAttribute(a), m_iKind(a.m_iKind), m_aidWatched(a.m_aidWatched), m_idTextured(a.m_idTextured),
      m_idTransformWatched(a.m_idTransformWatched)
{
    for (int32_t i = 0; i < kMirrorKinds; ++i)
        m_aMade[i] = SvxGeneratedSibling::Inherit(a.m_aMade[i]);
    for (size_t i = 0; i < m_aTextureMade.size(); ++i)
        m_aTextureMade[i] = SvxGeneratedSibling::Inherit(a.m_aTextureMade[i]);
}

void CvxAttrVRMLAdapter::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    for (int32_t i = 0; i < kMirrorKinds; ++i)
    {
        if (m_aidWatched[i] != 0)
            renumber.RenumberAttributeID(m_aidWatched[i], m_aidWatched[i]);
        m_aMade[i].Renumber(renumber);
    }
    if (m_idTextured != 0)
        renumber.RenumberAttributeID(m_idTextured, m_idTextured);
    if (m_idTransformWatched != 0)
        renumber.RenumberAttributeID(m_idTransformWatched, m_idTransformWatched);
    for (SvxGeneratedSibling& made : m_aTextureMade)
        made.Renumber(renumber);
}

void CvxAttrVRMLAdapter::RegisterDescription()
{
    AddInterface<CvxExecutableInterface>(RegisterTable(pVRMLNodesModule()), kExecutablePath);
}

void CvxAttrVRMLAdapter::RemoveDescription()
{
    RemoveNodeDescription(kPath, {kExecutablePath});
}

void CvxAttrVRMLAdapter::AcquireSymbols(CvxModule* pModule)
{
    s_nodeComplete.Acquire(pModule);
    for (int32_t i = 0; i < kMirrorKinds; ++i)
        MirrorSymbolID(i);
    AcquireTextureTransformSymbols();
    // Many nodes share a field ("children", "url"): its symbol is made, or found, once.
    std::vector<const SvxVRMLFieldEntry*> apDone;
    for (const SvxVRMLNodeEntry& node : VRMLNodeTable())
        for (const SvxVRMLFieldEntry& field : node.fields)
        {
            if (field.target != evxVRMLToAdapter)
                continue;
            const auto same = [&field](const SvxVRMLFieldEntry* p)
            {
                return p->kind == field.kind && p->type == field.type &&
                       std::u16string_view(p->pszName) == std::u16string_view(field.pszName);
            };
            if (std::find_if(apDone.begin(), apDone.end(), same) != apDone.end())
                continue;
            PrivateSymbolID(field);
            apDone.push_back(&field);
        }
}

void CvxAttrVRMLAdapter::ReleaseSymbols()
{
    s_nodeComplete.Release();
    const std::lock_guard<std::mutex> hold(s_symbolsLock);
    s_fieldOfSymbol.clear();
    s_fieldOfNodeSymbol.clear();
    ForgetMirrorSymbols();
    ForgetTextureTransformSymbols();
    ForgetRows();
}

void CvxAttrVRMLAdapter::ResolveRows(const SvxVRMLNodeEntry& node, CvxContiguousArray<CvxString>& astrFaults)
{
    AdapterRules::ResolveRows(node, astrFaults);
}

int32_t CvxAttrVRMLAdapter::PrivateSymbolID(const SvxVRMLFieldEntry& field)
{
    const CvxString strName = CvxString(u"[adapter:") + CvxString(field.pszName) + CvxString(u"]");
    const CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::CreateOrFind(
        strName, VRMLEventSignature(field.kind, field.type), nullptr, nullptr);
    if (pSymbol == nullptr)
        return -1;
    const std::lock_guard<std::mutex> hold(s_symbolsLock);
    s_fieldOfSymbol.try_emplace(pSymbol->ID(), field.pszName);
    return pSymbol->ID();
}

void CvxAttrVRMLAdapter::ConnectEvents(const SvxVRMLNodeEntry& node, CvxAttrEventInfo& table,
                                       CvxEntity& entity)
{
    for (const SvxVRMLFieldEntry& field : node.fields)
    {
        if (field.target != evxVRMLToAdapter)
            continue;
        CvxVRMLEvent* pEvent = table.FindEvent(CvxConstantString(field.pszName));
        const int32_t idPrivate = PrivateSymbolID(field);
        if (pEvent != nullptr && idPrivate >= 0)
            pEvent->AddDestination(entity.ID(), idPrivate);
    }
}

const SvxVRMLFieldEntry* CvxAttrVRMLAdapter::FieldOfSymbol(int32_t idPrivate) const
{
    const uint64_t uKey = uint64_t(uint32_t(m_iKind)) << 32 | uint32_t(idPrivate);
    std::u16string strName;
    {
        const std::lock_guard<std::mutex> hold(s_symbolsLock);
        if (const auto found = s_fieldOfNodeSymbol.find(uKey); found != s_fieldOfNodeSymbol.end())
            return found->second;
        const auto it = s_fieldOfSymbol.find(idPrivate);
        if (it == s_fieldOfSymbol.end())
            return nullptr;
        strName = it->second;
    }
    const SvxVRMLNodeEntry* pNode = NodeEntry(m_iKind);
    if (pNode == nullptr)
        return nullptr;
    const SvxVRMLFieldEntry* pField = nullptr;
    for (const SvxVRMLFieldEntry& field : pNode->fields)
        if (field.target == evxVRMLToAdapter && strName == field.pszName)
        {
            pField = &field;
            break;
        }
    const std::lock_guard<std::mutex> hold(s_symbolsLock);
    s_fieldOfNodeSymbol.try_emplace(uKey, pField);
    return pField;
}

void CvxAttrVRMLAdapter::Execute(int32_t idPublic, void* pValue, int32_t cSize, double dTime,
                                 CvxContextInterface*)
{
    if (s_nodeComplete.IsKnown() && idPublic == s_nodeComplete.ID())
    {
        ApplyNodeRules();
        return;
    }
    if (const SvxVRMLFieldEntry* pField = FieldOfSymbol(idPublic))
    {
        Apply(*pField, pValue, cSize, dTime);
        return;
    }
    if (IsTextureTransformEvent(idPublic))
    {
        AttachTexture();
        return;
    }
    // A watched sub-node took a value: the sibling mirrors whatever the node's field names now.
    if (const int32_t iMirror = MirrorOfSymbol(idPublic); iMirror >= 0)
        if (const SvxVRMLNodeEntry* pNode = NodeEntry(m_iKind); pNode != nullptr && Entity() != nullptr)
        {
            Mirror(iMirror);
            Evaluate(*pNode, *Entity());
        }
}

int32_t CvxAttrVRMLAdapter::Exists(int32_t idPublic, CvxContextInterface*)
{
    if (s_nodeComplete.IsKnown() && idPublic == s_nodeComplete.ID())
        return 1;
    return FieldOfSymbol(idPublic) != nullptr || MirrorOfSymbol(idPublic) >= 0 ||
                   IsTextureTransformEvent(idPublic)
               ? 1
               : 0;
}

CvxAttrEventInfo* CvxAttrVRMLAdapter::NodeTable() const
{
    return EventsOf(Entity());
}

void CvxAttrVRMLAdapter::Apply(const SvxVRMLFieldEntry& field, const void* pValue, int32_t cSize,
                               double dTime)
{
    CvxEntity* pOwner = Entity();
    const SvxVRMLNodeEntry* pNode = NodeEntry(m_iKind);
    if (pOwner == nullptr || pNode == nullptr || pValue == nullptr || cSize != VRMLValueSize(field.type))
        return;
    switch (const EvxAdapterRule rule = RuleOf(field))
    {
    case EvxAdapterRule::Children:
    case EvxAdapterRule::AddChildren:
    case EvxAdapterRule::RemoveChildren:
        ApplyChildren(rule, *pOwner, NodesOf(TransferredValue<CvxNodeList>(pValue)));
        return;
    case EvxAdapterRule::ChildSlot:
        // The event holds the new value already; the other slots' nodes keep their places.
        RelinkSlots(*pNode);
        if (const int32_t iMirror = MirrorOfField(field); iMirror >= 0)
            Mirror(iMirror);
        return;
    case EvxAdapterRule::Bind:
        ApplyBind(*pNode, *pOwner, pValue, dTime);
        return;
    case EvxAdapterRule::Texture:
        AttachTexture();
        return;
    case EvxAdapterRule::FontStyle:
        ApplyFontStyle(*pNode, false);
        return;
    case EvxAdapterRule::None:
        return;
    case EvxAdapterRule::Mirror:
        Mirror(MirrorOfField(field));
        break;
    case EvxAdapterRule::Place:
        break;
    default:
        ApplyConversion(*pNode, field, *pOwner, pValue, NodeTable());
        break;
    }
    if (field.adapter.fPlaces)
        PlaceTransform(*pNode, *pOwner, NodeTable());
    Evaluate(*pNode, *pOwner);
}

void CvxAttrVRMLAdapter::ApplyNodeRules()
{
    CvxEntity* pOwner = Entity();
    const SvxVRMLNodeEntry* pNode = NodeEntry(m_iKind);
    CvxAttrEventInfo* pTable = NodeTable();
    if (pOwner == nullptr || pNode == nullptr)
        return;
    if (pTable == nullptr)
    {
        Refresh(*pNode, *pOwner);
        return;
    }
    // Only fields hold a value to apply again; the eventIns' values were one-off changes.
    bool fSlots = false;
    bool fMirrors = false;
    bool fTexture = false;
    bool fPanorama = false;
    bool fFontStyle = false;
    for (const SvxVRMLFieldEntry& field : pNode->fields)
    {
        const EvxAdapterRule rule = RuleOf(field);
        fFontStyle = fFontStyle || rule == EvxAdapterRule::FontStyle;
        fSlots = fSlots || rule == EvxAdapterRule::ChildSlot;
        fTexture = fTexture || rule == EvxAdapterRule::Texture;
        fPanorama = fPanorama || rule == EvxAdapterRule::Panorama;
        if (const int32_t iMirror = MirrorOfField(field);
            iMirror >= 0 && (rule == EvxAdapterRule::Mirror || rule == EvxAdapterRule::ChildSlot))
        {
            Mirror(iMirror);
            fMirrors = true;
        }
        if (rule != EvxAdapterRule::Children)
            continue;
        CvxVRMLEvent* pEvent = pTable->FindEvent(CvxConstantString(field.pszName));
        if (pEvent == nullptr || pEvent->EventType() != evxMFNode)
            continue;
        CvxNodeList nodes(kVRMLNoValue);
        pEvent->GetValue(&nodes, VRMLValueSize(evxMFNode));
        ApplyChildren(EvxAdapterRule::Children, *pOwner, NodesOf(nodes));
    }
    if (fSlots)
        RelinkSlots(*pNode);
    if (fMirrors)
        Evaluate(*pNode, *pOwner);
    if (fTexture)
        AttachTexture();
    if (fPanorama)
        BuildPanorama(*pNode, *pOwner, pTable, true);
    if (fFontStyle)
        ApplyFontStyle(*pNode, true);
    Refresh(*pNode, *pOwner);
}

bool CvxAttrVRMLAdapter::Adapts(const SvxVRMLNodeEntry& node)
{
    const auto fAdapted = [](const SvxVRMLFieldEntry& field) { return field.target == evxVRMLToAdapter; };
    const auto fRefreshed = [&node](const SvxRefreshEntry& refresh) { return IsRefreshOf(refresh, node); };
    return std::any_of(node.fields.begin(), node.fields.end(), fAdapted) ||
           std::any_of(std::begin(kRefreshes), std::end(kRefreshes), fRefreshed);
}

} // namespace Quillomere
