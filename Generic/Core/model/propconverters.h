// The converters of property bindings that attribute tables share: angles held in radians and shown in
// degrees, coordinates of vectors and channels of colours, colours shown without alpha or as vectors,
// switches, directions, references into the attribute's own world, items of fixed arrays, and arrays shown
// element by element.
#pragma once

#include "Core/base/angle.h"
#include "Core/base/color.h"
#include "Core/base/ustring.h"
#include "Core/base/vector.h"
#include "Core/model/attribute.h"
#include "Core/model/propbinding.h"
#include "Core/model/propvalue.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Quillomere
{

// ---- values -----------------------------------------------------------------------------------------------

// An angle shown in degrees.
struct CvxAsDegrees
{
    using Value = float;
    static float Get(const CvxAngle& angle) noexcept { return angle.fDegrees(); }
    static void Set(CvxAngle& angle, float fDegrees) noexcept { angle = CvxAngle::FromDegrees(fDegrees); }
};

// Coordinate k (0 x, 1 y, 2 z) of a 2D or 3D vector.
template <int32_t k>
struct TvxCoordinate
{
    static_assert(k >= 0 && k < 3);
    using Value = float;
    template <class V>
    static float Get(const V& v)
    {
        if constexpr (k == 0)
            return v.x();
        else if constexpr (k == 1)
            return v.y();
        else
            return v.z();
    }
    template <class V>
    static void Set(V& v, float f)
    {
        if constexpr (k == 0)
            v.x(f);
        else if constexpr (k == 1)
            v.y(f);
        else
            v.z(f);
    }
};
using CvxX = TvxCoordinate<0>;
using CvxY = TvxCoordinate<1>;
using CvxZ = TvxCoordinate<2>;

// Channel k (0 red, 1 green, 2 blue) of a colour.
template <int32_t k>
struct TvxChannel
{
    static_assert(k >= 0 && k < 3);
    using Value = float;
    static float Get(const CvxColor& c) { return k == 0 ? c.Red() : k == 1 ? c.Green() : c.Blue(); }
    static void Set(CvxColor& c, float f)
    {
        if constexpr (k == 0)
            c.Red(f);
        else if constexpr (k == 1)
            c.Green(f);
        else
            c.Blue(f);
    }
};

// A colour shown as an opaque colour; a written colour gives its red, green and blue.
struct CvxAsOpaqueColor
{
    using Value = CvxTransparentColor;
    static CvxTransparentColor Get(const CvxColor& c) { return CvxTransparentColor(c); }
    static void Set(CvxColor& c, const CvxTransparentColor& v) { c = CvxColor(v.Red(), v.Green(), v.Blue()); }
};

// A colour shown as a vector: x red, y green, z blue.
struct CvxColorAsVector
{
    using Value = CvxVector3D;
    static CvxVector3D Get(const CvxColor& c) { return CvxVector3D(c.Red(), c.Green(), c.Blue()); }
    static void Set(CvxColor& c, const CvxVector3D& v) { c = CvxColor(v.x(), v.y(), v.z()); }
};

// The English name of a colour; it cannot be written.
struct CvxColorName
{
    using Value = CvxString;
    static CvxString Get(const CvxColor& c) { return c.strName(); }
};

// A switch: it stores 1 for any value but 0.
struct CvxAsSwitch
{
    using Value = int32_t;
    static int32_t Get(const int32_t& i) noexcept { return i; }
    static void Set(int32_t& i, int32_t v) noexcept { i = v != 0 ? 1 : 0; }
};

// A direction held as a 4D vector whose fourth component is 0, shown as a 3D vector.
struct CvxDirectionAsVector
{
    using Value = CvxVector3D;
    static CvxVector3D Get(const CvxVector4D& v) { return CvxVector3D(v.x(), v.y(), v.z()); }
    static void Set(CvxVector4D& v, const CvxVector3D& d) { v = CvxVector4D(d.x(), d.y(), d.z(), 0.0f); }
};

// The ID of an attribute in the world of the component's attribute, shown as a reference (that world's ID,
// 0 without a world, and the ID); a written reference gives its ID, whatever world it names.
struct CvxInOwnWorld
{
    using Value = CvxEntityID;
    static CvxEntityID Get(const CvxAttribute& owner, const int32_t& id);
    static void Set(const CvxAttribute&, int32_t& id, const CvxEntityID& v) noexcept { id = v.ID(); }
};

// Item k of a fixed array member, through converter K.
template <std::size_t k, class K>
struct TvxItem
{
    using Value = typename K::Value;
    template <class O, class T, std::size_t n>
    static Value Get(const O& owner, const T (&a)[n])
    {
        static_assert(k < n);
        if constexpr (requires { K::Get(owner, a[k]); })
            return K::Get(owner, a[k]);
        else
            return K::Get(a[k]);
    }
    template <class O, class T, std::size_t n>
    static void Set(O& owner, T (&a)[n], const Value& v)
    {
        static_assert(k < n);
        if constexpr (requires { K::Set(owner, a[k], v); })
            K::Set(owner, a[k], v);
        else
            K::Set(a[k], v);
    }
};

// A member of type V read as it is stored and written through the component's setter pfnSet, which does
// what else a new value asks for (a setter of an interface that takes a context is given none).
template <class V, auto pfnSet>
struct TvxWrittenThrough
{
    using Value = V;
    static const V& Get(const V& v) noexcept { return v; }
    template <class O>
    static void Set(O& owner, V&, const V& v)
    {
        if constexpr (requires { (owner.*pfnSet)(v, nullptr); })
            (owner.*pfnSet)(v, nullptr);
        else
            (owner.*pfnSet)(v);
    }
};

// A write that changes nothing: a computed value, or a group written through its members.
struct CvxIgnoredWrite
{
    static constexpr bool kUsesPath = true;
    template <class O, class M>
    static void Set(O&, M&, const int32_t*, const CvxPropertyValue&) noexcept
    {
    }
};

// ---- element paths ----------------------------------------------------------------------------------------

// A fixed array T[n] of a value kind, element by element: element -1 reads n; elements 0 to n - 1 read and
// write; every other element, and a write of -1, change nothing (the length is fixed).
struct CvxFixedElements
{
    static constexpr bool kUsesPath = true;
    template <class O, class T, std::size_t n>
    static void Get(const O&, const T (&a)[n], const int32_t* pPath, CvxPropertyValue* pValue)
    {
        const int32_t i = pPath[1];
        if (i == -1)
            pValue->SetInt(static_cast<int32_t>(n));
        else if (static_cast<uint32_t>(i) < n)
            TvxPropertyKind<T>::Write(pValue, a[i]);
    }
    template <class O, class T, std::size_t n>
    static void Set(O&, T (&a)[n], const int32_t* pPath, const CvxPropertyValue& value)
    {
        if (static_cast<uint32_t>(pPath[1]) < n)
            a[pPath[1]] = TvxPropertyKind<T>::Read(value);
    }
};

// The length of a resizable array (Count, SetCount): written, a length above kMaxElements is refused and a
// negative one counts as 0.
struct CvxLength
{
    static constexpr bool kUsesPath = true;
    template <class O, class A>
    static void Get(const O&, const A& a, const int32_t*, CvxPropertyValue* pValue)
    {
        pValue->SetInt(a.Count());
    }
    template <class O, class A>
    static void Set(O& owner, A& a, const int32_t* pPath, const CvxPropertyValue& value)
    {
        a.SetCount(CheckedCount(value.Int(), pPath[0], owner.Type()));
    }
};

// A resizable array (Count, SetCount, pAt) of a value kind, element by element: element -1 is its length,
// an element inside reads and writes, every other element changes nothing.
struct CvxElements
{
    static constexpr bool kUsesPath = true;
    template <class O, class A>
    static void Get(const O& owner, const A& a, const int32_t* pPath, CvxPropertyValue* pValue)
    {
        if (pPath[1] == -1)
            CvxLength::Get(owner, a, pPath, pValue);
        else if (const auto* p = a.pAt(pPath[1]))
            TvxPropertyKind<std::remove_cvref_t<decltype(*p)>>::Write(pValue, *p);
    }
    template <class O, class A>
    static void Set(O& owner, A& a, const int32_t* pPath, const CvxPropertyValue& value)
    {
        if (pPath[1] == -1)
            CvxLength::Set(owner, a, pPath, value);
        else if (auto* p = a.pAt(pPath[1]))
            *p = TvxPropertyKind<std::remove_cvref_t<decltype(*p)>>::Read(value);
    }
};

} // namespace Quillomere
