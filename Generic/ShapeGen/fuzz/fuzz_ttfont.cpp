// libFuzzer target of the font reader: parses the bytes as a font, outlines every glyph, reads every metric
// and looks up a spread of character codes and kerning pairs.
#include "ShapeGen/ttfont.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace Quillomere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    std::unique_ptr<CvxTTFont> pFont(CvxTTFont::Parse(pData, static_cast<int64_t>(cBytes)));
    if (pFont == nullptr)
        return 0;
    CvxDynArray<CvxPolygonGeneral2D> apoly;
    for (int32_t g = 0; g < pFont->NumGlyphs(); ++g)
    {
        apoly.SetCount(0);
        pFont->GlyphIndexOutline(g, apoly, 2);
        (void)pFont->GlyphWidth(g);
        (void)pFont->GlyphHeight(g);
        (void)pFont->AdvanceWidth(g);
        (void)pFont->AdvanceHeight(g);
    }
    for (int32_t c = 0; c <= 0xFFFF; c += 61)
        (void)pFont->GlyphIndex(c);
    for (int32_t a = 0; a < 128; ++a)
        (void)pFont->Kerning(pFont->GlyphIndex(a), pFont->GlyphIndex(127 - a));
    return 0;
}
