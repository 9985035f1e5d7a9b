// How the object functions of RXL reach world objects: object arguments looked up through the link, head and
// sub-record bytes reached only through the interpreter's checked access, tree links by number, and the
// conversion of points from an object's coordinates to the world's along its chain of ancestors.
#pragma once

#include "Engine/Maths/matrix3.h"
#include "Engine/Maths/transform.h"
#include "Engine/arena.h"
#include "Rxl/values.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Quillomere
{

class RxlInterpreter;

namespace RxlObjects
{
inline constexpr uint32_t kHeadBytes = 68;
inline constexpr uint32_t kHeadFirstChild = 8;
inline constexpr uint32_t kHeadNextSibling = 12;
inline constexpr uint32_t kHeadParent = 16;
inline constexpr uint32_t kHeadSize = 26;
inline constexpr uint32_t kHeadPosition = 38;
inline constexpr uint32_t kHeadLayer = 56;
inline constexpr uint32_t kHeadFlags = 58;
inline constexpr uint32_t kHeadState = 62;
inline constexpr uint32_t kHeadTrigger = 66;
inline constexpr int kPlacement = 3;
// The type bits of field references: assignable (a reference) or readable only (a plain address).
inline constexpr int16_t kRw = 0x60;
inline constexpr int16_t kRo = 0x40;
inline constexpr int kMotion = 22;

// Pops an object argument (type 1, else status -8): its number when the world holds it, else -1.
int32_t PopObject(RxlInterpreter& rxl) noexcept;
// The object's number when it is in the world, else -1.
int32_t Valid(RxlInterpreter& rxl, int32_t object) noexcept;
// cb bytes of sub-record k (0: the head) of an object, or null when the object, the record or the bytes
// are not there.
uint8_t* Record(RxlInterpreter& rxl, int32_t object, int k, uint32_t cb) noexcept;
EAddr RecordAddress(RxlInterpreter& rxl, int32_t object, int k, uint32_t cb) noexcept;
uint8_t* Head(RxlInterpreter& rxl, int32_t object) noexcept;
// Tree links by number: -1 when there is none.
int32_t Parent(RxlInterpreter& rxl, int32_t object) noexcept;
int32_t FirstChild(RxlInterpreter& rxl, int32_t object) noexcept;
int32_t NextSibling(RxlInterpreter& rxl, int32_t object) noexcept;
// Converts p from the object's coordinates to the world's; returns per axis minus the sum of the rotations
// of the object and its ancestors. A missing object gives (0, 0, 0) and angles 0.
AngleTriple ToWorld(RxlInterpreter& rxl, int32_t object, Point3& p, uint8_t lockFlags = 0) noexcept;
// Converts the world point p into the object's coordinates (a missing object leaves it as it is).
void ToObject(RxlInterpreter& rxl, int32_t object, Point3& p) noexcept;
// The object's own placement angles (0 without a placement record).
AngleTriple OwnAngles(RxlInterpreter& rxl, int32_t object) noexcept;
// The point distances and directions start from, in object coordinates: the placement record's centre of
// rotation, else half the size, else 0.
Point3 ReferencePoint(RxlInterpreter& rxl, int32_t object) noexcept;
// An angle as programs see it: the signed binary angle times 360, fixed degrees.
constexpr int32_t FixedDegrees(uint16_t angle) noexcept
{
    return static_cast<int16_t>(angle) * 360;
}
// Pushes an address of the given type to the field at offset of sub-record k, or the null address of that
// type when the object, the record or the field's bytes are not there.
void PushField(RxlInterpreter& rxl, int32_t object, int k, uint32_t offset, int16_t type) noexcept;
// Whether programs may change the object's position: flags bit 0x20000000, or sub-record 21 or a motion
// record.
bool PositionAssignable(RxlInterpreter& rxl, int32_t object) noexcept;
// Stores a value through a reference argument by the ordinary assignment (nothing through a null one).
void StoreThrough(RxlInterpreter& rxl, RxlValue ref, int16_t type, int32_t value) noexcept;
// Pushes an object result: the number, or 0 when there is none.
void PushObject(RxlInterpreter& rxl, int32_t object) noexcept;
// Pops n reference arguments (the last first) into refs[0..n) in argument order; false, with status -8 when
// one is not assignable (type bits 0x60), or when the program has failed already.
bool PopReferences(RxlInterpreter& rxl, RxlValue* refs, size_t n) noexcept;
template <size_t N>
bool PopReferences(RxlInterpreter& rxl, std::array<RxlValue, N>& refs) noexcept
{
    return PopReferences(rxl, refs.data(), N);
}
// The object's rotation in world terms, accumulated through its parents (0 for a missing object).
AngleTriple WorldAngles(RxlInterpreter& rxl, int32_t object) noexcept;
// Angles given in the object's frame carried into the world's through the object's chain.
AngleTriple CombineRotation(RxlInterpreter& rxl, int32_t object, const AngleTriple& angles) noexcept;
} // namespace RxlObjects

} // namespace Quillomere
