// The object-handle table: reference-counted integer handles to shared objects, and the shared value classes.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/color.h"
#include "Core/base/matrix.h"
#include "Core/base/object.h"
#include "Core/base/ustring.h"
#include "Core/base/vector.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <typeinfo>
#include <utility>

namespace Quillomere
{

// One slot of the table. In use: the object (which may be null) and a count of at least 1. Free: no object,
// count 0, and the number of the next free slot (0 ends the free list). The link has its own field so that a
// free slot can never be mistaken for one that holds an object. A world of large meshes holds a slot per
// point, so the link and the pin share one 32-bit word: a slot is 16 bytes. Slot numbers are positive 32-bit
// numbers, which 31 bits hold.
struct SvxObjectHandleStorage
{
    CvxObject* m_pObject;
    int32_t m_cReferences;
    uint32_t m_iNextFree : 31;
    // Releases never delete a pinned object: see CvxObjectHandleBase::Pin.
    uint32_t m_fPinned : 1 = 0;
};
static_assert(sizeof(SvxObjectHandleStorage) == 16, "a slot is a pointer and two 32-bit words");

// A handle is one int: a slot number of the process-wide table. Copying a handle adds a reference, destroying
// it drops one, and the object is deleted (through its virtual destructor) when the last reference goes.
// Handle 0 is the null handle. The table has one re-entrant lock, so handles may be copied and released from
// any thread; a single handle variable, like any other variable, belongs to one thread at a time.
//
// Every number is checked against the table: a number beyond it or naming a free slot names no object, and
// copying or releasing such a number changes nothing.
class CvxObjectHandleBase
{
public:
    CvxObjectHandleBase() noexcept : m_iHandle(0) {}
    // A new slot with one reference. Should the table be unable to grow, the object is deleted and the
    // exception passed on, so that the object is never lost.
    explicit CvxObjectHandleBase(CvxObject* pObject);
    // Takes the number without adding a reference: the caller hands over a reference it owns.
    explicit CvxObjectHandleBase(int32_t iHandle) noexcept : m_iHandle(iHandle) {}
    // The same number with one more reference; a copy of a number that names nothing live is the null handle.
    CvxObjectHandleBase(const CvxObjectHandleBase& h);
    // Moves the reference: the source becomes the null handle and the count does not change.
    CvxObjectHandleBase(CvxObjectHandleBase&& h) noexcept : m_iHandle(h.Release()) {}
    ~CvxObjectHandleBase()
    {
        if (m_iHandle != 0)
            DestroyHandle(m_iHandle);
    }

    CvxObjectHandleBase& operator=(const CvxObjectHandleBase& h)
    {
        Reset(h);
        return *this;
    }
    CvxObjectHandleBase& operator=(CvxObjectHandleBase&& h) noexcept;

    bool operator==(const CvxObjectHandleBase& h) const noexcept { return m_iHandle == h.m_iHandle; }

    int32_t Get() const noexcept { return m_iHandle; }
    // Pins the object the number names: a release that would drop its last reference leaves it one, so code
    // that hands on a number it holds no reference to (compiled code can push any int) cannot free an object
    // its owner still uses. The owner unpins it before dropping its own handle.
    static void Pin(int32_t iHandle);
    static void Unpin(int32_t iHandle);
    // Gives up the number without dropping its reference, which the caller now owns; the handle becomes 0.
    int32_t Release() noexcept { return std::exchange(m_iHandle, 0); }
    // The object of the handle's slot: null for handle 0, a free slot or a number beyond the table. The
    // caller keeps the object alive by holding the handle; the pointer is read under the lock and returned
    // after it.
    CvxObject* GetPointer() const;
    // The objects of a run of handles, each as GetPointer gives it, read under one taking of the lock: the
    // elements of an array are read together, not each at the price of the lock.
    static void GetPointers(const CvxObjectHandleBase* pHandles, int32_t cHandles, CvxObject** apObjects);

    // Drops the old reference, then takes the number without adding one.
    void Reset(int32_t iHandle);
    // Drops the old reference, then puts the object into a new slot. The object the handle already names is
    // kept as it is.
    void Reset(CvxObject* pObject);
    // References the other number before dropping the old one, so that assigning a handle to itself, or to a
    // handle that only the old object holds, keeps the object.
    void Reset(const CvxObjectHandleBase& h);

    // Another reference of the handle a slot that other threads may assign holds: the slot is read and the
    // reference added under the table's lock, which an assignment holds while it swaps the number and
    // releases the old one, so the copy names the old or the new object, never a released one.
    static CvxObjectHandleBase Share(const CvxObjectHandleBase& hSlot);

    // For a copy of this handle that was made bit by bit (an executor stack slot): one reference more or less
    // for the same number.
    void RegisterAdditionalCopy();
    void RemoveAdditionalCopy();

    // Makes slot 0 exist as {null, 0}; run once at core start-up. The table also works without it.
    static void Initialise();
    // Deletes the objects of every slot in use and empties the table. Handles that still exist afterwards
    // must not be used.
    static void DestroyAllHandles();

    // The reference count of a slot: 0 for a free slot, handle 0 or a number beyond the table. For checks and
    // diagnostics: the count may change as soon as the lock is left.
    static int32_t ReferenceCount(int32_t iHandle);
    // The number of slots the table has handed out or kept, slot 0 included: the next slot never used.
    static int32_t NumSlots();

protected:
    // The table operations; each takes the lock for itself (it is re-entrant, so callers may hold it too).
    static int32_t AssignNewHandle(CvxObject* pObject);
    static void DestroyHandle(int32_t iHandle);
    // One more reference to a slot in use; returns the number, or 0 when it names nothing live.
    static int32_t ReferenceHandle(int32_t iHandle);

private:
    int32_t m_iHandle;
};

static_assert(sizeof(CvxObjectHandleBase) == 4,
              "a handle is one 32-bit number: stack slots hold it bit by bit");

// A handle that knows the class of its object. A slot whose object is of another class reads as null, since a
// number may come from a script's stack.
template <class T>
class CvxObjectHandle : public CvxObjectHandleBase
{
public:
    CvxObjectHandle() noexcept = default;
    explicit CvxObjectHandle(T* pObject) : CvxObjectHandleBase(static_cast<CvxObject*>(pObject)) {}
    explicit CvxObjectHandle(int32_t iHandle) noexcept : CvxObjectHandleBase(iHandle) {}
    // Another reference to the slot of an untyped handle.
    explicit CvxObjectHandle(const CvxObjectHandleBase& h) : CvxObjectHandleBase(h) {}
    CvxObjectHandle(const CvxObjectHandle&) = default;
    CvxObjectHandle(CvxObjectHandle&&) noexcept = default;
    CvxObjectHandle& operator=(const CvxObjectHandle&) = default;
    CvxObjectHandle& operator=(CvxObjectHandle&&) noexcept = default;
    ~CvxObjectHandle() = default;

    T* GetPointer() const
    {
        CvxObject* p = CvxObjectHandleBase::GetPointer();
        // Nearly every object is of exactly the class asked for, and the cast's walk of the class hierarchy
        // cost more than the table look-up: the same type information is the quick answer, the cast the
        // general one.
        if (p != nullptr && &typeid(*p) == &typeid(T))
            return static_cast<T*>(p);
        return dynamic_cast<T*>(p);
    }
    // The objects of a run of handles of this class, as GetPointer gives each, under one taking of the lock.
    static void GetPointers(const CvxObjectHandle* pHandles, int32_t cHandles, T** apObjects)
    {
        static_assert(sizeof(CvxObjectHandle) == sizeof(CvxObjectHandleBase));
        auto** ap = reinterpret_cast<CvxObject**>(apObjects);
        CvxObjectHandleBase::GetPointers(pHandles, cHandles, ap);
        for (int32_t i = 0; i < cHandles; ++i)
        {
            CvxObject* p = ap[i];
            apObjects[i] =
                p != nullptr && &typeid(*p) == &typeid(T) ? static_cast<T*>(p) : dynamic_cast<T*>(p);
        }
    }
};

// The shared values: each is a CvxObject first and its value second, and adds only element references.

class CvxObjectString : public CvxObject, public CvxString
{
public:
    CvxObjectString() = default;
    explicit CvxObjectString(const CvxConstantString& s) : CvxString(s) {}
    explicit CvxObjectString(CvxString&& s) noexcept : CvxString(std::move(s)) {}
    CvxObjectString(const CvxConstantString& s, int32_t iFirst, int32_t iLast) : CvxString(s, iFirst, iLast)
    {
    }
    explicit CvxObjectString(const char16_t* pText) : CvxString(pText) {}
    explicit CvxObjectString(const char* pText) : CvxString(pText) {}
    explicit CvxObjectString(const unsigned char* pText) : CvxString(pText) {}
    CvxObjectString(int32_t iValue, EvxBase base) : CvxString(iValue, base) {}
    explicit CvxObjectString(float f) : CvxString(f) {}
    CvxObjectString(const CvxObjectString&) = default;
    CvxObjectString& operator=(const CvxObjectString&) = default;
    using CvxString::operator=;
    ~CvxObjectString() override;
};

class CvxObjectVector2D : public CvxObject, public CvxVector2D
{
public:
    CvxObjectVector2D() = default;
    explicit CvxObjectVector2D(const CvxVector2D& v) : CvxVector2D(v) {}
    // x and y of the vector.
    explicit CvxObjectVector2D(const CvxVector3D& v) : CvxVector2D(v) {}
    CvxObjectVector2D(float x, float y) : CvxVector2D(x, y) {}
    CvxObjectVector2D(const CvxObjectVector2D&) = default;
    CvxObjectVector2D& operator=(const CvxObjectVector2D&) = default;
    using CvxVector2D::operator=;
    ~CvxObjectVector2D() override;

    float& RefX() { return m_x; }
    float& RefY() { return m_y; }
};

class CvxObjectVector : public CvxObject, public CvxVector3D
{
public:
    CvxObjectVector() = default;
    explicit CvxObjectVector(const CvxVector3D& v) : CvxVector3D(v) {}
    // The point the homogeneous vector stands for.
    explicit CvxObjectVector(const CvxVector4D& v) : CvxVector3D(v) {}
    CvxObjectVector(float x, float y, float z) : CvxVector3D(x, y, z) {}
    CvxObjectVector(const CvxObjectVector&) = default;
    CvxObjectVector& operator=(const CvxObjectVector&) = default;
    using CvxVector3D::operator=;
    ~CvxObjectVector() override;

    float& RefX() { return m_x; }
    float& RefY() { return m_y; }
    float& RefZ() { return m_z; }
};

// RefElement (row, column) and RefType come with the matrix itself.
class CvxObjectMatrix : public CvxObject, public CvxMatrix
{
public:
    // The identity, with valid elements.
    CvxObjectMatrix() : CvxMatrix(evxMatrixIdent) {}
    explicit CvxObjectMatrix(const CvxMatrix& m) : CvxMatrix(m) {}
    CvxObjectMatrix(float sx, float sy, float sz) : CvxMatrix(sx, sy, sz) {}
    explicit CvxObjectMatrix(const CvxVector3D& vTranslation) : CvxMatrix(vTranslation) {}
    CvxObjectMatrix(float x, float y, float z, EvxRotOrder order) : CvxMatrix(x, y, z, order) {}
    CvxObjectMatrix(float fAngle, const CvxVector3D& vAxis) : CvxMatrix(fAngle, vAxis) {}
    CvxObjectMatrix(const CvxObjectMatrix&) = default;
    CvxObjectMatrix& operator=(const CvxObjectMatrix&) = default;
    using CvxMatrix::operator=;
    ~CvxObjectMatrix() override;
};

class CvxObjectColor : public CvxObject, public CvxTransparentColor
{
public:
    CvxObjectColor() = default;
    explicit CvxObjectColor(const CvxTransparentColor& c) : CvxTransparentColor(c) {}
    // Opaque.
    explicit CvxObjectColor(const CvxColor& c) : CvxTransparentColor(c) {}
    CvxObjectColor(float r, float g, float b, float a) : CvxTransparentColor(r, g, b, a) {}
    // 0xRRGGBBAA.
    explicit CvxObjectColor(uint32_t uPacked) : CvxTransparentColor(uPacked) {}
    CvxObjectColor(const CvxObjectColor&) = default;
    CvxObjectColor& operator=(const CvxObjectColor&) = default;
    using CvxTransparentColor::operator=;
    ~CvxObjectColor() override;

    float& RefR() { return m_r; }
    float& RefG() { return m_g; }
    float& RefB() { return m_b; }
    float& RefA() { return m_a; }
};

// A shared array. An array of handles holds one reference per element: the array copies its elements by
// assignment when it changes blocks, which references the new copies, and deleting the old block drops the
// old ones; deleting the array releases every element, taking the table's lock again inside the outer
// release.
template <class T>
class CvxObjectDynArray : public CvxObject, public CvxContiguousArray<T>
{
public:
    CvxObjectDynArray() = default;
    CvxObjectDynArray(const CvxObjectDynArray&) = default;
    CvxObjectDynArray& operator=(const CvxObjectDynArray&) = default;
    ~CvxObjectDynArray() override = default;
};

// A boxed block of bytes, zero-filled when it is made: a plain structure kept by handle. The block comes from
// operator new, so it is aligned for any fundamental type.
class CvxObjectStructBase : public CvxObject
{
public:
    explicit CvxObjectStructBase(int32_t cSize);
    CvxObjectStructBase(const CvxObjectStructBase&) = delete;
    CvxObjectStructBase& operator=(const CvxObjectStructBase&) = delete;
    ~CvxObjectStructBase() override;

    void* Data() noexcept { return m_pData; }
    const void* Data() const noexcept { return m_pData; }
    int32_t Size() const noexcept { return m_cSize; }

private:
    unsigned char* m_pData;
    int32_t m_cSize;
};

// One structure of type T in a boxed block. T is constructed in the zero-filled block and destroyed with the
// object, so a structure that holds handles keeps its references; a copy copies T member by member.
template <class T>
class CvxObjectStruct : public CvxObjectStructBase
{
    static_assert(alignof(T) <= alignof(std::max_align_t), "the block is aligned for fundamental types only");

public:
    CvxObjectStruct() : CvxObjectStructBase(static_cast<int32_t>(sizeof(T))) { new (Data()) T(); }
    explicit CvxObjectStruct(const T& t) : CvxObjectStructBase(static_cast<int32_t>(sizeof(T)))
    {
        new (Data()) T(t);
    }
    CvxObjectStruct(const CvxObjectStruct& o) : CvxObjectStruct(o.Value()) {}
    CvxObjectStruct& operator=(const CvxObjectStruct&) = delete;
    ~CvxObjectStruct() override { Value().~T(); }

    T& Value() noexcept { return *static_cast<T*>(Data()); }
    const T& Value() const noexcept { return *static_cast<const T*>(Data()); }
};

} // namespace Quillomere
