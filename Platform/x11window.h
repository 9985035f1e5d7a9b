// The host's view window on an X server: the connection with its visual and event pump, and the window that a
// renderer presents into (XShmPutImage when the server shares memory with us, else XPutImage).
#pragma once

#include "Platform/viewwindow.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Quillomere
{

class CvxX11ViewWindow;

// What the window's events ask of its owner; every call comes from the thread that pumps the events.
class CvxX11WindowEvents
{
public:
    virtual ~CvxX11WindowEvents() = default;
    // The client area must be shown again (the last of a run of exposures).
    virtual void OnExpose() = 0;
    // The client area has a new size.
    virtual void OnResize(int32_t cWidth, int32_t cHeight) = 0;
    // A key went down: its X key symbol. A key held down is one press: the server's repeats are not passed
    // on.
    virtual void OnKey(uint32_t uKeySym) = 0;
    // The key went up again.
    virtual void OnKeyUp(uint32_t uKeySym) { (void)uKeySym; }
    // A mouse button went down or up, or the mouse moved (button 0) with the buttons held before it in
    // uButtons (bit 0 the left one, bit 1 the right, bit 2 the middle); client coordinates.
    virtual void OnMouse(int32_t iButton, bool fDown, int32_t x, int32_t y, uint32_t uButtons) = 0;
    // The window manager asked the window to close, or the window was destroyed under us.
    virtual void OnClose() = 0;
};

// One connection to an X server, made thread-safe for Xlib (a renderer presents from its own thread while the
// window thread pumps events). X errors are kept, never fatal.
class CvxX11Connection
{
public:
    CvxX11Connection(const CvxX11Connection&) = delete;
    CvxX11Connection& operator=(const CvxX11Connection&) = delete;
    ~CvxX11Connection();

    // The connection to the display named (null or empty: $DISPLAY); null with the one-line reason when
    // there is none or its default visual is not TrueColor.
    static std::unique_ptr<CvxX11Connection> Open(const char* pszDisplay, std::string& strProblem);

    // The bits per pixel of the back buffers that suit the default visual: 32 for a 24-bit TrueColor
    // visual, 16 for a 16-bit one, 15 for 5-5-5.
    int32_t BitsPerPixel() const noexcept { return m_iBitsPerPixel; }
    // The number of X errors reported since the connection was opened.
    int32_t cErrors() const;

private:
    friend class CvxX11ViewWindow;
    struct SvxState;
    CvxX11Connection();
    std::unique_ptr<SvxState> m_pState;
    int32_t m_iBitsPerPixel = 0;
};

// A top-level window of the given client size, mapped when made, titled as given; it honours
// WM_DELETE_WINDOW. Its display stand-in reports the connection's bits per pixel.
class CvxX11ViewWindow : public CvxHostViewWindow
{
public:
    // fTryShm false never tries MIT-SHM. Null with the one-line reason when the window cannot be made.
    static std::unique_ptr<CvxX11ViewWindow> Create(CvxX11Connection& connection, CvxDisplay& display,
                                                    int32_t cWidth, int32_t cHeight, const char* pszTitle,
                                                    std::string& strProblem, bool fTryShm = true);
    ~CvxX11ViewWindow() override;

    // GetClientRect from the window's geometry; empty once the window is gone.
    SvxRect ClientRect() const override;
    // By XTranslateCoordinates to the root window.
    SvxPoint ClientToScreen(SvxPoint point) const override;
    void Present(const CvxDirectDrawSurface& surface, const SvxRect& rcSource,
                 const SvxRect& rcScreen) override;
    bool GetNativeWindow(SvxNativeWindow& native) const override;

    // Waits at most iMilliseconds for events, then hands every pending one to the receiver (resizes of one
    // run folded into the last). Whether the window still exists afterwards.
    bool PumpEvents(int32_t iMilliseconds, CvxX11WindowEvents& events);
    // Whether presents go through shared memory (MIT-SHM accepted by the server).
    bool fSharedMemory() const;
    unsigned long XWindow() const noexcept;

    // Shows RGB triples (rows of cWidth, top to bottom) at the client point, clipped to the client area.
    void PresentRGB(const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight, int32_t x, int32_t y);
    // Fills the client rectangle with black.
    void FillBlack(const SvxRect& rc);
    void SetTitle(const char* pszTitle);
    // Moves and sizes the window (the parent's coordinates).
    void MoveResize(int32_t x, int32_t y, int32_t cWidth, int32_t cHeight);
    // Asks the window manager for its frame and title bar, or for none.
    void SetDecorated(bool fDecorated);
    // Asks the window manager to maximise the window (or to take the maximised state back), or to iconify it.
    void SetMaximised(bool fMaximised);
    void Iconify();
    // Makes the window a child of another X window, at its origin.
    void Reparent(unsigned long uParent);
    // Whether the pointer is inside the client area now.
    bool PointerInside() const;
    // The connection's descriptor, for waiting on it together with other input.
    int ConnectionDescriptor() const;

private:
    // The image of the part of a picture that lands in the client area: rows converted by fill.
    template <typename TFill>
    void PutRows(int32_t xClient, int32_t yClient, int32_t cWidth, int32_t cHeight, TFill fill);
    CvxX11ViewWindow(CvxX11Connection& connection, CvxDisplay& display, bool fTryShm);
    struct SvxImage;
    // The image of the size, shared or plain; null when none can be had.
    SvxImage* ImageOfSize(int32_t cWidth, int32_t cHeight);
    void ReleaseImage();

    CvxX11Connection& m_connection;
    unsigned long m_uWindow = 0;
    void* m_pGC = nullptr;
    unsigned long m_atomDelete = 0;
    bool m_fTryShm;
    // Set by the pump on the window thread, read by presents from the renderer's.
    std::atomic<bool> m_fGone{false};
    // The keys down, by key symbol: a press of one of them is a repeat.
    std::set<uint32_t> m_setKeysDown;
    std::unique_ptr<SvxImage> m_pImage;
};

} // namespace Quillomere
