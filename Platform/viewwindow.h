// The host's view window as the renderer sees it (client rectangle, client-to-screen, its display, showing a
// surface), its device context with the selected palette, logical palettes, and the headless edition that
// keeps what is shown in an RGBA8 frame.
#pragma once

#include "Platform/pixelformat.h"

#include <cstdint>
#include <memory>

namespace Quillomere
{

class CvxDirectDrawSurface;
class CvxDisplay;
class CvxHostViewWindow;

// A logical palette (CreatePalette): the entries given, version 0x300.
class CvxPalette
{
public:
    static constexpr int32_t kVersion = 0x300;

    CvxPalette(int32_t iVersion, const SvxPaletteEntry* pEntries, int32_t cEntries);

    int32_t iVersion() const noexcept { return m_iVersion; }
    int32_t cEntries() const noexcept { return m_cEntries; }
    const SvxPaletteEntry* Entries() const noexcept { return m_aEntries; }

private:
    int32_t m_iVersion;
    int32_t m_cEntries;
    SvxPaletteEntry m_aEntries[kPaletteSize];
};

// A window of the window system, of which an OpenGL device makes a window surface: the Xlib Display and the
// X window.
struct SvxNativeWindow
{
    void* pXDisplay = nullptr;
    unsigned long uXWindow = 0;
};

// GetDeviceCaps index of the bits per pixel.
inline constexpr int32_t BITSPIXEL = 12;

// The device context of a view window: what the display reports, and the palette selected into it.
class CvxDeviceContext
{
public:
    explicit CvxDeviceContext(CvxHostViewWindow& window) : m_window(window) {}
    CvxDeviceContext(const CvxDeviceContext&) = delete;
    CvxDeviceContext& operator=(const CvxDeviceContext&) = delete;

    // BITSPIXEL: the display's bits per pixel; 0 for any other index.
    int32_t GetDeviceCaps(int32_t iIndex) const;
    // Selects the palette (null: none), in the foreground or forced into the background; the one it
    // displaced.
    CvxPalette* SelectPalette(CvxPalette* pPalette, int32_t fForceBackground);
    // A foreground palette takes over the display's system palette; the number of entries it changed. A
    // background palette changes nothing.
    int32_t RealizePalette();
    int32_t GetSystemPaletteEntries(int32_t iFirst, int32_t cEntries, SvxPaletteEntry* pEntries) const;

    CvxPalette* pSelectedPalette() const noexcept { return m_pPalette; }
    int32_t fBackgroundPalette() const noexcept { return m_fBackground; }

private:
    CvxHostViewWindow& m_window;
    CvxPalette* m_pPalette = nullptr;
    int32_t m_fBackground = 0;
};

// A window that a renderer draws into. The host makes it; the renderer keeps a pointer to it.
class CvxHostViewWindow
{
public:
    explicit CvxHostViewWindow(CvxDisplay& display);
    CvxHostViewWindow(const CvxHostViewWindow&) = delete;
    CvxHostViewWindow& operator=(const CvxHostViewWindow&) = delete;
    virtual ~CvxHostViewWindow();

    CvxDisplay& Display() const noexcept { return m_display; }
    // GetClientRect: (0, 0) to the client's width and height.
    virtual SvxRect ClientRect() const = 0;
    // A point of the client area in screen coordinates.
    virtual SvxPoint ClientToScreen(SvxPoint point) const = 0;
    // Shows the source rectangle of the surface at the screen rectangle (the part inside the window).
    virtual void Present(const CvxDirectDrawSurface& surface, const SvxRect& rcSource,
                         const SvxRect& rcScreen) = 0;

    // GetDC: the window's device context, or null when the window gives none; ReleaseDC gives it back.
    virtual CvxDeviceContext* GetDC();
    virtual void ReleaseDC(CvxDeviceContext* pDC);
    // The window system's window behind this one; false (the default) for a window without one.
    virtual bool GetNativeWindow(SvxNativeWindow& native) const;

private:
    CvxDisplay& m_display;
    CvxDeviceContext m_dc;
};

// A window without a screen: what is presented lands in an RGBA8 frame of the client's size, which starts
// transparent (alpha 0) and takes alpha 255 wherever something is shown. Safe from any thread.
class CvxHeadlessViewWindow : public CvxHostViewWindow
{
public:
    CvxHeadlessViewWindow(CvxDisplay& display, int32_t cWidth, int32_t cHeight, SvxPoint ptOrigin = {});
    ~CvxHeadlessViewWindow() override;

    SvxRect ClientRect() const override;
    SvxPoint ClientToScreen(SvxPoint point) const override;
    void Present(const CvxDirectDrawSurface& surface, const SvxRect& rcSource,
                 const SvxRect& rcScreen) override;
    CvxDeviceContext* GetDC() override;
    // Shows a picture of rows from the top, each cWidth pixels, at the client's origin (the part inside the
    // client area), as a window system shows what a GL drawable swapped.
    void PresentPixels(const SvxRGBA8* pPixels, int32_t cWidth, int32_t cHeight);

    // A new client size; the frame starts over transparent.
    void SetClientSize(int32_t cWidth, int32_t cHeight);
    // Whether GetDC gives the device context (tests take it away).
    void SetDCAvailable(bool fAvailable);
    // The frame's pixel (transparent black outside it) and the number of presents so far.
    SvxRGBA8 Pixel(int32_t x, int32_t y) const;
    int32_t cPresents() const;
    // The number of frame pixels equal to the colour.
    int32_t CountPixels(const SvxRGBA8& colour) const;

private:
    struct SvxFrame;
    std::unique_ptr<SvxFrame> m_pFrame;
};

} // namespace Quillomere
