// Tests of the host's answer to "POI/BootStrap/Container/GetFile" for what it does not download: local paths
// and file: URLs are named in place by their full name, anything unreadable fails with a code, schemes the
// host does not fetch are refused, a URL below a remote base never reaches a local file, and the host's wait
// for a world's loads.
#include "HostKit/filefetch.h"
#include "support/files.h"

#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/registry.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace Quillomere
{
namespace
{

class HostGetFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.Write("a world.qws", "World: { }");
        std::filesystem::create_directory(m_folder.File("folder.qws"));
    }

    // What the handler leaves in a URL made from the text and base.
    struct SvxAnswer
    {
        std::string strCacheFile;
        int32_t iError;
        EvxFunctor eResult;
    };
    static SvxAnswer Ask(const std::string& strText, const std::string& strBase = "")
    {
        CvxURL url(CvxString::FromUTF8(strText), CvxString::FromUTF8(strBase));
        CvxURL* pURL = &url;
        int32_t iTime = 0;
        const EvxFunctor eResult = AnswerGetFile(pURL, iTime);
        return SvxAnswer{url.strCacheFile().UTF8(), url.ErrorCode(), eResult};
    }

    const Quillomere::Test::CvxTempFolder m_folder{"host-fetch"};
    const std::string m_strFolder = m_folder.Path();
};

TEST_F(HostGetFile, LocalFilesAreNamedInPlaceByTheirFullName)
{
    const std::string strFile = m_strFolder + "/a world.qws";
    const std::string strRelative = std::filesystem::relative(strFile).string();
    const struct
    {
        std::string strText;
        std::string strBase;
    } aCases[] = {
        {strFile, ""},
        {"file://" + m_strFolder + "/a%20world.qws", ""},
        {"file://localhost" + m_strFolder + "/a%20world.qws#view", ""},
        {"a world.qws", m_strFolder + "/main.qws"},
        {"./sub/../a world.qws", "file://" + m_strFolder + "/main.qws"},
        {strRelative, ""},
    };
    for (const auto& c : aCases)
    {
        const SvxAnswer answer = Ask(c.strText, c.strBase);
        EXPECT_EQ(answer.strCacheFile, strFile) << c.strText;
        EXPECT_EQ(answer.iError, 0) << c.strText;
        EXPECT_EQ(answer.eResult, evxFunctorStop) << c.strText;
    }
}

TEST_F(HostGetFile, WhatCannotBeReadOrFetchedFailsWithItsCode)
{
    const struct
    {
        std::string strText;
        std::string strBase;
        int32_t iError;
    } aCases[] = {
        {m_strFolder + "/missing.qws", "", evxAsyncCannotOpenFile},
        {m_strFolder + "/folder.qws", "", evxAsyncCannotOpenFile},
        {"file://otherhost" + m_strFolder + "/a%20world.qws", "", evxAsyncUnknownProtocol},
        {"file://" + m_strFolder + "/a%00world.qws", "", evxAsyncCannotOpenFile},
        {"ftp://host/a.qws", "", evxAsyncUnknownProtocol},
        {"gopher://host/a.qws", "", evxAsyncUnknownProtocol},
        {"data:text/plain,x", "", evxAsyncUnknownProtocol},
        // Below a remote base no local file is handed out (a plain path there names a remote file).
        {"file://" + m_strFolder + "/a%20world.qws", "https://example.invalid/main.qws",
         evxAsyncCannotOpenFile},
        {"file:" + m_strFolder + "/a%20world.qws", "http://example.invalid/main.qws", evxAsyncCannotOpenFile},
    };
    for (const auto& c : aCases)
    {
        const SvxAnswer answer = Ask(c.strText, c.strBase);
        EXPECT_EQ(answer.strCacheFile, "") << c.strText;
        EXPECT_EQ(answer.iError, c.iError) << c.strText;
        EXPECT_EQ(answer.eResult, evxFunctorStop) << c.strText;
    }
    CvxURL* pNone = nullptr;
    int32_t iTime = 0;
    EXPECT_EQ(AnswerGetFile(pNone, iTime), evxFunctorContinue);
}

TEST(HostWorldLoads, TheHostWaitsUntilEveryRegisteredLoadOfTheWorldHasEnded)
{
    CvxCore::RegisterResources();
    {
        CvxWorld* pWorld = new CvxWorld(CvxString());
        pWorld->RegisterModifier();
        pWorld->RegisterModifier();
        pWorld->sModifiers().Up();
        std::thread late([pWorld] { pWorld->sModifiers().Up(); });
        WaitForWorldLoads(*pWorld);
        late.join();
        EXPECT_EQ(pWorld->sModifiers().Count(), 0);
        CvxWorld::Delete(pWorld);
    }
    CvxCore::FreeResources();
}

} // namespace
} // namespace Quillomere
