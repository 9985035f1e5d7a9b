// A control library's resources: its bitmaps (each a bitmap resource: the info header, the colour table,
// the rows), its strings, and its pictures and clips (an icon, the frames of an animation), by id.
#pragma once

#include "Controls/canvas.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Quillomere
{

class CvxResourceTable
{
public:
    virtual ~CvxResourceTable() = default;
    // The resource's bytes; empty when there is no bitmap of that id.
    virtual std::span<const uint8_t> Bitmap(uint16_t wId) const = 0;
    // Empty when there is no string of that id.
    virtual std::u16string_view String(uint16_t wId) const = 0;
    // An icon; empty when there is none of that id.
    virtual CvxCanvas Picture(uint16_t) const { return {}; }
    // The frames of a clip, played in order; none when there is no clip of that id.
    virtual int32_t cClipFrames(uint16_t) const { return 0; }
    virtual CvxCanvas ClipFrame(uint16_t, int32_t) const { return {}; }
};

} // namespace Quillomere
