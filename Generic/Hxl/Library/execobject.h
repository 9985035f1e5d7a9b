// The handle operations shared by every object type (load, assign, initialise, destroy, drop), the byte
// block of a program-defined struct, and the constructors of value objects, arrays and lists.
#pragma once

#include "Hxl/Library/librarynative.h"

#include "Core/base/handles.h"

#include <cstdint>

namespace Quillomere
{

namespace HxlLibrary
{

// The most elements an array or list may hold, and the most bytes a program's struct may span: a count
// from a program above it (or below 0) is error 8 rather than an allocation without bound.
inline constexpr int32_t kMaxElements = 1 << 24;
inline constexpr int32_t kMaxStructBytes = 1 << 24;

// The members of a struct a program defines, zero-filled; its bytes are reachable through references.
class CvxObjectProgramStruct : public CvxObjectStructBase, public CvxExecutorRegionObject
{
public:
    explicit CvxObjectProgramStruct(int32_t cSize) : CvxObjectStructBase(cSize) {}
    unsigned char* RegionBytes() override { return static_cast<unsigned char*>(Data()); }
    uint32_t RegionSize() const override { return static_cast<uint32_t>(Size()); }
};

// A count from a program: error 8 of the family when it is negative or above the cap.
int32_t CheckedCount(CvxExecutorState* pState, int32_t cElements, int32_t cMax, const char* pszFamily);

// A new object put into a new handle and stored into the referenced variable; a null reference stores
// nothing (the object goes again).
void StoreNew(CvxExecutorState* pState, uint32_t uReference, CvxObject* pObject);

void LoadHandle(CvxExecutorState* pState);
void AssignHandle(CvxExecutorState* pState);
void InitialiseHandle(CvxExecutorState* pState);
void DestroyHandle(CvxExecutorState* pState);
void DropHandle(CvxExecutorState* pState);
void ConstructArrayObject(CvxExecutorState* pState);
void ConstructStructObject(CvxExecutorState* pState);

// "(&S)v", "(&J)v" ...: a new default value in the variable.
template <class V>
void ConstructValue(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const uint32_t uReference = args.Reference();
    if (uReference != 0)
        StoreNew(pState, uReference, new V());
}

// "(&[S,i)v", "(&[J,i)v" ...: an array of n new default values, filled from the last element to the first; a
// count below 1 gives an empty array.
template <class V>
void ConstructValueArray(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const uint32_t uReference = args.Reference();
    const int32_t cElements = args.Int();
    if (uReference == 0)
        return;
    auto* pArray = new CvxObjectDynArray<CvxObjectHandleBase>();
    CvxObjectHandleBase hArray(static_cast<CvxObject*>(pArray));
    const int32_t n = cElements < 1 ? 0 : CheckedCount(pState, cElements, kMaxElements, kFamilyObject);
    pArray->SetCount(n);
    for (int32_t i = n - 1; i >= 0; --i)
        pArray->Data()[i].Reset(static_cast<CvxObject*>(new V()));
    pState->SetReferencedHandle(uReference, hArray);
}

// "(&[I,i)v" ...: an array of n elements of a scalar kind, zero-filled.
template <class E>
void ConstructScalarArray(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const uint32_t uReference = args.Reference();
    const int32_t cElements = args.Int();
    if (uReference == 0)
        return;
    auto* pArray = new CvxObjectDynArray<E>();
    CvxObjectHandleBase hArray(static_cast<CvxObject*>(pArray));
    const int32_t n = cElements < 1 ? 0 : CheckedCount(pState, cElements, kMaxElements, kFamilyList);
    pArray->SetCount(n);
    for (int32_t i = 0; i < n; ++i)
        pArray->Data()[i] = E{};
    pState->SetReferencedHandle(uReference, hArray);
}

// "(&!I)v" ...: a new empty list.
template <class E>
void ConstructList(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const uint32_t uReference = args.Reference();
    if (uReference != 0)
        StoreNew(pState, uReference, new CvxObjectDynArray<E>());
}

} // namespace HxlLibrary

} // namespace Quillomere
