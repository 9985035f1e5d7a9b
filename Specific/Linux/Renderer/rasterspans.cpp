// The span members of the software rasteriser: one routine per combination of depth test, colour
// interpolation, blending and texture, for 16-bit back buffers (through the channel tables) and for 8-bit
// palette-indexed ones (through the colour cube), made from one template so that each does only its own work.
#include "Renderer/raster.h"

#include <array>
#include <cstring>
#include <utility>

namespace Quillomere
{

namespace
{

using namespace PolygonFlags;

// Copying through memcpy allows any address, aligned or not, and any underlying pixel type; Store
// does the same for writing.
template <typename T>
T Load(const uint8_t* p) noexcept
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T>
void Store(uint8_t* p, T v) noexcept
{
    std::memcpy(p, &v, sizeof(T));
}

// The flat pattern's entries for even and odd x of the row, in the order the fills store them.
template <bool k8>
void FillFlat(SvxRasterState& s)
{
    // The pattern holds two entries for each row parity, the odd column's first. Row 5 gives base
    // 2, so even x takes entry 3 and odd x entry 2.
    const int32_t iBase = 2 * (s.iRow & 1);
    const uint32_t uEven = s.auPattern[iBase + 1], uOdd = s.auPattern[iBase];
    int32_t x = s.xFirst;
    if constexpr (k8)
    {
        uint8_t* pRow = s.pRow;
        // Single bytes lead up to a multiple of 4, which puts an even x in the word's lowest byte.
        // A span from 5 to 14 writes 5 to 7 singly, 8 to 11 as one word, then 12 and 13 singly.
        for (; x < s.xEnd && (x & 3) != 0; ++x)
            pRow[x] = static_cast<uint8_t>((x & 1) != 0 ? uOdd : uEven);
        const uint32_t uWord = uEven | uOdd << 8 | uEven << 16 | uOdd << 24;
        for (; x + 4 <= s.xEnd; x += 4)
            Store<uint32_t>(pRow + x, uWord);
        for (; x < s.xEnd; ++x)
            pRow[x] = static_cast<uint8_t>((x & 1) != 0 ? uOdd : uEven);
    }
    else
    {
        uint8_t* pRow = s.pRow;
        // One odd pixel is written first so that each pair starts at an even x; the second test
        // keeps an empty span from writing it.
        if ((x & 1) != 0 && x < s.xEnd)
            Store<uint16_t>(pRow + 2 * x++, static_cast<uint16_t>(uOdd));
        const uint32_t uWord = uEven | uOdd << 16;
        for (; x + 2 <= s.xEnd; x += 2)
            Store<uint32_t>(pRow + 2 * x, uWord);
        if (x < s.xEnd)
            Store<uint16_t>(pRow + 2 * x, static_cast<uint16_t>(uEven));
    }
}

// The table index serves directly as the flag bits, so the four flags tested here are fixed when
// the member is made, while dithering and texture repeat are still read from the raster state at
// run time.
template <bool k8, uint32_t kBits>
void SpanMember(CvxMultiDevice& device)
{
    constexpr bool kDepthOn = (kBits & kDepth) != 0;
    constexpr bool kColour = (kBits & kColourVaries) != 0;
    constexpr bool kBlended = (kBits & kBlend) != 0;
    constexpr bool kTextured = (kBits & kTexture) != 0;
    constexpr int32_t kBytes = k8 ? 1 : 2;
    SvxRasterState& s = device.Raster();
    // A flat, untested span has nothing to interpolate, so it leaves before the set-up is paid
    // for.
    if constexpr (kBits == 0)
        return FillFlat<k8>(s);

    SvxSpanSteps st;
    SetupSpan(device, s, st, true);
    const uint32_t f = s.fFlags;
    const bool fDither = (f & kDither) != 0;
    int32_t p = DitherPosition(s.xFirst, s.iRow, fDither);
    // Neighbouring pixels of a row differ in the lowest bit of the dither position, so an
    // exclusive-or replaces a new lookup; a toggle of 0 holds the position still without
    // dithering.
    const int32_t iToggle = fDither ? 1 : 0;
    const bool fRepeatU = (f & kRepeatU) != 0, fRepeatV = (f & kRepeatV) != 0;
    const SvxTextureLevel& tex = s.texture;
    const int32_t iAlpha = s.iAlpha;
    uint8_t* pPixel = s.pRow + int64_t(s.xFirst) * kBytes;
    uint16_t* pDepth = s.pDepthRow + s.xFirst;
    int64_t ac[3] = {st.c[0], st.c[1], st.c[2]}, as[3] = {st.s[0], st.s[1], st.s[2]};
    float d = st.d;
    int32_t u = st.u, v = st.v, du = st.du, dv = st.dv;

    for (int32_t x = s.xFirst; x < s.xEnd;)
    {
        // One run of pixels with linear u and v: the whole span, a sub-span, or one pixel.
        int32_t xRunEnd = s.xEnd;
        if (kTextured && st.iPerspective == 1)
        {
            // Runs end at multiples of 16, so from x = 5 the first ends at 16 after 11 pixels, and
            // the following ones are full until the span ends.
            xRunEnd = std::min((x + 16) & ~15, s.xEnd);
            // The run's end values are those at the centre of the pixel after it, the span's last run's
            // too: the right edge itself lies up to half a pixel from there.
            int32_t uEnd = 0, vEnd = 0;
            // The end depth is taken from the span's start and not from the running d, so rounding
            // in the additions does not build up here.
            PerspectiveAt(device, st, st.d + st.dd * static_cast<float>(xRunEnd - s.xFirst), uEnd, vEnd);
            const int32_t n = xRunEnd - x;
            // Full runs shift instead of dividing. From u = 1000 to 1170 the step is 170 >> 4 = 10
            // and the run reaches 1160; the next one starts from there, so its step makes up the
            // missing 10.
            du = n == 16 ? (uEnd - u) >> 4 : (uEnd - u) / n;
            dv = n == 16 ? (vEnd - v) >> 4 : (vEnd - v) / n;
        }
        else if (kTextured && st.iPerspective == 2)
        {
            // In this mode each pixel is a run of its own with exact coordinates, and the steps
            // added after it are overwritten. With iPerspective 0 the run is the whole span and
            // the set-up's steps are used.
            xRunEnd = x + 1;
            PerspectiveAt(device, st, d, u, v);
        }
        for (; x < xRunEnd; ++x, pPixel += kBytes, ++pDepth, p ^= iToggle)
        {
            // One pass: a failed depth test or a transparent texel leaves the pixel.
            do
            {
                uint16_t uDepth = 0;
                if constexpr (kDepthOn)
                {
                    uDepth = EncodeDepth(d);
                    if (uDepth < *pDepth)
                        break;
                }
                uint32_t uOut;
                // With only the depth test on, the colour is constant and comes ready packed from
                // the flat pattern.
                if constexpr (!kTextured && !kColour && !kBlended)
                    uOut = s.auPattern[p];
                else
                {
                    int32_t ao[3];
                    int32_t iWeight = 256;
                    if constexpr (kTextured)
                    {
                        const SvxTexel t =
                            SampleTexel(tex, WrapCoordinate(u, fRepeatU), WrapCoordinate(v, fRepeatV), f);
                        if (t.a == 0)
                            break;
                        if constexpr (kColour)
                        {
                            // The highlight is added to the modulated texel before the clamp, so a
                            // bright sum stops at 255 instead of wrapping when it is packed.
                            ao[0] = Clamp255(ModulateSpan(t.r, t.a, Coarse(ac[0])) + (Coarse(as[0]) >> 8));
                            ao[1] = Clamp255(ModulateSpan(t.g, t.a, Coarse(ac[1])) + (Coarse(as[1]) >> 8));
                            ao[2] = Clamp255(ModulateSpan(t.b, t.a, Coarse(ac[2])) + (Coarse(as[2]) >> 8));
                        }
                        else if (t.a == 255)
                            ao[0] = t.r, ao[1] = t.g, ao[2] = t.b;
                        else
                            ao[0] = (t.r * t.a) >> 8, ao[1] = (t.g * t.a) >> 8, ao[2] = (t.b * t.a) >> 8;
                        // An opaque texel counts as 256 and not 255, which lets the blending step
                        // below skip reading the destination.
                        iWeight = t.a < 255 ? t.a : 256;
                    }
                    else
                    {
                        // A flat blended span comes this way too: ac is not stepped without
                        // kColour and keeps its starting value.
                        for (int32_t c = 0; c < 3; ++c)
                            ao[c] = Clamp255(Coarse(ac[c]) >> 8);
                        iWeight = iAlpha;
                    }
                    if constexpr (kBlended)
                    {
                        if (iWeight < 256)
                        {
                            int32_t acDest[3];
                            const bool fDest =
                                k8 ? DestinationColour8(device, *pPixel, acDest)
                                   : DestinationColour16(device, Load<uint16_t>(pPixel), acDest);
                            // acDest has no values when the destination reports nothing to add, so
                            // it is used only behind this test.
                            if (fDest)
                                AddDestination(ao, acDest, iWeight);
                        }
                    }
                    uOut = k8 ? uint32_t(device.Remap(int32_t(CubeIndex(s, ao[0], ao[1], ao[2], p))))
                              : PackChannels16(s, ao[0], ao[1], ao[2], p);
                }
                if constexpr (k8)
                    *pPixel = static_cast<uint8_t>(uOut);
                else
                    Store<uint16_t>(pPixel, static_cast<uint16_t>(uOut));
                if constexpr (kDepthOn && !kBlended)
                    *pDepth = uDepth;
            } while (false);
            // Leaving the block above ends only the pixel's own work; the values still move on
            // here. Textured members need d even without a depth test, for the perspective.
            if constexpr (kDepthOn || kTextured)
                d += st.dd;
            if constexpr (kColour)
            {
                for (int32_t c = 0; c < 3; ++c)
                    ac[c] += st.dc[c], as[c] += st.ds[c];
            }
            if constexpr (kTextured)
                u = WrapAdd(u, du), v = WrapAdd(v, dv);
        }
    }
}

// Entry i is the member whose flag bits are i, so the order of the table is the meaning of the
// index.
template <bool k8, size_t... i>
constexpr auto MakeTable(std::index_sequence<i...>)
{
    return std::array<PvxSpanRoutine, sizeof...(i)>{&SpanMember<k8, uint32_t(i)>...};
}

constexpr auto kMembers16 = MakeTable<false>(std::make_index_sequence<16>());
constexpr auto kMembers8 = MakeTable<true>(std::make_index_sequence<16>());

} // namespace

// The mask drops higher bits, so whole polygon flags may be passed and the index stays within the
// 16 entries.
PvxSpanRoutine SpanMember16(int32_t i) noexcept
{
    return kMembers16[size_t(i & 15)];
}

PvxSpanRoutine SpanMember8(int32_t i) noexcept
{
    return kMembers8[size_t(i & 15)];
}

} // namespace Quillomere
