// The description tables of the node attributes: their properties as data, registered in order below a
// description the module owns; the implementor entries they add; the statics and copying every node
// attribute class shares on the core's attribute kind (TvxNodeAttribute); the element-index checks their
// array properties share.
#pragma once

#include "VRMLNodes/vrmlevent.h"

#include "Core/base/arrays.h"
#include "Core/model/attribute.h"
#include "Core/model/attrkind.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/propconverters.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"

#include <cstdint>
#include <initializer_list>
#include <new>
#include <span>
#include <type_traits>

namespace Quillomere
{

// One property of a node attribute's description: a row of the core's property tables (array size 0 for an
// array whose length is a value), with its binding when the attribute kind answers it.
using SvxNodeProperty = SvxPropertyEntry;

// The two properties every node attribute's description begins with; the core's attribute part answers them.
inline constexpr const SvxPropertyEntry& kNodePropertyName = kPropertyName;
inline constexpr const SvxPropertyEntry& kNodePropertyEntity = kPropertyEntity;

// The description at the path with its user name, short name and factory, owned by the module object and in
// no world, with the properties in order (sub-properties right after their parent). The usage mask is the
// description's own: evxUsageAll saves the attribute even when it keeps no saved property. A row of type
// evxPropMethod becomes a method bound to the script function strMethodFunction names.
CvxAttributeDescription*
RegisterNodeDescription(const CvxConstantString& strPath, const CvxConstantString& strName,
                        const CvxConstantString& strTag, PvxAttributeFactory pfnFactory,
                        std::span<const SvxNodeProperty> properties, int32_t usage = 0,
                        const CvxConstantString& strMethodFunction = {});

// Adds the properties in order below a description (sub-properties right after their parent; method rows
// bound to strMethodFunction), for a table whose last property depends on the class (as the interpolators'
// "KeyValue" does).
void AddNodeProperties(CvxDescription* pDescription, std::span<const SvxNodeProperty> properties,
                       const CvxConstantString& strMethodFunction = {});

// A new attribute of class C on (and linked below) the entity, as a description's factory makes it; null
// when memory runs out.
template <class C>
CvxAttribute* NewNodeAttribute(CvxEntity* pEntity)
{
    try
    {
        return new C(pEntity);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// Adds to the description of attribute class C the implementor entry at the path for interface I, owned by
// the module object, with C's functor factory and cast for I, and its ordering value (larger values come
// first among an entity's implementations).
template <class I, class C>
void AddNodeInterface(CvxAttributeDescription* pDescription, const CvxConstantString& strPath,
                      int32_t iOrder = 0)
{
    auto* pEntry =
        new CvxAttributeInterface<I>(strPath, pVRMLNodesModule(), nullptr, pDescription->ID(),
                                     &CvxFunctorInterface<I, C>::Create, &TvxCastToInterface<I, C>);
    pEntry->SetiOrder(iOrder);
    pDescription->AddInterface(pEntry);
}

// Deletes the description at the path, then each implementor entry at the given paths, those that are there.
void RemoveNodeDescription(const char16_t* pszPath, std::initializer_list<const char16_t*> implementorPaths);

// A node attribute on the core's attribute kind that registers its description from a row span of its own
// (the adapter's): RegisterType keeps the description's ID as the type ID, AddInterface adds an implementor
// entry. A node with a table of rows registers through the kind itself.
template <class C, class... I>
class TvxNodeAttribute : public TvxAttributeKind<C, I...>
{
    using Kind = TvxAttributeKind<C, I...>;

protected:
    explicit TvxNodeAttribute(CvxEntity* pEntity) : Kind(pEntity) {}
    TvxNodeAttribute(const TvxNodeAttribute& a) = default;

    // C's description with its properties, owned by the module object, its ID kept as the type ID.
    static CvxAttributeDescription* RegisterType(const char16_t* pszPath, const char16_t* pszName,
                                                 const char16_t* pszTag,
                                                 std::span<const SvxNodeProperty> properties)
    {
        CvxAttributeDescription* pDescription =
            RegisterNodeDescription(pszPath, pszName, pszTag, &Kind::Create, properties);
        Kind::m_Type = pDescription->ID();
        return pDescription;
    }
    // The implementor entry of interface J (one of I...) at the path.
    template <class J>
    static void AddInterface(CvxAttributeDescription* pDescription, const char16_t* pszPath)
    {
        AddNodeInterface<J, C>(pDescription, pszPath);
    }
};

// The element index of an array property's path as an index a write or a growing read may reach: the index
// when it lies in 0 up to below kMaxElements; -1 (nothing to address) for a negative index; an index at or
// past the cap is refused (XvxPropertyValueIndex with the property and the type).
int32_t NodeElementIndex(int32_t i, int32_t idProperty, int32_t idType);

// The array resized to n elements, the ones that come into being value-initialised (zero), whatever the
// array held there before it shrank.
template <class A>
void ResizeZeroed(A& a, int32_t n)
{
    const int32_t cOld = a.Count();
    a.SetCount(n);
    for (int32_t i = cOld; i < a.Count(); ++i)
        *a.pAt(i) = {};
}

// The length of an array whose elements that come into being start at zero: written, it is refused past the
// element cap and the array resized zeroed.
struct CvxZeroedLength : CvxLength
{
    template <class O, class A>
    static void Set(O& owner, A& a, const int32_t* pPath, const CvxPropertyValue& value)
    {
        ResizeZeroed(a, CheckedCount(value.Int(), pPath[0], owner.Type()));
    }
};

// Element i of the array, grown to i + 1 (zero-filled) first when i is at or past the end; null for an index
// outside 0 up to below kMaxElements. For the calls that answer a renderer, which refuse nothing.
template <class T>
T* GrownElementWithinCap(CvxContiguousArray<T>& a, int32_t i)
{
    if (i < 0 || i >= kMaxElements)
        return nullptr;
    if (i >= a.Count())
        ResizeZeroed(a, i + 1);
    return a.pAt(i);
}

// The same for a property's element index: null for a negative index, and an index at or past the cap is
// refused as NodeElementIndex says.
template <class T>
T* GrownElement(CvxContiguousArray<T>& a, int32_t i, int32_t idProperty, int32_t idType)
{
    return GrownElementWithinCap(a, NodeElementIndex(i, idProperty, idType));
}

// The elements of a resizable array through converter K, by the path's element index: -1 is the length (as
// CvxZeroedLength has it). With kGrows, an element at or past the end grows the array first, for reading
// too, and an index past the element cap is refused; without, an element outside is not written. An element
// that is not there reads K's value of a zero element.
template <class K, bool kGrows>
struct TvxZeroedElements
{
    static constexpr bool kUsesPath = true;
    template <class O, class A>
    static auto* Element(O& owner, A& a, const int32_t* pPath)
    {
        if constexpr (kGrows)
            return GrownElement(a, pPath[1], pPath[0], owner.Type());
        else
            return a.pAt(pPath[1]);
    }
    template <class O, class A>
    static void Get(const O& owner, const A& a, const int32_t* pPath, CvxPropertyValue* pValue)
    {
        if (pPath[1] == -1)
            CvxZeroedLength::Get(owner, a, pPath, pValue);
        else
        {
            // A growing read changes the array, as a write does.
            const auto* p = Element(owner, const_cast<A&>(a), pPath);
            using T = std::remove_cvref_t<decltype(*p)>;
            TvxPropertyKind<typename K::Value>::Write(pValue, K::Get(p != nullptr ? *p : T{}));
        }
    }
    template <class O, class A>
    static void Set(O& owner, A& a, const int32_t* pPath, const CvxPropertyValue& value)
    {
        if (pPath[1] == -1)
            CvxZeroedLength::Set(owner, a, pPath, value);
        else if (auto* p = Element(owner, a, pPath))
            K::Set(*p, TvxPropertyKind<typename K::Value>::Read(value));
    }
};

} // namespace Quillomere
