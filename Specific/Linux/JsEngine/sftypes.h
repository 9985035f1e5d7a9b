// The SF script objects' common part: the value interface IVRMLType through which one object reads or writes
// another's value, the base CvxSFTypeBase (dispatch with element access, the value holder), the structured
// base CvxComplexSFType, the simple types SFBool, SFInt32, SFFloat, SFTime and SFString that scripts see as
// plain booleans, numbers and strings, and the conversions between variants and VRML values.
#pragma once

#include "JsEngine/scriptdispatch.h"
#include "JsEngine/valuesource.h"

#include "Automation/variant.h"
#include "Core/base/ustring.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quillomere
{

inline constexpr SvxClassId kIidVRMLType{
    {0x5B, 0x1E, 0x7A, 0x10, 0x3C, 0x2D, 0x4E, 0x61, 0x9A, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
inline constexpr SvxClassId kIidSimpleSFValue{
    {0x5B, 0x1E, 0x7A, 0x10, 0x3C, 0x2D, 0x4E, 0x61, 0x9A, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

// The value of a value object, as a variant: SetValue converts and stores (XvxTypeMismatch when the variant
// does not convert), GetValue gives the value as scripts see it.
class IVRMLType : public IvxUnknown
{
public:
    virtual EvxDispResult SetValue(const CvxVariant& value) = 0;
    virtual EvxDispResult GetValue(CvxVariant& value) = 0;

protected:
    ~IVRMLType() = default;
};

// ISimpleSFValue: toString (dispid 1).
extern const SvxDispInterface kSimpleSFValueInterface;

// The value converted to the variant type as automation converts it; XvxTypeMismatch when it does not.
CvxVariant ConvertedVariant(const CvxVariant& value, EvxVarType eType);

// The script object of class C behind a variant (a dispatch object answering IVRMLType of that class), with
// no reference of its own: valid while the variant holds the object. XvxTypeMismatch for anything else.
template <class C>
C* ObjectFromVariant(const CvxVariant& value)
{
    const CvxVariant object = ConvertedVariant(value, evxVtDispatch);
    IvxDispatch* pDispatch = object.AsDispatch();
    IVRMLType* pType = nullptr;
    if (pDispatch == nullptr ||
        pDispatch->QueryInterface(kIidVRMLType, reinterpret_cast<void**>(&pType)) != evxDispOk || !pType)
        throw XvxTypeMismatch();
    pType->Release();
    C* p = dynamic_cast<C*>(pType);
    if (p == nullptr)
        throw XvxTypeMismatch();
    return p;
}

// A script object whose elements a script reaches by index and that is a value of its own (IVRMLType).
// Objects that are no field values (free MF values, pixel views, matrices) answer both value members with
// evxUnexpected; the value classes override them.
class CvxValueDispatch : public CvxDispatchWithArrayAccess<IvxDispatch>, public IVRMLType
{
    using Dispatch = CvxDispatchWithArrayAccess<IvxDispatch>;

public:
    EvxDispResult QueryInterface(const SvxClassId& iid, void** ppv) override
    {
        return Dispatch::QueryInterface(iid, ppv);
    }
    uint32_t AddRef() override { return Dispatch::AddRef(); }
    uint32_t Release() override { return Dispatch::Release(); }
    EvxDispResult SetValue(const CvxVariant&) override { return evxUnexpected; }
    EvxDispResult GetValue(CvxVariant&) override { return evxUnexpected; }

protected:
    explicit CvxValueDispatch(const SvxDispInterface* pMembers) noexcept : Dispatch(pMembers) {}

    void* OtherInterface(const SvxClassId& iid) override
    {
        return iid == kIidVRMLType ? static_cast<IVRMLType*>(this) : nullptr;
    }
};

// The base of every SF object over its VRML value T: typed members from the interface's table, numeric
// names as elements (none here: XvxMemberNotFound), IVRMLType as its second interface, and the holder of its
// value source.
template <class T>
class CvxSFTypeBase : public CvxValueDispatch
{
public:
    using CvxValue = T;

    EvxDispResult GetValue(CvxVariant& value) override
    {
        value = AsVariant();
        return evxDispOk;
    }
    // The value as scripts see it, and as text.
    virtual CvxVariant AsVariant() = 0;
    virtual CvxString ToString() = 0;

    CvxVRMLValueHolder<T>& Holder() noexcept { return m_holder; }

protected:
    explicit CvxSFTypeBase(const SvxDispInterface* pMembers) noexcept : CvxValueDispatch(pMembers) {}

    CvxVariant GetElement(uint32_t) override { throw XvxMemberNotFound(); }
    void SetElement(uint32_t, const CvxVariant&) override { throw XvxMemberNotFound(); }
    // toString, the one member every SF interface has at dispid 1.
    CvxVariant OnMember(const SvxDispMember& member, uint16_t, std::span<const CvxVariant>) override
    {
        if (member.iDispId != 1)
            throw XvxMemberNotFound();
        const CvxString str = ToString();
        return CvxVariant::String(std::u16string_view(str.String(), size_t(str.Length())));
    }

    CvxVRMLValueHolder<T> m_holder;
};

// Structured values: the script sees the object itself.
template <class T>
class CvxComplexSFType : public CvxSFTypeBase<T>
{
public:
    CvxVariant AsVariant() override { return CvxVariant::Dispatch(static_cast<IvxDispatch*>(this)); }

protected:
    using CvxSFTypeBase<T>::CvxSFTypeBase;
};

// What a simple type converts from and to, per VRML value.
template <class T>
struct TvxSimpleSF;
template <>
struct TvxSimpleSF<SvxVRMLSFBool>
{
    static constexpr EvxVarType kVariant = evxVtBool;
    static CvxVariant Variant(const SvxVRMLSFBool& v) { return CvxVariant::Bool(v.m_value != 0); }
    static SvxVRMLSFBool Value(const CvxVariant& v) { return SvxVRMLSFBool{v.AsBool() ? 1 : 0}; }
    static CvxString Text(const SvxVRMLSFBool& v) { return CvxString(v.m_value, evxBaseDecimal); }
};
template <>
struct TvxSimpleSF<SvxVRMLSFInt32>
{
    static constexpr EvxVarType kVariant = evxVtI4;
    static CvxVariant Variant(const SvxVRMLSFInt32& v) { return CvxVariant::Long(v.m_value); }
    static SvxVRMLSFInt32 Value(const CvxVariant& v) { return SvxVRMLSFInt32{v.AsLong()}; }
    static CvxString Text(const SvxVRMLSFInt32& v) { return CvxString(v.m_value, evxBaseDecimal); }
};
template <>
struct TvxSimpleSF<SvxVRMLSFFloat>
{
    static constexpr EvxVarType kVariant = evxVtR4;
    static CvxVariant Variant(const SvxVRMLSFFloat& v) { return CvxVariant::Float(v.m_value); }
    static SvxVRMLSFFloat Value(const CvxVariant& v) { return SvxVRMLSFFloat{v.AsFloat()}; }
    static CvxString Text(const SvxVRMLSFFloat& v) { return CvxString(v.m_value); }
};
template <>
struct TvxSimpleSF<SvxVRMLSFTime>
{
    static constexpr EvxVarType kVariant = evxVtR8;
    static CvxVariant Variant(const SvxVRMLSFTime& v) { return CvxVariant::Double(v.m_value); }
    static SvxVRMLSFTime Value(const CvxVariant& v) { return SvxVRMLSFTime{v.AsDouble()}; }
    static CvxString Text(const SvxVRMLSFTime& v) { return CvxString(v.m_value); }
};

// SFString, which scripts see as a plain string: read as a new copy of the text, written as a new string
// object (a null string gives the empty one).
template <>
struct TvxSimpleSF<SvxVRMLSFString>
{
    static constexpr EvxVarType kVariant = evxVtBstr;
    static CvxVariant Variant(const SvxVRMLSFString& v)
    {
        // An empty string may have no buffer at all.
        const CvxString str = Text(v);
        return CvxVariant::String(std::u16string_view(str.String(), size_t(str.Length())));
    }
    static SvxVRMLSFString Value(const CvxVariant& v)
    {
        return SvxVRMLSFString(new CvxObjectString(CvxString(std::u16string(v.AsString()).c_str())));
    }
    static CvxString Text(const SvxVRMLSFString& v)
    {
        const CvxObjectString* p = v.pObject();
        return p != nullptr ? CvxString(*p) : CvxString();
    }
};

// The variant converted to the simple VRML value T; XvxTypeMismatch when it does not convert.
template <class T>
T ValueFromVariant(const CvxVariant& value)
{
    return TvxSimpleSF<T>::Value(ConvertedVariant(value, TvxSimpleSF<T>::kVariant));
}

// SFBool, SFInt32, SFFloat, SFTime and SFString: the script sees a plain boolean, number or string.
template <class T>
class CvxSimpleSFType final : public CvxSFTypeBase<T>
{
public:
    // A new object with one reference for the caller and the source given.
    static CvxSimpleSFType* Create(std::unique_ptr<CvxVRMLValueBase<T>> pSource)
    {
        auto* p = new CvxSimpleSFType();
        p->AddRef();
        p->m_holder.SetSource(std::move(pSource));
        return p;
    }
    CvxVariant AsVariant() override { return TvxSimpleSF<T>::Variant(this->m_holder.Get()); }
    CvxString ToString() override { return TvxSimpleSF<T>::Text(this->m_holder.Get()); }
    EvxDispResult SetValue(const CvxVariant& value) override
    {
        this->m_holder.Set(ValueFromVariant<T>(value));
        return evxDispOk;
    }

private:
    CvxSimpleSFType() noexcept : CvxSFTypeBase<T>(&kSimpleSFValueInterface) {}
};

using CvxSFString = CvxSimpleSFType<SvxVRMLSFString>;

} // namespace Quillomere
