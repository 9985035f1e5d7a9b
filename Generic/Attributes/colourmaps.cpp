// Colour maps: pictures held as attributes (floating-point colours, packed RGBA bytes, palette indices), the
// pixel store they share, and the rectangle transfers that read and fill them whole or sampled.
#include "Attributes/colourmaps.h"
#include "Core/model/registrypaths.h"

#include <cmath>

namespace Quillomere
{

namespace
{

constexpr int32_t kColorArray = evxPropColor | evxPropArray; // 44

constexpr CvxTransparentColor kTransparentBlack(0.0f, 0.0f, 0.0f, 0.0f);

uint32_t PackBytes(const uint8_t* pb) noexcept
{
    return static_cast<uint32_t>(pb[0]) << 24 | static_cast<uint32_t>(pb[1]) << 16 |
           static_cast<uint32_t>(pb[2]) << 8 | pb[3];
}

void UnpackBytes(uint32_t u, uint8_t* pb) noexcept
{
    pb[0] = static_cast<uint8_t>(u >> 24);
    pb[1] = static_cast<uint8_t>(u >> 16);
    pb[2] = static_cast<uint8_t>(u >> 8);
    pb[3] = static_cast<uint8_t>(u);
}

// Red, green, blue and alpha of a colour as bytes (times 255, truncated, saturated).
void ColorBytes(const CvxTransparentColor& c, uint8_t* pb) noexcept
{
    pb[0] = ColorFloatToByte(c.Red());
    pb[1] = ColorFloatToByte(c.Green());
    pb[2] = ColorFloatToByte(c.Blue());
    pb[3] = ColorFloatToByte(c.Alpha());
}

} // namespace

template <class C>
struct TvxColorMapRows
{
    using B = TvxColorMap<C>;
    static constexpr SvxPropertyEntry kColumn[] = {
        {"Column", B::kPropColumn, kColorArray, evxUsageNotSaved, 0}};
    // "Width", "Height" and the modulation flag (at idModulated, which differs between the maps).
    template <int32_t idModulated>
    static constexpr std::array<SvxPropertyEntry, 3> kSize{{
        {"Width", B::kPropWidth, PropType::kInt, evxUsageAll, 1,
         Bind<C, TvxAccessors<&B::iWidth, &B::WriteWidth>>()},
        {"Height", B::kPropHeight, PropType::kInt, evxUsageAll, 1,
         Bind<C, TvxAccessors<&B::iHeight, &B::WriteHeight>>()},
        {"IsModulated", idModulated, PropType::kInt, evxUsageAll, 1, Bind<C, &B::m_iIsModulated>()},
    }};
    static constexpr SvxPropertyEntry kRow{"Row", B::kPropRow, PropType::kGroupArray, evxUsageNotSaved, 0,
                                           {},    kColumn};
    // The rows of the standard and the packed map, which describe the same properties.
    static constexpr std::array<SvxPropertyEntry, 7> DataMapRows()
    {
        return JoinRows(
            std::array<SvxPropertyEntry, 2>{kPropertyName, kPropertyEntity}, kSize<C::kPropIsModulated>,
            std::array<SvxPropertyEntry, 2>{{kRow, {"Data", C::kPropData, kColorArray, evxUsageAll, 0}}});
    }
};

template <>
struct TvxPropertyRows<CvxAttrColorMap>
{
    static constexpr auto kRows = TvxColorMapRows<CvxAttrColorMap>::DataMapRows();
};

template <>
struct TvxPropertyRows<CvxAttrColorMapPackedRGBA8>
{
    static constexpr auto kRows = TvxColorMapRows<CvxAttrColorMapPackedRGBA8>::DataMapRows();
};

template <>
struct TvxPropertyRows<CvxAttrColorMap256i>
{
    using C = CvxAttrColorMap256i;
    using R = TvxColorMapRows<C>;
    static constexpr auto kRows =
        JoinRows(R::kSize<C::kPropIsModulated>,
                 std::array<SvxPropertyEntry, 3>{{
                     R::kRow,
                     {"ColorIndex", C::kPropColorIndex, PropType::kIntArray, evxUsageAll, 0},
                     {"Palette", C::kPropPalette, kColorArray, evxUsageAll, 0},
                 }});
};

const SvxAttributeTable CvxAttrColorMap::kTable = AttributeTable<TvxPropertyRows<CvxAttrColorMap>::kRows>(
    RegistryPaths::Narrow::kAttrColorMapStandard, "ColorMap", "ColorMap");
const SvxImplementorEntry CvxAttrColorMap::kImplementors[2] = {
    {RegistryPaths::Narrow::kImplColorMapStandard}, {RegistryPaths::Narrow::kImplWriteColorMapStandard}};

const SvxAttributeTable CvxAttrColorMapPackedRGBA8::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrColorMapPackedRGBA8>::kRows>(
        RegistryPaths::Narrow::kAttrColorMapPackedRGBA8, "ColorMapRGBA8", "ColorMapRGBA8");
const SvxImplementorEntry CvxAttrColorMapPackedRGBA8::kImplementors[2] = {
    {RegistryPaths::Narrow::kImplColorMapPackedRGBA8},
    {RegistryPaths::Narrow::kImplWriteColorMapPackedRGBA8}};

const SvxAttributeTable CvxAttrColorMap256i::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrColorMap256i>::kRows>(
        RegistryPaths::Narrow::kAttrColorMapIndexed256, "ColorMap256", "ColorMap256");
const SvxImplementorEntry CvxAttrColorMap256i::kImplementors[2] = {
    {RegistryPaths::Narrow::kImplColorMapIndexed256}, {RegistryPaths::Narrow::kImplWriteColorMapIndexed256}};

// ---- sizes and sampling
// --------------------------------------------------------------------------------------

int32_t ColorMapPixelCount(int32_t cWidth, int32_t cHeight) noexcept
{
    const int64_t c = static_cast<int64_t>(cWidth > 0 ? cWidth : 0) * (cHeight > 0 ? cHeight : 0);
    return c <= kMaxColorMapPixels ? static_cast<int32_t>(c) : -1;
}

int32_t ColorMapSampleAxis(float t, int32_t n, int32_t iClamp) noexcept
{
    if (n <= 0)
        return -1;
    double f;
    if (iClamp == 0)
    {
        // The fraction in double precision; a coordinate just below an integer can round the fraction up to
        // 1, which would address the pixel past the end.
        const double d = t;
        if (!std::isfinite(d))
            return 0;
        f = std::floor((d - std::floor(d)) * n);
    }
    else
    {
        if (!(t >= 0.0f))
            return 0;
        if (t >= 1.0f)
            return n - 1;
        f = std::floor(t * static_cast<float>(n));
    }
    if (f < 0.0)
        return 0;
    return f >= n ? n - 1 : static_cast<int32_t>(f);
}

// ---- the standard map
// ------------------------------------------------------------------------------------------

CvxTransparentColor CvxAttrColorMap::SampleColor(int32_t iPixel) const
{
    const CvxColor* p = m_store.pPixel(iPixel);
    return p != nullptr ? CvxTransparentColor(*p) : kTransparentBlack;
}

void CvxAttrColorMap::SampleRGBA(int32_t iPixel, uint8_t* pbRGBA) const
{
    const CvxColor* p = m_store.pPixel(iPixel);
    if (p == nullptr)
    {
        UnpackBytes(0, pbRGBA);
        return;
    }
    ColorBytes(CvxTransparentColor(*p), pbRGBA);
}

void CvxAttrColorMap::SetPixelValue(int32_t iPixel, const CvxPropertyValue& value)
{
    if (CvxColor* p = m_store.pPixel(iPixel))
    {
        const CvxTransparentColor& c = value.Color();
        *p = CvxColor(c.Red(), c.Green(), c.Blue());
    }
}

void CvxAttrColorMap::SetRectColor(int32_t w, int32_t h, const CvxTransparentColor* pBuffer,
                                   const CvxVector3D* pvecFrom, const CvxVector3D* pvecTo, int32_t iClampX,
                                   int32_t iClampY, int32_t, double, CvxContextInterface*)
{
    if (pBuffer == nullptr)
        return;
    ForEachSample(w, h, pvecFrom, pvecTo, iClampX, iClampY,
                  [&](std::size_t k, int32_t iPixel)
                  {
                      if (CvxColor* p = m_store.pPixel(iPixel))
                          *p = CvxColor(pBuffer[k].Red(), pBuffer[k].Green(), pBuffer[k].Blue());
                  });
}

void CvxAttrColorMap::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (GetRowProperty(pPath, pValue))
        return;
    if (pPath[0] != kPropData)
    {
        GetBoundProperty(pPath, pValue);
        return;
    }
    if (pPath[1] == -1)
        pValue->SetInt(iWidth() * iHeight());
    else if (PixelInside(pPath[1]) >= 0)
        pValue->SetColor(SampleColor(pPath[1]));
}

void CvxAttrColorMap::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    if (SetRowProperty(pPath, value))
        return;
    if (pPath[0] != kPropData)
    {
        SetBoundProperty(pPath, value);
        return;
    }
    // The count (-1) is width x height already: the store never holds anything else.
    if (PixelInside(pPath[1]) >= 0)
        SetPixelValue(pPath[1], value);
}

// ---- the packed map
// ------------------------------------------------------------------------------------------

uint32_t CvxAttrColorMapPackedRGBA8::PackedPixel(int32_t iPixel) const noexcept
{
    const uint8_t* p = m_store.pPixel(iPixel);
    return p != nullptr ? PackBytes(p) : 0;
}

void CvxAttrColorMapPackedRGBA8::SetPackedPixel(int32_t iPixel, uint32_t uPacked) noexcept
{
    if (uint8_t* p = m_store.pPixel(iPixel))
        UnpackBytes(uPacked, p);
}

CvxTransparentColor CvxAttrColorMapPackedRGBA8::SampleColor(int32_t iPixel) const
{
    const uint8_t* p = m_store.pPixel(iPixel);
    return p != nullptr ? CvxTransparentColor(CvxColor(PackBytes(p))) : kTransparentBlack;
}

void CvxAttrColorMapPackedRGBA8::SampleRGBA(int32_t iPixel, uint8_t* pbRGBA) const
{
    const uint8_t* p = m_store.pPixel(iPixel);
    for (int32_t i = 0; i < 4; ++i)
        pbRGBA[i] = p != nullptr ? p[i] : 0;
}

void CvxAttrColorMapPackedRGBA8::SetPixelValue(int32_t iPixel, const CvxPropertyValue& value)
{
    SetPackedPixel(iPixel, CvxTransparentColorPackedRGBA8(value.Color()).GetPackedRGBA8());
}

void CvxAttrColorMapPackedRGBA8::SetRectColor(int32_t w, int32_t h, const CvxTransparentColor* pBuffer,
                                              const CvxVector3D* pvecFrom, const CvxVector3D* pvecTo,
                                              int32_t iClampX, int32_t iClampY, int32_t, double,
                                              CvxContextInterface*)
{
    if (pBuffer == nullptr)
        return;
    ForEachSample(w, h, pvecFrom, pvecTo, iClampX, iClampY,
                  [&](std::size_t k, int32_t iPixel)
                  {
                      if (uint8_t* p = m_store.pPixel(iPixel))
                          ColorBytes(pBuffer[k], p);
                  });
}

void CvxAttrColorMapPackedRGBA8::SetRectRGBA(int32_t w, int32_t h, const uint8_t* pBuffer,
                                             const CvxVector3D* pvecFrom, const CvxVector3D* pvecTo,
                                             int32_t iClampX, int32_t iClampY, int32_t, double,
                                             CvxContextInterface*)
{
    if (pBuffer == nullptr)
        return;
    // The whole picture maps sample k to pixel k, so at most the w x h samples given are read.
    ForEachSample(w, h, pvecFrom, pvecTo, iClampX, iClampY,
                  [&](std::size_t k, int32_t iPixel)
                  {
                      if (uint8_t* p = m_store.pPixel(iPixel))
                          std::memcpy(p, pBuffer + 4 * k, 4);
                  });
}

void CvxAttrColorMapPackedRGBA8::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (GetRowProperty(pPath, pValue))
        return;
    if (pPath[0] != kPropData)
    {
        GetBoundProperty(pPath, pValue);
        return;
    }
    if (pPath[1] == -1)
        pValue->SetInt(iWidth() * iHeight());
    else if (PixelInside(pPath[1]) >= 0)
    {
        // "Data" carries the alpha; the other colour reads do not.
        if (const uint8_t* p = m_store.pPixel(pPath[1]))
            pValue->SetColor(CvxTransparentColor(PackBytes(p)));
    }
}

void CvxAttrColorMapPackedRGBA8::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    if (SetRowProperty(pPath, value))
        return;
    if (pPath[0] != kPropData)
    {
        SetBoundProperty(pPath, value);
        return;
    }
    if (PixelInside(pPath[1]) >= 0)
        SetPixelValue(pPath[1], value);
}

// ---- the indexed map
// ---------------------------------------------------------------------------------------------

CvxTransparentColor CvxAttrColorMap256i::PaletteColor(int32_t iIndex) const noexcept
{
    const CvxTransparentColor* p = m_aPalette.pAt(iIndex);
    return p != nullptr ? *p : kTransparentBlack;
}

CvxTransparentColor CvxAttrColorMap256i::SampleColor(int32_t iPixel) const
{
    const uint8_t* p = m_store.pPixel(iPixel);
    return p != nullptr ? PaletteColor(*p) : kTransparentBlack;
}

void CvxAttrColorMap256i::SampleRGBA(int32_t iPixel, uint8_t* pbRGBA) const
{
    ColorBytes(SampleColor(iPixel), pbRGBA);
}

void CvxAttrColorMap256i::SetPixelValue(int32_t iPixel, const CvxPropertyValue& value)
{
    if (uint8_t* p = m_store.pPixel(iPixel))
        *p = static_cast<uint8_t>(value.Int());
}

void CvxAttrColorMap256i::ResizePalette(int32_t n)
{
    n = n < 0 ? 0 : n > kMaxPalette ? kMaxPalette : n;
    const int32_t cOld = m_aPalette.Count();
    m_aPalette.SetCount(n);
    // The array keeps what a shrink left behind its count; added entries must not bring it back.
    for (int32_t i = cOld; i < n; ++i)
        m_aPalette.Data()[i] = kTransparentBlack;
}

void CvxAttrColorMap256i::SetRectIndex(int32_t w, int32_t h, const uint8_t* pBuffer,
                                       const CvxVector3D* pvecFrom, const CvxVector3D* pvecTo,
                                       int32_t iClampX, int32_t iClampY, int32_t, double,
                                       CvxContextInterface*)
{
    if (pBuffer == nullptr)
        return;
    ForEachSample(w, h, pvecFrom, pvecTo, iClampX, iClampY,
                  [&](std::size_t k, int32_t iPixel)
                  {
                      if (uint8_t* p = m_store.pPixel(iPixel))
                          *p = pBuffer[k];
                  });
}

void CvxAttrColorMap256i::SetPalette(int32_t iFirst, int32_t iLast, const CvxTransparentColor* pColors,
                                     CvxContextInterface*)
{
    if (pColors == nullptr || iLast < iFirst || iLast < 0 || iFirst >= kMaxPalette)
        return;
    const int32_t iTop = iLast < kMaxPalette ? iLast : kMaxPalette - 1;
    if (m_aPalette.Count() < iTop + 1)
        ResizePalette(iTop + 1);
    for (int32_t i = iFirst > 0 ? iFirst : 0; i <= iTop; ++i)
        m_aPalette.Data()[i] = pColors[static_cast<int64_t>(i) - iFirst];
}

void CvxAttrColorMap256i::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (GetRowProperty(pPath, pValue))
        return;
    // Only the arrays have an element index in their path.
    if (pPath[0] == kPropColorIndex)
    {
        const int32_t i = pPath[1];
        if (i == -1)
            pValue->SetInt(iWidth() * iHeight());
        else if (PixelInside(i) >= 0)
        {
            if (const uint8_t* p = m_store.pPixel(i))
                pValue->SetInt(*p);
        }
    }
    else if (pPath[0] == kPropPalette)
    {
        const int32_t i = pPath[1];
        if (i == -1)
            pValue->SetInt(m_aPalette.Count());
        else if (const CvxTransparentColor* p = m_aPalette.pAt(i))
            pValue->SetColor(*p);
    }
    else
        GetBoundProperty(pPath, pValue);
}

void CvxAttrColorMap256i::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    if (SetRowProperty(pPath, value))
        return;
    if (pPath[0] == kPropColorIndex)
    {
        // The count (-1) is width x height already.
        if (PixelInside(pPath[1]) >= 0)
            SetPixelValue(pPath[1], value);
    }
    else if (pPath[0] == kPropPalette)
    {
        const int32_t i = pPath[1];
        if (i == -1)
            ResizePalette(value.Int());
        else if (CvxTransparentColor* p = m_aPalette.pAt(i))
            *p = value.Color();
    }
    else
        SetBoundProperty(pPath, value);
}

} // namespace Quillomere
