// The struct value types vector2d, vector, color and matrix: their value objects, arithmetic, property
// access, constructors and print. One set of templates serves the four types; the operations are the core
// value classes' own arithmetic.
#pragma once

#include "Hxl/Library/librarynative.h"

#include "Core/base/color.h"
#include "Core/base/handles.h"
#include "Core/base/matrix.h"
#include "Core/base/vector.h"
#include "Core/model/propvalue.h"

namespace Quillomere
{

namespace HxlLibrary
{

// The value a handle names, copied; a handle that names no value of the type reads as the type's default.
template <class V>
typename V::Value ValueOf(const CvxObjectHandleBase& h)
{
    const auto* pObject = dynamic_cast<const typename V::Object*>(h.GetPointer());
    return pObject != nullptr ? static_cast<const typename V::Value&>(*pObject) : V::Default();
}

// The four types: object class, core value class, property kind and default. A value operand is a handle
// the handler owns; its value is copied out and the handle released.
template <class O, class T, class P, const T& (CvxPropertyValue::*pfnGet)() const>
struct SvxValueType
{
    using Object = O;
    using Value = T;
    using Property = P;
    static constexpr SvxSlot kSlot = kSlotWord;
    static Value Default() { return Value(); }
    static Value Get(const CvxPropertyValue& v) { return (v.*pfnGet)(); }
    static Value Take(CvxLibraryArguments& args) { return ValueOf<SvxValueType>(args.Handle()); }
};

using SvxVector2DType =
    SvxValueType<CvxObjectVector2D, CvxVector2D, CvxPropertyValueVector2D, &CvxPropertyValue::Vector2D>;
using SvxVectorType =
    SvxValueType<CvxObjectVector, CvxVector3D, CvxPropertyValueVector3D, &CvxPropertyValue::Vector3D>;
using SvxColorType =
    SvxValueType<CvxObjectColor, CvxTransparentColor, CvxPropertyValueColor, &CvxPropertyValue::Color>;

// A matrix defaults to the identity (tag 63), also where a property's owner is missing.
struct SvxMatrixType
    : SvxValueType<CvxObjectMatrix, CvxMatrix, CvxPropertyValueMatrix, &CvxPropertyValue::Matrix>
{
    static CvxMatrix Default() { return CvxMatrix(evxMatrixIdent); }
    static CvxMatrix Take(CvxLibraryArguments& args) { return ValueOf<SvxMatrixType>(args.Handle()); }
};

// Results: numbers as they are, values as new objects.
void PushValue(CvxExecutorState* pState, float f);
void PushValue(CvxExecutorState* pState, int32_t i);
void PushValue(CvxExecutorState* pState, const CvxVector2D& v);
void PushValue(CvxExecutorState* pState, const CvxVector3D& v);
void PushValue(CvxExecutorState* pState, const CvxTransparentColor& c);
void PushValue(CvxExecutorState* pState, const CvxMatrix& m);

// "(J,J)j", "(X,f)x", "(M,J)j" ...: a new result from the two operands.
template <class A, class B, auto pfn>
void Binary(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, BlockBytes({A::kSlot, B::kSlot}));
    const auto a = A::Take(args);
    const auto b = B::Take(args);
    PushValue(pState, pfn(a, b));
}

// "(&j,J)&j" ...: the object the variable names changed in place, so every handle to it sees the change; the
// reference is the result. A null reference changes nothing and is the result.
template <class V, class B, auto pfn>
void InPlace(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, BlockBytes({kSlotWord, B::kSlot}));
    const uint32_t uReference = args.Reference();
    const auto b = B::Take(args);
    if (uReference != 0)
    {
        const CvxObjectHandleBase hVariable = pState->GetReferencedHandle(uReference);
        if (auto* pObject = dynamic_cast<typename V::Object*>(hVariable.GetPointer()))
            pfn(static_cast<typename V::Value&>(*pObject), b);
    }
    pState->PushReference(uReference);
}

// "(@J)J", "(%J)J" ...: the property read into a new object (the default when the owner is missing).
template <class V, EvxPlace P>
void ReadValueProperty(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, PlaceSlot(P).cBytes);
    CvxPropertyOperand property(args, P);
    typename V::Property value(V::Default());
    property.Read(value);
    PushValue(pState, V::Get(value));
}

// "(@j,J)j" ...: the value written where the owner exists; the argument's handle is the result.
template <class V, EvxPlace P>
void AssignValueProperty(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, BlockBytes({PlaceSlot(P), kSlotWord}));
    CvxPropertyOperand property(args, P);
    CvxObjectHandleBase hValue = args.Handle();
    property.Write(typename V::Property(ValueOf<V>(hValue)));
    pState->PushObjectHandle(hValue);
}

// "(@j,J)j", "(%g,f)g" ...: read, combined with the operand, written back; a new object with the value
// written is the result, or the default when the owner is missing.
template <class V, EvxPlace P, class B, auto pfn>
void CombineValueProperty(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, BlockBytes({PlaceSlot(P), B::kSlot}));
    CvxPropertyOperand property(args, P);
    const auto b = B::Take(args);
    typename V::Value value = V::Default();
    if (property.Exists())
    {
        typename V::Property read(V::Default());
        property.Read(read);
        value = V::Get(read);
        pfn(value, b);
        property.Write(typename V::Property(value));
    }
    PushValue(pState, value);
}

// The arithmetic the rows name, as the core's value classes do it.
template <class T>
T Sum(const T& a, const T& b)
{
    return a + b;
}
template <class T>
T Difference(const T& a, const T& b)
{
    return a - b;
}
template <class T>
auto Product(const T& a, const T& b)
{
    return a * b;
}
template <class T>
T Scaled(const T& a, const float& f)
{
    return a * f;
}
template <class T>
T Divided(const T& a, const float& f)
{
    return a / f;
}
// Exact equality of every component (of a colour: all four channels).
template <class T>
bool SameValue(const T& a, const T& b)
{
    return a == b;
}
inline bool SameValue(const CvxTransparentColor& a, const CvxTransparentColor& b)
{
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue() && a.Alpha() == b.Alpha();
}
template <class T>
int32_t Equal(const T& a, const T& b)
{
    return SameValue(a, b) ? 1 : 0;
}
template <class T>
int32_t NotEqual(const T& a, const T& b)
{
    return SameValue(a, b) ? 0 : 1;
}
inline CvxVector3D Cross(const CvxVector3D& a, const CvxVector3D& b)
{
    return a % b;
}
// A colour scaled by a float changes red, green and blue; alpha stays.
inline CvxTransparentColor ScaledColor(const CvxTransparentColor& c, const float& f)
{
    CvxTransparentColor scaled(c);
    scaled.CvxColor::operator*=(f);
    return scaled;
}

template <class T>
void AddTo(T& a, const T& b)
{
    a += b;
}
template <class T>
void SubtractFrom(T& a, const T& b)
{
    a -= b;
}
template <class T>
void MultiplyBy(T& a, const T& b)
{
    a *= b;
}
template <class T>
void ScaleBy(T& a, const float& f)
{
    a *= f;
}
template <class T>
void DivideBy(T& a, const float& f)
{
    a /= f;
}
inline void CrossWith(CvxVector3D& a, const CvxVector3D& b)
{
    a %= b;
}
inline void ScaleColorBy(CvxTransparentColor& c, const float& f)
{
    c.CvxColor::operator*=(f);
}

// Matrices: a translation by the vector (or its negation) after the matrix, a uniform scale after it, the
// transform of a point, and the element-wise sums, which promise no structure.
CvxMatrix TranslatedMatrix(const CvxMatrix& m, const CvxVector3D& v);
CvxMatrix BackTranslatedMatrix(const CvxMatrix& m, const CvxVector3D& v);
CvxMatrix ScaledMatrix(const CvxMatrix& m, const float& f);
CvxVector3D TransformedPoint(const CvxMatrix& m, const CvxVector3D& v);
inline void TranslateBy(CvxMatrix& m, const CvxVector3D& v)
{
    m = TranslatedMatrix(m, v);
}
inline void BackTranslateBy(CvxMatrix& m, const CvxVector3D& v)
{
    m = BackTranslatedMatrix(m, v);
}
inline void ScaleMatrixBy(CvxMatrix& m, const float& f)
{
    m = ScaledMatrix(m, f);
}

void MakeVector2D(CvxExecutorState* pState);
void MakeVector(CvxExecutorState* pState);
void MakeColor(CvxExecutorState* pState);
void MakeColorWithAlpha(CvxExecutorState* pState);
void MakeMatrix(CvxExecutorState* pState);
void MakeMatrixOfList(CvxExecutorState* pState);
void MakeRotationMatrix(CvxExecutorState* pState);
void MakeRotationMatrixOfFloats(CvxExecutorState* pState);
void MakeTranslationMatrix(CvxExecutorState* pState);
void MakeTranslationMatrixOfFloats(CvxExecutorState* pState);
void MakeScaleMatrix(CvxExecutorState* pState);
void MakeScaleMatrixOfFloats(CvxExecutorState* pState);
void MakeUniformScaleMatrix(CvxExecutorState* pState);
void MakeIdentityMatrix(CvxExecutorState* pState);
void PrintVector2D(CvxExecutorState* pState);
void PrintVector(CvxExecutorState* pState);
void PrintColor(CvxExecutorState* pState);
void PrintMatrix(CvxExecutorState* pState);

} // namespace HxlLibrary

} // namespace Quillomere
