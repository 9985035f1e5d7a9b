// Point transforms by rotation matrices, exact to 48 bits for world points and in 16 bits for view-space
// vertices, with the shortcut for whole quarter turns, and the outcodes of vertices against the view pyramid.
#include "Engine/Maths/transform.h"

#include <array>

namespace Quillomere
{
namespace
{

// A coordinate of the turned point as the coordinate of the original it comes from, perhaps negated.
struct SourceAxis
{
    uint8_t axis = 0;
    bool bNegated = false;
};

constexpr SourceAxis Negated(SourceAxis s) noexcept
{
    return {s.axis, !s.bNegated};
}

// One elementary rotation by q quarter turns of the pair (u, v) in the plane it turns: one quarter makes it
// (v, -u), two (-u, -v), three (-v, u).
constexpr void TurnPair(SourceAxis& u, SourceAxis& v, unsigned q) noexcept
{
    const SourceAxis u0 = u, v0 = v;
    switch (q & 3)
    {
    case 1:
        u = v0;
        v = Negated(u0);
        break;
    case 2:
        u = Negated(u0);
        v = Negated(v0);
        break;
    case 3:
        u = Negated(v0);
        v = u0;
        break;
    default:
        break;
    }
}

// Where each coordinate comes from after a code's quarter turns, applied in the order its matrix applies
// them: a MatFromAnglesInv matrix (Ry Rx Rz) turns about z first, then x, then y; a MatFromAngles matrix
// (Rz Rx Ry) about y, x, then z.
struct QuarterTurns
{
    SourceAxis to[3];
};

constexpr QuarterTurns TurnsOfCode(unsigned code) noexcept
{
    SourceAxis x{0, false}, y{1, false}, z{2, false};
    const unsigned qa = (code >> 4) & 3, qb = (code >> 2) & 3, qc = code & 3;
    if ((code & kInverseOrder) != 0)
    {
        TurnPair(x, y, qc);
        TurnPair(y, z, qa);
        TurnPair(x, z, qb);
    }
    else
    {
        TurnPair(x, z, qb);
        TurnPair(y, z, qa);
        TurnPair(x, y, qc);
    }
    return {{x, y, z}};
}

// One entry per code 0x00..0x7F: the point is turned by three picks and sign changes instead of three swaps.
constexpr std::array<QuarterTurns, 128> MakeQuarterTurnTable() noexcept
{
    std::array<QuarterTurns, 128> table{};
    for (unsigned code = 0; code < 128; ++code)
        table[code] = TurnsOfCode(code);
    return table;
}

constexpr std::array<QuarterTurns, 128> kQuarterTurnTable = MakeQuarterTurnTable();

// Negation wraps at the storage width, as the matrix product's truncated result does.
template <class T>
T Picked(const T (&source)[3], SourceAxis s) noexcept
{
    const uint32_t mask = s.bNegated ? 0xFFFFFFFFu : 0u;
    return static_cast<T>((static_cast<uint32_t>(source[s.axis]) ^ mask) - mask);
}

template <class T>
void TurnByCode(T& x, T& y, T& z, RightAngleCode code) noexcept
{
    const QuarterTurns& turns = kQuarterTurnTable[code & 0x7F];
    const T source[3] = {x, y, z};
    x = Picked(source, turns.to[0]);
    y = Picked(source, turns.to[1]);
    z = Picked(source, turns.to[2]);
}

// floor((m_i0 x + m_i1 y + m_i2 z + 8192) / 16384): the products need 47 bits and their sum 49, so 64
// suffice.
int32_t RoundedRow(const Matrix3& m, int row, const Point3& p) noexcept
{
    const int64_t sum = int64_t{m(row, 0)} * p.x + int64_t{m(row, 1)} * p.y + int64_t{m(row, 2)} * p.z;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>((sum + 8192) >> 14)));
}

// The same in 32 bits (wrapping) and 16-bit storage.
int16_t ShortRow(const Matrix3& m, int row, const TransformedVertex& v) noexcept
{
    const uint32_t sum = static_cast<uint32_t>(int32_t{m(row, 0)} * v.x) +
                         static_cast<uint32_t>(int32_t{m(row, 1)} * v.y) +
                         static_cast<uint32_t>(int32_t{m(row, 2)} * v.z) + 8192u;
    return static_cast<int16_t>(static_cast<int32_t>(sum) >> 14);
}

// Each row of the matrix reads the point as it was; the quarter-turn shortcut never reads the matrix.
template <class P, class Row>
void TransformBy(P& p, const Matrix3& m, RightAngleCode code, Row row) noexcept
{
    if (code == kGeneralMatrix)
    {
        const P q = p;
        p.x = row(m, 0, q);
        p.y = row(m, 1, q);
        p.z = row(m, 2, q);
        return;
    }
    TurnByCode(p.x, p.y, p.z, code);
}

} // namespace

void TransformPoint(Point3& p, const Matrix3& m, RightAngleCode code) noexcept
{
    TransformBy(p, m, code, RoundedRow);
}

void TransformShortPoint(TransformedVertex& v, const Matrix3& m, RightAngleCode code) noexcept
{
    TransformBy(v, m, code, ShortRow);
}

uint16_t ClipOutcode(const TransformedVertex* pVertices, uint8_t* pOutcodes, int32_t n) noexcept
{
    uint8_t orCodes = 0, andCodes = 0xFF;
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t x = pVertices[i].x, y = pVertices[i].y, w = pVertices[i].depth;
        const uint8_t code =
            static_cast<uint8_t>((w < x ? kOutRight : 0) | (w < -x ? kOutLeft : 0) | (w < y ? kOutAbove : 0) |
                                 (w < -y ? kOutBelow : 0) | (w < 0 ? kOutBehind : 0));
        pOutcodes[i] = code;
        orCodes |= code;
        andCodes &= code;
    }
    return static_cast<uint16_t>(orCodes << 8 | andCodes);
}

} // namespace Quillomere
