// The string handlers.
#include "Hxl/Library/execstring.h"

#include "Hxl/Library/execfunc.h"

#include "Core/base/numfmt.h"

#include <sstream>

namespace Quillomere
{

namespace HxlLibrary
{

namespace
{

// TextOf hands out a reference, so the empty text must outlive every call; the static is built
// once, on first use.
const CvxString& EmptyText()
{
    static const CvxString s_strEmpty;
    return s_strEmpty;
}

// The text of a list of characters: up to its first NUL or its end.
CvxString TextOfCharList(const CvxObjectHandleBase& h)
{
    // The element type must be exactly char16_t. Any other object gives the empty text rather than
    // an error.
    const auto* pList = dynamic_cast<const CvxObjectDynArray<char16_t>*>(h.GetPointer());
    if (pList == nullptr)
        return CvxString();
    int32_t cLength = 0;
    // The count is tested before the element is read, so a list without a NUL stops at its end.
    // The elements a, b, NUL, c give a length of 2.
    while (cLength < pList->Count() && pList->Data()[cLength] != 0)
        ++cLength;
    return CvxString(CvxConstantString(pList->Data(), cLength));
}

void PushNumberText(CvxExecutorState* pState, const std::string& strText)
{
    PushNewString(pState, CvxString(strText.c_str()));
}

// The substring from..to of the text, by the core's clamping rules.
void PushRange(CvxExecutorState* pState, const CvxConstantString& strText, int32_t iFrom, int32_t iTo)
{
    // Both ends are inclusive, which is why the callers pass a length less 1 as the last index.
    PushNewString(pState, CvxString(strText, iFrom, iTo));
}

// The argument block (S,i): the string and the int.
struct SvxStringAndInt
{
    // The handle travels with the index because TextOf returns a reference into the string object.
    // A caller must keep this struct for as long as it uses the text.
    CvxObjectHandleBase hText;
    int32_t i;
};

// Serves the handlers whose block is a string followed by an int. The two are read in separate
// statements, in block order, and the handle is then moved into the result.
SvxStringAndInt TakeStringAndInt(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    CvxObjectHandleBase hText = args.Handle();
    const int32_t i = args.Int();
    return {std::move(hText), i};
}

// The template argument picks the direction, fWithStart the size of the block: 12 bytes with a
// start index, 8 without. A missing start is passed as 0 in both directions, so FindLast gives the
// same result as FindLastFrom with 0.
template <bool kLast>
void Find(CvxExecutorState* pState, bool fWithStart)
{
    CvxLibraryArguments args(pState, fWithStart ? 12 : 8);
    const CvxObjectHandleBase hText = args.Handle();
    const CvxObjectHandleBase hSought = args.Handle();
    const int32_t iStart = fWithStart ? args.Int() : 0;
    const CvxConstantString& strText = TextOf(hText);
    pState->PushInt(kLast ? strText.FindRString(TextOf(hSought), iStart)
                          : strText.FindString(TextOf(hSought), iStart));
}

} // namespace

// The result refers into the object the handle names, or to the shared empty text. It is valid
// only while something holds that object, so callers keep the handle in a local variable first.
const CvxConstantString& TextOf(const CvxObjectHandleBase& h)
{
    const auto* pString = dynamic_cast<const CvxObjectString*>(h.GetPointer());
    return pString != nullptr ? static_cast<const CvxConstantString&>(*pString) : EmptyText();
}

void PushNewString(CvxExecutorState* pState, const CvxConstantString& strText)
{
    CvxObjectHandleBase h(static_cast<CvxObject*>(new CvxObjectString(strText)));
    pState->PushObjectHandle(h);
}

void AppendToStringVariable(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const uint32_t uReference = args.Reference();
    const CvxObjectHandleBase hValue = args.Handle();
    if (uReference == 0)
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyString);
    // The string object is changed in place, so every other handle to it sees the longer text.
    // Variables normally do not share one, because assigning a string that is held elsewhere
    // stores a copy (see OwnValue in execobject.cpp).
    const CvxObjectHandleBase hVariable = pState->GetReferencedHandle(uReference);
    auto* pString = dynamic_cast<CvxObjectString*>(hVariable.GetPointer());
    // A variable that holds no string ends in an error here, although TextOf would read it as
    // empty: there is no object to append to.
    if (pString == nullptr)
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyString);
    // Growing room is kept, so that building a text by appends takes time linear in its length; appending a
    // string to itself reads the text intact.
    pString->AppendGrowing(TextOf(hValue));
    pState->PushReference(uReference);
}

void StringOfCharList(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const CvxObjectHandleBase hList = args.Handle();
    PushNewString(pState, TextOfCharList(hList));
}

void StringOfCharListVariable(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const uint32_t uReference = args.Reference();
    // A null reference becomes an empty handle and so gives an empty string, not the error that
    // AppendToStringVariable raises.
    const CvxObjectHandleBase hList =
        uReference != 0 ? pState->GetReferencedHandle(uReference) : CvxObjectHandleBase();
    PushNewString(pState, TextOfCharList(hList));
}

void Concatenate(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const CvxObjectHandleBase hA = args.Handle();
    const CvxObjectHandleBase hB = args.Handle();
    // An operand that names no string counts as empty, so the result is then the other text, still
    // in a new object.
    PushNewString(pState, TextOf(hA) + TextOf(hB));
}

void PrintString(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const CvxObjectHandleBase hText = args.Handle();
    std::ostringstream line;
    line << TextOf(hText);
    WriteLine(line.str());
}

void CharOfString(CvxExecutorState* pState)
{
    const SvxStringAndInt a = TakeStringAndInt(pState);
    const CvxConstantString& strText = TextOf(a.hText);
    // The index must be below the length: "abc" accepts 0 to 2 and refuses 3, and an empty text
    // refuses every index.
    if (a.i < 0 || a.i >= strText.Length())
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyString);
    pState->PushChar(strText.String()[a.i]);
}

void CharReferenceOfString(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const uint32_t uReference = args.Reference();
    const int32_t i = args.Int();
    if (uReference == 0)
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyString);
    const CvxObjectHandleBase hVariable = pState->GetReferencedHandle(uReference);
    // A variable without a string reads as length 0, so every index fails and the reference below
    // is made only for a real string object. The test also rules out negative values before the
    // cast to unsigned.
    if (i < 0 || i >= TextOf(hVariable).Length())
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyString);
    // The reference holds the string object, so the character stays reachable while it is in use.
    pState->PushReference(pState->MakeObjectReference(hVariable, static_cast<uint32_t>(i) * 2u, 2u));
}

void StringLength(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const CvxObjectHandleBase hText = args.Handle();
    pState->PushInt(TextOf(hText).Length());
}

void FindFirst(CvxExecutorState* pState)
{
    Find<false>(pState, false);
}

void FindFirstFrom(CvxExecutorState* pState)
{
    Find<false>(pState, true);
}

void FindLast(CvxExecutorState* pState)
{
    Find<true>(pState, false);
}

void FindLastFrom(CvxExecutorState* pState)
{
    Find<true>(pState, true);
}

void Left(CvxExecutorState* pState)
{
    const SvxStringAndInt a = TakeStringAndInt(pState);
    // The count becomes an inclusive last index: 3 gives 0..2. A count of 0 gives 0..-1, which is
    // left to the range rules of CvxString.
    PushRange(pState, TextOf(a.hText), 0, a.i - 1);
}

void Right(CvxExecutorState* pState)
{
    const SvxStringAndInt a = TakeStringAndInt(pState);
    const CvxConstantString& strText = TextOf(a.hText);
    // For "hello" and a count of 2 the range is 3..4, "lo". A count above the length makes the
    // start negative, 7 giving -2, which the clamping has to handle.
    PushRange(pState, strText, strText.Length() - a.i, strText.Length() - 1);
}

void ExtractToEnd(CvxExecutorState* pState)
{
    const SvxStringAndInt a = TakeStringAndInt(pState);
    const CvxConstantString& strText = TextOf(a.hText);
    // The int is a start index, not a count: "hello" from 2 is the range 2..4, "llo".
    PushRange(pState, strText, a.i, strText.Length() - 1);
}

void Extract(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 12);
    const CvxObjectHandleBase hText = args.Handle();
    const int32_t iFrom = args.Int();
    const int32_t iTo = args.Int();
    PushRange(pState, TextOf(hText), iFrom, iTo);
}

void StringOfChar(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 2);
    const char16_t c = static_cast<char16_t>(args.Char());
    // The length of 1 is given explicitly because the single character has no NUL after it. The
    // string object is made while the local c still exists.
    PushNewString(pState, CvxConstantString(&c, 1));
}

void StringOfInt(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    PushNumberText(pState, std::to_string(args.Int()));
}

void StringOfFloat(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    // Widened to double so that floats and doubles go through the same formatter with the same
    // setting.
    PushNumberText(pState, CvxFormatG(static_cast<double>(args.Float()), 6));
}

void StringOfDouble(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    PushNumberText(pState, CvxFormatG(args.Double(), 6));
}

void StringOfCharVariable(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    // The 4-byte block holds a reference, not the character itself as in StringOfChar; the value
    // is read through it. The other variable handlers below do the same.
    const char16_t c = static_cast<char16_t>(CvxScalarPlace<SvxLetterChar, evxPlaceReference>(args).Read());
    PushNewString(pState, CvxConstantString(&c, 1));
}

void StringOfIntVariable(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    PushNumberText(pState, std::to_string(CvxScalarPlace<SvxLetterInt, evxPlaceReference>(args).Read()));
}

void StringOfFloatVariable(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const float f = CvxScalarPlace<SvxLetterFloat, evxPlaceReference>(args).Read();
    PushNumberText(pState, CvxFormatG(static_cast<double>(f), 6));
}

void StringOfDoubleVariable(CvxExecutorState* pState)
{
    // The block is 4 bytes, the size of the reference, although the double it leads to takes 8.
    CvxLibraryArguments args(pState, 4);
    PushNumberText(pState, CvxFormatG(CvxScalarPlace<SvxLetterDouble, evxPlaceReference>(args).Read(), 6));
}

} // namespace HxlLibrary

} // namespace Quillomere
