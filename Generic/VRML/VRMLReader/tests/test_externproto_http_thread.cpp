// EXTERNPROTO libraries over http from a loopback server: the definition binds, declarations of one URL share
// one request, and a failed request falls back to the next URL.
#include "externproto_fixture.h"

#include "http_server.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace Quillomere::Test
