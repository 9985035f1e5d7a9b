// The six interpolators: their descriptions, their key lists and the value each computes for a fraction.
#include "VRMLNodes/interpolators.h"

#include "VRMLNodes/nodedescription.h"
#include "VRMLNodes/ownedsymbol.h"
#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlvalues.h"

#include "Core/base/matrix.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propbinding.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

namespace Quillomere
{

namespace
{

// The element index of a list property's path: -1 (the count) and indices a list may grow to pass; any other
// negative index gives -2 (touch nothing); an index at or past the element cap is refused.
int32_t ListIndex(int32_t i, int32_t idProperty)
{
    if (i < -1)
        return -2;
    // The check is on the count that holding element i needs: index 4 asks for 5 elements.
    // INT32_MAX is passed as it stands, since adding 1 would overflow. The -1 that stands for the
    // count passes through unchecked.
    if (i >= 0)
        CheckedCount(i == INT32_MAX ? i : i + 1, idProperty, kVRMLNoType);
    return i;
}

} // namespace

// ---- the key search ---------------------------------------------------------------------------------------

int32_t CvxInterpolator::FindKey(float& t) const
{
    // t is cleared first, so each return outside the interval search hands back t 0 and the caller
    // takes one key value as it stands, without a second one to blend with.
    t = 0.0f;
    const int32_t n = m_Key.Count();
    if (n < 1)
        return -1;
    const float f = m_Fraction;
    if (f <= m_Key[0])
        return 0;
    if (f >= m_Key[n - 1])
        return n - 1;
    // f now lies strictly between the first and last keys, so with ordinary numbers some interval
    // holds it. The first key at or above f follows a key below f, so k1 - k0 isn't zero when the
    // division runs, even with repeated keys.
    for (int32_t i = 0; i + 1 < n; ++i)
    {
        const float k0 = m_Key[i];
        const float k1 = m_Key[i + 1];
        if (k0 <= f && f <= k1)
        {
            // t lies above 0 and up to 1. Keys 0, 0.5, 1 with f 0.5 stop at the first interval and
            // give i 0, t 1: an inner key is reached as the end of the interval before it.
            t = (f - k0) / (k1 - k0);
            return i;
        }
    }
    // Reached when the comparisons themselves fail, as they do for a NaN fraction; key 0 is then
    // used unblended.
    return 0;
}

// ---- key values -------------------------------------------------------------------------------------------

void TvxKeyValue<float>::Get(const float& v, const int32_t*, CvxPropertyValue* pValue)
{
    pValue->SetFloat(v);
}
void TvxKeyValue<float>::Set(float& v, const int32_t*, const CvxPropertyValue& value)
{
    v = value.Float();
}

void TvxKeyValue<CvxVector3D>::Get(const CvxVector3D& v, const int32_t*, CvxPropertyValue* pValue)
{
    pValue->SetVector3D(v);
}
void TvxKeyValue<CvxVector3D>::Set(CvxVector3D& v, const int32_t*, const CvxPropertyValue& value)
{
    v = value.Vector3D();
}

void TvxKeyValue<CvxColor>::Get(const CvxColor& v, const int32_t*, CvxPropertyValue* pValue)
{
    CvxColor rgb(0.0f, 0.0f, 0.0f);
    rgb.FromHSV(v);
    pValue->SetColor(CvxTransparentColor(rgb));
}
void TvxKeyValue<CvxColor>::Set(CvxColor& v, const int32_t*, const CvxPropertyValue& value)
{
    v = value.Color().ToHSV();
}

void TvxKeyValue<SvxVRMLOrientation>::Get(const SvxVRMLOrientation& v, const int32_t* pSub,
                                          CvxPropertyValue* pValue)
{
    // pSub starts after the element index, so the path {5, 3, 7} reaches the angle of element 3.
    // The angle stays in degrees here; Evaluate converts it.
    if (pSub[0] == kPropIDAxis)
        pValue->SetVector3D(v.m_vAxis);
    else if (pSub[0] == kPropIDAngle)
        pValue->SetFloat(v.m_fAngle);
}
void TvxKeyValue<SvxVRMLOrientation>::Set(SvxVRMLOrientation& v, const int32_t* pSub,
                                          const CvxPropertyValue& value)
{
    if (pSub[0] == kPropIDAxis)
        v.m_vAxis = value.Vector3D();
    else if (pSub[0] == kPropIDAngle)
        v.m_fAngle = value.Float();
}

// ---- the common attribute ---------------------------------------------------------------------------------

namespace
{

// The value_changed symbol of interpolator D.
template <class D>
CvxOwnedSymbol& ValueChanged()
{
    // One symbol per interpolator class, made on first use with that class's signature.
    // RegisterDescription, RemoveDescription and RaiseValue all reach the same object through this
    // function.
    static CvxOwnedSymbol s_symbol(u"value_changed", D::kKind.pszSignature);
    return s_symbol;
}

// The members of a key value that is a group: the orientation's axis and angle.
template <class T>
constexpr std::span<const SvxNodeProperty> kKeyValueMembers = {};
constexpr SvxNodeProperty kOrientationMembers[] = {
    {u"Axis", TvxKeyValue<SvxVRMLOrientation>::kPropIDAxis, evxPropVector3D, evxUsageAll, 1},
    {u"Angle", TvxKeyValue<SvxVRMLOrientation>::kPropIDAngle, evxPropFloat, evxUsageAll, 1},
};
template <>
constexpr std::span<const SvxNodeProperty> kKeyValueMembers<SvxVRMLOrientation> = kOrientationMembers;

} // namespace

// The fraction, the keys and the key values with their counts. The counts, and index -1 of either list, cut
// both lists to a smaller count or grow the counted one (and the other step for step); an element read or
// written at or past the end grows its list by repeating the last element; any other negative index touches
// nothing; an index at or past the element cap is refused.
template <class D, class T>
struct TvxPropertyRows<TvxAttrInterpolator<D, T>>
{
    using C = TvxAttrInterpolator<D, T>;

    // A new fraction computes and raises the value at the write's time.
    struct CvxFraction
    {
        static constexpr bool kUsesPath = true;
        static void Get(const C&, const float& f, const int32_t*, CvxPropertyValue* pValue)
        {
            pValue->SetFloat(f);
        }
        static void Set(C& c, float&, const int32_t*, const CvxPropertyValue& value)
        {
            // The bound float is left alone here because WriteFraction may turn the write down; it
            // stores the fraction itself once the key values have passed its check.
            c.WriteFraction(value);
        }
    };
    // "NumKeys" (fKeys) or "NumKeyValues".
    template <bool fKeys>
    struct TvxCount
    {
        static constexpr bool kUsesPath = true;
        template <class A>
        static void Get(const C&, const A& a, const int32_t*, CvxPropertyValue* pValue)
        {
            pValue->SetInt(a.Count());
        }
        template <class A>
        static void Set(C& c, A&, const int32_t* pPath, const CvxPropertyValue& value)
        {
            c.SetCount(CheckedCount(value.Int(), pPath[0], kVRMLNoType), fKeys);
        }
    };
    // "Key" (fKeys) or "KeyValue" element by element; index -1 is the count.
    template <bool fKeys>
    struct TvxElements
    {
        static constexpr bool kUsesPath = true;
        template <class U>
        static void Get(const C& c, const CvxDynArray<U, 5>& a, const int32_t* pPath,
                        CvxPropertyValue* pValue)
        {
            const int32_t i = ListIndex(pPath[1], pPath[0]);
            if (i == -1)
                TvxCount<fKeys>::Get(c, a, pPath, pValue);
            else if (i >= 0)
            {
                // A read past the end grows the list, as a write does.
                auto& grown = const_cast<CvxDynArray<U, 5>&>(a);
                // Growing first guarantees that element i exists. Reading index 4 of a list of 2
                // leaves 5 elements, the new ones copies of element 1; the default serves only a
                // list that was empty.
                C::GrowTo(grown, i + 1, TvxKeyValue<U>::Default());
                TvxKeyValue<U>::Get(grown[i], pPath + 2, pValue);
            }
        }
        template <class U>
        static void Set(C& c, CvxDynArray<U, 5>& a, const int32_t* pPath, const CvxPropertyValue& value)
        {
            const int32_t i = ListIndex(pPath[1], pPath[0]);
            if (i == -1)
                TvxCount<fKeys>::Set(c, a, pPath, value);
            else if (i >= 0)
            {
                // Only the list being written grows. Keys and key values may therefore differ in
                // length while they are filled one element at a time, unlike a write to a count,
                // which changes both.
                C::GrowTo(a, i + 1, TvxKeyValue<U>::Default());
                TvxKeyValue<U>::Set(a[i], pPath + 2, value);
            }
        }
    };

    // Each list is bound twice, once through its count and once through its elements, so both
    // properties act on the same array and can't disagree. Only the orientation's KeyValue row has
    // member rows.
    static constexpr SvxNodeProperty kRows[] = {
        kNodePropertyName,
        kNodePropertyEntity,
        {u"Fraction", C::kPropIDFraction, evxPropFloat, evxUsageNotSaved, 1,
         Bind<C, CvxFraction, &C::m_Fraction>()},
        {u"NumKeys", C::kPropIDNumKeys, evxPropInt, evxUsageNotSaved, 1,
         Bind<C, TvxCount<true>, &C::m_Key>()},
        {u"Key", C::kPropIDKey, evxPropFloat | evxPropArray, evxUsageAll, 0,
         Bind<C, TvxElements<true>, &C::m_Key>()},
        {u"NumKeyValues", C::kPropIDNumKeyValues, evxPropInt, evxUsageNotSaved, 1,
         Bind<C, TvxCount<false>, &C::m_KeyValue>()},
        {u"KeyValue", C::kPropIDKeyValue, TvxKeyValue<T>::kType, evxUsageAll, 0,
         Bind<C, TvxElements<false>, &C::m_KeyValue>(), kKeyValueMembers<T>},
    };
    static constexpr SvxPropertyIndex kIndex = TvxPropertyIndex<kRows>::kIndex;
};

// Each interpolator has its own ID, 0 until RegisterDescription stores the one its description was
// given.
template <class D, class T>
int32_t TvxAttrInterpolator<D, T>::m_Type = 0;

template <class D, class T>
TvxAttrInterpolator<D, T>::TvxAttrInterpolator(CvxEntity* pOwner) : CvxAttribute(pOwner)
{
    if (pOwner != nullptr)
        pOwner->LinkAttribute(this);
}

template <class D, class T>
CvxAttribute* TvxAttrInterpolator<D, T>::Create(CvxEntity* pOwner)
{
    return NewNodeAttribute<D>(pOwner);
}

template <class D, class T>
void TvxAttrInterpolator<D, T>::RegisterDescription()
{
    CvxAttributeDescription* pDescription =
        RegisterNodeDescription(D::kKind.pszPath, D::kKind.pszName, D::kKind.pszShortName, &Create,
                                TvxPropertyRows<TvxAttrInterpolator>::kRows);
    // Type() returns this for all instances of the class, so it is set as part of registration.
    // RemoveDescription undoes the steps in reverse, the symbol first.
    m_Type = pDescription->ID();
    ValueChanged<D>().Acquire(pVRMLNodesModule());
}

template <class D, class T>
void TvxAttrInterpolator<D, T>::RemoveDescription()
{
    ValueChanged<D>().Release();
    RemoveRegistryEntry<CvxAttributeDescription>(CvxString(D::kKind.pszPath));
}

template <class D, class T>
CvxAttribute* TvxAttrInterpolator<D, T>::Duplicate(CvxRenumber& renumber) const
{
    // The cast holds because D derives from this template with itself as the argument. Copying as
    // D makes an object of the full class, with the keys and key values but a fraction of 0.
    auto* pCopy = new D(static_cast<const D&>(*this));
    RecordDuplicate(renumber, *pCopy);
    return pCopy;
}

template <class D, class T>
template <class U>
void TvxAttrInterpolator<D, T>::GrowTo(CvxDynArray<U, 5>& a, int32_t n, const U& fill)
{
    // Starts at the present count, so a list that already has n elements or more is left as it is.
    // Each pass appends one element, and the fill is used for element 0 alone.
    for (int32_t i = a.Count(); i < n; ++i)
        a[i] = i > 0 ? a[i - 1] : fill;
}

template <class D, class T>
const T& TvxAttrInterpolator<D, T>::KeyValueAt(int32_t i)
{
    // Key values can be fewer than keys, so the missing ones are made here rather than read out of
    // range. Evaluating can therefore lengthen the stored list.
    GrowTo(m_KeyValue, i + 1, TvxKeyValue<T>::Default());
    return m_KeyValue[i];
}

template <class D, class T>
void TvxAttrInterpolator<D, T>::RaiseValue(void* pData, double dTime)
{
    const CvxOwnedSymbol& symbol = ValueChanged<D>();
    // Without an owning entity or a known symbol the computed value is dropped silently. pData
    // belongs to the caller, which passes the address of a local, so it is valid only until this
    // call returns.
    if (CvxEntity* pOwner = Entity(); pOwner != nullptr && symbol.IsKnown())
        pOwner->ExecuteAll(symbol.ID(), pData, 4, dTime);
}

template <class D, class T>
void TvxAttrInterpolator<D, T>::SetCount(int32_t c, bool fKeys)
{
    const int32_t cCounted = fKeys ? m_Key.Count() : m_KeyValue.Count();
    // Only the counted list is compared: writing the count it already has changes neither list,
    // even when the other has a different length.
    if (c == cCounted)
        return;
    if (c < cCounted)
    {
        // The minimum keeps a list that is already shorter from being lengthened by a cut. With 5
        // keys and 2 key values, NumKeys 3 leaves 3 keys and 2 key values.
        m_Key.SetCount(std::min(c, m_Key.Count()));
        m_KeyValue.SetCount(std::min(c, m_KeyValue.Count()));
        return;
    }
    if (cCounted == 0)
    {
        // The first pair: element 0 of both lists (the other list may hold elements already).
        m_Key[0] = 0.0f;
        m_KeyValue[0] = TvxKeyValue<T>::Default();
    }
    // Counted again, because the first pair may just have added an element. From two empty lists,
    // a count of 3 makes the pair, then takes 2 steps. From 2 keys and 6 key values, NumKeys 4
    // also takes 2 steps and gives 4 keys and 8 key values.
    const int32_t cSteps = c - (fKeys ? m_Key.Count() : m_KeyValue.Count());
    GrowTo(m_Key, m_Key.Count() + cSteps, 0.0f);
    GrowTo(m_KeyValue, m_KeyValue.Count() + cSteps, TvxKeyValue<T>::Default());
}

template <class D, class T>
void TvxAttrInterpolator<D, T>::WriteFraction(const CvxPropertyValue& value)
{
    const float fFraction = value.Float();
    // Compiled in only for interpolators that have PerKey, the ones with vector lists. Returning
    // here comes before the fraction is stored, so a refused write leaves the old fraction
    // readable and raises nothing.
    if constexpr (requires(const D& d) { d.PerKey(); })
    {
        if (static_cast<const D&>(*this).PerKey() < 0)
            return;
    }
    // FindKey reads the member, so the fraction must be stored before the search. Evaluate runs
    // even when there are no keys (i is -1), and then raises its default value.
    m_Fraction = fFraction;
    float t = 0.0f;
    const int32_t i = FindKey(t);
    static_cast<D&>(*this).Evaluate(i, t, value.Time());
}

template <class D, class T>
void TvxAttrInterpolator<D, T>::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    // The rows are tried first; Name and Entity fall to the attribute part only when the index did
    // not handle them.
    if (!TvxPropertyRows<TvxAttrInterpolator>::kIndex.Get(*this, pPath, pValue) &&
        (pPath[0] == kPropIDName || pPath[0] == kPropIDEntity))
        CvxAttribute::GetPropertyValue(pPath, pValue);
}

template <class D, class T>
void TvxAttrInterpolator<D, T>::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    // Called before anything is modified, and for every write, including one whose ID turns out to
    // match no row. Unlike a read, an Entity write is not passed on to the attribute part.
    Change();
    if (!TvxPropertyRows<TvxAttrInterpolator>::kIndex.Set(*this, pPath, value) && pPath[0] == kPropIDName)
        CvxAttribute::SetPropertyValue(pPath, value);
}

// ---- the six ----------------------------------------------------------------------------------------------

const SvxInterpolatorKind CvxAttrScalarInterpolator::kKind = {RegistryPaths::kAttrInterpolatorsScalarVRML,
                                                              u"VRML ScalarInterpolator",
                                                              u"VRMLScalarInterpolator", u"(f)v"};
const SvxInterpolatorKind CvxAttrOrientationInterpolator::kKind = {
    RegistryPaths::kAttrInterpolatorsOrientationVRML, u"VRML OrientationInterpolator",
    u"VRMLOrientationInterpolator", u"(ovrmlSFRotation{&f,&f,&f,&f})v"};
const SvxInterpolatorKind CvxAttrPositionInterpolator::kKind = {RegistryPaths::kAttrInterpolatorsPositionVRML,
                                                                u"VRML PositionInterpolator",
                                                                u"VRMLPositionInterpolator", u"(j)v"};
const SvxInterpolatorKind CvxAttrColorInterpolator::kKind = {
    RegistryPaths::kAttrInterpolatorsColorVRML, u"VRML ColorInterpolator", u"VRMLColorInterpolator", u"(g)v"};
const SvxInterpolatorKind CvxAttrCoordinateInterpolator::kKind = {
    RegistryPaths::kAttrInterpolatorsCoordinateVRML, u"VRML CoordinateInterpolator",
    u"VRMLCoordinateInterpolator", u"(!j)v"};
const SvxInterpolatorKind CvxAttrNormalInterpolator::kKind = {RegistryPaths::kAttrInterpolatorsNormalVRML,
                                                              u"VRML NormalInterpolator",
                                                              u"VRMLNormalInterpolator", u"(!j)v"};

// Given by its bits so that the constant is exactly this float, whatever a compiler would round a
// decimal to. 90 degrees becomes about 1.5708.
const float CvxAttrOrientationInterpolator::kDegreesToRadians = std::bit_cast<float>(0x3C8EFA36u);

void CvxAttrScalarInterpolator::Evaluate(int32_t i, float t, double dTime)
{
    float f = 0.0f;
    if (i >= 0)
    {
        // A copy, because fetching the next key value may grow the list that the reference points
        // into. With t 0 the next one isn't fetched at all: at the last key that would append an
        // element. Values 2 and 6 at t 0.25 give 3.
        const float a = KeyValueAt(i);
        f = t == 0.0f ? a : a + (KeyValueAt(i + 1) - a) * t;
    }
    RaiseValue(&f, dTime);
}

void CvxAttrPositionInterpolator::Evaluate(int32_t i, float t, double dTime)
{
    CvxVector3D v;
    if (i >= 0)
    {
        const CvxVector3D a = KeyValueAt(i);
        // As for the scalar, t 0 takes the key value itself and leaves the list its length at the
        // last key.
        v = t == 0.0f ? a : a + (KeyValueAt(i + 1) - a) * t;
    }
    SvxVRMLSFVec3F value(new CvxObjectVector(v));
    RaiseValue(&value, dTime);
}

void CvxAttrOrientationInterpolator::Evaluate(int32_t i, float t, double dTime)
{
    // Without keys the event carries a zero turn about the z axis, which is still a valid
    // rotation.
    SvxVRMLSFRotationStruct r{0.0f, 0.0f, 1.0f, 0.0f};
    if (i >= 0)
    {
        const SvxVRMLOrientation a = KeyValueAt(i);
        CvxVector3D vAxis = a.m_vAxis;
        float fAngle = a.m_fAngle * kDegreesToRadians;
        // At t 0 the stored axis and angle go out directly, so the axis keeps its length and the
        // angle its full size. Otherwise both come from the quaternion: 0 and 90 degrees about z
        // at t 0.5 give 45 degrees, about 0.785 radians.
        if (t != 0.0f)
        {
            const SvxVRMLOrientation b = KeyValueAt(i + 1);
            const CvxQuaternion q = CvxQuaternion(a.m_vAxis, fAngle)
                                        .Slerp(CvxQuaternion(b.m_vAxis, b.m_fAngle * kDegreesToRadians), t);
            // AxisAngle returns the angle and overwrites vAxis with the blended axis.
            fAngle = q.AxisAngle(vAxis);
        }
        r = {vAxis.x(), vAxis.y(), vAxis.z(), fAngle};
    }
    SvxVRMLSFRotation value(new CvxObjectStruct<SvxVRMLSFRotationStruct>(r));
    RaiseValue(&value, dTime);
}

CvxColor CvxAttrColorInterpolator::BlendHSV(CvxColor a, CvxColor b, float t)
{
    // An undefined hue (a grey) takes the other's, and black takes the other's saturation, so that a blend
    // toward or from either changes only what the grey or black has.
    if (a.Red() < 0.0f)
        a = CvxColor(b.Red(), a.Green(), a.Blue());
    if (b.Red() < 0.0f)
        b = CvxColor(a.Red(), b.Green(), b.Blue());
    // Black to full red (0, 1, 1) at t 0.5 thus gives (0, 1, 0.5), a dark red; keeping black's
    // saturation of 0 would give a washed-out (0, 0.5, 0.5).
    if (a.Blue() == 0.0f)
        a = CvxColor(a.Red(), b.Green(), a.Blue());
    if (b.Blue() == 0.0f)
        b = CvxColor(b.Red(), a.Green(), b.Blue());
    // Half a circle or more means the other way round is no longer, so b is moved by a full turn.
    // From 350 to 20, d is -330 and b becomes 380; at t 0.5 the hue is 365. Exactly 180 apart also
    // wraps.
    const float d = b.Red() - a.Red();
    const bool fWrap = std::fabs(d) >= 180.0f;
    if (fWrap)
        b = CvxColor(b.Red() + (d > 0.0f ? -360.0f : 360.0f), b.Green(), b.Blue());
    CvxColor hsv = a + (b - a) * t;
    if (fWrap)
    {
        // Brings the hue back into one turn: 365 becomes 5. Because floor rounds down, negative
        // hues work too: -90 gives -0.25, then 0.75, then 270.
        const float h = hsv.Red() * (1.0f / 360.0f);
        hsv = CvxColor(360.0f * (h - std::floor(h)), hsv.Green(), hsv.Blue());
    }
    // With no saturation the hue has no effect and may still be the negative mark, so the grey is
    // built from the value alone and FromHSV never sees that hue.
    if (hsv.Green() == 0.0f)
        return CvxColor(hsv.Blue(), hsv.Blue(), hsv.Blue());
    CvxColor rgb(0.0f, 0.0f, 0.0f);
    rgb.FromHSV(hsv);
    return rgb;
}

void CvxAttrColorInterpolator::Evaluate(int32_t i, float t, double dTime)
{
    CvxColor rgb(0.0f, 0.0f, 0.0f);
    // At t 0 the key colour is blended with itself. That still performs the conversion from HSV to
    // RGB but doesn't touch key value i + 1, which may not exist.
    if (i >= 0)
        rgb = BlendHSV(KeyValueAt(i), t == 0.0f ? KeyValueAt(i) : KeyValueAt(i + 1), t);
    SvxVRMLSFColor value(new CvxObjectColor(rgb));
    RaiseValue(&value, dTime);
}

template <class D>
int32_t TvxAttrVectorListInterpolator<D>::PerKey() const noexcept
{
    const int32_t k = this->Key().Count();
    const int32_t m = this->KeyValue().Count();
    // Guards the remainder against division by zero. 2 keys with 6 vectors give 3 per key; 4 keys
    // with 6 vectors give -1; keys without vectors give 0, which raises an empty list.
    if (k == 0)
        return 0;
    return m % k == 0 ? m / k : -1;
}

template <class D>
void TvxAttrVectorListInterpolator<D>::Evaluate(int32_t i, float t, double dTime)
{
    CvxVRMLMFValue<SvxVRMLSFVec3F> value;
    if (i >= 0)
    {
        // Not -1 here when called from WriteFraction, which has already turned such lists away;
        // SetCount and the indexing below depend on that.
        const int32_t p = PerKey();
        const CvxDynArray<CvxVector3D, 5>& a = this->KeyValue();
        CvxObjectDynArray<SvxVRMLSFVec3F>& vectors = value.Mutable();
        vectors.SetCount(p);
        for (int32_t j = 0; j < p; ++j)
        {
            // Vectors lie key after key: with 3 per key, vector 2 of key 1 is element 5 and its
            // partner in key 2 is element 8. A t other than 0 comes only from an interval with a
            // following key, so both indices stay inside the list without growing it.
            const CvxVector3D& v0 = a[i * p + j];
            static_cast<CvxVector3D&>(vectors.Data()[j].Mutable()) =
                t == 0.0f ? v0 : D::Blend(v0, a[(i + 1) * p + j], t);
        }
    }
    this->RaiseValue(&value, dTime);
}

CvxVector3D CvxAttrNormalInterpolator::Blend(const CvxVector3D& va, const CvxVector3D& vb, float t)
{
    CvxVector3D a(va);
    CvxVector3D b(vb);
    a.Unit();
    b.Unit();
    // Rounding can push the product of two unit vectors slightly past 1, for which acos gives NaN.
    const float fCos = std::clamp(a * b, -1.0f, 1.0f);
    CvxVector3D vAxis = b % a;
    // For unit vectors this is the squared sine of the angle between them. Near zero the cross
    // product gives no dependable axis, and the sign of the cosine tells equal directions from
    // opposite ones.
    if (vAxis.Magnitude2() <= 1e-12f)
    {
        if (fCos > 0.0f)
            return a;
        // Opposite normals: every plane through a holds b, so any axis perpendicular to a turns one into the
        // other; the one of the coordinate axis least along a.
        const CvxVector3D vOther =
            std::fabs(a.x()) < 0.9f ? CvxVector3D(1.0f, 0.0f, 0.0f) : CvxVector3D(0.0f, 1.0f, 0.0f);
        // vOther can't be parallel to a, so this product isn't zero: either a's x is below 0.9, or
        // it is at least 0.9 and leaves y at most about 0.44.
        vAxis = vOther % a;
    }
    // The turn is t times the full angle, so the speed along the arc is even: perpendicular
    // normals at t 0.5 give 45 degrees, opposite ones 90. The order b % a above fixes the sense of
    // the axis for a row vector times this matrix.
    CvxVector3D v(CvxVector4D(a) * CvxMatrix(t * std::acos(fCos), vAxis));
    return v.Unit();
}

// These match the extern declarations in the header, which stop other sources from instantiating
// the templates. A new interpolator needs a line in both places, or its members won't link.
template class TvxAttrInterpolator<CvxAttrScalarInterpolator, float>;
template class TvxAttrInterpolator<CvxAttrOrientationInterpolator, SvxVRMLOrientation>;
template class TvxAttrInterpolator<CvxAttrPositionInterpolator, CvxVector3D>;
template class TvxAttrInterpolator<CvxAttrColorInterpolator, CvxColor>;
template class TvxAttrInterpolator<CvxAttrCoordinateInterpolator, CvxVector3D>;
template class TvxAttrInterpolator<CvxAttrNormalInterpolator, CvxVector3D>;
// Instantiating the base template doesn't cover the members of the derived one, so PerKey and
// Evaluate of the vector lists need their own lines.
template class TvxAttrVectorListInterpolator<CvxAttrCoordinateInterpolator>;
template class TvxAttrVectorListInterpolator<CvxAttrNormalInterpolator>;

} // namespace Quillomere
