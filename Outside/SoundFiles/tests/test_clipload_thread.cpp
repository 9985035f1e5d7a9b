// A renderer's reads of a clip on its own thread while the clip loads and reloads its file on the loader
// threads: every read sees one whole buffer (ThreadSanitizer runs this).
#include "SoundFiles/tests/sound_fixture.h"

#include <atomic>
#include <thread>

namespace Quillomere::Test
{
namespace
{

using ClipLoadThreads = SoundTest;

TEST_F(ClipLoadThreads, ReadsWhileTheClipLoadsSeeWholeBuffers)
{
    // Two files whose frames tell them apart: every frame of the first is 1, of the second 2.
    std::string strOnes;
    std::string strTwos;
    for (int32_t i = 0; i < 4000; ++i)
    {
        Put16(strOnes, 1);
        Put16(strTwos, 2);
    }
    const std::string strFirst = Write("ones.wav", Wav(1, 22050, 16, strOnes));
    const std::string strSecond = Write("twos.wav", Wav(1, 22050, 16, strTwos));
    CvxAttrVRMLAudioClip* pClip = NewClip();

    std::atomic<bool> fStop{false};
    std::atomic<int32_t> cMixed{0};
    std::atomic<int32_t> cReads{0};
    std::thread reader(
        [&]
        {
            std::vector<uint32_t> a(4000);
            while (!fStop.load(std::memory_order_acquire))
            {
                const int32_t c = pClip->GetSamples(a.data(), 0, int32_t(a.size()), nullptr);
                for (int32_t i = 1; i < c; ++i)
                    if (a[size_t(i)] != a[0])
                        cMixed.fetch_add(1);
                pClip->SampleCount(nullptr);
                pClip->Duration(nullptr);
                cReads.fetch_add(1);
            }
        });
    for (int32_t i = 0; i < 10; ++i)
    {
        SetURL(pClip, i % 2 == 0 ? strFirst : strSecond);
        ASSERT_TRUE(Settled());
        ASSERT_EQ(pClip->SampleCount(nullptr), 4000);
    }
    fStop.store(true, std::memory_order_release);
    reader.join();
    EXPECT_EQ(cMixed.load(), 0);
    EXPECT_GT(cReads.load(), 0);
}

} // namespace
} // namespace Quillomere::Test
