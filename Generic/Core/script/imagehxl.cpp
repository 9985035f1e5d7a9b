// The script functions of the image and sound data interfaces: the picture's size and change test, rectangles
// of colours moved between a picture and a script's colour array, the palette and colour table, and the
// sound's duration.
#include "Core/script/imagehxl.h"

#include "Core/interfaces/imageinterfaces.h"
#include "Core/script/hxlnative.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Quillomere
{

namespace
{

using HxlNative::Getter;
using HxlNative::GetterOfInt;
using HxlNative::Setter;

// The errors of these functions name this source.
constexpr char kErrorFile[] = "ifblob";

#define VX_HXL_FAIL(pState, iError) HxlNative::Fail((pState), (iError), __LINE__, kErrorFile)

// The interface I of the attribute the arguments start with; code 11 when the ID names no attribute or its
// type does not implement I.
template <class I>
I* ResolveInterface(CvxExecutorState* pState, CvxExecutorArguments& args)
{
    return HxlNative::ResolveAt<I>(pState, args.AttributeID(), kErrorFile, __LINE__);
}

// The vector a "j" argument names, or null.
const CvxVector3D* VectorOf(const CvxObjectHandleBase& h)
{
    return dynamic_cast<const CvxObjectVector*>(h.GetPointer());
}

// Calls fn (array) with the colour array that the referenced handle names, an array of handles either
// untyped or typed as colours; code 11 when the handle names no such array.
template <class F>
void WithColorArray(CvxExecutorState* pState, uint32_t uReference, F fn)
{
    const CvxObjectHandleBase hArray = pState->GetReferencedHandle(uReference);
    CvxObject* pObject = hArray.GetPointer();
    if (auto* pUntyped = dynamic_cast<CvxObjectDynArray<CvxObjectHandleBase>*>(pObject))
        fn(*pUntyped);
    else if (auto* pTyped = dynamic_cast<CvxObjectDynArray<CvxObjectHandle<CvxObjectColor>>*>(pObject))
        fn(*pTyped);
    else
        VX_HXL_FAIL(pState, evxExecNoAttribute);
}

// The colour of element k; code 11 when the element names no colour value.
template <class H>
CvxTransparentColor ElementColor(CvxExecutorState* pState, const CvxContiguousArray<H>& aColors, int32_t k)
{
    const CvxObjectHandleBase& h = aColors.Data()[k];
    const auto* pColor = dynamic_cast<const CvxObjectColor*>(h.GetPointer());
    if (pColor == nullptr)
        VX_HXL_FAIL(pState, evxExecNoAttribute);
    return *pColor;
}

// w x h as a sample count that the array can hold; code 8 for a negative size or one larger than the array.
int32_t RectangleSamples(CvxExecutorState* pState, int32_t w, int32_t h, int32_t cElements)
{
    if (w < 0 || h < 0)
        VX_HXL_FAIL(pState, evxExecArrayBounds);
    const int64_t c = static_cast<int64_t>(w) * h;
    if (c > cElements)
        VX_HXL_FAIL(pState, evxExecArrayBounds);
    return static_cast<int32_t>(c);
}

// The arguments the two rectangle functions share after the attribute: the size, the colour array, the
// corners (each kept alive by its handle) and the three ints passed through.
struct SvxRectangleArguments
{
    int32_t w;
    int32_t h;
    uint32_t uArray;
    CvxObjectHandleBase hFrom;
    CvxObjectHandleBase hTo;
    int32_t i1;
    int32_t i2;
    int32_t i3;
};

SvxRectangleArguments TakeRectangle(CvxExecutorArguments& args)
{
    SvxRectangleArguments r{};
    r.w = args.Int();
    r.h = args.Int();
    r.uArray = args.Reference();
    r.hFrom = args.Handle();
    r.hTo = args.Handle();
    r.i1 = args.Int();
    r.i2 = args.Int();
    r.i3 = args.Int();
    return r;
}

// "ImageDataInterface@GetRectColor" "(T,i,i,&!g,j,j,i,i,i,d)v": the rectangle's colours replace the first
// w x h elements of the array, each as a new colour value.
void GetRectColor(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 48);
    CvxImageDataInterface* pImage = ResolveInterface<CvxImageDataInterface>(pState, args);
    const SvxRectangleArguments r = TakeRectangle(args);
    const double dTime = args.Double();
    WithColorArray(pState, r.uArray,
                   [&](auto& aColors)
                   {
                       const int32_t cSamples = RectangleSamples(pState, r.w, r.h, aColors.Count());
                       std::vector<CvxTransparentColor> aBuffer(static_cast<size_t>(cSamples));
                       pImage->GetRectColor(r.w, r.h, aBuffer.data(), VectorOf(r.hFrom), VectorOf(r.hTo),
                                            r.i1, r.i2, r.i3, dTime, nullptr);
                       for (int32_t k = 0; k < cSamples && k < aColors.Count(); ++k)
                           aColors.Data()[k].Reset(
                               static_cast<CvxObject*>(new CvxObjectColor(aBuffer[static_cast<size_t>(k)])));
                   });
}

// "ImageDataInterface@SetColorTable" "(T,&[g)v": every colour of the array, as one table.
void SetColorTable(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 12);
    CvxImageDataInterface* pImage = ResolveInterface<CvxImageDataInterface>(pState, args);
    const uint32_t uArray = args.Reference();
    WithColorArray(pState, uArray,
                   [&](auto& aColors)
                   {
                       const int32_t cColors = aColors.Count();
                       // A buffer of this call's own, at least one entry long, so that the attribute never
                       // sees a null table.
                       std::vector<CvxTransparentColor> aBuffer(
                           static_cast<size_t>(cColors > 0 ? cColors : 1));
                       for (int32_t k = 0; k < cColors; ++k)
                           aBuffer[static_cast<size_t>(k)] = ElementColor(pState, aColors, k);
                       pImage->SetColorTable(aBuffer.data(), cColors, nullptr);
                   });
}

// "WriteImageDataInterface@SetRectColor" "(T,i,i,&!g,j,j,i,i,i,f)v": the first w x h colours of the array
// written into the rectangle.
void SetRectColor(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 44);
    CvxWriteImageDataInterface* pImage = ResolveInterface<CvxWriteImageDataInterface>(pState, args);
    const SvxRectangleArguments r = TakeRectangle(args);
    const float fTime = args.Float();
    WithColorArray(pState, r.uArray,
                   [&](auto& aColors)
                   {
                       const int32_t cSamples = RectangleSamples(pState, r.w, r.h, aColors.Count());
                       std::vector<CvxTransparentColor> aBuffer(static_cast<size_t>(cSamples));
                       for (int32_t k = 0; k < cSamples; ++k)
                           aBuffer[static_cast<size_t>(k)] = ElementColor(pState, aColors, k);
                       pImage->SetRectColor(r.w, r.h, aBuffer.data(), VectorOf(r.hFrom), VectorOf(r.hTo),
                                            r.i1, r.i2, r.i3, static_cast<double>(fTime), nullptr);
                   });
}

// "WriteImageDataInterface@SetPalette" "(T,i,i,&!g)v": palette entries first to last (inclusive, as the
// interface takes them) from the array's first last - first + 1 colours. Code 8 when last is below first or
// the array is shorter.
void SetPalette(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 20);
    CvxWriteImageDataInterface* pImage = ResolveInterface<CvxWriteImageDataInterface>(pState, args);
    const int32_t iFirst = args.Int();
    const int32_t iLast = args.Int();
    const uint32_t uArray = args.Reference();
    WithColorArray(pState, uArray,
                   [&](auto& aColors)
                   {
                       const int64_t cEntries = static_cast<int64_t>(iLast) - iFirst + 1;
                       if (cEntries < 1 || cEntries > aColors.Count())
                           VX_HXL_FAIL(pState, evxExecArrayBounds);
                       std::vector<CvxTransparentColor> aBuffer(static_cast<size_t>(cEntries));
                       for (int32_t k = 0; k < static_cast<int32_t>(cEntries); ++k)
                           aBuffer[static_cast<size_t>(k)] = ElementColor(pState, aColors, k);
                       pImage->SetPalette(iFirst, iLast, aBuffer.data(), nullptr);
                   });
}

using CvxImage = CvxImageDataInterface;
using CvxWriteImage = CvxWriteImageDataInterface;

constexpr SvxHxlFunction kImageDataFunctions[] = {
    {"ImageDataInterface@Width", "(T)i", &Getter<CvxImage, kErrorFile, &CvxImage::Width>},
    {"ImageDataInterface@Height", "(T)i", &Getter<CvxImage, kErrorFile, &CvxImage::Height>},
    {"ImageDataInterface@Depth", "(T)i", &Getter<CvxImage, kErrorFile, &CvxImage::Depth>},
    {"ImageDataInterface@Duration", "(T)f", &Getter<CvxImage, kErrorFile, &CvxImage::Duration>},
    {"ImageDataInterface@IsModulated", "(T)i", &Getter<CvxImage, kErrorFile, &CvxImage::IsModulated>},
    {"ImageDataInterface@ImageDataChanged", "(T,I)i",
     &GetterOfInt<CvxImage, kErrorFile, &CvxImage::ImageDataChanged>},
    {"ImageDataInterface@GetRectColor", "(T,i,i,&!g,j,j,i,i,i,d)v", &GetRectColor},
    {"ImageDataInterface@SetColorTable", "(T,&[g)v", &SetColorTable},
};

constexpr SvxHxlFunction kWriteImageDataFunctions[] = {
    {"WriteImageDataInterface@SetWidth", "(T,i)v",
     &Setter<CvxWriteImage, kErrorFile, int32_t, &CvxWriteImage::SetWidth>},
    {"WriteImageDataInterface@SetHeight", "(T,i)v",
     &Setter<CvxWriteImage, kErrorFile, int32_t, &CvxWriteImage::SetHeight>},
    {"WriteImageDataInterface@SetDepth", "(T,i)v",
     &Setter<CvxWriteImage, kErrorFile, int32_t, &CvxWriteImage::SetDepth>},
    {"WriteImageDataInterface@SetDuration", "(T,f)v",
     &Setter<CvxWriteImage, kErrorFile, float, &CvxWriteImage::SetDuration>},
    {"WriteImageDataInterface@SetIsModulated", "(T,i)v",
     &Setter<CvxWriteImage, kErrorFile, int32_t, &CvxWriteImage::SetIsModulated>},
    {"WriteImageDataInterface@SetRectColor", "(T,i,i,&!g,j,j,i,i,i,f)v", &SetRectColor},
    {"WriteImageDataInterface@SetPalette", "(T,i,i,&!g)v", &SetPalette},
};

constexpr SvxHxlFunction kSoundDataFunctions[] = {
    {"SoundDataInterface@Duration", "(T)f",
     &Getter<CvxSoundDataInterface, kErrorFile, &CvxSoundDataInterface::Duration>},
};

} // namespace

std::span<const SvxHxlFunction> ImageDataInterfaceHxlFunctions()
{
    return kImageDataFunctions;
}

std::span<const SvxHxlFunction> WriteImageDataInterfaceHxlFunctions()
{
    return kWriteImageDataFunctions;
}

std::span<const SvxHxlFunction> SoundDataInterfaceHxlFunctions()
{
    return kSoundDataFunctions;
}

} // namespace Quillomere
