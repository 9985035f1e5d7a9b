// The cull hint attributes: a bounding sphere, a self-measuring bounding box that keeps its ancestors' boxes
// current, and a visibility status; with the sphere and box culling and ray tests they answer with.
#include "Attributes/cullhints.h"

#include "Core/interfaces/tfminterfaces.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"

#include <cmath>
#include <limits>

namespace Quillomere
{

using namespace PropType;

namespace
{

// Tells a size that stands for "none" from a real one: in m_vecSize a negative component means
// that nothing was measured, in m_vecInitialSize that no fixed size is given. Zero is not
// negative, so a flat box, such as that of a plane mesh, counts as real.
bool HasNegative(const CvxVector3D& v) noexcept
{
    return v.x() < 0.0f || v.y() < 0.0f || v.z() < 0.0f;
}

float Axis(const CvxVector3D& v, int32_t k) noexcept
{
    return k == 0 ? v.x() : k == 1 ? v.y() : v.z();
}

// The running extent of a measurement.
struct SvxExtent
{
    // The extent starts inside out, so the first point widened in sets both ends. An extent whose
    // minimum is still above its maximum has taken in no point.
    CvxVector3D vecMin{1.0e30f, 1.0e30f, 1.0e30f};
    CvxVector3D vecMax{-1.0e30f, -1.0e30f, -1.0e30f};

    void Widen(const CvxVector3D& p) noexcept
    {
        // fmin and fmax return the other operand when one is NaN, so a coordinate that is not a
        // number leaves the extent as it was.
        vecMin = CvxVector3D(std::fmin(vecMin.x(), p.x()), std::fmin(vecMin.y(), p.y()),
                             std::fmin(vecMin.z(), p.z()));
        vecMax = CvxVector3D(std::fmax(vecMax.x(), p.x()), std::fmax(vecMax.y(), p.y()),
                             std::fmax(vecMax.z(), p.z()));
    }
};

// Corner i of [lo, hi]: bit 0 picks the x of hi, bit 1 the y, bit 2 the z.
CvxVector3D Corner(const CvxVector3D& lo, const CvxVector3D& hi, int32_t i) noexcept
{
    // For example, corner 5 (binary 101) is (hi.x, lo.y, hi.z).
    return CvxVector3D((i & 1) != 0 ? hi.x() : lo.x(), (i & 2) != 0 ? hi.y() : lo.y(),
                       (i & 4) != 0 ? hi.z() : lo.z());
}

// Takes a const entity but hands out a box that can be changed, which NotifyAncestors needs to
// recompute it. The exact type comparison comes before the cast, so an attribute of another type
// yields null.
CvxAttrCullCuboid* FindCuboid(const CvxEntity* pEntity) noexcept
{
    if (CvxAttrCullCuboid::m_Type == 0)
        return nullptr;
    CvxAttribute* pAttribute = pEntity->FindAttributeType(CvxAttrCullCuboid::m_Type);
    return pAttribute != nullptr && pAttribute->Type() == CvxAttrCullCuboid::m_Type
               ? static_cast<CvxAttrCullCuboid*>(pAttribute)
               : nullptr;
}

// Whether any implementation of the interface on the entity changed after the stamp.
bool AnyChangedSince(const CvxEntity* pEntity, int32_t idInterface, uint32_t uStamp) noexcept
{
    // Type ID 0 is no registered interface.
    const SvxInterfaceIndexCount* pCount =
        idInterface != 0 ? pEntity->FindInterfaceType(idInterface) : nullptr;
    if (pCount == nullptr)
        return false;
    for (int32_t i = 0; i < pCount->n; ++i)
        if (const CvxAttribute* pAttribute = pCount->Attribute(i);
            pAttribute != nullptr && pAttribute->ChangedSince(uStamp))
            return true;
    return false;
}

} // namespace

template <>
struct TvxPropertyRows<CvxAttrCullHint>
{
    using C = CvxAttrCullHint;
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"EffectiveRadius", C::kPropEffectiveRadius, kFloat, evxUsageAll, 1,
         Bind<C, &C::m_fEffectiveRadius>()},
    };
};

// Writing one of the box's vectors takes a change stamp and nothing else.
template <>
struct TvxPropertyRows<CvxAttrCullCuboid>
{
    using C = CvxAttrCullCuboid;
    // A written InitialSize therefore reaches m_vecSize only when ComputeBounds next runs.
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"Center", C::kPropCenter, kVector, evxUsageAll, 1, Bind<C, &C::m_vecCenter>()},
        {"Size", C::kPropSize, kVector, evxUsageAll, 1, Bind<C, &C::m_vecSize>()},
        {"InitialSize", C::kPropInitialSize, kVector, evxUsageAll, 1, Bind<C, &C::m_vecInitialSize>()},
    };
};

template <>
struct TvxPropertyRows<CvxAttrStatus>
{
    using C = CvxAttrStatus;
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"Visible", C::kPropVisible, kInt, evxUsageAll, 1, Bind<C, &C::m_iVisible>()},
    };
};

// ---- sphere
// --------------------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrCullHint::kTable = AttributeTable<TvxPropertyRows<CvxAttrCullHint>::kRows>(
    RegistryPaths::Narrow::kAttrCullHintStandard, "CullHint", "CullHint");
const SvxImplementorEntry CvxAttrCullHint::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplCullHintStandard}};

CvxAttrCullHint::CvxAttrCullHint(CvxEntity* pEntity) : TvxAttribute(pEntity)
{
    // Linking files the attribute under its dynamic type, so it has to happen in the constructor
    // body of the final class, not in a base's.
    LinkToEntity();
}

void CvxAttrCullHint::SetEffectiveRadius(float fRadius)
{
    Change();
    m_fEffectiveRadius = fRadius;
}

// The sphere is centred on the entity's origin, so the d of each transformed plane serves as the
// centre's signed distance from it. With radius 2, a d of -2.5 culls while -2 (just touching) does
// not. One plane is enough to cull; a negative radius or an empty plane array never does.
int32_t CvxAttrCullHint::IsSphereCulled(float fRadius, const CvxMatrix& m,
                                        const CvxContiguousArray<CvxPlane>& apln)
{
    if (fRadius < 0.0f)
        return 0;
    for (int32_t i = 0; i < apln.Count(); ++i)
        if ((apln.Data()[i] * m).d() < -fRadius)
            return 1;
    return 0;
}

// Solves |o + t d| = radius as a quadratic in t and reports the smaller root, in multiples of d's
// length. For o (0, 0, -5), d (0, 0, 1) and radius 1: a = 1, b = -10, c = 24, the discriminant is
// 4 and t = (10 - 2) / 2 = 4. pfT is written only on a hit.
int32_t CvxAttrCullHint::IntersectsSphere(float fRadius, const CvxVector3D& o, const CvxVector3D& d,
                                          float* pfT)
{
    const float a = d * d;
    // A ray that does not move has no direction to meet anything in.
    if (!(a > 0.0f))
        return 0;
    const float b = 2.0f * (d * o);
    const float c = o * o - fRadius * fRadius;
    const float fDiscriminant = b * b - 4.0f * a * c;
    if (fDiscriminant < 0.0f)
        return 0;
    if (pfT != nullptr)
        *pfT = (-b - std::sqrt(fDiscriminant)) / (2.0f * a);
    return 1;
}

int32_t CvxAttrCullHint::IsCulled(const CvxMatrix& mEntityToView,
                                  const CvxContiguousArray<CvxPlane>& aplnView, CvxContextInterface*)
{
    return IsSphereCulled(m_fEffectiveRadius, mEntityToView, aplnView);
}

int32_t CvxAttrCullHint::Intersects(const CvxVector3D* pvecOrigin, const CvxVector3D* pvecDirection,
                                    float* pfDistance, CvxContextInterface*)
{
    if (pvecOrigin == nullptr || pvecDirection == nullptr)
        return 0;
    return IntersectsSphere(m_fEffectiveRadius, *pvecOrigin, *pvecDirection, pfDistance);
}

// ---- box
// -----------------------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrCullCuboid::kTable = AttributeTable<TvxPropertyRows<CvxAttrCullCuboid>::kRows>(
    RegistryPaths::Narrow::kAttrCullHintCuboid, "CullCuboid", "CullCuboid");
const SvxImplementorEntry CvxAttrCullCuboid::kImplementors[2] = {
    {RegistryPaths::Narrow::kImplCullHintCuboid}, {RegistryPaths::Narrow::kImplUpdatableCullHintCuboid}};

CvxAttrCullCuboid::CvxAttrCullCuboid(CvxEntity* pEntity) : TvxAttribute(pEntity)
{
    LinkToEntity();
}

// The m_fComputing guard is not copied: a copy that inherited it set would return at once from
// ComputeBounds. Nor does this constructor link the copy to an entity.
CvxAttrCullCuboid::CvxAttrCullCuboid(const CvxAttrCullCuboid& a)
    : TvxAttribute(a), m_vecCenter(a.m_vecCenter), m_vecInitialSize(a.m_vecInitialSize),
      m_vecSize(a.m_vecSize)
{
}

// Callers add m_vecSize to get the opposite corner: centre (1, 1, 1) and size (2, 4, 6) give (0,
// -1, -2) here and (2, 3, 4) there.
CvxVector3D CvxAttrCullCuboid::Low() const
{
    return m_vecCenter - m_vecSize * 0.5f;
}

// The size of -1 marks the box as unmeasured before the first measurement. If that finds nothing,
// the mark stays and ancestors leave this box out; if it finds something, the new size differs
// from the mark, so the ancestors are told.
void CvxAttrCullCuboid::Initialize()
{
    m_vecSize = CvxVector3D(-1.0f, -1.0f, -1.0f);
    ComputeBounds();
}

int32_t CvxAttrCullCuboid::IsBoxCulled(const CvxVector3D& lo, const CvxVector3D& hi, const CvxMatrix& m,
                                       const CvxContiguousArray<CvxPlane>& apln)
{
    // The box can be skipped when one plane has all eight corners outside it. Testing plane by plane gives
    // the same answer as a mask of one bit per plane, without a limit on the number of planes.
    for (int32_t i = 0; i < apln.Count(); ++i)
    {
        // The plane is transformed once, so that the eight corners can be tested in the box's own
        // coordinates.
        const CvxPlane pln = apln.Data()[i] * m;
        int32_t iCorner = 0;
        // Stops at the first corner on or inside the plane, so the count reaches 8 only when every
        // corner is strictly outside.
        while (iCorner < 8 && pln.Distance(Corner(lo, hi, iCorner)) < 0.0f)
            ++iCorner;
        if (iCorner == 8)
            return 1;
    }
    return 0;
}

// Slab test: after the quick rejections, the ray can only enter through the latest of its entry
// planes, and it hits if that point lies within the box on the other two axes. Box (0, 0, 0) to
// (2, 2, 2), o (-2, -1, 1), d (1, 1, 0): the entries are 2, 1 and none, so t = 2, y = 1 and z = 1,
// a hit. With d (1, 2, 0), t is still 2 but y = 3, a miss.
int32_t CvxAttrCullCuboid::IntersectsBox(const CvxVector3D& lo, const CvxVector3D& hi, const CvxVector3D& o,
                                         const CvxVector3D& d, float* pfT)
{
    if (d.Magnitude2() == 0.0f)
        return 0;
    bool fInside = true;
    for (int32_t k = 0; k < 3; ++k)
    {
        const float fo = Axis(o, k), fd = Axis(d, k);
        // Outside this slab and moving further away. An axis that starts outside with no movement
        // passes here and fails the final range check instead.
        if ((fo < Axis(lo, k) && fd < 0.0f) || (fo > Axis(hi, k) && fd > 0.0f))
            return 0;
        fInside = fInside && Axis(lo, k) <= fo && fo <= Axis(hi, k);
    }
    if (fInside)
    {
        if (pfT != nullptr)
            *pfT = 0.0f;
        return 1;
    }
    // The entry plane of each axis along which the ray moves; the latest of them is where it enters.
    constexpr float kNone = -std::numeric_limits<float>::infinity();
    float at[3];
    for (int32_t k = 0; k < 3; ++k)
    {
        const float fd = Axis(d, k);
        // Minus infinity loses to the entry of a moving axis. As d is not zero, at least one axis
        // moves, so the chosen t is finite.
        at[k] = fd != 0.0f ? ((fd >= 0.0f ? Axis(lo, k) : Axis(hi, k)) - Axis(o, k)) / fd : kNone;
    }
    // On a tie either axis gives the same t, so it does not matter which one is picked.
    const int32_t kChosen = at[0] > at[1] && at[0] > at[2] ? 0 : at[1] > at[2] ? 1 : 2;
    const float t = at[kChosen];
    for (int32_t k = 0; k < 3; ++k)
    {
        // The point lies on the chosen axis's plane by construction; testing it there could reject
        // a true hit through rounding.
        if (k == kChosen)
            continue;
        const float p = Axis(o, k) + t * Axis(d, k);
        if (!(Axis(lo, k) <= p && p <= Axis(hi, k)))
            return 0;
    }
    if (pfT != nullptr)
        *pfT = t;
    return 1;
}

int32_t CvxAttrCullCuboid::IsCulled(const CvxMatrix& mEntityToView,
                                    const CvxContiguousArray<CvxPlane>& aplnView, CvxContextInterface*)
{
    const CvxVector3D lo = Low();
    return IsBoxCulled(lo, lo + m_vecSize, mEntityToView, aplnView);
}

int32_t CvxAttrCullCuboid::Intersects(const CvxVector3D* pvecOrigin, const CvxVector3D* pvecDirection,
                                      float* pfDistance, CvxContextInterface*)
{
    if (pvecOrigin == nullptr || pvecDirection == nullptr)
        return 0;
    const CvxVector3D lo = Low();
    return IntersectsBox(lo, lo + m_vecSize, *pvecOrigin, *pvecDirection, pfDistance);
}

// The result is in pEntity's own coordinates, and on false the two outputs are left untouched.
// fMeasureSelf makes the search look past a box on pEntity itself; a box that is measuring itself
// needs this, or it would read back its old values.
bool CvxAttrCullCuboid::Bounds(const CvxEntity* pEntity, bool fMeasureSelf, CvxVector3D& vecCenter,
                               CvxVector3D& vecSize)
{
    return Bounds(pEntity, fMeasureSelf, vecCenter, vecSize, 0);
}

bool CvxAttrCullCuboid::Bounds(const CvxEntity* pEntity, bool fMeasureSelf, CvxVector3D& vecCenter,
                               CvxVector3D& vecSize, int32_t iDepth)
{
    // The depth limit ends the recursion even if the links form a loop; whatever lies deeper adds
    // nothing to the extent.
    if (pEntity == nullptr || iDepth > kMaxDepth)
        return false;
    if (!fMeasureSelf)
    {
        if (const CvxAttrCullCuboid* pCuboid = FindCuboid(pEntity))
        {
            // A box that found nothing (a negative size) has no extent to pass on.
            if (HasNegative(pCuboid->m_vecSize))
                return false;
            vecCenter = pCuboid->m_vecCenter;
            vecSize = pCuboid->m_vecSize;
            return true;
        }
    }
    SvxExtent extent;
    // Only the first vertex implementation on the entity is measured.
    if (CvxVertexInterface::m_Type != 0)
        if (const SvxInterfaceIndexCount* pCount = pEntity->FindInterfaceType(CvxVertexInterface::m_Type))
        {
            const CvxContiguousArray<CvxVector3D>& avec =
                pCount->Interface<CvxVertexInterface>(0)->Vertices(nullptr);
            for (int32_t i = 0; i < avec.Count(); ++i)
                extent.Widen(avec.Data()[i]);
        }
    for (const CvxDAGChildLink* pLink : pEntity->ChildLinks())
    {
        // A child with a box answers with its stored values, so its subtree is not walked again; a
        // child without one is measured through its own vertices and children.
        const CvxEntity* pChild = NodeCast<const CvxEntity>(pLink->Child());
        CvxVector3D vecChildCenter, vecChildSize;
        if (pChild == nullptr || !Bounds(pChild, false, vecChildCenter, vecChildSize, iDepth + 1))
            continue;
        const CvxMatrix m = pChild->TransformEntityToParent(nullptr);
        const CvxVector3D lo = vecChildCenter - vecChildSize * 0.5f;
        const CvxVector3D hi = vecChildCenter + vecChildSize * 0.5f;
        // All eight corners are needed because the transform may rotate: a 2 x 2 x 2 child turned
        // 45 degrees about z spans about 2.83 along the parent's x.
        for (int32_t iCorner = 0; iCorner < 8; ++iCorner)
            extent.Widen(CvxVector3D(m * CvxVector4D(Corner(lo, hi, iCorner))));
    }
    // Widen treats the three axes together, so x alone tells whether any point came in.
    if (extent.vecMin.x() > extent.vecMax.x())
        return false;
    vecCenter = (extent.vecMin + extent.vecMax) * 0.5f;
    vecSize = extent.vecMax - extent.vecMin;
    return true;
}

void CvxAttrCullCuboid::NotifyAncestors(const CvxEntity* pEntity)
{
    NotifyAncestors(pEntity, 0);
}

// A parent with a box recomputes itself and, if it changed, carries the news further up, so the
// climb stops at a box that stays the same. A parent without a box is passed through, because
// boxes above it measure its children directly.
void CvxAttrCullCuboid::NotifyAncestors(const CvxEntity* pEntity, int32_t iDepth)
{
    if (pEntity == nullptr || iDepth > kMaxDepth)
        return;
    for (const CvxDAGParentLink* pLink : pEntity->ParentLinks())
    {
        const CvxEntity* pParent = NodeCast<const CvxEntity>(pLink->Parent());
        if (pParent == nullptr)
            continue;
        if (CvxAttrCullCuboid* pCuboid = FindCuboid(pParent))
            pCuboid->ComputeBounds(iDepth + 1);
        else
            NotifyAncestors(pParent, iDepth + 1);
    }
}

void CvxAttrCullCuboid::ComputeBounds()
{
    ComputeBounds(0);
}

// Sets the box from the fixed initial size or by measuring, then tells the ancestors only if
// something changed. The new values must be stored before that call, since the ancestors' Bounds
// reads them from here.
void CvxAttrCullCuboid::ComputeBounds(int32_t iDepth)
{
    // The flag stays set while the ancestors are notified, so a chain of links that leads back to
    // this box ends here.
    if (m_fComputing)
        return;
    m_fComputing = true;
    // Stamped even if the box turns out the same; otherwise Update would find the same vertex
    // change again on its next call.
    Change();
    bool fChanged = false;
    // A fixed size replaces only the size; the centre stays as it was and nothing is measured.
    if (!HasNegative(m_vecInitialSize))
    {
        if (m_vecSize != m_vecInitialSize)
        {
            m_vecSize = m_vecInitialSize;
            fChanged = true;
        }
    }
    else
    {
        CvxVector3D vecCenter, vecSize;
        // The descent starts at iDepth, so climbing and descending share one depth limit. When
        // nothing is found, the old box is kept.
        if (Bounds(Entity(), true, vecCenter, vecSize, iDepth) &&
            (vecCenter != m_vecCenter || vecSize != m_vecSize))
        {
            m_vecCenter = vecCenter;
            m_vecSize = vecSize;
            fChanged = true;
        }
    }
    if (fChanged)
    {
        try
        {
            NotifyAncestors(Entity(), iDepth);
        }
        catch (...)
        {
            // Left set, the flag would turn every later ComputeBounds into an immediate return.
            m_fComputing = false;
            throw;
        }
    }
    m_fComputing = false;
}

// Compares the entity's state with this attribute's own last stamp. Changed vertices call for a
// new measurement; a changed entity or transform does not, since the box is held in the entity's
// own coordinates.
void CvxAttrCullCuboid::Update(double, CvxContextInterface*)
{
    const CvxEntity* pEntity = Entity();
    if (pEntity == nullptr)
        return;
    const uint32_t uStamp = LastChange();
    if (CvxVertexInterface::m_Type != 0)
        if (const SvxInterfaceIndexCount* pCount = pEntity->FindInterfaceType(CvxVertexInterface::m_Type))
            if (pCount->Attribute(0)->ChangedSince(uStamp))
            {
                ComputeBounds();
                return;
            }
    if (pEntity->ChangedSince(uStamp) || AnyChangedSince(pEntity, CvxGlobalTfmInterface::m_Type, uStamp) ||
        AnyChangedSince(pEntity, CvxLocalTfmInterface::m_Type, uStamp))
    {
        // The ancestors' boxes do depend on this entity's transform, so they are told although
        // this box is unchanged. The stamp keeps the same change from being handled again on the
        // next call.
        Change();
        NotifyAncestors(pEntity);
    }
}

// ---- status
// --------------------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrStatus::kTable = AttributeTable<TvxPropertyRows<CvxAttrStatus>::kRows>(
    RegistryPaths::Narrow::kAttrCullHintStatus, "Status", "Status");
const SvxImplementorEntry CvxAttrStatus::kImplementors[1] = {{RegistryPaths::Narrow::kImplCullHintStatus}};

CvxAttrStatus::CvxAttrStatus(CvxEntity* pEntity) : TvxAttribute(pEntity)
{
    LinkToEntity();
}

void CvxAttrStatus::SetVisible(int32_t iVisible)
{
    Change();
    m_iVisible = iVisible;
}

// Visibility alone decides; the matrix and planes are ignored, and any value other than 0 counts
// as visible.
int32_t CvxAttrStatus::IsCulled(const CvxMatrix&, const CvxContiguousArray<CvxPlane>&, CvxContextInterface*)
{
    return m_iVisible == 0 ? 1 : 0;
}

int32_t CvxAttrStatus::Intersects(const CvxVector3D*, const CvxVector3D*, float*, CvxContextInterface*)
{
    // The stored value is returned as it is, so a visible entity is hit by any ray. No distance is
    // written, so a caller must not read one from here.
    return m_iVisible;
}

} // namespace Quillomere
