// Input that a test sends to a window of the X server as another client would (XSendEvent), flushed at once.
// Included after GoogleTest, whose identifiers Xlib's macros (None, Bool) would rename.
#pragma once

#include <X11/Xlib.h>

namespace Quillomere::Test
{

inline void SendXEvent(::Display* pDisplay, Window window, XEvent& event, long uMask)
{
    event.xany.window = window;
    XSendEvent(pDisplay, window, False, uMask, &event);
    XFlush(pDisplay);
}

// A key going down or up at the time, or (0) at a time of its own, later than the one before: a release and
// a press of one key at the same time are what the server sends for a key repeat.
inline void SendKeyEvent(::Display* pDisplay, Window window, KeySym keysym, bool fDown, Time time = 0)
{
    static Time s_time = 1000000;
    XEvent event{};
    event.xkey.type = fDown ? KeyPress : KeyRelease;
    event.xkey.root = DefaultRootWindow(pDisplay);
    event.xkey.keycode = XKeysymToKeycode(pDisplay, keysym);
    event.xkey.time = time != 0 ? time : ++s_time;
    event.xkey.same_screen = True;
    SendXEvent(pDisplay, window, event, fDown ? KeyPressMask : KeyReleaseMask);
}

// A tap: the key down and up again.
inline void SendKey(::Display* pDisplay, Window window, KeySym keysym)
{
    SendKeyEvent(pDisplay, window, keysym, true);
    SendKeyEvent(pDisplay, window, keysym, false);
}

// A press or release of the button at (x, y) with the buttons held before it.
inline void SendButton(::Display* pDisplay, Window window, bool fPress, unsigned int uButton, int x, int y,
                       unsigned int uState)
{
    XEvent event{};
    event.xbutton.type = fPress ? ButtonPress : ButtonRelease;
    event.xbutton.button = uButton;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.state = uState;
    event.xbutton.same_screen = True;
    SendXEvent(pDisplay, window, event, fPress ? ButtonPressMask : ButtonReleaseMask);
}

inline void SendMotion(::Display* pDisplay, Window window, int x, int y, unsigned int uState)
{
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.state = uState;
    event.xmotion.same_screen = True;
    SendXEvent(pDisplay, window, event, PointerMotionMask);
}

// What a window manager sends when the user closes the window.
inline void SendClose(::Display* pDisplay, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.message_type = XInternAtom(pDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(pDisplay, "WM_DELETE_WINDOW", False));
    SendXEvent(pDisplay, window, event, NoEventMask);
}

} // namespace Quillomere::Test
