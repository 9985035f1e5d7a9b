// The one table from X key symbols to scan codes.
#include "App/keycodes.h"

#include <algorithm>
#include <array>

namespace Quillomere
{

namespace
{
struct SvxKeyEntry
{
    uint32_t uKeySym;
    uint8_t uScan;
};

// Sorted by key symbol. Key symbols of X (keysymdef.h): Latin-1 characters are their own codes, the
// function and cursor keys lie at 0xFF00 and above.
constexpr std::array<SvxKeyEntry, 84> kKeys = {{
    {0x0020, 0x39}, // space
    {0x0027, 0x28}, // apostrophe
    {0x002C, 0x33}, // comma
    {0x002D, 0x0C}, // minus
    {0x002E, 0x34}, // full stop
    {0x002F, 0x35}, // slash
    {0x0030, 0x0B}, {0x0031, 0x02}, {0x0032, 0x03}, {0x0033, 0x04}, {0x0034, 0x05}, {0x0035, 0x06},
    {0x0036, 0x07}, {0x0037, 0x08}, {0x0038, 0x09}, {0x0039, 0x0A}, {0x003B, 0x27}, // semicolon
    {0x003D, 0x0D},                                                                 // equals
    {0x005B, 0x1A},                                                                 // bracket left
    {0x005C, 0x2B},                                                                 // backslash
    {0x005D, 0x1B},                                                                 // bracket right
    {0x0060, 0x29},                                                                 // grave
    {0x0061, 0x1E}, {0x0062, 0x30}, {0x0063, 0x2E}, {0x0064, 0x20}, {0x0065, 0x12}, {0x0066, 0x21},
    {0x0067, 0x22}, {0x0068, 0x23}, {0x0069, 0x17}, {0x006A, 0x24}, {0x006B, 0x25}, {0x006C, 0x26},
    {0x006D, 0x32}, {0x006E, 0x31}, {0x006F, 0x18}, {0x0070, 0x19}, {0x0071, 0x10}, {0x0072, 0x13},
    {0x0073, 0x1F}, {0x0074, 0x14}, {0x0075, 0x16}, {0x0076, 0x2F}, {0x0077, 0x11}, {0x0078, 0x2D},
    {0x0079, 0x15}, {0x007A, 0x2C}, {0xFF08, 0x0E}, // BackSpace
    {0xFF09, 0x0F},                                 // Tab
    {0xFF0D, 0x1C},                                 // Return
    {0xFF13, 0x45},                                 // Pause
    {0xFF14, 0x46},                                 // Scroll_Lock
    {0xFF1B, 0x01},                                 // Escape
    {0xFF50, 0x47},                                 // Home
    {0xFF51, 0x4B},                                 // Left
    {0xFF52, 0x48},                                 // Up
    {0xFF53, 0x4D},                                 // Right
    {0xFF54, 0x50},                                 // Down
    {0xFF55, 0x49},                                 // Prior
    {0xFF56, 0x51},                                 // Next
    {0xFF57, 0x4F},                                 // End
    {0xFF63, 0x52},                                 // Insert
    {0xFF8D, 0x1C},                                 // KP_Enter
    {0xFFBE, 0x3B}, {0xFFBF, 0x3C}, {0xFFC0, 0x3D}, {0xFFC1, 0x3E}, {0xFFC2, 0x3F}, {0xFFC3, 0x40},
    {0xFFC4, 0x41}, {0xFFC5, 0x42}, {0xFFC6, 0x43}, {0xFFC7, 0x44}, {0xFFC8, 0x57}, {0xFFC9, 0x58}, // F1..F12
    {0xFFE1, 0x2A},                                                                                 // Shift_L
    {0xFFE2, 0x36},                                                                                 // Shift_R
    {0xFFE3, 0x1D}, // Control_L
    {0xFFE4, 0x1D}, // Control_R
    {0xFFE5, 0x3A}, // Caps_Lock
    {0xFFE9, 0x38}, // Alt_L
    {0xFFEA, 0x38}, // Alt_R
    {0xFFFF, 0x53}, // Delete
}};

static_assert(std::is_sorted(kKeys.begin(), kKeys.end(),
                             [](const SvxKeyEntry& a, const SvxKeyEntry& b)
                             { return a.uKeySym < b.uKeySym; }));
} // namespace

uint8_t ScanCodeOfKeySym(uint32_t uKeySym)
{
    // Capital letters type the same key as small ones.
    if (uKeySym >= 'A' && uKeySym <= 'Z')
        uKeySym += 'a' - 'A';
    auto it = std::lower_bound(kKeys.begin(), kKeys.end(), uKeySym,
                               [](const SvxKeyEntry& e, uint32_t u) { return e.uKeySym < u; });
    return it != kKeys.end() && it->uKeySym == uKeySym ? it->uScan : 0;
}

} // namespace Quillomere
