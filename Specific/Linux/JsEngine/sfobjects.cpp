// The SFColor, SFVec2f, SFVec3f and SFRotation objects: their member tables, construction and members.
#include "JsEngine/sfobjects.h"

#include "JsEngine/converters.h"

#include "Core/base/color.h"
#include "Core/model/entity.h"
#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"

#include <array>
#include <climits>
#include <cmath>

namespace Quillomere
{

namespace
{

// Gives scripts their colour, vector, rotation and node values as dispatch objects. Constant
// tables pair names with dispids; the shared base answers component properties and toString itself
// and hands the other dispids to Member, which switches on the same numbers. Results go back as
// new objects wrapped by ResultObject, while setters store through the value holder. Rotation
// arithmetic runs on quaternions, converted from axis and angle and back. A node object works
// differently: GetIDsOfNames first numbers a name for that object, and DoInvoke later turns the
// number back into the name and looks it up in the node's event table.
constexpr SvxDispParam kVecParam[] = {{u"vec", evxVtDispatch}};
constexpr SvxDispParam kNumberParam[] = {{u"n", evxVtR8}};
constexpr SvxDispParam kHSVParams[] = {{u"h", evxVtR8}, {u"s", evxVtR8}, {u"v", evxVtR8}};
constexpr SvxDispParam kRotParam[] = {{u"rot", evxVtDispatch}};
constexpr SvxDispParam kSlerpParams[] = {{u"dest", evxVtDispatch}, {u"t", evxVtR8}};

constexpr auto kProperty = EvxDispMemberKind::Property;
constexpr auto kMethod = EvxDispMemberKind::Method;

// The ids of the four interfaces differ only in the last byte, so b must be unique among the calls
// below. The 0x01 before it keeps them apart from the two ids in sftypes.h, which have 0x00 there.
constexpr SvxClassId Iid(uint8_t b) noexcept
{
    return {{0x5B, 0x1E, 0x7A, 0x10, 0x3C, 0x2D, 0x4E, 0x61, 0x9A, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, b}};
}

// The dispids are tied to code elsewhere. Components must be numbered 1 to kCount in the order Ref
// takes them, toString must equal the class's kToString, and the remaining numbers are the
// literals tested in Member. Renumbering an entry means changing all of these together; the same
// holds for the tables below.
constexpr SvxDispMember kColorMembers[] = {
    {1, u"r", kProperty, evxVtR8, {}},         {2, u"g", kProperty, evxVtR8, {}},
    {3, u"b", kProperty, evxVtR8, {}},         {4, u"setHSV", kMethod, evxVtEmpty, kHSVParams},
    {5, u"getHSV", kMethod, evxVtR8Array, {}}, {6, u"toString", kMethod, evxVtBstr, {}},
};
constexpr SvxDispInterface kColorInterface{Iid(1), u"ISFColor", u"", false, kColorMembers};

constexpr SvxDispMember kVec2fMembers[] = {
    {1, u"x", kProperty, evxVtR8, {}},
    {2, u"y", kProperty, evxVtR8, {}},
    {3, u"add", kMethod, evxVtDispatch, kVecParam},
    {4, u"divide", kMethod, evxVtDispatch, kNumberParam},
    {5, u"dot", kMethod, evxVtR8, kVecParam},
    {6, u"length", kMethod, evxVtR8, {}},
    {7, u"multiply", kMethod, evxVtDispatch, kNumberParam},
    {8, u"normalize", kMethod, evxVtDispatch, {}},
    {9, u"subtract", kMethod, evxVtDispatch, kVecParam},
    {10, u"toString", kMethod, evxVtBstr, {}},
};
constexpr SvxDispInterface kVec2fInterface{Iid(2), u"ISFVec2f", u"", false, kVec2fMembers};

constexpr SvxDispMember kVec3fMembers[] = {
    {1, u"x", kProperty, evxVtR8, {}},
    {2, u"y", kProperty, evxVtR8, {}},
    {3, u"z", kProperty, evxVtR8, {}},
    {4, u"add", kMethod, evxVtDispatch, kVecParam},
    {5, u"cross", kMethod, evxVtDispatch, kVecParam},
    {6, u"divide", kMethod, evxVtDispatch, kNumberParam},
    {7, u"dot", kMethod, evxVtR8, kVecParam},
    {8, u"length", kMethod, evxVtR8, {}},
    {9, u"multiply", kMethod, evxVtDispatch, kNumberParam},
    {10, u"negate", kMethod, evxVtDispatch, {}},
    {11, u"normalize", kMethod, evxVtDispatch, {}},
    {12, u"subtract", kMethod, evxVtDispatch, kVecParam},
    {13, u"toString", kMethod, evxVtBstr, {}},
};
constexpr SvxDispInterface kVec3fInterface{Iid(3), u"ISFVec3f", u"", false, kVec3fMembers};

constexpr SvxDispMember kRotationMembers[] = {
    {1, u"x", kProperty, evxVtR8, {}},
    {2, u"y", kProperty, evxVtR8, {}},
    {3, u"z", kProperty, evxVtR8, {}},
    {4, u"angle", kProperty, evxVtR8, {}},
    {5, u"getAxis", kMethod, evxVtDispatch, {}},
    {6, u"inverse", kMethod, evxVtDispatch, {}},
    {7, u"multiply", kMethod, evxVtDispatch, kRotParam},
    {8, u"multVec", kMethod, evxVtDispatch, kVecParam},
    {9, u"setAxis", kMethod, evxVtEmpty, kVecParam},
    {10, u"slerp", kMethod, evxVtDispatch, kSlerpParams},
    {11, u"toString", kMethod, evxVtBstr, {}},
};
constexpr SvxDispInterface kRotationInterface{Iid(4), u"ISFRotation", u"", false, kRotationMembers};

// new's numbers in script order, at most cMax of them (counted before any is converted); those not given 0.
template <size_t N>
std::array<float, N> Numbers(const SvxDispParams& params, std::array<float, N> af)
{
    if (params.aArgs.size() > N)
        throw XvxBadParamCount();
    // Slots past the last argument keep the defaults passed in af: new SFVec3f(5) gives 5, 0, 0.
    // An argument that does not convert throws XvxTypeMismatch out of the construction.
    for (size_t i = 0; i < params.aArgs.size(); ++i)
        af[i] = FloatFromVariant(*params.Arg(i));
    return af;
}

// Converts to double first and narrows afterwards, the same route OnMember takes when a component
// property is assigned. Element assignment and construction use FloatFromVariant instead.
float Narrowed(const CvxVariant& value)
{
    return float(ConvertedVariant(value, evxVtR8).AsDouble());
}

// The four floats of a rotation's quaternion: vector part x, y, z, then the scalar part w.
struct SvxQuat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// Scales the unit axis by the sine of half the angle and puts the cosine of that half in w. An
// axis of 0, 0, 2 with an angle of pi gives about 0, 0, 1, 0. The stored axis may have any length,
// because it is normalised here and not by the callers.
SvxQuat QuatOf(const SvxVRMLSFRotationStruct& r)
{
    CvxVector3D vAxis(r.m_x, r.m_y, r.m_z);
    // A zero axis has no direction to normalise, so the y axis stands in. RotationOf writes "no
    // turn" with a zero axis, and this lets such a value be read back as the identity.
    if (vAxis.x() == 0.0f && vAxis.y() == 0.0f && vAxis.z() == 0.0f)
        vAxis = CvxVector3D(0.0f, 1.0f, 0.0f);
    vAxis.Unit();
    const float fHalf = r.m_fAngle * 0.5f;
    const float fSin = std::sin(fHalf);
    return {vAxis.x() * fSin, vAxis.y() * fSin, vAxis.z() * fSin, std::cos(fHalf)};
}

// The inverse of QuatOf for unit quaternions. The arccosine lies in 0 to pi, so the angle comes
// out in 0 to 2 pi and any sign moves into the axis: a turn of -1 about y returns as a turn of 1
// about -y.
SvxVRMLSFRotationStruct RotationOf(const SvxQuat& q)
{
    // A product or interpolation can leave w a rounding step outside the arccosine's domain.
    const float fHalf = std::acos(std::fmax(-1.0f, std::fmin(1.0f, q.w)));
    const float fSin = std::sin(fHalf);
    // Near no turn or a full turn the sine vanishes and the axis cannot be recovered by division.
    // Both cases become the all-zero rotation.
    if (std::fabs(fSin) > 1e-6f)
        return {q.x / fSin, q.y / fSin, q.z / fSin, fHalf * 2.0f};
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

CvxVector3D VectorOf(const CvxVariant& value)
{
    const CvxVector3D& v = *ObjectFromVariant<CvxSFVec3f>(value)->Read().pObject();
    return v;
}

} // namespace

float FloatFromVariant(const CvxVariant& value)
{
    return ConvertedVariant(value, evxVtR4).AsFloat();
}

// The variant has to take its reference before the creator's is released. In the other order the
// count of a new object would reach zero and the object would be destroyed before the variant held
// it.
CvxVariant ResultObject(IvxDispatch* pObject)
{
    CvxVariant v = CvxVariant::Dispatch(pObject);
    pObject->Release();
    return v;
}

// ---- SFColor ----------------------------------------------------------------------------------------------

CvxSFColor::CvxSFColor() noexcept : CvxSFComponentType(&kColorInterface) {}

CvxSFColor* CvxSFColor::Construct(const SvxDispParams& params)
{
    const auto af = Numbers<3>(params, {});
    return CreateFree(SvxVRMLSFColor(new CvxObjectColor(af[0], af[1], af[2], 1.0f)));
}

// Reached only for what OnMember did not answer, here setHSV (4) and getHSV (5). The arguments are
// read by position without a count check, so aArgs must hold the parameters listed in the member
// table, in that order.
CvxVariant CvxSFColor::Member(int32_t iDispId, std::span<const CvxVariant> aArgs)
{
    if (iDispId == 4)
    {
        CvxColor c;
        // The colour passed to FromHSV is only a carrier: hue, saturation and value travel in its
        // red, green and blue places. ToHSV below returns them in the same places.
        c.FromHSV(CvxColor(Narrowed(aArgs[0]), Narrowed(aArgs[1]), Narrowed(aArgs[2])));
        // Stores a new colour object, where SetComponent writes into the existing one. Going
        // through the holder lets a bound value send its event.
        m_holder.Set(SvxVRMLSFColor(new CvxObjectColor(c)));
        return CvxVariant();
    }
    if (iDispId == 5)
    {
        const CvxObjectColor& o = *Read().pObject();
        const CvxColor hsv = CvxColor(o.Red(), o.Green(), o.Blue()).ToHSV();
        const double ad[] = {hsv.Red(), hsv.Green(), hsv.Blue()};
        return CvxVariant::DoubleArray(ad);
    }
    throw XvxMemberNotFound();
}

// ---- SFVec2f ----------------------------------------------------------------------------------------------

CvxSFVec2f::CvxSFVec2f() noexcept : CvxSFComponentType(&kVec2fInterface) {}

CvxSFVec2f* CvxSFVec2f::Construct(const SvxDispParams& params)
{
    const auto af = Numbers<2>(params, {});
    return CreateFree(SvxVRMLSFVec2F(new CvxObjectVector2D(af[0], af[1])));
}

CvxVariant CvxSFVec2f::Member(int32_t iDispId, std::span<const CvxVariant> aArgs)
{
    // Working on a copy keeps the operand unchanged while results are built, also when a script
    // passes the object to itself, as in v.add(v).
    const CvxVector2D v = *Read().pObject();
    auto result = [](const CvxVector2D& r)
    { return ResultObject(CreateFree(SvxVRMLSFVec2F(new CvxObjectVector2D(r)))); };
    // Returns by value, so the vector is copied while the handle from Read still holds its object.
    // Called only in the cases that take a vector; anything but an SFVec2f throws XvxTypeMismatch.
    auto other = [&]() -> CvxVector2D { return *ObjectFromVariant<CvxSFVec2f>(aArgs[0])->Read().pObject(); };
    switch (iDispId)
    {
    case 3:
    {
        const CvxVector2D w = other();
        return result(CvxVector2D(v.x() + w.x(), v.y() + w.y()));
    }
    case 4:
    {
        const float n = Narrowed(aArgs[0]);
        return result(CvxVector2D(v.x() / n, v.y() / n));
    }
    case 5:
    {
        const CvxVector2D w = other();
        // The sum is formed from floats and only then widened, so the script's double carries
        // single precision.
        return CvxVariant::Double(v.x() * w.x() + v.y() * w.y());
    }
    case 6:
        return CvxVariant::Double(v.Magnitude());
    case 7:
    {
        const float n = Narrowed(aArgs[0]);
        return result(CvxVector2D(v.x() * n, v.y() * n));
    }
    case 8:
    {
        // The length is taken once and both components are divided by it: 3, 4 has length 5 and
        // gives 0.6, 0.8. A zero vector divides zero by zero, which yields NaN components.
        const float fLength = v.Magnitude();
        return result(CvxVector2D(v.x() / fLength, v.y() / fLength));
    }
    case 9:
    {
        const CvxVector2D w = other();
        return result(CvxVector2D(v.x() - w.x(), v.y() - w.y()));
    }
    default:
        throw XvxMemberNotFound();
    }
}

// ---- SFVec3f ----------------------------------------------------------------------------------------------

CvxSFVec3f::CvxSFVec3f() noexcept : CvxSFComponentType(&kVec3fInterface) {}

// Copies the vector into a new value object and passes its handle to the base's CreateFree. The
// using declaration in the class keeps that overload visible beside this one; without it this call
// would not find it.
CvxSFVec3f* CvxSFVec3f::CreateFree(const CvxVector3D& v)
{
    return CreateFree(SvxVRMLSFVec3F(new CvxObjectVector(v)));
}

CvxSFVec3f* CvxSFVec3f::Construct(const SvxDispParams& params)
{
    const auto af = Numbers<3>(params, {});
    return CreateFree(CvxVector3D(af[0], af[1], af[2]));
}

CvxVariant CvxSFVec3f::Member(int32_t iDispId, std::span<const CvxVariant> aArgs)
{
    const CvxVector3D v = *Read().pObject();
    auto result = [](const CvxVector3D& r) { return ResultObject(CreateFree(r)); };
    switch (iDispId)
    {
    case 4:
    {
        const CvxVector3D w = VectorOf(aArgs[0]);
        return result(CvxVector3D(v.x() + w.x(), v.y() + w.y(), v.z() + w.z()));
    }
    case 5:
    {
        const CvxVector3D w = VectorOf(aArgs[0]);
        // Right-handed order, this object first: 1, 0, 0 crossed with 0, 1, 0 gives 0, 0, 1.
        // Swapping the operands flips the sign.
        return result(CvxVector3D(v.y() * w.z() - v.z() * w.y(), v.z() * w.x() - v.x() * w.z(),
                                  v.x() * w.y() - v.y() * w.x()));
    }
    case 6:
    {
        const float n = Narrowed(aArgs[0]);
        return result(CvxVector3D(v.x() / n, v.y() / n, v.z() / n));
    }
    case 7:
    {
        const CvxVector3D w = VectorOf(aArgs[0]);
        return CvxVariant::Double(v.x() * w.x() + v.y() * w.y() + v.z() * w.z());
    }
    case 8:
        return CvxVariant::Double(v.Magnitude());
    case 9:
    {
        const float n = Narrowed(aArgs[0]);
        return result(CvxVector3D(v.x() * n, v.y() * n, v.z() * n));
    }
    case 10:
        return result(-v);
    case 11:
    {
        const float fLength = v.Magnitude();
        return result(CvxVector3D(v.x() / fLength, v.y() / fLength, v.z() / fLength));
    }
    case 12:
    {
        const CvxVector3D w = VectorOf(aArgs[0]);
        return result(CvxVector3D(v.x() - w.x(), v.y() - w.y(), v.z() - w.z()));
    }
    default:
        throw XvxMemberNotFound();
    }
}

// ---- SFRotation -------------------------------------------------------------------------------------------

CvxSFRotation::CvxSFRotation() noexcept : CvxSFComponentType(&kRotationInterface) {}

CvxSFRotation* CvxSFRotation::CreateFree(const SvxVRMLSFRotationStruct& r)
{
    return CreateFree(SvxVRMLSFRotation(new CvxObjectStruct<SvxVRMLSFRotationStruct>(r)));
}

SvxVRMLSFRotationStruct RotationBetween(const CvxVector3D& vFrom, const CvxVector3D& vTo)
{
    const float fFrom = vFrom.Magnitude();
    const float fTo = vTo.Magnitude();
    // The negated comparisons also catch NaN, which a plain test for zero would let through.
    // Without a usable direction at either end the default rotation is returned.
    if (!(fFrom > 0.0f) || !(fTo > 0.0f) || !std::isfinite(fFrom) || !std::isfinite(fTo))
        return {};
    const CvxVector3D a(vFrom.x() / fFrom, vFrom.y() / fFrom, vFrom.z() / fFrom);
    const CvxVector3D b(vTo.x() / fTo, vTo.y() / fTo, vTo.z() / fTo);
    // The cross product gives the axis and, since a and b are unit vectors, its length is the sine
    // of the angle. From 1, 0, 0 to 0, 2, 0 it is 0, 0, 1 with a dot product of 0, so the result
    // is a quarter turn about z.
    CvxVector3D c(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
                  a.x() * b.y() - a.y() * b.x());
    const float fDot = std::fmax(-1.0f, std::fmin(1.0f, a.x() * b.x() + a.y() * b.y() + a.z() * b.z()));
    // The angle from both the sine and the cosine: an arccosine alone loses half the digits near a half
    // turn, where the rounded dot product sits next to -1.
    const float fSin = c.Magnitude();
    if (fSin < 1e-6f)
    {
        if (fDot > 0.0f)
            return {};
        // Opposite directions: a half turn about any axis perpendicular to them.
        const CvxVector3D e =
            std::fabs(a.x()) < 0.9f ? CvxVector3D(1.0f, 0.0f, 0.0f) : CvxVector3D(0.0f, 1.0f, 0.0f);
        // Crossing with a coordinate axis that is not close to a gives a perpendicular of useful
        // length: a = 0, 0, 1 takes e = 1, 0, 0 and yields 0, 1, 0. The 0.9 limit keeps e away
        // from a. fSin stays near zero and fDot near -1, so the arctangent below still gives about
        // pi.
        c = CvxVector3D(a.y() * e.z() - a.z() * e.y(), a.z() * e.x() - a.x() * e.z(),
                        a.x() * e.y() - a.y() * e.x());
        c.Unit();
    }
    return {c.x(), c.y(), c.z(), std::atan2(fSin, fDot)};
}

CvxVector3D RotatedVector(const SvxVRMLSFRotationStruct& r, const CvxVector3D& v)
{
    // Axis and angle as the quaternion gives them back: a unit axis and an angle in [0, 2 pi].
    const SvxVRMLSFRotationStruct u = RotationOf(QuatOf(r));
    const float c = std::cos(u.m_fAngle);
    const float s = std::sin(u.m_fAngle);
    // The cosine test separates no turn from a half turn, whose sine is near zero as well. No turn
    // must leave here, because RotationOf then gives a zero axis; v is returned exactly, without
    // rounding.
    if (std::fabs(s) < 1e-6f && c > 0.0f)
        return v;
    const float t = 1.0f - c;
    const float ax = u.m_x, ay = u.m_y, az = u.m_z;
    // The rotation matrix for a unit axis, multiplied out. A quarter turn about y takes 1, 0, 0 to
    // 0, 0, -1.
    return CvxVector3D(
        (t * ax * ax + c) * v.x() + (t * ax * ay - s * az) * v.y() + (t * ax * az + s * ay) * v.z(),
        (t * ax * ay + s * az) * v.x() + (t * ay * ay + c) * v.y() + (t * ay * az - s * ax) * v.z(),
        (t * ax * az - s * ay) * v.x() + (t * ay * az + s * ax) * v.y() + (t * az * az + c) * v.z());
}

CvxSFRotation* CvxSFRotation::Construct(const SvxDispParams& params)
{
    const size_t cArgs = params.aArgs.size();
    // Has to come before the first use of Arg(0), which needs an argument.
    if (cArgs == 0)
        return CreateFree(SvxVRMLSFRotationStruct{});
    CvxSFVec3f* pFrom = nullptr;
    // ObjectFromVariant reports a wrong type by throwing, so the catch serves as the test for
    // whether the first argument is an SFVec3f. A null pFrom selects the numbers form.
    try
    {
        pFrom = ObjectFromVariant<CvxSFVec3f>(*params.Arg(0));
    }
    catch (const XvxTypeMismatch&)
    {
    }
    if (pFrom != nullptr)
    {
        // A leading vector is accepted only with exactly one more argument, either a target vector
        // or an angle. A vector alone throws XvxBadParamCount.
        if (cArgs != 2)
            throw XvxBadParamCount();
        const CvxVector3D vFrom = *pFrom->Read().pObject();
        CvxSFVec3f* pTo = nullptr;
        try
        {
            pTo = ObjectFromVariant<CvxSFVec3f>(*params.Arg(1));
        }
        catch (const XvxTypeMismatch&)
        {
        }
        if (pTo != nullptr)
            return CreateFree(RotationBetween(vFrom, *pTo->Read().pObject()));
        try
        {
            const float fAngle = FloatFromVariant(*params.Arg(1));
            return CreateFree(SvxVRMLSFRotationStruct{vFrom.x(), vFrom.y(), vFrom.z(), fAngle});
        }
        catch (const XvxTypeMismatch&)
        {
            // Falls through to the numbers form, which refuses the vector.
        }
    }
    // Missing numbers keep these defaults, so a lone 1 gives axis 1, 1, 0 and angle 0.
    const auto af = Numbers<4>(params, {0.0f, 1.0f, 0.0f, 0.0f});
    return CreateFree(SvxVRMLSFRotationStruct{af[0], af[1], af[2], af[3]});
}

CvxVariant CvxSFRotation::Member(int32_t iDispId, std::span<const CvxVariant> aArgs)
{
    const SvxVRMLSFRotationStruct r = Rotation();
    auto result = [](const SvxVRMLSFRotationStruct& q) { return ResultObject(CreateFree(q)); };
    switch (iDispId)
    {
    case 5:
        return ResultObject(CvxSFVec3f::CreateFree(CvxVector3D(r.m_x, r.m_y, r.m_z)));
    case 6:
    {
        // The inverse of a unit quaternion is its conjugate, so negating the vector part is
        // enough. A turn of 1 about y becomes a turn of 1 about -y.
        SvxQuat q = QuatOf(r);
        q.x = -q.x;
        q.y = -q.y;
        q.z = -q.z;
        return result(RotationOf(q));
    }
    case 7:
    {
        const SvxQuat a = QuatOf(r);
        const SvxQuat b = QuatOf(ObjectFromVariant<CvxSFRotation>(aArgs[0])->Rotation());
        // The quaternion product a times b. Applied to a vector it makes the argument's turn first
        // and this object's turn second, so the order of the factors matters.
        const SvxQuat p{
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
        return result(RotationOf(p));
    }
    case 8:
        return ResultObject(CvxSFVec3f::CreateFree(RotatedVector(r, VectorOf(aArgs[0]))));
    case 9:
    {
        const CvxVector3D v = VectorOf(aArgs[0]);
        SvxVRMLSFRotation value = Read();
        SvxVRMLSFRotationStruct& s = value.pObject()->Value();
        s.m_x = v.x();
        s.m_y = v.y();
        s.m_z = v.z();
        // The new axis was written through the handle, leaving the angle as it was. Setting the
        // value again is what makes a bound one send its event.
        m_holder.Set(std::move(value));
        return CvxVariant();
    }
    case 10:
    {
        const SvxQuat p = QuatOf(r);
        SvxQuat q = QuatOf(ObjectFromVariant<CvxSFRotation>(aArgs[0])->Rotation());
        const float t = Narrowed(aArgs[1]);
        float c = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
        // A quaternion and its negative describe the same rotation. Flipping q when the dot
        // product is negative makes the interpolation take the shorter way round.
        if (c < 0.0f)
        {
            c = -c;
            q = {-q.x, -q.y, -q.z, -q.w};
        }
        float k0 = 1.0f - t;
        float k1 = t;
        // For nearly equal rotations fSin would approach zero, so the linear weights above are
        // kept. This also keeps a dot product rounded above 1 away from the arccosine.
        if (1.0f - c > 1e-5f)
        {
            const float fOmega = std::acos(c);
            const float fSin = std::sin(fOmega);
            // Spherical weights. From no turn to 120 degrees about y, c is 0.5 and fOmega 60
            // degrees; at t = 0.5 both weights are about 0.577, w becomes about 0.866, and the
            // result is a turn of 60 degrees.
            k0 = std::sin((1.0f - t) * fOmega) / fSin;
            k1 = std::sin(t * fOmega) / fSin;
        }
        return result(
            RotationOf({p.x * k0 + q.x * k1, p.y * k0 + q.y * k1, p.z * k0 + q.z * k1, p.w * k0 + q.w * k1}));
    }
    default:
        throw XvxMemberNotFound();
    }
}

} // namespace Quillomere

namespace Quillomere
{

namespace
{
// The dispid of a name that begins with a digit: a dynamic one past every name, so the access fails where
// it is made.
constexpr int32_t kDispIdNoNodeMember = INT32_MAX;
} // namespace

CvxSFNode::CvxSFNode() noexcept : CvxComplexSFType(&kSimpleSFValueInterface) {}

CvxSFNode* CvxSFNode::CreateFree(SvxVRMLSFNode id)
{
    auto* p = new CvxSFNode();
    p->AddRef();
    p->m_holder.SetFreeValue(id);
    return p;
}

CvxSFNode* CvxSFNode::CreateBound(std::unique_ptr<CvxVRMLValueBase<SvxVRMLSFNode>> pSource)
{
    auto* p = new CvxSFNode();
    p->AddRef();
    p->m_holder.SetSource(std::move(pSource));
    return p;
}

CvxSFNode* CvxSFNode::Construct(const SvxDispParams& params)
{
    if (params.aArgs.size() != 1)
        throw XvxBadParamCount();
    const CvxVariant text = ConvertedVariant(*params.Arg(0), evxVtBstr);
    CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    if (pBrowser == nullptr)
        throw XvxBrowser(CvxString(u"new SFNode: there is no browser."), __LINE__, __FILE__);
    // The pointer owns the returned array and frees it on every way out; the single id is copied
    // out of it by the return below.
    const std::unique_ptr<CvxObjectDynArray<CvxEntityID>> pNodes(
        pBrowser->createVRMLFromString(CvxString(std::u16string(text.AsString()).c_str())));
    if (pNodes == nullptr || pNodes->Count() != 1)
        throw XvxBadIndex();
    return CreateFree(pNodes->Data()[0]);
}

EvxDispResult CvxSFNode::GetIDsOfNames(std::u16string_view strName, int32_t& iDispId)
{
    // Typed names are tried first, so toString always means the method, even if the node has an
    // event of that name.
    if (CvxExceptionSafeDispatch::GetIDsOfNames(strName, iDispId) == evxDispOk)
        return evxDispOk;
    if (!strName.empty() && strName[0] >= u'0' && strName[0] <= u'9')
    {
        iDispId = kDispIdNoNodeMember;
        return evxDispOk;
    }
    // A name's dispid is its index plus kDispIdFirstDynamic. The list only grows, so a number once
    // given stays valid for the life of the object, and a repeated name gets the same number.
    // Another node object may number the same name differently.
    for (size_t i = 0; i < m_astrNames.size(); ++i)
        if (m_astrNames[i] == strName)
        {
            iDispId = kDispIdFirstDynamic + int32_t(i);
            return evxDispOk;
        }
    m_astrNames.emplace_back(strName);
    iDispId = kDispIdFirstDynamic + int32_t(m_astrNames.size() - 1);
    return evxDispOk;
}

EvxDispResult CvxSFNode::SetValue(const CvxVariant& value)
{
    // Script null and an absent value both clear the node. Any other value must be a node object,
    // else XvxTypeMismatch is thrown and the held value stays.
    if (value.Type() == evxVtNull || value.Type() == evxVtEmpty)
        m_holder.Set(SvxVRMLSFNode());
    else
        m_holder.Set(ObjectFromVariant<CvxSFNode>(value)->Read());
    return evxDispOk;
}

CvxAttrEventInfo* CvxSFNode::EventInfo()
{
    // Looked up from the current value on each call, so after SetValue the next access uses the
    // new node's events.
    CvxEntity* pEntity = Read().pEntity();
    if (pEntity == nullptr || CvxAttrEventInfo::TypeID() <= 0)
        return nullptr;
    return CvxAttrEventInfo::FindOn(pEntity);
}

CvxString CvxSFNode::ToString()
{
    CvxAttrEventInfo* pInfo = EventInfo();
    // Covers an entity without an event table as well as the NULL node. Otherwise a node of type
    // Transform with world id 1 and id 42 reads as "Transform { } # Internal ID 1:42".
    if (pInfo == nullptr)
        return CvxString(u"NULL");
    const SvxVRMLSFNode id = Read();
    return pInfo->strNodeType() + CvxString(u" { } # Internal ID ") +
           CvxString(id.WorldID(), evxBaseDecimal) + CvxString(u":") + CvxString(id.ID(), evxBaseDecimal);
}

void CvxSFNode::DoInvoke(int32_t iDispId, uint16_t wFlags, SvxDispParams& params, CvxVariant* pResult)
{
    if (iDispId < kDispIdFirstDynamic)
        return CvxExceptionSafeDispatch::DoInvoke(iDispId, wFlags, params, pResult);
    const size_t iName = size_t(iDispId - kDispIdFirstDynamic);
    CvxAttrEventInfo* pInfo = EventInfo();
    // Also turns away kDispIdNoNodeMember, whose index lies far beyond the list, and access
    // through the NULL node.
    if (iName >= m_astrNames.size() || pInfo == nullptr)
        throw XvxMemberNotFound();
    const CvxString strName(m_astrNames[iName].c_str());
    // Reading looks among the outputs and assigning among the inputs. A name without a matching
    // event, or a call that is neither a get nor a put, ends at the throw below.
    if (wFlags & evxDispatchPropertyGet)
    {
        if (CvxVRMLEvent* pEvent = pInfo->FindEventOut(strName))
        {
            CvxVariant value = GetEventVariant(pEvent);
            // The caller may pass no result; the event is read all the same and its value dropped.
            if (pResult != nullptr)
                *pResult = std::move(value);
            return;
        }
    }
    else if (wFlags & (evxDispatchPropertyPut | evxDispatchPropertyPutRef))
    {
        if (params.aArgs.size() != 1)
            throw XvxBadParamCount();
        if (CvxVRMLEvent* pEvent = pInfo->FindEventIn(strName))
            return SetEventVariant(pEvent, params.aArgs[0]);
    }
    throw XvxMemberNotFound();
}

} // namespace Quillomere
