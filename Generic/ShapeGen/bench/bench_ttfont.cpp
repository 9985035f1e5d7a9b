// Benchmarks of the font reader and the text primitive: opening DejaVu Sans cold (reading the file and
// parsing every glyph) beside FreeType opening it and loading every outline unscaled, and laying out 1,000
// characters of text.
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/world.h"
#include "ShapeGen/shapegen.h"
#include "ShapeGen/text.h"
#include "ShapeGen/ttfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>

#include <string>

#ifndef NIVREL_FONT_DIR
#error "NIVREL_FONT_DIR names the folder of the DejaVu fonts"
#endif

namespace
{

using namespace Quillomere;

const std::string kSans = std::string(NIVREL_FONT_DIR) + "/DejaVuSans.ttf";

// Open with an empty cache: the file is read and every table and glyph parsed.
void BM_OpenDejaVuSansCold(benchmark::State& state)
{
    int64_t cGlyphs = 0;
    for (auto _ : state)
    {
        const CvxTTFont* pFont = CvxTTFont::Open(CvxString::FromUTF8(kSans));
        if (pFont == nullptr)
        {
            state.SkipWithError("DejaVuSans.ttf does not open");
            return;
        }
        cGlyphs += pFont->NumGlyphs();
        CvxTTFont::ReleaseFontCache();
    }
    state.counters["glyphs"] = benchmark::Counter(static_cast<double>(cGlyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenDejaVuSansCold)->Unit(benchmark::kMillisecond);

// The reference: FreeType opens the same file and loads every glyph's outline unscaled.
void BM_FreeTypeLoadEveryOutlineUnscaled(benchmark::State& state)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        state.SkipWithError("FreeType does not start");
        return;
    }
    int64_t cGlyphs = 0;
    for (auto _ : state)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, kSans.c_str(), 0, &face) != 0)
        {
            state.SkipWithError("FreeType does not open DejaVuSans.ttf");
            break;
        }
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
        {
            FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE);
            benchmark::DoNotOptimize(face->glyph->outline.n_points);
        }
        cGlyphs += face->num_glyphs;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    state.counters["glyphs"] = benchmark::Counter(static_cast<double>(cGlyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FreeTypeLoadEveryOutlineUnscaled)->Unit(benchmark::kMillisecond);

// 1,000 characters in ten lines of mixed text, rebuilt on every iteration (the font stays cached).
void BM_LayOutThousandCharacters(benchmark::State& state)
{
    CvxCore::RegisterResources();
    CvxModule* pModule = nullptr;
    CvxModuleShapeGen::Enter(&CvxCore::wldSystem(), &pModule);
    pModule->RegisterResources();
    {
        CvxWorld world(CvxString(u"Bench"));
        auto* pStyle = new CvxAttrFontStyle(new CvxEntity(world.pentRoot()));
        pStyle->SetImmediatePropertyValue(CvxPropertyValueString(CvxString::FromUTF8(kSans)),
                                          {CvxAttrFontStyle::kPropFontFileName});
        auto* pText = new CvxAttrText(new CvxEntity(world.pentRoot()));
        pText->SetImmediatePropertyValue(CvxPropertyValueInt(pStyle->Entity()->ID()),
                                         {CvxAttrText::kPropFontStyleID});
        const std::string strLine =
            "The quick brown fox jumps over the lazy dog, AV To 0123456789 \xc3\xa9\xc3\xa8"
            "\xc3\xa0 @#%&*()[] ";
        for (int32_t k = 0; k < 10; ++k)
        {
            std::string str;
            while (str.size() < 100)
                str += strLine;
            pText->SetImmediatePropertyValue(CvxPropertyValueString(CvxString::FromUTF8(str).Extract(0, 99)),
                                             {CvxAttrText::kPropString, k});
        }
        int64_t cTriangles = 0;
        for (auto _ : state)
        {
            // A new stamp makes the next read rebuild.
            pText->Change();
            cTriangles += pText->NumOFacets(nullptr);
        }
        state.counters["characters"] =
            benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
        state.counters["triangles"] =
            static_cast<double>(cTriangles) / static_cast<double>(state.iterations());
    }
    CvxTTFont::ReleaseFontCache();
    pModule->FreeResources();
    CvxModuleShapeGen::Exit();
    CvxCore::FreeResources();
}
BENCHMARK(BM_LayOutThousandCharacters)->Unit(benchmark::kMillisecond);

} // namespace
