// Type descriptions: the ID table, property indexes, the description kinds and the property path parser.
#include "Core/model/description.h"

#include "Core/base/exception.h"
#include "Core/model/core.h"
#include "Core/model/interface.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"

#include <limits>
#include <stdexcept>

namespace Quillomere
{

namespace
{

// The ID table and counter of every description of the process. The table is made once and never destroyed:
// descriptions may be destroyed by the registry's teardown after the static destructors of this file have
// run.
struct SvxDescriptionTable
{
    // A description's ID is its slot number here. Slots of destroyed descriptions are set to null
    // and stay in place, so the IDs after them keep their meaning.
    CvxDynArray<CvxDescription*, 5> apDescriptions;
    int32_t idNext = 0;
};

SvxDescriptionTable& Table() noexcept
{
    // The language runs the initialiser of a local static once, even when several threads make the
    // first call together.
    static SvxDescriptionTable* const s_pTable = new SvxDescriptionTable;
    return *s_pTable;
}

// Callers pass their own __LINE__, so the exception points at the check that failed and not at
// this helper.
[[noreturn]] void ThrowParse(const char* pszMessage, int32_t iLine)
{
    throw XvxPropertyValueParse(CvxString(pszMessage), iLine, __FILE__);
}

// Only ASCII letters, digits and the underscore count. Any other character ends a name, and the
// parser then decides whether it may stand there.
bool IsNameChar(char16_t c) noexcept
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

// The property among pLevel's children (descending into groups) whose ID is id, or null.
CvxAttributeProperty* FindByID(const CvxDAGNode* pLevel, int32_t id)
{
    // Groups nest only as deep as a description's table does; the walk keeps its own stack all the same.
    IvxDepthFirst walk(pLevel);
    // Next goes on into the children of a group, while Bounce passes over those of any other
    // property. The IDs of a nested value therefore cannot be mistaken for IDs of this level.
    // Methods are passed over because they carry ID 0 without being entered under it.
    for (CvxDAGNode* pNode = walk.Next(); pNode != nullptr;)
    {
        CvxAttributeProperty* pProperty = static_cast<CvxAttributeProperty*>(pNode);
        if (pProperty->ID() == id && pProperty->BaseType() != evxPropMethod)
            return pProperty;
        pNode = pProperty->IsGroup() ? walk.Next() : walk.Bounce();
    }
    return nullptr;
}

// The child of pLevel named strName exactly, or null.
CvxAttributeProperty* FindByName(const CvxDAGNode* pLevel, const CvxConstantString& strName)
{
    // Unlike FindByID this does not look inside groups: a path has to spell out the group's name
    // as a component of its own. With equal names the first one linked wins.
    for (CvxChildIterator<CvxAttributeProperty> it(pLevel); it.This() != nullptr; it.Next())
        if (it.This()->Name() == strName)
            return it.This();
    return nullptr;
}

} // namespace

// --- CvxAttributePropertyIndex ---------------------------------------------------------------------------

void CvxAttributePropertyIndex::AddProperty(CvxAttributeProperty* pProperty)
{
    if (pProperty == nullptr || pProperty->BaseType() == evxPropMethod)
        return;
    const int32_t id = pProperty->ID();
    // The first property sets the base, whatever its ID: an ID of 1000 takes one slot, not 1001.
    // Removal never shrinks the table, so this case does not come back later.
    if (m_idBase == kEmptyBase && m_apSlots.Count() == 0)
    {
        m_apSlots.SetCount(1);
        m_apSlots.Data()[0] = pProperty;
        m_idBase = id;
        return;
    }
    if (id >= m_idBase)
    {
        // The subtraction is done in 64 bits because two 32-bit IDs can lie further apart than 32
        // bits can express. The limit leaves room for the + 1 in the new count.
        const int64_t iSlot = static_cast<int64_t>(id) - m_idBase;
        if (iSlot >= std::numeric_limits<int32_t>::max())
            throw std::length_error("property IDs span too many slots");
        const int32_t cOld = m_apSlots.Count();
        if (iSlot >= cOld)
        {
            m_apSlots.SetCount(static_cast<int32_t>(iSlot) + 1);
            // The gap must be nulled because pProperty() hands out whatever a slot holds. With
            // base 10 and one slot, ID 13 gives slot 3: the count becomes 4, slots 1 and 2 are
            // nulled and slot 3 is written below.
            for (int32_t i = cOld; i < iSlot; ++i)
                m_apSlots.Data()[i] = nullptr;
        }
        m_apSlots.Data()[iSlot] = pProperty;
        return;
    }
    // Below the base: every entry moves up by the difference and the property becomes the new base.
    const int64_t cShift = static_cast<int64_t>(m_idBase) - id;
    const int32_t cOld = m_apSlots.Count();
    // Checked before the table is touched, so a throw here leaves the index as it was.
    if (cShift + cOld > std::numeric_limits<int32_t>::max())
        throw std::length_error("property IDs span too many slots");
    const int32_t iShift = static_cast<int32_t>(cShift);
    m_apSlots.SetCount(cOld + iShift);
    CvxAttributeProperty** pp = m_apSlots.Data();
    // The old and new ranges can overlap, so the copy runs from the top down; upwards it would
    // overwrite entries not yet moved. With base 10, three slots and a new ID 8 the shift is 2:
    // slots 2, 1, 0 go to 4, 3, 2, slot 1 is nulled and slot 0 takes the new property.
    for (int32_t i = cOld - 1; i >= 0; --i)
        pp[i + iShift] = pp[i];
    for (int32_t i = 1; i < iShift; ++i)
        pp[i] = nullptr;
    pp[0] = pProperty;
    m_idBase = id;
}

void CvxAttributePropertyIndex::RemoveProperty(const CvxAttributeProperty* pProperty) noexcept
{
    if (pProperty == nullptr)
        return;
    const int64_t i = static_cast<int64_t>(pProperty->ID()) - m_idBase;
    // The pointer is compared as well as the ID. A property that was replaced by a later one with
    // the same ID, or a method that was never entered, must not clear another property's slot.
    // Base and count stay unchanged.
    if (i >= 0 && i < m_apSlots.Count() && m_apSlots.Data()[i] == pProperty)
        m_apSlots.Data()[i] = nullptr;
}

// --- CvxAttributeProperty --------------------------------------------------------------------------------

CvxAttributeProperty::CvxAttributeProperty(CvxDescription* pDescription, const CvxConstantString& strName,
                                           int32_t type, int32_t usage, int32_t id, int32_t count)
    : CvxAttributeProperty(pDescription, strName, type, usage, id, count, SvxNoIndex())
{
    // The delegated constructor has already set the type and ID that AddProperty reads. The object
    // also counts as constructed from there on, so an exception from AddProperty runs the
    // destructor.
    if (pDescription != nullptr)
        pDescription->AddProperty(this);
}

// Fills in the fields without linking or entering the property. The owner's index is recorded all
// the same, for the destructor to use. The cast keeps the flag bits: 73 stays matrix (9) plus
// read-only (64).
CvxAttributeProperty::CvxAttributeProperty(CvxDescription* pDescription, const CvxConstantString& strName,
                                           int32_t type, int32_t usage, int32_t id, int32_t count, SvxNoIndex)
    : CvxAttributePropertyIndex(pDescription), m_strName(strName), m_type(static_cast<EvxPropertyType>(type)),
      m_usage(usage), m_id(id), m_count(count)
{
}

CvxAttributeProperty::CvxAttributeProperty(CvxAttributeProperty* pParent, const CvxConstantString& strName,
                                           int32_t type, int32_t usage, int32_t id, int32_t count)
    : CvxAttributePropertyIndex(pParent), m_strName(strName), m_type(static_cast<EvxPropertyType>(type)),
      m_usage(usage), m_id(id), m_count(count)
{
    if (pParent != nullptr)
    {
        LinkLastChild(pParent);
        // The qualified call enters the property in the parent's own table of sub-properties, not
        // in the description's top-level one.
        pParent->CvxAttributePropertyIndex::AddProperty(this);
    }
}

CvxAttributeProperty::~CvxAttributeProperty()
{
    // The sub-properties go first, while this property's index (a base destroyed before the node) still
    // exists for them to leave.
    while (CvxDAGNode* pChild = CvxTreeNode::Child())
        delete pChild;
    // The owner is null for a property made without a description or parent. Otherwise the owner's
    // index must still be alive here, which is why owners delete their properties in their
    // destructor bodies.
    if (CvxAttributePropertyIndex* pOwner = pParentIndex())
        pOwner->RemoveProperty(this);
}

// Every method has ID 0. They can share it because the index turns methods away, so they are
// reached by walking the properties or by name.
CvxAttributeMethod::CvxAttributeMethod(CvxDescription* pDescription, const CvxConstantString& strName,
                                       const CvxConstantString& strHXLName)
    : CvxAttributeProperty(pDescription, strName, evxPropMethod, evxUsageNotSaved, 0, 1, SvxNoIndex()),
      m_strHXLName(strHXLName)
{
    if (pDescription != nullptr)
        pDescription->AddProperty(this);
}

// --- CvxDescription --------------------------------------------------------------------------------------

CvxDescription::CvxDescription(const CvxConstantString& strPath, const CvxConstantString& strTag,
                               CvxModule* pModule, CvxWorld* pWorld)
    : CvxRegistryName(strPath, Table().idNext, pModule, pWorld), m_strTag(strTag)
{
    // The entry exists: only now is the ID taken, so a refused path uses none.
    SvxDescriptionTable& table = Table();
    // The base class was given idNext as the ID, so this slot and ID() agree. The counter moves
    // only after the store: if growing the table throws, the number is still free.
    table.apDescriptions[table.idNext] = this;
    ++table.idNext;
    CvxRegistryConstruction<CvxDescription>::Complete();
}

CvxDescription::~CvxDescription()
{
    // No look-up may reach the description while its properties go.
    Withdraw();
    SvxDescriptionTable& table = Table();
    // The slot is cleared only if it holds this very description. The counter is not turned back,
    // so the ID stays unused from now on.
    if (CvxDescription** pp = table.apDescriptions.pAt(ID()); pp != nullptr && *pp == this)
        *pp = nullptr;
    // The properties leave the index while it still exists.
    while (CvxDAGNode* pProperty = m_properties.CvxTreeNode::Child())
        delete pProperty;
}

CvxDescription* CvxDescription::TranslateID(int32_t id) noexcept
{
    CvxDescription* const* pp = Table().apDescriptions.pAt(id);
    return pp != nullptr ? *pp : nullptr;
}

// Every ID given so far is below this value, so a loop from 0 up to it reaches all descriptions.
// TranslateID returns null for those that are gone.
int32_t CvxDescription::NextID() noexcept
{
    return Table().idNext;
}

void CvxDescription::AddProperty(CvxAttributeProperty* pProperty)
{
    if (pProperty == nullptr)
        return;
    // The link keeps the property even when a later one with the same ID takes its slot: it can
    // still be walked to and found by name, only the look-up by ID gives the later one.
    pProperty->LinkLastChild(&m_properties);
    CvxAttributePropertyIndex::AddProperty(pProperty);
}

// Works in two stages: the prefix is followed by ID to find the starting level, then the text is
// followed by name. If Layers is an array with ID 5 and Normals a plain value below it with ID 7,
// "Layers[2].Normals" appends 5, 2, 7 and returns 1. With 5, 2 already in ids, "Normals" appends 7
// and returns -1.
int32_t CvxDescription::GetPropertyValueID(CvxContiguousArray<int32_t>& ids,
                                           const CvxConstantString& strPath) const
{
    // 1. The prefix already in ids.
    const CvxDAGNode* pLevel = &m_properties;
    const int32_t cPrefix = ids.Count();
    for (int32_t i = 0; i < cPrefix;)
    {
        const CvxAttributeProperty* pFound = FindByID(pLevel, ids.Data()[i]);
        if (pFound == nullptr || pFound->Child() == nullptr)
            ThrowParse("Supplied ID array is invalid.", __LINE__);
        // An array takes two entries, its ID and an element index, which is not checked here. A
        // prefix that ends between the two is refused: the single entry 5 for an array moves i to
        // 2, past the count of 1.
        i += pFound->IsArray() ? 2 : 1;
        if (i > cPrefix)
            ThrowParse("Supplied ID array is invalid.", __LINE__);
        pLevel = pFound;
    }

    // 2. Nothing to parse.
    const int32_t cLength = strPath.Length();
    const char16_t* const p = strPath.String();
    // The prefix has been checked by now, so a bad one throws even when the path is empty.
    if (cLength == 0 || p == nullptr)
        return -1;

    // 3 to 6, component after component.
    int32_t iResult = -1;
    int32_t i = 0;
    for (;;)
    {
        const int32_t iName = i;
        while (i < cLength && IsNameChar(p[i]))
            ++i;
        const CvxConstantString strName(p + iName, i - iName);

        bool fIndex = false;
        int32_t iIndex = 0;
        if (i < cLength)
        {
            if (p[i] == u'[')
            {
                ++i;
                const bool fNegative = i < cLength && p[i] == u'-';
                if (fNegative)
                    ++i;
                int64_t iValue = 0;
                bool fOverflow = false;
                // Once the value passes the 32-bit limit it is held there, so further digits
                // cannot overflow the 64-bit variable. The flag is needed because the held value
                // would itself pass as valid. The range accepted is -2147483647 to 2147483647.
                for (; i < cLength && p[i] >= u'0' && p[i] <= u'9'; ++i)
                {
                    iValue = iValue * 10 + (p[i] - u'0');
                    if (iValue > std::numeric_limits<int32_t>::max())
                    {
                        fOverflow = true;
                        iValue = std::numeric_limits<int32_t>::max();
                    }
                }
                if (fOverflow || i >= cLength || p[i] != u']')
                    ThrowParse("Invalid array index specifier.", __LINE__);
                ++i;
                fIndex = true;
                iIndex = static_cast<int32_t>(fNegative ? -iValue : iValue);
            }
            // The character after the name (or after the closing bracket) ends the component.
            if (i < cLength)
            {
                if (p[i] != u'.' && p[i] != u']')
                    ThrowParse("Property name contains illegal character.", __LINE__);
                ++i;
            }
        }

        // The name is looked up only after the whole component has been read, so a malformed index
        // is reported before an unknown name.
        const CvxAttributeProperty* pProperty = FindByName(pLevel, strName);
        if (pProperty == nullptr)
            ThrowParse("Property name not found.", __LINE__);
        if (pProperty->IsArray())
        {
            if (!fIndex)
                ThrowParse("Property is an array and needs an index.", __LINE__);
            // The position is taken before the writes, since each one lengthens ids. A later array
            // component overwrites iResult: for 5, 2, 8, 4 with two arrays the result is 3.
            const int32_t iAt = ids.Count();
            ids[iAt] = pProperty->ID();
            ids[iAt + 1] = iIndex;
            iResult = iAt + 1;
        }
        else
        {
            if (fIndex)
                ThrowParse("Property is not an array but has an index.", __LINE__);
            // Plain groups add no ID, which is why FindByID looks through them when the result is
            // used as a prefix. An array of groups has gone through the branch above and does add
            // its ID.
            if (!pProperty->IsGroup())
                ids[ids.Count()] = pProperty->ID();
        }

        pLevel = pProperty;
        if (i >= cLength)
            return iResult;
        // Children are required only when text is left over, so a path may end at a group or at a
        // structured value.
        if (pProperty->Child() == nullptr)
            ThrowParse("Additional information after complete property name.", __LINE__);
    }
}

// --- the description kinds -------------------------------------------------------------------------------

CvxAttributeDescription::CvxAttributeDescription(const CvxConstantString& strPath,
                                                 const CvxConstantString& strUserName,
                                                 const CvxConstantString& strTag,
                                                 PvxAttributeFactory pfnFactory, CvxModule* pModule,
                                                 CvxWorld* pWorld)
    : CvxAttributeDescription(strPath, strUserName, strTag, 0, pfnFactory, pModule, pWorld)
{
}

CvxAttributeDescription::CvxAttributeDescription(const CvxConstantString& strPath,
                                                 const CvxConstantString& strUserName,
                                                 const CvxConstantString& strTag, int32_t usage,
                                                 PvxAttributeFactory pfnFactory, CvxModule* pModule,
                                                 CvxWorld* pWorld)
    : CvxDescription(strPath, strTag, pModule, pWorld), m_strUserName(strUserName), m_usage(usage),
      m_pfnFactory(pfnFactory)
{
    // Set before Complete gives up the hold on the registry, so no other thread sees the
    // description with the kind Other.
    m_kind = EvxKind::Attribute;
    CvxRegistryConstruction<CvxAttributeDescription>::Complete();
}

CvxAttributeDescription* CvxAttributeDescription::TranslateID(int32_t id) noexcept
{
    // The cast is valid because the kind has been compared first; a null result passes through it.
    return static_cast<CvxAttributeDescription*>(CvxDescription::TranslateID(id, EvxKind::Attribute));
}

bool CvxAttributeDescription::UsedFor(int32_t mask) const noexcept
{
    // A description made without a usage has mask 0 and depends on its properties alone.
    // Sub-properties are not asked. A mask of 0 always gives false.
    if ((m_usage & mask) != 0)
        return true;
    for (CvxChildIterator<CvxAttributeProperty> it = Properties(); it.This() != nullptr; it.Next())
        if (it.This()->UsedFor(mask))
            return true;
    return false;
}

void CvxAttributeDescription::AddInterface(CvxAttributeInterfaceBase* pEntry)
{
    if (pEntry == nullptr)
        return;
    const int32_t idInterface = pEntry->InterfaceType();
    // An entry with a negative type ID is left out without an error, as it has no slot.
    if (idInterface < 0)
        return;
    const int32_t cOld = m_apInterfaces.Count();
    if (idInterface >= cOld)
    {
        // With two slots and type ID 5 the count becomes 6, slots 2 to 4 are nulled and slot 5
        // takes the entry. An entry already at that ID is replaced but not deleted.
        m_apInterfaces.SetCount(idInterface + 1);
        for (int32_t i = cOld; i < idInterface; ++i)
            m_apInterfaces.Data()[i] = nullptr;
    }
    m_apInterfaces.Data()[idInterface] = pEntry;
}

void CvxAttributeDescription::RemoveInterface(const CvxAttributeInterfaceBase* pEntry) noexcept
{
    // Searches by address and calls nothing on the entry, so its type ID is not needed.
    for (int32_t i = 0; pEntry != nullptr && i < m_apInterfaces.Count(); ++i)
        if (m_apInterfaces.Data()[i] == pEntry)
            m_apInterfaces.Data()[i] = nullptr;
}

void CvxAttributeDescription::Delete(CvxAttributeDescription*& pDescription,
                                     std::span<CvxAttributeInterfaceBase*> apEntries)
{
    CvxRegistryWriteLock lock(CvxCore::pRegistry());
    // Taken by reference, so that the caller's own pointers become null and a second call finds
    // nothing to do. Entries are deleted even when the description is already null.
    for (CvxAttributeInterfaceBase*& pEntry : apEntries)
    {
        // The slot is cleared before the entry is deleted, so FindInterface cannot return a
        // deleted entry.
        if (pEntry != nullptr && pDescription != nullptr)
            pDescription->RemoveInterface(pEntry);
        delete pEntry;
        pEntry = nullptr;
    }
    delete pDescription;
    pDescription = nullptr;
}

CvxAttribute* CvxAttributeDescription::Create(CvxEntity* pEntity) const
{
    return m_pfnFactory != nullptr ? m_pfnFactory(pEntity) : nullptr;
}

CvxAttributeComponentDescription::CvxAttributeComponentDescription(const CvxConstantString& strPath,
                                                                   const CvxConstantString& strTag,
                                                                   PvxComponentFactory pfnFactory,
                                                                   CvxModule* pModule, CvxWorld* pWorld)
    : CvxDescription(strPath, strTag, pModule, pWorld), m_pfnFactory(pfnFactory)
{
    // As for attributes, the kind must be in place before Complete, because TranslateID below
    // relies on it.
    m_kind = EvxKind::Component;
    CvxRegistryConstruction<CvxAttributeComponentDescription>::Complete();
}

CvxAttributeComponentDescription* CvxAttributeComponentDescription::TranslateID(int32_t id) noexcept
{
    return static_cast<CvxAttributeComponentDescription*>(
        CvxDescription::TranslateID(id, EvxKind::Component));
}

CvxAttributeComponent* CvxAttributeComponentDescription::Create() const
{
    return m_pfnFactory != nullptr ? m_pfnFactory() : nullptr;
}

CvxInterfaceDescription::CvxInterfaceDescription(const CvxConstantString& strPath,
                                                 const CvxConstantString& strTag, CvxModule* pModule,
                                                 CvxWorld* pWorld)
    : CvxDescription(strPath, strTag, pModule, pWorld)
{
    m_kind = EvxKind::Interface;
    CvxRegistryConstruction<CvxInterfaceDescription>::Complete();
}

CvxInterfaceDescription* CvxInterfaceDescription::TranslateID(int32_t id) noexcept
{
    return static_cast<CvxInterfaceDescription*>(CvxDescription::TranslateID(id, EvxKind::Interface));
}

// There is no mask of the description's own, so one without properties is used for nothing.
// Methods are created with evxUsageNotSaved (1): if all properties are methods, a mask of
// evxUsageSceneFile (2) gives false and evxUsageAll gives true.
bool CvxInterfaceDescription::UsedFor(int32_t mask) const noexcept
{
    for (CvxChildIterator<CvxAttributeProperty> it = Properties(); it.This() != nullptr; it.Next())
        if (it.This()->UsedFor(mask))
            return true;
    return false;
}

} // namespace Quillomere
