// Property values: the carrier CvxPropertyValue, its value kinds and their timed twins, and the property
// exceptions XvxPropertyValue*.
#pragma once

#include "Core/base/color.h"
#include "Core/base/exception.h"
#include "Core/base/matrix.h"
#include "Core/base/ustring.h"
#include "Core/base/vector.h"
#include "Core/model/attribute.h"

#include <cstdint>

namespace Quillomere
{

// The one carrier of property values. A caller makes the kind it expects, hands it to GetPropertyValue and
// reads the result out of it, or fills it and hands it to SetPropertyValue. Each kind answers only its own
// getter and setter; in this class every getter and setter throws XvxPropertyValue, except the time pair:
// Time () is 0.0 and SetTime does nothing, which is what every value without a time stamp answers.
class CvxPropertyValue
{
public:
    virtual ~CvxPropertyValue() = default;

    virtual int32_t Int() const;
    virtual void SetInt(int32_t i);
    virtual float Float() const;
    virtual void SetFloat(float f);
    virtual double Double() const;
    virtual void SetDouble(double d);
    virtual void* Pointer() const;
    virtual void SetPointer(void* p);
    virtual int32_t WorldID() const;
    virtual void SetWorldID(int32_t iWorldID);
    virtual const CvxConstantString& String() const;
    virtual void SetString(const CvxConstantString& s);
    virtual const CvxVector2D& Vector2D() const;
    virtual void SetVector2D(const CvxVector2D& v);
    virtual const CvxVector3D& Vector3D() const;
    virtual void SetVector3D(const CvxVector3D& v);
    virtual const CvxVector4D& Vector4D() const;
    virtual void SetVector4D(const CvxVector4D& v);
    virtual const CvxMatrix& Matrix() const;
    virtual void SetMatrix(const CvxMatrix& m);
    virtual const CvxTransparentColor& Color() const;
    virtual void SetColor(const CvxTransparentColor& c);
    virtual const CvxAttributeID& AttrID() const;
    virtual void SetAttrID(const CvxAttributeID& id);
    virtual const CvxEntityID& EntityID() const;
    virtual void SetEntityID(const CvxEntityID& id);
    virtual double Time() const { return 0.0; }
    virtual void SetTime(double) {}

    // Default values shared by the whole process, built when the library loads: the empty string, the zero 2D
    // and 3D vectors, (0, 0, 0, 1), the matrix of sixteen zeros tagged "acts as the identity" (32), the
    // colour (0, 0, 0, 1), and the null attribute and entity identifiers.
    static const CvxString& m_kString;
    static const CvxVector2D& m_kVector2D;
    static const CvxVector3D& m_kVector3D;
    static const CvxVector4D& m_kVector4D;
    static const CvxMatrix& m_kMatrix;
    static const CvxTransparentColor& m_kColor;
    static const CvxAttributeID& m_kAttrID;
    static const CvxEntityID& m_kEntityID;

protected:
    CvxPropertyValue() = default;
    CvxPropertyValue(const CvxPropertyValue&) = default;
    CvxPropertyValue& operator=(const CvxPropertyValue&) = default;
};

// The base of the timed kinds: a time stamp (0.0 unless given) for time-ordered events.
class CvxTimedPropertyValue : public CvxPropertyValue
{
public:
    explicit CvxTimedPropertyValue(double dTime = 0.0) : m_dTime(dTime) {}
    double Time() const override { return m_dTime; }
    void SetTime(double dTime) override { m_dTime = dTime; }

private:
    double m_dTime;
};

// One value kind and its timed twin: the kind holds a copy of its value and overrides its own getter and
// setter. The timed twin takes the time alone, or the value and then the time.
#define VX_PROPERTY_VALUE_KIND(Kind, ValueType, ArgType, ResultType, Getter, Setter)                         \
    class CvxPropertyValue##Kind : public CvxPropertyValue                                                   \
    {                                                                                                        \
    public:                                                                                                  \
        CvxPropertyValue##Kind() : m_value() {}                                                              \
        explicit CvxPropertyValue##Kind(ArgType value) : m_value(value) {}                                   \
        ResultType Getter() const override { return m_value; }                                               \
        void Setter(ArgType value) override { m_value = value; }                                             \
                                                                                                             \
    private:                                                                                                 \
        ValueType m_value;                                                                                   \
    };                                                                                                       \
    class CvxTimedPropertyValue##Kind : public CvxTimedPropertyValue                                         \
    {                                                                                                        \
    public:                                                                                                  \
        explicit CvxTimedPropertyValue##Kind(double dTime = 0.0)                                             \
            : CvxTimedPropertyValue(dTime), m_value() {}                                                     \
        CvxTimedPropertyValue##Kind(ArgType value, double dTime)                                             \
            : CvxTimedPropertyValue(dTime), m_value(value)                                                   \
        {                                                                                                    \
        }                                                                                                    \
        ResultType Getter() const override { return m_value; }                                               \
        void Setter(ArgType value) override { m_value = value; }                                             \
                                                                                                             \
    private:                                                                                                 \
        ValueType m_value;                                                                                   \
    }

VX_PROPERTY_VALUE_KIND(Int, int32_t, int32_t, int32_t, Int, SetInt);
VX_PROPERTY_VALUE_KIND(Float, float, float, float, Float, SetFloat);
VX_PROPERTY_VALUE_KIND(Double, double, double, double, Double, SetDouble);
// The pointer is not owned.
VX_PROPERTY_VALUE_KIND(Pointer, void*, void*, void*, Pointer, SetPointer);
VX_PROPERTY_VALUE_KIND(WorldID, int32_t, int32_t, int32_t, WorldID, SetWorldID);
// Owns its copy: changing the caller's text afterwards does not change the value.
VX_PROPERTY_VALUE_KIND(String, CvxString, const CvxConstantString&, const CvxConstantString&, String,
                       SetString);
VX_PROPERTY_VALUE_KIND(Vector2D, CvxVector2D, const CvxVector2D&, const CvxVector2D&, Vector2D, SetVector2D);
VX_PROPERTY_VALUE_KIND(Vector3D, CvxVector3D, const CvxVector3D&, const CvxVector3D&, Vector3D, SetVector3D);
VX_PROPERTY_VALUE_KIND(Vector4D, CvxVector4D, const CvxVector4D&, const CvxVector4D&, Vector4D, SetVector4D);
VX_PROPERTY_VALUE_KIND(Matrix, CvxMatrix, const CvxMatrix&, const CvxMatrix&, Matrix, SetMatrix);
VX_PROPERTY_VALUE_KIND(Color, CvxTransparentColor, const CvxTransparentColor&, const CvxTransparentColor&,
                       Color, SetColor);

VX_PROPERTY_VALUE_KIND(AttributeID, CvxAttributeID, const CvxAttributeID&, const CvxAttributeID&, AttrID,
                       SetAttrID);
VX_PROPERTY_VALUE_KIND(EntityID, CvxEntityID, const CvxEntityID&, const CvxEntityID&, EntityID, SetEntityID);

#undef VX_PROPERTY_VALUE_KIND

// A property value used wrongly: a kind asked for another kind's value. The description is the base text.
class XvxPropertyValue : public XvxException
{
public:
    XvxPropertyValue(int32_t iLine, const char* pszFile) : XvxException(iLine, pszFile) {}
};

// A property path that does not parse; the description is the parser's message.
class XvxPropertyValueParse : public XvxPropertyValue
{
public:
    XvxPropertyValueParse(const CvxString& strMessage, int32_t iLine, const char* pszFile)
        : XvxPropertyValue(iLine, pszFile), m_strMessage(strMessage)
    {
    }
    const CvxString& Message() const { return m_strMessage; }
    CvxString strDescription() const override { return m_strMessage; }

private:
    CvxString m_strMessage;
};

// The descriptions below name the attribute type by the tag of its description, looked up when the text is
// asked for, away from the locks of the throw site; a type ID without a description gives an empty tag. Each
// exception composes its own text: nothing is shared between exceptions or threads.

// A property ID that the attribute type does not have.
class XvxPropertyValueID : public XvxPropertyValue
{
public:
    XvxPropertyValueID(int32_t iPropertyID, int32_t iTypeID, int32_t iLine, const char* pszFile)
        : XvxPropertyValue(iLine, pszFile), m_iPropertyID(iPropertyID), m_iTypeID(iTypeID)
    {
    }
    int32_t PropertyID() const { return m_iPropertyID; }
    int32_t TypeID() const { return m_iTypeID; }
    // "Attribute type '.Tag' - invalid access to property ID 3"
    CvxString strDescription() const override;

private:
    int32_t m_iPropertyID;
    int32_t m_iTypeID;
};

// An interface that the attribute type does not implement.
class XvxPropertyValueInterfaceID : public XvxPropertyValue
{
public:
    XvxPropertyValueInterfaceID(int32_t iInterfaceID, int32_t iTypeID, int32_t iLine, const char* pszFile)
        : XvxPropertyValue(iLine, pszFile), m_iInterfaceID(iInterfaceID), m_iTypeID(iTypeID)
    {
    }
    int32_t InterfaceID() const { return m_iInterfaceID; }
    int32_t TypeID() const { return m_iTypeID; }
    // "Attribute type '.Tag' - invalid access to interface ID 4"
    CvxString strDescription() const override;

private:
    int32_t m_iInterfaceID;
    int32_t m_iTypeID;
};

// An element index outside an array property.
class XvxPropertyValueIndex : public XvxPropertyValueID
{
public:
    XvxPropertyValueIndex(int32_t iIndex, int32_t iPropertyID, int32_t iTypeID, int32_t iLine,
                          const char* pszFile)
        : XvxPropertyValueID(iPropertyID, iTypeID, iLine, pszFile), m_iIndex(iIndex)
    {
    }
    int32_t Index() const { return m_iIndex; }
    // "Attribute type '.Tag' - 7 is an invalid index for property ID 3"
    CvxString strDescription() const override;

private:
    int32_t m_iIndex;
};

// The most elements a module's list, array or generated geometry takes: a count or an element index from a
// script or a file beyond it is refused (XvxPropertyValueIndex) rather than allocated.
inline constexpr int32_t kMaxElements = int32_t(1) << 24;
// n when 0 <= n <= cMax; 0 for a negative n; XvxPropertyValueIndex (n, the property, the type) above. cMax is
// kMaxElements unless the list has a tighter cap of its own.
int32_t CheckedCount(int32_t n, int32_t idProperty, int32_t idType, int32_t cMax = kMaxElements);
// i when 0 <= i < kMaxElements (an element that growing may reach); XvxPropertyValueIndex otherwise.
int32_t CheckedIndex(int32_t i, int32_t idProperty, int32_t idType);

} // namespace Quillomere
