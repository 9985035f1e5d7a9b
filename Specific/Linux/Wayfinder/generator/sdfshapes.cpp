// Signed distances of the generator's shapes.
#include "Wayfinder/generator/sdfshapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Quillomere::BitmapGen
{
namespace
{

SvxVec operator-(SvxVec a, SvxVec b)
{
    return {a.x - b.x, a.y - b.y};
}

double Dot(SvxVec a, SvxVec b)
{
    return a.x * b.x + a.y * b.y;
}

double Length(SvxVec a)
{
    return std::sqrt(Dot(a, a));
}

double SegmentDistance(SvxVec p, SvxVec a, SvxVec b)
{
    const SvxVec pa = p - a, ba = b - a;
    const double dd = Dot(ba, ba);
    const double h = dd > 0 ? std::clamp(Dot(pa, ba) / dd, 0.0, 1.0) : 0.0;
    return Length({pa.x - ba.x * h, pa.y - ba.y * h});
}

double Cross(SvxVec a, SvxVec b)
{
    return a.x * b.y - a.y * b.x;
}

} // namespace

void CvxShape::AddCapsule(SvxVec a, SvxVec b, double dRadius)
{
    m_aPrimitives.push_back({EvxKind::Capsule, a, b, {}, dRadius});
}

void CvxShape::AddDisc(SvxVec c, double dRadius)
{
    m_aPrimitives.push_back({EvxKind::Disc, c, {}, {}, dRadius});
}

void CvxShape::AddRing(SvxVec c, double dRadius, double dHalfWidth)
{
    m_aPrimitives.push_back({EvxKind::Ring, c, {}, {}, dRadius, dHalfWidth});
}

void CvxShape::AddArc(SvxVec c, double dRadius, double dHalfWidth, double a0, double a1)
{
    m_aPrimitives.push_back({EvxKind::Arc, c, {}, {}, dRadius, dHalfWidth, a0, a1});
}

void CvxShape::AddTriangle(SvxVec a, SvxVec b, SvxVec c)
{
    m_aPrimitives.push_back({EvxKind::Triangle, a, b, c});
}

void CvxShape::AddRoundRect(double left, double top, double right, double bottom, double dRadius)
{
    m_aPrimitives.push_back({EvxKind::RoundRect, {left, top}, {right, bottom}, {}, dRadius});
}

void CvxShape::SetOffset(SvxVec offset, double dGrow)
{
    m_offset = offset;
    m_dGrow = dGrow;
}

double CvxShape::DistanceTo(const SvxPrimitive& s, SvxVec p)
{
    switch (s.eKind)
    {
    case EvxKind::Capsule:
        return SegmentDistance(p, s.a, s.b) - s.d0;
    case EvxKind::Disc:
        return Length(p - s.a) - s.d0;
    case EvxKind::Ring:
        return std::abs(Length(p - s.a) - s.d0) - s.d1;
    case EvxKind::Arc:
    {
        const SvxVec v = p - s.a;
        double a = std::atan2(-v.y, v.x);
        while (a < s.d2)
            a += 2 * std::numbers::pi;
        if (a <= s.d3)
            return std::abs(Length(v) - s.d0) - s.d1;
        const SvxVec e0{s.a.x + s.d0 * std::cos(s.d2), s.a.y - s.d0 * std::sin(s.d2)};
        const SvxVec e1{s.a.x + s.d0 * std::cos(s.d3), s.a.y - s.d0 * std::sin(s.d3)};
        return std::min(Length(p - e0), Length(p - e1)) - s.d1;
    }
    case EvxKind::Triangle:
    {
        const double d = std::min(
            {SegmentDistance(p, s.a, s.b), SegmentDistance(p, s.b, s.c), SegmentDistance(p, s.c, s.a)});
        const double c0 = Cross(s.b - s.a, p - s.a), c1 = Cross(s.c - s.b, p - s.b),
                     c2 = Cross(s.a - s.c, p - s.c);
        const bool fInside = (c0 >= 0 && c1 >= 0 && c2 >= 0) || (c0 <= 0 && c1 <= 0 && c2 <= 0);
        return fInside ? -d : d;
    }
    case EvxKind::RoundRect:
    {
        const double cx = (s.a.x + s.b.x) / 2, cy = (s.a.y + s.b.y) / 2;
        const double hx = (s.b.x - s.a.x) / 2 - s.d0, hy = (s.b.y - s.a.y) / 2 - s.d0;
        const double qx = std::abs(p.x - cx) - hx, qy = std::abs(p.y - cy) - hy;
        return Length({std::max(qx, 0.0), std::max(qy, 0.0)}) + std::min(std::max(qx, qy), 0.0) - s.d0;
    }
    }
    return std::numeric_limits<double>::infinity();
}

double CvxShape::Distance(SvxVec p) const
{
    const SvxVec q = p - m_offset;
    double d = std::numeric_limits<double>::infinity();
    for (const SvxPrimitive& primitive : m_aPrimitives)
        d = std::min(d, DistanceTo(primitive, q));
    return d - m_dGrow;
}

double Coverage(double dDistance)
{
    return std::clamp(0.5 - dDistance / kRimWidth, 0.0, 1.0);
}

} // namespace Quillomere::BitmapGen
