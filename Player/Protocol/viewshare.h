// The player's view as the adapter's window shows it. In plug-in mode the player's frame is a child of the
// adapter's window; without a window system shared by the two processes, the player writes every view it
// presents into a named mapping of the adapter window, and the adapter copies the latest one into its own
// window's pixels when that window is painted.
#pragma once

#include "Bus/mapping.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{

// The mapping's layout, little-endian: u32 sequence (odd while the player writes), u32 width, u32 height,
// u32 zero, then width x height pixels of red, green and blue, rows top first. A view larger than the
// largest size is cut to it.
inline constexpr uint32_t kViewShareHeaderSize = 16;
inline constexpr uint32_t kViewShareMaxWidth = 1600;
inline constexpr uint32_t kViewShareMaxHeight = 1200;
inline constexpr uint32_t kViewShareSize =
    kViewShareHeaderSize + kViewShareMaxWidth * kViewShareMaxHeight * 3;
std::string ViewShareMappingName(uint32_t hwndAdapter); // "TembraxView:%lx"

struct SvxSharedView
{
    uint32_t uSequence = 0;
    int32_t cWidth = 0;
    int32_t cHeight = 0;
    std::vector<uint8_t> abRGB;
};

class CvxViewShare
{
public:
    // The player's side: makes (or opens) the mapping of the adapter window.
    bool Create(uint32_t hwndAdapter);
    // The adapter's side: opens the mapping when the player has made it.
    bool Open(uint32_t hwndAdapter);
    bool IsOpen() const { return m_mapping.Data() != nullptr; }
    // Writes a view of cWidth x cHeight RGB pixels (cut to the largest size).
    void Write(const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight);
    // The latest whole view, when one was written since the sequence given (0: any); a view that stays
    // torn by the writer, or whose size is out of bounds, is not read.
    bool Read(SvxSharedView& view, uint32_t uAfterSequence = 0) const;
    // Closes the mapping and removes its name.
    void Remove();

private:
    CvxNamedMapping m_mapping;
    std::string m_strName;
};

} // namespace Quillomere
