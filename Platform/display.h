// The display stand-in: its colour depth and pixel format, the system palette, the surfaces made on it, and
// the failures that tests make its graphics library report.
#pragma once

#include "Platform/pixelformat.h"

#include <cstdint>
#include <memory>

namespace Quillomere
{

class CvxDirectDrawSurface;
struct SvxTLDeviceInfo;

// What the graphics library of a display can be made to refuse, one bit each. The library's own names:
// "DDRAW.DLL" with the entries "DirectDrawCreate" and "DirectDrawEnumerateA".
enum EvxDisplayFailure : uint32_t
{
    evxNoLibrary = 0x1,            // the library is not installed
    evxNoCreateEntry = 0x2,        // it lacks "DirectDrawCreate"
    evxNoEnumerateEntry = 0x4,     // it lacks "DirectDrawEnumerateA"
    evxFailCreate = 0x8,           // DirectDrawCreate
    evxFailCooperative = 0x10,     // SetCooperativeLevel
    evxFailPrimary = 0x20,         // a primary surface
    evxFailVideoMemory = 0x40,     // a surface in (local) video memory
    evxFailNonLocal = 0x80,        // a surface in non-local video memory
    evxFailSystemMemory = 0x100,   // a surface in system memory
    evxFailSurfaceDesc = 0x200,    // GetSurfaceDesc of an off-screen surface
    evxFailClipper = 0x400,        // CreateClipper
    evxFailClipperWindow = 0x800,  // SetHWnd of a clipper
    evxFailClipperAttach = 0x1000, // SetClipper of a surface
    evxFailLock = 0x2000,          // Lock
};

// One display. Everything is guarded by the display's own lock, so windows, devices and tests may use it from
// any thread; the pixels of a surface are the business of whoever draws into it.
class CvxDisplay
{
public:
    // A depth of 8 (palette), 15 (5-5-5), 16 (5-6-5), 24 or 32; red at bit 16, or at bit 0 when asked.
    explicit CvxDisplay(int32_t iDepth = 32, bool fRedAtBit0 = false);
    CvxDisplay(const CvxDisplay&) = delete;
    CvxDisplay& operator=(const CvxDisplay&) = delete;
    ~CvxDisplay();

    // The depth as configured (15 for 5-5-5) and the format of its pixels.
    int32_t Depth() const;
    SvxPixelFormat PixelFormat() const;
    // GetDeviceCaps (BITSPIXEL): the size of a pixel in bits (16 for 5-5-5).
    int32_t BitsPerPixel() const;
    // Switches the display to another depth; every surface made on it is lost and cannot be restored.
    void SetMode(int32_t iDepth, bool fRedAtBit0 = false);
    // Marks every surface made on the display lost (another program took the display); they can be restored.
    void LoseSurfaces();
    // Counts the switches of mode, so a surface knows whether it was made in the current one.
    uint32_t ModeNumber() const;

    // The 256 entries of the system palette: the twenty static colours (entries 0 to 9 and 246 to 255) and
    // black between them at first. Realizing a foreground palette replaces them.
    void GetSystemPaletteEntries(int32_t iFirst, int32_t cEntries, SvxPaletteEntry* pEntries) const;
    void SetSystemPaletteEntries(int32_t iFirst, int32_t cEntries, const SvxPaletteEntry* pEntries);

    // The failures (EvxDisplayFailure bits) that the display's graphics library reports from now on.
    void SetFailures(uint32_t uFailures);
    bool Fails(EvxDisplayFailure failure) const;

    // Bytes of local video memory, taken by surfaces while they live; below 0 (at first) without a limit.
    void SetVideoMemory(int64_t cBytes);
    bool TakeVideoMemory(int64_t cBytes);
    void GiveVideoMemory(int64_t cBytes);

    // The TL devices of the display's Direct3D object, in the order of their enumeration (none at first).
    void AddTLDevice(const SvxTLDeviceInfo& info);
    int32_t TLDeviceCount() const;
    // False for a number that names no device.
    bool GetTLDevice(int32_t i, SvxTLDeviceInfo& info) const;

    // A surface enters itself while it lives; LoseSurfaces and SetMode reach it through here.
    void EnterSurface(CvxDirectDrawSurface* pSurface);
    void LeaveSurface(CvxDirectDrawSurface* pSurface);

private:
    struct SvxState;
    std::unique_ptr<SvxState> m_pState;
};

} // namespace Quillomere
