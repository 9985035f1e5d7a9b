// The VRML adapter: its description, its private symbols and the rules that turn field values into links.
#include "VRMLNodes/vrmladapter.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/ownedsymbol.h"
#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlmodule.h"
#include "VRMLNodes/vrmlvalues.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Quillomere
{

namespace
{

constexpr const char16_t* kPath = kVRMLAdapterPath;
constexpr const char16_t* kExecutablePath = u"AttrInterfaces/Executable/VRML/Adapter";

CvxOwnedSymbol s_nodeComplete(u"_node_complete", u"()v");

// Private symbol ID -> the field name it stands for; the same name with the same signature is one symbol,
// whichever node type it belongs to.
std::mutex s_symbolsLock;
std::unordered_map<int32_t, std::u16string> s_fieldOfSymbol;

using CvxNodeList = CvxVRMLMFValue<SvxVRMLSFNode>;

// What the adapter does with a field's value.
enum class EvxAdapterRule
{
    None,
    // The children become exactly the listed nodes, in order.
    Children,
    // The listed nodes are linked as children after the present ones.
    AddChildren,
    // The listed nodes are no longer children.
    RemoveChildren,
    // The node is a child in its field's place: the children are the nodes of the node type's slot fields,
    // in field order (a NULL field has none).
    ChildSlot,
    // An SFRotation into the axis components and the angle in degrees of the node's attribute.
    RotAxisAngle,
    // An SFFloat into each of the properties (a radius into its scale components); an SFVec3f's components
    // into the properties in turn, as often as they list them (a viewpoint's position into the current and
    // the initial record).
    Copy,
    // A field of view into the zoom each property takes, tan (v / 2).
    FovZoom,
    // set_bind: TRUE binds the node on its kind's stack of the browser, FALSE unbinds it.
    Bind,
    // An SFFloat in radians into a property that takes degrees.
    Scale,
    // An SFString into the integer code of the first of the rule's names it equals, an MFString into the
    // code of its first string that is one of them (unknown names change nothing).
    Enum,
};

// The codes of an enumeration, in code order from 0.
constexpr const char16_t* kFogTypes[] = {u"LINEAR", u"EXPONENTIAL"};
constexpr const char16_t* kNavigationTypes[] = {u"NONE", u"WALK", u"FLY", u"EXAMINE", u"ANY"};

// The rule of a field of a node type; a null node name stands for every node type with that field.
struct SvxAdapterRuleEntry
{
    const char16_t* pszNode;
    const char16_t* pszField;
    EvxEventType type;
    EvxAdapterRule rule;
    // The index of the attribute in the node's attribute list, and the properties the value goes to.
    int32_t iAttribute = -1;
    std::initializer_list<const char16_t*> properties = {};
    std::span<const char16_t* const> names = {};
};

constexpr SvxAdapterRuleEntry kRules[] = {
    {nullptr, u"children", evxMFNode, EvxAdapterRule::Children},
    {nullptr, u"addChildren", evxMFNode, EvxAdapterRule::AddChildren},
    {nullptr, u"removeChildren", evxMFNode, EvxAdapterRule::RemoveChildren},
    {u"Shape", u"appearance", evxSFNode, EvxAdapterRule::ChildSlot},
    {u"Shape", u"geometry", evxSFNode, EvxAdapterRule::ChildSlot},
    {u"Transform",
     u"rotation",
     evxSFRotation,
     EvxAdapterRule::RotAxisAngle,
     1,
     {u"ax", u"ay", u"az", u"Angle"}},
    {u"Cylinder", u"radius", evxSFFloat, EvxAdapterRule::Copy, 1, {u"x", u"z"}},
    {u"Cone", u"bottomRadius", evxSFFloat, EvxAdapterRule::Copy, 1, {u"x", u"z"}},
    {u"Sphere", u"radius", evxSFFloat, EvxAdapterRule::Copy, 1, {u"x", u"y", u"z"}},
    {u"SpotLight", u"beamWidth", evxSFFloat, EvxAdapterRule::Scale, 0, {u"BeamWidth"}},
    {u"SpotLight", u"cutOffAngle", evxSFFloat, EvxAdapterRule::Scale, 0, {u"CutoffAngle"}},
    {u"Viewpoint", u"fieldOfView", evxSFFloat, EvxAdapterRule::FovZoom, 0, {u"Zoom", u"Initial.Zoom"}},
    {u"Viewpoint",
     u"position",
     evxSFVec3f,
     EvxAdapterRule::Copy,
     0,
     {u"x", u"y", u"z", u"Initial.x", u"Initial.y", u"Initial.z"}},
    {u"Background", u"set_bind", evxSFBool, EvxAdapterRule::Bind},
    {u"Fog", u"set_bind", evxSFBool, EvxAdapterRule::Bind},
    {u"NavigationInfo", u"set_bind", evxSFBool, EvxAdapterRule::Bind},
    {u"Viewpoint", u"set_bind", evxSFBool, EvxAdapterRule::Bind},
    {u"Fog", u"fogType", evxSFString, EvxAdapterRule::Enum, 0, {u"FogType"}, kFogTypes},
    {u"NavigationInfo", u"type", evxMFString, EvxAdapterRule::Enum, 0, {u"MoveType"}, kNavigationTypes},
};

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

// The factor by which the attributes turn radians into the degrees their angle properties take.
constexpr float kDegreesPerRadian = 57.295776f;

// The rule entry of the node type's field, or null.
const SvxAdapterRuleEntry* RuleEntry(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field)
{
    if (field.target != evxVRMLToAdapter)
        return nullptr;
    for (const SvxAdapterRuleEntry& entry : kRules)
        if (field.type == entry.type && std::u16string_view(field.pszName) == entry.pszField &&
            (entry.pszNode == nullptr || std::u16string_view(node.pszName) == entry.pszNode))
            return &entry;
    return nullptr;
}

EvxAdapterRule RuleOf(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field)
{
    const SvxAdapterRuleEntry* pEntry = RuleEntry(node, field);
    return pEntry != nullptr ? pEntry->rule : EvxAdapterRule::None;
}

// The node's attribute of the index in its type's attribute list, with its description; null when the
// description is not registered or the entity lacks the attribute.
CvxAttribute* NodeAttribute(const SvxVRMLNodeEntry& node, int32_t iAttribute, CvxEntity& owner,
                            const CvxAttributeDescription*& pDescription)
{
    pDescription = nullptr;
    if (iAttribute < 0 || iAttribute >= static_cast<int32_t>(node.attributes.size()))
        return nullptr;
    pDescription = dynamic_cast<const CvxAttributeDescription*>(
        CvxCore::Registry().Find(CvxConstantString(node.attributes[iAttribute])));
    return pDescription != nullptr ? owner.FindAttributeType(pDescription->ID()) : nullptr;
}

// Writes the values in turn into the rule's properties of the node's attribute, starting again with the
// first value when the properties outnumber them; a property the attribute lacks or refuses is left as it is.
template <class V, class N>
void WriteProperties(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                     std::span<const N> values)
{
    const CvxAttributeDescription* pDescription = nullptr;
    CvxAttribute* pAttribute = NodeAttribute(node, rule.iAttribute, owner, pDescription);
    if (pAttribute == nullptr)
        return;
    if (values.empty())
        return;
    size_t i = 0;
    for (const char16_t* pszProperty : rule.properties)
    {
        const N value = values[i++ % values.size()];
        CvxContiguousArray<int32_t> ids;
        try
        {
            pDescription->GetPropertyValueID(ids, CvxConstantString(pszProperty));
            pAttribute->SetPropertyValue(ids.Data(), V(value));
        }
        catch (const XvxPropertyValue&)
        {
        }
    }
}

void Refresh(const SvxVRMLNodeEntry& node, CvxEntity& owner)
{
    for (const SvxRefreshEntry& refresh : kRefreshes)
    {
        if (std::u16string_view(node.pszName) != refresh.pszNode)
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

// Binds or unbinds the node on the stack of its kind, at the time of the value.
void ApplyBind(const SvxVRMLNodeEntry& node, CvxEntity& owner, const void* pValue, double dTime)
{
    auto* pModule = dynamic_cast<CvxModuleVRMLNodes*>(pVRMLNodesModule());
    CvxVRMLBrowser* pBrowser = pModule != nullptr ? pModule->pBrowser() : nullptr;
    if (pBrowser == nullptr)
        return;
    const int32_t fBind = TransferredValue<SvxVRMLSFBool>(pValue).m_value != 0 ? 1 : 0;
    const std::u16string_view type(node.pszName);
    const auto pfnBind = type == u"Background"       ? &CvxVRMLBrowser::BindBackground
                         : type == u"Fog"            ? &CvxVRMLBrowser::BindFog
                         : type == u"NavigationInfo" ? &CvxVRMLBrowser::BindNavigation
                                                     : &CvxVRMLBrowser::BindViewpoint;
    (pBrowser->*pfnBind)(owner.EntityID(), dTime, fBind);
}

// The rule's value conversions: each value the node's attributes take, from the field's transferred value.
void ApplyConversion(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                     const void* pValue)
{
    switch (rule.rule)
    {
    case EvxAdapterRule::RotAxisAngle:
    {
        const SvxVRMLSFRotation value = TransferredValue<SvxVRMLSFRotation>(pValue);
        if (value.pObject() == nullptr)
            return;
        const SvxVRMLSFRotationStruct& r = value.pObject()->Value();
        const float af[] = {r.m_x, r.m_y, r.m_z, r.m_fAngle * kDegreesPerRadian};
        WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(af));
        return;
    }
    case EvxAdapterRule::Copy:
    case EvxAdapterRule::Scale:
    case EvxAdapterRule::FovZoom:
    {
        if (rule.type == evxSFVec3f)
        {
            const SvxVRMLSFVec3F value = TransferredValue<SvxVRMLSFVec3F>(pValue);
            if (value.pObject() == nullptr)
                return;
            const CvxVector3D& v = *value.pObject();
            const float af[] = {v.x(), v.y(), v.z()};
            WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(af));
            return;
        }
        float f = TransferredValue<SvxVRMLSFFloat>(pValue).m_value;
        if (rule.rule == EvxAdapterRule::Scale)
            f *= kDegreesPerRadian;
        else if (rule.rule == EvxAdapterRule::FovZoom)
            f = std::tan(f / 2.0f);
        WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(&f, 1));
        return;
    }
    case EvxAdapterRule::Enum:
    {
        std::vector<CvxString> astrNames;
        if (rule.type == evxMFString)
        {
            const CvxVRMLMFValue<SvxVRMLSFString> value =
                TransferredValue<CvxVRMLMFValue<SvxVRMLSFString>>(pValue);
            for (int32_t i = 0; i < value.Count(); ++i)
                if (const CvxObjectString* pString = value.pObject()->Data()[i].pObject())
                    astrNames.push_back(*pString);
        }
        else if (const SvxVRMLSFString value = TransferredValue<SvxVRMLSFString>(pValue);
                 value.pObject() != nullptr)
            astrNames.push_back(*value.pObject());
        for (const CvxString& strName : astrNames)
            for (int32_t i = 0; i < static_cast<int32_t>(rule.names.size()); ++i)
                if (strName == CvxConstantString(rule.names[i]))
                {
                    const int32_t ai[] = {i};
                    WriteProperties<CvxPropertyValueInt>(node, rule, owner, std::span<const int32_t>(ai));
                    return;
                }
        return;
    }
    default:
        return;
    }
}

// The node entry of a type number, or null.
const SvxVRMLNodeEntry* NodeEntry(int32_t iKind)
{
    for (const SvxVRMLNodeEntry& node : VRMLNodeTable())
        if (node.iNumber == iKind)
            return &node;
    return nullptr;
}

bool IsChildOf(const CvxEntity& child, const CvxEntity& parent)
{
    return child.FindParentLink(&parent) != nullptr;
}

// Links the node as the parent's last child unless it is one already or the link would close a cycle.
void LinkChild(CvxEntity& parent, CvxEntity* pChild)
{
    if (pChild != nullptr && !IsChildOf(*pChild, parent) && !pChild->fIsAncestorOrSelf(&parent))
        pChild->LinkLastChild(&parent);
}

void UnlinkChild(CvxEntity& parent, CvxEntity* pChild)
{
    if (pChild != nullptr && IsChildOf(*pChild, parent))
        pChild->UnLink(&parent);
}

// The nodes a list names, in order (the null ones left out).
std::vector<CvxEntity*> NodesOf(const CvxNodeList& list)
{
    std::vector<CvxEntity*> apNodes;
    const CvxNodeList::CvxArray* pArray = list.pObject();
    for (int32_t i = 0; i < list.Count(); ++i)
        if (CvxEntity* pNode = pArray->Data()[i].pEntity())
            apNodes.push_back(pNode);
    return apNodes;
}

// Children and ChildSlot replace the children with the nodes; AddChildren and RemoveChildren link or unlink
// only those.
void ApplyChildren(EvxAdapterRule rule, CvxEntity& owner, const std::vector<CvxEntity*>& apNodes)
{
    CvxWorld* pWorld = owner.World();
    CvxWriteLock lock(pWorld != nullptr ? &pWorld->Lock() : nullptr);
    if (rule == EvxAdapterRule::Children || rule == EvxAdapterRule::ChildSlot)
    {
        std::vector<CvxEntity*> apOld;
        for (IvxChildren it(&owner); it.This() != nullptr; it.Next())
            if (auto* pChild = dynamic_cast<CvxEntity*>(it.This()))
                apOld.push_back(pChild);
        for (CvxEntity* pOld : apOld)
            pOld->UnLink(&owner);
    }
    for (CvxEntity* pNode : apNodes)
    {
        if (rule == EvxAdapterRule::RemoveChildren)
            UnlinkChild(owner, pNode);
        else
            LinkChild(owner, pNode);
    }
}

} // namespace

CvxAttrVRMLAdapter::CvxAttrVRMLAdapter(CvxEntity* pEntity) : TvxNodeAttribute(pEntity)
{
    LinkToEntity();
}

void CvxAttrVRMLAdapter::RegisterDescription()
{
    static constexpr SvxNodeProperty kProperties[] = {
        kNodePropertyName,
        kNodePropertyEntity,
        {u"Kind", kPropIDKind, evxPropInt, evxUsageAll, 1},
    };
    CvxAttributeDescription* pDescription = RegisterType(kPath, u"VRMLAdapter", u"VRMLAdapter", kProperties);
    AddInterface<CvxExecutableInterface>(pDescription, kExecutablePath);
}

void CvxAttrVRMLAdapter::RemoveDescription()
{
    RemoveNodeDescription(kPath, {kExecutablePath});
}

void CvxAttrVRMLAdapter::AcquireSymbols(CvxModule* pModule)
{
    s_nodeComplete.Acquire(pModule);
    for (const SvxVRMLNodeEntry& node : VRMLNodeTable())
        for (const SvxVRMLFieldEntry& field : node.fields)
            if (field.target == evxVRMLToAdapter)
                PrivateSymbolID(field);
}

void CvxAttrVRMLAdapter::ReleaseSymbols()
{
    s_nodeComplete.Release();
    const std::lock_guard<std::mutex> hold(s_symbolsLock);
    s_fieldOfSymbol.clear();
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

void CvxAttrVRMLAdapter::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (pPath[0] == kPropIDKind)
        pValue->SetInt(m_iKind);
    else
        CvxAttribute::GetPropertyValue(pPath, pValue);
}

void CvxAttrVRMLAdapter::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    if (pPath[0] != kPropIDKind)
    {
        CvxAttribute::SetPropertyValue(pPath, value);
        return;
    }
    Change();
    m_iKind = value.Int();
}

const SvxVRMLFieldEntry* CvxAttrVRMLAdapter::FieldOfSymbol(int32_t idPrivate) const
{
    std::u16string strName;
    {
        const std::lock_guard<std::mutex> hold(s_symbolsLock);
        const auto it = s_fieldOfSymbol.find(idPrivate);
        if (it == s_fieldOfSymbol.end())
            return nullptr;
        strName = it->second;
    }
    const SvxVRMLNodeEntry* pNode = NodeEntry(m_iKind);
    if (pNode == nullptr)
        return nullptr;
    for (const SvxVRMLFieldEntry& field : pNode->fields)
        if (field.target == evxVRMLToAdapter && strName == field.pszName)
            return &field;
    return nullptr;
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
        Apply(*pField, pValue, cSize, dTime);
}

int32_t CvxAttrVRMLAdapter::Exists(int32_t idPublic, CvxContextInterface*)
{
    if (s_nodeComplete.IsKnown() && idPublic == s_nodeComplete.ID())
        return 1;
    return FieldOfSymbol(idPublic) != nullptr ? 1 : 0;
}

CvxAttrEventInfo* CvxAttrVRMLAdapter::NodeTable() const
{
    CvxEntity* pOwner = Entity();
    return pOwner != nullptr && CvxAttrEventInfo::TypeID() > 0
               ? dynamic_cast<CvxAttrEventInfo*>(pOwner->FindAttributeType(CvxAttrEventInfo::TypeID()))
               : nullptr;
}

void CvxAttrVRMLAdapter::Apply(const SvxVRMLFieldEntry& field, const void* pValue, int32_t cSize,
                               double dTime)
{
    CvxEntity* pOwner = Entity();
    const SvxVRMLNodeEntry* pNode = NodeEntry(m_iKind);
    if (pOwner == nullptr || pNode == nullptr || pValue == nullptr || cSize != VRMLValueSize(field.type))
        return;
    const SvxAdapterRuleEntry* pRule = RuleEntry(*pNode, field);
    if (pRule == nullptr)
        return;
    switch (const EvxAdapterRule rule = pRule->rule)
    {
    case EvxAdapterRule::Children:
    case EvxAdapterRule::AddChildren:
    case EvxAdapterRule::RemoveChildren:
        ApplyChildren(rule, *pOwner, NodesOf(TransferredValue<CvxNodeList>(pValue)));
        return;
    case EvxAdapterRule::ChildSlot:
        // The event holds the new value already; the other slots' nodes keep their places.
        RelinkSlots(*pNode);
        return;
    case EvxAdapterRule::Bind:
        ApplyBind(*pNode, *pOwner, pValue, dTime);
        return;
    case EvxAdapterRule::None:
        return;
    default:
        ApplyConversion(*pNode, *pRule, *pOwner, pValue);
        return;
    }
}

void CvxAttrVRMLAdapter::RelinkSlots(const SvxVRMLNodeEntry& node)
{
    CvxEntity* pOwner = Entity();
    CvxAttrEventInfo* pTable = NodeTable();
    if (pOwner == nullptr || pTable == nullptr)
        return;
    std::vector<CvxEntity*> apNodes;
    for (const SvxVRMLFieldEntry& field : node.fields)
    {
        if (RuleOf(node, field) != EvxAdapterRule::ChildSlot)
            continue;
        CvxVRMLEvent* pEvent = pTable->FindEvent(CvxConstantString(field.pszName));
        if (pEvent == nullptr || pEvent->EventType() != evxSFNode)
            continue;
        SvxVRMLSFNode id;
        pEvent->GetValue(&id, VRMLValueSize(evxSFNode));
        if (CvxEntity* pSlot = id.pEntity())
            apNodes.push_back(pSlot);
    }
    ApplyChildren(EvxAdapterRule::ChildSlot, *pOwner, apNodes);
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
    for (const SvxVRMLFieldEntry& field : pNode->fields)
    {
        const EvxAdapterRule rule = RuleOf(*pNode, field);
        fSlots = fSlots || rule == EvxAdapterRule::ChildSlot;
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
    Refresh(*pNode, *pOwner);
}

bool CvxAttrVRMLAdapter::Adapts(const SvxVRMLNodeEntry& node)
{
    const auto fAdapted = [](const SvxVRMLFieldEntry& field) { return field.target == evxVRMLToAdapter; };
    const auto fRefreshed = [&node](const SvxRefreshEntry& refresh)
    { return std::u16string_view(node.pszName) == refresh.pszNode; };
    return std::any_of(node.fields.begin(), node.fields.end(), fAdapted) ||
           std::any_of(std::begin(kRefreshes), std::end(kRefreshes), fRefreshed);
}

} // namespace Quillomere
