// Property values: the carrier CvxPropertyValue, its value kinds and their timed twins, and the property
// exceptions XvxPropertyValue*.
#include "Core/model/propvalue.h"

#include "Core/model/description.h"

namespace Quillomere
{

namespace
{

// Sixteen zeros with the tag that makes products treat the matrix as the identity.
CvxMatrix MakeDefaultMatrix()
{
    CvxMatrix m;
    for (int32_t a = 0; a < 4; ++a)
        for (int32_t b = 0; b < 4; ++b)
            m.SetElement(a, b, 0.0f);
    // The tag is set after the elements, so it is the last thing written to the matrix before it
    // is returned.
    m.SetType(evxMatrixPseudoI);
    return m;
}

const CvxString s_kString;
constexpr CvxVector2D s_kVector2D;
constexpr CvxVector3D s_kVector3D(0.0f, 0.0f, 0.0f);
constexpr CvxVector4D s_kVector4D(0.0f, 0.0f, 0.0f, 1.0f);
// Built by a function call that is not constexpr, so a static initialiser in another source file
// must not count on the matrix being filled in yet.
const CvxMatrix s_kMatrix = MakeDefaultMatrix();
constexpr CvxTransparentColor s_kColor(0.0f, 0.0f, 0.0f, 1.0f);
constexpr CvxAttributeID s_kAttrID;
constexpr CvxEntityID s_kEntityID;

// "Attribute type '." + tag + "' - "
CvxString TypePrefix(int32_t iTypeID)
{
    CvxString str(u"Attribute type '.");
    // Without a description the tag is left out and the prefix reads "Attribute type '.' - ", so
    // composing the message does not fail on an unknown type ID.
    if (const CvxDescription* pDescription = CvxDescription::TranslateID(iTypeID))
        str += pDescription->strTag();
    str += CvxConstantString(u"' - ");
    return str;
}

} // namespace

// These references only bind to the constants above and copy nothing, so two uses of the same
// default refer to one object.
const CvxString& CvxPropertyValue::m_kString = s_kString;
const CvxVector2D& CvxPropertyValue::m_kVector2D = s_kVector2D;
const CvxVector3D& CvxPropertyValue::m_kVector3D = s_kVector3D;
const CvxVector4D& CvxPropertyValue::m_kVector4D = s_kVector4D;
const CvxMatrix& CvxPropertyValue::m_kMatrix = s_kMatrix;
const CvxTransparentColor& CvxPropertyValue::m_kColor = s_kColor;
const CvxAttributeID& CvxPropertyValue::m_kAttrID = s_kAttrID;
const CvxEntityID& CvxPropertyValue::m_kEntityID = s_kEntityID;

// A kind asked for a value it does not hold.
int32_t CvxPropertyValue::Int() const
{
    // Reached when the object's kind does not override this call. Kinds do not convert into each
    // other: Int() on a CvxPropertyValueFloat ends here, and so does Double() on it. With no value
    // to return, the function has to leave by throwing.
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetInt(int32_t)
{
    VX_THROW(XvxPropertyValue);
}
float CvxPropertyValue::Float() const
{
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetFloat(float)
{
    VX_THROW(XvxPropertyValue);
}
double CvxPropertyValue::Double() const
{
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetDouble(double)
{
    VX_THROW(XvxPropertyValue);
}
void* CvxPropertyValue::Pointer() const
{
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetPointer(void*)
{
    VX_THROW(XvxPropertyValue);
}
int32_t CvxPropertyValue::WorldID() const
{
    // A world ID is a kind apart from Int although both hold an int32_t: Int() on a
    // CvxPropertyValueWorldID throws, as does WorldID() on a CvxPropertyValueInt.
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetWorldID(int32_t)
{
    VX_THROW(XvxPropertyValue);
}
const CvxConstantString& CvxPropertyValue::String() const
{
    // The kinds that override this return a reference to their own m_value, so the result lasts no
    // longer than the value object and changes with its next SetString. The same holds for the
    // other getters that return references.
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetString(const CvxConstantString&)
{
    VX_THROW(XvxPropertyValue);
}
const CvxVector2D& CvxPropertyValue::Vector2D() const
{
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetVector2D(const CvxVector2D&)
{
    VX_THROW(XvxPropertyValue);
}
const CvxVector3D& CvxPropertyValue::Vector3D() const
{
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetVector3D(const CvxVector3D&)
{
    VX_THROW(XvxPropertyValue);
}
const CvxVector4D& CvxPropertyValue::Vector4D() const
{
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetVector4D(const CvxVector4D&)
{
    VX_THROW(XvxPropertyValue);
}
const CvxMatrix& CvxPropertyValue::Matrix() const
{
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetMatrix(const CvxMatrix&)
{
    VX_THROW(XvxPropertyValue);
}
const CvxTransparentColor& CvxPropertyValue::Color() const
{
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetColor(const CvxTransparentColor&)
{
    VX_THROW(XvxPropertyValue);
}
const CvxAttributeID& CvxPropertyValue::AttrID() const
{
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetAttrID(const CvxAttributeID&)
{
    VX_THROW(XvxPropertyValue);
}
const CvxEntityID& CvxPropertyValue::EntityID() const
{
    VX_THROW(XvxPropertyValue);
}
void CvxPropertyValue::SetEntityID(const CvxEntityID&)
{
    VX_THROW(XvxPropertyValue);
}

CvxString XvxPropertyValueID::strDescription() const
{
    // The type is looked up on each call, so the text depends on whether its description is
    // registered at that moment, not when the exception was thrown.
    CvxString str = TypePrefix(m_iTypeID);
    str += CvxConstantString(u"invalid access to property ID ");
    str += Decimal(m_iPropertyID);
    return str;
}

CvxString XvxPropertyValueInterfaceID::strDescription() const
{
    // This class derives straight from XvxPropertyValue, so a handler for XvxPropertyValueID
    // catches a bad index but not a bad interface; one for XvxPropertyValue catches both.
    CvxString str = TypePrefix(m_iTypeID);
    str += CvxConstantString(u"invalid access to interface ID ");
    str += Decimal(m_iInterfaceID);
    return str;
}

CvxString XvxPropertyValueIndex::strDescription() const
{
    // The IDs come through the accessors because the base class keeps its fields private.
    CvxString str = TypePrefix(TypeID());
    str += Decimal(m_iIndex);
    str += CvxConstantString(u" is an invalid index for property ID ");
    str += Decimal(PropertyID());
    return str;
}

int32_t CheckedCount(int32_t n, int32_t idProperty, int32_t idType, int32_t cMax)
{
    // A negative count quietly becomes an empty list, while one that is too large throws: -5 gives
    // 0.
    if (n < 0)
        return 0;
    // The cap itself is accepted: with the default cMax, 16777216 passes and 16777217 throws. The
    // refused count is carried as the exception's index, so the message calls it an invalid index.
    if (n > cMax)
        VX_THROW(XvxPropertyValueIndex, n, idProperty, idType);
    return n;
}

int32_t CheckedIndex(int32_t i, int32_t idProperty, int32_t idType)
{
    // Unlike a count, a negative index throws. The upper bound is exclusive: 16777215 is the last
    // index accepted, which needs a list of 16777216 elements, just what CheckedCount allows by
    // default. The list's present length is not looked at, so a caller must still grow the list or
    // compare with its size before using the result.
    if (i < 0 || i >= kMaxElements)
        VX_THROW(XvxPropertyValueIndex, i, idProperty, idType);
    return i;
}

} // namespace Quillomere
