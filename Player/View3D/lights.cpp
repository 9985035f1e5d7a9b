// Lights: the point, spot and directional lights of the world's objects collected into a table in
// view-aligned coordinates each frame, the shade of a lit facet down its palette ramp, and the baking of the
// lights into the colour tables.
#include "View3D/view3d.h"

#include "Engine/Maths/matrix3.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/shapes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Quillomere
{

namespace
{
// Works out how brightly facets are lit and turns that into palette colours. CollectLights walks
// the object tree and AddLight turns each usable light record into an entry of m_abLights, in the
// axes of the current view. FacetLight then sums the entries for one facet and moves its base
// colour along the selected ramp. RelightWorld runs the same steps under an identity view and
// stores the results in the objects' colour records. View matrix, eye and view scales must be set
// before lights are collected, and lights must be collected before any facet is lit.
constexpr int32_t kSubLight = 14;
constexpr int32_t kSubReflectance = 23;
constexpr uint32_t kLightRecordLength = 66;
constexpr uint16_t kLightOn = 0x8000;
constexpr uint16_t kLightDirectional = 0x2000;
constexpr uint16_t kLightAlternate = 0x1000;
constexpr uint16_t kLightOneSided = 0x800;
constexpr uint16_t kLightFromAngles = 0x400;
constexpr int64_t kLightRange = 18688;

namespace LightField
{
// Byte offsets within one table entry. The fields are packed, so the numbers from 14 on are not
// aligned for a float and go through StoreF32 and LoadF32.
constexpr uint32_t kOwner = 0;
constexpr uint32_t kPosition = 2;
constexpr uint32_t kSpot = 14;
constexpr uint32_t kBeam = 26;
constexpr uint32_t kSpread = 30;
constexpr uint32_t kRange = 34;
constexpr uint32_t kFalloff = 38;
constexpr uint32_t kFlags = 42;
constexpr uint32_t kFill = 44;
} // namespace LightField

void StoreF32(uint8_t* pb, float f)
{
    std::memcpy(pb, &f, 4);
}

float LoadF32(const uint8_t* pb)
{
    float f;
    std::memcpy(&f, pb, 4);
    return f;
}

// p turned by a matrix of 16384 = 1.0, in doubles.
void Turn(const Matrix3& m, double (&p)[3])
{
    // The result is gathered apart because each row needs all three old components.
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = (m.m[3 * i] * p[0] + m.m[3 * i + 1] * p[1] + m.m[3 * i + 2] * p[2]) / 16384.0;
    std::memcpy(p, r, sizeof r);
}

} // namespace

// Takes a point from an object's own axes to the world. The editor's collision boxes use it as
// well as the lights.
Point3 ViewPipeline::OwnerToWorld(uint16_t uOwner, const Point3& p) const
{
    Point3 w = p;
    // The callback, when set, changes the coordinates in place. The fallback below only adds the
    // owner's world position and applies no rotation.
    if (m_state.maths.objectToWorld)
    {
        int16_t a = 0, b = 0, c = 0;
        m_state.maths.objectToWorld(w.x, w.y, w.z, uOwner, 0, a, b, c);
        return w;
    }
    EAddr head = m_state.ObjectHead(uOwner);
    Point3 o = head ? ObjectWorldPosition(head) : Point3{};
    return {WrapWorld(int64_t{o.x} + p.x), WrapWorld(int64_t{o.y} + p.y), WrapWorld(int64_t{o.z} + p.z)};
}

// Fills the entry at m_cLights from a light record. The caller must have checked that an entry is
// free and that the record has its full 66 bytes.
void ViewPipeline::AddLight(uint16_t uOwner, const uint8_t* pb)
{
    // The count rises only at the end, so a light turned away here leaves its entry to the next
    // one.
    uint8_t* pbE = m_abLights.data() + kLightEntry * m_cLights;
    uint16_t uFlags = LoadU16(pb + 12);
    int32_t iRange = LoadI32(pb + 4);
    if (!(uFlags & kLightOn) || iRange <= 0)
        return;
    // Such a light gives way to the owner the entry held last time.
    if ((uFlags & kLightAlternate) && LoadI16(pbE + LightField::kOwner) == static_cast<int16_t>(uOwner))
        return;
    const BinaryAngle a = LoadU16(pb + 38), b = LoadU16(pb + 40), c = LoadU16(pb + 42);
    Point3 p{LoadI32(pb + 14), LoadI32(pb + 18), LoadI32(pb + 22)};
    int64_t d[3];
    bool bPoint = !(uFlags & kLightDirectional);
    if (bPoint)
    {
        Point3 w = OwnerToWorld(uOwner, p);
        d[0] = int64_t{w.x} - m_eye.x;
        d[1] = int64_t{w.y} - m_eye.y;
        d[2] = int64_t{w.z} - m_eye.z;
    }
    else if (!(uFlags & kLightFromAngles))
    {
        // A directional light's three numbers are a direction already, so neither the owner's
        // place nor the eye enters.
        d[0] = p.x;
        d[1] = p.y;
        d[2] = p.z;
    }
    else
    {
        // Subtracting two transformed points cancels the owner's position and keeps its rotation.
        // The light's own angles then turn the result.
        Point3 ahead = OwnerToWorld(uOwner, {0, 0, -10000}), at = OwnerToWorld(uOwner, {0, 0, 0});
        double v[3] = {double(int64_t{ahead.x} - at.x), double(int64_t{ahead.y} - at.y),
                       double(int64_t{ahead.z} - at.z)};
        Matrix3 m;
        MatFromAnglesInv(a, b, c, m);
        Turn(m, v);
        for (int i = 0; i < 3; ++i)
            d[i] = std::llround(v[i]);
    }
    int n = 0;
    // The transform takes 16-bit components, so the vector is halved until it fits and n remembers
    // how often. (40000, 0, 0) becomes 10000 with n = 2, and the shift after the transform brings
    // back 40000, less any low bits lost on the way.
    while (std::llabs(d[0]) + std::llabs(d[1]) + std::llabs(d[2]) > kLightRange && n < 48)
    {
        for (int64_t& x : d)
            x >>= 1;
        ++n;
    }
    TransformedVertex v;
    v.x = static_cast<int16_t>(d[0]);
    v.y = static_cast<int16_t>(d[1]);
    v.z = static_cast<int16_t>(d[2]);
    TransformShortPoint(v, m_view, kGeneralMatrix);
    // Dividing by the view scales takes the window's stretch out of x and y, since distances and
    // angles need even axes. At a scale of 8192 a transformed 100 becomes 200.
    int64_t out[3] = {(int64_t{v.x} * 16384 / m_iViewScaleX) << n,
                      (int64_t{v.y} * 16384 / m_iViewScaleY) << n, int64_t{v.z} << n};
    // A point light is stored as the eye plus its turned offset. FacetLight adds the eye to the
    // facet's centre likewise, so the two can be subtracted; a direction stays without it.
    const int32_t eye[3] = {m_eye.x, m_eye.y, m_eye.z};
    for (int i = 0; i < 3; ++i)
        StoreI32(pbE + LightField::kPosition + 4 * i, WrapWorld(out[i] + (bPoint ? eye[i] : 0)));

    // The beam's direction: the light's own turn, then its owner's and every ancestor's, then the view's.
    double spot[3] = {0, 0, -16384};
    Matrix3 m;
    MatFromAnglesInv(a, b, c, m);
    Turn(m, spot);
    EAddr head = m_state.ObjectHead(uOwner);
    // The climb starts at the owner itself and applies each placement from the inside outwards.
    // The depth limit ends it if the parent links form a ring.
    for (uint32_t depth = 0; head && depth <= kMaxTreeDepth; ++depth)
    {
        const uint8_t* pbO = m_state.arena.Span(head, ObjectHead::kMinLength);
        if (!pbO)
            break;
        EAddr place = m_state.SubRecord(LoadU16(pbO + ObjectHead::kNumber), kSubPlacement);
        const uint8_t* pbP = place ? m_state.arena.Span(place, kPlacementLength) : nullptr;
        if (pbP && LoadU16(pbP + 2) >= kPlacementLength)
        {
            MatFromAnglesInv(LoadU16(pbP + 4), LoadU16(pbP + 6), LoadU16(pbP + 8), m);
            Turn(m, spot);
        }
        head = LoadU32(pbO + ObjectHead::kParent);
    }
    Turn(m_view, spot);
    spot[0] = spot[0] * 16384 / m_iViewScaleX;
    spot[1] = spot[1] * 16384 / m_iViewScaleY;
    for (int i = 0; i < 3; ++i)
        StoreF32(pbE + LightField::kSpot + 4 * i, static_cast<float>(spot[i] / 16384.0));
    // The record holds hundredths: 250 gives a beam exponent of 2.5, and a spread of 100 gives a
    // factor of 2.
    StoreF32(pbE + LightField::kBeam, std::max(LoadU16(pb + 50) / 100.0f, 0.0f));
    StoreF32(pbE + LightField::kSpread, 1.0f + LoadU16(pb + 64) / 100.0f);
    StoreF32(pbE + LightField::kRange, static_cast<float>(std::max(iRange, 0)));
    StoreF32(pbE + LightField::kFalloff, std::max(LoadU16(pb + 54) / 100.0f, 0.0f));
    StoreU16(pbE + LightField::kFlags, uFlags);
    pbE[LightField::kFill] = pbE[LightField::kFill + 1] = pbE[LightField::kFill + 2] = 255;
    // Kept for the next collection, where an alternating light compares itself with it. That works
    // because restarting the count leaves the table's bytes in place.
    StoreI16(pbE + LightField::kOwner, static_cast<int16_t>(uOwner));
    ++m_cLights;
}

void ViewPipeline::CollectLights(EAddr first)
{
    // Depth first: an object's own light, its children's, then its next siblings'.
    struct Step
    {
        EAddr object;
        uint32_t depth;
    };
    // Each level has at most one entry, as an object is replaced by its sibling before its child
    // is pushed. Levels 0 to kMaxTreeDepth therefore fit.
    Step stack[kMaxTreeDepth + 2];
    int top = 0;
    stack[0] = {first, 0};
    // The guard counts steps, pops included, and ends the walk when sibling links run in a circle.
    for (uint32_t cGuard = 0; top >= 0 && cGuard < kObjectLimit; ++cGuard)
    {
        Step& step = stack[top];
        const uint8_t* pbO = step.object ? Head(step.object) : nullptr;
        if (!pbO)
        {
            --top;
            continue;
        }
        EAddr object = step.object;
        uint16_t uNumber = LoadU16(pbO + ObjectHead::kNumber);
        // With the table full the record is not even looked up, which keeps AddLight within the
        // table.
        EAddr rec = m_cLights < kLightLimit ? m_state.SubRecord(uNumber, kSubLight) : kNullAddr;
        const uint8_t* pb = rec ? m_state.arena.Span(rec, kLightRecordLength) : nullptr;
        if (pb && LoadU16(pb + 2) >= kLightRecordLength)
            AddLight(uNumber, pb);
        int32_t iNext = LoadI32(pbO + ObjectHead::kNextSibling);
        int32_t iChild = LoadI32(pbO + ObjectHead::kFirstChild);
        // Links are offsets from the object itself and 0 means none. A negative one works through
        // unsigned wrap-around. It must be stored before the push, while the entry is still the
        // top one.
        step.object = iNext ? object + static_cast<uint32_t>(iNext) : kNullAddr;
        if (iChild && step.depth < kMaxTreeDepth)
        {
            uint32_t depth = step.depth + 1;
            stack[++top] = {object + static_cast<uint32_t>(iChild), depth};
        }
    }
}

// Returns base colour b moved down its ramp by the light missing from full. The light level L runs
// from 0 (dark) to 1 (full).
uint8_t ViewPipeline::FacetLight(const uint16_t* pIdx, uint32_t n, uint8_t b, bool bReuse)
{
    // A facet without corners has no centre: it keeps its base colour.
    if (n == 0)
        return b;
    double L;
    // A negative cache holds no level. Reuse is right only for the facet that was lit last, since
    // nothing here compares the corners.
    if (bReuse && m_lightCache >= 0)
        L = m_lightCache;
    else
    {
        const double sx = 16384.0 / m_iViewScaleX, sy = 16384.0 / m_iViewScaleY;
        double p[3][3] = {};
        double c[3] = {};
        // All corners count towards the centre, but only the first three are kept for the normal.
        for (uint32_t i = 0; i < n; ++i)
        {
            const TransformedVertex& v = m_aVertices[pIdx[i]];
            double q[3] = {v.x * sx, v.y * sy, double(v.z)};
            for (int k = 0; k < 3; ++k)
                c[k] += q[k];
            if (i < 3)
                std::memcpy(p[i], q, sizeof q);
        }
        // Vertices are held divided by a power of two. A shift of 3 multiplies the centre by 8
        // before the eye is added; the normal needs no such scale because only its direction is
        // used.
        const double scale = std::ldexp(1.0, m_shift);
        const int32_t eye[3] = {m_eye.x, m_eye.y, m_eye.z};
        for (int k = 0; k < 3; ++k)
            c[k] = c[k] / n * scale + eye[k];
        double N[3] = {}, lenN = 0;
        bool bNormal = false;
        if (n >= 3)
        {
            double a[3], d[3];
            for (int k = 0; k < 3; ++k)
            {
                a[k] = p[0][k] - p[1][k];
                d[k] = p[2][k] - p[1][k];
            }
            N[0] = a[1] * d[2] - a[2] * d[1];
            N[1] = a[2] * d[0] - a[0] * d[2];
            N[2] = a[0] * d[1] - a[1] * d[0];
            lenN = std::trunc(std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]));
            // A facet whose corners lie on one line has no direction: it is lit as if it had no normal.
            bNormal = lenN > 0;
        }
        // An ambient level of 256 is full light, so 64 starts the sum at 0.25.
        L = m_state.world.uAmbientLevel / 256.0;
        for (uint32_t i = 0; i < m_cLights; ++i)
        {
            const uint8_t* pbE = m_abLights.data() + kLightEntry * i;
            uint16_t uFlags = LoadU16(pbE + LightField::kFlags);
            double d[3];
            for (int k = 0; k < 3; ++k)
            {
                double pos = LoadI32(pbE + LightField::kPosition + 4 * k);
                d[k] = (uFlags & kLightDirectional) ? pos : pos - c[k];
            }
            double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // A light at the facet's centre lights it fully.
            if (len == 0)
            {
                L += 1;
                continue;
            }
            double F = 1;
            double beam = LoadF32(pbE + LightField::kBeam);
            // A beam exponent near 0 means no cone: the light shines equally in all directions.
            if (beam >= 0.001)
            {
                double dd = 0;
                for (int k = 0; k < 3; ++k)
                    dd += LoadF32(pbE + LightField::kSpot + 4 * k) * d[k];
                if (dd <= 0.001)
                    continue;
                // dd / len is the cosine between the beam and the line to the light, and the
                // spread stretches the result about 0.5. With a spread of 2, a power of 0.8 gives
                // 1.1 and is capped at 1, while 0.2 gives -0.1 and is dropped below as too weak.
                F = (std::pow(dd / len, beam) - 0.5) * LoadF32(pbE + LightField::kSpread) + 0.5;
                if (F > 1)
                    F = 1;
            }
            // With falloff 1 and range 1000, a light 2000 away gives 0.5 and one 500 away gives 2.
            // Falloff 0 gives 1 at any distance.
            double contribution = F * std::pow(LoadF32(pbE + LightField::kRange) / len,
                                               double(LoadF32(pbE + LightField::kFalloff)));
            if (contribution < 0.0001)
                continue;
            if (!bNormal)
            {
                L += contribution;
                continue;
            }
            double q = N[0] * d[0] + N[1] * d[1] + N[2] * d[2];
            if ((uFlags & kLightOneSided) && q < 0.0001)
                continue;
            // q over both lengths is the cosine between normal and light. It is negative for a
            // facet turned away, which then loses light unless the one-sided flag has skipped it.
            L += contribution * q / (lenN * len);
        }
        // An infinite contribution met by a facet edge-on gives no number: it counts as dark.
        if (!(L > 0.001))
            L = 0;
        else if (L >= 0.999)
            L = 1;
        m_lightCache = L;
    }
    // A colour without a ramp entry keeps 0 steps and comes back unchanged.
    int32_t steps = 0;
    EAddr ramps = m_state.views.selectedRamps;
    const uint8_t* pbR = ramps ? m_state.arena.Span(ramps, 4) : nullptr;
    if (pbR && 4u + b < LoadU16(pbR + 2) && m_state.arena.Span(ramps, LoadU16(pbR + 2)))
        steps = static_cast<int8_t>(pbR[4 + b]);
    // Adding 0.49 before cutting off rounds to the nearest step with exact halves going down: 8
    // steps at L = 0.25 give 6.49, so 6, and 3 steps at L = 0.5 give 1.99, so 1.
    return static_cast<uint8_t>(b + static_cast<int32_t>(std::trunc((1 - L) * steps + 0.49)));
}

// Overwrites the colours in the world block itself. Only the view scales are put back at the end;
// matrix, shift, eye and light table stay as left here, so a view must set up its own before
// drawing.
void ViewPipeline::RelightWorld(EAddr root, bool bForce)
{
    // A neutral view: lights and facets come out in world coordinates, each object in its own frame.
    LoadWindow();
    m_position = {};
    m_frames.clear();
    m_cPolygons = 0;
    m_view = kIdentityMatrix;
    m_shift = 0;
    m_eye = {};
    int32_t vx = m_iViewScaleX, vy = m_iViewScaleY;
    m_iViewScaleX = m_iViewScaleY = 16384;
    m_cLights = 0;
    // Has to run while the eye is still at zero, which makes the stored light positions plain
    // world positions. RelightObjects moves the eye afterwards.
    CollectLights(root);
    RelightObjects(root, bForce, 0);
    m_iViewScaleX = vx;
    m_iViewScaleY = vy;
}

// Loops over siblings and calls itself for children. Position and rotation frame are undone before
// the next sibling, so each one starts from the parent's.
void ViewPipeline::RelightObjects(EAddr first, bool bForce, int32_t depth)
{
    EAddr object = first;
    for (uint32_t cGuard = 0; object != kNullAddr && cGuard < kObjectLimit && depth <= int32_t{kMaxTreeDepth};
         ++cGuard)
    {
        const uint8_t* pbO = Head(object);
        if (!pbO)
            break;
        uint16_t uNumber = LoadU16(pbO + ObjectHead::kNumber);
        Point3 step{LoadI32(pbO + ObjectHead::kPosition), LoadI32(pbO + ObjectHead::kPosition + 4),
                    LoadI32(pbO + ObjectHead::kPosition + 8)};
        m_position = {WrapWorld(int64_t{m_position.x} + step.x), WrapWorld(int64_t{m_position.y} + step.y),
                      WrapWorld(int64_t{m_position.z} + step.z)};
        // With the eye on the object its corners come out relative to it and stay small, and
        // FacetLight adds the same place back to reach world coordinates.
        m_eye = m_position;
        m_object = object;
        bool bPushed = PushRotationFrame(object);
        EAddr table = m_state.SubRecord(uNumber, kSubColours);
        const uint8_t* pbT = table ? m_state.arena.Span(table, 4) : nullptr;
        uint32_t cbT = pbT ? LoadU16(pbT + 2) : 0;
        uint8_t* pbColours = cbT > 4 ? m_state.arena.Span(table, cbT) : nullptr;
        EAddr refl = m_state.SubRecord(uNumber, kSubReflectance);
        const uint8_t* pbRefl = refl ? m_state.arena.Span(refl, 4) : nullptr;
        uint32_t cbRefl = pbRefl ? LoadU16(pbRefl + 2) : 0;
        pbRefl = cbRefl > 4 ? m_state.arena.Span(refl, cbRefl) : nullptr;
        ShapeRefs shape;
        // An object without a reflectance record is relit only when forced, because its unlit
        // colours then have to be worked out from the current ones.
        if (pbColours && (pbRefl || bForce) && SelectShape(object, shape) && shape.polygons)
        {
            // The box corners must go in first: shape point i then becomes vertex i + kBoxCorners,
            // which the facet loop below counts on.
            m_cVertices = 0;
            TransformBoxCorners(object);
            TransformShapePoints(shape.points);
            EAddr ramps = m_state.views.selectedRamps;
            const uint8_t* pbR = ramps ? m_state.arena.Span(ramps, 4) : nullptr;
            uint32_t cRamps = pbR ? LoadU16(pbR + 2) : 0;
            pbR = cRamps > 4 ? m_state.arena.Span(ramps, cRamps) : nullptr;
            auto ramp = [&](uint32_t colour)
            { return pbR && 4 + colour < cRamps ? int8_t(pbR[4 + colour]) : 0; };
            const uint8_t* pbList = m_state.arena.Span(shape.polygons, shape.cbPolygons);
            uint32_t cFacets = LoadU16(pbList + 4);
            // The corner count is a single byte, at most 255, so a facet's indices fit.
            uint16_t aIdx[256];
            m_lightCache = -1;
            for (uint32_t f = 0, off = 6; f < cFacets && off + 4 <= shape.cbPolygons; ++f)
            {
                const uint8_t* pbF = pbList + off;
                uint32_t nCorners = pbF[0];
                uint8_t c = pbF[1];
                // Moved on before the checks, so that a skipped facet still leads to the next. A
                // triangle takes 4 + 6 = 10 bytes. Colour numbers count from 1, with number c at
                // byte 4 + c - 1 of the record.
                off += 4 + 2 * nCorners;
                if (off > shape.cbPolygons || c == 0 || 4u + c > cbT)
                    continue;
                bool bGood = nCorners > 0;
                for (uint32_t i = 0; i < nCorners && bGood; ++i)
                {
                    aIdx[i] = static_cast<uint16_t>(LoadU16(pbF + 4 + 2 * i) + kBoxCorners);
                    bGood = aIdx[i] < m_cVertices;
                }
                if (!bGood)
                    continue;
                uint32_t b;
                if (pbRefl)
                    b = 4u + c <= cbRefl ? pbRefl[4 + c - 1] : 0;
                else
                {
                    // The colour's ramp is walked back to its first (brightest) colour.
                    b = pbColours[4 + c - 1];
                    // Keeps repeated relighting from darkening a colour further each time. If
                    // colours 16 to 19 have 3, 2, 1 and 0 steps left and colour 15 has 0, a stored
                    // 18 goes back to 17 and then 16, where it stops.
                    while (b > 0 && ramp(b) < ramp(b - 1))
                        --b;
                }
                // A base of 0 leaves the stored colour alone. When facets share a colour number,
                // the last one lit decides it.
                if (b != 0)
                    pbColours[4 + c - 1] = FacetLight(aIdx, nCorners, static_cast<uint8_t>(b));
            }
        }
        int32_t iChild = LoadI32(pbO + ObjectHead::kFirstChild);
        if (iChild)
            RelightObjects(object + static_cast<uint32_t>(iChild), bForce, depth + 1);
        m_position = {WrapWorld(int64_t{m_position.x} - step.x), WrapWorld(int64_t{m_position.y} - step.y),
                      WrapWorld(int64_t{m_position.z} - step.z)};
        // Popped only after the children are done, because they turn with this object.
        if (bPushed)
            m_frames.pop_back();
        int32_t iNext = LoadI32(pbO + ObjectHead::kNextSibling);
        if (iNext == 0)
            break;
        object += static_cast<uint32_t>(iNext);
    }
}

} // namespace Quillomere
