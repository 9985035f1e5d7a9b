// Test fixture for the WAV reader and the clips that load through it: the core with the VRML node library
// loaded through its entry point, the WAV reader registered by its module object, a host that serves files
// of a scratch folder in place and counts its fetches, WAV files built byte by byte or made by sox, and a
// world per test.
#pragma once

#include "SoundFiles/soundfiles.h"
#include "SoundFiles/wavdecode.h"

#include "VRMLNodes/audioclip.h"

#include "Core/io/fetch.h"
#include "Core/io/urlloads.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/poi.h"
#include "Core/model/propvalue.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"
#include "support/errors.h"
#include "support/files.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quillomere::Test
{

// ---- WAV bytes --------------------------------------------------------------------------------------------

inline void Put16(std::string& s, uint32_t u)
{
    s += char(u & 0xFF);
    s += char((u >> 8) & 0xFF);
}

inline void Put32(std::string& s, uint32_t u)
{
    Put16(s, u & 0xFFFF);
    Put16(s, u >> 16);
}

// One chunk: the tag, the size (the body's unless given) and the body, padded to an even length.
inline std::string Chunk(const char* pszTag, const std::string& strBody, int64_t cbSize = -1)
{
    std::string s(pszTag, 4);
    Put32(s, cbSize >= 0 ? uint32_t(cbSize) : uint32_t(strBody.size()));
    s += strBody;
    if (strBody.size() % 2 != 0)
        s += '\0';
    return s;
}

// The body of a PCM format chunk; the block alignment follows the layout unless given.
inline std::string FormatBody(uint32_t cChannels, uint32_t uRate, uint32_t cBits, uint16_t uTag = 1,
                              int32_t iBlockAlign = -1)
{
    const uint32_t cBlock = iBlockAlign >= 0 ? uint32_t(iBlockAlign) : cChannels * cBits / 8;
    std::string s;
    Put16(s, uTag);
    Put16(s, cChannels);
    Put32(s, uRate);
    Put32(s, uRate * cBlock);
    Put16(s, cBlock);
    Put16(s, cBits);
    return s;
}

// A RIFF/WAVE file of the chunks.
inline std::string Riff(const std::string& strChunks)
{
    std::string s("RIFF");
    Put32(s, uint32_t(4 + strChunks.size()));
    return s + "WAVE" + strChunks;
}

inline std::string Wav(uint32_t cChannels, uint32_t uRate, uint32_t cBits, const std::string& strData)
{
    return Riff(Chunk("fmt ", FormatBody(cChannels, uRate, cBits)) + Chunk("data", strData));
}

// ---- the host ---------------------------------------------------------------------------------------------

// Serves files in place by their absolute URL (a plain path), counting fetches per URL; while held, a fetch
// waits until it is let go.
class CvxCountingHost
{
public:
    EvxFunctor Answer(CvxURL*& pURL, int32_t&)
    {
        const std::string strURL = pURL->strAbsoluteURL().UTF8();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_cFetches[strURL];
            m_cvHeld.wait(lock, [this] { return !m_fHeld; });
        }
        if (std::filesystem::is_regular_file(strURL))
            pURL->SetstrCacheFile(CvxString::FromUTF8(strURL));
        else
            pURL->SetErrorCode(evxAsyncCannotOpenFile);
        return evxFunctorStop;
    }
    int32_t cFetches()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int32_t c = 0;
        for (const auto& entry : m_cFetches)
            c += entry.second;
        return c;
    }
    void Hold(bool fHeld)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fHeld = fHeld;
        m_cvHeld.notify_all();
    }
    void Reset()
    {
        Hold(false);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cFetches.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cvHeld;
    bool m_fHeld = false;
    std::map<std::string, int32_t> m_cFetches;
};

// ---- the environment --------------------------------------------------------------------------------------

class CvxSoundEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CvxCore::RegisterResources();
        ::ModuleEntryPoint(&CvxCore::wldSystem(), &s_pNodes);
        s_pNodes->RegisterResources();
        s_pNodes->AcquireResources();
        s_pReaders = new CvxModuleSoundFiles(&CvxCore::wldSystem());
        s_pReaders->RegisterResources();
        m_pGetFile = new BootStrap::CvxGetFilePoint(CvxString(BootStrap::kGetFile));
        m_pAnswer = new CvxFunctorMember<CvxCountingHost, CvxURL*, int32_t>(m_pGetFile, &s_host,
                                                                            &CvxCountingHost::Answer);
    }
    void TearDown() override
    {
        CvxFileLoaderThread::WaitForAll(20000);
        delete m_pAnswer;
        delete m_pGetFile;
        s_pReaders->FreeResources();
        delete s_pReaders;
        s_pNodes->ReleaseResources();
        s_pNodes->FreeResources();
        ::ModuleExitPoint();
        CvxCore::FreeResources();
    }

    static inline CvxCountingHost s_host;
    static inline CvxModule* s_pNodes = nullptr;
    static inline CvxModuleSoundFiles* s_pReaders = nullptr;

private:
    BootStrap::CvxGetFilePoint* m_pGetFile = nullptr;
    CvxFunctorMember<CvxCountingHost, CvxURL*, int32_t>* m_pAnswer = nullptr;
};

inline ::testing::Environment* const g_pSoundEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxSoundEnvironment);

// ---- the fixture ------------------------------------------------------------------------------------------

class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pFolder = std::make_unique<CvxTempFolder>("sound-test");
        Host().Reset();
        CvxCore::arcError().Reset();
        m_pWorld = new CvxWorld(CvxString());
    }
    void TearDown() override
    {
        CvxWorld::Delete(m_pWorld);
        EXPECT_EQ(CvxFileLoaderThread::WaitForAll(20000), 1);
        m_pFolder.reset();
        CvxCore::arcError().Reset();
    }

    static CvxCountingHost& Host() { return CvxSoundEnvironment::s_host; }
    std::string Path(const std::string& strName) const { return m_pFolder->File(strName); }
    std::string Write(const std::string& strName, const std::string& strBytes) const
    {
        return m_pFolder->Write(strName, strBytes);
    }
    // The file read by the WAV reader into a world of its own; null (with the failure reported) when the
    // reader refused it.
    static CvxWorld* ReadSound(const std::string& strFile)
    {
        CvxURL url(CvxString::FromUTF8(strFile));
        url.SetstrCacheFile(CvxString::FromUTF8(strFile));
        return ReadFetchedWorld(url, CvxString::FromUTF8(strFile));
    }
    // The clip of the first sound below the world's "SOUND_ROOT", or null.
    static CvxAttrVRMLAudioClip* SoundClip(CvxWorld& world)
    {
        CvxEntity* pRoot = world.pentSoundRoot();
        CvxEntity* pSound = pRoot != nullptr ? pRoot->Child() : nullptr;
        if (pSound == nullptr)
            return nullptr;
        return static_cast<CvxAttrVRMLAudioClip*>(pSound->FindAttributeType(CvxAttrVRMLAudioClip::m_Type));
    }
    // The frames of a sound-data source as bytes (left then right, little-endian 16-bit).
    static std::string FrameBytes(CvxSoundDataInterface& source)
    {
        std::vector<uint32_t> a(size_t(source.SampleCount(nullptr)));
        if (!a.empty())
            source.GetSamples(a.data(), 0, int32_t(a.size()), nullptr);
        std::string s;
        for (uint32_t u : a)
            Put32(s, u);
        return s;
    }

    // A clip on a new entity of the test's world.
    CvxAttrVRMLAudioClip* NewClip(const std::string& strURL = "")
    {
        auto* pClip = new CvxAttrVRMLAudioClip(new CvxEntity(m_pWorld->pentCreateSceneRoot()));
        if (!strURL.empty())
            SetURL(pClip, strURL);
        return pClip;
    }
    static void SetURL(CvxAttrVRMLAudioClip* pClip, const std::string& strURL)
    {
        const int32_t path[] = {CvxAttrVRMLAudioClip::kPropURL, 0};
        pClip->SetPropertyValue(path, CvxPropertyValueString(CvxString::FromUTF8(strURL)));
    }
    bool Settled() const { return CvxPendingLoads::Wait(m_pWorld->ID(), 20000); }

    std::unique_ptr<CvxTempFolder> m_pFolder;
    CvxWorld* m_pWorld = nullptr;
};

} // namespace Quillomere::Test
