// Colour maps: pictures held as attributes (floating-point colours, packed RGBA bytes, palette indices), the
// pixel store they share, and the rectangle transfers that read and fill them whole or sampled.
#pragma once

#include "Attributes/attrpattern.h"
#include "Core/base/color.h"
#include "Core/interfaces/imageinterfaces.h"
#include "Core/model/propconverters.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace Quillomere
{

// The most pixels a colour map holds (4096 x 4096): a size write that would need more is refused, so that
// no file or script can demand unbounded memory.
inline constexpr int32_t kMaxColorMapPixels = int32_t(1) << 24;

// Width x height as a pixel count when both are at least 0 and the product is at most the cap; -1 otherwise.
// Negative sizes count as 0.
int32_t ColorMapPixelCount(int32_t cWidth, int32_t cHeight) noexcept;

// The pixel of one axis that a texture coordinate samples in a picture of n pixels along it: wrapped (clamp
// 0) as the fraction of t times n, or clamped into the picture. Always inside 0 .. n - 1 for n > 0 (a
// coordinate that is not finite samples pixel 0); -1 when the picture has no pixels along the axis.
int32_t ColorMapSampleAxis(float t, int32_t n, int32_t iClamp) noexcept;

// The pixels of a colour map, row 0 first, kUnit elements per pixel. The owner keeps it at exactly width x
// height pixels: every resize builds the new store, keeps the pixels whose row and column lie inside both the
// old and the new size, and leaves every other pixel zero (black, or index 0).
template <class T, int32_t kUnit>
class CvxColorMapStore
{
public:
    static_assert(kUnit > 0, "a pixel has at least one element");

    int32_t cPixels() const noexcept { return m_a.Count() / kUnit; }
    // The elements of pixel i, or null outside the store.
    T* pPixel(int32_t i) noexcept
    {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(cPixels())
                   ? m_a.Data() + static_cast<std::size_t>(i) * kUnit
                   : nullptr;
    }
    const T* pPixel(int32_t i) const noexcept
    {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(cPixels())
                   ? m_a.Data() + static_cast<std::size_t>(i) * kUnit
                   : nullptr;
    }
    const CvxContiguousArray<T>& Elements() const noexcept { return m_a; }

    // From cOldWidth x cOldHeight (the store's current shape) to cWidth x cHeight, both within the cap.
    void Resize(int32_t cOldWidth, int32_t cOldHeight, int32_t cWidth, int32_t cHeight)
    {
        // A new array starts value-initialised, so every pixel not copied below is zero.
        CvxContiguousArray<T> aNew;
        aNew.SetCount(cWidth * cHeight * kUnit);
        const int32_t cRows = cOldHeight < cHeight ? cOldHeight : cHeight;
        const int32_t cColumns = cOldWidth < cWidth ? cOldWidth : cWidth;
        if (cColumns > 0 && m_a.Count() >= cOldWidth * cOldHeight * kUnit)
        {
            for (int32_t r = 0; r < cRows; ++r)
            {
                const T* pFrom = m_a.Data() + static_cast<std::size_t>(r) * cOldWidth * kUnit;
                T* pTo = aNew.Data() + static_cast<std::size_t>(r) * cWidth * kUnit;
                for (int32_t i = 0; i < cColumns * kUnit; ++i)
                    pTo[i] = pFrom[i];
            }
        }
        m_a = std::move(aNew);
    }

private:
    CvxContiguousArray<T> m_a;
};

// The rows of the properties every colour map has (defined beside the maps' code).
template <class C>
struct TvxColorMapRows;

// What the three colour maps share: width, height and modulation flag, the size changes that keep the store
// at width x height pixels, the sample walk of the rectangle transfers, and the properties every map has.
// C supplies its pixel formats:
//   CvxTransparentColor SampleColor (int32_t iPixel) const;          // transparent black outside the store
//   void SampleRGBA (int32_t iPixel, uint8_t* pbRGBA) const;          // four zero bytes outside the store
//   CvxTransparentColor PixelColor (int32_t iPixel) const;           // "Row"/"Column" reads
//   void SetPixelValue (int32_t iPixel, const CvxPropertyValue& value); // "Row"/"Column" writes
// and its store's Resize (old width, old height, width, height) as ResizeStore.
//
// None of the interface operations takes a change stamp: a filler that changes the picture through the write
// interface stamps the attribute itself. Every property write does take one.
template <class C>
class TvxColorMap : public TvxAttribute<C, CvxImageDataInterface, CvxWriteImageDataInterface>
{
    using Base = TvxAttribute<C, CvxImageDataInterface, CvxWriteImageDataInterface>;

public:
    static constexpr int32_t kPropWidth = 1;
    static constexpr int32_t kPropHeight = 2;
    static constexpr int32_t kPropRow = 3;
    static constexpr int32_t kPropColumn = 4;

    int32_t iWidth() const noexcept { return m_iWidth; }
    int32_t iHeight() const noexcept { return m_iHeight; }
    int32_t iIsModulated() const noexcept { return m_iIsModulated; }

    // --- CvxImageDataInterface ----------------------------------------------------------------------------
    int32_t Width(CvxContextInterface*) override { return m_iWidth; }
    int32_t Height(CvxContextInterface*) override { return m_iHeight; }
    int32_t Depth(CvxContextInterface*) override { return 1; }
    float Duration(CvxContextInterface*) override { return 0.0f; }
    int32_t IsModulated(CvxContextInterface*) override { return m_iIsModulated; }
    int32_t ImageDataChanged(int32_t iStamp, CvxContextInterface*) override
    {
        return this->ChangedSince(static_cast<uint32_t>(iStamp)) ? 1 : 0;
    }
    void GetRectColor(int32_t w, int32_t h, CvxTransparentColor* pBuffer, const CvxVector3D* pvecFrom,
                      const CvxVector3D* pvecTo, int32_t iClampX, int32_t iClampY, int32_t, double,
                      CvxContextInterface*) override
    {
        if (pBuffer == nullptr)
            return;
        const C& self = static_cast<const C&>(*this);
        ForEachSample(w, h, pvecFrom, pvecTo, iClampX, iClampY,
                      [&](std::size_t k, int32_t iPixel) { pBuffer[k] = self.SampleColor(iPixel); });
    }
    // Answers 1 when it filled samples, 0 for an empty rectangle.
    int32_t GetRectRGBA(int32_t w, int32_t h, uint8_t* pBuffer, const CvxVector3D* pvecFrom,
                        const CvxVector3D* pvecTo, int32_t iClampX, int32_t iClampY, int32_t, double,
                        CvxContextInterface*) override
    {
        if (pBuffer == nullptr)
            return 0;
        const C& self = static_cast<const C&>(*this);
        return ForEachSample(w, h, pvecFrom, pvecTo, iClampX, iClampY,
                             [&](std::size_t k, int32_t iPixel) { self.SampleRGBA(iPixel, pBuffer + 4 * k); })
                   ? 1
                   : 0;
    }
    void SetColorTable(const CvxTransparentColor*, int32_t, CvxContextInterface*) override {}

    // --- CvxWriteImageDataInterface ---------------------------------------------------------------------
    // A size that would exceed the pixel cap is refused and changes nothing; a negative one counts as 0.
    void SetWidth(int32_t n, CvxContextInterface*) override { ResizePicture(n, m_iHeight); }
    void SetHeight(int32_t n, CvxContextInterface*) override { ResizePicture(m_iWidth, n); }
    void SetDepth(int32_t, CvxContextInterface*) override {}
    void SetDuration(float, CvxContextInterface*) override {}
    void SetIsModulated(int32_t iModulated, CvxContextInterface*) override { m_iIsModulated = iModulated; }
    void SetRectColor(int32_t, int32_t, const CvxTransparentColor*, const CvxVector3D*, const CvxVector3D*,
                      int32_t, int32_t, int32_t, double, CvxContextInterface*) override
    {
    }
    void SetRectRGBA(int32_t, int32_t, const uint8_t*, const CvxVector3D*, const CvxVector3D*, int32_t,
                     int32_t, int32_t, double, CvxContextInterface*) override
    {
    }
    void SetRectIndex(int32_t, int32_t, const uint8_t*, const CvxVector3D*, const CvxVector3D*, int32_t,
                      int32_t, int32_t, double, CvxContextInterface*) override
    {
    }
    void SetPalette(int32_t, int32_t, const CvxTransparentColor*, CvxContextInterface*) override {}

    // Calls fn (sample number, pixel number) for each of the w x h samples of a rectangle, row by row; the
    // pixel number is -1 where the picture has no pixel (an empty axis). The whole picture ((0, 0, 0) to
    // (1, 1, 1) at the picture's own size; a null corner stands for these) maps sample k to pixel k; any
    // other rectangle is sampled in steps of its extent over w and h, wrapping or clamping each axis. Answers
    // whether there was any sample.
    template <class F>
    bool ForEachSample(int32_t w, int32_t h, const CvxVector3D* pvecFrom, const CvxVector3D* pvecTo,
                       int32_t iClampX, int32_t iClampY, F fn) const
    {
        if (w <= 0 || h <= 0)
            return false;
        const CvxVector3D vecFrom = pvecFrom != nullptr ? *pvecFrom : CvxVector3D(0.0f, 0.0f, 0.0f);
        const CvxVector3D vecTo = pvecTo != nullptr ? *pvecTo : CvxVector3D(1.0f, 1.0f, 1.0f);
        const bool fWhole = w == m_iWidth && h == m_iHeight && vecFrom.x() == 0.0f && vecFrom.y() == 0.0f &&
                            vecFrom.z() == 0.0f && vecTo.x() == 1.0f && vecTo.y() == 1.0f &&
                            vecTo.z() == 1.0f;
        if (fWhole)
        {
            const int32_t cPixels = w * h;
            for (int32_t k = 0; k < cPixels; ++k)
                fn(static_cast<std::size_t>(k), k);
            return true;
        }
        const float du = (vecTo.x() - vecFrom.x()) / static_cast<float>(w);
        const float dv = (vecTo.y() - vecFrom.y()) / static_cast<float>(h);
        float v = vecFrom.y();
        std::size_t k = 0;
        for (int32_t j = 0; j < h; ++j, v += dv)
        {
            const int32_t iRow = ColorMapSampleAxis(v, m_iHeight, iClampY);
            float u = vecFrom.x();
            for (int32_t i = 0; i < w; ++i, u += du, ++k)
            {
                const int32_t iColumn = ColorMapSampleAxis(u, m_iWidth, iClampX);
                fn(k, iRow < 0 || iColumn < 0 ? -1 : iRow * m_iWidth + iColumn);
            }
        }
        return true;
    }

protected:
    explicit TvxColorMap(CvxEntity* pEntity) : Base(pEntity) {}
    TvxColorMap(const TvxColorMap&) = default;

    // To cWidth x cHeight (negative counts as 0), keeping the pixels both sizes share. False, with nothing
    // changed, when the pixel count would exceed the cap.
    bool ResizePicture(int32_t cWidth, int32_t cHeight)
    {
        cWidth = cWidth > 0 ? cWidth : 0;
        cHeight = cHeight > 0 ? cHeight : 0;
        if (ColorMapPixelCount(cWidth, cHeight) < 0)
            return false;
        if (cWidth != m_iWidth || cHeight != m_iHeight)
            static_cast<C&>(*this).ResizeStore(m_iWidth, m_iHeight, cWidth, cHeight);
        m_iWidth = cWidth;
        m_iHeight = cHeight;
        return true;
    }
    // The same for property writes: a refused size is the property's error (XvxPropertyValueIndex).
    void ResizeForProperty(int32_t cWidth, int32_t cHeight, int32_t idProperty, int32_t iGiven)
    {
        if (!ResizePicture(cWidth, cHeight))
            VX_THROW(XvxPropertyValueIndex, iGiven, idProperty, Base::m_Type);
    }
    // Pixel i as a number inside 0 .. width x height - 1, or -1.
    int32_t PixelInside(int32_t i) const noexcept { return i >= 0 && i < m_iWidth * m_iHeight ? i : -1; }

    // "Row" / "Column", written by hand rather than bound (as are the maps' pixel arrays): their element
    // indices address pixels of the store. True when the path's ID is "Row" (whether or not its indices
    // answered anything).
    bool GetRowProperty(const int32_t* pPath, CvxPropertyValue* pValue) const
    {
        if (pPath[0] != kPropRow)
            return false;
        const int32_t r = pPath[1];
        if (r == -1)
            pValue->SetInt(m_iHeight);
        else if (r >= 0 && r < m_iHeight && pPath[2] == kPropColumn)
        {
            const int32_t c = pPath[3];
            if (c == -1)
                pValue->SetInt(m_iWidth);
            else if (c >= 0 && c < m_iWidth)
                pValue->SetColor(static_cast<const C&>(*this).PixelColor(r * m_iWidth + c));
        }
        return true;
    }
    // The writes of the same paths (the caller has taken the change stamp). The "Row" count resizes the
    // store with the height, keeping it at width x height pixels; the "Column" count sets the width only
    // while it is 0.
    bool SetRowProperty(const int32_t* pPath, const CvxPropertyValue& value)
    {
        if (pPath[0] != kPropRow)
            return false;
        const int32_t r = pPath[1];
        if (r == -1)
            ResizeForProperty(m_iWidth, value.Int(), kPropRow, value.Int());
        else if (r >= 0 && r < m_iHeight && pPath[2] == kPropColumn)
        {
            const int32_t c = pPath[3];
            if (c == -1)
            {
                if (m_iWidth == 0)
                    ResizeForProperty(value.Int(), m_iHeight, kPropColumn, value.Int());
            }
            else if (c >= 0 && c < m_iWidth)
                static_cast<C&>(*this).SetPixelValue(r * m_iWidth + c, value);
        }
        return true;
    }

private:
    friend struct TvxColorMapRows<C>;

    // "Width" and "Height" written: a size beyond the pixel cap is refused with XvxPropertyValueIndex.
    void WriteWidth(int32_t n) { ResizeForProperty(n, m_iHeight, kPropWidth, n); }
    void WriteHeight(int32_t n) { ResizeForProperty(m_iWidth, n, kPropHeight, n); }

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iIsModulated = 0;
};

// "Attributes/ColorMap/Standard" ("ColorMap"): one floating-point colour per pixel.
class CvxAttrColorMap : public TvxColorMap<CvxAttrColorMap>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[2];
    static constexpr int32_t kPropData = 5;
    static constexpr int32_t kPropIsModulated = 6;

    explicit CvxAttrColorMap(CvxEntity* pEntity) : TvxColorMap(pEntity) { LinkToEntity(); }
    CvxAttrColorMap(const CvxAttrColorMap&) = default;

    const CvxColorMapStore<CvxColor, 1>& Store() const noexcept { return m_store; }

    // The pixel paths ("Row", "Data") by hand, since their indices address pixels; the rest through the rows.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    // Writes the red, green and blue of each sample.
    void SetRectColor(int32_t w, int32_t h, const CvxTransparentColor* pBuffer, const CvxVector3D* pvecFrom,
                      const CvxVector3D* pvecTo, int32_t iClampX, int32_t iClampY, int32_t iFlag,
                      double dTime, CvxContextInterface* pContext) override;

    // The pixel formats (see TvxColorMap).
    CvxTransparentColor SampleColor(int32_t iPixel) const;
    void SampleRGBA(int32_t iPixel, uint8_t* pbRGBA) const;
    CvxTransparentColor PixelColor(int32_t iPixel) const { return SampleColor(iPixel); }
    void SetPixelValue(int32_t iPixel, const CvxPropertyValue& value);
    void ResizeStore(int32_t cOldWidth, int32_t cOldHeight, int32_t cWidth, int32_t cHeight)
    {
        m_store.Resize(cOldWidth, cOldHeight, cWidth, cHeight);
    }

private:
    CvxColorMapStore<CvxColor, 1> m_store;
};

// "Attributes/ColorMap/PackedRGBA8" ("ColorMapRGBA8"): four bytes per pixel, red first and alpha last. The
// URL-loaded image derives from it.
class CvxAttrColorMapPackedRGBA8 : public TvxColorMap<CvxAttrColorMapPackedRGBA8>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[2];
    static constexpr int32_t kPropData = 5;
    static constexpr int32_t kPropIsModulated = 6;

    explicit CvxAttrColorMapPackedRGBA8(CvxEntity* pEntity) : TvxColorMap(pEntity) { LinkToEntity(); }
    CvxAttrColorMapPackedRGBA8(const CvxAttrColorMapPackedRGBA8&) = default;

    const CvxColorMapStore<uint8_t, 4>& Store() const noexcept { return m_store; }
    // The packed value of pixel i (0 outside the store).
    uint32_t PackedPixel(int32_t iPixel) const noexcept;

    // The pixel paths ("Row", "Data") by hand, since their indices address pixels; the rest through the rows.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    // Each sample's packed bytes, alpha included (channels saturated into 0 .. 255).
    void SetRectColor(int32_t w, int32_t h, const CvxTransparentColor* pBuffer, const CvxVector3D* pvecFrom,
                      const CvxVector3D* pvecTo, int32_t iClampX, int32_t iClampY, int32_t iFlag,
                      double dTime, CvxContextInterface* pContext) override;
    // Four bytes per sample into the pixel's four bytes.
    void SetRectRGBA(int32_t w, int32_t h, const uint8_t* pBuffer, const CvxVector3D* pvecFrom,
                     const CvxVector3D* pvecTo, int32_t iClampX, int32_t iClampY, int32_t iFlag, double dTime,
                     CvxContextInterface* pContext) override;

    // The pixel formats (see TvxColorMap): colours are opaque here; only "Data" reads carry the alpha.
    CvxTransparentColor SampleColor(int32_t iPixel) const;
    void SampleRGBA(int32_t iPixel, uint8_t* pbRGBA) const;
    CvxTransparentColor PixelColor(int32_t iPixel) const { return SampleColor(iPixel); }
    void SetPixelValue(int32_t iPixel, const CvxPropertyValue& value);
    void ResizeStore(int32_t cOldWidth, int32_t cOldHeight, int32_t cWidth, int32_t cHeight)
    {
        m_store.Resize(cOldWidth, cOldHeight, cWidth, cHeight);
    }

protected:
    // For a class derived from the packed map: made on the entity but not linked below it, so that the
    // derived class links itself once it is whole (linking files the attribute under its dynamic type).
    struct SvxUnlinked
    {
    };
    CvxAttrColorMapPackedRGBA8(CvxEntity* pEntity, SvxUnlinked) : TvxColorMap(pEntity) {}

    CvxColorMapStore<uint8_t, 4>& MutableStore() noexcept { return m_store; }
    void SetPackedPixel(int32_t iPixel, uint32_t uPacked) noexcept;

private:
    CvxColorMapStore<uint8_t, 4> m_store;
};

// "Attributes/ColorMap/Indexed256" ("ColorMap256"): one palette index per pixel and a palette of up to 256
// colours. Its description has no "Name" and "Entity", and it ignores property IDs it does not have.
class CvxAttrColorMap256i : public TvxColorMap<CvxAttrColorMap256i>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[2];
    static constexpr bool kIgnoresUnboundIDs = true;
    static constexpr int32_t kPropColorIndex = 5;
    static constexpr int32_t kPropPalette = 6;
    static constexpr int32_t kPropIsModulated = 7;
    // Indices are bytes: a longer palette could never be addressed.
    static constexpr int32_t kMaxPalette = 256;

    explicit CvxAttrColorMap256i(CvxEntity* pEntity) : TvxColorMap(pEntity) { LinkToEntity(); }
    CvxAttrColorMap256i(const CvxAttrColorMap256i&) = default;

    const CvxColorMapStore<uint8_t, 1>& Store() const noexcept { return m_store; }
    const CvxContiguousArray<CvxTransparentColor>& Palette() const noexcept { return m_aPalette; }
    // The palette entry of an index; transparent black past the palette's end.
    CvxTransparentColor PaletteColor(int32_t iIndex) const noexcept;

    // The pixel paths ("Row", "ColorIndex", "Palette") by hand, since their indices address pixels and
    // palette entries; the rest through the rows.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    // One index byte per sample.
    void SetRectIndex(int32_t w, int32_t h, const uint8_t* pBuffer, const CvxVector3D* pvecFrom,
                      const CvxVector3D* pvecTo, int32_t iClampX, int32_t iClampY, int32_t iFlag,
                      double dTime, CvxContextInterface* pContext) override;
    // Entries iFirst to iLast (inclusive) := pColors[0] to pColors[iLast - iFirst]; the palette grows to
    // iLast + 1 entries when shorter. Entries outside 0 .. 255 are skipped; iLast below iFirst sets nothing.
    void SetPalette(int32_t iFirst, int32_t iLast, const CvxTransparentColor* pColors,
                    CvxContextInterface* pContext) override;

    // The pixel formats (see TvxColorMap): the palette entry of the pixel's index.
    CvxTransparentColor SampleColor(int32_t iPixel) const;
    void SampleRGBA(int32_t iPixel, uint8_t* pbRGBA) const;
    CvxTransparentColor PixelColor(int32_t iPixel) const { return SampleColor(iPixel); }
    void SetPixelValue(int32_t iPixel, const CvxPropertyValue& value);
    void ResizeStore(int32_t cOldWidth, int32_t cOldHeight, int32_t cWidth, int32_t cHeight)
    {
        m_store.Resize(cOldWidth, cOldHeight, cWidth, cHeight);
    }

private:
    // To n entries (capped); entries it adds are transparent black.
    void ResizePalette(int32_t n);

    CvxColorMapStore<uint8_t, 1> m_store;
    CvxContiguousArray<CvxTransparentColor> m_aPalette;
};

} // namespace Quillomere
