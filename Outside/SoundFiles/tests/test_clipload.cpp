// Clips that load their sound files through the shared loader and the WAV reader: one fetch per URL, the
// frames copied from the loaded world, which is then deleted, reloading on a new URL, failures, and a Sound
// that plays the loaded clip.
#include "SoundFiles/tests/sound_fixture.h"

#include "VRMLNodes/sound.h"

namespace Quillomere::Test
{
namespace
{

using ClipLoad = SoundTest;

std::string Beep()
{
    std::string strData;
    for (int32_t i = 0; i < 100; ++i)
        Put16(strData, uint16_t(int16_t(i * 100)));
    return Wav(1, 22050, 16, strData);
}

int32_t cWorlds()
{
    return CvxCore::Universe().cWorlds();
}

TEST_F(ClipLoad, TwoClipsOfOneURLShareOneFetchAndTheLoadedWorldGoesAfterTheCopy)
{
    const std::string strFile = Write("beep.wav", Beep());
    const int32_t cBefore = cWorlds();
    // The fetch is held until both have asked, as when both are read from one scene before the file came.
    Host().Hold(true);
    CvxAttrVRMLAudioClip* pFirst = NewClip(strFile);
    CvxAttrVRMLAudioClip* pSecond = NewClip(strFile);
    m_pWorld->Initialize();
    Host().Hold(false);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Host().cFetches(), 1);
    for (CvxAttrVRMLAudioClip* pClip : {pFirst, pSecond})
    {
        EXPECT_TRUE(pClip->HasData());
        ASSERT_EQ(pClip->SampleCount(nullptr), 100);
        uint32_t u = 0;
        EXPECT_EQ(pClip->GetSamples(&u, 42, 1, nullptr), 1);
        EXPECT_EQ(u, uint32_t(4200) | (uint32_t(4200) << 16));
    }
    EXPECT_EQ(CvxAttrVRMLAudioClip::Book().pWorld(pFirst->RequestKey()), nullptr);
    EXPECT_EQ(cWorlds(), cBefore) << "the loaded world was kept";
    EXPECT_EQ(ErrorMessages(), std::vector<std::string>{});
}

TEST_F(ClipLoad, TheSameURLAgainFetchesNothingAndAnotherClearsTheDataAndLoadsAgain)
{
    const std::string strBeep = Write("beep.wav", Beep());
    const std::string strShort = Write("short.wav", Wav(2, 22050, 8, "\x80\x80\x90\x70"));
    CvxAttrVRMLAudioClip* pClip = NewClip(strBeep);
    ASSERT_TRUE(Settled());
    ASSERT_EQ(pClip->SampleCount(nullptr), 100);
    EXPECT_EQ(Host().cFetches(), 1);

    SetURL(pClip, strBeep);
    pClip->Initialize();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Host().cFetches(), 1);
    EXPECT_EQ(pClip->SampleCount(nullptr), 100);

    SetURL(pClip, strShort);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Host().cFetches(), 2);
    EXPECT_EQ(pClip->SampleCount(nullptr), 2);
    EXPECT_EQ(pClip->URL(), CvxString::FromUTF8(strShort));

    // A URL that names nothing leaves the clip without data, and says so once.
    SetURL(pClip, Path("gone.wav"));
    m_pWorld->Initialize();
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(pClip->HasData());
    EXPECT_EQ(pClip->SampleCount(nullptr), 0);
    EXPECT_EQ(ErrorMessages(), std::vector<std::string>{"Download failed for file " + Path("gone.wav")});
    CvxCore::arcError().Reset();
}

TEST_F(ClipLoad, ADamagedFileOrOneWithoutASoundLeavesTheClipWithoutFrames)
{
    CvxAttrVRMLAudioClip* pDamaged =
        NewClip(Write("damaged.wav", Riff(Chunk("fmt ", FormatBody(0, 22050, 16)))));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(pDamaged->SampleCount(nullptr), 0);
    ASSERT_EQ(ErrorMessages().size(), 1u);
    EXPECT_NE(ErrorMessages()[0].find("Invalid WAV file"), std::string::npos);
    CvxCore::arcError().Reset();

    // A file whose data chunk is empty: the reader leaves a sound with no frames, which counts as data.
    CvxAttrVRMLAudioClip* pEmpty = NewClip(Write("empty.wav", Wav(1, 22050, 16, "")));
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(pEmpty->HasData());
    EXPECT_EQ(pEmpty->SampleCount(nullptr), 0);
    EXPECT_EQ(pEmpty->Duration(nullptr), 0.0f);
    EXPECT_EQ(ErrorMessages(), std::vector<std::string>{});
}

TEST_F(ClipLoad, ASoundNamingALoadedClipPlaysItsFrames)
{
    CvxAttrVRMLAudioClip* pClip = NewClip(Write("beep.wav", Beep()));
    auto* pSound = new CvxAttrVRMLSound(new CvxEntity(m_pWorld->pentCreateSceneRoot()));
    const int32_t path[] = {CvxAttrVRMLSound::kPropSource, 0};
    pSound->SetPropertyValue(path,
                             CvxPropertyValueEntityID(CvxEntityID(m_pWorld->ID(), pClip->Entity()->ID())));
    ASSERT_TRUE(Settled());
    CvxSoundDataInterface* pData = pSound->SoundData(nullptr);
    ASSERT_EQ(pData, static_cast<CvxSoundDataInterface*>(pClip));
    EXPECT_EQ(pData->SampleCount(nullptr), 100);
    EXPECT_EQ(pData->Duration(nullptr), 100.0f / 22050.0f);
}

TEST_F(ClipLoad, AWorldDeletedWhileItsClipsLoadGivesTheirLoadsUp)
{
    const std::string strFile = Write("beep.wav", Beep());
    for (int32_t i = 0; i < 20; ++i)
    {
        auto* pWorld = new CvxWorld(CvxString());
        auto* pClip = new CvxAttrVRMLAudioClip(new CvxEntity(pWorld->pentCreateSceneRoot()));
        SetURL(pClip, strFile);
        const int32_t idWorld = pWorld->ID();
        CvxWorld::Delete(pWorld);
        EXPECT_TRUE(CvxPendingLoads::Wait(idWorld, 20000));
    }
    EXPECT_EQ(CvxFileLoaderThread::WaitForAll(20000), 1);
}

} // namespace
} // namespace Quillomere::Test
