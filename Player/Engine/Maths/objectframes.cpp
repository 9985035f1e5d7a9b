// Conversions between an object's coordinates and the world's through the chain of its ancestors, and the
// rotation that chain accumulates.
#include "Engine/Maths/objectframes.h"

namespace Quillomere
{
namespace
{

// Coordinates wrap in 32 bits, as the engine's do.
int32_t Added(int32_t a, int32_t b) noexcept
{
    // The sum is formed as unsigned because overflow of a signed addition is undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t Subtracted(int32_t a, int32_t b) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

void Move(Point3& p, const Point3& by) noexcept
{
    p = {Added(p.x, by.x), Added(p.y, by.y), Added(p.z, by.z)};
}

void MoveBack(Point3& p, const Point3& by) noexcept
{
    p = {Subtracted(p.x, by.x), Subtracted(p.y, by.y), Subtracted(p.z, by.z)};
}

bool HasAngle(const AngleTriple& angles) noexcept
{
    // The OR is zero only when all three angles are, which lets callers skip building a matrix
    // that would turn nothing.
    return (angles.a | angles.b | angles.c) != 0;
}

// Turns p about pivot by the matrix and code.
void TurnAbout(Point3& p, const Point3& pivot, const Matrix3& m, RightAngleCode code) noexcept
{
    // Shifting the pivot to the origin first keeps it fixed under the turn; the last step puts it
    // back.
    MoveBack(p, pivot);
    TransformPoint(p, m, code);
    Move(p, pivot);
}

} // namespace

AngleTriple ObjectToWorld(Point3& p, std::span<const ObjectFrame> chain, uint8_t lockFlags) noexcept
{
    AngleTriple sum;
    if (chain.empty())
    {
        p = {};
        return sum;
    }
    for (size_t i = 0; i < chain.size(); ++i)
    {
        const ObjectFrame& frame = chain[i];
        AngleTriple angles = frame.angles;
        // Locks change the rotation of the first object alone; its ancestors turn the point by
        // their full angles.
        if (i == 0)
        {
            if ((lockFlags & kLockAngleA) != 0)
                angles.a = 0;
            if ((lockFlags & kLockAngleB) != 0)
                angles.b = 0;
            if ((lockFlags & kLockAngleC) != 0)
                angles.c = 0;
        }
        // This tests the angles after locking, so an object whose only angle is locked is just
        // moved.
        if (HasAngle(angles))
        {
            Matrix3 m;
            const RightAngleCode code = MatFromAnglesInv(angles.a, angles.b, angles.c, m);
            TurnAbout(p, frame.pivot, m, code);
        }
        // The position is given in the parent's coordinates, so it is added after the turn, and p
        // is then ready for the next frame.
        Move(p, frame.position);
        // The sums take the frame's own angles, and a locked axis stays 0 for the whole chain.
        // They wrap at a full turn: 0x3000 and 0xE000 add up to 0x1000, returned negated as
        // 0xF000.
        if ((lockFlags & kLockAngleA) == 0)
            sum.a = static_cast<BinaryAngle>(sum.a + frame.angles.a);
        if ((lockFlags & kLockAngleB) == 0)
            sum.b = static_cast<BinaryAngle>(sum.b + frame.angles.b);
        if ((lockFlags & kLockAngleC) == 0)
            sum.c = static_cast<BinaryAngle>(sum.c + frame.angles.c);
    }
    return {static_cast<BinaryAngle>(0u - sum.a), static_cast<BinaryAngle>(0u - sum.b),
            static_cast<BinaryAngle>(0u - sum.c)};
}

void WorldToObject(Point3& p, std::span<const ObjectFrame> chain) noexcept
{
    // The index is tested before it is decremented, so the unsigned counter ends cleanly at 0 and
    // an empty chain never enters the loop.
    for (size_t i = chain.size(); i-- > 0;)
    {
        const ObjectFrame& frame = chain[i];
        // ObjectToWorld turns and then moves, so the move has to be undone first.
        MoveBack(p, frame.position);
        if (HasAngle(frame.angles))
        {
            Matrix3 m;
            // The inverse of Ry(b) Rx(a) Rz(c) is Rz(-c) Rx(-a) Ry(-b), which is the product order
            // of MatFromAngles. MatFromAnglesInv with negated angles would not undo the turn.
            const RightAngleCode code = MatFromAngles(static_cast<BinaryAngle>(0u - frame.angles.a),
                                                      static_cast<BinaryAngle>(0u - frame.angles.b),
                                                      static_cast<BinaryAngle>(0u - frame.angles.c), m);
            TurnAbout(p, frame.pivot, m, code);
        }
    }
}

Matrix3 ChainRotation(std::span<const ObjectFrame> chain) noexcept
{
    Matrix3 accumulated = kIdentityMatrix;
    for (const ObjectFrame& frame : chain)
    {
        if (!HasAngle(frame.angles))
            continue;
        Matrix3 m;
        MatFromAnglesInv(frame.angles.a, frame.angles.b, frame.angles.c, m);
        // Each ancestor multiplies from the left because its turn acts after those below it.
        // Writing over an input works since MatMul3 finishes its product before storing it.
        MatMul3(m, accumulated, accumulated);
    }
    return accumulated;
}

AngleTriple ObjectWorldAngles(std::span<const ObjectFrame> chain) noexcept
{
    // The result can differ from the placement angles of a lone object: with a at 0x4000, b at
    // 0x3000 and c at 0x1000, c comes back as 0 and b as about 0x2000.
    return AnglesFromMatrix(ChainRotation(chain));
}

AngleTriple CombineObjectRotation(const AngleTriple& angles, std::span<const ObjectFrame> chain) noexcept
{
    Matrix3 own, combined;
    MatFromAnglesInv(angles.a, angles.b, angles.c, own);
    // The given rotation stands on the right, so it acts first, in the object's own frame. For an
    // empty chain the left factor is the identity.
    MatMul3(ChainRotation(chain), own, combined);
    return AnglesFromMatrix(combined);
}

} // namespace Quillomere
