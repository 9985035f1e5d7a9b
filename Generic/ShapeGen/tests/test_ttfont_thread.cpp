// Threading test of the font cache: loader threads that open the same fonts at once share one font each.
#include "Core/model/core.h"
#include "ShapeGen/ttfont.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef NIVREL_FONT_DIR
#error "NIVREL_FONT_DIR names the folder of the DejaVu fonts"
#endif

namespace Quillomere
{
namespace
{

TEST(FontCacheThreads, ThreadsOpeningTheSameFontsAtOnceShareOneFontEach)
{
    CvxCore::RegisterResources();
    const std::string strDir = NIVREL_FONT_DIR;
    const char* const kFiles[] = {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"};
    constexpr int32_t kThreads = 8;
    std::vector<std::vector<const CvxTTFont*>> aapFonts(kThreads);
    std::atomic<int32_t> cReady{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                ++cReady;
                while (cReady.load() < kThreads)
                    std::this_thread::yield();
                for (int32_t k = 0; k < 3; ++k)
                {
                    const char* pszFile = kFiles[(t + k) % 3];
                    const CvxTTFont* pFont = CvxTTFont::Open(CvxString::FromUTF8(strDir + "/" + pszFile));
                    // A parsed font is only read: its glyphs may be outlined on any thread.
                    CvxDynArray<CvxPolygonGeneral2D> apoly;
                    if (pFont != nullptr)
                        pFont->GlyphOutline(u'O', apoly, 3);
                    aapFonts[t].push_back(apoly.Count() == 2 ? pFont : nullptr);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(CvxTTFont::cCachedFonts(), 3);
    // Every thread got the same font for a file.
    std::map<int32_t, std::set<const CvxTTFont*>> fontsOfFile;
    for (int32_t t = 0; t < kThreads; ++t)
        for (int32_t k = 0; k < 3; ++k)
            fontsOfFile[(t + k) % 3].insert(aapFonts[t][k]);
    for (const auto& [iFile, fonts] : fontsOfFile)
    {
        EXPECT_EQ(fonts.size(), 1u) << kFiles[iFile];
        EXPECT_EQ(fonts.count(nullptr), 0u) << kFiles[iFile];
    }
    CvxTTFont::ReleaseFontCache();
    CvxCore::FreeResources();
}

} // namespace
} // namespace Quillomere
