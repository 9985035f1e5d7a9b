// The parse tree: what the parser has read of an open statement (identifiers, field references, field and
// interface declarations, values), each node with the line on which it began. Values hold exactly what the
// VRML field objects store, handed over as an address and a byte count.
#pragma once

#include "VRMLReader/parservalue.h"

#include "VRMLNodes/vrmlvalues.h"

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Core/model/dagnode.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace Quillomere
{

class CvxErrorInterface;
class CvxVRMLEvent;

// The base of every parse-tree node. A node owns its children: deleting it deletes its subtree. A plain node
// is also the container of string lists, node lists and node bodies.
class CvxParseVRMLTreeNode : public CvxTreeNode
{
public:
    explicit CvxParseVRMLTreeNode(int32_t iLine) noexcept : m_iLine(iLine) {}

    int32_t Position() const noexcept { return m_iLine; }
    void SetPosition(int32_t iLine) noexcept { m_iLine = iLine; }
    // A value list that reached the most values one field holds: further elements are dropped unread.
    bool fFull() const noexcept { return m_fFull; }
    void SetFull() noexcept { m_fFull = true; }

private:
    int32_t m_iLine;
    bool m_fFull = false;
};

// A plain name.
class CvxParseIdentifier : public CvxParseVRMLTreeNode
{
public:
    CvxParseIdentifier(const CvxConstantString& strName, int32_t iLine)
        : CvxParseVRMLTreeNode(iLine), m_strName(strName)
    {
    }
    const CvxString& strName() const noexcept { return m_strName; }

private:
    CvxString m_strName;
};

// A field of the node being read, by its position in the node's event table.
class CvxParseVRMLFieldIndex : public CvxParseVRMLTreeNode
{
public:
    CvxParseVRMLFieldIndex(int32_t iIndex, int32_t iLine) noexcept
        : CvxParseVRMLTreeNode(iLine), m_iIndex(iIndex)
    {
    }
    int32_t Index() const noexcept { return m_iIndex; }

private:
    int32_t m_iIndex;
};

// An interface event of the PROTO being defined (not owned: it lives in the definition's event table); null
// in the declarations below.
class CvxParseVRMLField : public CvxParseVRMLTreeNode
{
public:
    CvxParseVRMLField(CvxVRMLEvent* pEvent, int32_t iLine) noexcept
        : CvxParseVRMLTreeNode(iLine), m_pEvent(pEvent)
    {
    }
    CvxVRMLEvent* Event() const noexcept { return m_pEvent; }

private:
    CvxVRMLEvent* m_pEvent;
};

// A declared field: its value type and name. Its type gives the signatures of its registry symbols and the
// event object made for it.
class CvxParseVRMLNamedField : public CvxParseVRMLField
{
public:
    CvxParseVRMLNamedField(EvxEventType type, const CvxConstantString& strName, int32_t iLine)
        : CvxParseVRMLField(nullptr, iLine), m_type(type), m_strName(strName)
    {
    }
    // Line, event, type and name; no links.
    CvxParseVRMLNamedField(const CvxParseVRMLNamedField& other)
        : CvxParseVRMLField(other.Event(), other.Position()), m_type(other.m_type), m_strName(other.m_strName)
    {
    }
    CvxParseVRMLNamedField& operator=(const CvxParseVRMLNamedField&) = delete;

    EvxEventType Type() const noexcept { return m_type; }
    const CvxString& strName() const noexcept { return m_strName; }

    // The type table's signatures of the type; "()v" for a type outside 0 to 19.
    const CvxConstantString& strInSignature() const noexcept;
    const CvxConstantString& strOutSignature() const noexcept;
    // A new event object of the type (owned by the caller), or null for a type outside 0 to 19.
    CvxVRMLEvent* CreateField() const;
    CvxVRMLEvent* CreateEventIn() const;
    CvxVRMLEvent* CreateEventOut() const;
    CvxVRMLEvent* CreateExposedField() const;

private:
    EvxEventType m_type;
    CvxString m_strName;
};

class CvxParseValue;

// A declaration with its initial value (owned; null when none was usable).
class CvxParseVRMLNamedFieldWithValue : public CvxParseVRMLNamedField
{
public:
    CvxParseVRMLNamedFieldWithValue(EvxEventType type, const CvxConstantString& strName,
                                    CvxParseValue* pValue, int32_t iLine)
        : CvxParseVRMLNamedField(type, strName, iLine), m_pValue(pValue)
    {
    }
    CvxParseVRMLNamedFieldWithValue(const CvxParseVRMLNamedFieldWithValue&) = delete;
    CvxParseVRMLNamedFieldWithValue& operator=(const CvxParseVRMLNamedFieldWithValue&) = delete;
    ~CvxParseVRMLNamedFieldWithValue() override;

    CvxParseValue* Value() const noexcept { return m_pValue; }
    // Forgets the value without deleting it: another owner has taken it.
    void ReleaseValue() noexcept { m_pValue = nullptr; }

protected:
    CvxParseVRMLNamedFieldWithValue(const CvxParseVRMLNamedField& field, CvxParseValue* pValue)
        : CvxParseVRMLNamedField(field), m_pValue(pValue)
    {
    }

private:
    CvxParseValue* m_pValue;
};

enum EvxVRMLInterfaceKind : int32_t
{
    evxInterfaceEventIn = 0,
    evxInterfaceEventOut = 1,
    evxInterfaceField = 2,
    evxInterfaceExposedField = 3,
};

// One interface declaration of a PROTO, EXTERNPROTO or Script.
class CvxParseVRMLInterface : public CvxParseVRMLNamedFieldWithValue
{
public:
    // Without a value.
    CvxParseVRMLInterface(const CvxParseVRMLNamedField& field, EvxVRMLInterfaceKind kind)
        : CvxParseVRMLNamedFieldWithValue(field, nullptr), m_kind(kind)
    {
    }
    // Takes the declaration's value pointer over; the caller then releases it from the declaration.
    CvxParseVRMLInterface(const CvxParseVRMLNamedFieldWithValue& field, EvxVRMLInterfaceKind kind)
        : CvxParseVRMLNamedFieldWithValue(field, field.Value()), m_kind(kind)
    {
    }

    EvxVRMLInterfaceKind Kind() const noexcept { return m_kind; }

private:
    EvxVRMLInterfaceKind m_kind;
};

// A value: the address and size of the bytes a field object of its type copies.
class CvxParseValue : public CvxParseVRMLTreeNode
{
public:
    using CvxParseVRMLTreeNode::CvxParseVRMLTreeNode;

    virtual void* Data() = 0;
    virtual int32_t Size() const = 0;
    virtual EvxEventType Type() const = 0;
};

// A value of the value structure T (an SF structure, or the MF value of an element structure), held as the
// field object holds it: plain bytes or one counted handle, released with the value.
template <class T>
class TvxParseValue : public CvxParseValue
{
public:
    using CvxValueType = T;
    static constexpr EvxEventType kType = TvxVRMLType<T>::kType;

    TvxParseValue(const T& value, int32_t iLine) : CvxParseValue(iLine), m_value(value) {}

    void* Data() override { return &m_value; }
    int32_t Size() const override { return VRMLValueSize(kType); }
    EvxEventType Type() const override { return kType; }
    const T& Value() const noexcept { return m_value; }

private:
    T m_value;
};

class CvxParseSFBoolValue : public TvxParseValue<SvxVRMLSFBool>
{
public:
    CvxParseSFBoolValue(int32_t fValue, int32_t iLine) : TvxParseValue(SvxVRMLSFBool{fValue}, iLine) {}
};
class CvxParseSFInt32Value : public TvxParseValue<SvxVRMLSFInt32>
{
public:
    CvxParseSFInt32Value(int32_t iValue, int32_t iLine) : TvxParseValue(SvxVRMLSFInt32{iValue}, iLine) {}
};
class CvxParseSFFloatValue : public TvxParseValue<SvxVRMLSFFloat>
{
public:
    CvxParseSFFloatValue(float fValue, int32_t iLine) : TvxParseValue(SvxVRMLSFFloat{fValue}, iLine) {}
};
// The literal's double: the time types do not round to single precision.
class CvxParseSFTimeValue : public TvxParseValue<SvxVRMLSFTime>
{
public:
    CvxParseSFTimeValue(double dValue, int32_t iLine) : TvxParseValue(SvxVRMLSFTime{dValue}, iLine) {}
};
class CvxParseSFNodeValue : public TvxParseValue<SvxVRMLSFNode>
{
public:
    CvxParseSFNodeValue(const CvxEntityID& id, int32_t iLine) : TvxParseValue(id, iLine) {}
};
// Alpha is always 1.0; components are not clamped.
class CvxParseSFColorValue : public TvxParseValue<SvxVRMLSFColor>
{
public:
    CvxParseSFColorValue(float r, float g, float b, float a, int32_t iLine)
        : TvxParseValue(SvxVRMLSFColor(new CvxObjectColor(r, g, b, a)), iLine)
    {
    }
};
// Axis x, y, z, then the angle, as written.
class CvxParseSFRotationValue : public TvxParseValue<SvxVRMLSFRotation>
{
public:
    CvxParseSFRotationValue(float x, float y, float z, float fAngle, int32_t iLine)
        : TvxParseValue(SvxVRMLSFRotation(new CvxObjectStruct<SvxVRMLSFRotationStruct>(
                            SvxVRMLSFRotationStruct{x, y, z, fAngle})),
                        iLine)
    {
    }
};
class CvxParseSFVec2fValue : public TvxParseValue<SvxVRMLSFVec2F>
{
public:
    CvxParseSFVec2fValue(float x, float y, int32_t iLine)
        : TvxParseValue(SvxVRMLSFVec2F(new CvxObjectVector2D(x, y)), iLine)
    {
    }
};
class CvxParseSFVec3fValue : public TvxParseValue<SvxVRMLSFVec3F>
{
public:
    CvxParseSFVec3fValue(float x, float y, float z, int32_t iLine)
        : TvxParseValue(SvxVRMLSFVec3F(new CvxObjectVector(x, y, z)), iLine)
    {
    }
};
// Takes the string object over: the value holds the only reference.
class CvxParseSFStringValue : public TvxParseValue<SvxVRMLSFString>
{
public:
    CvxParseSFStringValue(CvxObjectString* pString, int32_t iLine)
        : TvxParseValue(SvxVRMLSFString(pString), iLine)
    {
    }
    const CvxString& strValue() const { return *Value().pObject(); }
};
// Shares an existing image record (one reference more).
class CvxParseSFImageValue : public TvxParseValue<SvxVRMLSFImage>
{
public:
    CvxParseSFImageValue(const SvxVRMLSFImage& image, int32_t iLine) : TvxParseValue(image, iLine) {}

    // The image of "width height components pixel..." as a file gives it: refused (null, one error) when a
    // dimension is negative or the components lie outside 0 to 4; a pixel list longer or shorter than width x
    // height is cut or padded with 0 and reported as a warning. Messages go to the list when there is one.
    static CvxParseSFImageValue* Make(int32_t cWidth, int32_t cHeight, int32_t cComponents,
                                      const int32_t* pPixels, int32_t cPixels, int32_t iLine,
                                      CvxErrorInterface* pErrors);
};

// An MF value: the handle of its array (one counted reference), elements in reading order.
template <class S>
class CvxParseMFValue : public TvxParseValue<CvxVRMLMFValue<S>>
{
public:
    CvxParseMFValue(const CvxVRMLMFValue<S>& array, int32_t iLine)
        : TvxParseValue<CvxVRMLMFValue<S>>(array, iLine)
    {
    }
};

// What a list of numeric values keeps of each element while it is read: the value itself. Vectors and
// colours stay plain values in the array too, which makes an object for each element only when one is asked
// for.
template <class T>
struct TvxReadElement
{
    using CvxType =
        std::conditional_t<CvxVRMLMFValue<T>::kPlain, typename TvxVRMLPlainElement<T>::CvxType, T>;
};

// The elements of a bracketed list of numeric values, in reading order. Appending moves no element's object
// (handles move, their objects stay), and nothing is made for elements not yet read. Closing the list makes
// the array, sized once.
template <class T>
class CvxParseMultiValue : public CvxParseVRMLTreeNode
{
public:
    using CvxElement = typename TvxReadElement<T>::CvxType;

    explicit CvxParseMultiValue(int32_t iLine) noexcept : CvxParseVRMLTreeNode(iLine) {}

    void Append(CvxElement element) { m_elements.push_back(std::move(element)); }
    // Room for cElements, growing by doubling so that many additions stay linear.
    void Reserve(int32_t cElements)
    {
        if (static_cast<size_t>(cElements) > m_elements.capacity())
            m_elements.reserve(std::max(static_cast<size_t>(cElements), 2 * m_elements.capacity()));
    }
    int32_t Count() const noexcept { return static_cast<int32_t>(m_elements.size()); }
    const CvxElement& At(int32_t i) const { return m_elements.at(static_cast<size_t>(i)); }

    // A new array holding the elements in order; the list hands its elements over and is empty afterwards.
    CvxVRMLMFValue<T> MakeArray()
    {
        if constexpr (CvxVRMLMFValue<T>::kPlain)
        {
            typename CvxVRMLPlainArray<T>::CvxValues values;
            values.SetCount(Count());
            std::copy(m_elements.begin(), m_elements.end(), values.Data());
            m_elements.clear();
            return CvxVRMLMFValue<T>::FromPlain(std::move(values));
        }
        else
        {
            auto* pArray = new CvxObjectDynArray<T>();
            CvxVRMLMFValue<T> value(pArray);
            const int32_t c = Count();
            pArray->SetCount(c);
            for (int32_t i = c - 1; i >= 0; --i)
                (*pArray)[i] = std::move(m_elements[static_cast<size_t>(i)]);
            m_elements.clear();
            return value;
        }
    }

private:
    std::vector<CvxElement> m_elements;
};

// Whole elements of a numeric list that the scanner read at once, riding on the first number token of the
// first of them: each element's numbers in order (see SvxNumberElements).
class CvxParseNumberRun : public CvxParseVRMLTreeNode
{
public:
    CvxParseNumberRun(std::vector<UvxParserNumber> aValues, int32_t cElements, int32_t iLine)
        : CvxParseVRMLTreeNode(iLine), m_aValues(std::move(aValues)), m_cElements(cElements)
    {
    }
    int32_t cElements() const noexcept { return m_cElements; }
    // The numbers of element i.
    const UvxParserNumber* Element(int32_t i) const noexcept
    {
        return m_aValues.data() +
               static_cast<size_t>(i) * (m_aValues.size() / static_cast<size_t>(m_cElements));
    }

private:
    std::vector<UvxParserNumber> m_aValues;
    int32_t m_cElements;
};

// The array of a closed list of strings or nodes: the children of the list that are values of the class V, in
// order (a child of another class is skipped), each element sharing the child's value.
template <class V>
auto MakeListArray(const CvxParseVRMLTreeNode& list)
{
    using S = typename V::CvxValueType;
    auto* pArray = new CvxObjectDynArray<S>();
    CvxVRMLMFValue<S> value(pArray);
    int32_t c = 0;
    for (IvxChildren it(&list); it.This() != nullptr; it.Next())
        c += dynamic_cast<const V*>(it.This()) != nullptr ? 1 : 0;
    pArray->SetCount(c);
    int32_t i = 0;
    for (IvxChildren it(&list); it.This() != nullptr; it.Next())
        if (const V* pElement = dynamic_cast<const V*>(it.This()))
            (*pArray)[i++] = pElement->Value();
    return value;
}

} // namespace Quillomere
