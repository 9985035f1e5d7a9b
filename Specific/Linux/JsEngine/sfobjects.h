// The structured SF objects of single-precision components: SFColor, SFVec2f, SFVec3f and SFRotation. Each
// reads its components from its value holder, writes one component into the shared value object in place
// (then sets the value again, so that a bound value sends its event), and gives new free objects as results.
#pragma once

#include "JsEngine/sftypes.h"

#include "VRMLNodes/vrmlvalues.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace Quillomere
{

// The number a script gave, narrowed to single precision: taken as is when it is a float already, else
// converted as automation converts it; XvxTypeMismatch when it does not convert.
float FloatFromVariant(const CvxVariant& value);

// The common part over the value T (a shared handle) of the class Derived, which gives its component count
// kCount and the component reference Ref(object, index).
template <class Derived, class T>
class CvxSFComponentType : public CvxComplexSFType<T>
{
public:
    using CvxObjectType = typename T::CvxObjectType;

    // A new object with one reference for the caller and a free value holding v's object.
    static Derived* CreateFree(T v)
    {
        auto* p = new Derived();
        p->AddRef();
        p->m_holder.SetFreeValue(std::move(v));
        return p;
    }
    // A new object with one reference for the caller and the source given.
    static Derived* CreateBound(std::unique_ptr<CvxVRMLValueBase<T>> pSource)
    {
        auto* p = new Derived();
        p->AddRef();
        p->m_holder.SetSource(std::move(pSource));
        return p;
    }

    // The whole value of another object of this class, copied so that the two share nothing.
    EvxDispResult SetValue(const CvxVariant& value) override
    {
        T v = CloneVRMLValue(ObjectFromVariant<Derived>(value)->Holder().Get());
        this->m_holder.Set(std::move(v));
        return evxDispOk;
    }
    // The value with a reference of the caller's; a null handle reads as a new default object.
    T Read()
    {
        T v = this->m_holder.Get();
        if (v.pObject() == nullptr)
            v = T();
        return v;
    }
    float Component(uint32_t uIndex) { return Derived::Ref(*Read().pObject(), uIndex); }
    // Written into the shared object, then set again so that a bound value lists its event.
    void SetComponent(uint32_t uIndex, float f)
    {
        T v = Read();
        Derived::Ref(*v.pObject(), uIndex) = f;
        this->m_holder.Set(std::move(v));
    }
    CvxString ToString() override
    {
        CvxString str;
        const T v = Read();
        for (uint32_t i = 0; i < Derived::kCount; ++i)
        {
            if (i > 0)
                str += CvxString(u" ");
            str += CvxString(Derived::Ref(*v.pObject(), i));
        }
        return str;
    }

protected:
    explicit CvxSFComponentType(const SvxDispInterface* pMembers) noexcept : CvxComplexSFType<T>(pMembers) {}

    CvxVariant GetElement(uint32_t uIndex) override
    {
        if (uIndex >= Derived::kCount)
            throw XvxBadIndex();
        return CvxVariant::Double(Component(uIndex));
    }
    void SetElement(uint32_t uIndex, const CvxVariant& value) override
    {
        if (uIndex >= Derived::kCount)
            throw XvxBadIndex();
        SetComponent(uIndex, FloatFromVariant(value));
    }
    // The properties are the components, dispids 1 to kCount; toString is at kToString. The rest is the
    // class's own (Member).
    CvxVariant OnMember(const SvxDispMember& member, uint16_t wKind,
                        std::span<const CvxVariant> aArgs) override
    {
        const auto uIndex = uint32_t(member.iDispId - 1);
        if (member.eKind == EvxDispMemberKind::Property && uIndex < Derived::kCount)
        {
            if (wKind == evxDispatchPropertyGet)
                return CvxVariant::Double(Component(uIndex));
            SetComponent(uIndex, float(ConvertedVariant(aArgs[0], evxVtR8).AsDouble()));
            return CvxVariant();
        }
        if (member.iDispId == Derived::kToString)
        {
            const CvxString str = ToString();
            return CvxVariant::String(std::u16string_view(str.String(), size_t(str.Length())));
        }
        return static_cast<Derived*>(this)->Member(member.iDispId, aArgs);
    }
};

// A new object's reference passed to a variant: the variant holds the only one.
CvxVariant ResultObject(IvxDispatch* pObject);

class CvxSFColor final : public CvxSFComponentType<CvxSFColor, SvxVRMLSFColor>
{
public:
    static constexpr uint32_t kCount = 3;
    static constexpr int32_t kToString = 6;
    static float& Ref(CvxObjectColor& o, uint32_t i)
    {
        return i == 0 ? o.RefR() : i == 1 ? o.RefG() : o.RefB();
    }

    // From new's arguments: up to three numbers, red, green and blue; alpha is 1.
    static CvxSFColor* Construct(const SvxDispParams& params);
    CvxVariant Member(int32_t iDispId, std::span<const CvxVariant> aArgs);

private:
    friend class CvxSFComponentType<CvxSFColor, SvxVRMLSFColor>;
    CvxSFColor() noexcept;
};

class CvxSFVec2f final : public CvxSFComponentType<CvxSFVec2f, SvxVRMLSFVec2F>
{
public:
    static constexpr uint32_t kCount = 2;
    static constexpr int32_t kToString = 10;
    static float& Ref(CvxObjectVector2D& o, uint32_t i) { return i == 0 ? o.RefX() : o.RefY(); }

    static CvxSFVec2f* Construct(const SvxDispParams& params);
    CvxVariant Member(int32_t iDispId, std::span<const CvxVariant> aArgs);

private:
    friend class CvxSFComponentType<CvxSFVec2f, SvxVRMLSFVec2F>;
    CvxSFVec2f() noexcept;
};

class CvxSFVec3f final : public CvxSFComponentType<CvxSFVec3f, SvxVRMLSFVec3F>
{
public:
    static constexpr uint32_t kCount = 3;
    static constexpr int32_t kToString = 13;
    static float& Ref(CvxObjectVector& o, uint32_t i)
    {
        return i == 0 ? o.RefX() : i == 1 ? o.RefY() : o.RefZ();
    }

    static CvxSFVec3f* Construct(const SvxDispParams& params);
    CvxVariant Member(int32_t iDispId, std::span<const CvxVariant> aArgs);
    static CvxSFVec3f* CreateFree(const CvxVector3D& v);
    using CvxSFComponentType::CreateFree;

private:
    friend class CvxSFComponentType<CvxSFVec3f, SvxVRMLSFVec3F>;
    CvxSFVec3f() noexcept;
};

class CvxSFRotation final : public CvxSFComponentType<CvxSFRotation, SvxVRMLSFRotation>
{
public:
    static constexpr uint32_t kCount = 4;
    static constexpr int32_t kToString = 11;
    static float& Ref(CvxObjectStruct<SvxVRMLSFRotationStruct>& o, uint32_t i)
    {
        SvxVRMLSFRotationStruct& r = o.Value();
        return i == 0 ? r.m_x : i == 1 ? r.m_y : i == 2 ? r.m_z : r.m_fAngle;
    }

    // No arguments, one to four numbers, an SFVec3f axis and an angle, or two SFVec3f (from, to).
    static CvxSFRotation* Construct(const SvxDispParams& params);
    CvxVariant Member(int32_t iDispId, std::span<const CvxVariant> aArgs);
    static CvxSFRotation* CreateFree(const SvxVRMLSFRotationStruct& r);
    using CvxSFComponentType::CreateFree;

    SvxVRMLSFRotationStruct Rotation() { return Read().pObject()->Value(); }

private:
    friend class CvxSFComponentType<CvxSFRotation, SvxVRMLSFRotation>;
    CvxSFRotation() noexcept;
};

// The rotation that turns the direction of from into that of to. The vectors need not be unit vectors;
// parallel ones give a half turn about a perpendicular axis or no turn, and a zero vector no turn.
SvxVRMLSFRotationStruct RotationBetween(const CvxVector3D& vFrom, const CvxVector3D& vTo);
// The vector turned by the rotation (right-handed about its axis, of any length but zero).
CvxVector3D RotatedVector(const SvxVRMLSFRotationStruct& r, const CvxVector3D& v);

} // namespace Quillomere

namespace Quillomere
{

class CvxAttrEventInfo;

// An SFNode value: its one typed member is toString; every other name reads an output of the node it names
// (an eventOut or exposedField, alternate names included) and assigning to it sends to an input. Names are
// numbered per object, in the order of first use.
class CvxSFNode final : public CvxComplexSFType<SvxVRMLSFNode>
{
public:
    static CvxSFNode* CreateFree(SvxVRMLSFNode id);
    static CvxSFNode* CreateBound(std::unique_ptr<CvxVRMLValueBase<SvxVRMLSFNode>> pSource);
    // From new's one argument, VRML text of exactly one top node, read into the browsing world.
    static CvxSFNode* Construct(const SvxDispParams& params);

    EvxDispResult GetIDsOfNames(std::u16string_view strName, int32_t& iDispId) override;
    // Another node object's node; null or nothing gives the NULL node.
    EvxDispResult SetValue(const CvxVariant& value) override;
    CvxString ToString() override;
    SvxVRMLSFNode Read() { return m_holder.Get(); }

protected:
    void DoInvoke(int32_t iDispId, uint16_t wFlags, SvxDispParams& params, CvxVariant* pResult) override;

private:
    CvxSFNode() noexcept;
    // The node's event table, or null for the NULL node or an entity that is no VRML node.
    CvxAttrEventInfo* EventInfo();

    std::vector<std::u16string> m_astrNames;
};

} // namespace Quillomere
