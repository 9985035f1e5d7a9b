// CvxAttrHXLDebug: the debug information attribute, its registration, its properties and its look-ups.
#include "Hxl/Compiler/hxldebug.h"

#include "Hxl/Compiler/compilermodule.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"

namespace Quillomere
{

namespace
{

// Both paths come from RegistryPaths: the first names the attribute's description, the second the
// implementation of CvxDebugInterface registered with it.
const char16_t* const kDescriptionPath = RegistryPaths::kAttrDebugHXLDebug;
const char16_t* const kDebugPath = RegistryPaths::kImplDebugHXLDebugStandard;

// An array of groups whose elements are not stored one by one.
constexpr int32_t kCompactGroupArray = evxPropCompact | evxPropArray | evxPropGroup;
constexpr int32_t kListUsage = -6;

// The count n set on a list: grown to n when shorter, element n-1 reset.
template <class T, int32_t B>
void SetListCount(CvxDynArray<T, B>& a, int32_t n, int32_t idProperty)
{
    // The count is checked before the list is touched, with the property and attribute type passed
    // along to identify which count it was.
    n = CheckedCount(n, idProperty, CvxAttrHXLDebug::m_Type);
    // A count of zero or less leaves the list as it is; emptying is done by Rewind.
    if (n <= 0)
        return;
    // The list grows but never shrinks. Setting 3 on a list of 5 keeps all five elements and
    // resets only element 2; setting 3 on an empty list makes three.
    if (a.Count() < n)
        a.SetCount(n);
    a[n - 1] = T();
}

} // namespace

// Stays 0 until RegisterDescription stores the description's ID here, so Type() means nothing
// before registration.
int32_t CvxAttrHXLDebug::m_Type = 0;
CvxAttributeDescription* CvxAttrHXLDebug::s_pDescription = nullptr;
CvxAttributeInterfaceBase* CvxAttrHXLDebug::s_pImplementor = nullptr;

CvxAttrHXLDebug::CvxAttrHXLDebug() : CvxAttribute(static_cast<CvxEntity*>(nullptr)) {}

CvxAttrHXLDebug::CvxAttrHXLDebug(CvxEntity* pEntity) : CvxAttribute(pEntity)
{
    // With a null entity the attribute stays unlinked, as with the default constructor.
    if (pEntity != nullptr)
        pEntity->LinkAttribute(this);
}

CvxAttrHXLDebug::CvxAttrHXLDebug(const CvxAttrHXLDebug& a)
    : CvxAttribute(a), CvxDebugInterface(a), m_aPositions(a.m_aPositions), m_aSymbols(a.m_aSymbols)
{
}

// The factory handed to the description; the constructor does the linking to the entity.
CvxAttribute* CvxAttrHXLDebug::Create(CvxEntity* pEntity)
{
    return new CvxAttrHXLDebug(pEntity);
}

// The order matters: the description must exist before its ID can be read, m_Type must be set
// before the interface is built with it, and a group property must exist before its fields, which
// take it as their parent.
void CvxAttrHXLDebug::RegisterDescription()
{
    CvxModule* pOwner = CvxModuleHXLCompiler::pInstance();
    s_pDescription =
        new CvxAttributeDescription(CvxString(kDescriptionPath), CvxString(u"HXL debug information"),
                                    CvxString(u"HXLDebug"), &Create, pOwner, nullptr);
    m_Type = s_pDescription->ID();
    new CvxAttributeProperty(s_pDescription, CvxString(u"Name"), evxPropString, 1, kPropIDName, 1);
    new CvxAttributeProperty(s_pDescription, CvxString(u"Entity"), evxPropEntityRef | evxPropReadOnly, 1,
                             kPropIDEntity, 1);
    auto* pPosition = new CvxAttributeProperty(s_pDescription, CvxString(u"Position"), kCompactGroupArray,
                                               kListUsage, kPropPosition, 0);
    new CvxAttributeProperty(pPosition, CvxString(u"Offset"), evxPropInt, kListUsage, kPropOffset, 1);
    new CvxAttributeProperty(pPosition, CvxString(u"Line"), evxPropInt, kListUsage, kPropLine, 1);
    auto* pSymbol = new CvxAttributeProperty(s_pDescription, CvxString(u"Symbol"), kCompactGroupArray,
                                             kListUsage, kPropSymbol, 0);
    struct SvxField
    {
        const char16_t* pszName;
        int32_t type;
        int32_t id;
    };
    // Offset has the same ID here as under Position; the first path element, kPropPosition or
    // kPropSymbol, tells the two apart.
    const SvxField aSymbolFields[] = {
        {u"Name", evxPropString, kPropName},    {u"Type", evxPropString, kPropType},
        {u"Storage", evxPropInt, kPropStorage}, {u"Offset", evxPropInt, kPropOffset},
        {u"Start", evxPropInt, kPropStart},     {u"End", evxPropInt, kPropEnd},
    };
    for (const SvxField& field : aSymbolFields)
        new CvxAttributeProperty(pSymbol, CvxString(field.pszName), field.type, kListUsage, field.id, 1);
    s_pImplementor = new CvxAttributeInterface<CvxDebugInterface>(
        CvxString(kDebugPath), pOwner, nullptr, m_Type,
        &CvxFunctorInterface<CvxDebugInterface, CvxAttrHXLDebug>::Create,
        &TvxCastToInterface<CvxDebugInterface, CvxAttrHXLDebug>);
    s_pDescription->AddInterface(s_pImplementor);
}

void CvxAttrHXLDebug::RemoveDescription()
{
    // The span covers the single implementor pointer, matching the one AddInterface call made at
    // registration.
    CvxAttributeDescription::Delete(s_pDescription,
                                    std::span<CvxAttributeInterfaceBase*>(&s_pImplementor, 1));
}

CvxAttribute* CvxAttrHXLDebug::Duplicate(CvxRenumber& renumber) const
{
    auto* pCopy = new CvxAttrHXLDebug(*this);
    RecordDuplicate(renumber, *pCopy);
    return pCopy;
}

// The path is read as list, index, field: {4, 2, 5} gives the name of the third symbol and {4, -1}
// the number of symbols. An index or field that matches nothing leaves pValue as the caller passed
// it. Paths outside the two lists go to the base class.
void CvxAttrHXLDebug::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (pPath[0] == kPropPosition)
    {
        if (pPath[1] == -1)
            pValue->SetInt(m_aPositions.Count());
        else if (const SvxDebugPosition* p = m_aPositions.pAt(pPath[1]))
        {
            if (pPath[2] == kPropOffset)
                pValue->SetInt(p->Offset);
            else if (pPath[2] == kPropLine)
                pValue->SetInt(p->Line);
        }
        return;
    }
    if (pPath[0] != kPropSymbol)
    {
        CvxAttribute::GetPropertyValue(pPath, pValue);
        return;
    }
    if (pPath[1] == -1)
    {
        pValue->SetInt(m_aSymbols.Count());
        return;
    }
    const SvxDebugSymbol* p = m_aSymbols.pAt(pPath[1]);
    if (p == nullptr)
        return;
    switch (pPath[2])
    {
    case kPropName:
        pValue->SetString(p->Name);
        break;
    case kPropType:
        pValue->SetString(p->Type);
        break;
    case kPropStorage:
        pValue->SetInt(p->Storage);
        break;
    case kPropOffset:
        pValue->SetInt(p->Offset);
        break;
    case kPropStart:
        pValue->SetInt(p->Start);
        break;
    case kPropEnd:
        pValue->SetInt(p->End);
        break;
    default:
        break;
    }
}

void CvxAttrHXLDebug::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    if (pPath[0] == kPropPosition)
    {
        if (pPath[1] == -1)
            SetListCount(m_aPositions, value.Int(), kPropPosition);
        else if (SvxDebugPosition* p = m_aPositions.pAt(pPath[1]))
        {
            if (pPath[2] == kPropOffset)
                p->Offset = value.Int();
            else if (pPath[2] == kPropLine)
                p->Line = value.Int();
        }
        // Reached for every position path, including one whose index or field matched nothing.
        Change();
        return;
    }
    if (pPath[0] != kPropSymbol)
    {
        CvxAttribute::SetPropertyValue(pPath, value);
        return;
    }
    Change();
    if (pPath[1] == -1)
    {
        // Because the last element is reset, a count has to be set before that element's fields
        // are written, or their values are lost.
        SetListCount(m_aSymbols, value.Int(), kPropSymbol);
        return;
    }
    SvxDebugSymbol* p = m_aSymbols.pAt(pPath[1]);
    if (p == nullptr)
        return;
    switch (pPath[2])
    {
    case kPropName:
        p->Name = value.String();
        break;
    case kPropType:
        p->Type = value.String();
        break;
    case kPropStorage:
        p->Storage = value.Int();
        break;
    case kPropOffset:
        p->Offset = value.Int();
        break;
    case kPropStart:
        p->Start = value.Int();
        break;
    case kPropEnd:
        p->End = value.Int();
        break;
    default:
        break;
    }
}

void CvxAttrHXLDebug::AddPosition(SvxDebugPosition& position, CvxContextInterface*)
{
    if (position.Line == 0)
        return;
    const int32_t n = m_aPositions.Count();
    if (n > 0 && m_aPositions.At(n - 1).Line == position.Line)
        return;
    // Index n is one past the last element, so this write appends.
    m_aPositions[n] = position;
}

void CvxAttrHXLDebug::AddSymbol(SvxDebugSymbol& symbol, CvxContextInterface*)
{
    // Symbols are not filtered as positions are: duplicates are kept, and GetpSymbol finds the
    // earliest.
    m_aSymbols[m_aSymbols.Count()] = symbol;
}

void CvxAttrHXLDebug::Rewind(CvxContextInterface*)
{
    m_aPositions.SetCount(0);
    m_aSymbols.SetCount(0);
}

int32_t CvxAttrHXLDebug::GetPosition(int32_t iOffset, CvxContextInterface*)
{
    const int32_t n = m_aPositions.Count();
    if (n == 0)
        return 0;
    int32_t i = 0;
    while (i + 1 < n && m_aPositions.At(i + 1).Offset <= iOffset)
        ++i;
    return m_aPositions.At(i).Line;
}

const SvxDebugSymbol* CvxAttrHXLDebug::GetpSymbol(int32_t iOffset, int32_t iLine, int32_t iStorage,
                                                  CvxContextInterface*)
{
    for (int32_t i = 0; i < m_aSymbols.Count(); ++i)
    {
        const SvxDebugSymbol& s = m_aSymbols.At(i);
        // Offset alone is ambiguous, since a function and a variable can share a number; storage
        // separates them, and the line range separates variables that use the same place in
        // different scopes. Both ends of the range are inclusive. A function's symbol ends at
        // INT32_MAX, so it matches from its starting line onward.
        if (s.Offset == iOffset && s.Storage == iStorage && s.Start <= iLine && s.End >= iLine)
            return &s;
    }
    return nullptr;
}

} // namespace Quillomere
