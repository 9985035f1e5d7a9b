// Arrays and lists: measuring, clearing, indexing and combining them, and the lists of entities and
// attributes drawn from the scene graph.
#pragma once

#include "Hxl/Library/execobject.h"
#include "Hxl/Library/librarynative.h"

#include "Core/base/handles.h"

#include <cstdint>
#include <type_traits>

namespace Quillomere
{

namespace HxlLibrary
{

template <class E>
using CvxObjectList = CvxObjectDynArray<E>;

// How one element kind is taken off the stack and compared: numbers by value, IDs by both words, handles by
// number (two objects with equal contents are different elements).
template <class E>
struct SvxElement
{
    static constexpr SvxSlot kSlot = sizeof(E) == 8 ? kSlotDouble : kSlotWord;
    static E Take(CvxLibraryArguments& args)
    {
        if constexpr (std::is_same_v<E, double>)
            return args.Double();
        else if constexpr (std::is_same_v<E, float>)
            return args.Float();
        else
            return args.Int();
    }
    static bool Equal(const E& a, const E& b) { return a == b; }
};

template <>
struct SvxElement<char16_t>
{
    static constexpr SvxSlot kSlot = kSlotChar;
    static char16_t Take(CvxLibraryArguments& args) { return static_cast<char16_t>(args.Char()); }
    static bool Equal(char16_t a, char16_t b) { return a == b; }
};

template <>
struct SvxElement<CvxEntityID>
{
    static constexpr SvxSlot kSlot = kSlotID;
    static CvxEntityID Take(CvxLibraryArguments& args) { return args.EntityID(); }
    static bool Equal(const CvxEntityID& a, const CvxEntityID& b) { return a == b; }
};

template <>
struct SvxElement<CvxAttributeID>
{
    static constexpr SvxSlot kSlot = kSlotID;
    static CvxAttributeID Take(CvxLibraryArguments& args) { return args.AttributeID(); }
    static bool Equal(const CvxAttributeID& a, const CvxAttributeID& b) { return a == b; }
};

template <>
struct SvxElement<CvxObjectHandleBase>
{
    static constexpr SvxSlot kSlot = kSlotWord;
    static CvxObjectHandleBase Take(CvxLibraryArguments& args) { return args.Handle(); }
    static bool Equal(const CvxObjectHandleBase& a, const CvxObjectHandleBase& b)
    {
        return a.Get() == b.Get();
    }
};

// Sets the count to n and clears the elements it exposes (a buffer that keeps its capacity still holds what
// earlier elements left there).
template <class E>
void GrowList(CvxObjectList<E>& list, int32_t n)
{
    const int32_t cOld = list.Count();
    list.SetCount(n);
    for (int32_t i = cOld; i < n; ++i)
        list.Data()[i] = E{};
}

// The list a referenced list variable names; error 8 for a null reference or a variable without a list.
template <class E>
CvxObjectList<E>& ReferencedList(CvxExecutorState* pState, uint32_t uReference, CvxObjectHandleBase& hList)
{
    if (uReference == 0)
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyList);
    hList = pState->GetReferencedHandle(uReference);
    auto* pList = dynamic_cast<CvxObjectList<E>*>(hList.GetPointer());
    if (pList == nullptr)
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyList);
    return *pList;
}

template <class E>
bool Contains(const CvxObjectList<E>& list, const E& value)
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (SvxElement<E>::Equal(list.Data()[i], value))
            return true;
    return false;
}

template <class E>
void Append(CvxExecutorState* pState, CvxObjectList<E>& list, const E& value)
{
    const int32_t n = list.Count();
    if (n >= kMaxElements)
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyList);
    list.SetCount(n + 1);
    list.Data()[n] = value;
}

// The elements of a list argument, or none when it names no list of the kind.
template <class E>
const CvxObjectList<E>* ListOf(const CvxObjectHandleBase& h)
{
    return dynamic_cast<const CvxObjectList<E>*>(h.GetPointer());
}

// "(!I,i)&i" ...: a reference to element i, the list grown to i + 1 (cleared) first when i is at or past its
// end. The reference holds the list, so it cannot outlive it.
template <class E>
void IndexList(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const CvxObjectHandleBase hList = args.Handle();
    const int32_t i = args.Int();
    auto* pList = dynamic_cast<CvxObjectList<E>*>(hList.GetPointer());
    if (pList == nullptr || i < 0 || i >= kMaxElements)
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyList);
    if (i >= pList->Count())
        GrowList(*pList, i + 1);
    pState->PushReference(
        pState->MakeObjectReference(hList, static_cast<uint32_t>(i) * sizeof(E), sizeof(E)));
}

// The operands of the list-with-list operators (&!x,!x): the referenced variable's list (error 8 without
// one) and the second list (null when the handle names no list of the kind), both held for the call.
template <class E>
struct SvxListOperands
{
    explicit SvxListOperands(CvxExecutorState* pState)
    {
        CvxLibraryArguments args(pState, 8);
        uReference = args.Reference();
        hOther = args.Handle();
        pList = &ReferencedList<E>(pState, uReference, hList);
        pOther = ListOf<E>(hOther);
    }

    uint32_t uReference = 0;
    CvxObjectHandleBase hOther;
    CvxObjectHandleBase hList;
    CvxObjectList<E>* pList = nullptr;
    const CvxObjectList<E>* pOther = nullptr;
};

// "(&!I,I)&!i" ...: the value appended; with kUnique ("|=") only when no equal element is there.
template <class E, bool kUnique>
void AppendValue(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, BlockBytes({kSlotWord, SvxElement<E>::kSlot}));
    const uint32_t uReference = args.Reference();
    const E value = SvxElement<E>::Take(args);
    CvxObjectHandleBase hList;
    CvxObjectList<E>& list = ReferencedList<E>(pState, uReference, hList);
    if (!kUnique || !Contains(list, value))
        Append(pState, list, value);
    pState->PushReference(uReference);
}

// "(&!I,!I)&!i": every element of the second list appended; the second list's count is read once, so a list
// appended to itself doubles.
template <class E>
void AppendList(CvxExecutorState* pState)
{
    SvxListOperands<E> operands(pState);
    CvxObjectList<E>& list = *operands.pList;
    const CvxObjectList<E>* pOther = operands.pOther;
    const uint32_t uReference = operands.uReference;
    const int32_t cOther = pOther != nullptr ? pOther->Count() : 0;
    const int32_t cList = list.Count();
    if (cOther > kMaxElements - cList)
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyList);
    if (cOther > 0)
    {
        list.SetCount(cList + cOther);
        // Read after the growth: the second list may be this one, whose buffer may have moved.
        for (int32_t j = cOther - 1; j >= 0; --j)
            list.Data()[cList + j] = pOther->Data()[j];
    }
    pState->PushReference(uReference);
}

// "(&!I,!I)&!i" of "|=": each element of the second list not yet in the first (as it grows) appended.
template <class E>
void UniteList(CvxExecutorState* pState)
{
    SvxListOperands<E> operands(pState);
    CvxObjectList<E>& list = *operands.pList;
    const uint32_t uReference = operands.uReference;
    if (const CvxObjectList<E>* pOther = operands.pOther)
    {
        const int32_t cOther = pOther->Count();
        for (int32_t j = 0; j < cOther; ++j)
        {
            const E value = pOther->Data()[j];
            if (!Contains(list, value))
                Append(pState, list, value);
        }
    }
    pState->PushReference(uReference);
}

// "&=": a new list holding each element x of the second list once per equal element of the first; the
// variable is given the new list.
template <class E>
void IntersectList(CvxExecutorState* pState)
{
    SvxListOperands<E> operands(pState);
    const CvxObjectList<E>& list = *operands.pList;
    const uint32_t uReference = operands.uReference;
    auto* pResult = new CvxObjectList<E>();
    CvxObjectHandleBase hResult(static_cast<CvxObject*>(pResult));
    if (const CvxObjectList<E>* pOther = operands.pOther)
        for (int32_t j = 0; j < pOther->Count(); ++j)
            for (int32_t i = 0; i < list.Count(); ++i)
                if (SvxElement<E>::Equal(list.Data()[i], pOther->Data()[j]))
                    Append(pState, *pResult, pOther->Data()[j]);
    pState->SetReferencedHandle(uReference, hResult);
    pState->PushReference(uReference);
}

void ListLength(CvxExecutorState* pState);
// "(&!I)v" and its twins: the count of the list in the variable set to 0 and its buffer freed, whatever its
// element kind; nothing for a null reference or a variable without a list.
void EmptyList(CvxExecutorState* pState);
void Children(CvxExecutorState* pState);
void Parents(CvxExecutorState* pState);
void Descendants(CvxExecutorState* pState);
void Ancestors(CvxExecutorState* pState);
void Siblings(CvxExecutorState* pState);
void AttributesOfType(CvxExecutorState* pState);

} // namespace HxlLibrary

} // namespace Quillomere
