// Attributes and their parts: CvxAttributeComponent (property access by ID path, name or immediate IDs),
// CvxAttribute (ID, name, change stamp), the references CvxAttributeID and CvxEntityID, CvxAttributeName and
// the attribute functors CvxFunctorTyped.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/list.h"
#include "Core/base/ustring.h"
#include "Core/model/dagnode.h"
#include "Core/model/regentry.h"

#include <cstdint>
#include <initializer_list>

namespace Quillomere
{

class CvxArchiveInput;
class CvxArchiveOutput;
class CvxAttribute;
class CvxAttributeName;
class CvxAttributeProperty;
class CvxEntity;
class CvxPropertyValue;
class CvxRenumber;
class CvxVector3D;
class CvxWorld;

// The standard properties that every attribute serves.
constexpr int32_t kPropIDName = -29;
constexpr int32_t kPropIDEntity = -20;

// A reference to an attribute: {world ID, ID}; {0, 0} is the null reference.
class CvxAttributeID
{
public:
    constexpr CvxAttributeID() noexcept : m_idWorld(0), m_id(0) {}
    constexpr CvxAttributeID(int32_t idWorld, int32_t id) noexcept : m_idWorld(idWorld), m_id(id) {}

    constexpr int32_t WorldID() const noexcept { return m_idWorld; }
    constexpr int32_t ID() const noexcept { return m_id; }
    constexpr bool IsNull() const noexcept { return m_idWorld == 0 && m_id == 0; }
    constexpr bool operator==(const CvxAttributeID& o) const noexcept
    {
        return m_idWorld == o.m_idWorld && m_id == o.m_id;
    }
    constexpr bool operator!=(const CvxAttributeID& o) const noexcept { return !(*this == o); }

    // The world with that ID, or null (world IDs of 0 and below name no world).
    CvxWorld* pWorld() const;
    // The attribute with the ID in that world, or null.
    CvxAttribute* pAttribute() const;
    // The ID through the attribute-ID map and the world ID through the world map, in place.
    void Renumber(const CvxRenumber& renumber);

private:
    int32_t m_idWorld;
    int32_t m_id;
};

// A reference to an entity, with the same layout.
class CvxEntityID : public CvxAttributeID
{
public:
    using CvxAttributeID::CvxAttributeID;
    constexpr CvxEntityID() noexcept = default;

    // The entity it names, or null when the attribute is missing or not an entity.
    CvxEntity* pEntity() const;
};

// The part of an attribute (or of a free-standing nested value) that is read and written property by
// property. An ID path is a run of 32-bit IDs: a property ID, an element index after an array's ID, then the
// ID of a sub-property, and so on (a group adds no ID). Each class decides how much of the path it reads; the
// path carries no length, so callers always pass complete paths.
class CvxAttributeComponent
{
public:
    CvxAttributeComponent() noexcept = default;
    CvxAttributeComponent(const CvxAttributeComponent&) noexcept = default;
    CvxAttributeComponent& operator=(const CvxAttributeComponent&) noexcept = default;
    // Free-standing components are created by their description's factory and deleted through this base.
    virtual ~CvxAttributeComponent() = default;

    // The global ID of the component's description.
    virtual int32_t Type() const = 0;
    virtual void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) = 0;
    virtual void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) = 0;
    // Reads the properties from an archive up to the structural token that ends them and returns that token's
    // marker property. Writes every top-level property of the description. Both go through the property
    // codec; a component with a file form of its own overrides them.
    virtual const CvxAttributeProperty* Serialize(CvxArchiveInput& archive);
    virtual void Serialize(CvxArchiveOutput& archive);
    // Renumbers the IDs the component holds; the base only looks its type up in the component-type map.
    virtual void Renumber(const CvxRenumber& renumber);
    // A whole array written in one call at a path whose last ID is -1 (the count's path): as writing the
    // count c and then elements 0 to c - 1 one by one would leave it, the refusals too. Whether the component
    // took the array; one that takes none (the base) is then written element by element. Long arrays (index
    // lists, coordinates) are the reason: a call and a change stamp for each element cost more than the copy.
    virtual bool SetIntArray(const int32_t* /*pPath*/, const int32_t* /*pai*/, int32_t /*c*/)
    {
        return false;
    }
    virtual bool SetVectorArray(const int32_t* /*pPath*/, const CvxVector3D* /*pavec*/, int32_t /*c*/)
    {
        return false;
    }

    // Property access by a text path ("Material[0].Color") through the component's description. An empty
    // path, or one that names no ID, throws XvxPropertyValueParse like every other bad path.
    void GetNamedPropertyValue(const CvxConstantString& strPath, CvxPropertyValue* pValue);
    void SetNamedPropertyValue(const CvxConstantString& strPath, const CvxPropertyValue& value);
    // Property access by the IDs given ({id, index, subId...}); an empty list throws XvxPropertyValueParse.
    void GetImmediatePropertyValue(CvxPropertyValue* pValue, std::initializer_list<int32_t> ids);
    void SetImmediatePropertyValue(const CvxPropertyValue& value, std::initializer_list<int32_t> ids);

private:
    // The ID path of a text path; always at least one ID.
    void BuildPath(const CvxConstantString& strPath, CvxContiguousArray<int32_t>& path) const;
};

// One piece of an entity. It hangs below its entity's attribute node (the first attribute of each type) or
// below the previous attribute of its type (the others), has a run-time ID in the entity's world, may be
// named in the world's registry, and carries the change stamp by which derived data knows it is out of date.
class CvxAttribute : public CvxDAGNode, public CvxAttributeComponent
{
public:
    // On pEntity, with an ID of its world (0 without an entity); unnamed; not linked (LinkAttribute does
    // that).
    explicit CvxAttribute(CvxEntity* pEntity);
    // The same, named strName unchanged (no uniqueness check).
    CvxAttribute(CvxEntity* pEntity, const CvxConstantString& strName);
    // A copy on a's entity (on the copy owner's, inside a CvxCopyOwner scope): a new ID in that entity's
    // world, a name made unique from a's; not linked.
    CvxAttribute(const CvxAttribute& a);
    // On the sibling's entity with a new ID, placed just after the sibling below the sibling's first parent.
    explicit CvxAttribute(CvxAttribute* pSibling);
    CvxAttribute(CvxAttribute* pSibling, const CvxConstantString& strName);
    CvxAttribute& operator=(const CvxAttribute&) = delete;
    // Unregisters the ID, destroys the name entry, then leaves the parents and destroys the children (for an
    // attribute, the rest of its same-type chain).
    ~CvxAttribute() override;

    using CvxDAGNode::AsAttribute;
    CvxAttribute* AsAttribute() noexcept override { return this; }

    // {ID of the entity's world, ID}; {0, ID} without an entity.
    virtual CvxAttributeID AttributeID() const;
    // Moves the attribute into another world: a new ID there, old -> new recorded in pRenumber (when given),
    // the name re-entered made unique.
    virtual void Reassign(CvxWorld* pFrom, CvxWorld* pTo, CvxRenumber* pRenumber);
    virtual int32_t IsActive() { return 0; }
    virtual int32_t BreakDeadLock() { return 1; }
    virtual void Initialize() {}
    virtual void ShutDown() {}
    virtual void FillIndexInfo() {}
    // A copy of the attribute (unlinked), its old and new IDs recorded in renumber (see RecordDuplicate).
    virtual CvxAttribute* Duplicate(CvxRenumber& renumber) const = 0;
    // Whether the attribute filled the sibling (an attribute of its entity) itself and would fill it afresh
    // (normals a face set generated): a saved world leaves such a sibling out, so that it reads back as it
    // was read, with the sibling made again when it is first asked for. The base fills none; a class whose
    // builds fill siblings answers under its build lock, since a save may ask while another thread builds.
    virtual bool Generated(const CvxAttribute& /*sibling*/) const { return false; }

    // "Name" and "Entity"; any other first ID throws XvxPropertyValueID.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    // "Name"; any other first ID throws XvxPropertyValueID.
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;
    // Looks the attribute's type up in the attribute-type map; the attribute does not change.
    void Renumber(const CvxRenumber& renumber) override;

    // Takes the next ID of pWorld and enters the attribute in its table; a null world gives ID 0.
    void SetID(CvxWorld* pWorld);
    int32_t ID() const noexcept { return m_id; }
    CvxEntity* Entity() const noexcept { return m_pEntity; }
    void SetEntity(CvxEntity* pEntity) noexcept { m_pEntity = pEntity; }
    // The world of the attribute's entity, or null.
    CvxWorld* World() const noexcept;

    // The name, or an empty string when unnamed.
    const CvxString& strName() const noexcept;
    const CvxAttributeName* pName() const noexcept { return m_pName; }
    // Replaces the name entry by one named strName unchanged (no uniqueness check); an attribute without a
    // world cannot be named and stays unnamed.
    void SetstrName(const CvxConstantString& strName);

    // Stamps the attribute with the next value of the global change counter.
    void Change();
    // Whether the attribute changed after stamp n (n < stamp, unsigned).
    bool ChangedSince(uint32_t n) const noexcept { return n < m_uChange; }
    // Makes every ChangedSince false, so derived data is rebuilt on the next look.
    void ForceUpdate() noexcept { m_uChange = 0; }
    uint32_t LastChange() const noexcept { return m_uChange; }

    // Every attribute class registers its own description; the base has none.
    static void RegisterDescription() {}
    static void RemoveDescription() {}

protected:
    // While one lives on a thread, the attribute copies made there (this class's copy constructor, which
    // every Duplicate uses) belong to its entity from the start: they take their IDs and names in that
    // entity's world rather than in the world of the attribute they copy, so that an entity copied into
    // another world leaves its own world as it was. Scopes nest.
    class CvxCopyOwner
    {
    public:
        explicit CvxCopyOwner(CvxEntity* pOwner) noexcept;
        CvxCopyOwner(const CvxCopyOwner&) = delete;
        CvxCopyOwner& operator=(const CvxCopyOwner&) = delete;
        ~CvxCopyOwner();

    private:
        CvxEntity* m_pOuter;
    };

    // For entities: the attribute's entity is set by the entity itself; the ID comes from pWorld.
    struct SvxEntityPart
    {
    };
    CvxAttribute(SvxEntityPart, CvxWorld* pWorld);
    CvxAttribute(SvxEntityPart, const CvxAttribute& a, CvxWorld* pWorld);

    // For Duplicate: records the copy's new ID against this attribute's ID.
    void RecordDuplicate(CvxRenumber& renumber, const CvxAttribute& copy) const;
    // For the entity's destructor, while its world is still known: unregisters the ID from pWorld, destroys
    // the name and forgets the entity, so that the attribute part has nothing left to do.
    void LeaveWorld(CvxWorld* pWorld) noexcept;

private:
    void DestroyName() noexcept;
    void MakeName(const CvxConstantString& strName, CvxWorld* pWorld);

    CvxEntity* m_pEntity;
    CvxAttributeName* m_pName;
    int32_t m_id;
    uint32_t m_uChange;
};

// The registry entry that names an attribute in its world: below the world's "AttributeNames" node, holding
// the attribute's ID, owned by no module.
class CvxAttributeName : public CvxRegistryName
{
public:
    CvxAttributeName(const CvxConstantString& strName, int32_t idAttribute, CvxWorld* pWorld);

    // strName when no entry of pWorld has it; else the name without its bracket suffix when that is free;
    // else the base followed by "[" + six base-64 digits + "]" of the first free number from id on.
    static CvxString strUniqueName(const CvxConstantString& strName, int32_t id, CvxWorld* pWorld);
    // Whether an entry of pWorld's attribute names is called strName.
    static bool IsTaken(const CvxConstantString& strName, CvxWorld* pWorld);
};

// What a functor answers: go on with the next one, or stop.
enum EvxFunctor : int32_t
{
    evxFunctorContinue = 0,
    evxFunctorStop = 1,
};

// The base of the functors that act on attributes; list nodes, so they can be kept in lists. The type value
// is normally the ID of the interface whose implementations the functor handles.
class CvxFunctorTyped : public CvxListNode
{
public:
    explicit CvxFunctorTyped(int32_t type) noexcept : m_type(type) {}
    ~CvxFunctorTyped() override = default;

    virtual EvxFunctor operator()(CvxAttribute* pAttribute) = 0;

    int32_t Type() const noexcept { return m_type; }

private:
    int32_t m_type;
};

} // namespace Quillomere
