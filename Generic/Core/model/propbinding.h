// Property bindings: what one row of a property table says about how its property is read and written (a
// member of the component, reached through a chain of member pointers, and a converter between the member's
// stored form and the property value), made at compile time into two plain functions; and the index from
// property IDs to the bindings of a table, built at compile time as well, so that an access costs a
// subtraction, a bounds check and one call.
#pragma once

#include "Core/base/color.h"
#include "Core/base/matrix.h"
#include "Core/base/ustring.h"
#include "Core/base/vector.h"
#include "Core/model/attribute.h"
#include "Core/model/propvalue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

namespace Quillomere
{

// How one property is read and written. Both functions take the component (an object of the class the
// binding was made for), the whole ID path and the value. A null function leaves that direction to the
// class's own code (in the attribute pattern: the core's attribute part).
struct SvxPropertyBinding
{
    using PvxGet = void (*)(const CvxAttributeComponent& component, const int32_t* pPath,
                            CvxPropertyValue* pValue);
    using PvxSet = void (*)(CvxAttributeComponent& component, const int32_t* pPath,
                            const CvxPropertyValue& value);

    PvxGet pfnGet = nullptr;
    PvxSet pfnSet = nullptr;
    // Whether either function is there. Kept beside them, since a build that may not assume a function's
    // address to be non-null (as with the sanitizers) cannot test the pointers at compile time.
    bool fBound = false;

    constexpr bool IsBound() const noexcept { return fBound; }
    bool operator==(const SvxPropertyBinding&) const = default;
};

// ---- value kinds ------------------------------------------------------------------------------------------

// The property value kind that carries a C++ type: Read takes the value out, Write puts it in.
template <class V>
struct TvxPropertyKind;

template <class V, auto pfnRead, auto pfnWrite>
struct TvxPropertyKindOf
{
    static V Read(const CvxPropertyValue& value) { return V((value.*pfnRead)()); }
    static void Write(CvxPropertyValue* pValue, const V& v) { (pValue->*pfnWrite)(v); }
};

// clang-format off
template <> struct TvxPropertyKind<int32_t>
    : TvxPropertyKindOf<int32_t, &CvxPropertyValue::Int, &CvxPropertyValue::SetInt> {};
template <> struct TvxPropertyKind<float>
    : TvxPropertyKindOf<float, &CvxPropertyValue::Float, &CvxPropertyValue::SetFloat> {};
template <> struct TvxPropertyKind<double>
    : TvxPropertyKindOf<double, &CvxPropertyValue::Double, &CvxPropertyValue::SetDouble> {};
template <> struct TvxPropertyKind<void*>
    : TvxPropertyKindOf<void*, &CvxPropertyValue::Pointer, &CvxPropertyValue::SetPointer> {};
template <> struct TvxPropertyKind<CvxString>
    : TvxPropertyKindOf<CvxString, &CvxPropertyValue::String, &CvxPropertyValue::SetString> {};
template <> struct TvxPropertyKind<CvxVector2D>
    : TvxPropertyKindOf<CvxVector2D, &CvxPropertyValue::Vector2D, &CvxPropertyValue::SetVector2D> {};
template <> struct TvxPropertyKind<CvxVector3D>
    : TvxPropertyKindOf<CvxVector3D, &CvxPropertyValue::Vector3D, &CvxPropertyValue::SetVector3D> {};
template <> struct TvxPropertyKind<CvxVector4D>
    : TvxPropertyKindOf<CvxVector4D, &CvxPropertyValue::Vector4D, &CvxPropertyValue::SetVector4D> {};
template <> struct TvxPropertyKind<CvxMatrix>
    : TvxPropertyKindOf<CvxMatrix, &CvxPropertyValue::Matrix, &CvxPropertyValue::SetMatrix> {};
template <> struct TvxPropertyKind<CvxTransparentColor>
    : TvxPropertyKindOf<CvxTransparentColor, &CvxPropertyValue::Color, &CvxPropertyValue::SetColor> {};
template <> struct TvxPropertyKind<CvxAttributeID>
    : TvxPropertyKindOf<CvxAttributeID, &CvxPropertyValue::AttrID, &CvxPropertyValue::SetAttrID> {};
template <> struct TvxPropertyKind<CvxEntityID>
    : TvxPropertyKindOf<CvxEntityID, &CvxPropertyValue::EntityID, &CvxPropertyValue::SetEntityID> {};
// clang-format on

// ---- converters -------------------------------------------------------------------------------------------
//
// A converter K between a member of type M and a property value is a class with static functions, either
// - of values: `using Value = V;` (a type with a TvxPropertyKind), and Get (const M&) -> V and Set (M&, V),
//   each of which may also take the component first (const C& / C&) when it needs the component; or
// - of paths: `static constexpr bool kUsesPath = true;`, and Get (const C&, const M&, path,
// CvxPropertyValue*)
//   and Set (C&, M&, path, const CvxPropertyValue&), for values addressed by the rest of the path.
// A converter without Get (or Set) leaves that direction unbound.

// The member as it is stored (its type is a value kind).
template <class M>
struct TvxAsStored
{
    using Value = M;
    static const M& Get(const M& m) noexcept { return m; }
    static void Set(M& m, const M& v) { m = v; }
};

template <class F>
struct TvxAccessorTraits;
template <class O, class R>
struct TvxAccessorTraits<R (O::*)() const>
{
    using Object = O;
    using Value = std::remove_cvref_t<R>;
};
template <class O, class R>
struct TvxAccessorTraits<R (O::*)() const noexcept> : TvxAccessorTraits<R (O::*)() const>
{
};
template <class O, class A>
struct TvxAccessorTraits<void (O::*)(A)>
{
    using Object = O;
    using Value = std::remove_cvref_t<A>;
};
template <class O, class A>
struct TvxAccessorTraits<void (O::*)(A) noexcept> : TvxAccessorTraits<void (O::*)(A)>
{
};

// The value through member functions of the member (of the component itself for an empty chain): a const
// getter without arguments and a setter of one argument, either of which may be nullptr.
template <auto pfnGetter, auto pfnSetter = nullptr>
struct TvxAccessors
{
    static constexpr bool kGetter = !std::is_null_pointer_v<decltype(pfnGetter)>;
    static constexpr bool kSetter = !std::is_null_pointer_v<decltype(pfnSetter)>;
    static_assert(kGetter || kSetter, "accessors need a getter or a setter");
    using Traits = TvxAccessorTraits<std::conditional_t<kGetter, decltype(pfnGetter), decltype(pfnSetter)>>;
    using Object = typename Traits::Object;
    using Value = typename Traits::Value;

    static Value Get(const Object& o) requires kGetter { return (o.*pfnGetter)(); }
    static void Set(Object& o, const Value& v) requires kSetter { (o.*pfnSetter)(v); }
};

// A computed value that cannot be written.
template <auto pfnGetter>
using TvxGetter = TvxAccessors<pfnGetter, nullptr>;

// ---- bindings ---------------------------------------------------------------------------------------------

// The type of the member that the chain apMembers (pointers to data members, each of the member before)
// reaches in a C; C itself for an empty chain.
// clang-format off
template <class C, auto... apMembers>
using TvxMemberType = std::remove_cvref_t<decltype((std::declval<C&>() .* ... .* apMembers))>;
// clang-format on

// The binding of the member that the chain apMembers (pointers to data members, each of the member before;
// none for the component itself) reaches in a component of class C, through converter K.
template <class C, class K, auto... apMembers>
class TvxMemberBinding
{
    static_assert(std::is_base_of_v<CvxAttributeComponent, C>, "bindings are made for components");
    static_assert((std::is_member_object_pointer_v<decltype(apMembers)> && ...),
                  "a member chain holds pointers to data members");

    // clang-format off
    static const auto& Member(const C& c) noexcept { return (c .* ... .* apMembers); }
    static auto& Member(C& c) noexcept { return (c .* ... .* apMembers); }
    // clang-format on
    using M = TvxMemberType<C, apMembers...>;

    static constexpr bool kPath = requires { requires K::kUsesPath; };

    static decltype(auto) Read(const C& c)
    {
        if constexpr (requires { K::Get(c, Member(c)); })
            return K::Get(c, Member(c));
        else
            return K::Get(Member(c));
    }
    static void Write(C& c, const auto& v)
    {
        if constexpr (requires { K::Set(c, Member(c), v); })
            K::Set(c, Member(c), v);
        else
            K::Set(Member(c), v);
    }

    static void Get(const CvxAttributeComponent& component, const int32_t* pPath, CvxPropertyValue* pValue)
    {
        const C& c = static_cast<const C&>(component);
        if constexpr (kPath)
            K::Get(c, Member(c), pPath, pValue);
        else
            TvxPropertyKind<typename K::Value>::Write(pValue, Read(c));
    }
    static void Set(CvxAttributeComponent& component, const int32_t* pPath, const CvxPropertyValue& value)
    {
        C& c = static_cast<C&>(component);
        if constexpr (kPath)
            K::Set(c, Member(c), pPath, value);
        else
            Write(c, TvxPropertyKind<typename K::Value>::Read(value));
    }

    // clang-format off
    static constexpr bool HasGet()
    {
        if constexpr (kPath)
            return requires(const C& c, const M& m, CvxPropertyValue* p) { K::Get(c, m, nullptr, p); };
        else
            return requires(const C& c, const M& m) { K::Get(c, m); } ||
                   requires(const M& m) { K::Get(m); };
    }
    static constexpr bool HasSet()
    {
        if constexpr (kPath)
            return requires(C& c, M& m, const CvxPropertyValue& v) { K::Set(c, m, nullptr, v); };
        else
            return requires(C& c, M& m, const typename K::Value& v) { K::Set(c, m, v); } ||
                   requires(M& m, const typename K::Value& v) { K::Set(m, v); };
    }
    // clang-format on

    // Only the directions the converter has are made (the others would not compile).
    static constexpr SvxPropertyBinding Make()
    {
        SvxPropertyBinding binding;
        if constexpr (HasGet())
            binding.pfnGet = &Get;
        if constexpr (HasSet())
            binding.pfnSet = &Set;
        binding.fBound = HasGet() || HasSet();
        return binding;
    }

public:
    static constexpr SvxPropertyBinding kBinding = Make();
};

// The binding of a member of a component of class C, through converter K (as stored when none is given):
// Bind<CvxThing, &CvxThing::m_fSize> (), Bind<CvxThing, CvxAsDegrees, &CvxThing::m_angle> (), or through a
// chain of members, Bind<CvxThing, &CvxThing::m_record, &SvxRecord::fNear> ().
template <class C, auto... apMembers>
constexpr SvxPropertyBinding Bind()
{
    return TvxMemberBinding<C, TvxAsStored<TvxMemberType<C, apMembers...>>, apMembers...>::kBinding;
}
template <class C, class K, auto... apMembers>
constexpr SvxPropertyBinding Bind()
{
    return TvxMemberBinding<C, K, apMembers...>::kBinding;
}

// ---- the index --------------------------------------------------------------------------------------------

// The bindings of a table by property ID.
struct SvxPropertyIndex
{
    int32_t idBase = 0;
    std::span<const SvxPropertyBinding> aBindings;

    // The binding of a property ID (possibly empty), or null outside the index.
    constexpr const SvxPropertyBinding* Find(int32_t id) const noexcept
    {
        const int64_t i = static_cast<int64_t>(id) - idBase;
        return i >= 0 && i < static_cast<int64_t>(aBindings.size()) ? &aBindings[static_cast<std::size_t>(i)]
                                                                    : nullptr;
    }
    // Reads or writes through the binding of the path's first ID; false when no row binds that direction.
    bool Get(const CvxAttributeComponent& component, const int32_t* pPath, CvxPropertyValue* pValue) const
    {
        const SvxPropertyBinding* p = Find(pPath[0]);
        if (p == nullptr || p->pfnGet == nullptr)
            return false;
        p->pfnGet(component, pPath, pValue);
        return true;
    }
    bool Set(CvxAttributeComponent& component, const int32_t* pPath, const CvxPropertyValue& value) const
    {
        const SvxPropertyBinding* p = Find(pPath[0]);
        if (p == nullptr || p->pfnSet == nullptr)
            return false;
        p->pfnSet(component, pPath, value);
        return true;
    }
};

// The index of a constexpr table of rows, each with an id, a binding and children (rows of the same type):
// every bound row, at any depth, under its ID. Sub-properties share their IDs with top-level ones in some
// tables (a group of the saved values beside the properties scripts use); such rows must bind their ID
// alike, and the first of them is the one entered.
template <const auto& aRows>
class TvxPropertyIndex
{
    static constexpr int64_t kMaxSpan = 4096;
    using E = std::remove_cvref_t<decltype(*std::begin(aRows))>;

    static constexpr void Widen(std::span<const E> aSome, int32_t& idLow, int32_t& idHigh)
    {
        for (const E& row : aSome)
        {
            if (row.binding.IsBound())
            {
                idLow = row.id < idLow ? row.id : idLow;
                idHigh = row.id > idHigh ? row.id : idHigh;
            }
            Widen(row.children, idLow, idHigh);
        }
    }
    static constexpr std::pair<int32_t, int32_t> Range()
    {
        int32_t idLow = INT32_MAX, idHigh = INT32_MIN;
        Widen(aRows, idLow, idHigh);
        return {idLow, idHigh};
    }
    static constexpr int32_t kBase = Range().first;
    static constexpr int64_t kSpan =
        Range().second >= Range().first ? int64_t(Range().second) - Range().first + 1 : 0;
    // The index is dense: one slot for every ID between the lowest and the highest bound one.
    static_assert(kSpan <= kMaxSpan, "the bound IDs of a table lie too far apart for its index");
    static constexpr std::size_t kCount = static_cast<std::size_t>(kSpan);

    static constexpr void Enter(std::span<const E> aSome, std::array<SvxPropertyBinding, kCount>& a)
    {
        for (const E& row : aSome)
        {
            if (row.binding.IsBound())
            {
                SvxPropertyBinding& slot = a[static_cast<std::size_t>(row.id - kBase)];
                if (!slot.IsBound())
                    slot = row.binding;
            }
            Enter(row.children, a);
        }
    }
    static constexpr std::array<SvxPropertyBinding, kCount> Build()
    {
        std::array<SvxPropertyBinding, kCount> a{};
        Enter(aRows, a);
        return a;
    }
    // Hidden: each library keeps its own copy, which its tables point at without a look-up by name when the
    // library is loaded (the bindings are constants: which copy a table uses makes no difference).
    [[gnu::visibility("hidden")]] static constexpr std::array<SvxPropertyBinding, kCount> kBindings = Build();

public:
    static constexpr SvxPropertyIndex kIndex{kCount > 0 ? kBase : 0, kBindings};
};

} // namespace Quillomere
