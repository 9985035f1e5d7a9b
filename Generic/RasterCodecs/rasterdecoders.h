// The decoders of the six picture formats besides GIF: Windows and OS/2 bitmaps, PCX and Targa in the
// module's own code, JPEG, PNG and TIFF through libjpeg, libpng and libtiff. Each turns the bytes of a whole
// file into a picture of 8-bit indices or 32-bit RGBA, bottom row first.
#pragma once

#include "RasterCodecs/picture.h"

#include <cstdint>
#include <span>

namespace Quillomere
{

// Every decoder answers evxDecodeInvalid for bytes that are not of its format, evxDecodeConversionFailed for
// damaged data or a picture there is no memory for, evxDecodeTooLarge for a picture beyond the limits, and
// evxDecodeOK with the picture filled otherwise. Pictures
// with a palette of at most 256 colours and grey pictures become indexed, all others RGBA; alpha is kept
// where the file has it.
EvxDecodeResult BmpDecode(std::span<const uint8_t> data, SvxPicture& picture,
                          const SvxDecodeLimits& limits = SvxDecodeLimits());
EvxDecodeResult PcxDecode(std::span<const uint8_t> data, SvxPicture& picture,
                          const SvxDecodeLimits& limits = SvxDecodeLimits());
EvxDecodeResult TgaDecode(std::span<const uint8_t> data, SvxPicture& picture,
                          const SvxDecodeLimits& limits = SvxDecodeLimits());
EvxDecodeResult JpegDecode(std::span<const uint8_t> data, SvxPicture& picture,
                           const SvxDecodeLimits& limits = SvxDecodeLimits());
EvxDecodeResult PngDecode(std::span<const uint8_t> data, SvxPicture& picture,
                          const SvxDecodeLimits& limits = SvxDecodeLimits());
EvxDecodeResult TiffDecode(std::span<const uint8_t> data, SvxPicture& picture,
                           const SvxDecodeLimits& limits = SvxDecodeLimits());

using PvxPictureDecoder = EvxDecodeResult (*)(std::span<const uint8_t> data, SvxPicture& picture,
                                              const SvxDecodeLimits& limits);

} // namespace Quillomere
