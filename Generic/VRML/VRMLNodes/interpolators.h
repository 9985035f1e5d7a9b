// The six VRML interpolators: attributes that hold a node's keys and key values and, whenever their
// "Fraction" is written, compute the value there and raise the node's value_changed at the time of the write.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/color.h"
#include "Core/base/vector.h"
#include "Core/model/attribute.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"

#include <cstdint>

namespace Quillomere
{

class CvxRenumber;

// What the six share: the keys and the last fraction, and the search for the interval a fraction lies in.
class CvxInterpolator
{
public:
    // The key number and the fraction t within its interval: -1 without keys; 0 at or before the first
    // key and n - 1 at or past the last (both with t 0); else the first interval that holds the fraction,
    // or 0 with t 0 when the keys are not ascending.
    int32_t FindKey(float& t) const;

    const CvxDynArray<float, 5>& Key() const noexcept { return m_Key; }
    float Fraction() const noexcept { return m_Fraction; }

protected:
    CvxInterpolator() = default;
    // The keys; the fraction starts afresh.
    CvxInterpolator(const CvxInterpolator& a) : m_Key(a.m_Key) {}
    CvxInterpolator& operator=(const CvxInterpolator&) = delete;
    ~CvxInterpolator() = default;

    CvxDynArray<float, 5> m_Key;
    float m_Fraction = 0.0f;
};

// A key value of the orientation interpolator: the axis, and the angle in degrees as files and scripts give
// it.
struct SvxVRMLOrientation
{
    CvxVector3D m_vAxis;
    float m_fAngle = 0.0f;
};

// The description of one interpolator: its path, its names and the signature of its value_changed.
struct SvxInterpolatorKind
{
    const char16_t* pszPath;
    const char16_t* pszName;
    const char16_t* pszShortName;
    const char16_t* pszSignature;
};

// How the key values of type T are kept: their default, the type code of their "KeyValue" property, and how
// one is read from and written to a property value (pSub: the path after the element index).
template <class T>
struct TvxKeyValue;

template <>
struct TvxKeyValue<float>
{
    static float Default() noexcept { return 0.0f; }
    static constexpr int32_t kType = evxPropFloat | evxPropArray;
    static void Get(const float& v, const int32_t* pSub, CvxPropertyValue* pValue);
    static void Set(float& v, const int32_t* pSub, const CvxPropertyValue& value);
};

template <>
struct TvxKeyValue<CvxVector3D>
{
    static CvxVector3D Default() noexcept { return {}; }
    static constexpr int32_t kType = evxPropVector3D | evxPropArray;
    static void Get(const CvxVector3D& v, const int32_t* pSub, CvxPropertyValue* pValue);
    static void Set(CvxVector3D& v, const int32_t* pSub, const CvxPropertyValue& value);
};

// Colours are held as hue, saturation and value (CvxColor::ToHSV) and shown as RGB.
template <>
struct TvxKeyValue<CvxColor>
{
    static CvxColor Default() noexcept { return CvxColor(0.0f, 0.0f, 0.0f); }
    static constexpr int32_t kType = evxPropColor | evxPropArray;
    static void Get(const CvxColor& v, const int32_t* pSub, CvxPropertyValue* pValue);
    static void Set(CvxColor& v, const int32_t* pSub, const CvxPropertyValue& value);
};

// A group of "Axis" (6) and "Angle" (7); any other sub-property reads and writes nothing. Its members are
// told apart by hand, as one list element holds both.
template <>
struct TvxKeyValue<SvxVRMLOrientation>
{
    static constexpr int32_t kPropIDAxis = 6;
    static constexpr int32_t kPropIDAngle = 7;
    static SvxVRMLOrientation Default() noexcept { return {}; }
    static constexpr int32_t kType = evxPropGroup | evxPropArray;
    static void Get(const SvxVRMLOrientation& v, const int32_t* pSub, CvxPropertyValue* pValue);
    static void Set(SvxVRMLOrientation& v, const int32_t* pSub, const CvxPropertyValue& value);
};

// The attribute of interpolator D with key values of type T. D gives its kind (kKind) and Evaluate: the
// value at key number i and fraction t, raised with the time.
template <class D, class T>
class TvxAttrInterpolator : public CvxAttribute, public CvxInterpolator
{
public:
    // The property IDs (the same in all six).
    static constexpr int32_t kPropIDFraction = 1;
    static constexpr int32_t kPropIDNumKeys = 2;
    static constexpr int32_t kPropIDKey = 3;
    static constexpr int32_t kPropIDNumKeyValues = 4;
    static constexpr int32_t kPropIDKeyValue = 5;

    static int32_t m_Type;

    // No keys, no key values; linked below the owner.
    explicit TvxAttrInterpolator(CvxEntity* pOwner);
    // The keys and key values; the fraction starts afresh.
    TvxAttrInterpolator(const TvxAttrInterpolator& a)
        : CvxAttribute(a), CvxInterpolator(a), m_KeyValue(a.m_KeyValue)
    {
    }
    TvxAttrInterpolator& operator=(const TvxAttrInterpolator&) = delete;
    ~TvxAttrInterpolator() override = default;

    static CvxAttribute* Create(CvxEntity* pOwner);
    // The description with its seven properties, then the value_changed symbol (found, or made with the
    // module as owner) / the symbol when it was made here, then the description.
    static void RegisterDescription();
    static void RemoveDescription();

    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber& renumber) const override;
    // Through the rows' bindings: reading an element at or past the end of a list grows it first; a negative
    // index other than -1 reads and writes nothing. Writing "Fraction" computes and raises the value
    // (Evaluate) at the value's time. Of the IDs no row binds, only the attribute part's "Name" (and, read,
    // "Entity") go to it; the others read and write nothing.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    const CvxDynArray<T, 5>& KeyValue() const noexcept { return m_KeyValue; }

protected:
    // Key value i, the list grown to hold it first.
    const T& KeyValueAt(int32_t i);
    // value_changed with the 4 bytes of data at the time.
    void RaiseValue(void* pData, double dTime);

private:
    // Its rows bind the fraction, the two lists and their counts.
    friend struct TvxPropertyRows<TvxAttrInterpolator>;

    // A list grown to n elements, each new one a copy of the last (the default of its type in an empty one).
    template <class U>
    static void GrowTo(CvxDynArray<U, 5>& a, int32_t n, const U& fill);
    // "NumKeys" (fKeys) or "NumKeyValues": cuts both lists to the count, or grows the counted one (and the
    // other one step for step) by repeating their last elements.
    void SetCount(int32_t c, bool fKeys);
    void WriteFraction(const CvxPropertyValue& value);

    CvxDynArray<T, 5> m_KeyValue;
};

// "Attributes/Interpolators/Scalar/VRML": floats, blended linearly; value_changed "(f)v" carries the float.
class CvxAttrScalarInterpolator final : public TvxAttrInterpolator<CvxAttrScalarInterpolator, float>
{
public:
    using TvxAttrInterpolator::TvxAttrInterpolator;
    static const SvxInterpolatorKind kKind;
    void Evaluate(int32_t i, float t, double dTime);
};

// "Attributes/Interpolators/Orientation/VRML": axes with angles in degrees, blended along the shorter arc of
// their rotations; value_changed carries an SFRotation in radians.
class CvxAttrOrientationInterpolator final
    : public TvxAttrInterpolator<CvxAttrOrientationInterpolator, SvxVRMLOrientation>
{
public:
    // Degrees to radians for the key angles (the float with the bits 0x3C8EFA36).
    static const float kDegreesToRadians;

    using TvxAttrInterpolator::TvxAttrInterpolator;
    static const SvxInterpolatorKind kKind;
    void Evaluate(int32_t i, float t, double dTime);
};

// "Attributes/Interpolators/Position/VRML": vectors, blended linearly; value_changed "(j)v".
class CvxAttrPositionInterpolator final : public TvxAttrInterpolator<CvxAttrPositionInterpolator, CvxVector3D>
{
public:
    using TvxAttrInterpolator::TvxAttrInterpolator;
    static const SvxInterpolatorKind kKind;
    void Evaluate(int32_t i, float t, double dTime);
};

// "Attributes/Interpolators/Color/VRML": colours blended in HSV the shorter way round the hue circle;
// value_changed "(g)v" carries the opaque RGB colour.
class CvxAttrColorInterpolator final : public TvxAttrInterpolator<CvxAttrColorInterpolator, CvxColor>
{
public:
    using TvxAttrInterpolator::TvxAttrInterpolator;
    static const SvxInterpolatorKind kKind;
    // The RGB colour of the blend of two HSV colours at t.
    static CvxColor BlendHSV(CvxColor a, CvxColor b, float t);
    void Evaluate(int32_t i, float t, double dTime);
};

// The interpolators of vector lists: as many vectors per key as the key values divide into, each pair
// blended by D::Blend; value_changed "(!j)v" carries the MFVec3f. A key-value count that is not a multiple
// of the key count makes a fraction write do nothing at all.
template <class D>
class TvxAttrVectorListInterpolator : public TvxAttrInterpolator<D, CvxVector3D>
{
public:
    using TvxAttrInterpolator<D, CvxVector3D>::TvxAttrInterpolator;
    // The per-key count, or -1 when the key values do not divide into the keys.
    int32_t PerKey() const noexcept;
    void Evaluate(int32_t i, float t, double dTime);
};

// "Attributes/Interpolators/Coordinate/VRML": each vector blended linearly.
class CvxAttrCoordinateInterpolator final
    : public TvxAttrVectorListInterpolator<CvxAttrCoordinateInterpolator>
{
public:
    using TvxAttrVectorListInterpolator::TvxAttrVectorListInterpolator;
    static const SvxInterpolatorKind kKind;
    static CvxVector3D Blend(const CvxVector3D& a, const CvxVector3D& b, float t) { return a + (b - a) * t; }
};

// "Attributes/Interpolators/Normal/VRML": each pair of unit normals blended along the arc between them.
class CvxAttrNormalInterpolator final : public TvxAttrVectorListInterpolator<CvxAttrNormalInterpolator>
{
public:
    using TvxAttrVectorListInterpolator::TvxAttrVectorListInterpolator;
    static const SvxInterpolatorKind kKind;
    // a turned toward b by t of the angle between them, unit length. Normals in opposite directions turn
    // about an axis perpendicular to a; the cosine is clamped into [-1, 1] before its arc is taken.
    static CvxVector3D Blend(const CvxVector3D& a, const CvxVector3D& b, float t);
};

// The six interpolators are instantiated once, with their type IDs, in the module's own source.
extern template class TvxAttrInterpolator<CvxAttrScalarInterpolator, float>;
extern template class TvxAttrInterpolator<CvxAttrOrientationInterpolator, SvxVRMLOrientation>;
extern template class TvxAttrInterpolator<CvxAttrPositionInterpolator, CvxVector3D>;
extern template class TvxAttrInterpolator<CvxAttrColorInterpolator, CvxColor>;
extern template class TvxAttrInterpolator<CvxAttrCoordinateInterpolator, CvxVector3D>;
extern template class TvxAttrInterpolator<CvxAttrNormalInterpolator, CvxVector3D>;
extern template class TvxAttrVectorListInterpolator<CvxAttrCoordinateInterpolator>;
extern template class TvxAttrVectorListInterpolator<CvxAttrNormalInterpolator>;

} // namespace Quillomere
