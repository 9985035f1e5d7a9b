// CvxAttrHXLSource: the program text attribute, its registration and its properties.
#include "Hxl/Compiler/hxlsource.h"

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

const char16_t* const kDescriptionPath = RegistryPaths::kAttrSourceHXLSource;
const char16_t* const kSourcePath = RegistryPaths::kImplSourceHXLSourceStandard;
const char16_t* const kTextPath = RegistryPaths::kImplTextHXLSourceStandard;

// The characters up to the first 0 (none for a null pointer).
CvxString TextAt(const char16_t* pText)
{
    return pText != nullptr ? CvxString(pText) : CvxString();
}

} // namespace

int32_t CvxAttrHXLSource::m_Type = 0;
CvxAttributeDescription* CvxAttrHXLSource::s_pDescription = nullptr;
// Entry 0 is for the source interface and entry 1 for the text interface. RegisterDescription
// fills both, and RemoveDescription passes the same array on together with the description.
CvxAttributeInterfaceBase* CvxAttrHXLSource::s_apImplementors[2] = {nullptr, nullptr};

// The cast gives the null pointer a definite type, so that the base constructor taking an entity
// is the one chosen.
CvxAttrHXLSource::CvxAttrHXLSource() : CvxAttribute(static_cast<CvxEntity*>(nullptr)) {}

CvxAttrHXLSource::CvxAttrHXLSource(CvxEntity* pEntity) : CvxAttribute(pEntity)
{
    // An attribute can be made without an entity, since Create passes on whatever it is given; it
    // then stays unlinked.
    if (pEntity != nullptr)
        pEntity->LinkAttribute(this);
}

// The read position is set, not copied: an original read up to character 40 keeps its 40, while
// the copy starts at 0.
CvxAttrHXLSource::CvxAttrHXLSource(const CvxAttrHXLSource& a)
    : CvxAttribute(a), CvxSourceInterface(a), CvxTextInterface(a), m_iRead(0), m_strText(a.m_strText)
{
}

CvxAttribute* CvxAttrHXLSource::Create(CvxEntity* pEntity)
{
    return new CvxAttrHXLSource(pEntity);
}

void CvxAttrHXLSource::RegisterDescription()
{
    CvxModule* pOwner = CvxModuleHXLCompiler::pInstance();
    s_pDescription = new CvxAttributeDescription(CvxString(kDescriptionPath), CvxString(u"HXL source code"),
                                                 CvxString(u"HXLSource"), &Create, pOwner, nullptr);
    // Must come before the interface entries below: they are constructed with m_Type and would
    // otherwise get its earlier value, 0 on a first registration.
    m_Type = s_pDescription->ID();
    new CvxAttributeProperty(s_pDescription, CvxString(u"Name"), evxPropString, 1, kPropIDName, 1);
    new CvxAttributeProperty(s_pDescription, CvxString(u"Entity"), evxPropEntityRef | evxPropReadOnly, 1,
                             kPropIDEntity, 1);
    new CvxAttributeProperty(s_pDescription, CvxString(u"Text"), evxPropPointer, 1, kPropText, 1);
    new CvxAttributeProperty(s_pDescription, CvxString(u"Source"), evxPropString, -5, kPropSource, 1);
    s_apImplementors[0] = new CvxAttributeInterface<CvxSourceInterface>(
        CvxString(kSourcePath), pOwner, nullptr, m_Type,
        &CvxFunctorInterface<CvxSourceInterface, CvxAttrHXLSource>::Create,
        &TvxCastToInterface<CvxSourceInterface, CvxAttrHXLSource>);
    s_apImplementors[1] = new CvxAttributeInterface<CvxTextInterface>(
        CvxString(kTextPath), pOwner, nullptr, m_Type,
        &CvxFunctorInterface<CvxTextInterface, CvxAttrHXLSource>::Create,
        &TvxCastToInterface<CvxTextInterface, CvxAttrHXLSource>);
    for (CvxAttributeInterfaceBase* pEntry : s_apImplementors)
        s_pDescription->AddInterface(pEntry);
}

void CvxAttrHXLSource::RemoveDescription()
{
    CvxAttributeDescription::Delete(s_pDescription, s_apImplementors);
}

CvxAttribute* CvxAttrHXLSource::Duplicate(CvxRenumber& renumber) const
{
    auto* pCopy = new CvxAttrHXLSource(*this);
    RecordDuplicate(renumber, *pCopy);
    return pCopy;
}

void CvxAttrHXLSource::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case kPropText:
        // These are the attribute's own characters, so the address is good only until the text is
        // replaced or the attribute is deleted. Writing through it would bypass Change.
        pValue->SetPointer(const_cast<char16_t*>(m_strText.String()));
        return;
    case kPropSource:
        pValue->SetString(m_strText);
        return;
    default:
        CvxAttribute::GetPropertyValue(pPath, pValue);
    }
}

void CvxAttrHXLSource::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    switch (pPath[0])
    {
    case kPropText:
        // The read position stays where it was. If it was 10 and the new text has 4 characters,
        // both ways of reading report the end until Rewind.
        m_strText = TextAt(static_cast<const char16_t*>(value.Pointer()));
        break;
    case kPropSource:
        m_strText = value.String();
        break;
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
        // Change below is for the two properties held here; everything else is left entirely to
        // the base class.
        return;
    }
    Change();
}

void CvxAttrHXLSource::Rewind(CvxContextInterface*)
{
    m_iRead = 0;
}

CvxSourceInterface& CvxAttrHXLSource::operator>>(char16_t& ch)
{
    // A 0 inside the text acts like its end: the position does not pass it, so every further read
    // gives 0 again.
    ch = m_iRead < m_strText.Length() ? m_strText[m_iRead] : u'\0';
    if (ch != 0)
        ++m_iRead;
    return *this;
}

int32_t CvxAttrHXLSource::Read(char16_t* pDest, int32_t cMost)
{
    // Negative when a property has set a text shorter than the read position; the test below then
    // returns 0, as it does when cMost is 0 or less.
    const int32_t cLeft = m_strText.Length() - m_iRead;
    const int32_t cTake = cMost < cLeft ? cMost : cLeft;
    if (cTake <= 0)
        return 0;
    const char16_t* pText = m_strText.String() + m_iRead;
    int32_t c = 0;
    // For the text "ab", a 0 and "cd", a read of 5 from the start copies 2 characters and leaves
    // m_iRead at 2, on the 0, so the next call returns 0. No terminator is written to pDest: the
    // caller must go by the count.
    while (c < cTake && pText[c] != 0)
    {
        pDest[c] = pText[c];
        ++c;
    }
    m_iRead += c;
    return c;
}

const CvxConstantString& CvxAttrHXLSource::Text(CvxContextInterface*)
{
    // A reference to the member itself, so it shows later changes of the text and ends with the
    // attribute.
    return m_strText;
}

void CvxAttrHXLSource::SetText(const CvxConstantString& strText, CvxContextInterface*)
{
    m_strText = strText;
    // Until Rewind, operator>> gives 0 and Read returns 0, whatever the new text holds.
    m_iRead = m_strText.Length();
    Change();
}

} // namespace Quillomere
