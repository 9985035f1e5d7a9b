// The adapter's rows resolved (each field's properties as ID paths on its attribute's description, once) and
// the helpers every rule family shares: finding a node's attribute, its property paths and its events'
// values.
#include "VRMLNodes/adapterrules.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quillomere
{

namespace AdapterRules
{

namespace
{

// The resolved rows by field; a row is made again only when its description was registered anew.
std::mutex s_rowsLock;
std::unordered_map<const SvxVRMLFieldEntry*, std::shared_ptr<const SvxResolvedRow>> s_rows;

const SvxRowPath s_noPath;

// The row's properties as ID paths on the description; the names it lacks go to the list when there is one.
std::shared_ptr<const SvxResolvedRow> NewRow(const CvxAttributeDescription& description,
                                             const SvxVRMLFieldEntry& field,
                                             std::vector<std::u16string>* pMissing)
{
    auto pRow = std::make_shared<SvxResolvedRow>();
    pRow->pDescription = &description;
    pRow->idDescription = description.ID();
    const std::u16string_view list(field.adapter.pszProperties != nullptr ? field.adapter.pszProperties
                                                                          : u"");
    for (size_t i = 0; i < list.size();)
    {
        const size_t iEnd = std::min(list.find(u' ', i), list.size());
        if (iEnd > i)
        {
            const std::u16string strName(list.substr(i, iEnd - i));
            SvxRowPath path;
            try
            {
                path.iElement = description.GetPropertyValueID(path.ids, CvxConstantString(strName.c_str()));
            }
            catch (const XvxPropertyValue&)
            {
                path = {};
                if (pMissing != nullptr)
                    pMissing->push_back(strName);
            }
            pRow->paths.push_back(std::move(path));
        }
        i = iEnd + 1;
    }
    return pRow;
}

// The field's row resolved on the description, made on first use.
std::shared_ptr<const SvxResolvedRow> ResolvedRow(const CvxAttributeDescription& description,
                                                  const SvxVRMLFieldEntry& field,
                                                  std::vector<std::u16string>* pMissing = nullptr)
{
    const std::lock_guard<std::mutex> hold(s_rowsLock);
    std::shared_ptr<const SvxResolvedRow>& pRow = s_rows[&field];
    if (pRow == nullptr || pRow->pDescription != &description || pRow->idDescription != description.ID() ||
        pMissing != nullptr)
        pRow = NewRow(description, field, pMissing);
    return pRow;
}

// The attribute description at a path of the node tables or the rules (text that lives as long as its
// module), or null. The rules ask for a few dozen paths again and again, for every node they evaluate: each
// thread keeps the descriptions it found by the text's address, with the text to tell a reused address
// apart, while the registry's generation says the paths still lead there (a path that leads nowhere, or not
// to a description, is looked up again).
template <class Ch>
const CvxAttributeDescription* ResolvedDescription(const Ch* pszPath)
{
    struct SvxResolved
    {
        std::basic_string<Ch> strPath;
        const CvxRegistry* pRegistry;
        uint64_t uGeneration;
        const CvxAttributeDescription* pDescription;
    };
    constexpr size_t kMaxPaths = 256;
    thread_local std::unordered_map<const Ch*, SvxResolved> t_resolved;
    const CvxRegistry& registry = CvxCore::Registry();
    if (pszPath == nullptr)
        return dynamic_cast<const CvxAttributeDescription*>(registry.Find(CvxString(pszPath)));
    const auto it = t_resolved.find(pszPath);
    if (it != t_resolved.end() && it->second.pRegistry == &registry &&
        it->second.uGeneration == registry.Generation() && it->second.strPath == pszPath)
        return it->second.pDescription;
    const CvxRegistryReadLock lock(&registry);
    const uint64_t uGeneration = registry.Generation();
    const auto* pDescription =
        dynamic_cast<const CvxAttributeDescription*>(registry.Find(CvxString(pszPath)));
    if (pDescription == nullptr)
        return nullptr;
    if (it != t_resolved.end())
        it->second = SvxResolved{pszPath, &registry, uGeneration, pDescription};
    else
    {
        if (t_resolved.size() >= kMaxPaths)
            t_resolved.clear();
        t_resolved.emplace(pszPath, SvxResolved{pszPath, &registry, uGeneration, pDescription});
    }
    return pDescription;
}

// The attribute description of the node's attribute list at the index, or null.
const CvxAttributeDescription* NodeDescription(const SvxVRMLNodeEntry& node, int32_t iAttribute)
{
    if (iAttribute < 0 || iAttribute >= static_cast<int32_t>(node.attributes.size()))
        return nullptr;
    return ResolvedDescription(node.attributes[iAttribute]);
}

} // namespace

const SvxRowPath& SvxRuleTarget::Path(size_t i) const noexcept
{
    return i < Count() ? pRow->paths[i] : s_noPath;
}

bool ElementPaths(const SvxRuleTarget& target, SvxRowPath& first, SvxRowPath& second)
{
    if (target.pAttribute == nullptr || target.Count() != 2 || target.Path(0).iElement < 0 ||
        target.Path(1).iElement < 0)
        return false;
    first = target.Path(0);
    second = target.Path(1);
    return true;
}

EvxAdapterRule RuleOf(const SvxVRMLFieldEntry& field) noexcept
{
    return field.target == evxVRMLToAdapter ? field.adapter.rule : EvxAdapterRule::None;
}

SvxRuleTarget TargetOf(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field, CvxEntity& owner)
{
    SvxRuleTarget target;
    target.pAttribute = NodeAttribute(node, field.adapter.iAttribute, owner, target.pDescription);
    if (target.pAttribute != nullptr)
        target.pRow = ResolvedRow(*target.pDescription, field);
    return target;
}

void ResolveRows(const SvxVRMLNodeEntry& node, CvxContiguousArray<CvxString>& astrFaults)
{
    for (const SvxVRMLFieldEntry& field : node.fields)
    {
        if (field.target != evxVRMLToAdapter || field.adapter.pszProperties == nullptr)
            continue;
        const CvxAttributeDescription* pDescription = NodeDescription(node, field.adapter.iAttribute);
        if (pDescription == nullptr)
            continue;
        std::vector<std::u16string> astrMissing;
        ResolvedRow(*pDescription, field, &astrMissing);
        for (const std::u16string& strName : astrMissing)
            astrFaults[astrFaults.Count()] = CvxString(node.pszName) + CvxString(u".") +
                                             CvxString(field.pszName) + CvxString(u": ") +
                                             CvxString(node.attributes[field.adapter.iAttribute]) +
                                             CvxString(u" has no property ") + CvxString(strName.c_str());
    }
}

void ForgetRows()
{
    const std::lock_guard<std::mutex> hold(s_rowsLock);
    s_rows.clear();
}

// The index of the first of the names the text equals, or -1.
int32_t CodeOf(const CvxConstantString& str, std::span<const char16_t* const> names)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (str == CvxConstantString(names[i]))
            return static_cast<int32_t>(i);
    return -1;
}

// The node's attribute of the index in its type's attribute list, with its description; null when the
// description is not registered or the entity lacks the attribute.
CvxAttribute* NodeAttribute(const SvxVRMLNodeEntry& node, int32_t iAttribute, CvxEntity& owner,
                            const CvxAttributeDescription*& pDescription)
{
    pDescription = NodeDescription(node, iAttribute);
    return pDescription != nullptr ? owner.FindAttributeType(pDescription->ID()) : nullptr;
}

// The ID path of the description's property; empty when it has none.
CvxContiguousArray<int32_t> PropertyPath(const CvxDescription& description,
                                         const CvxConstantString& strProperty, int32_t* piElement)
{
    CvxContiguousArray<int32_t> ids;
    try
    {
        const int32_t iElement = description.GetPropertyValueID(ids, strProperty);
        if (piElement != nullptr)
            *piElement = iElement;
    }
    catch (const XvxPropertyValue&)
    {
        ids.SetCount(0);
    }
    return ids;
}

// Writes the value at the path; a property the attribute refuses is left as it is.
void WriteProperty(CvxAttributeComponent& attribute, const CvxContiguousArray<int32_t>& path,
                   const CvxPropertyValue& value)
{
    if (path.Count() == 0)
        return;
    try
    {
        attribute.SetPropertyValue(path.Data(), value);
    }
    catch (const XvxPropertyValue&)
    {
    }
}

// The strings of an SFString or MFString value, in order (null elements left out).
std::vector<CvxString> StringsOf(EvxEventType type, const void* pValue)
{
    std::vector<CvxString> astr;
    if (type == evxMFString)
    {
        const auto value = TransferredValue<CvxVRMLMFValue<SvxVRMLSFString>>(pValue);
        for (int32_t i = 0; i < value.Count(); ++i)
            if (const CvxObjectString* pString = value.pObject()->Data()[i].pObject())
                astr.push_back(*pString);
    }
    else if (const SvxVRMLSFString value = TransferredValue<SvxVRMLSFString>(pValue);
             value.pObject() != nullptr)
        astr.push_back(*value.pObject());
    return astr;
}

// The code of the first of the strings that is one of the names, or -1.
int32_t FirstKnownCode(const std::vector<CvxString>& astr, std::span<const char16_t* const> names)
{
    for (const CvxString& str : astr)
        if (const int32_t i = CodeOf(str, names); i >= 0)
            return i;
    return -1;
}

// The attribute description at the registry path, or null.
const CvxAttributeDescription* DescriptionAt(const char* pszPath)
{
    return ResolvedDescription(pszPath);
}

// The sibling of the description on the entity, given one when it has none; null when there can be none.
CvxAttribute* AttachmentOf(CvxEntity& entity, const char* pszPath)
{
    const CvxAttributeDescription* pDescription = DescriptionAt(pszPath);
    if (pDescription == nullptr)
        return nullptr;
    if (CvxAttribute* pAttribute = entity.FindAttributeType(pDescription->ID()))
        return pAttribute;
    return pDescription->Create(&entity);
}

// Deletes the entity's sibling of the description when it is the one the record says was made.
void DeleteAttachment(CvxEntity* pEntity, const char* pszPath, SvxGeneratedSibling& made)
{
    const CvxAttributeDescription* pDescription = DescriptionAt(pszPath);
    CvxAttribute* pAttribute = pEntity != nullptr && pDescription != nullptr
                                   ? pEntity->FindAttributeType(pDescription->ID())
                                   : nullptr;
    if (pAttribute != nullptr && !made.id.IsNull() && pAttribute->AttributeID() == made.id)
    {
        CvxWorld* pWorld = pEntity->World();
        CvxWriteLock lock(pWorld != nullptr ? &pWorld->Lock() : nullptr);
        delete pAttribute;
        pEntity->FillIndexInfo();
    }
    made = {};
}

// The ID path of the property of the description at the registry path, with its element index (when it has
// one) i; empty when there is no such property.
CvxContiguousArray<int32_t> PathAt(const char* pszDescription, const char16_t* pszProperty, int32_t i)
{
    const CvxAttributeDescription* pDescription = DescriptionAt(pszDescription);
    if (pDescription == nullptr)
        return {};
    int32_t iElement = -1;
    CvxContiguousArray<int32_t> path = PropertyPath(*pDescription, CvxConstantString(pszProperty), &iElement);
    if (iElement >= 0 && iElement < path.Count())
        path.Data()[iElement] = i;
    return path;
}

// The integer at the description's property (element i when the path has one), 0 when there is none.
int32_t ReadInt(CvxAttribute& attribute, const char* pszDescription, const char16_t* pszProperty, int32_t i)
{
    const CvxContiguousArray<int32_t> path = PathAt(pszDescription, pszProperty, i);
    if (path.Count() == 0)
        return 0;
    CvxPropertyValueInt value(0);
    attribute.GetPropertyValue(path.Data(), &value);
    return value.Int();
}

// Writes the value at the description's property (element i when the path has one).
void WriteAt(CvxAttribute& attribute, const char* pszDescription, const char16_t* pszProperty,
             const CvxPropertyValue& value, int32_t i)
{
    WriteProperty(attribute, PathAt(pszDescription, pszProperty, i), value);
}

// A geometry node's geometry built again from what its attributes hold now.
void Evaluate(const SvxVRMLNodeEntry& node, CvxEntity& owner)
{
    const CvxAttributeDescription* pDescription = nullptr;
    if ((node.uKind & evxVRMLKindGeometry) == 0)
        return;
    if (CvxAttribute* pGeometry = NodeAttribute(node, 0, owner, pDescription))
    {
        pGeometry->Change();
        pGeometry->Initialize();
    }
}

// The node entry of a type number, or null.
const SvxVRMLNodeEntry* NodeEntry(int32_t iKind)
{
    // The table holds the types in number order from 1, "UserPROTO" (0) last: every value an adapter takes
    // finds its node type by its place.
    const std::span<const SvxVRMLNodeEntry> table = VRMLNodeTable();
    const size_t iAt = iKind > 0 ? static_cast<size_t>(iKind) - 1 : table.size() - 1;
    if (iKind >= 0 && iAt < table.size() && table[iAt].iNumber == iKind)
        return &table[iAt];
    for (const SvxVRMLNodeEntry& node : table)
        if (node.iNumber == iKind)
            return &node;
    return nullptr;
}

CvxAttrEventInfo* EventsOf(CvxEntity* pEntity)
{
    return CvxAttrEventInfo::TypeID() > 0 ? CvxAttrEventInfo::FindOn(pEntity) : nullptr;
}

// The node's event of the name and type, or null.
CvxVRMLEvent* NodeEvent(CvxEntity* pNode, const char16_t* pszEvent, EvxEventType type)
{
    CvxAttrEventInfo* pTable = pszEvent != nullptr ? EventsOf(pNode) : nullptr;
    CvxVRMLEvent* pEvent = pTable != nullptr ? pTable->FindEvent(CvxConstantString(pszEvent)) : nullptr;
    return pEvent != nullptr && pEvent->EventType() == type ? pEvent : nullptr;
}

// The node whose fields a PROTO instance's are where a sibling reads them: the first node of its body (in
// turn the first node of that one's body when it is an instance too); any other node stands for itself.
CvxEntity* StandIn(CvxEntity* pNode)
{
    // Instances nest no deeper than their definitions do; the bound only guards a damaged world.
    constexpr int32_t kMaxNesting = 256;
    for (int32_t i = 0; i < kMaxNesting && pNode != nullptr; ++i)
    {
        CvxAttrEventInfo* pTable = EventsOf(pNode);
        if (pTable == nullptr || pTable->NodeIsProto() == 0)
            return pNode;
        CvxEntity* pFirst = nullptr;
        for (IvxChildren it(pNode); it.This() != nullptr && pFirst == nullptr; it.Next())
        {
            auto* pChild = NodeCast<CvxEntity>(it.This());
            if (EventsOf(pChild) != nullptr)
                pFirst = pChild;
        }
        if (pFirst == nullptr)
            return pNode;
        pNode = pFirst;
    }
    return pNode;
}

// The event sends to the entity's symbol, once.
void SendsTo(CvxVRMLEvent& event, int32_t idEntity, int32_t idSymbol)
{
    for (int32_t i = 0; i < event.cDestinations(); ++i)
        if (event.Destination(i).Names(idEntity, idSymbol))
            return;
    event.AddDestination(idEntity, idSymbol);
}

// The node table's entry of an adapted node when the node is of the kind, or null.
const SvxVRMLNodeEntry* NodeEntryOf(const CvxEntity* pNode, uint32_t uKind)
{
    CvxAttribute* pAdapter = pNode != nullptr && CvxAttrVRMLAdapter::m_Type > 0
                                 ? pNode->FindAttributeType(CvxAttrVRMLAdapter::m_Type)
                                 : nullptr;
    const auto* pKind = dynamic_cast<const CvxAttrVRMLAdapter*>(pAdapter);
    const SvxVRMLNodeEntry* pEntry = pKind != nullptr ? NodeEntry(pKind->Kind()) : nullptr;
    return pEntry != nullptr && (pEntry->uKind & uKind) != 0 ? pEntry : nullptr;
}

} // namespace AdapterRules

} // namespace Quillomere
