// The host's view window, its device context and logical palettes, and the headless edition that keeps what
// is shown in an RGBA8 frame.
#include "Platform/viewwindow.h"

#include "Platform/ddraw.h"
#include "Platform/display.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Quillomere
{

// ---- palettes and the device context ----------------------------------------------------------------------

CvxPalette::CvxPalette(int32_t iVersion, const SvxPaletteEntry* pEntries, int32_t cEntries)
    : m_iVersion(iVersion), m_cEntries(pEntries != nullptr ? std::clamp(cEntries, 0, kPaletteSize) : 0)
{
    // A null pEntries copies nothing, since the initialiser list has already set m_cEntries to 0.
    // A negative count also becomes 0 and one above kPaletteSize is cut to it, so the copy stays
    // inside m_aEntries.
    std::copy_n(pEntries, m_cEntries, m_aEntries);
}

int32_t CvxDeviceContext::GetDeviceCaps(int32_t iIndex) const
{
    return iIndex == BITSPIXEL ? m_window.Display().BitsPerPixel() : 0;
}

CvxPalette* CvxDeviceContext::SelectPalette(CvxPalette* pPalette, int32_t fForceBackground)
{
    // The context only borrows the palette: the caller keeps it alive while it is selected and may
    // select the returned one again later. Selecting alone changes no colours; RealizePalette does
    // that.
    CvxPalette* pPrevious = m_pPalette;
    m_pPalette = pPalette;
    m_fBackground = fForceBackground != 0 ? 1 : 0;
    return pPrevious;
}

int32_t CvxDeviceContext::RealizePalette()
{
    if (m_pPalette == nullptr || m_fBackground != 0)
        return 0;
    // Hands over the entries from index 0 with the palette's own count, so a palette of 20 entries
    // addresses slots 0 to 19. Present reads the system palette afresh each time, so the next one
    // shows the new colours.
    m_window.Display().SetSystemPaletteEntries(0, m_pPalette->cEntries(), m_pPalette->Entries());
    return m_pPalette->cEntries();
}

int32_t CvxDeviceContext::GetSystemPaletteEntries(int32_t iFirst, int32_t cEntries,
                                                  SvxPaletteEntry* pEntries) const
{
    m_window.Display().GetSystemPaletteEntries(iFirst, cEntries, pEntries);
    return cEntries;
}

// ---- the view window --------------------------------------------------------------------------------------

CvxHostViewWindow::CvxHostViewWindow(CvxDisplay& display) : m_display(display), m_dc(*this) {}

CvxHostViewWindow::~CvxHostViewWindow() = default;

CvxDeviceContext* CvxHostViewWindow::GetDC()
{
    // The one context lives inside the window, so repeated calls give the same pointer, a selected
    // palette carries over from one GetDC to the next, and ReleaseDC has nothing to free.
    return &m_dc;
}

void CvxHostViewWindow::ReleaseDC(CvxDeviceContext*) {}

bool CvxHostViewWindow::GetNativeWindow(SvxNativeWindow&) const
{
    return false;
}

// ---- the headless edition ---------------------------------------------------------------------------------

struct CvxHeadlessViewWindow::SvxFrame
{
    // Guards the other fields. It is not recursive, so a method that holds it must not call
    // another that locks it, such as ClientRect.
    mutable std::mutex mutex;
    int32_t cWidth = 0;
    int32_t cHeight = 0;
    SvxPoint ptOrigin;
    bool fDCAvailable = true;
    int32_t cPresents = 0;
    std::vector<SvxRGBA8> aPixels;

    // Keeps aPixels at exactly cWidth * cHeight pixels, in rows from the top, which the index
    // arithmetic of the window's methods relies on. SetClientSize calls it with the mutex held;
    // the constructor needs no lock because no one else has the frame yet.
    void Resize(int32_t w, int32_t h)
    {
        cWidth = std::max(w, 0);
        cHeight = std::max(h, 0);
        aPixels.assign(size_t(cWidth) * cHeight, SvxRGBA8{0, 0, 0, 0});
    }
};

CvxHeadlessViewWindow::CvxHeadlessViewWindow(CvxDisplay& display, int32_t cWidth, int32_t cHeight,
                                             SvxPoint ptOrigin)
    : CvxHostViewWindow(display), m_pFrame(std::make_unique<SvxFrame>())
{
    m_pFrame->ptOrigin = ptOrigin;
    m_pFrame->Resize(cWidth, cHeight);
}

CvxHeadlessViewWindow::~CvxHeadlessViewWindow() = default;

SvxRect CvxHeadlessViewWindow::ClientRect() const
{
    std::lock_guard lock(m_pFrame->mutex);
    return SvxRect{0, 0, m_pFrame->cWidth, m_pFrame->cHeight};
}

SvxPoint CvxHeadlessViewWindow::ClientToScreen(SvxPoint point) const
{
    std::lock_guard lock(m_pFrame->mutex);
    return SvxPoint{point.x + m_pFrame->ptOrigin.x, point.y + m_pFrame->ptOrigin.y};
}

void CvxHeadlessViewWindow::Present(const CvxDirectDrawSurface& surface, const SvxRect& rcSource,
                                    const SvxRect& rcScreen)
{
    SvxPaletteEntry aPalette[kPaletteSize];
    // Fetched before the lock is taken, so this call into the display does not run with the
    // frame's mutex held.
    Display().GetSystemPaletteEntries(0, kPaletteSize, aPalette);
    std::lock_guard lock(m_pFrame->mutex);
    SvxFrame& frame = *m_pFrame;
    ++frame.cPresents;
    // The part of the screen rectangle inside the client area, in client coordinates, and the part of the
    // source it shows.
    const int32_t cWidth = std::min(rcSource.Width(), rcScreen.Width());
    const int32_t cHeight = std::min(rcSource.Height(), rcScreen.Height());
    const int32_t xClient = rcScreen.left - frame.ptOrigin.x;
    const int32_t yClient = rcScreen.top - frame.ptOrigin.y;
    // The offsets count from the top left of both rectangles, which are shown one to one without
    // scaling. With ptOrigin.x 100, rcScreen.left 90 and a source starting at 0, xClient is -10
    // and xFirst 10, so source column 10 lands in client column 0.
    const int32_t xFirst = std::max({0, -xClient, -rcSource.left});
    const int32_t yFirst = std::max({0, -yClient, -rcSource.top});
    const int32_t xEnd = std::min({cWidth, frame.cWidth - xClient, surface.Width() - rcSource.left});
    const int32_t yEnd = std::min({cHeight, frame.cHeight - yClient, surface.Height() - rcSource.top});
    for (int32_t y = yFirst; y < yEnd; ++y)
    {
        // With no visible column the count xEnd - xFirst would be zero or negative, so no row may
        // be read.
        if (xEnd <= xFirst)
            break;
        const size_t iFirst = size_t(yClient + y) * frame.cWidth + size_t(xClient + xFirst);
        surface.ReadColours(rcSource.left + xFirst, rcSource.top + y, xEnd - xFirst, aPalette,
                            frame.aPixels.data() + iFirst);
    }
}

void CvxHeadlessViewWindow::PresentPixels(const SvxRGBA8* pPixels, int32_t cWidth, int32_t cHeight)
{
    std::lock_guard lock(m_pFrame->mutex);
    SvxFrame& frame = *m_pFrame;
    ++frame.cPresents;
    // A present without a picture still counts. A cHeight of 0 or less needs no test, because the
    // row loop then does not run.
    if (pPixels == nullptr || cWidth <= 0)
        return;
    const int32_t cColumns = std::min(cWidth, frame.cWidth);
    for (int32_t y = 0; y < std::min(cHeight, frame.cHeight); ++y)
        for (int32_t x = 0; x < cColumns; ++x)
        {
            // Rows lie cWidth apart in the picture but frame.cWidth apart in the frame. With a
            // picture 4 wide and a frame 3 wide, pixel (1, 2) is read from index 9 and written to
            // index 7.
            SvxRGBA8 pixel = pPixels[size_t(y) * size_t(cWidth) + size_t(x)];
            pixel.a = 255;
            frame.aPixels[size_t(y) * frame.cWidth + size_t(x)] = pixel;
        }
}

CvxDeviceContext* CvxHeadlessViewWindow::GetDC()
{
    {
        // The lock covers only the flag and is dropped before the base class hands out the
        // context.
        std::lock_guard lock(m_pFrame->mutex);
        if (!m_pFrame->fDCAvailable)
            return nullptr;
    }
    return CvxHostViewWindow::GetDC();
}

void CvxHeadlessViewWindow::SetClientSize(int32_t cWidth, int32_t cHeight)
{
    std::lock_guard lock(m_pFrame->mutex);
    m_pFrame->Resize(cWidth, cHeight);
}

void CvxHeadlessViewWindow::SetDCAvailable(bool fAvailable)
{
    std::lock_guard lock(m_pFrame->mutex);
    m_pFrame->fDCAvailable = fAvailable;
}

SvxRGBA8 CvxHeadlessViewWindow::Pixel(int32_t x, int32_t y) const
{
    std::lock_guard lock(m_pFrame->mutex);
    if (x < 0 || y < 0 || x >= m_pFrame->cWidth || y >= m_pFrame->cHeight)
        return SvxRGBA8{0, 0, 0, 0};
    return m_pFrame->aPixels[size_t(y) * m_pFrame->cWidth + x];
}

int32_t CvxHeadlessViewWindow::cPresents() const
{
    std::lock_guard lock(m_pFrame->mutex);
    return m_pFrame->cPresents;
}

int32_t CvxHeadlessViewWindow::CountPixels(const SvxRGBA8& colour) const
{
    std::lock_guard lock(m_pFrame->mutex);
    return static_cast<int32_t>(std::count(m_pFrame->aPixels.begin(), m_pFrame->aPixels.end(), colour));
}

} // namespace Quillomere
