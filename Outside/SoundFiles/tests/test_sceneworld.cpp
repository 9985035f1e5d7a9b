// A scene file whose AudioClip names a sound file and whose Sound names the clip: read as a host reads it,
// the clip loads its file relative to the scene file and the Sound plays it; an ending no reader takes and a
// missing file each give one entry.
#include "SoundFiles/tests/sound_fixture.h"

#include "VRMLNodes/sound.h"

#include "SoundFiles/tests/speaker_scene.h"
#include "support/scenestore_environment.h"

namespace Quillomere::Test
{
namespace
{

class SceneWorld : public SoundTest
{
protected:
    // The example scene with its clip's URL replaced, written beside a short sound.
    std::string Scene(const std::string& strURL)
    {
        std::string strData;
        for (int32_t i = 0; i < 50; ++i)
            Put16(strData, uint16_t(i));
        Write("beep.wav", Wav(1, 11025, 16, strData));
        return Write("speaker.qws", SpeakerScene(strURL));
    }
    // The scene read into a world of its own and its loads waited for.
    CvxWorld* Read(const std::string& strFile)
    {
        CvxWorld* pWorld = ReadSound(strFile);
        EXPECT_NE(pWorld, nullptr);
        if (pWorld != nullptr)
        {
            EXPECT_TRUE(CvxPendingLoads::Wait(pWorld->ID(), 20000));
        }
        return pWorld;
    }
    static CvxAttrVRMLSound* Speaker(CvxWorld& world)
    {
        CvxEntity* pEntity = world.FindEntity(CvxString(u"Speaker"));
        return pEntity != nullptr
                   ? static_cast<CvxAttrVRMLSound*>(pEntity->FindAttributeType(CvxAttrVRMLSound::m_Type))
                   : nullptr;
    }
};

TEST_F(SceneWorld, TheSoundOfAReadSceneHoldsTheFramesOfItsClipsFile)
{
    CvxWorld* pWorld = Read(Scene("beep.wav"));
    ASSERT_NE(pWorld, nullptr);
    CvxAttrVRMLSound* pSound = Speaker(*pWorld);
    ASSERT_NE(pSound, nullptr);
    CvxSoundDataInterface* pData = pSound->SoundData(nullptr);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->SampleCount(nullptr), 100);
    EXPECT_EQ(Host().cFetches(), 1);
    EXPECT_EQ(ErrorMessages(), std::vector<std::string>{});
    CvxWorld::Delete(pWorld);
}

TEST_F(SceneWorld, AnEndingNoReaderTakesAndAMissingFileEachGiveOneEntry)
{
    struct Case
    {
        const char* pszURL;
        std::string strMessage;
        int32_t cFetches;
    };
    const Case cases[] = {
        {"beep.xyz", "File \"beep.xyz\" is not a supported format.", 0},
        {"gone.wav", "Download failed for file " + Path("gone.wav"), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszURL);
        Host().Reset();
        CvxCore::arcError().Reset();
        CvxWorld* pWorld = Read(Scene(c.pszURL));
        ASSERT_NE(pWorld, nullptr);
        EXPECT_EQ(ErrorMessages(), std::vector<std::string>{c.strMessage});
        EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{kLoadFailureCode});
        EXPECT_EQ(Host().cFetches(), c.cFetches);
        EXPECT_EQ(Speaker(*pWorld)->SoundData(nullptr)->SampleCount(nullptr), 0);
        CvxWorld::Delete(pWorld);
    }
    CvxCore::arcError().Reset();
}

} // namespace
} // namespace Quillomere::Test
