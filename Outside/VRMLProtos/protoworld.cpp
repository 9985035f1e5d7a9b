// The prototype world's builder: the node table's entries made into entities with event tables, attributes,
// settings and native wiring, and the defaults applied last.
#include "VRMLProtos/protoworld.h"

#include "VRMLProtos/vrmltext.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmladapter.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/base/exception.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace Quillomere
{

namespace
{

// The property kind each type's native writer hands an attribute (as a property type code without its
// read-only and compact flags), or -1 for the types that write nothing there (SFImage, SFRotation and
// MFRotation).
constexpr int32_t kNativeKinds[kVRMLTypeCount] = {
    evxPropInt,                      // SFBool
    evxPropColor,                    // SFColor
    evxPropFloat,                    // SFFloat
    -1,                              // SFImage
    evxPropInt,                      // SFInt32
    evxPropEntityRef,                // SFNode
    -1,                              // SFRotation
    evxPropString,                   // SFString
    evxPropDouble,                   // SFTime
    evxPropVector3D,                 // SFVec2f
    evxPropVector3D,                 // SFVec3f
    evxPropColor | evxPropArray,     // MFColor
    evxPropFloat | evxPropArray,     // MFFloat
    evxPropInt | evxPropArray,       // MFInt32
    evxPropEntityRef | evxPropArray, // MFNode
    -1,                              // MFRotation
    evxPropString | evxPropArray,    // MFString
    evxPropDouble | evxPropArray,    // MFTime
    evxPropVector3D | evxPropArray,  // MFVec2f
    evxPropVector3D | evxPropArray,  // MFVec3f
};

// The settings' word for a reference to the node's own entity.
constexpr const char16_t* kSelf = u"SELF";

// "Node.part".
CvxString Where(const SvxVRMLNodeEntry& node, const char16_t* pszPart)
{
    return CvxString(node.pszName) + CvxString(u".") + CvxString(pszPart);
}

void Add(CvxContiguousArray<CvxString>& astr, const CvxString& str)
{
    astr[astr.Count()] = str;
}

// The property a path of the description names, with its ID path; null when the description has none.
const CvxAttributeProperty* ResolveProperty(const CvxDescription& description,
                                            const CvxConstantString& strPath,
                                            CvxContiguousArray<int32_t>& ids)
{
    ids.SetCount(0);
    try
    {
        description.GetPropertyValueID(ids, strPath);
    }
    catch (const XvxPropertyValue&)
    {
        return nullptr;
    }
    const CvxAttributePropertyIndex* pLevel = &description;
    const CvxAttributeProperty* pProperty = nullptr;
    for (int32_t i = 0; i < ids.Count();)
    {
        pProperty = pLevel->pProperty(ids.Data()[i]);
        if (pProperty == nullptr)
            return nullptr;
        i += pProperty->IsArray() ? 2 : 1;
        pLevel = pProperty;
    }
    return pProperty;
}

// An attribute a node carries, with its description; both null when the description is not registered.
struct SvxNodeAttribute
{
    CvxAttribute* pAttribute = nullptr;
    const CvxAttributeDescription* pDescription = nullptr;
};

// A node whose settings are written again after the defaults.
struct SvxSettings
{
    const SvxVRMLNodeEntry* pNode;
    std::vector<SvxNodeAttribute> aAttributes;
    CvxEntity* pEntity;
};

// An event waiting for its default.
struct SvxDefault
{
    CvxVRMLEvent* pEvent;
    const SvxVRMLNodeEntry* pNode;
    const SvxVRMLFieldEntry* pField;
};

class CvxPrototypeBuilder
{
public:
    CvxPrototypeBuilder(CvxWorld& world, EvxVRMLProtoMode mode, SvxVRMLProtoReport& report)
        : m_world(world), m_mode(mode), m_report(report)
    {
    }

    CvxEntity* Build(std::span<const SvxVRMLNodeEntry> nodes)
    {
        if (CvxEntity* pExisting = m_world.pentRoot(CvxConstantString(kVRMLPrototypesRoot)))
        {
            Add(m_report.astrFaults, CvxString(u"The world holds prototypes already."));
            return pExisting;
        }
        RegisterSymbols(nodes);
        auto* pRoot = new CvxEntity(&m_world, CvxConstantString(kVRMLPrototypesRoot));
        m_world.AddRoot(pRoot);
        for (const SvxVRMLNodeEntry& node : nodes)
            BuildNode(node, new CvxEntity(pRoot, CvxConstantString(node.pszName)));
        // Last, so that every native property the defaults reach is wired by now.
        for (const SvxDefault& d : m_aDefaults)
            if (!SetVRMLEventFromText(*d.pEvent, CvxConstantString(d.pField->pszDefault), 0.0, &m_world))
                Add(m_report.astrFaults, Where(*d.pNode, d.pField->pszName) +
                                             CvxString(u": the default does not read as ") +
                                             VRMLTypeName(d.pField->type));
        // The defaults reach some of the settings' properties too, through the adapter's conversions; a
        // setting is the prototype's exact value, so it is written again (its faults are reported already).
        SvxVRMLProtoReport reported;
        std::swap(reported.astrFaults, m_report.astrFaults);
        for (const SvxSettings& n : m_aSettings)
            for (const SvxVRMLSettingEntry& setting : n.pNode->settings)
                Apply(*n.pNode, setting, n.aAttributes, n.pEntity);
        std::swap(reported.astrFaults, m_report.astrFaults);
        return pRoot;
    }

private:
    // The events' symbols, name by name in the order the names first appear, each name's signatures in the
    // order they first appear: the order in which the registry lists them and a scene file's reader makes
    // them again. Made in that order, they are numbered as a reader numbers them, so that the world read back
    // from a file writes the same numbers.
    static void RegisterSymbols(std::span<const SvxVRMLNodeEntry> nodes)
    {
        std::vector<std::u16string> astrNames;
        for (const SvxVRMLNodeEntry& node : nodes)
            for (const SvxVRMLFieldEntry& field : node.fields)
                if (std::find(astrNames.begin(), astrNames.end(), field.pszName) == astrNames.end())
                    astrNames.emplace_back(field.pszName);
        for (const std::u16string& strName : astrNames)
            for (const SvxVRMLNodeEntry& node : nodes)
                for (const SvxVRMLFieldEntry& field : node.fields)
                    if (strName == field.pszName)
                        CvxRegistrySymbol::CreateOrFind(CvxConstantString(field.pszName),
                                                        VRMLEventSignature(field.kind, field.type), nullptr,
                                                        nullptr);
    }

    void BuildNode(const SvxVRMLNodeEntry& node, CvxEntity* pEntity)
    {
        auto* pTable = new CvxAttrEventInfo(pEntity);
        pTable->SetstrNodeType(CvxConstantString(node.pszName));
        pTable->SetNodeType(node.iNumber);
        std::vector<SvxNodeAttribute> aAttributes;
        if (m_mode != evxVRMLProtoEvents)
        {
            for (const char16_t* pszPath : node.attributes)
                aAttributes.push_back(NewAttribute(CvxConstantString(pszPath), pEntity));
            for (const SvxVRMLSettingEntry& setting : node.settings)
                Apply(node, setting, aAttributes, pEntity);
            if (!node.settings.empty())
                m_aSettings.push_back(SvxSettings{&node, aAttributes, pEntity});
        }
        for (const SvxVRMLFieldEntry& field : node.fields)
        {
            CvxVRMLEvent* pEvent = NewVRMLEvent(field.kind, field.type);
            if (pEvent == nullptr)
            {
                Add(m_report.astrFaults,
                    Where(node, field.pszName) + CvxString(u": no event of that kind and type"));
                continue;
            }
            const CvxRegistrySymbol* pSymbol =
                CvxRegistrySymbol::CreateOrFind(CvxConstantString(field.pszName),
                                                VRMLEventSignature(field.kind, field.type), nullptr, nullptr);
            pEvent->SetPublicID(pSymbol->ID());
            (*pTable)[pTable->cElements()] = pEvent;
            if (field.target == evxVRMLToNative && m_mode != evxVRMLProtoEvents)
                Wire(node, field, pEvent, aAttributes);
            const bool fHasValue = field.kind == evxVRMLField || field.kind == evxVRMLExposedField;
            if (fHasValue != (field.pszDefault != nullptr))
                Add(m_report.astrFaults,
                    Where(node, field.pszName) +
                        CvxString(fHasValue ? u": a field without a default" : u": an event with a default"));
            else if (fHasValue)
                m_aDefaults.push_back(SvxDefault{pEvent, &node, &field});
        }
        if (m_mode == evxVRMLProtoFull)
            AddAdapter(node, *pTable, pEntity);
    }

    // The adapter of a node that needs one, connected to the events of the fields it takes.
    void AddAdapter(const SvxVRMLNodeEntry& node, CvxAttrEventInfo& table, CvxEntity* pEntity)
    {
        if (!CvxAttrVRMLAdapter::Adapts(node))
            return;
        auto* pAdapter = dynamic_cast<CvxAttrVRMLAdapter*>(
            NewAttribute(CvxConstantString(kVRMLAdapterPath), pEntity).pAttribute);
        if (pAdapter == nullptr)
            return;
        const int32_t idKind[] = {CvxAttrVRMLAdapter::kPropIDKind};
        pAdapter->SetPropertyValue(idKind, CvxPropertyValueInt(node.iNumber));
        CvxAttrVRMLAdapter::ConnectEvents(node, table, *pEntity);
        CvxAttrVRMLAdapter::ResolveRows(node, m_report.astrFaults);
    }

    // A new attribute of the description at the path, linked to the entity; none when the description is
    // not registered (it is listed once).
    SvxNodeAttribute NewAttribute(const CvxConstantString& strPath, CvxEntity* pEntity)
    {
        const auto* pDescription =
            dynamic_cast<const CvxAttributeDescription*>(CvxCore::Registry().Find(strPath));
        if (pDescription == nullptr)
        {
            for (int32_t i = 0; i < m_report.astrMissing.Count(); ++i)
                if (m_report.astrMissing.Data()[i] == strPath)
                    return {};
            Add(m_report.astrMissing, CvxString(strPath));
            return {};
        }
        CvxAttribute* pAttribute = pDescription->Create(pEntity);
        if (pAttribute == nullptr)
            return {};
        if (pAttribute->cParents() == 0)
            pEntity->LinkAttribute(pAttribute);
        return {pAttribute, pDescription};
    }

    // The attribute of the index and the property of the path in it, with its ID path; null (and a fault)
    // when there is none. A missing description is no fault: its attribute is listed already.
    const CvxAttributeProperty* Target(const SvxVRMLNodeEntry& node, const char16_t* pszWhat,
                                       int32_t iAttribute, const char16_t* pszProperty,
                                       const std::vector<SvxNodeAttribute>& aAttributes,
                                       CvxContiguousArray<int32_t>& ids, CvxAttribute*& pAttribute)
    {
        if (iAttribute < 0 || iAttribute >= static_cast<int32_t>(aAttributes.size()) ||
            pszProperty == nullptr)
        {
            Add(m_report.astrFaults, Where(node, pszWhat) + CvxString(u": names no attribute of the node"));
            return nullptr;
        }
        const SvxNodeAttribute& a = aAttributes[iAttribute];
        pAttribute = a.pAttribute;
        if (a.pDescription == nullptr)
            return nullptr;
        const CvxAttributeProperty* pProperty =
            ResolveProperty(*a.pDescription, CvxConstantString(pszProperty), ids);
        if (pProperty == nullptr)
            Add(m_report.astrFaults, Where(node, pszWhat) + CvxString(u": ") + a.pDescription->strFullName() +
                                         CvxString(u" has no property ") + CvxString(pszProperty));
        return pProperty;
    }

    // The event mirrors its values into the property.
    void Wire(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field, CvxVRMLEvent* pEvent,
              const std::vector<SvxNodeAttribute>& aAttributes)
    {
        CvxContiguousArray<int32_t> ids;
        CvxAttribute* pAttribute = nullptr;
        const CvxAttributeProperty* pProperty =
            Target(node, field.pszName, field.iAttribute, field.pszProperty, aAttributes, ids, pAttribute);
        if (pProperty == nullptr)
            return;
        auto* pMirrored = dynamic_cast<CvxVRMLMirroredEvent*>(pEvent);
        const int32_t kind = pProperty->Type() & (evxPropBaseMask | evxPropArray);
        if (pMirrored == nullptr || kNativeKinds[field.type] < 0 || kind != kNativeKinds[field.type] ||
            pProperty->IsReadOnly())
        {
            Add(m_report.astrFaults, Where(node, field.pszName) + CvxString(u": ") + pProperty->Name() +
                                         CvxString(u" does not take the values of this event"));
            return;
        }
        const int32_t idNative[] = {kPropIDNativeAttribute};
        pMirrored->SetPropertyValue(idNative, CvxPropertyValueInt(pAttribute->ID()));
        CvxContiguousArray<int32_t>& path = pMirrored->aPropertyID();
        path.SetCount(ids.Count());
        for (int32_t i = 0; i < ids.Count(); ++i)
            path.Data()[i] = ids.Data()[i];
    }

    void Apply(const SvxVRMLNodeEntry& node, const SvxVRMLSettingEntry& setting,
               const std::vector<SvxNodeAttribute>& aAttributes, CvxEntity* pEntity)
    {
        CvxContiguousArray<int32_t> ids;
        CvxAttribute* pAttribute = nullptr;
        const CvxAttributeProperty* pProperty = Target(node, setting.pszProperty, setting.iAttribute,
                                                       setting.pszProperty, aAttributes, ids, pAttribute);
        if (pProperty == nullptr)
            return;
        const CvxString strValue(setting.pszValue);
        const std::string strText = strValue.Latin1();
        bool fRead = false;
        try
        {
            switch (pProperty->Type() & (evxPropBaseMask | evxPropArray))
            {
            case evxPropInt:
                fRead = SetNumber<int32_t, CvxPropertyValueInt>(pAttribute, ids, strText);
                break;
            case evxPropFloat:
                fRead = SetNumber<float, CvxPropertyValueFloat>(pAttribute, ids, strText);
                break;
            case evxPropDouble:
                fRead = SetNumber<double, CvxPropertyValueDouble>(pAttribute, ids, strText);
                break;
            case evxPropString:
                pAttribute->SetPropertyValue(ids.Data(), CvxPropertyValueString(strValue));
                fRead = true;
                break;
            case evxPropEntityRef:
                fRead = strValue == CvxConstantString(kSelf);
                if (fRead)
                    pAttribute->SetPropertyValue(ids.Data(), CvxPropertyValueEntityID(pEntity->EntityID()));
                break;
            default:
                break;
            }
        }
        catch (const XvxPropertyValue&)
        {
            fRead = false;
        }
        if (!fRead)
            Add(m_report.astrFaults,
                Where(node, setting.pszProperty) + CvxString(u": cannot be set to ") + strValue);
    }

    template <class N, class V>
    static bool SetNumber(CvxAttribute* pAttribute, const CvxContiguousArray<int32_t>& ids,
                          const std::string& strText)
    {
        N n{};
        const std::from_chars_result r = std::from_chars(strText.data(), strText.data() + strText.size(), n);
        if (r.ec != std::errc() || r.ptr != strText.data() + strText.size())
            return false;
        pAttribute->SetPropertyValue(ids.Data(), V(n));
        return true;
    }

    CvxWorld& m_world;
    EvxVRMLProtoMode m_mode;
    SvxVRMLProtoReport& m_report;
    std::vector<SvxDefault> m_aDefaults;
    std::vector<SvxSettings> m_aSettings;
};

} // namespace

CvxEntity* BuildVRMLPrototypes(CvxWorld& world, EvxVRMLProtoMode mode, SvxVRMLProtoReport& report,
                               std::span<const SvxVRMLNodeEntry> nodes)
{
    return CvxPrototypeBuilder(world, mode, report).Build(nodes);
}

CvxWorld* NewVRMLPrototypeWorld(EvxVRMLProtoMode mode, SvxVRMLProtoReport* pReport)
{
    auto* pWorld = new CvxWorld(CvxString(u""));
    SvxVRMLProtoReport report;
    BuildVRMLPrototypes(*pWorld, mode, pReport != nullptr ? *pReport : report);
    return pWorld;
}

} // namespace Quillomere
