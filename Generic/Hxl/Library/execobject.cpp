// The handle operations shared by every object type.
#include "Library/execobject.h"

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

// The value argument's handle stored into the referenced variable (its reference passes to the variable);
// error 8 for a null reference. The slot references the value before it lets its old handle go, so assigning
// a variable to itself keeps the object.
uint32_t StoreArgument(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const uint32_t uReference = args.Reference();
    const CvxObjectHandleBase hValue = args.Handle();
    if (uReference == 0)
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyObject);
    pState->SetReferencedHandle(uReference, hValue);
    return uReference;
}

} // namespace

void AssignHandle(CvxExecutorState* pState)
{
    pState->PushReference(StoreArgument(pState));
}

void InitialiseHandle(CvxExecutorState* pState)
{
    StoreArgument(pState);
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
