// CvxAttrHXLSource, the attribute "Attributes/Source/HXLSource": an HXL program's text, read one character at
// a time by the compiler and as a whole by editors.
#pragma once

#include "Core/base/ustring.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attribute.h"

#include <cstdint>

namespace Quillomere
{

class CvxAttributeDescription;
class CvxAttributeInterfaceBase;
class CvxEntity;
class CvxPropertyValue;
class CvxRenumber;

class CvxAttrHXLSource : public CvxAttribute, public CvxSourceInterface, public CvxTextInterface
{
public:
    static constexpr int32_t kPropText = 1;
    static constexpr int32_t kPropSource = 2;

    // The attribute type ID: 0 until RegisterDescription.
    static int32_t m_Type;

    CvxAttrHXLSource();
    // Linked to the entity.
    explicit CvxAttrHXLSource(CvxEntity* pEntity);
    CvxAttrHXLSource(const CvxAttrHXLSource& a);
    CvxAttrHXLSource& operator=(const CvxAttrHXLSource&) = delete;

    // The description with its properties and its source and text interface entries, owned by the compiler
    // module.
    static void RegisterDescription();
    static void RemoveDescription();
    static CvxAttribute* Create(CvxEntity* pEntity);

    int32_t Type() const override { return m_Type; }
    // A copy with the text, reading from the start.
    CvxAttribute* Duplicate(CvxRenumber& renumber) const override;
    // "Text" gives the address of the characters, "Source" the text.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    // "Text" takes the zero-terminated characters at the pointer, "Source" the text; neither moves the read
    // position.
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    // The source interface: back to the first character; the next character, 0 at the end of the text.
    void Rewind(CvxContextInterface* pContext) override;
    CvxSourceInterface& operator>>(char16_t& ch) override;
    // Up to cMost characters from the read position into pDest, as as many reads would give them, stopping
    // before a 0 character or the end: the scanner reads the whole text at once, not a call per character.
    int32_t Read(char16_t* pDest, int32_t cMost);
    // The text interface.
    const CvxConstantString& Text(CvxContextInterface* pContext) override;

    // Replaces the text and puts the read position at its end: a reader rewinds first.
    virtual void SetText(const CvxConstantString& strText, CvxContextInterface* pContext);

private:
    static CvxAttributeDescription* s_pDescription;
    static CvxAttributeInterfaceBase* s_apImplementors[2];

    int32_t m_iRead = 0;
    CvxString m_strText;
};

} // namespace Quillomere
