// The EXTERNPROTO tests' fixture: files written to a folder of the test's own, read through the reader into
// worlds whose EXTERNPROTO loads are waited for. Every wait has a limit, so a hang fails the test instead of
// stopping the suite.
#pragma once

#include "VRMLReader/externproto.h"
#include "VRMLReader/vrmlreader.h"

#include "VRMLReader/tests/event_values.h"
#include "VRMLReader/tests/reader_environment.h"

#include "support/errors.h"
#include "support/scenes.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlvalues.h"

#include "Core/io/archive.h"
#include "Core/io/url.h"
#include "Core/io/urlloads.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef NIVREL_PROTOS_FILE
#error "NIVREL_PROTOS_FILE names the prototype world the build writes"
#endif

namespace Quillomere::Test
{

inline constexpr int32_t kWaitLimit = 10000;

inline const char* const kLibrary =
    "#VRML V2.0 utf8\n"
    "PROTO E [ eventIn SFBool set_on eventOut SFBool on_changed field SFFloat f 1 ]\n"
    "{ Group { } }\n";
inline const char* const kDeclaration = "EXTERNPROTO E [ eventIn SFBool set_on eventOut SFBool on_changed "
                                        "field SFFloat f ]\n";

inline CvxEntity* LastChild(CvxEntity* pEntity)
{
    if (pEntity == nullptr || pEntity->ChildLinks().IsEmpty())
        return nullptr;
    CvxEntity* pLast = nullptr;
    for (const CvxDAGChildLink* pLink : pEntity->ChildLinks())
        pLast = dynamic_cast<CvxEntity*>(pLink->Child());
    return pLast;
}

// Watches the host's fetches of URLs that contain a text: counts them and, when it holds, keeps each one
// waiting (at most kWaitLimit) until Open, so a test decides when a library arrives.
class CvxFetchGate
{
public:
    explicit CvxFetchGate(std::string strPart, bool fHold = false)
        : m_strPart(std::move(strPart)), m_fOpen(!fHold),
          m_functor(dynamic_cast<BootStrap::CvxGetFilePoint*>(
                        CvxCore::Registry().Find(CvxString(BootStrap::kGetFile))),
                    this, &CvxFetchGate::OnGetFile)
    {
    }
    CvxFetchGate(const CvxFetchGate&) = delete;
    CvxFetchGate& operator=(const CvxFetchGate&) = delete;
    ~CvxFetchGate()
    {
        Open();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(kWaitLimit), [this] { return m_cInside == 0; });
    }

    int32_t cFetches() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_cFetches;
    }
    // Whether cFetches fetches have reached the host within the limit.
    bool WaitFetches(int32_t cFetches)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(kWaitLimit),
                             [&] { return m_cFetches >= cFetches; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fOpen = true;
        m_cv.notify_all();
    }

private:
    EvxFunctor OnGetFile(CvxURL*& pURL, int32_t&)
    {
        if (pURL == nullptr || pURL->strURL().UTF8().find(m_strPart) == std::string::npos)
            return evxFunctorContinue;
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_cFetches;
        ++m_cInside;
        m_cv.notify_all();
        m_cv.wait_for(lock, std::chrono::milliseconds(kWaitLimit), [this] { return m_fOpen; });
        --m_cInside;
        m_cv.notify_all();
        return evxFunctorContinue;
    }

    std::string m_strPart;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_fOpen;
    int32_t m_cFetches = 0;
    int32_t m_cInside = 0;
    CvxFunctorMember<CvxFetchGate, CvxURL*, int32_t> m_functor;
};

class ExternProtoLoading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CvxCore::arcError().Reset();
        CvxReaderEnvironment::SetProtos(NIVREL_PROTOS_FILE);
        m_pModule = new CvxModuleVRMLReader(&CvxCore::wldSystem());
        m_pModule->RegisterResources();
        m_pModule->AcquireResources();
        m_folder = std::filesystem::temp_directory_path() /
                   ("externproto-test-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        m_apWorlds.clear();
        EXPECT_TRUE(CvxExternProtoList::Instance().WaitAndCollect(kWaitLimit));
        m_pModule->ReleaseResources();
        delete m_pModule;
        CvxCore::arcError().Reset();
        CvxReaderEnvironment::SetProtos("");
        std::filesystem::remove_all(m_folder);
    }

    void Write(const std::string& strName, const std::string& strText) const
    {
        std::ofstream(m_folder / strName, std::ios::binary) << strText;
    }
    // The file read into a new world, with every EXTERNPROTO load of it ended (or the test failed).
    CvxWorld& Read(const std::string& strName, const std::string& strText)
    {
        CvxWorld& world = ReadOnly(strName, strText);
        EXPECT_TRUE(CvxPendingLoads::Wait(world.ID(), kWaitLimit)) << "EXTERNPROTO loads did not end";
        return world;
    }
    // The file read into a new world whose EXTERNPROTO loads may still be pending.
    CvxWorld& ReadOnly(const std::string& strName, const std::string& strText)
    {
        Write(strName, strText);
        const std::string strPath = (m_folder / strName).string();
        CvxURL url(CvxString::FromUTF8(strPath));
        std::unique_ptr<CvxArchiveInput> pReader(
            CvxArchiveDescriptionInput::CreateFromExtension(CvxString::FromUTF8(strPath), url));
        EXPECT_NE(pReader, nullptr);
        CvxWorld* pWorld = nullptr;
        {
            // Files are read on several threads at once by the stress tests.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_apWorlds.push_back(NewWorld());
            pWorld = m_apWorlds.back().get();
        }
        CvxWorld& world = *pWorld;
        if (pReader != nullptr)
            pReader->Load(world);
        return world;
    }
    static CvxEntity* Proto(CvxWorld& world, const char16_t* pszName)
    {
        CvxEntity* pRoot = world.pentRoot(CvxString(u"VRML_USER_PROTO_ROOT"));
        if (pRoot == nullptr)
            return nullptr;
        for (const CvxDAGChildLink* pLink : pRoot->ChildLinks())
            if (auto* pEntity = dynamic_cast<CvxEntity*>(pLink->Child());
                pEntity != nullptr && pEntity->strName() == CvxString(pszName))
                return pEntity;
        return nullptr;
    }
    // Whether the prototype named E is the bound definition (it has the library's body) and the instance e
    // has a copy of it as its last child.
    static bool fBound(CvxWorld& world)
    {
        CvxEntity* pProto = Proto(world, u"E");
        CvxEntity* pInstance = world.FindEntity(CvxString(u"e"));
        return pProto != nullptr && !pProto->ChildLinks().IsEmpty() && pInstance != nullptr &&
               EventsOf(LastChild(pInstance)) != nullptr;
    }

    CvxModuleVRMLReader* m_pModule = nullptr;
    std::filesystem::path m_folder;
    std::mutex m_mutex;
    std::vector<CvxWorldPtr> m_apWorlds;
};

} // namespace Quillomere::Test
