// CvxTransformedVertex: transformation to clip space with outcodes, the per-point attributes, and the
// projection and packing into the device's point format.
#include "Renderer/transformedvertex.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Quillomere
{

namespace
{

#ifndef NIVREL_HWRENDER
// Rounds to the nearest integer, halves to even (the default rounding mode), within what an int32 holds.
int32_t RoundToInt(float f) noexcept
{
    // The largest float below 2^31. Converting 2^31 itself to int32_t would be undefined, so
    // larger values stop here, and negative ones at its mirror image.
    constexpr float kLimit = 2147483520.0f;
    // Written as a negation so that NaN enters this branch too, where f != f picks it out and
    // returns 0.
    if (!(f > -kLimit))
        return f != f ? 0 : -static_cast<int32_t>(kLimit);
    if (f >= kLimit)
        return static_cast<int32_t>(kLimit);
    return static_cast<int32_t>(std::nearbyint(f));
}

// One field of a point record at its offset.
template <typename T>
void PutField(uint8_t* pOut, size_t iOffset, const T& value) noexcept
{
    std::memcpy(pOut + iOffset, &value, sizeof(T));
}
#endif

bool IsFinite(const CvxVector4D& v) noexcept
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()) && std::isfinite(v.h());
}

} // namespace

// Maps 0 to 1 onto 0 to 255 and clamps the rest; NaN fails the first test and gives 0. For example
// 0.5 becomes 127.5, which rounds to the even 128.
uint8_t ColourByte(float f) noexcept
{
    if (!(f > 0.0f))
        return 0;
    if (f >= 1.0f)
        return 255;
    return static_cast<uint8_t>(std::nearbyint(f * 255.0f));
}

// Tests the point against the planes -w and w on each axis. The comparisons are strict, so a point
// exactly on a plane counts as inside. With a negative w opposite bits can be set together: w = -1
// and x = 0 gives both kLeft and kRight.
uint32_t OutcodesOf(const CvxVector4D& vecClip, int32_t fFarClipping) noexcept
{
    // This must come first: comparisons with NaN are false, so such a point could otherwise end up
    // with no bits and pass as inside.
    if (!IsFinite(vecClip))
        return Outcodes::kNotFinite;
    const float x = vecClip.x(), y = vecClip.y(), z = vecClip.z(), w = vecClip.h();
    uint32_t u = 0;
    if (z < -w)
        u |= Outcodes::kNear;
    if (fFarClipping != 0 && z > w)
        u |= Outcodes::kFar;
    if (x < -w)
        u |= Outcodes::kLeft;
    if (x > w)
        u |= Outcodes::kRight;
    if (y > w)
        u |= Outcodes::kTop;
    if (y < -w)
        u |= Outcodes::kBottom;
    return u;
}

// Starts the vertex afresh. Assigning fContents drops the attribute, lighting and projection bits
// of the previous use, so attributes must be set and the point projected again after each call.
uint32_t CvxTransformedVertex::Transform(const CvxVector3D& vec, const CvxMatrix& mModelView,
                                         const CvxMatrix& mProjection, int32_t fFarClipping) noexcept
{
    vecEye = mModelView * CvxVector4D(vec.x(), vec.y(), vec.z(), 1.0f);
    vecClip = mProjection * CvxVector4D(vecEye.x(), vecEye.y(), vecEye.z(), 1.0f);
    uOutcodes = OutcodesOf(vecClip, fFarClipping);
    fContents = VertexContents::kEye | VertexContents::kClip;
    pColourSource = nullptr;
    pNormalSource = nullptr;
    return uOutcodes;
}

// Remembers the address of the source, so that setting the same normal again keeps the lighting
// already worked out. The comparison is by address, not value: a normal changed in place is not
// picked up until the next Transform or a different source. Null removes the normal, and the
// lighting only if it rested on a source normal.
void CvxTransformedVertex::SetNormalFrom(const CvxVector3D* pNormal) noexcept
{
    using namespace VertexContents;
    if (pNormal == nullptr)
    {
        if ((fContents & kNormalFromSource) != 0)
            fContents &= ~(kNormalFromSource | kLighting);
        pNormalSource = nullptr;
        fContents &= ~kNormal;
        return;
    }
    if ((fContents & kNormalFromSource) == 0 || pNormalSource != pNormal)
    {
        vecNormal = *pNormal;
        pNormalSource = pNormal;
        fContents = (fContents & ~kLighting) | kNormalFromSource;
    }
    fContents |= kNormal;
}

// Nothing is cached from the coordinate, so it is copied on each call. Null clears only the flag;
// the old value stays in vecTexCoord.
void CvxTransformedVertex::SetTexCoordFrom(const CvxVector3D* pTexCoord) noexcept
{
    if (pTexCoord == nullptr)
    {
        fContents &= ~VertexContents::kTexCoord;
        return;
    }
    vecTexCoord = *pTexCoord;
    fContents |= VertexContents::kTexCoord;
}

// Works like SetNormalFrom: a new source address copies the colour and drops kLit, while a
// repeated one keeps the current colour and its lit state.
void CvxTransformedVertex::SetColourFrom(const CvxTransparentColor& colSource) noexcept
{
    using namespace VertexContents;
    if ((fContents & kColourFromSource) == 0 || pColourSource != &colSource)
    {
        colColour = colSource;
        pColourSource = &colSource;
        fContents = (fContents & ~kLit) | kColourFromSource;
    }
    fContents |= kColour;
}

#ifdef NIVREL_HWRENDER

// Keeps the clip position undivided, with w in the fourth place. Pack reads these values, so this
// has to run before it.
void CvxTransformedVertex::ProjectHardware() noexcept
{
    if ((fContents & VertexContents::kProjected) != 0)
        return;
    afProjected[0] = vecClip.x();
    afProjected[1] = vecClip.y();
    afProjected[2] = vecClip.z();
    afProjected[3] = vecClip.h();
    fContents |= VertexContents::kProjected;
}

SvxFacetPoint* CvxTransformedVertex::Pack(SvxFacetPoint* pPoint) const noexcept
{
    using namespace VertexContents;
    SvxFacetPoint& point = *pPoint;
    point.fContents = fContents & (kTexCoord | kColour | kSpecular);
    point.x = afProjected[0];
    point.y = afProjected[1];
    point.z = afProjected[2];
    point.w = afProjected[3];
    point.r = ColourByte(colColour.Red());
    point.g = ColourByte(colColour.Green());
    point.b = ColourByte(colColour.Blue());
    point.a = ColourByte(colColour.Alpha());
    // Without the flag colSpecular may hold a value from earlier use, so zeros are sent instead.
    const bool fSpecular = (fContents & kSpecular) != 0;
    point.sr = fSpecular ? ColourByte(colSpecular.Red()) : 0;
    point.sg = fSpecular ? ColourByte(colSpecular.Green()) : 0;
    point.sb = fSpecular ? ColourByte(colSpecular.Blue()) : 0;
    point.sa = point.a;
    point.u = vecTexCoord.x();
    point.v = vecTexCoord.y();
    return pPoint;
}

#else

// Projects to screen coordinates in 1/256 pixel, with y turned to run downwards. With centre 32,
// scale 32, clip x = 1 and w = 2, x is 32 + 16 = 48 pixels, stored as 12288. A point already
// projected is left alone, even if the centre or scale passed in differs.
int32_t CvxTransformedVertex::ProjectSoftware(float fCentreX, float fScaleX, float fCentreY, float fScaleY,
                                              float fK1, float fK2) noexcept
{
    if ((fContents & VertexContents::kProjected) != 0)
        return 1;
    const float w = vecClip.h();
    float x, y;
    if (w == 1.0f)
    {
        x = (fCentreX + vecClip.x() * fScaleX) * 256.0f;
        y = (fCentreY - vecClip.y() * fScaleY) * 256.0f;
    }
    else
    {
        x = (fCentreX + vecClip.x() * fScaleX / w) * 256.0f;
        y = (fCentreY - vecClip.y() * fScaleY / w) * 256.0f;
    }
    iScreenX = RoundToInt(x);
    iScreenY = RoundToInt(y);
    // Depth grows towards the viewer. With fK1 = 1.0e10 and fK2 = 1.0e8, w = 50 gives 1.0e8 and w
    // = 100 gives 0; anything farther, or NaN, is held at 0.
    const float fNearness = fK1 / w - fK2;
    fDepth = fNearness > 0.0f ? fNearness : 0.0f;
    fContents |= VertexContents::kProjected;
    return 1;
}

// Writes the record in three steps, each taken only if the stride reaches past the one before, so
// pOut needs room for no more than the fields its stride covers. The point must have been
// projected.
void CvxTransformedVertex::PackSoftware(uint8_t* pOut, uint32_t uInternalFlags,
                                        int32_t cStride) const noexcept
{
    using namespace VertexContents;
    // One less than 2^20, so a coordinate of 1.0 becomes 1048575 and 0.5 rounds to 524288.
    constexpr float kTexelScale = 1048575.0f;
    uint32_t uContents = fContents & (kTexCoord | kColour | kSpecular);
    if ((uInternalFlags & 0x800) != 0)
        uContents |= fContents & (kEye | kNormal);
    PutField(pOut, offsetof(SvxFacetPoint, fContents), uContents);
    PutField(pOut, offsetof(SvxFacetPoint, x), iScreenX);
    PutField(pOut, offsetof(SvxFacetPoint, y), iScreenY);
    PutField(pOut, offsetof(SvxFacetPoint, fDepth), fDepth);
    const std::array<uint8_t, 4> abColour = {ColourByte(colColour.Red()), ColourByte(colColour.Green()),
                                             ColourByte(colColour.Blue()), ColourByte(colColour.Alpha())};
    // One write fills r, g, b and a, which relies on the four bytes lying next to each other in
    // that order.
    PutField(pOut, offsetof(SvxFacetPoint, r), abColour);
    // The device reads no further than the stride: what lies beyond it is not worked out.
    if (cStride <= kPointStrideUntextured)
        return;
    const bool fSpecular = (fContents & kSpecular) != 0;
    const std::array<uint8_t, 4> abSpecular = {fSpecular ? ColourByte(colSpecular.Red()) : uint8_t(0),
                                               fSpecular ? ColourByte(colSpecular.Green()) : uint8_t(0),
                                               fSpecular ? ColourByte(colSpecular.Blue()) : uint8_t(0), 0};
    PutField(pOut, offsetof(SvxFacetPoint, sr), abSpecular);
    PutField(pOut, offsetof(SvxFacetPoint, u), RoundToInt(vecTexCoord.x() * kTexelScale));
    PutField(pOut, offsetof(SvxFacetPoint, v), RoundToInt(vecTexCoord.y() * kTexelScale));
    if (cStride <= kPointStrideTextured)
        return;
    // Six floats in one write from fViewX on: the eye position, then the normal, matching the
    // order of the record's fields.
    const float afPerPixel[6] = {vecEye.x(),    vecEye.y(),    vecEye.z(),
                                 vecNormal.x(), vecNormal.y(), vecNormal.z()};
    PutField(pOut, offsetof(SvxFacetPoint, fViewX), afPerPixel);
}

// Projects to pixels and maps depth from -w..w to 0..1. With centre 32, scale 32 and a clip
// position of x = 1, z = 1, w = 2, x is 48, z is (0.5 + 1) * 0.5 = 0.75 and the reciprocal of w is
// 0.5.
int32_t CvxTransformedVertex::ProjectDirect3D(float fCentreX, float fScaleX, float fCentreY,
                                              float fScaleY) noexcept
{
    if ((fContents & VertexContents::kProjected) != 0)
        return 1;
    const float w = vecClip.h();
    const float x = fCentreX + vecClip.x() * fScaleX / w;
    const float y = fCentreY - vecClip.y() * fScaleY / w;
    const float z = (vecClip.z() / w + 1.0f) * 0.5f;
    afDirect3D[0] = x > 0.0f ? x : 0.0f;
    afDirect3D[1] = y > 0.0f ? y : 0.0f;
    afDirect3D[2] = z < 1.0f ? z : 1.0f;
    // 1 / w of the clip position, which the eye distance is under a perspective camera: a point the clipper
    // made has its clip position, while its eye position is interpolated only for texturing.
    afDirect3D[3] = w > 0.0f ? 1.0f / w : 0.0f;
    fContents |= VertexContents::kProjected;
    return 1;
}

D3DTLVERTEX* CvxTransformedVertex::PackDirect3D(D3DTLVERTEX* pVertex) const noexcept
{
    D3DTLVERTEX& vertex = *pVertex;
    vertex.sx = afDirect3D[0];
    vertex.sy = afDirect3D[1];
    vertex.sz = afDirect3D[2];
    vertex.rhw = afDirect3D[3];
    // Packs alpha, red, green, blue from the top byte down, so opaque red is 0xFFFF0000. The casts
    // matter: a byte promoted to int and shifted by 24 could run into the sign bit.
    vertex.color = uint32_t(ColourByte(colColour.Alpha())) << 24 |
                   uint32_t(ColourByte(colColour.Red())) << 16 |
                   uint32_t(ColourByte(colColour.Green())) << 8 | ColourByte(colColour.Blue());
    vertex.specular = 0;
    if ((fContents & VertexContents::kSpecular) != 0)
        vertex.specular = uint32_t(ColourByte(colSpecular.Red())) << 16 |
                          uint32_t(ColourByte(colSpecular.Green())) << 8 | ColourByte(colSpecular.Blue());
    vertex.tu = vecTexCoord.x();
    vertex.tv = vecTexCoord.y();
    return pVertex;
}

#endif

} // namespace Quillomere
