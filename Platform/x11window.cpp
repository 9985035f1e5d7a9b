// The X11 view window: the connection, the window with its events, and presents by MIT-SHM or XPutImage.
#include "Platform/x11window.h"

#include "Platform/ddraw.h"
#include "Platform/display.h"
#include "Platform/systemlibrary.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace Quillomere
{

namespace
{

// Xlib and its shared-memory extension are opened when the first connection is made, so that runs that
// never show a window do not load and bind them.
// clang-format off
#define NIVREL_XLIB_ENTRIES(E)                                                                               \
    E(XChangeProperty) E(XCloseDisplay) E(XCreateGC) E(XCreateImage) E(XCreateWindow) E(XDestroyWindow)   \
    E(XFillRectangle) E(XFlush) E(XFreeGC) E(XGetGeometry) E(XIconifyWindow) E(XInitThreads)              \
    E(XInternAtom) E(XLookupKeysym) E(XMapWindow) E(XMoveResizeWindow) E(XNextEvent) E(XOpenDisplay)      \
    E(XPeekEvent) E(XPending) E(XPutImage) E(XQueryPointer) E(XReparentWindow) E(XSendEvent)              \
    E(XSetErrorHandler) E(XSetForeground) E(XSetWMProtocols) E(XStoreName) E(XSync)                       \
    E(XTranslateCoordinates)
// A further library function needs an entry in one of these lists, which both declares its pointer
// and has PrepareXlib look it up. Header macros such as DefaultScreen, XPutPixel and XDestroyImage
// need none, as they read structures or call through pointers stored in the image.
#define NIVREL_XEXT_ENTRIES(E)                                                                               \
    E(XShmAttach) E(XShmCreateImage) E(XShmDetach) E(XShmPutImage) E(XShmQueryExtension)
// clang-format on

struct SvxXlibEntries
{
// Each pointer takes its type from the Xlib header, so calls through Xlib() are checked like
// direct ones. Naming a function inside decltype does not use it, so the program needs no link to
// the library.
#define NIVREL_XLIB_ENTRY(name) decltype(&::name) name = nullptr;
    NIVREL_XLIB_ENTRIES(NIVREL_XLIB_ENTRY)
    NIVREL_XEXT_ENTRIES(NIVREL_XLIB_ENTRY)
#undef NIVREL_XLIB_ENTRY
};

// Written only inside PrepareXlib's one-time initialisation and only read after that, so reading
// it takes no lock.
SvxXlibEntries g_xlib;

// Only called once PrepareXlib succeeded, which every connection needs.
const SvxXlibEntries& Xlib() noexcept
{
    return g_xlib;
}

// Xlib's error handler is one per process: errors are counted, never fatal, so a refused MIT-SHM attach or a
// window destroyed under a present leaves the process running.
std::atomic<int32_t> g_cXErrors{0};

int CountXError(Display*, XErrorEvent*)
{
    // Xlib's default handler ends the process; this one returns, and Xlib carries on. Errors
    // arrive some time after the request that caused them, so code that wants the outcome compares
    // the count before and after an XSync.
    g_cXErrors.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// Opens the libraries and makes Xlib thread-safe, once; the one-line reason when that cannot be done.
const std::string& PrepareXlib()
{
    // The initialiser of a local static runs once, even when several threads open connections
    // together. Its result is kept for the life of the process, so a failure is reported again to
    // later callers without a new attempt.
    static const std::string s_strProblem = []
    {
        std::string strProblem;
        void* hX11 = OpenSystemLibrary("libX11.so.6", strProblem);
        void* hXext = hX11 != nullptr ? OpenSystemLibrary("libXext.so.6", strProblem) : nullptr;
        if (hXext == nullptr)
            return strProblem;
// After the first missing entry strProblem is no longer empty, so the remaining lookups are
// skipped and the reason names that entry.
#define NIVREL_XLIB_FIND(name)                                                                               \
    if (strProblem.empty() && !FindSystemEntry(hX11, #name, g_xlib.name))                                    \
        strProblem = "libX11.so.6 has no " #name;
        NIVREL_XLIB_ENTRIES(NIVREL_XLIB_FIND)
#undef NIVREL_XLIB_FIND
#define NIVREL_XEXT_FIND(name)                                                                               \
    if (strProblem.empty() && !FindSystemEntry(hXext, #name, g_xlib.name))                                   \
        strProblem = "libXext.so.6 has no " #name;
        NIVREL_XEXT_ENTRIES(NIVREL_XEXT_FIND)
#undef NIVREL_XEXT_FIND
        if (strProblem.empty())
        {
            // These run only when all entries were found, since a pointer could otherwise be null.
            // XInitThreads comes first because it must precede other Xlib calls when several
            // threads use the library.
            g_xlib.XInitThreads();
            g_xlib.XSetErrorHandler(&CountXError);
        }
        return strProblem;
    }();
    return s_strProblem;
}

// How one 8-bit channel lands in a pixel of the visual.
struct SvxChannel
{
    int32_t iShift = 0;
    int32_t cBits = 8;

    explicit SvxChannel(unsigned long uMask)
    {
        // A visual without this mask keeps the defaults; counting the trailing zeros of 0 would
        // give a shift as wide as the type, which is undefined.
        if (uMask == 0)
            return;
        // A mask of 0x07E0 gives a shift of 5 and 6 bits, so Place(200) is (200 >> 2) << 5, which
        // is 0x640. The limit of 8 bits keeps 8 - cBits from going negative in Place.
        iShift = std::countr_zero(uMask);
        cBits = std::min(std::popcount(uMask), 8);
    }
    unsigned long Place(uint8_t b) const { return (static_cast<unsigned long>(b) >> (8 - cBits)) << iShift; }
};

// The buttons held, as the window's events report them: bit 0 the left, bit 1 the right, bit 2 the middle.
uint32_t ButtonsOfState(unsigned int uState)
{
    // X numbers the middle button 2 and the right one 3, so the bits are reordered rather than
    // shifted: left and right held together give 1 | 2 = 3.
    return (uState & Button1Mask ? 1u : 0u) | (uState & Button3Mask ? 2u : 0u) |
           (uState & Button2Mask ? 4u : 0u);
}

} // namespace

struct CvxX11Connection::SvxState
{
    ::Display* pDisplay = nullptr;
    Visual* pVisual = nullptr;
    int iDepth = 0;
};

CvxX11Connection::CvxX11Connection() : m_pState(std::make_unique<SvxState>()) {}

CvxX11Connection::~CvxX11Connection()
{
    // Open creates the object before it opens the display, so a failed open arrives here with
    // null. View windows must be destroyed before their connection, because their destructors
    // still send requests on this display.
    if (m_pState->pDisplay != nullptr)
        Xlib().XCloseDisplay(m_pState->pDisplay);
}

std::unique_ptr<CvxX11Connection> CvxX11Connection::Open(const char* pszDisplay, std::string& strProblem)
{
    const char* pszName = pszDisplay != nullptr && *pszDisplay != 0 ? pszDisplay : std::getenv("DISPLAY");
    if (pszName == nullptr || *pszName == 0)
    {
        strProblem = "no X display: DISPLAY is not set";
        return nullptr;
    }
    if (const std::string& strLoad = PrepareXlib(); !strLoad.empty())
    {
        strProblem = "no X display: " + strLoad;
        return nullptr;
    }
    // From here on each early return also closes the display, if it was opened, through the
    // destructor. The constructor is private, which is why std::make_unique is not used.
    std::unique_ptr<CvxX11Connection> pConnection(new CvxX11Connection());
    SvxState& state = *pConnection->m_pState;
    state.pDisplay = Xlib().XOpenDisplay(pszName);
    if (state.pDisplay == nullptr)
    {
        strProblem = std::string("cannot open the X display '") + pszName + "'";
        return nullptr;
    }
    const int iScreen = DefaultScreen(state.pDisplay);
    state.pVisual = DefaultVisual(state.pDisplay, iScreen);
    state.iDepth = DefaultDepth(state.pDisplay, iScreen);
    // Pixels are put together from the visual's three channel masks, which describe a pixel value
    // directly only in a TrueColor visual.
    if (state.pVisual == nullptr || state.pVisual->c_class != TrueColor)
    {
        strProblem = std::string("the X display '") + pszName + "' has no TrueColor visual";
        return nullptr;
    }
    // Depths 15 and 16 are told apart by the green channel: a mask of 0x03E0 has five bits and
    // gives 15 bits per pixel, 0x07E0 has six and gives 16.
    const int32_t cGreenBits = std::popcount(state.pVisual->green_mask);
    switch (state.iDepth)
    {
    case 24:
    case 32:
        pConnection->m_iBitsPerPixel = 32;
        break;
    case 16:
    case 15:
        pConnection->m_iBitsPerPixel = cGreenBits == 5 ? 15 : 16;
        break;
    default:
        strProblem = std::string("the X display '") + pszName + "' has a depth of " +
                     std::to_string(state.iDepth) + ", not 15, 16, 24 or 32";
        return nullptr;
    }
    return pConnection;
}

int32_t CvxX11Connection::cErrors() const
{
    // The count belongs to the process, not to this connection, so only a difference between two
    // readings means something.
    return g_cXErrors.load(std::memory_order_relaxed);
}

// ---- the window -------------------------------------------------------------------------------------------

struct CvxX11ViewWindow::SvxImage
{
    // The structure has no destructor that frees its resources. ReleaseImage has to do that, and
    // the shm fields count only while fShared is set.
    XImage* pImage = nullptr;
    XShmSegmentInfo shm{};
    bool fShared = false;
};

CvxX11ViewWindow::CvxX11ViewWindow(CvxX11Connection& connection, CvxDisplay& display, bool fTryShm)
    : CvxHostViewWindow(display), m_connection(connection), m_fTryShm(fTryShm)
{
}

std::unique_ptr<CvxX11ViewWindow> CvxX11ViewWindow::Create(CvxX11Connection& connection, CvxDisplay& display,
                                                           int32_t cWidth, int32_t cHeight,
                                                           const char* pszTitle, std::string& strProblem,
                                                           bool fTryShm)
{
    // Rejected before anything is made on the server, as X accepts no window of zero width or
    // height. MoveResize keeps the same range.
    if (cWidth < 1 || cHeight < 1 || cWidth > 16384 || cHeight > 16384)
    {
        strProblem = "a window takes a size of 1 to 16384 pixels each way";
        return nullptr;
    }
    ::Display* pDisplay = connection.m_pState->pDisplay;
    std::unique_ptr<CvxX11ViewWindow> pWindow(new CvxX11ViewWindow(connection, display, fTryShm));
    // Without the extension the window starts with plain images. When it is present, the first
    // attach in ImageOfSize can still turn shared memory off.
    if (fTryShm && Xlib().XShmQueryExtension(pDisplay) == False)
        pWindow->m_fTryShm = false;
    const int iScreen = DefaultScreen(pDisplay);
    XSetWindowAttributes attributes{};
    // The server paints newly exposed areas in this colour by itself, so they are black until a
    // picture arrives.
    attributes.background_pixel = BlackPixel(pDisplay, iScreen);
    // StructureNotifyMask brings both ConfigureNotify, from which PumpEvents reports sizes, and
    // DestroyNotify, from which it learns that the window is gone.
    attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const int32_t cErrorsBefore = connection.cErrors();
    // The first CopyFromParent takes the depth and the last the visual from the root window. Those
    // are the screen's defaults that the connection recorded, and images made with them must match
    // the window's depth for the server to accept them.
    pWindow->m_uWindow = Xlib().XCreateWindow(pDisplay, RootWindow(pDisplay, iScreen), 0, 0, unsigned(cWidth),
                                              unsigned(cHeight), 0, CopyFromParent, InputOutput,
                                              CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (pWindow->m_uWindow == 0)
    {
        strProblem = "the X server made no window";
        return nullptr;
    }
    Xlib().XStoreName(pDisplay, pWindow->m_uWindow, pszTitle != nullptr ? pszTitle : "");
    // Taking part in this protocol makes the window manager send a message when the user closes
    // the window, which PumpEvents turns into OnClose, instead of cutting the connection.
    Atom atomDelete = Xlib().XInternAtom(pDisplay, "WM_DELETE_WINDOW", False);
    Xlib().XSetWMProtocols(pDisplay, pWindow->m_uWindow, &atomDelete, 1);
    pWindow->m_atomDelete = atomDelete;
    pWindow->m_pGC = Xlib().XCreateGC(pDisplay, pWindow->m_uWindow, 0, nullptr);
    Xlib().XMapWindow(pDisplay, pWindow->m_uWindow);
    // XCreateWindow returns an identifier without waiting for the server, so a refusal shows only
    // as a counted error. The XSync makes sure that any such error has arrived before the counts
    // are compared; on failure the destructor clears up what was made.
    Xlib().XSync(pDisplay, False);
    if (connection.cErrors() != cErrorsBefore || pWindow->m_pGC == nullptr)
    {
        strProblem = "the X server refused the window";
        return nullptr;
    }
    return pWindow;
}

CvxX11ViewWindow::~CvxX11ViewWindow()
{
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    // The shared image is detached from the server while the connection is still in use.
    ReleaseImage();
    if (m_pGC != nullptr)
        Xlib().XFreeGC(pDisplay, static_cast<GC>(m_pGC));
    // A window that the server has already destroyed must not be destroyed again; its identifier
    // is no longer valid.
    if (!m_fGone && m_uWindow != 0)
        Xlib().XDestroyWindow(pDisplay, m_uWindow);
    Xlib().XSync(pDisplay, False);
}

unsigned long CvxX11ViewWindow::XWindow() const noexcept
{
    return m_uWindow;
}

SvxRect CvxX11ViewWindow::ClientRect() const
{
    // Asks the server, so the size is current even before the matching ConfigureNotify has been
    // pumped, at the price of a round trip. A window that is gone, or a failed request, gives an
    // empty rectangle.
    Window root = 0;
    int x = 0, y = 0;
    unsigned int cWidth = 0, cHeight = 0, cBorder = 0, cDepth = 0;
    if (m_fGone || Xlib().XGetGeometry(m_connection.m_pState->pDisplay, m_uWindow, &root, &x, &y, &cWidth,
                                       &cHeight, &cBorder, &cDepth) == 0)
        return SvxRect{};
    return SvxRect{0, 0, int32_t(cWidth), int32_t(cHeight)};
}

SvxPoint CvxX11ViewWindow::ClientToScreen(SvxPoint point) const
{
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    // Starts out as the point itself, which is what comes back unchanged once the window is gone.
    int x = point.x, y = point.y;
    Window child = 0;
    if (!m_fGone)
        Xlib().XTranslateCoordinates(pDisplay, m_uWindow, DefaultRootWindow(pDisplay), point.x, point.y, &x,
                                     &y, &child);
    return SvxPoint{int32_t(x), int32_t(y)};
}

bool CvxX11ViewWindow::GetNativeWindow(SvxNativeWindow& native) const
{
    if (m_fGone)
        return false;
    // Both handles are only lent: the connection still closes the display and this object still
    // destroys the window.
    native.pXDisplay = m_connection.m_pState->pDisplay;
    native.uXWindow = m_uWindow;
    return true;
}

bool CvxX11ViewWindow::fSharedMemory() const
{
    // Until the first image is made this says only that shared memory will be tried; a refused
    // attach then clears the flag.
    return m_fTryShm;
}

void CvxX11ViewWindow::ReleaseImage()
{
    if (!m_pImage)
        return;
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    if (m_pImage->fShared)
    {
        // The order matters: the server is told to let go, the XSync waits until it has, and only
        // then is the memory unmapped here. The data pointer is cleared because it points into
        // that mapping.
        Xlib().XShmDetach(pDisplay, &m_pImage->shm);
        Xlib().XSync(pDisplay, False);
        shmdt(m_pImage->shm.shmaddr);
        m_pImage->pImage->data = nullptr;
    }
    // For a plain image this also frees the pixels, which ImageOfSize took from malloc.
    XDestroyImage(m_pImage->pImage);
    m_pImage.reset();
}

CvxX11ViewWindow::SvxImage* CvxX11ViewWindow::ImageOfSize(int32_t cWidth, int32_t cHeight)
{
    // The image is kept between presents and made anew only when the visible size changes, so a
    // steady picture size costs no allocation of image memory.
    if (m_pImage && m_pImage->pImage->width == cWidth && m_pImage->pImage->height == cHeight)
        return m_pImage.get();
    ReleaseImage();
    const CvxX11Connection::SvxState& state = *m_connection.m_pState;
    auto pImage = std::make_unique<SvxImage>();
    if (m_fTryShm)
    {
        // Creates only the description of the image, without pixels. Xlib works out
        // bytes_per_line, and the segment below is sized from it.
        pImage->pImage =
            Xlib().XShmCreateImage(state.pDisplay, state.pVisual, unsigned(state.iDepth), ZPixmap, nullptr,
                                   &pImage->shm, unsigned(cWidth), unsigned(cHeight));
        bool fAttached = false;
        if (pImage->pImage != nullptr)
        {
            pImage->shm.shmid = shmget(IPC_PRIVATE, size_t(pImage->pImage->bytes_per_line) * size_t(cHeight),
                                       IPC_CREAT | 0600);
            void* pMemory = pImage->shm.shmid >= 0 ? shmat(pImage->shm.shmid, nullptr, 0) : nullptr;
            if (pMemory != nullptr && pMemory != reinterpret_cast<void*>(-1))
            {
                pImage->shm.shmaddr = static_cast<char*>(pMemory);
                pImage->pImage->data = pImage->shm.shmaddr;
                pImage->shm.readOnly = False;
                const int32_t cErrorsBefore = m_connection.cErrors();
                fAttached = Xlib().XShmAttach(state.pDisplay, &pImage->shm) != False;
                // The attach is only a request; a server that cannot reach the segment answers
                // with an error later. Waiting for it here makes the count tell whether the attach
                // worked.
                Xlib().XSync(state.pDisplay, False);
                fAttached = fAttached && m_connection.cErrors() == cErrorsBefore;
                if (!fAttached)
                {
                    // The mapping is dropped and the pointer cleared, so that the image destroyed
                    // further down no longer refers to memory that is gone.
                    shmdt(pMemory);
                    pImage->pImage->data = nullptr;
                }
            }
            // Marked for removal at once: it goes when the last of us and the server lets go of it.
            if (pImage->shm.shmid >= 0)
                shmctl(pImage->shm.shmid, IPC_RMID, nullptr);
        }
        if (fAttached)
        {
            pImage->fShared = true;
            m_pImage = std::move(pImage);
            return m_pImage.get();
        }
        // Refused (a server on another machine, or no shared memory here): plain images from now on.
        if (pImage->pImage != nullptr)
            XDestroyImage(pImage->pImage);
        pImage->pImage = nullptr;
        // The flag stays cleared for the life of the window, so later sizes go straight to plain
        // images without another attempt.
        m_fTryShm = false;
    }
    // Rows are padded to 32 bits, and the final 0 lets Xlib work out bytes_per_line, which is
    // needed to size the pixels.
    pImage->pImage = Xlib().XCreateImage(state.pDisplay, state.pVisual, unsigned(state.iDepth), ZPixmap, 0,
                                         nullptr, unsigned(cWidth), unsigned(cHeight), 32, 0);
    if (pImage->pImage == nullptr)
        return nullptr;
    // The pixels must come from malloc, because XDestroyImage frees them together with the image.
    pImage->pImage->data =
        static_cast<char*>(std::malloc(size_t(pImage->pImage->bytes_per_line) * size_t(cHeight)));
    if (pImage->pImage->data == nullptr)
    {
        XDestroyImage(pImage->pImage);
        return nullptr;
    }
    m_pImage = std::move(pImage);
    return m_pImage.get();
}

// The shared path of Present and PresentRGB. It cuts the picture to the client area, has fill(x,
// y, count, row) deliver each visible row as RGBA in the picture's own coordinates, converts it to
// the visual's pixels and sends the result.
template <typename TFill>
void CvxX11ViewWindow::PutRows(int32_t xClient, int32_t yClient, int32_t cWidth, int32_t cHeight, TFill fill)
{
    if (m_fGone)
        return;
    const SvxRect rcClient = ClientRect();
    // The part of the picture whose place lies inside the client area.
    const int32_t xFirst = std::max(0, -xClient);
    // With xClient -10, a picture 100 wide and a client area 50 wide, xFirst is 10 and xEnd is
    // min(100, 60) = 60. The image is then 50 wide, begins with picture column 10 and is put at
    // client column 0.
    const int32_t yFirst = std::max(0, -yClient);
    const int32_t xEnd = std::min(cWidth, rcClient.Width() - xClient);
    const int32_t yEnd = std::min(cHeight, rcClient.Height() - yClient);
    if (xEnd <= xFirst || yEnd <= yFirst)
        return;
    SvxImage* pImage = ImageOfSize(xEnd - xFirst, yEnd - yFirst);
    if (pImage == nullptr)
        return;
    XImage& image = *pImage->pImage;
    const Visual& visual = *m_connection.m_pState->pVisual;
    const SvxChannel red(visual.red_mask), green(visual.green_mask), blue(visual.blue_mask);
    // Copying four bytes equals what XPutPixel would store only when pixels are 32 bits wide and
    // both the image and this machine are little-endian. Other layouts take the slower call for
    // each pixel.
    const bool fDirect32 = image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
                           std::endian::native == std::endian::little;
    std::vector<SvxRGBA8> aRow(size_t(xEnd - xFirst));
    for (int32_t y = 0; y < image.height; ++y)
    {
        // The image holds just the visible part, so its row y is row yFirst + y of the picture.
        fill(xFirst, yFirst + y, image.width, aRow.data());
        char* pRow = image.data + size_t(y) * size_t(image.bytes_per_line);
        for (int32_t x = 0; x < image.width; ++x)
        {
            const SvxRGBA8 c = aRow[size_t(x)];
            const unsigned long uPixel = red.Place(c.r) | green.Place(c.g) | blue.Place(c.b);
            if (fDirect32)
            {
                const uint32_t u = static_cast<uint32_t>(uPixel);
                std::memcpy(pRow + size_t(x) * 4, &u, 4);
            }
            else
                XPutPixel(&image, x, y, uPixel);
        }
    }
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    // The False passed to XShmPutImage asks for no completion event; the XSync at the end does the
    // waiting instead.
    GC gc = static_cast<GC>(m_pGC);
    if (pImage->fShared)
        Xlib().XShmPutImage(pDisplay, m_uWindow, gc, &image, 0, 0, xClient + xFirst, yClient + yFirst,
                            unsigned(image.width), unsigned(image.height), False);
    else
        Xlib().XPutImage(pDisplay, m_uWindow, gc, &image, 0, 0, xClient + xFirst, yClient + yFirst,
                         unsigned(image.width), unsigned(image.height));
    // The next present writes the same memory: the server must be done with it.
    Xlib().XSync(pDisplay, False);
}

void CvxX11ViewWindow::Present(const CvxDirectDrawSurface& surface, const SvxRect& rcSource,
                               const SvxRect& rcScreen)
{
    if (m_fGone)
        return;
    // rcScreen is in screen coordinates while PutRows draws in client coordinates, so the origin
    // is asked for on each present; the window may have moved since the last one.
    const SvxPoint ptOrigin = ClientToScreen(SvxPoint{});
    // The source rectangle, cut to the surface.
    const int32_t xSkip = std::max(0, -rcSource.left);
    // Source rows or columns before the surface's start are skipped and the target moves by as
    // much. With rcSource.left -5, rcScreen.left 200 and an origin of 150, xSkip is 5, drawing
    // starts at client column 55 and the surface is read from column 0.
    const int32_t ySkip = std::max(0, -rcSource.top);
    const int32_t cWidth = std::min({rcSource.Width(), rcScreen.Width(), surface.Width() - rcSource.left});
    const int32_t cHeight = std::min({rcSource.Height(), rcScreen.Height(), surface.Height() - rcSource.top});
    SvxPaletteEntry aPalette[kPaletteSize];
    // Read on each present, so that a palette realised in between shows up in the next picture.
    Display().GetSystemPaletteEntries(0, kPaletteSize, aPalette);
    PutRows(rcScreen.left - ptOrigin.x + xSkip, rcScreen.top - ptOrigin.y + ySkip, cWidth - xSkip,
            cHeight - ySkip,
            [&](int32_t x, int32_t y, int32_t cPixels, SvxRGBA8* pRow) {
                surface.ReadColours(rcSource.left + xSkip + x, rcSource.top + ySkip + y, cPixels, aPalette,
                                    pRow);
            });
}

void CvxX11ViewWindow::PresentRGB(const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight, int32_t x, int32_t y)
{
    if (pbRGB == nullptr || cWidth <= 0 || cHeight <= 0)
        return;
    PutRows(x, y, cWidth, cHeight,
            [&](int32_t xFrom, int32_t yRow, int32_t cPixels, SvxRGBA8* pRow)
            {
                // Rows are packed without padding, three bytes a pixel. In a picture 640 wide, row
                // 2 from column 10 starts at byte (2 * 640 + 10) * 3 = 3870.
                const uint8_t* pb = pbRGB + (size_t(yRow) * size_t(cWidth) + size_t(xFrom)) * 3;
                for (int32_t i = 0; i < cPixels; ++i, pb += 3)
                    pRow[i] = SvxRGBA8{pb[0], pb[1], pb[2], 255};
            });
}

void CvxX11ViewWindow::FillBlack(const SvxRect& rc)
{
    if (m_fGone || rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    GC gc = static_cast<GC>(m_pGC);
    // The graphics context is the one used for pictures. Changing its foreground does not affect
    // them, because ZPixmap images bring their own pixel values.
    Xlib().XSetForeground(pDisplay, gc, BlackPixel(pDisplay, DefaultScreen(pDisplay)));
    Xlib().XFillRectangle(pDisplay, m_uWindow, gc, rc.left, rc.top, unsigned(rc.Width()),
                          unsigned(rc.Height()));
    // Sends the buffered requests without waiting for the server; unlike PutRows, this shares no
    // memory that must be free again.
    Xlib().XFlush(pDisplay);
}

void CvxX11ViewWindow::SetTitle(const char* pszTitle)
{
    if (m_fGone)
        return;
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    Xlib().XStoreName(pDisplay, m_uWindow, pszTitle != nullptr ? pszTitle : "");
    Xlib().XFlush(pDisplay);
}

void CvxX11ViewWindow::MoveResize(int32_t x, int32_t y, int32_t cWidth, int32_t cHeight)
{
    // A size out of range drops the whole request, the new position included.
    if (m_fGone || cWidth < 1 || cHeight < 1 || cWidth > 16384 || cHeight > 16384)
        return;
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    Xlib().XMoveResizeWindow(pDisplay, m_uWindow, x, y, unsigned(cWidth), unsigned(cHeight));
    Xlib().XFlush(pDisplay);
}

void CvxX11ViewWindow::SetDecorated(bool fDecorated)
{
    if (m_fGone)
        return;
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    // The window managers' common hint: flags (2: decorations given), functions, decorations, input mode,
    // status.
    const Atom atomHints = Xlib().XInternAtom(pDisplay, "_MOTIF_WM_HINTS", False);
    // Xlib takes properties of format 32 as an array of long, even where long has 64 bits, so the
    // element type must not be changed to a 32-bit one.
    long alHints[5] = {2, 0, fDecorated ? 1 : 0, 0, 0};
    Xlib().XChangeProperty(pDisplay, m_uWindow, atomHints, atomHints, 32, PropModeReplace,
                           reinterpret_cast<unsigned char*>(alHints), 5);
    Xlib().XFlush(pDisplay);
}

void CvxX11ViewWindow::SetMaximised(bool fMaximised)
{
    if (m_fGone)
        return;
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    // A mapped window's state belongs to the window manager, so it is asked by a message and not
    // set here. The manager may refuse, and a change of size comes back as ConfigureNotify.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_uWindow;
    event.xclient.message_type = Xlib().XInternAtom(pDisplay, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = fMaximised ? 1 : 0; // add or remove
    event.xclient.data.l[1] = long(Xlib().XInternAtom(pDisplay, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = long(Xlib().XInternAtom(pDisplay, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    // The source indication of the window manager standard: 1 stands for a normal application.
    event.xclient.data.l[3] = 1;
    // The message goes to the root window with the substructure masks, because that is where a
    // window manager listens for such requests.
    Xlib().XSendEvent(pDisplay, DefaultRootWindow(pDisplay), False,
                      SubstructureRedirectMask | SubstructureNotifyMask, &event);
    Xlib().XFlush(pDisplay);
}

void CvxX11ViewWindow::Iconify()
{
    if (m_fGone)
        return;
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    Xlib().XIconifyWindow(pDisplay, m_uWindow, DefaultScreen(pDisplay));
    Xlib().XFlush(pDisplay);
}

void CvxX11ViewWindow::Reparent(unsigned long uParent)
{
    if (m_fGone || uParent == 0)
        return;
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    // The window lands at the parent's top left corner. The XSync lets the server finish the move
    // to the new parent before the caller goes on.
    Xlib().XReparentWindow(pDisplay, m_uWindow, uParent, 0, 0);
    Xlib().XSync(pDisplay, False);
}

bool CvxX11ViewWindow::PointerInside() const
{
    if (m_fGone)
        return false;
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    Window root = 0, child = 0;
    int xRoot = 0, yRoot = 0, x = 0, y = 0;
    unsigned int uMask = 0;
    // False means that the pointer is on another screen, where x and y say nothing about this
    // window.
    if (Xlib().XQueryPointer(pDisplay, m_uWindow, &root, &child, &xRoot, &yRoot, &x, &y, &uMask) == False)
        return false;
    const SvxRect rc = ClientRect();
    // The right and bottom edges are outside: in a client area 100 wide, x runs from 0 to 99. Only
    // the rectangle counts; another window lying on top is not considered.
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

int CvxX11ViewWindow::ConnectionDescriptor() const
{
    return ConnectionNumber(m_connection.m_pState->pDisplay);
}

bool CvxX11ViewWindow::PumpEvents(int32_t iMilliseconds, CvxX11WindowEvents& events)
{
    ::Display* pDisplay = m_connection.m_pState->pDisplay;
    // Events that Xlib has already read from the connection would not wake the poll, so XPending
    // is asked first. It also sends requests still in the buffer, whose results might be what is
    // waited for.
    if (Xlib().XPending(pDisplay) == 0 && iMilliseconds > 0)
    {
        pollfd wait{ConnectionNumber(pDisplay), POLLIN, 0};
        poll(&wait, 1, iMilliseconds);
    }
    // Size changes and exposures are gathered over the loop and reported once at its end, after
    // the input events. Dragging an edge through 640, 700 and 800 in one pump gives a single
    // OnResize with 800.
    bool fExpose = false;
    bool fResize = false;
    int32_t cWidth = 0, cHeight = 0;
    while (!m_fGone && Xlib().XPending(pDisplay) > 0)
    {
        XEvent event;
        Xlib().XNextEvent(pDisplay, &event);
        // An event that names another window is taken off the queue and dropped.
        if (event.xany.window != m_uWindow)
            continue;
        switch (event.type)
        {
        case Expose:
            // The server announces an exposure as a series of rectangles with count falling to 0,
            // so only the last one asks for a repaint.
            fExpose = fExpose || event.xexpose.count == 0;
            break;
        case ConfigureNotify:
            // ConfigureNotify also reports plain moves, so OnResize can come with a size that has
            // not changed.
            fResize = true;
            cWidth = event.xconfigure.width;
            cHeight = event.xconfigure.height;
            break;
        case KeyPress:
        {
            // Index 0 gives the key's unshifted symbol. Press and release of a key therefore name
            // the same symbol even when Shift changed in between, which m_setKeysDown needs to
            // pair them.
            const uint32_t uKeySym = static_cast<uint32_t>(Xlib().XLookupKeysym(&event.xkey, 0));
            // A repeat of a key held down: without detectable repeats the server sends a release and a press
            // at the same time for it, which are dropped; with them, a press of a key that is down.
            if (m_setKeysDown.insert(uKeySym).second)
                events.OnKey(uKeySym);
            break;
        }
        case KeyRelease:
        {
            const uint32_t uKeySym = static_cast<uint32_t>(Xlib().XLookupKeysym(&event.xkey, 0));
            XEvent next;
            // XPeekEvent waits when the queue is empty, so XPending has to be asked first, and the
            // comma expression fills next before its fields are read.
            if (Xlib().XPending(pDisplay) > 0 &&
                (Xlib().XPeekEvent(pDisplay, &next), next.type == KeyPress) &&
                next.xkey.window == m_uWindow && next.xkey.keycode == event.xkey.keycode &&
                next.xkey.time == event.xkey.time)
            {
                // Takes the repeat's press off the queue as well. The key stays in m_setKeysDown,
                // so neither half of the pair is reported.
                Xlib().XNextEvent(pDisplay, &next);
                break;
            }
            // A release whose press was never seen, such as a key pressed while another window had
            // the focus, is not passed on.
            if (m_setKeysDown.erase(uKeySym) > 0)
                events.OnKeyUp(uKeySym);
            break;
        }
        case ButtonPress:
        case ButtonRelease:
            // X gives the button state as it was just before the event: pressing the left button
            // alone reports buttons 0, and releasing it reports 1. The event's own button is in
            // the first argument.
            events.OnMouse(int32_t(event.xbutton.button), event.type == ButtonPress, event.xbutton.x,
                           event.xbutton.y, ButtonsOfState(event.xbutton.state));
            break;
        case MotionNotify:
            events.OnMouse(0, false, event.xmotion.x, event.xmotion.y, ButtonsOfState(event.xmotion.state));
            break;
        case ClientMessage:
            // Only the user's wish to close is reported; the window stays until its owner destroys
            // it.
            if (event.xclient.format == 32 &&
                static_cast<unsigned long>(event.xclient.data.l[0]) == m_atomDelete)
                events.OnClose();
            break;
        case DestroyNotify:
            // Ends the loop and makes the other methods leave the window alone, since its
            // identifier is no longer valid.
            m_fGone = true;
            events.OnClose();
            break;
        default:
            break;
        }
    }
    // Sizes and exposures gathered before the window went are dropped, so the close is the last
    // thing reported.
    if (m_fGone)
        return false;
    if (fResize)
        events.OnResize(cWidth, cHeight);
    if (fExpose)
        events.OnExpose();
    return true;
}

} // namespace Quillomere
