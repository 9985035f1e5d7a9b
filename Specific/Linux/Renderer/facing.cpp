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
