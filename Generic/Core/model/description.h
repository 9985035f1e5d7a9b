// Type descriptions: the global description ID table, property tables indexed by ID, attribute, component and
// interface descriptions, the property type codes, and the parser that turns property paths into ID paths.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Core/model/dagnode.h"
#include "Core/model/regentry.h"

#include <cstdint>
#include <span>

namespace Quillomere
{

class CvxAttribute;
class CvxAttributeComponent;
class CvxAttributeInterfaceBase;
class CvxAttributeProperty;
class CvxDescription;
class CvxEntity;
class CvxModule;
class CvxWorld;

// The type code of a property: the base type in the low five bits, plus flag bits. Combined codes (an array
// of floats is 34, a read-only matrix 73) are values of this type too.
enum EvxPropertyType : int32_t
{
    evxPropGroup = 0, // no value of its own: its value is its sub-properties
    evxPropInt = 1,
    evxPropFloat = 2,
    evxPropDouble = 3,
    evxPropPointer = 4,
    evxPropString = 5,
    evxPropVector2D = 6,
    evxPropVector3D = 7,
    evxPropVector4D = 8,
    evxPropMatrix = 9,
    evxPropMethod = 10,    // a CvxAttributeMethod; never entered in an index
    evxPropComponent = 11, // a nested component with its own component description
    evxPropColor = 12,     // colour with transparency
    evxPropEntityRef = 13,
    evxPropAttributeRef = 14,
    evxPropWorldID = 15,

    evxPropBaseMask = 31,
    evxPropArray = 32,
    evxPropReadOnly = 64,
    evxPropCompact = 128,
};

constexpr EvxPropertyType operator|(EvxPropertyType a, EvxPropertyType b) noexcept
{
    return static_cast<EvxPropertyType>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

// Usage masks say what a description or property is used for; UsedFor tests them against a use's bits.
enum EvxUsage : int32_t
{
    evxUsageAll = -1,            // every use
    evxUsageNotSaved = 1,        // scripts and editors only: no scene file stores it
    evxUsageAllButNotSaved = -2, // every use but the one above
    evxUsageSceneFile = 2,       // what the ordinary text and binary scene files store
    evxUsageReleaseFile = 4,     // what the release scene files store
};

// A table of properties indexed by (ID - base ID), shared by descriptions (their top-level properties) and
// properties (their sub-properties). Look-up is one subtraction and a bounds check.
class CvxAttributePropertyIndex
{
public:
    static constexpr int32_t kEmptyBase = INT32_MAX;

    explicit CvxAttributePropertyIndex(CvxAttributePropertyIndex* pParentIndex = nullptr) noexcept
        : m_pParentIndex(pParentIndex), m_idBase(kEmptyBase)
    {
    }
    CvxAttributePropertyIndex(const CvxAttributePropertyIndex&) = delete;
    CvxAttributePropertyIndex& operator=(const CvxAttributePropertyIndex&) = delete;

    // Enters a property at its ID (methods are not entered). A property with the ID of an earlier one
    // replaces it in the index. Throws std::length_error when the IDs would span more slots than a 32-bit
    // count holds.
    void AddProperty(CvxAttributeProperty* pProperty);
    // Takes a property out of the index when it is the one entered at its ID.
    void RemoveProperty(const CvxAttributeProperty* pProperty) noexcept;

    // The property entered at that ID, or null.
    CvxAttributeProperty* pProperty(int32_t id) const noexcept
    {
        const int64_t i = static_cast<int64_t>(id) - m_idBase;
        return i >= 0 && i < m_apSlots.Count() ? m_apSlots.Data()[i] : nullptr;
    }
    // The ID of slot 0; kEmptyBase while the index is empty.
    int32_t BaseID() const noexcept { return m_idBase; }
    // The slots from the base ID on, null where no property has that ID.
    const CvxContiguousArray<CvxAttributeProperty*>& Slots() const noexcept { return m_apSlots; }
    // The index this one belongs below: null for a description, the owner's index for a property.
    CvxAttributePropertyIndex* pParentIndex() const noexcept { return m_pParentIndex; }

protected:
    ~CvxAttributePropertyIndex() = default;

private:
    CvxContiguousArray<CvxAttributeProperty*> m_apSlots;
    CvxAttributePropertyIndex* m_pParentIndex;
    int32_t m_idBase;
};

// One named, typed property of a description, with its sub-properties below it. Properties belong to their
// description: destroying it destroys them.
class CvxAttributeProperty : public CvxTreeNode, public CvxAttributePropertyIndex
{
public:
    // A top-level property of pDescription (linked last and entered in the description's index).
    CvxAttributeProperty(CvxDescription* pDescription, const CvxConstantString& strName, int32_t type,
                         int32_t usage, int32_t id, int32_t count = 1);
    // A sub-property of pParent (linked last and entered in the parent's index).
    CvxAttributeProperty(CvxAttributeProperty* pParent, const CvxConstantString& strName, int32_t type,
                         int32_t usage, int32_t id, int32_t count = 1);
    // Destroys the sub-properties and leaves the owner's index.
    ~CvxAttributeProperty() override;

    const CvxString& Name() const noexcept { return m_strName; }
    EvxPropertyType Type() const noexcept { return m_type; }
    int32_t BaseType() const noexcept { return m_type & evxPropBaseMask; }
    bool IsArray() const noexcept { return (m_type & evxPropArray) != 0; }
    bool IsReadOnly() const noexcept { return (m_type & evxPropReadOnly) != 0; }
    bool IsCompact() const noexcept { return (m_type & evxPropCompact) != 0; }
    // A plain group: no value of its own and no ID in ID paths (an array of groups is an array).
    bool IsGroup() const noexcept { return BaseType() == evxPropGroup && !IsArray(); }
    int32_t Usage() const noexcept { return m_usage; }
    bool UsedFor(int32_t mask) const noexcept { return (m_usage & mask) != 0; }
    int32_t ID() const noexcept { return m_id; }
    // 1 for a single value; for an array its fixed element count, or 0 when its length is a value itself.
    int32_t Index() const noexcept { return m_count; }

    // The first sub-property, or null.
    using CvxTreeNode::Child;
    CvxAttributeProperty* Child() const noexcept
    {
        return static_cast<CvxAttributeProperty*>(CvxTreeNode::Child());
    }
    CvxChildIterator<CvxAttributeProperty> Properties() const noexcept
    {
        return CvxChildIterator<CvxAttributeProperty>(this);
    }

protected:
    // For methods: not entered in any index.
    struct SvxNoIndex
    {
    };
    CvxAttributeProperty(CvxDescription* pDescription, const CvxConstantString& strName, int32_t type,
                         int32_t usage, int32_t id, int32_t count, SvxNoIndex);

private:
    CvxString m_strName;
    EvxPropertyType m_type;
    int32_t m_usage;
    int32_t m_id;
    int32_t m_count;
};

// A method of an interface, as a property of type 10 with the name of the script function it resolves to
// ("Normals@Generate").
class CvxAttributeMethod : public CvxAttributeProperty
{
public:
    CvxAttributeMethod(CvxDescription* pDescription, const CvxConstantString& strName,
                       const CvxConstantString& strHXLName);

    const CvxString& strHXLName() const noexcept { return m_strHXLName; }

private:
    CvxString m_strHXLName;
};

// The registry's record of a type. Every description takes the next value of one process-wide counter as its
// ID (whatever its kind; IDs are never reused), and the ID table maps IDs back to descriptions. Each kind
// holds the registry while it is built, so no other thread finds it half made.
class CvxDescription : private CvxRegistryConstruction<CvxDescription>,
                       public CvxRegistryName,
                       public CvxAttributePropertyIndex
{
public:
    // Registers the entry at strPath (an existing path throws XvxRegistry and takes no ID).
    CvxDescription(const CvxConstantString& strPath, const CvxConstantString& strTag, CvxModule* pModule,
                   CvxWorld* pWorld);
    // Clears the ID's slot, destroys the properties, then the registry entry.
    ~CvxDescription() override;

    // The description with that ID, or null for a negative ID, one never given or one whose description is
    // gone. Never grows the table.
    static CvxDescription* TranslateID(int32_t id) noexcept;
    // The ID the next description will take.
    static int32_t NextID() noexcept;

    const CvxString& strTag() const noexcept { return m_strTag; }
    // The top-level properties, in the order they were added.
    CvxChildIterator<CvxAttributeProperty> Properties() const noexcept
    {
        return CvxChildIterator<CvxAttributeProperty>(&m_properties);
    }
    const CvxTree<CvxAttributeProperty>& PropertyRoot() const noexcept { return m_properties; }
    // Links a property as the last top-level property and enters it in the index (methods are only linked).
    void AddProperty(CvxAttributeProperty* pProperty);
    using CvxAttributePropertyIndex::pProperty;

    // Appends to ids the IDs that strPath names below the prefix path already in ids, and returns the
    // position in ids of the last element index written (-1 when none). Throws XvxPropertyValueParse on a bad
    // path or prefix; earlier components may already have been appended then.
    int32_t GetPropertyValueID(CvxContiguousArray<int32_t>& ids, const CvxConstantString& strPath) const;

protected:
    // Which of the three kinds below a description is, set when that kind's constructor has run, so that the
    // kinds' TranslateID tell theirs from an ID without a cast through the registry classes' hierarchy.
    enum class EvxKind : uint8_t
    {
        Other,
        Attribute,
        Component,
        Interface
    };
    // The description with that ID when it is of that kind, else null.
    static CvxDescription* TranslateID(int32_t id, EvxKind kind) noexcept
    {
        CvxDescription* pDescription = TranslateID(id);
        return pDescription != nullptr && pDescription->m_kind == kind ? pDescription : nullptr;
    }
    EvxKind m_kind = EvxKind::Other;

private:
    CvxString m_strTag;
    CvxTree<CvxAttributeProperty> m_properties;
};

// Creates the attribute of one type on an entity.
using PvxAttributeFactory = CvxAttribute* (*)(CvxEntity* pEntity);
// Creates a free-standing component of one type.
using PvxComponentFactory = CvxAttributeComponent* (*)();

// The description of an attribute type, with the table of the interfaces its attributes implement, indexed by
// interface type ID.
class CvxAttributeDescription : private CvxRegistryConstruction<CvxAttributeDescription>,
                                public CvxDescription
{
public:
    CvxAttributeDescription(const CvxConstantString& strPath, const CvxConstantString& strUserName,
                            const CvxConstantString& strTag, PvxAttributeFactory pfnFactory,
                            CvxModule* pModule, CvxWorld* pWorld);
    CvxAttributeDescription(const CvxConstantString& strPath, const CvxConstantString& strUserName,
                            const CvxConstantString& strTag, int32_t usage, PvxAttributeFactory pfnFactory,
                            CvxModule* pModule, CvxWorld* pWorld);

    // The description with that ID when it is an attribute description, else null.
    static CvxAttributeDescription* TranslateID(int32_t id) noexcept;

    const CvxString& strUserName() const noexcept { return m_strUserName; }
    int32_t Usage() const noexcept { return m_usage; }
    // Whether the description's own mask or that of any top-level property shares a bit with mask.
    bool UsedFor(int32_t mask) const noexcept;

    // Stores the implementor entry at its interface type ID, growing the table with null entries.
    void AddInterface(CvxAttributeInterfaceBase* pEntry);
    // Clears the slot that holds the entry (for an entry that goes before the description does).
    void RemoveInterface(const CvxAttributeInterfaceBase* pEntry) noexcept;
    // What an attribute class's RemoveDescription does, under the registry's write lock: each interface entry
    // is taken out of the description and deleted, then the description; every pointer is left null.
    static void Delete(CvxAttributeDescription*& pDescription,
                       std::span<CvxAttributeInterfaceBase*> apEntries);
    // The implementor entry of that interface, or null.
    CvxAttributeInterfaceBase* FindInterface(int32_t idInterface) const noexcept
    {
        const CvxAttributeInterfaceBase* const* pp = m_apInterfaces.pAt(idInterface);
        return pp != nullptr ? const_cast<CvxAttributeInterfaceBase*>(*pp) : nullptr;
    }
    const CvxContiguousArray<CvxAttributeInterfaceBase*>& Interfaces() const noexcept
    {
        return m_apInterfaces;
    }

    // A new attribute of this type on pEntity, or null when the type has no factory.
    virtual CvxAttribute* Create(CvxEntity* pEntity) const;

private:
    CvxString m_strUserName;
    int32_t m_usage;
    PvxAttributeFactory m_pfnFactory;
    CvxContiguousArray<CvxAttributeInterfaceBase*> m_apInterfaces;
};

// The description of a component type that exists on its own, nested in other values.
class CvxAttributeComponentDescription : private CvxRegistryConstruction<CvxAttributeComponentDescription>,
                                         public CvxDescription
{
public:
    CvxAttributeComponentDescription(const CvxConstantString& strPath, const CvxConstantString& strTag,
                                     PvxComponentFactory pfnFactory, CvxModule* pModule, CvxWorld* pWorld);

    static CvxAttributeComponentDescription* TranslateID(int32_t id) noexcept;

    // A new component of this type, or null when the type has no factory.
    virtual CvxAttributeComponent* Create() const;

private:
    PvxComponentFactory m_pfnFactory;
};

// The description of an interface; its properties are the interface's methods.
class CvxInterfaceDescription : private CvxRegistryConstruction<CvxInterfaceDescription>,
                                public CvxDescription
{
public:
    CvxInterfaceDescription(const CvxConstantString& strPath, const CvxConstantString& strTag,
                            CvxModule* pModule, CvxWorld* pWorld);

    static CvxInterfaceDescription* TranslateID(int32_t id) noexcept;

    // Whether any top-level property shares a bit with mask.
    bool UsedFor(int32_t mask) const noexcept;
};

} // namespace Quillomere
