// The player's command line: the plug-in switches in their fixed order, the idle switch and the world path,
// read from one text as the program's start-up reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Quillomere
{

// The embed name text keeps at most this many characters.
inline constexpr size_t kEmbedNameChars = 80;

struct SvxCommandLine
{
    bool fPlugin = false;
    uint64_t uAdapterWindow = 0; // the decimal number after "/plugin:"
    std::string strEmbedName;    // the whole "/name:" token, "/name:" included
    std::string strBaseUrl;      // empty when "/base:" is absent
    bool f16BitBrowser = false;
    std::optional<int16_t> nBarSize;
    // The movement bar's background ("/BHue:", "/BSat:", "/BVal:") and foreground colours.
    std::optional<double> aBarColours[6];
    bool fBackgroundPalette = false;
    bool fHideFrame = false;
    bool fHideMovementBar = false;
    bool fIdle = false;
    std::string strWorldPath; // quotes removed
};

// The index of each bar colour in aBarColours.
enum EvxBarColour : uint8_t
{
    BarBackHue,
    BarBackSaturation,
    BarBackValue,
    BarForeHue,
    BarForeSaturation,
    BarForeValue,
};

SvxCommandLine ParseCommandLine(std::string_view strCommandLine);

// The program's arguments (without the program's name) as one command line: joined by blanks, an argument
// that is empty or holds a blank in double quotes.
std::string JoinCommandLine(std::span<const char* const> apszArguments);

} // namespace Quillomere
