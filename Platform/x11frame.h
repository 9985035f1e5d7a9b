// A frame window on an X server for the user-interface layer, in plain numbers so that the layer's own
// geometry types never meet the renderer's: the window with its title, placement, decoration and show state,
// RGB pictures shown in it with black around them, and its input as a queue of events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Quillomere
{

class CvxX11FrameWindow
{
public:
    struct SvxEvent
    {
        enum Kind : uint8_t
        {
            kKeyDown,
            kKeyUp,
            kMouse, // iButton 0 a move, else the X button; fDown, x, y, uButtons (bit 0 the left one)
            kClose,
            kResize, // cx, cy
            kExpose,
        };
        Kind eKind = kExpose;
        uint32_t uKeySym = 0;
        int32_t iButton = 0;
        bool fDown = false;
        int32_t x = 0, y = 0;
        uint32_t uButtons = 0;
        int32_t cx = 0, cy = 0;
    };

    ~CvxX11FrameWindow();
    // The connection to the display named (null or empty: $DISPLAY); null with the one-line reason.
    static std::unique_ptr<CvxX11FrameWindow> Open(const char* pszDisplay, std::string& strProblem);

    // The window at the place (a child of the X window uParent at its origin, when given); false with the
    // reason when it cannot be made.
    bool Create(int32_t x, int32_t y, int32_t cx, int32_t cy, const char* pszTitle, unsigned long uParent,
                std::string& strProblem);
    bool Exists() const;
    void Destroy();
    void SetTitle(const char* pszTitle);
    void MoveResize(int32_t x, int32_t y, int32_t cx, int32_t cy);
    void SetDecorated(bool fDecorated);
    void SetMaximised(bool fMaximised);
    void Iconify();
    void ClientSize(int32_t& cx, int32_t& cy) const;
    // Shows the picture (RGB triples, rows of cx) at the top left, the rest of the client area's top cyArea
    // rows (all of it when negative) black.
    void PresentRGB(const uint8_t* pbRGB, int32_t cx, int32_t cy, int32_t cyArea = -1);
    // Shows the picture at the client point, and nothing else.
    void PresentRGBAt(const uint8_t* pbRGB, int32_t cx, int32_t cy, int32_t x, int32_t y);
    bool PointerInside() const;
    // The next event without waiting; a window that went under us gives a close.
    bool NextEvent(SvxEvent& event);
    // Waits at most the time for the window's input or for the other descriptor (when not negative).
    void Wait(int32_t iMilliseconds, int iOtherDescriptor);
    // The connection's descriptor (-1 without a window), and whether events are queued already, for a
    // caller that waits on several windows at once.
    int Descriptor() const;
    bool HasQueuedEvents() const;
    unsigned long XWindow() const;

private:
    CvxX11FrameWindow();
    struct SvxState;
    std::unique_ptr<SvxState> m_p;
};

} // namespace Quillomere
