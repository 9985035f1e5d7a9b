// The twenty VRML value types: their codes, names and sizes, the value structures, the shared values and the
// MF arrays, the "Value" property through which scene files keep them, and the writers onto native
// properties.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/handles.h"
#include "Core/base/ustring.h"
#include "Core/model/attribute.h"
#include "Core/model/description.h"
#include "Core/model/propvalue.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <typeinfo>

namespace Quillomere
{

class CvxRenumber;

// ---- codes, names, sizes ----------------------------------------------------------------------------------

// The type code every event object of a type returns; also the order in which the event classes of each kind
// are registered.
enum EvxEventType : int32_t
{
    evxSFBool = 0,
    evxSFColor = 1,
    evxSFFloat = 2,
    evxSFImage = 3,
    evxSFInt32 = 4,
    evxSFNode = 5,
    evxSFRotation = 6,
    evxSFString = 7,
    evxSFTime = 8,
    evxSFVec2f = 9,
    evxSFVec3f = 10,
    evxMFColor = 11,
    evxMFFloat = 12,
    evxMFInt32 = 13,
    evxMFNode = 14,
    evxMFRotation = 15,
    evxMFString = 16,
    evxMFTime = 17,
    evxMFVec2f = 18,
    evxMFVec3f = 19,
    evxNoEventType = -1, // the MF type of SFBool and SFImage, which have none
};
inline constexpr int32_t kVRMLTypeCount = 20;

// "SFBool" ... "MFVec3f" (a lower-case "f" in the vector names): one constant per type, living as long as the
// library, shared by the four kinds of event object. A code outside 0..19 gives the empty string.
const CvxConstantString& VRMLTypeName(EvxEventType type) noexcept;

// The size of a transferred value: 8 for SFNode (world ID, entity ID) and SFTime, 4 for every other type (a
// plain 32-bit value or one object handle).
constexpr int32_t VRMLValueSize(EvxEventType type) noexcept
{
    return type == evxSFNode || type == evxSFTime ? 8 : 4;
}

// ---- value structures -------------------------------------------------------------------------------------

// The plain kinds are copied wherever they go.
struct SvxVRMLSFBool
{
    int32_t m_value = 0; // 0 false, 1 true
};
struct SvxVRMLSFInt32
{
    int32_t m_value = 0;
};
struct SvxVRMLSFFloat
{
    float m_value = 0.0f;
};
struct SvxVRMLSFTime
{
    double m_value = 0.0; // seconds
};
// World ID, then entity ID; both 0 for NULL.
using SvxVRMLSFNode = CvxEntityID;

// The tag that makes the null handle of a shared value: a value that names nothing.
struct SvxVRMLNoValue
{
};
inline constexpr SvxVRMLNoValue kVRMLNoValue{};

// A shared kind: one handle of a value object O. Copying shares the object (one reference more), assigning
// references the new object before releasing the old one, and nothing is ever deep-copied except by Copy.
// The event model never changes an object it has handed on; Mutable gives an object that only this value
// holds, copying a shared one first.
template <class O>
class TvxVRMLShared : public CvxObjectHandle<O>
{
public:
    using CvxObjectType = O;

    // A new object holding O's default.
    TvxVRMLShared() : CvxObjectHandle<O>(new O()) {}
    // Enters the object, owned from here, with one reference.
    explicit TvxVRMLShared(O* pObject) : CvxObjectHandle<O>(pObject) {}
    explicit TvxVRMLShared(SvxVRMLNoValue) noexcept {}
    TvxVRMLShared(const TvxVRMLShared&) = default;
    TvxVRMLShared(TvxVRMLShared&&) noexcept = default;
    TvxVRMLShared& operator=(const TvxVRMLShared&) = default;
    TvxVRMLShared& operator=(TvxVRMLShared&&) noexcept = default;

    // The object, or null for the null handle.
    O* pObject() const { return this->GetPointer(); }
    // A new object equal to this one (O's copy: an image record shares its pixels, an array its element
    // objects); the null handle stays null.
    TvxVRMLShared Copy() const
    {
        const O* p = pObject();
        return p != nullptr ? TvxVRMLShared(new O(*p)) : TvxVRMLShared(kVRMLNoValue);
    }
    // The object, made this value's own first: a new default for the null handle, a copy when another
    // holder shares it.
    O& Mutable()
    {
        O* p = pObject();
        if (p == nullptr)
            this->Reset(static_cast<CvxObject*>(new O()));
        else if (CvxObjectHandleBase::ReferenceCount(this->Get()) > 1)
            this->Reset(static_cast<CvxObject*>(new O(*p)));
        return *pObject();
    }
};

// Axis x, y, z and the angle in radians (16 bytes).
struct SvxVRMLSFRotationStruct
{
    float m_x = 0.0f;
    float m_y = 1.0f;
    float m_z = 0.0f;
    float m_fAngle = 0.0f;
};
static_assert(sizeof(SvxVRMLSFRotationStruct) == 16);

using SvxVRMLSFColor = TvxVRMLShared<CvxObjectColor>;
using SvxVRMLSFString = TvxVRMLShared<CvxObjectString>;
using SvxVRMLSFVec2F = TvxVRMLShared<CvxObjectVector2D>;
using SvxVRMLSFVec3F = TvxVRMLShared<CvxObjectVector>;
using SvxVRMLSFRotation = TvxVRMLShared<CvxObjectStruct<SvxVRMLSFRotationStruct>>;

// The plain value an array of vectors or colours keeps of each element until an element object is asked for;
// SvxVRMLNoPlain for the other kinds, whose arrays always hold their elements.
struct SvxVRMLNoPlain
{
};
template <class S>
struct TvxVRMLPlainElement
{
    using CvxType = SvxVRMLNoPlain;
};
template <>
struct TvxVRMLPlainElement<SvxVRMLSFVec3F>
{
    using CvxType = CvxVector3D;
};
template <>
struct TvxVRMLPlainElement<SvxVRMLSFVec2F>
{
    using CvxType = CvxVector2D;
};
template <>
struct TvxVRMLPlainElement<SvxVRMLSFColor>
{
    using CvxType = CvxTransparentColor;
};

// An array of vectors or colours held as plain values. A coordinate list that is read goes to its geometry as
// one block and most such lists never have an element read one by one, so the element objects (an object and
// a handle slot for every point) are made only when something first asks for the elements
// (CvxVRMLMFValue::pObject); threads asking at once share one making. The values never change; once the
// elements are made they are the array, and change as any array's do.
template <class S>
class CvxVRMLPlainArray final : public CvxObjectDynArray<S>
{
public:
    using CvxPlain = typename TvxVRMLPlainElement<S>::CvxType;
    using CvxValues = CvxContiguousGranularArray<CvxPlain, 0>;

    explicit CvxVRMLPlainArray(CvxValues&& values) noexcept : m_values(std::move(values)) {}
    CvxVRMLPlainArray(const CvxVRMLPlainArray&) = delete;
    CvxVRMLPlainArray& operator=(const CvxVRMLPlainArray&) = delete;

    // Whether the element objects have been made (from then on the elements are the array).
    bool IsMade() const noexcept { return m_fMade.load(std::memory_order_acquire); }
    // The values as they were given; they never change.
    const CvxValues& Values() const noexcept { return m_values; }
    // Makes the element objects from the values, once.
    void MakeElements() const
    {
        if (IsMade())
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fMade.load(std::memory_order_relaxed))
            return;
        // The elements are this object's own state, which a holder of a const array may ask for.
        auto& self = const_cast<CvxVRMLPlainArray&>(*this);
        const int32_t c = m_values.Count();
        self.SetCount(c);
        CvxContiguousGranularArray<typename S::CvxObjectType*, 0> apObjects;
        apObjects.SetCount(c);
        S::GetPointers(self.Data(), c, apObjects.Data());
        for (int32_t i = 0; i < c; ++i)
            *apObjects.Data()[i] = m_values.Data()[i];
        m_fMade.store(true, std::memory_order_release);
    }

private:
    CvxValues m_values;
    mutable std::mutex m_mutex;
    mutable std::atomic<bool> m_fMade{false};
};

// A refusal of a count by the event model's values and lists names no attribute type (CheckedCount's idType).
inline constexpr int32_t kVRMLNoType = -1;

// An MF value: one handle of an array object of elements S; a default-made value has an empty array of its
// own (only kVRMLNoValue makes the null handle, for a value about to be loaded). Copies share the array; a
// new array is made only by construction from an array or by Copy. The storage follows the contiguous array's
// rule: a multiple of 32 elements, handle elements each given a default object of their own when storage is
// made, elements past the count kept until the storage changes.
template <class S>
class CvxVRMLMFValue : public TvxVRMLShared<CvxObjectDynArray<S>>
{
    using Base = TvxVRMLShared<CvxObjectDynArray<S>>;

public:
    using CvxArray = CvxObjectDynArray<S>;

    // A new empty array.
    CvxVRMLMFValue() = default;
    // A new array equal to a (its handle elements shared).
    explicit CvxVRMLMFValue(const CvxArray& a) : Base(new CvxArray(a)) {}
    explicit CvxVRMLMFValue(CvxArray* pArray) : Base(pArray) {}
    explicit CvxVRMLMFValue(SvxVRMLNoValue) noexcept : Base(kVRMLNoValue) {}
    CvxVRMLMFValue(const CvxVRMLMFValue&) = default;
    CvxVRMLMFValue(CvxVRMLMFValue&&) noexcept = default;
    CvxVRMLMFValue& operator=(const CvxVRMLMFValue&) = default;
    CvxVRMLMFValue& operator=(CvxVRMLMFValue&&) noexcept = default;

    // Whether the kind's arrays may hold plain values (vectors and colours).
    static constexpr bool kPlain = !std::is_same_v<typename TvxVRMLPlainElement<S>::CvxType, SvxVRMLNoPlain>;
    using CvxPlainArray = CvxVRMLPlainArray<S>;

    // A new array holding the values as plain values (vectors and colours only).
    static CvxVRMLMFValue FromPlain(typename CvxPlainArray::CvxValues&& values)
    {
        static_assert(kPlain, "only vectors and colours are held as plain values");
        return CvxVRMLMFValue(static_cast<CvxArray*>(new CvxPlainArray(std::move(values))));
    }

    // The array, or null for the null handle. An array of plain values makes its element objects first.
    CvxArray* pObject() const
    {
        CvxObject* p = CvxObjectHandleBase::GetPointer();
        if (p == nullptr)
            return nullptr;
        if (typeid(*p) == typeid(CvxArray))
            return static_cast<CvxArray*>(p);
        if constexpr (kPlain)
        {
            if (auto* pPlain = dynamic_cast<CvxPlainArray*>(p))
            {
                pPlain->MakeElements();
                return pPlain;
            }
        }
        return dynamic_cast<CvxArray*>(p);
    }
    // The array of plain values whose element objects are not made yet, or null (then the elements are read
    // through pObject).
    const CvxPlainArray* pPlain() const
    {
        if constexpr (kPlain)
        {
            CvxObject* p = CvxObjectHandleBase::GetPointer();
            if (p == nullptr || typeid(*p) == typeid(CvxArray))
                return nullptr;
            const auto* pPlain = dynamic_cast<const CvxPlainArray*>(p);
            return pPlain != nullptr && !pPlain->IsMade() ? pPlain : nullptr;
        }
        else
            return nullptr;
    }
    // The array made this value's own (its elements made first), as TvxVRMLShared::Mutable.
    CvxArray& Mutable()
    {
        pObject();
        return Base::Mutable();
    }

    CvxVRMLMFValue Copy() const
    {
        if constexpr (kPlain)
        {
            if (const CvxPlainArray* pPlainArray = pPlain())
                return FromPlain(typename CvxPlainArray::CvxValues(pPlainArray->Values()));
        }
        const CvxArray* p = pObject();
        return p != nullptr ? CvxVRMLMFValue(*p) : CvxVRMLMFValue(kVRMLNoValue);
    }
    // The number of elements; 0 for the null handle.
    int32_t Count() const
    {
        if constexpr (kPlain)
        {
            if (const CvxPlainArray* pPlainArray = pPlain())
                return pPlainArray->Values().Count();
        }
        const CvxArray* p = pObject();
        return p != nullptr ? p->Count() : 0;
    }

    // Translates the IDs the elements hold (only MFNode elements hold any). A changed array is written into
    // an array of this value's own, so an array shared with another holder is never renumbered twice.
    void Renumber(const CvxRenumber& renumber);

    // Writes the value into a native array property: the count at the path ending -1 (no time), then each
    // element at the path ending i with the time, and leaves the path's last ID at 0. An empty path writes
    // nothing.
    static void SetTimedNativeArray(const CvxVRMLMFValue& value, CvxAttributeComponent& attribute,
                                    CvxContiguousArray<int32_t>& path, double dTime);
};

// Width, height and number of components, then the pixel array (one 32-bit word per pixel), 16 bytes. A boxed
// image holds one reference on its pixel array: making or copying one adds a reference.
struct SvxVRMLSFImageStruct
{
    int32_t m_cWidth = 0;
    int32_t m_cHeight = 0;
    int32_t m_cComponents = 0;
    CvxVRMLMFValue<SvxVRMLSFInt32> m_pixels;
};
static_assert(sizeof(SvxVRMLSFImageStruct) == 16);

using SvxVRMLSFImage = TvxVRMLShared<CvxObjectStruct<SvxVRMLSFImageStruct>>;

// The twenty value structures in the order of their codes.
#define VX_VRML_VALUE_TYPES(X)                                                                               \
    X(SvxVRMLSFBool)                                                                                         \
    X(SvxVRMLSFColor)                                                                                        \
    X(SvxVRMLSFFloat)                                                                                        \
    X(SvxVRMLSFImage)                                                                                        \
    X(SvxVRMLSFInt32)                                                                                        \
    X(SvxVRMLSFNode)                                                                                         \
    X(SvxVRMLSFRotation)                                                                                     \
    X(SvxVRMLSFString)                                                                                       \
    X(SvxVRMLSFTime)                                                                                         \
    X(SvxVRMLSFVec2F)                                                                                        \
    X(SvxVRMLSFVec3F)                                                                                        \
    X(CvxVRMLMFValue<SvxVRMLSFColor>)                                                                        \
    X(CvxVRMLMFValue<SvxVRMLSFFloat>)                                                                        \
    X(CvxVRMLMFValue<SvxVRMLSFInt32>)                                                                        \
    X(CvxVRMLMFValue<SvxVRMLSFNode>)                                                                         \
    X(CvxVRMLMFValue<SvxVRMLSFRotation>)                                                                     \
    X(CvxVRMLMFValue<SvxVRMLSFString>)                                                                       \
    X(CvxVRMLMFValue<SvxVRMLSFTime>)                                                                         \
    X(CvxVRMLMFValue<SvxVRMLSFVec2F>)                                                                        \
    X(CvxVRMLMFValue<SvxVRMLSFVec3F>)

// ---- the type of each structure ---------------------------------------------------------------------------

// For each value structure: its code, the code of its MF type, the property type of its "Value" property,
// whether it is a shared kind, and how it is written onto a native property: the timed property value
// (void: nothing is written) made from NativeValue of the value, or of the object of a shared kind.
template <class T>
struct TvxVRMLType;

#define VX_VRML_SF_TYPE(S, code, arrayCode, property, fShared, Timed, Native, native)                        \
    template <>                                                                                              \
    struct TvxVRMLType<S>                                                                                    \
    {                                                                                                        \
        static constexpr EvxEventType kType = code;                                                          \
        static constexpr EvxEventType kArrayType = arrayCode;                                                \
        static constexpr int32_t kProperty = property;                                                       \
        static constexpr bool kShared = fShared;                                                             \
        using CvxTimed = Timed;                                                                              \
        static decltype(auto) NativeValue(const Native& v) { return native; }                                \
    }
VX_VRML_SF_TYPE(SvxVRMLSFBool, evxSFBool, evxNoEventType, evxPropInt, false, CvxTimedPropertyValueInt,
                SvxVRMLSFBool, v.m_value);
VX_VRML_SF_TYPE(SvxVRMLSFColor, evxSFColor, evxMFColor, evxPropColor, true, CvxTimedPropertyValueColor,
                CvxObjectColor, v);
VX_VRML_SF_TYPE(SvxVRMLSFFloat, evxSFFloat, evxMFFloat, evxPropFloat, false, CvxTimedPropertyValueFloat,
                SvxVRMLSFFloat, v.m_value);
VX_VRML_SF_TYPE(SvxVRMLSFImage, evxSFImage, evxNoEventType, evxPropGroup, true, void,
                CvxObjectStruct<SvxVRMLSFImageStruct>, v);
VX_VRML_SF_TYPE(SvxVRMLSFInt32, evxSFInt32, evxMFInt32, evxPropInt, false, CvxTimedPropertyValueInt,
                SvxVRMLSFInt32, v.m_value);
VX_VRML_SF_TYPE(SvxVRMLSFNode, evxSFNode, evxMFNode, evxPropEntityRef, false, CvxTimedPropertyValueEntityID,
                SvxVRMLSFNode, v);
VX_VRML_SF_TYPE(SvxVRMLSFRotation, evxSFRotation, evxMFRotation, evxPropVector4D, true, void,
                CvxObjectStruct<SvxVRMLSFRotationStruct>, v);
VX_VRML_SF_TYPE(SvxVRMLSFString, evxSFString, evxMFString, evxPropString, true, CvxTimedPropertyValueString,
                CvxObjectString, v);
VX_VRML_SF_TYPE(SvxVRMLSFTime, evxSFTime, evxMFTime, evxPropDouble, false, CvxTimedPropertyValueDouble,
                SvxVRMLSFTime, v.m_value);
// A 2D vector is written, and kept in files, as a 3D vector with z 0.
VX_VRML_SF_TYPE(SvxVRMLSFVec2F, evxSFVec2f, evxMFVec2f, evxPropVector3D, true, CvxTimedPropertyValueVector3D,
                CvxObjectVector2D, CvxVector3D(v.x(), v.y(), 0.0f));
VX_VRML_SF_TYPE(SvxVRMLSFVec3F, evxSFVec3f, evxMFVec3f, evxPropVector3D, true, CvxTimedPropertyValueVector3D,
                CvxObjectVector, v);
#undef VX_VRML_SF_TYPE

template <class S>
struct TvxVRMLType<CvxVRMLMFValue<S>>
{
    static_assert(TvxVRMLType<S>::kArrayType != evxNoEventType, "the element type has no MF type");
    static constexpr EvxEventType kType = TvxVRMLType<S>::kArrayType;
    static constexpr EvxEventType kArrayType = evxNoEventType;
    static constexpr int32_t kProperty = TvxVRMLType<S>::kProperty | evxPropArray;
    static constexpr bool kShared = true;
};

// ---- values in transfer -----------------------------------------------------------------------------------

// Values cross between event objects, records, event tables and script back ends as an untyped pointer and a
// size. The plain kinds are copied byte for byte; a shared kind is one handle there, of which the receiver
// takes its own reference (a handle of another object class reads as no value, never as the wrong one).
template <class T>
void LoadValue(T& v, const void* pValue)
{
    if constexpr (TvxVRMLType<T>::kShared)
        v.Reset(*static_cast<const CvxObjectHandleBase*>(pValue));
    else
        std::memcpy(static_cast<void*>(&v), pValue, sizeof(T));
}
// A new value loaded so (for the shared kinds no default object is made first).
template <class T>
T TransferredValue(const void* pValue)
{
    if constexpr (TvxVRMLType<T>::kShared)
    {
        T v(kVRMLNoValue);
        LoadValue(v, pValue);
        return v;
    }
    else
    {
        T v;
        LoadValue(v, pValue);
        return v;
    }
}
// The value copied out to where the pointer shows (the shared kinds: the handle there made to share it).
template <class T>
void StoreValue(const T& v, void* pValue)
{
    if constexpr (TvxVRMLType<T>::kShared)
        static_cast<CvxObjectHandleBase*>(pValue)->Reset(v);
    else
        std::memcpy(pValue, static_cast<const void*>(&v), sizeof(T));
}
// Releases a transferred value: a shared kind's handle is reset to 0; a plain value is left as it is.
template <class T>
void ReleaseValue(void* pValue)
{
    if constexpr (TvxVRMLType<T>::kShared)
        static_cast<CvxObjectHandleBase*>(pValue)->Reset(0);
}
// The value a copied event object holds: a plain copy, or a new object equal to the old one.
template <class T>
T DeepCopy(const T& v)
{
    if constexpr (TvxVRMLType<T>::kShared)
        return v.Copy();
    else
        return v;
}

// ---- the single values ------------------------------------------------------------------------------------

// Each single value as the property value of its kind (SFNode an entity ID, SFRotation a 4D vector of axis
// and angle, SFVec2f a 3D vector with z 0), and a new value from one (a new object for the shared kinds; a
// null object reads as its type's default). SFImage is a group of properties of its own (below).
void GetValueProperty(const SvxVRMLSFBool& v, CvxPropertyValue* pValue);
void GetValueProperty(const SvxVRMLSFInt32& v, CvxPropertyValue* pValue);
void GetValueProperty(const SvxVRMLSFFloat& v, CvxPropertyValue* pValue);
void GetValueProperty(const SvxVRMLSFTime& v, CvxPropertyValue* pValue);
void GetValueProperty(const SvxVRMLSFNode& v, CvxPropertyValue* pValue);
void GetValueProperty(const SvxVRMLSFColor& v, CvxPropertyValue* pValue);
void GetValueProperty(const SvxVRMLSFRotation& v, CvxPropertyValue* pValue);
void GetValueProperty(const SvxVRMLSFString& v, CvxPropertyValue* pValue);
void GetValueProperty(const SvxVRMLSFVec2F& v, CvxPropertyValue* pValue);
void GetValueProperty(const SvxVRMLSFVec3F& v, CvxPropertyValue* pValue);
void SetValueProperty(SvxVRMLSFBool& v, const CvxPropertyValue& value);
void SetValueProperty(SvxVRMLSFInt32& v, const CvxPropertyValue& value);
void SetValueProperty(SvxVRMLSFFloat& v, const CvxPropertyValue& value);
void SetValueProperty(SvxVRMLSFTime& v, const CvxPropertyValue& value);
void SetValueProperty(SvxVRMLSFNode& v, const CvxPropertyValue& value);
void SetValueProperty(SvxVRMLSFColor& v, const CvxPropertyValue& value);
void SetValueProperty(SvxVRMLSFRotation& v, const CvxPropertyValue& value);
void SetValueProperty(SvxVRMLSFString& v, const CvxPropertyValue& value);
void SetValueProperty(SvxVRMLSFVec2F& v, const CvxPropertyValue& value);
void SetValueProperty(SvxVRMLSFVec3F& v, const CvxPropertyValue& value);

// Node references are translated as attribute IDs with their world IDs; no other single value holds IDs.
inline void RenumberValue(SvxVRMLSFNode& v, const CvxRenumber& renumber)
{
    v.Renumber(renumber);
}
template <class S>
void RenumberValue(S&, const CvxRenumber&)
{
}
template <class S>
void RenumberValue(CvxVRMLMFValue<S>& v, const CvxRenumber& renumber)
{
    v.Renumber(renumber);
}

// ---- native paths -----------------------------------------------------------------------------------------

// The longest property-ID path an event object keeps for its native property.
inline constexpr int32_t kVRMLMaxNativePath = 64;

// A property-ID path as a native attribute is handed it: a copy followed by zeros, since an attribute reads
// as many IDs as its property needs and a path carries no length of its own. Its last ID is the one an MF
// value writes its element indices into.
class CvxVRMLNativePath
{
public:
    explicit CvxVRMLNativePath(const CvxContiguousArray<int32_t>& path) noexcept;

    bool IsEmpty() const noexcept { return m_c == 0; }
    const int32_t* Data() const noexcept { return m_a; }
    void SetLast(int32_t id) noexcept { m_a[m_c - 1] = id; }

private:
    static constexpr int32_t kSlack = 8;
    int32_t m_a[kVRMLMaxNativePath + kSlack] = {};
    int32_t m_c = 0;
};

// Hands a property value to a native attribute, skipping a property it refuses (XvxPropertyValue).
void WriteNativeProperty(CvxAttributeComponent& attribute, const int32_t* pPath,
                         const CvxPropertyValue& value);
// The element count of an array, untimed, at a path ending -1.
void WriteNativeCount(CvxAttributeComponent& attribute, const int32_t* pPath, int32_t cElements);

// The native-property writer of a single value: the timed property value of its kind, carrying the time,
// handed to the attribute at the path (which the caller pads). SFRotation and SFImage write nothing, nor does
// a shared value's null handle.
template <class S>
void WriteNativeValue(const S& v, CvxAttributeComponent& attribute, const int32_t* pPath, double dTime)
{
    using CvxTimed = typename TvxVRMLType<S>::CvxTimed;
    if constexpr (std::is_void_v<CvxTimed>)
        return;
    else if constexpr (TvxVRMLType<S>::kShared)
    {
        if (const auto* pObject = v.pObject())
            WriteNativeProperty(attribute, pPath, CvxTimed(TvxVRMLType<S>::NativeValue(*pObject), dTime));
    }
    else
        WriteNativeProperty(attribute, pPath, CvxTimed(TvxVRMLType<S>::NativeValue(v), dTime));
}

// Writes a single value onto the native property at the path; an empty path writes nothing.
template <class S>
void WriteNative(const S& v, CvxAttributeComponent& attribute, CvxContiguousArray<int32_t>& path,
                 double dTime)
{
    const CvxVRMLNativePath padded(path);
    if (!padded.IsEmpty())
        WriteNativeValue(v, attribute, padded.Data(), dTime);
}
template <class S>
void WriteNative(const CvxVRMLMFValue<S>& v, CvxAttributeComponent& attribute,
                 CvxContiguousArray<int32_t>& path, double dTime)
{
    CvxVRMLMFValue<S>::SetTimedNativeArray(v, attribute, path, dTime);
}

// An array of ints or vectors handed to the attribute whole (SetIntArray, SetVectorArray) at the count's
// path; whether it took it. The other kinds, an array with a null element or one longer than any property
// holds (whose refusals the element writes give) are left to the element writes.
bool WriteNativeInts(CvxAttributeComponent& attribute, const int32_t* pPath, const int32_t* pai, int32_t c);
bool WriteNativeVectors(CvxAttributeComponent& attribute, const int32_t* pPath, const CvxVector3D* pavec,
                        int32_t c);
template <class S>
bool WriteNativeBlock(const CvxObjectDynArray<S>& a, CvxAttributeComponent& attribute, const int32_t* pPath)
{
    if constexpr (std::is_same_v<S, SvxVRMLSFInt32>)
    {
        static_assert(sizeof(SvxVRMLSFInt32) == sizeof(int32_t));
        return WriteNativeInts(attribute, pPath, reinterpret_cast<const int32_t*>(a.Data()), a.Count());
    }
    else if constexpr (std::is_same_v<S, SvxVRMLSFVec3F> || std::is_same_v<S, SvxVRMLSFVec2F>)
    {
        using O = typename S::CvxObjectType;
        static_assert(sizeof(S) == sizeof(CvxObjectHandleBase), "the handles are read as a run");
        const int32_t c = a.Count();
        if (c > kMaxElements)
            return false;
        CvxContiguousArray<O*> apObjects;
        apObjects.SetCount(c);
        S::GetPointers(a.Data(), c, apObjects.Data());
        CvxContiguousArray<CvxVector3D> avec;
        avec.SetCount(c);
        for (int32_t i = 0; i < c; ++i)
        {
            const O* p = apObjects.Data()[i];
            if (p == nullptr)
                return false;
            avec.Data()[i] = TvxVRMLType<S>::NativeValue(*p);
        }
        return WriteNativeVectors(attribute, pPath, avec.Data(), c);
    }
    else
        return false;
}

// Plain values onto the native array at the path: vectors as one block when the attribute takes it, else (and
// colours always) the count and then each element with the time, as their element objects would be written.
template <class S, class P>
void WriteNativePlain(const CvxContiguousArray<P>& values, CvxAttributeComponent& attribute,
                      CvxVRMLNativePath& padded, double dTime)
{
    const int32_t c = values.Count();
    padded.SetLast(-1);
    if constexpr (std::is_same_v<S, SvxVRMLSFVec3F>)
    {
        if (c > 0 && WriteNativeVectors(attribute, padded.Data(), values.Data(), c))
            return;
    }
    else if constexpr (std::is_same_v<S, SvxVRMLSFVec2F>)
    {
        if (c > 0)
        {
            CvxContiguousGranularArray<CvxVector3D, 0> avec;
            avec.SetCount(c);
            for (int32_t i = 0; i < c; ++i)
                avec.Data()[i] = CvxVector3D(values.Data()[i].x(), values.Data()[i].y(), 0.0f);
            if (WriteNativeVectors(attribute, padded.Data(), avec.Data(), c))
                return;
        }
    }
    WriteNativeCount(attribute, padded.Data(), c);
    using CvxTimed = typename TvxVRMLType<S>::CvxTimed;
    for (int32_t i = 0; i < c; ++i)
    {
        padded.SetLast(i);
        const P& v = values.Data()[i];
        if constexpr (std::is_same_v<S, SvxVRMLSFVec2F>)
            WriteNativeProperty(attribute, padded.Data(), CvxTimed(CvxVector3D(v.x(), v.y(), 0.0f), dTime));
        else
            WriteNativeProperty(attribute, padded.Data(), CvxTimed(v, dTime));
    }
}

template <class S>
void CvxVRMLMFValue<S>::SetTimedNativeArray(const CvxVRMLMFValue& value, CvxAttributeComponent& attribute,
                                            CvxContiguousArray<int32_t>& path, double dTime)
{
    CvxVRMLNativePath padded(path);
    if (padded.IsEmpty())
        return;
    if constexpr (kPlain)
    {
        if (const CvxPlainArray* pPlainArray = value.pPlain();
            pPlainArray != nullptr && pPlainArray->Values().Count() <= kMaxElements)
        {
            WriteNativePlain<S>(pPlainArray->Values(), attribute, padded, dTime);
            path[path.Count() - 1] = 0;
            return;
        }
    }
    const CvxArray* pArray = value.pObject();
    const int32_t cElements = pArray != nullptr ? pArray->Count() : 0;
    padded.SetLast(-1);
    if (cElements > 0 && WriteNativeBlock(*pArray, attribute, padded.Data()))
    {
        path[path.Count() - 1] = 0;
        return;
    }
    WriteNativeCount(attribute, padded.Data(), cElements);
    for (int32_t i = 0; i < cElements; ++i)
    {
        padded.SetLast(i);
        WriteNativeValue(pArray->Data()[i], attribute, padded.Data(), dTime);
    }
    path[path.Count() - 1] = 0;
}

template <class S>
void CvxVRMLMFValue<S>::Renumber(const CvxRenumber& renumber)
{
    if constexpr (std::is_same_v<S, SvxVRMLSFNode>)
    {
        const CvxArray* pArray = this->pObject();
        const int32_t cElements = pArray != nullptr ? pArray->Count() : 0;
        CvxArray* pOwn = nullptr;
        for (int32_t i = 0; i < cElements; ++i)
        {
            const CvxArray* pCurrent = pOwn != nullptr ? pOwn : pArray;
            SvxVRMLSFNode id = pCurrent->Data()[i];
            id.Renumber(renumber);
            if (id == pCurrent->Data()[i])
                continue;
            if (pOwn == nullptr)
                pOwn = &this->Mutable();
            pOwn->Data()[i] = id;
        }
    }
}

// ---- the "Value" property ---------------------------------------------------------------------------------

// The ID that the "Value" property has in every event description (the ID all four kinds leave free), and the
// IDs of the members of an SFImage value, which a group's members use in ID paths in its place.
inline constexpr int32_t kPropIDValue = 2;
inline constexpr int32_t kPropIDImageWidth = 7;
inline constexpr int32_t kPropIDImageHeight = 8;
inline constexpr int32_t kPropIDImageComponents = 9;
inline constexpr int32_t kPropIDImagePixels = 10;

// How the "Value" property of a type is read, written and described: S's single value at {2}; an MF value's
// count at {2, -1} and element i at {2, i}; an SFImage's members at {7}, {8}, {9} and its pixels at {10, i}.
// Reads outside an array leave the value alone; writes past its end grow it (up to kMaxElements).
template <class T>
struct TvxVRMLValueProperty
{
    static bool Owns(int32_t id) noexcept { return id == kPropIDValue; }
    static void Get(const T& v, const int32_t*, CvxPropertyValue* pValue) { GetValueProperty(v, pValue); }
    static void Set(T& v, const int32_t*, const CvxPropertyValue& value) { SetValueProperty(v, value); }
    static void Describe(CvxDescription* pDescription);
};

template <>
struct TvxVRMLValueProperty<SvxVRMLSFImage>
{
    static bool Owns(int32_t id) noexcept
    {
        return id == kPropIDValue || (id >= kPropIDImageWidth && id <= kPropIDImagePixels);
    }
    static void Get(const SvxVRMLSFImage& v, const int32_t* pPath, CvxPropertyValue* pValue);
    static void Set(SvxVRMLSFImage& v, const int32_t* pPath, const CvxPropertyValue& value);
    static void Describe(CvxDescription* pDescription);
};

// The count or element of an array that a path of {ID, index} names, through the element's own property
// kind; the count from outside is checked against kMaxElements (XvxPropertyValueIndex for idProperty).
template <class S>
void GetArrayProperty(const CvxObjectDynArray<S>* pArray, const int32_t* pPath, CvxPropertyValue* pValue);
template <class S>
void SetArrayProperty(CvxVRMLMFValue<S>& v, const int32_t* pPath, const CvxPropertyValue& value);

template <class S>
struct TvxVRMLValueProperty<CvxVRMLMFValue<S>>
{
    static bool Owns(int32_t id) noexcept { return id == kPropIDValue; }
    static void Get(const CvxVRMLMFValue<S>& v, const int32_t* pPath, CvxPropertyValue* pValue)
    {
        GetArrayProperty(v.pObject(), pPath, pValue);
    }
    static void Set(CvxVRMLMFValue<S>& v, const int32_t* pPath, const CvxPropertyValue& value)
    {
        SetArrayProperty(v, pPath, value);
    }
    static void Describe(CvxDescription* pDescription);
};

// Adds the "Value" property of the type code (saved in every scene file; for an array, of open length).
void DescribeValueProperty(CvxDescription* pDescription, int32_t type, int32_t count);

template <class T>
void TvxVRMLValueProperty<T>::Describe(CvxDescription* pDescription)
{
    DescribeValueProperty(pDescription, TvxVRMLType<T>::kProperty, 1);
}

template <class S>
void TvxVRMLValueProperty<CvxVRMLMFValue<S>>::Describe(CvxDescription* pDescription)
{
    DescribeValueProperty(pDescription, TvxVRMLType<CvxVRMLMFValue<S>>::kProperty, 0);
}

template <class S>
void GetArrayProperty(const CvxObjectDynArray<S>* pArray, const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (pPath[1] == -1)
    {
        pValue->SetInt(pArray != nullptr ? pArray->Count() : 0);
        return;
    }
    if (pArray == nullptr)
        return;
    if (const S* p = pArray->pAt(pPath[1]))
        GetValueProperty(*p, pValue);
}

template <class S>
void SetArrayProperty(CvxVRMLMFValue<S>& v, const int32_t* pPath, const CvxPropertyValue& value)
{
    const int32_t i = pPath[1];
    if (i == -1)
    {
        v.Mutable().SetCount(CheckedCount(value.Int(), pPath[0], kVRMLNoType));
        return;
    }
    if (i < 0)
        return;
    CheckedCount(i + 1, pPath[0], kVRMLNoType);
    SetValueProperty(v.Mutable()[i], value);
}

} // namespace Quillomere
