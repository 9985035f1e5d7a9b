// The string handlers: construction, concatenation, comparison, indexing, searching, substrings,
// conversions from numbers and characters, print, and string properties.
#pragma once

#include "Hxl/Library/librarynative.h"

#include "Core/base/handles.h"
#include "Core/base/ustring.h"

namespace Quillomere
{

namespace HxlLibrary
{

// The text of a string handle; a handle that names no string reads as the empty text.
const CvxConstantString& TextOf(const CvxObjectHandleBase& h);
// A new string object holding the text, its handle pushed.
void PushNewString(CvxExecutorState* pState, const CvxConstantString& strText);

void AppendToStringVariable(CvxExecutorState* pState);
void StringOfCharList(CvxExecutorState* pState);
void StringOfCharListVariable(CvxExecutorState* pState);
void Concatenate(CvxExecutorState* pState);
void PrintString(CvxExecutorState* pState);
void CharOfString(CvxExecutorState* pState);
void CharReferenceOfString(CvxExecutorState* pState);
void StringLength(CvxExecutorState* pState);
void FindFirst(CvxExecutorState* pState);
void FindFirstFrom(CvxExecutorState* pState);
void FindLast(CvxExecutorState* pState);
void FindLastFrom(CvxExecutorState* pState);
void Left(CvxExecutorState* pState);
void Right(CvxExecutorState* pState);
void ExtractToEnd(CvxExecutorState* pState);
void Extract(CvxExecutorState* pState);
void StringOfChar(CvxExecutorState* pState);
void StringOfInt(CvxExecutorState* pState);
void StringOfFloat(CvxExecutorState* pState);
void StringOfDouble(CvxExecutorState* pState);
void StringOfCharVariable(CvxExecutorState* pState);
void StringOfIntVariable(CvxExecutorState* pState);
void StringOfFloatVariable(CvxExecutorState* pState);
void StringOfDoubleVariable(CvxExecutorState* pState);

enum EvxCompare : int32_t
{
    evxCompareEqual,
    evxCompareNotEqual,
    evxCompareLess,
    evxCompareGreater,
    evxCompareLessEqual,
    evxCompareGreaterEqual,
};

// "(S,S)i": 1 or 0 by the order of UTF-16 code units, a proper prefix first.
template <EvxCompare eCompare>
void CompareStrings(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const CvxObjectHandleBase hA = args.Handle();
    const CvxObjectHandleBase hB = args.Handle();
    const CvxConstantString& a = TextOf(hA);
    const CvxConstantString& b = TextOf(hB);
    bool fResult;
    if constexpr (eCompare == evxCompareEqual)
        fResult = a == b;
    else if constexpr (eCompare == evxCompareNotEqual)
        fResult = a != b;
    else if constexpr (eCompare == evxCompareLess)
        fResult = a.Compare(b) < 0;
    else if constexpr (eCompare == evxCompareGreater)
        fResult = a.Compare(b) > 0;
    else if constexpr (eCompare == evxCompareLessEqual)
        fResult = a.Compare(b) <= 0;
    else
        fResult = a.Compare(b) >= 0;
    pState->PushInt(fResult ? 1 : 0);
}

// "(@S)s", "(%S)s": the property's text as a new string (empty when the owner is missing).
template <EvxPlace P>
void ReadStringProperty(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, PlaceSlot(P).cBytes);
    CvxPropertyOperand property(args, P);
    CvxPropertyValueString value;
    property.Read(value);
    PushNewString(pState, value.String());
}

// "(@s,s)s", "(%s,s)s": the text written where the owner exists; the argument's handle is the result.
template <EvxPlace P>
void AssignStringProperty(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, BlockBytes({PlaceSlot(P), kSlotWord}));
    CvxPropertyOperand property(args, P);
    CvxObjectHandleBase hValue = args.Handle();
    property.Write(CvxPropertyValueString(TextOf(hValue)));
    pState->PushObjectHandle(hValue);
}

// "(@s,S)s", "(%s,S)s": the property's text with the argument's appended, written back and returned as a new
// string; with the owner missing the argument's handle is the result.
template <EvxPlace P>
void AppendToStringProperty(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, BlockBytes({PlaceSlot(P), kSlotWord}));
    CvxPropertyOperand property(args, P);
    CvxObjectHandleBase hValue = args.Handle();
    if (!property.Exists())
    {
        pState->PushObjectHandle(hValue);
        return;
    }
    CvxPropertyValueString value;
    property.Read(value);
    const CvxString strText = value.String() + TextOf(hValue);
    property.Write(CvxPropertyValueString(strText));
    PushNewString(pState, strText);
}

} // namespace HxlLibrary

} // namespace Quillomere
