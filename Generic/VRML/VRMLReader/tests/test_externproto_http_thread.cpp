// EXTERNPROTO libraries over http from a loopback server: the definition binds, declarations of one URL share
// one request, a failed request falls back to the next URL, a slow library keeps the world's loads pending
// until it is bound, and a world fetched over http loads no local libraries.
#include "VRMLReader/tests/externproto_fixture.h"

#include "support/http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

using HttpTesting::CvxTestServer;
using HttpTesting::Reply;

TEST_F(ExternProtoLoading, AnHttpLibraryBindsAndOneUrlIsRequestedOnce)
{
    CvxTestServer server(8);
    server.Add("/lib.wrl", Reply(200, kLibrary));
    CvxWorld& world =
        Read("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration + "\"" + server.URL("/lib.wrl#E") +
                             "\"\nDEF e E { }\nEXTERNPROTO F [ field SFFloat f ] \"" +
                             server.URL("/lib.wrl#E") + "\"\nDEF g F { }\n");
    EXPECT_TRUE(ErrorMessages().empty()) << ErrorMessages()[0];
    EXPECT_TRUE(fBound(world));
    EXPECT_NE(EventsOf(LastChild(world.FindEntity(CvxString(u"g")))), nullptr);
    EXPECT_EQ(server.cRequests("/lib.wrl"), 1);
}

TEST_F(ExternProtoLoading, AFailedHttpRequestFallsBackToTheNextUrl)
{
    CvxTestServer server(8);
    server.Add("/gone.wrl", Reply(404, "missing"));
    server.Add("/lib.wrl", Reply(200, kLibrary));
    CvxWorld& world = Read("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration + "[ \"" +
                                           server.URL("/gone.wrl#E") + "\" \"" + server.URL("/lib.wrl#E") +
                                           "\" ]\nDEF e E { }\n");
    EXPECT_TRUE(fBound(world));
    const std::vector<std::string> astrMessages = ErrorMessages();
    ASSERT_FALSE(astrMessages.empty());
    EXPECT_EQ(astrMessages[0].rfind("Download failed for file " + server.URL("/gone.wrl"), 0), 0u)
        << astrMessages[0];
}

TEST_F(ExternProtoLoading, AWorldReportsItsLoadsDoneOnlyAfterItsSlowLibraryIsBound)
{
    // Two servers, so that the slow reply holds back only its own library.
    CvxTestServer fast(8);
    CvxTestServer slow(8);
    fast.Add("/lib.wrl", Reply(200, kLibrary));
    std::mutex mutex;
    std::condition_variable cv;
    bool fArrived = false;
    bool fRelease = false;
    HttpTesting::SvxReply held = Reply(200, kLibrary);
    held.fnBeforeReply = [&]
    {
        std::unique_lock<std::mutex> lock(mutex);
        fArrived = true;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::milliseconds(kWaitLimit), [&] { return fRelease; });
    };
    slow.Add("/slow.wrl", held);

    CvxWorld& world =
        ReadOnly("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration + "\"" + fast.URL("/lib.wrl#E") +
                                 "\"\nDEF e E { }\n" + "EXTERNPROTO F [ field SFFloat f ] \"" +
                                 slow.URL("/slow.wrl#E") + "\"\nDEF g F { }\n");
    // What the world looks like at the moment it reports its loads done.
    enum EvxSeen
    {
        evxNotYet,
        evxUnbound,
        evxBound
    };
    EvxSeen eSeen = evxNotYet;
    CvxPendingLoads::WhenIdle(world.ID(),
                              [&](bool)
                              {
                                  const bool fBoth =
                                      fBound(world) && Proto(world, u"F") != nullptr &&
                                      !Proto(world, u"F")->ChildLinks().IsEmpty() &&
                                      EventsOf(LastChild(world.FindEntity(CvxString(u"g")))) != nullptr;
                                  std::lock_guard<std::mutex> lock(mutex);
                                  eSeen = fBoth ? evxBound : evxUnbound;
                                  cv.notify_all();
                              });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::milliseconds(kWaitLimit), [&] { return fArrived; }));
        // The slow library is still on its way: the world's loads are not done.
        EXPECT_EQ(eSeen, evxNotYet);
        EXPECT_GT(CvxPendingLoads::cPending(world.ID()), 0);
        fRelease = true;
        cv.notify_all();
        ASSERT_TRUE(
            cv.wait_for(lock, std::chrono::milliseconds(kWaitLimit), [&] { return eSeen != evxNotYet; }));
    }
    EXPECT_EQ(eSeen, evxBound);
    EXPECT_TRUE(ErrorMessages().empty()) << ErrorMessages()[0];
}

TEST_F(ExternProtoLoading, AWorldFetchedOverHttpLoadsNoLocalLibraries)
{
    Write("lib.wrl", kLibrary);
    const std::string strPath = (m_folder / "lib.wrl").string();
    CvxTestServer server(8);
    const struct
    {
        const char* pszWhich;
        std::string strInner;
        // What the failed fetch names, and whether the core refused it as a local file.
        std::string strFailed;
        bool fRefused;
    } cases[] = {
        {"a file URL", "file://" + strPath + "#E", "file://" + strPath, true},
        // An absolute path is a path on the remote world's own server.
        {"an absolute path", strPath + "#E", server.URL(strPath), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhich);
        CvxCore::arcError().Reset();
        const std::string strOuter = std::string("/outer-") + (c.fRefused ? "file" : "path") + ".wrl";
        server.Add(strOuter, Reply(200, "#VRML V2.0 utf8\nEXTERNPROTO Inner [ ] \"" + c.strInner +
                                            "\"\nPROTO O [ ] { Group { } }\n"));
        const CvxFetchGate local("file:");
        CvxWorld& world = Read("main.wrl", "#VRML V2.0 utf8\nEXTERNPROTO O [ ] \"" +
                                               server.URL(strOuter + "#O") + "\"\nDEF o O { }\n");
        // The remote library itself binds; the local file was never asked for.
        ASSERT_NE(Proto(world, u"O"), nullptr);
        EXPECT_FALSE(Proto(world, u"O")->ChildLinks().IsEmpty());
        EXPECT_EQ(local.cFetches(), 0);
        const std::vector<std::string> astrMessages = ErrorMessages();
        EXPECT_NE(
            std::find(astrMessages.begin(), astrMessages.end(), "Download failed for file " + c.strFailed),
            astrMessages.end())
            << (astrMessages.empty() ? std::string("no message") : astrMessages.back());
        const bool fRefusal = std::any_of(
            astrMessages.begin(), astrMessages.end(),
            [](const std::string& s) { return s.find("may not read local files") != std::string::npos; });
        EXPECT_EQ(fRefusal, c.fRefused);
        EXPECT_EQ(server.cRequests(strPath), c.fRefused ? 0 : 1);
    }
}

} // namespace
} // namespace Quillomere::Test
