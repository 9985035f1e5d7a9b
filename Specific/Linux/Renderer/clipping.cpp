// The clipping stage of the polygon pipeline: a polygon in clip space against the planes of the view volume,
// every point attribute interpolated by the same parameter.
#include "Renderer/polygonchain.h"

#include <cmath>

namespace Quillomere
{

namespace
{

using namespace VertexContents;

struct SvxClipPlane
{
    uint32_t uOutcode;
    // t from point i (0) to point j (1) where the edge meets the plane.
    float (*pfnT)(const CvxVector4D& i, const CvxVector4D& j);
    // Puts w on the plane for the interpolated position.
    float (*pfnW)(const CvxVector4D& p);
};

// Planes 0 to 5: near, far, left, right, top, bottom.
constexpr SvxClipPlane kPlanes[6] = {
    {Outcodes::kNear,
     [](const CvxVector4D& i, const CvxVector4D& j)
     { return (i.z() + i.h()) / ((i.h() - j.h()) + (i.z() - j.z())); },
     [](const CvxVector4D& p) { return -p.z(); }},
    {Outcodes::kFar,
     [](const CvxVector4D& i, const CvxVector4D& j)
     { return (i.z() - i.h()) / ((j.h() - i.h()) - (j.z() - i.z())); },
     [](const CvxVector4D& p) { return p.z(); }},
    {Outcodes::kLeft,
     [](const CvxVector4D& i, const CvxVector4D& j)
     { return (i.x() + i.h()) / ((i.h() - j.h()) + (i.x() - j.x())); },
     [](const CvxVector4D& p) { return -p.x(); }},
    {Outcodes::kRight,
     [](const CvxVector4D& i, const CvxVector4D& j)
     { return (i.x() - i.h()) / ((j.h() - i.h()) - (j.x() - i.x())); },
     [](const CvxVector4D& p) { return p.x(); }},
    {Outcodes::kTop,
     [](const CvxVector4D& i, const CvxVector4D& j)
     { return (i.y() - i.h()) / ((j.h() - i.h()) - (j.y() - i.y())); },
     [](const CvxVector4D& p) { return p.y(); }},
    {Outcodes::kBottom,
     [](const CvxVector4D& i, const CvxVector4D& j)
     { return (i.y() + i.h()) / ((i.y() - j.y()) + (i.h() - j.h())); },
     [](const CvxVector4D& p) { return -p.y(); }},
};

float Lerp(float a, float b, float t) noexcept
{
    return a + (b - a) * t;
}

CvxVector3D Lerp(const CvxVector3D& a, const CvxVector3D& b, float t) noexcept
{
    return CvxVector3D(Lerp(a.x(), b.x(), t), Lerp(a.y(), b.y(), t), Lerp(a.z(), b.z(), t));
}

bool HasColour(const CvxTransformedVertex& v) noexcept
{
    return (v.fContents & (kColour | kLit)) != 0;
}

// The point where the edge from a to b meets the plane.
void Intersect(const CvxTransformedVertex& a, const CvxTransformedVertex& b, const SvxClipPlane& plane,
               int32_t fFarClipping, bool fPerPixel, CvxTransformedVertex& out) noexcept
{
    const float t = plane.pfnT(a.vecClip, b.vecClip);
    CvxVector4D vecClip(Lerp(a.vecClip.x(), b.vecClip.x(), t), Lerp(a.vecClip.y(), b.vecClip.y(), t),
                        Lerp(a.vecClip.z(), b.vecClip.z(), t), 1.0f);
    vecClip.h(plane.pfnW(vecClip));
    out = CvxTransformedVertex();
    out.vecClip = vecClip;
    out.uOutcodes = OutcodesOf(vecClip, fFarClipping);
    out.fContents = kClip;
    const uint32_t uBoth = a.fContents & b.fContents;
    bool fEye = false;
    if (fPerPixel && (uBoth & kEye) != 0)
    {
        out.vecEye = CvxVector4D(Lerp(a.vecEye.x(), b.vecEye.x(), t), Lerp(a.vecEye.y(), b.vecEye.y(), t),
                                 Lerp(a.vecEye.z(), b.vecEye.z(), t), 1.0f);
        out.fContents |= kEye;
        fEye = true;
    }
    if ((uBoth & kNormal) != 0)
    {
        const CvxVector3D n = Lerp(a.vecNormal, b.vecNormal, t);
        const float fLength2 = n * n;
        // Opposite normals average to nothing: the point has none rather than a NaN one.
        if (fLength2 > 0.0f && std::isfinite(fLength2))
        {
            out.vecNormal = n / std::sqrt(fLength2);
            out.fContents |= kNormal;
        }
    }
    if ((uBoth & kTexCoord) != 0)
    {
        out.vecTexCoord = Lerp(a.vecTexCoord, b.vecTexCoord, t);
        out.fContents |= kTexCoord;
        if (!fEye)
            out.vecEye.z(Lerp(a.vecEye.z(), b.vecEye.z(), t));
    }
    if (HasColour(a) && HasColour(b))
    {
        const CvxTransparentColor& ca = a.colColour;
        const CvxTransparentColor& cb = b.colColour;
        out.colColour = CvxTransparentColor(Lerp(ca.Red(), cb.Red(), t), Lerp(ca.Green(), cb.Green(), t),
                                            Lerp(ca.Blue(), cb.Blue(), t), Lerp(ca.Alpha(), cb.Alpha(), t));
        out.fContents |= kColour;
    }
    if ((uBoth & kSpecular) != 0)
    {
        const CvxColor& sa = a.colSpecular;
        const CvxColor& sb = b.colSpecular;
        out.colSpecular = CvxColor(Lerp(sa.Red(), sb.Red(), t), Lerp(sa.Green(), sb.Green(), t),
                                   Lerp(sa.Blue(), sb.Blue(), t));
        out.fContents |= kSpecular | kSpecularApart | kSpecularComputed;
    }
}

} // namespace

int32_t CvxClipStage::Run(CvxTransformedVertex** ppPolygon, int32_t cPoints, int32_t fFarClipping)
{
    if (m_aClip.size() < size_t(cPoints) + 6)
    {
        m_aClip.resize(size_t(cPoints) + 6);
        m_aScratch.resize(size_t(cPoints) + 6);
    }
    for (int32_t k = 0; k < cPoints; ++k)
        m_aClip[size_t(k)] = *ppPolygon[k];
    int32_t cOut = cPoints;
    for (int32_t iPlane = 0; iPlane < 6 && cOut > 0; ++iPlane)
        cOut = ClipPlane(cOut, m_aClip.data(), iPlane, fFarClipping);
    for (int32_t k = 0; k < cOut; ++k)
        ppPolygon[k] = &m_aClip[size_t(k)];
    return cOut > 0 ? cOut : 0;
}

int32_t CvxClipStage::ClipPlane(int32_t cPoints, CvxTransformedVertex* pPoints, int32_t iPlane,
                                int32_t fFarClipping)
{
    if (cPoints <= 0 || iPlane < 0 || iPlane > 5)
        return cPoints > 0 ? cPoints : 0;
    if (iPlane == 1 && fFarClipping == 0)
        return cPoints;
    const SvxClipPlane& plane = kPlanes[iPlane];
    if (m_aScratch.size() < size_t(cPoints) + 1)
        m_aScratch.resize(size_t(cPoints) + 1);
    int32_t cOut = 0;
    for (int32_t i = 0; i < cPoints; ++i)
    {
        const CvxTransformedVertex& a = pPoints[i];
        const CvxTransformedVertex& b = pPoints[i + 1 < cPoints ? i + 1 : 0];
        const bool fOutA = (a.uOutcodes & plane.uOutcode) != 0;
        const bool fOutB = (b.uOutcodes & plane.uOutcode) != 0;
        if (!fOutA)
            m_aScratch[size_t(cOut++)] = a;
        if (fOutA != fOutB)
            Intersect(a, b, plane, fFarClipping, m_fPerPixel, m_aScratch[size_t(cOut++)]);
    }
    // A line keeps its two ends.
    if (cPoints == 2 && cOut > 2)
        cOut = 2;
    for (int32_t i = 0; i < cOut; ++i)
        pPoints[i] = m_aScratch[size_t(i)];
    return cOut;
}

} // namespace Quillomere
