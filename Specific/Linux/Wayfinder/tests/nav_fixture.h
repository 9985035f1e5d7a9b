// What the bar's tests share: a window that is the items' owner and the control they fire through, with
// everything it receives recorded; resource tables of hand-made bitmaps; and PNG files written and read with
// libpng.
#pragma once

#include "Wayfinder/navbitmapfile.h"
#include "Wayfinder/navcontrol.h"
#include "Wayfinder/navitem.h"
#include "Wayfinder/navresources.h"

#include "Controls/control.h"
#include "Controls/headlesshost.h"

#include <png.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere::Test
{

// An event as a sink received it: the dispid and the arguments.
struct SvxNavEvent
{
    int32_t iDispId;
    std::vector<CvxVariant> aArgs;

    friend bool operator==(const SvxNavEvent&, const SvxNavEvent&) = default;
};

inline const SvxDispInterface& EmptyDispatchInterface()
{
    static const SvxDispInterface description{{}, u"ITestControl", u"", false, {}};
    return description;
}

// A control window that does what the bar's windows do with the items' messages (remember the active item,
// unhighlighting the one before) and records them, the events fired through it and the holds.
class CNavTestWindow : public CvxControl, public CvxEventSink
{
public:
    explicit CNavTestWindow(CvxControlHost& host, SvxRect rc = {0, 0, 400, 60})
        : CvxControl(host, EmptyDispatchInterface(), NavEventInterface())
    {
        Create(nullptr, rc, true);
        m_uCookie = Events().Advise(*this);
    }

    void OnEvent(int32_t iDispId, std::span<const CvxVariant> aArgs) override
    {
        aEvents.push_back({iDispId, std::vector<CvxVariant>(aArgs.begin(), aArgs.end())});
        if (onEvent)
            onEvent(iDispId);
    }

    // The ids of the ButtonPressed events received.
    std::vector<int16_t> Presses() const
    {
        std::vector<int16_t> a;
        for (const SvxNavEvent& e : aEvents)
            if (e.iDispId == kNavEventButtonPressed)
                a.push_back(e.aArgs[0].AsShort());
        return a;
    }

    CNavItem* pActive = nullptr;
    std::vector<std::pair<uintptr_t, intptr_t>> aHolds;
    std::vector<SvxNavEvent> aEvents;
    std::vector<uint32_t> aMessages;
    std::function<void(int32_t)> onEvent;

protected:
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override
    {
        aMessages.push_back(uMessage);
        if (uMessage == NAVM_SETACTIVEITEM)
        {
            if (pActive)
                pActive->Unhighlight();
            pActive = reinterpret_cast<CNavItem*>(wParam);
        }
        else if (uMessage == NAVM_CLEARACTIVEITEM)
            pActive = nullptr;
        else if (uMessage == NAVM_HOLDVISIBLE)
            aHolds.push_back({wParam, lParam});
        return 0;
    }

private:
    CvxVariant OnGetProperty(int32_t) override { return {}; }
    void OnSetProperty(int32_t, const CvxVariant&) override {}
    CvxVariant OnInvoke(int32_t, std::span<const CvxVariant>) override { return {}; }

    uint32_t m_uCookie = 0;
};

// A headless host that also notes, for every draw into a window, when it happened and the colour it left at
// the rectangle's top-left corner.
class CNavRecordingHost : public CvxHeadlessHost
{
public:
    struct SvxSample
    {
        uint32_t uTime;
        SvxRect rc;
        SvxRGBA colour;
    };

    void OnWindowDrawn(CvxWindow& window, const SvxRect& rc) override
    {
        CvxHeadlessHost::OnWindowDrawn(window, rc);
        aSamples.push_back({FakeClock().Milliseconds(), rc, window.Canvas().At(rc.left, rc.top)});
    }

    std::vector<SvxSample> aSamples;
};

// A resource table of the bitmaps given, falling back to the module's own for every other id.
class CNavTestResources : public CvxResourceTable
{
public:
    CNavTestResources() : m_pBefore(SetNavResources(this)) {}
    ~CNavTestResources() override { SetNavResources(m_pBefore); }
    CNavTestResources(const CNavTestResources&) = delete;
    CNavTestResources& operator=(const CNavTestResources&) = delete;

    void Add(uint16_t wId, std::vector<uint8_t> abBytes) { m_bitmaps[wId] = std::move(abBytes); }

    std::span<const uint8_t> Bitmap(uint16_t wId) const override
    {
        const auto it = m_bitmaps.find(wId);
        return it != m_bitmaps.end() ? std::span<const uint8_t>(it->second)
                                     : NavModuleResources().Bitmap(wId);
    }
    std::u16string_view String(uint16_t wId) const override { return NavModuleResources().String(wId); }

private:
    const CvxResourceTable* m_pBefore;
    std::map<uint16_t, std::vector<uint8_t>> m_bitmaps;
};

// An 8-bit grey bitmap (entry i is grey i) whose pixel at (x, y) from the top is grey(x, y).
inline std::vector<uint8_t> GreyBitmap(int32_t iWidth, int32_t iHeight,
                                       const std::function<uint8_t(int32_t, int32_t)>& grey)
{
    SvxNavBitmapPixels pixels;
    pixels.iWidth = iWidth;
    pixels.iHeight = iHeight;
    for (int32_t y = 0; y < iHeight; ++y)
        for (int32_t x = 0; x < iWidth; ++x)
            pixels.abIndices.push_back(grey(x, y));
    for (int32_t i = 0; i < 256; ++i)
        pixels.aColours.push_back({uint8_t(i), uint8_t(i), uint8_t(i), 0});
    return WriteNavBitmapResource(pixels);
}

inline std::vector<uint8_t> FlatBitmap(int32_t iWidth, int32_t iHeight, uint8_t bGrey)
{
    return GreyBitmap(iWidth, iHeight, [bGrey](int32_t, int32_t) { return bGrey; });
}

// A 1-bit hit mask, black where inside(x, y) says so.
inline std::vector<uint8_t> HitMaskBitmap(int32_t iWidth, int32_t iHeight,
                                          const std::function<bool(int32_t, int32_t)>& inside)
{
    SvxNavBitmapPixels pixels;
    pixels.iWidth = iWidth;
    pixels.iHeight = iHeight;
    pixels.iBitCount = 1;
    pixels.aColours = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    for (int32_t y = 0; y < iHeight; ++y)
        for (int32_t x = 0; x < iWidth; ++x)
            pixels.abIndices.push_back(inside(x, y) ? 0 : 1);
    return WriteNavBitmapResource(pixels);
}

// Writes the rows through libpng, which reports its errors by a long jump back here.
inline bool WritePngRows(png_structp png, png_infop info, FILE* pFile, const CvxCanvas& canvas,
                         png_bytep* apRows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, pFile);
    png_set_IHDR(png, info, png_uint_32(canvas.Width()), png_uint_32(canvas.Height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, apRows);
    png_write_end(png, nullptr);
    return true;
}

// The canvas as an 8-bit RGBA PNG file; false when it cannot be written.
inline bool WritePng(const std::string& strPath, const CvxCanvas& canvas)
{
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> apRows;
    for (int32_t y = 0; y < canvas.Height(); ++y)
        apRows.push_back(reinterpret_cast<png_bytep>(const_cast<SvxRGBA*>(canvas.Row(y).data())));
    const bool fWritten = png && info && WritePngRows(png, info, pFile, canvas, apRows.data());
    png_destroy_write_struct(&png, &info);
    return std::fclose(pFile) == 0 && fWritten;
}

// The PNG file as a canvas (empty when it cannot be read).
inline CvxCanvas ReadPng(const std::string& strPath)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    CvxCanvas canvas;
    if (!png_image_begin_read_from_file(&image, strPath.c_str()))
        return canvas;
    image.format = PNG_FORMAT_RGBA;
    canvas.Resize(int32_t(image.width), int32_t(image.height));
    if (!png_image_finish_read(&image, nullptr, canvas.Pixels().data(), 0, nullptr))
        canvas = CvxCanvas();
    return canvas;
}

} // namespace Quillomere::Test
