// Attributes: construction and destruction, IDs and names, change stamps, property access and references.
#include "Core/model/attribute.h"

#include "Core/base/exception.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/renumber.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"

namespace Quillomere
{

namespace
{

// strName() returns a reference, so an unnamed attribute needs a string that outlives the call.
// The local static is built on first use and then shared by later calls.
const CvxString& EmptyString() noexcept
{
    static const CvxString s_strEmpty;
    return s_strEmpty;
}

// iLine is the line of the failed check in this source file, not a position in the property path.
// Callers pass __LINE__ themselves, because here it would give the helper's own line.
[[noreturn]] void ThrowParse(const char* pszMessage, int32_t iLine)
{
    throw XvxPropertyValueParse(CvxString(pszMessage), iLine, __FILE__);
}

// The digits of the numbers that make attribute names unique.
constexpr char16_t kBase64Digits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-+";

// The entity that attribute copies made on this thread belong to (CvxCopyOwner), or null.
thread_local CvxEntity* t_pCopyOwner = nullptr;

} // namespace

// --- references ------------------------------------------------------------------------------------------

CvxWorld* CvxAttributeID::pWorld() const
{
    if (m_idWorld <= 0)
        return nullptr;
    CvxUniverse* pUniverse = CvxCore::pUniverse();
    return pUniverse != nullptr ? pUniverse->FindWorld(m_idWorld) : nullptr;
}

CvxAttribute* CvxAttributeID::pAttribute() const
{
    CvxWorld* pWorld = this->pWorld();
    return pWorld != nullptr ? pWorld->FindAttribute(m_id) : nullptr;
}

// Each target starts as the current ID, so a lookup that writes nothing leaves that half of the
// reference as it was.
void CvxAttributeID::Renumber(const CvxRenumber& renumber)
{
    int32_t idTo = m_id;
    renumber.RenumberAttributeID(m_id, idTo);
    m_id = idTo;
    int32_t idWorldTo = m_idWorld;
    renumber.RenumberWorldID(m_idWorld, idWorldTo);
    m_idWorld = idWorldTo;
}

CvxEntity* CvxEntityID::pEntity() const
{
    return NodeCast<CvxEntity>(pAttribute());
}

// --- CvxAttributeComponent -------------------------------------------------------------------------------

void CvxAttributeComponent::Renumber(const CvxRenumber& renumber)
{
    int32_t idType = 0;
    renumber.RenumberComponentID(Type(), idType);
}

void CvxAttributeComponent::BuildPath(const CvxConstantString& strPath,
                                      CvxContiguousArray<int32_t>& path) const
{
    if (strPath.Length() == 0)
        ThrowParse("Property path names no value.", __LINE__);
    const CvxDescription* pDescription = CvxDescription::TranslateID(Type());
    if (pDescription == nullptr)
        ThrowParse("Property name not found.", __LINE__);
    // The text becomes the run of IDs that GetPropertyValue and SetPropertyValue read:
    // "Material[0].Color" gives the ID of Material, the index 0, then the ID of Color.
    pDescription->GetPropertyValueID(path, strPath);
    // A path of groups only names no value to read or write.
    if (path.Count() == 0)
        ThrowParse("Property path names no value.", __LINE__);
}

void CvxAttributeComponent::GetNamedPropertyValue(const CvxConstantString& strPath, CvxPropertyValue* pValue)
{
    CvxContiguousArray<int32_t> path;
    BuildPath(strPath, path);
    // The pointer carries no length and the receiver reads pPath[0] unchecked, so this relies on
    // BuildPath throwing rather than returning an empty path. The array is local, so the pointer
    // is good for this call alone.
    GetPropertyValue(path.Data(), pValue);
}

void CvxAttributeComponent::SetNamedPropertyValue(const CvxConstantString& strPath,
                                                  const CvxPropertyValue& value)
{
    CvxContiguousArray<int32_t> path;
    BuildPath(strPath, path);
    SetPropertyValue(path.Data(), value);
}

void CvxAttributeComponent::GetImmediatePropertyValue(CvxPropertyValue* pValue,
                                                      std::initializer_list<int32_t> ids)
{
    // An empty list has no first ID to read, so it must be refused before begin() is passed on as
    // a path.
    if (ids.size() == 0)
        ThrowParse("Supplied ID array is invalid.", __LINE__);
    GetPropertyValue(ids.begin(), pValue);
}

void CvxAttributeComponent::SetImmediatePropertyValue(const CvxPropertyValue& value,
                                                      std::initializer_list<int32_t> ids)
{
    if (ids.size() == 0)
        ThrowParse("Supplied ID array is invalid.", __LINE__);
    SetPropertyValue(ids.begin(), value);
}

// --- CvxAttribute ----------------------------------------------------------------------------------------

CvxAttribute::CvxAttribute(CvxEntity* pEntity) : m_pEntity(pEntity), m_pName(nullptr), m_id(0), m_uChange(0)
{
    // The world gets the pointer while the derived constructors have yet to run, so registration
    // must not depend on their overrides or fields.
    SetID(World());
}

CvxAttribute::CvxAttribute(CvxEntity* pEntity, const CvxConstantString& strName) : CvxAttribute(pEntity)
{
    // The ID must be set by now, since the name entry stores it. The delegated constructor has
    // finished, so if this throws, the destructor runs and unregisters the ID.
    MakeName(strName, World());
}

// The node base is default-constructed, so the copy takes over no parents or children, and its
// stamp restarts at 0. Within one world the source still holds its name: a copy of "Bolt" with ID
// 10 becomes "Bolt[00000A]" if that is free.
CvxAttribute::CvxAttribute(const CvxAttribute& a)
    : CvxDAGNode(), CvxAttributeComponent(a), m_pEntity(t_pCopyOwner != nullptr ? t_pCopyOwner : a.m_pEntity),
      m_pName(nullptr), m_id(0), m_uChange(0)
{
    CvxWorld* pWorld = World();
    SetID(pWorld);
    if (a.m_pName != nullptr)
        MakeName(CvxAttributeName::strUniqueName(a.strName(), m_id, pWorld), pWorld);
}

// The previous owner is kept for the destructor to put back, so scopes on a thread must end in
// reverse order. A null owner makes copies inside the scope fall back to the entity of the
// attribute they copy.
CvxAttribute::CvxCopyOwner::CvxCopyOwner(CvxEntity* pOwner) noexcept : m_pOuter(t_pCopyOwner)
{
    t_pCopyOwner = pOwner;
}

CvxAttribute::CvxCopyOwner::~CvxCopyOwner()
{
    t_pCopyOwner = m_pOuter;
}

// A null sibling gives an attribute with no entity, ID 0 and no parent.
CvxAttribute::CvxAttribute(CvxAttribute* pSibling)
    : m_pEntity(pSibling != nullptr ? pSibling->m_pEntity : nullptr), m_pName(nullptr), m_id(0), m_uChange(0)
{
    SetID(World());
    if (pSibling != nullptr)
        CvxDAGNode::LinkAfterChild(pSibling);
}

CvxAttribute::CvxAttribute(CvxAttribute* pSibling, const CvxConstantString& strName) : CvxAttribute(pSibling)
{
    MakeName(strName, World());
}

// The entity pointer is still null, so World() would find nothing; the world has to be passed in.
CvxAttribute::CvxAttribute(SvxEntityPart, CvxWorld* pWorld)
    : m_pEntity(nullptr), m_pName(nullptr), m_id(0), m_uChange(0)
{
    SetID(pWorld);
}

CvxAttribute::CvxAttribute(SvxEntityPart, const CvxAttribute& a, CvxWorld* pWorld)
    : CvxDAGNode(), CvxAttributeComponent(a), m_pEntity(nullptr), m_pName(nullptr), m_id(0), m_uChange(0)
{
    SetID(pWorld);
    if (a.m_pName != nullptr)
        MakeName(CvxAttributeName::strUniqueName(a.strName(), m_id, pWorld), pWorld);
}

// The world is reached through the entity, so the entity must still be alive here unless
// LeaveWorld has run. After LeaveWorld the ID is 0 and the name pointer null, and both steps do
// nothing.
CvxAttribute::~CvxAttribute()
{
    // An entity has done both already (its world pointer is gone by now) and cleared its entity pointer.
    if (m_id != 0)
        if (CvxWorld* pWorld = World())
            pWorld->UnRegisterAttribute(this);
    m_id = 0;
    DestroyName();
}

CvxWorld* CvxAttribute::World() const noexcept
{
    return m_pEntity != nullptr ? m_pEntity->World() : nullptr;
}

CvxAttributeID CvxAttribute::AttributeID() const
{
    CvxWorld* pWorld = World();
    return CvxAttributeID(pWorld != nullptr ? pWorld->ID() : 0, m_id);
}

// An ID already held is overwritten without being unregistered, so a caller that has one must
// unregister it first, as Reassign does. The new ID is stored before registration, which receives
// just the attribute.
void CvxAttribute::SetID(CvxWorld* pWorld)
{
    if (pWorld == nullptr)
    {
        m_id = 0;
        return;
    }
    m_id = pWorld->GetAttrID();
    pWorld->RegisterAttribute(this);
}

// The entity pointer is not touched, which is why both worlds are parameters. With a null pTo the
// attribute ends with ID 0 and no name, and the old ID is recorded against 0.
void CvxAttribute::Reassign(CvxWorld* pFrom, CvxWorld* pTo, CvxRenumber* pRenumber)
{
    const int32_t idOld = m_id;
    if (pFrom != nullptr && m_id != 0)
        pFrom->UnRegisterAttribute(this);
    m_id = 0;
    SetID(pTo);
    if (pRenumber != nullptr)
        pRenumber->AddAttributeID(idOld, m_id);
    if (m_pName != nullptr)
    {
        // The text is copied out because the entry holding it is deleted on the next line.
        const CvxString strOld(m_pName->strName());
        DestroyName();
        MakeName(CvxAttributeName::strUniqueName(strOld, m_id, pTo), pTo);
    }
}

const CvxString& CvxAttribute::strName() const noexcept
{
    return m_pName != nullptr ? m_pName->strName() : EmptyString();
}

// An empty string just removes the name, since MakeName then creates no entry.
void CvxAttribute::SetstrName(const CvxConstantString& strName)
{
    DestroyName();
    MakeName(strName, World());
}

void CvxAttribute::DestroyName() noexcept
{
    delete m_pName;
    // Clearing the pointer makes a second call harmless, as when the destructor follows
    // LeaveWorld.
    m_pName = nullptr;
}

void CvxAttribute::MakeName(const CvxConstantString& strName, CvxWorld* pWorld)
{
    // Names live in a world's registry subtree: without a world, or without a name, there is no entry.
    if (pWorld == nullptr || strName.Length() == 0)
        return;
    m_pName = new CvxAttributeName(strName, m_id, pWorld);
}

void CvxAttribute::Change()
{
    // With a stamp of 7, ChangedSince(6) is true and ChangedSince(7) is false.
    m_uChange = CvxCore::NextChange();
}

void CvxAttribute::LeaveWorld(CvxWorld* pWorld) noexcept
{
    // This must come before the ID is cleared, because a zero ID means there is nothing to
    // unregister.
    if (pWorld != nullptr && m_id != 0)
        pWorld->UnRegisterAttribute(this);
    m_id = 0;
    DestroyName();
    m_pEntity = nullptr;
}

void CvxAttribute::RecordDuplicate(CvxRenumber& renumber, const CvxAttribute& copy) const
{
    renumber.AddAttributeID(m_id, copy.m_id);
}

void CvxAttribute::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case kPropIDName:
        pValue->SetString(strName());
        return;
    case kPropIDEntity:
        pValue->SetEntityID(m_pEntity != nullptr ? m_pEntity->EntityID() : CvxEntityID());
        return;
    default:
        VX_THROW(XvxPropertyValueID, pPath[0], Type());
    }
}

// The entity can be read as a property but not written. No change stamp is taken here;
// TvxAttributeKind takes it before the write gets this far.
void CvxAttribute::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    if (pPath[0] == kPropIDName)
    {
        SetstrName(value.String());
        return;
    }
    VX_THROW(XvxPropertyValueID, pPath[0], Type());
}

void CvxAttribute::Renumber(const CvxRenumber& renumber)
{
    int32_t idType = 0;
    renumber.RenumberAttrTypeID(Type(), idType);
}

// --- CvxAttributeName ------------------------------------------------------------------------------------

CvxAttributeName::CvxAttributeName(const CvxConstantString& strName, int32_t idAttribute, CvxWorld* pWorld)
    : CvxRegistryName(pWorld != nullptr ? pWorld->prentAttrNamesRoot() : nullptr, strName, idAttribute,
                      nullptr, pWorld)
{
}

// Without a world or a registry no name counts as taken, so strUniqueName returns its input
// unchanged.
bool CvxAttributeName::IsTaken(const CvxConstantString& strName, CvxWorld* pWorld)
{
    const CvxRegistryEntry* pNames = pWorld != nullptr ? pWorld->prentAttrNamesRoot() : nullptr;
    const CvxRegistry* pRegistry = CvxCore::pRegistry();
    // One name is one component, even with a "/" in it.
    return pNames != nullptr && pRegistry != nullptr && pRegistry->FindChild(pNames, strName) != nullptr;
}

CvxString CvxAttributeName::strUniqueName(const CvxConstantString& strName, int32_t id, CvxWorld* pWorld)
{
    if (!IsTaken(strName, pWorld))
        return CvxString(strName);
    // The last "[" alone marks the suffix; no closing bracket is looked for. "Bolt[000005]" has it
    // at index 4, so characters 0 to 3 give the base "Bolt". A name without a bracket is its own
    // base and already known to be taken.
    const int32_t iBracket = strName.FindRChar(u'[');
    const CvxString strBase =
        iBracket >= 0 ? CvxString(strName.ExtractNon0Term(0, iBracket - 1)) : CvxString(strName);
    // An empty base would leave the attribute unnamed: it is numbered instead.
    if (iBracket >= 0 && strBase.Length() > 0 && !IsTaken(strBase, pWorld))
        return strBase;

    CvxString strTry = strBase + CvxString("[000000]");
    // The digits start just after the bracket: for "Bolt" the bracket is at 4 and the digits fill
    // 5 to 10.
    const int32_t iFirstDigit = strBase.Length() + 1;
    // Six base-64 digits reach past every 32-bit number, so the numbers never wrap into names already tried.
    for (uint32_t k = static_cast<uint32_t>(id);; ++k)
    {
        uint32_t v = k;
        // Digits are filled from the right, six bits each. For 100 the low six bits are 36, digit
        // "a", and the rest is 1, giving "[00001a]".
        for (int32_t i = 5; i >= 0; --i)
        {
            strTry[iFirstDigit + i] = kBase64Digits[v & 63];
            v >>= 6;
        }
        if (!IsTaken(strTry, pWorld))
            return strTry;
    }
}

} // namespace Quillomere
