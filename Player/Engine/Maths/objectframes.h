// Conversions between an object's coordinates and the world's through the chain of its ancestors, and the
// rotation that chain accumulates.
#pragma once

#include "Engine/Maths/transform.h"

#include <cstdint>
#include <span>

namespace Quillomere
{

// One object of a chain as the conversions use it: its placement angles and pivot (zero for an object
// without a placement record) and its position relative to its parent. A chain lists the object first,
// then its parent, and so on up to the top of its tree.
struct ObjectFrame
{
    AngleTriple angles;
    Point3 pivot;
    Point3 position;
};

// The lock flags of ObjectToWorld: each leaves one angle of the first object out of its rotation, and that
// angle of every object out of the angle sums.
enum : uint8_t
{
    kLockAngleA = 0x4,
    kLockAngleB = 0x2,
    kLockAngleC = 0x1,
    kLockAllAngles = 0x7,
};

// Converts p in place from the first object's coordinates to the world's: at each object, when it has an
// angle, p is turned about its pivot by MatFromAnglesInv of its angles, then moved by its position. Returns,
// per axis, minus the sum of the angles applied. An empty chain (an object that does not exist) gives the
// point (0, 0, 0) and angles 0.
AngleTriple ObjectToWorld(Point3& p, std::span<const ObjectFrame> chain, uint8_t lockFlags) noexcept;

// Converts the world point p in place into the first object's coordinates, undoing from the top of the tree
// down each object's position and then its rotation (MatFromAngles of the negated angles). An empty chain
// leaves p as it is.
void WorldToObject(Point3& p, std::span<const ObjectFrame> chain) noexcept;

// The rotation matrix the chain accumulates: MatFromAnglesInv of each object's angles, the top of the tree
// leftmost, so that it turns the first object's axes into the world's.
Matrix3 ChainRotation(std::span<const ObjectFrame> chain) noexcept;

// The first object's rotation in world terms: the angles of ChainRotation.
AngleTriple ObjectWorldAngles(std::span<const ObjectFrame> chain) noexcept;

// The angles of ChainRotation x MatFromAnglesInv(angles): a rotation given in the first object's frame,
// carried into the world's.
AngleTriple CombineObjectRotation(const AngleTriple& angles, std::span<const ObjectFrame> chain) noexcept;

} // namespace Quillomere
