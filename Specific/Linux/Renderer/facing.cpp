// The first two stages of the polygon pipeline: the outcodes of a facet list's vertices (each facet's verdict
// is inline in polygonchain.h), and the facing of each polygon.
#include "Renderer/polygonchain.h"

#include <cmath>

namespace Quillomere
{

namespace
{

CvxVector3D EyeOf(const CvxTransformedVertex& v) noexcept
{
    return CvxVector3D(v.vecEye.x(), v.vecEye.y(), v.vecEye.z());
}

// The determinant of three eye positions, A . (B x C).
double Determinant(const CvxVector4D& a, const CvxVector4D& b, const CvxVector4D& c) noexcept
{
    const double bx = b.x(), by = b.y(), bz = b.z(), cx = c.x(), cy = c.y(), cz = c.z();
    return a.x() * (by * cz - bz * cy) + a.y() * (bz * cx - bx * cz) + a.z() * (bx * cy - by * cx);
}

// A multiple of the polygon's area as the eye sees it, positive when it winds counter-clockwise; 0 when a
// point is not in front of the eye. Each triangle (A, P, Q) of the fan from the first point is seen with the
// area -det(A, P, Q) / (wA wP wQ), w being the eye distance; the sum is taken times wA, and a quad's times
// wA wB wC wD, which needs no division.
double SeenArea(int32_t cPoints, const int32_t* paiVertices, const CvxTransformedVertex* pVertices) noexcept
{
    for (int32_t i = 0; i < cPoints; ++i)
        if (!(pVertices[paiVertices[i]].vecEye.z() < 0.0f))
            return 0.0;
    const CvxVector4D& a = pVertices[paiVertices[0]].vecEye;
    auto point = [&](int32_t i) -> const CvxVector4D& { return pVertices[paiVertices[i]].vecEye; };
    if (cPoints == 4)
        return double(point(3).z()) * Determinant(a, point(1), point(2)) +
               double(point(1).z()) * Determinant(a, point(2), point(3));
    double fSum = 0.0;
    for (int32_t i = 2; i < cPoints; ++i)
        fSum -= Determinant(a, point(i - 1), point(i)) / (double(point(i - 1).z()) * double(point(i).z()));
    return fSum;
}

// The sum of the cross products of consecutive eye positions, taken from the first point: twice the
// polygon's area along its normal, in the sense of (A - B) x (C - B) over its first three points A, B, C.
CvxVector3D AreaNormal(int32_t cPoints, const int32_t* paiVertices,
                       const CvxTransformedVertex* pVertices) noexcept
{
    const CvxVector3D a = EyeOf(pVertices[paiVertices[0]]);
    CvxVector3D vecSum;
    CvxVector3D vecPrevious = EyeOf(pVertices[paiVertices[1]]) - a;
    for (int32_t i = 2; i < cPoints; ++i)
    {
        const CvxVector3D vec = EyeOf(pVertices[paiVertices[i]]) - a;
        vecSum += vec % vecPrevious;
        vecPrevious = vec;
    }
    return vecSum;
}

} // namespace

bool CvxOutcodeStage::Begin(const CvxContiguousArray<CvxVector3D>& avecVertices, const CvxMatrix& mModelView,
                            const CvxMatrix& mProjection, int32_t fFarClipping)
{
    const int32_t cVertices = avecVertices.Count();
    m_cVertices = cVertices;
    if (m_aVertices.size() < size_t(cVertices))
        m_aVertices.resize(size_t(cVertices));
    uint32_t uAnd = ~0u, uOr = 0;
    const CvxVector3D* pavec = avecVertices.Data();
    for (int32_t i = cVertices - 1; i >= 0; --i)
    {
        const uint32_t u = m_aVertices[size_t(i)].Transform(pavec[i], mModelView, mProjection, fFarClipping);
        uAnd &= u;
        uOr |= u;
    }
    m_uOr = uOr;
    return uAnd == 0;
}

int32_t CvxFacingStage::Run(int32_t cPoints, const int32_t* paiVertices,
                            const CvxTransformedVertex* pVertices) noexcept
{
    m_fValid = 0;
    if (cPoints <= 0)
        return 0;
    if (cPoints == 1)
    {
        m_vecNormal = CvxVector3D(0.0f, 0.0f, 1.0f);
        m_fValid = 1;
        m_fUnit = true;
        return 1;
    }
    CvxVector3D vecNormal;
    int32_t fFront = 1;
    if (cPoints == 2)
    {
        const CvxVector3D a = EyeOf(pVertices[paiVertices[0]]), b = EyeOf(pVertices[paiVertices[1]]);
        const CvxVector3D vecD = a - b;
        vecNormal = vecD % (b % a);
    }
    else
    {
        const CvxVector3D a = EyeOf(pVertices[paiVertices[0]]), b = EyeOf(pVertices[paiVertices[1]]);
        const CvxVector3D vecAB = a - b;
        int32_t iC = 2;
        vecNormal = vecAB % (EyeOf(pVertices[paiVertices[iC]]) - b);
        while (vecNormal * vecNormal < 0.00001f && iC + 1 < cPoints)
            vecNormal = vecAB % (EyeOf(pVertices[paiVertices[++iC]]) - b);
        fFront = vecNormal * b > 0.0f ? 1 : 0;
        if (cPoints > 3)
            FaceAsSeen(cPoints, paiVertices, pVertices, vecNormal, fFront);
    }
    const float fLength2 = vecNormal * vecNormal;
    // Without a normal of non-zero length the polygon has no face normal and does not face the eye.
    if (!(fLength2 > 0.0f) || !std::isfinite(fLength2))
        return 0;
    // Made unit length when the lighting first asks for it.
    m_vecNormal = -vecNormal;
    m_fValid = 1;
    m_fUnit = false;
    return fFront;
}

void CvxFacingStage::FaceAsSeen(int32_t cPoints, const int32_t* paiVertices,
                                const CvxTransformedVertex* pVertices, CvxVector3D& vecNormal,
                                int32_t& fFront) noexcept
{
    // A polygon that is not flat can be seen wound the other way round from what its first three points say,
    // as a quad around a sphere's pole is whose two pole corners lie apart along the axis: the eye sees its
    // back, or its front, as a whole. Its face normal is then its area normal, on the side the eye sees.
    if (cPoints == 4)
    {
        // The eye sees a quad as the sum of its two triangles from the first point, each weighed by eye
        // distances: when the second faces as the first three points do, so does the whole.
        const CvxVector3D c = EyeOf(pVertices[paiVertices[2]]), d = EyeOf(pVertices[paiVertices[3]]);
        if (((EyeOf(pVertices[paiVertices[0]]) - c) % (d - c) * c > 0.0f ? 1 : 0) == fFront)
            return;
    }
    const double fArea = SeenArea(cPoints, paiVertices, pVertices);
    const int32_t fFrontAsSeen = fArea > 0.0 ? 1 : 0;
    if (fArea == 0.0 || fFrontAsSeen == fFront)
        return;
    const CvxVector3D a = EyeOf(pVertices[paiVertices[0]]);
    CvxVector3D vecArea = AreaNormal(cPoints, paiVertices, pVertices);
    if (!(vecArea * vecArea > 0.0f))
        vecArea = -vecNormal;
    else if ((vecArea * a > 0.0f ? 1 : 0) != fFrontAsSeen)
        vecArea = -vecArea;
    vecNormal = vecArea;
    fFront = fFrontAsSeen;
}

const CvxVector3D& CvxFacingStage::FaceNormal() noexcept
{
    if (!m_fUnit)
    {
        m_vecNormal /= m_vecNormal.Magnitude();
        m_fUnit = true;
    }
    return m_vecNormal;
}

} // namespace Quillomere
