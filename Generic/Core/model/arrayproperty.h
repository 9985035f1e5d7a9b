// Array properties kept in segmented arrays of numbers: resizing with zeroed new elements, and the element
// access of the attributes whose arrays take an index (-1 for the count) and grow to the element written.
#pragma once

#include "Core/base/arrays.h"
#include "Core/model/propvalue.h"

#include <cstdint>
#include <type_traits>

namespace Quillomere
{

// The array resized to n elements, the new ones 0 (also those a shrink left behind in a block).
template <class T, int N>
void ResizeZeroed(CvxDynArray<T, N>& a, int32_t n)
{
    const int32_t cOld = a.Count();
    a.SetCount(n);
    for (int32_t i = cOld; i < a.Count(); ++i)
        *a.pAt(i) = T();
}

// Reads element i: the element inside the array, the count at -1, the int -1 elsewhere.
template <class T, int N>
void GetArrayElement(const CvxDynArray<T, N>& a, int32_t i, CvxPropertyValue* pValue)
{
    if (const T* p = a.pAt(i))
    {
        if constexpr (std::is_same_v<T, float>)
            pValue->SetFloat(*p);
        else
            pValue->SetInt(*p);
    }
    else
        pValue->SetInt(i == -1 ? a.Count() : -1);
}

// Writes element i: an element at or past the end grows the array to it; -1 sets the count; other negative
// indices are ignored. A count beyond kMaxElements, or an index at or past it, throws XvxPropertyValueIndex
// (the property and the attribute type name it).
template <class T, int N>
void SetArrayElement(CvxDynArray<T, N>& a, int32_t i, const CvxPropertyValue& value, int32_t idProperty,
                     int32_t idType)
{
    if (i == -1)
    {
        ResizeZeroed(a, CheckedCount(value.Int(), idProperty, idType));
        return;
    }
    if (i < 0)
        return;
    CheckedIndex(i, idProperty, idType);
    if (i >= a.Count())
        ResizeZeroed(a, i + 1);
    if constexpr (std::is_same_v<T, float>)
        *a.pAt(i) = value.Float();
    else
        *a.pAt(i) = value.Int();
}

} // namespace Quillomere
