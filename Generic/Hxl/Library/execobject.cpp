// The handle operations shared by every object type.
#include "Hxl/Library/execobject.h"

namespace Quillomere
{

namespace HxlLibrary
{

int32_t CheckedCount(CvxExecutorState* pState, int32_t cElements, int32_t cMax, const char* pszFamily)
{
    if (cElements < 0 || cElements > cMax)
        Fail(pState, evxExecArrayBounds, __LINE__, pszFamily);
    return cElements;
}

void StoreNew(CvxExecutorState* pState, uint32_t uReference, CvxObject* pObject)
{
    CvxObjectHandleBase h(pObject);
    if (uReference != 0)
        pState->SetReferencedHandle(uReference, h);
}

void LoadHandle(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const uint32_t uReference = args.Reference();
    CvxObjectHandleBase h;
    if (uReference != 0)
        h = pState->GetReferencedHandle(uReference);
    pState->PushObjectHandle(h);
}

namespace
{

// A new handle to a copy of the object when it is a V.
template <class V>
bool CopyOf(CvxObject* pObject, CvxObjectHandleBase& hCopy)
{
    const auto* pValue = dynamic_cast<const V*>(pObject);
    if (pValue == nullptr)
        return false;
    hCopy = CvxObjectHandleBase(static_cast<CvxObject*>(new V(*pValue)));
    return true;
}

// A copy of the value object when anything besides the call still holds it (the variable it was read from,
// a constant): strings, vectors, matrices and colours are values, and a variable given one must own it, or a
// change through one variable would show through the other. A value that only the call holds (a result just
// made) is taken as it is; lists, arrays and structs are shared by design.
CvxObjectHandleBase OwnValue(const CvxObjectHandleBase& hValue)
{
    if (CvxObjectHandleBase::ReferenceCount(hValue.Get()) <= 1)
        return hValue;
    CvxObject* pObject = hValue.GetPointer();
    CvxObjectHandleBase hCopy;
    if (CopyOf<CvxObjectString>(pObject, hCopy) || CopyOf<CvxObjectVector>(pObject, hCopy) ||
        CopyOf<CvxObjectVector2D>(pObject, hCopy) || CopyOf<CvxObjectMatrix>(pObject, hCopy) ||
        CopyOf<CvxObjectColor>(pObject, hCopy))
        return hCopy;
    return hValue;
}

// The value argument's handle (or its own copy) stored into the referenced variable (its reference passes to
// the variable); error 8 for a null reference. The slot references the value before it lets its old handle
// go, and a variable assigned its own value keeps it; a variable being initialised holds nothing yet,
// whatever its bytes.
uint32_t StoreArgument(CvxExecutorState* pState, bool fInitialises)
{
    CvxLibraryArguments args(pState, 8);
    const uint32_t uReference = args.Reference();
    const CvxObjectHandleBase hArgument = args.Handle();
    if (uReference == 0)
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyObject);
    const bool fSame = !fInitialises && pState->GetReferencedHandle(uReference) == hArgument;
    pState->SetReferencedHandle(uReference, fSame ? hArgument : OwnValue(hArgument));
    return uReference;
}

} // namespace

void AssignHandle(CvxExecutorState* pState)
{
    pState->PushReference(StoreArgument(pState, false));
}

void InitialiseHandle(CvxExecutorState* pState)
{
    StoreArgument(pState, true);
}

void DestroyHandle(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const uint32_t uReference = args.Reference();
    if (uReference != 0)
        pState->SetReferencedHandle(uReference, CvxObjectHandleBase());
}

void DropHandle(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const CvxObjectHandleBase hDropped = args.Handle();
}

void ConstructArrayObject(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const uint32_t uReference = args.Reference();
    const int32_t cElements = CheckedCount(pState, args.Int(), kMaxElements, kFamilyObject);
    auto* pArray = new CvxObjectDynArray<CvxObjectHandleBase>();
    CvxObjectHandleBase hArray(static_cast<CvxObject*>(pArray));
    pArray->SetCount(cElements);
    if (uReference != 0)
        pState->SetReferencedHandle(uReference, hArray);
}

void ConstructStructObject(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const uint32_t uReference = args.Reference();
    const int32_t cBytes = CheckedCount(pState, args.Int(), kMaxStructBytes, kFamilyObject);
    StoreNew(pState, uReference, new CvxObjectProgramStruct(cBytes));
}

} // namespace HxlLibrary

} // namespace Quillomere
