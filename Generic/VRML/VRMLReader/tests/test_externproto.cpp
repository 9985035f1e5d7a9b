// EXTERNPROTO loading through the reader: binding the fetched definition in the stub's place, the copies
// that earlier instances get and their wiring, one fetch for declarations of one URL, the interface check,
// the URLs tried in order, and libraries that include themselves.
#include "externproto_fixture.h"

#include "Core/model/poi.h"
#include "Core/model/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

TEST_F(ExternProtoLoading, AnEarlierInstanceGetsAWiredCopyOfTheDefinition)
{
    Write("lib.wrl", kLibrary);
    CvxWorld& world = Read("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration +
                                           "\"lib.wrl#E\"\nDEF e E { f 2 }\n");
    EXPECT_TRUE(ErrorMessages().empty()) << ErrorMessages()[0];
    ASSERT_TRUE(fBound(world));
    // The stub went; the one prototype E is the library's, under the world's prototype root.
    CvxEntity* pRoot = world.pentRoot(CvxString(u"VRML_USER_PROTO_ROOT"));
    EXPECT_EQ(pRoot->cChildren(), 1);

    CvxEntity* pInstance = world.FindEntity(CvxString(u"e"));
    CvxEntity* pCopy = LastChild(pInstance);
    ASSERT_NE(pCopy, Proto(world, u"E"));
    // The copy starts from the instance's field values.
    EXPECT_EQ(ValueOf<SvxVRMLSFFloat>(pCopy, u"f").m_value, 2.0f);
    // Values sent to the instance reach the copy...
    CvxAttrEventInfo* pInstanceTable = EventsOf(pInstance);
    SvxVRMLSFBool on{1};
    pInstanceTable->FindEvent(CvxString(u"set_on"))->SetValue(&on, 4, 1.0, &world, 0, 0);
    EXPECT_EQ(ValueOf<SvxVRMLSFBool>(pCopy, u"set_on").m_value, 1);
    // ...and the copy's eventOuts come out of the instance.
    EventsOf(pCopy)->FindEvent(CvxString(u"on_changed"))->SetValue(&on, 4, 2.0, &world, 0, 0);
    EXPECT_EQ(ValueOf<SvxVRMLSFBool>(pInstance, u"on_changed").m_value, 1);
}

// Counts the fetches of URLs that contain the text, and lets the host's fetching answer them.
class CvxFetchCounter
{
public:
    explicit CvxFetchCounter(std::string strPart)
        : m_strPart(std::move(strPart)),
          m_functor(dynamic_cast<BootStrap::CvxGetFilePoint*>(
                        CvxCore::Registry().Find(CvxString(BootStrap::kGetFile))),
                    this, &CvxFetchCounter::OnGetFile)
    {
    }
    int32_t cFetches() const { return m_cFetches.load(); }

private:
    EvxFunctor OnGetFile(CvxURL*& pURL, int32_t&)
    {
        if (pURL != nullptr && pURL->strURL().UTF8().find(m_strPart) != std::string::npos)
            ++m_cFetches;
        return evxFunctorContinue;
    }

    std::string m_strPart;
    std::atomic<int32_t> m_cFetches{0};
    CvxFunctorMember<CvxFetchCounter, CvxURL*, int32_t> m_functor;
};

TEST_F(ExternProtoLoading, DeclarationsOfOneUrlShareOneFetch)
{
    Write("shared.wrl", kLibrary);
    const CvxFetchCounter counter("shared.wrl");
    CvxWorld& world =
        Read("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration + "\"shared.wrl#E\"\nDEF e E { }\n" +
                             "EXTERNPROTO F [ field SFFloat f ] \"shared.wrl#E\"\nDEF g F { }\n");
    EXPECT_TRUE(ErrorMessages().empty());
    EXPECT_TRUE(fBound(world));
    EXPECT_NE(EventsOf(LastChild(world.FindEntity(CvxString(u"g")))), nullptr);
    EXPECT_EQ(counter.cFetches(), 1);
}

TEST_F(ExternProtoLoading, AnInterfaceThatDiffersIsReportedAndLeavesTheStub)
{
    const struct
    {
        const char* pszLibrary;
        const char* pszMessage;
    } cases[] = {
        {"PROTO E [ eventIn SFInt32 set_on eventOut SFBool on_changed field SFFloat f 1 ] { Group { } }",
         "Incompatible types between EXTERNPROTO declaration and definition for field : set_on"},
        {"PROTO E [ eventIn SFBool set_on field SFFloat f 1 ] { Group { } }",
         "Missing field in EXTERNPROTO definition : on_changed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszMessage);
        CvxCore::arcError().Reset();
        Write("lib.wrl", std::string("#VRML V2.0 utf8\n") + c.pszLibrary + "\n");
        CvxWorld& world = Read("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration +
                                               "\"lib.wrl#E\"\nDEF e E { }\n");
        EXPECT_EQ(ErrorMessages(), std::vector<std::string>{c.pszMessage});
        EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{10000});
        EXPECT_FALSE(fBound(world));
        ASSERT_NE(Proto(world, u"E"), nullptr);
    }
}

TEST_F(ExternProtoLoading, TheUrlsAreTriedInOrderUntilOneYieldsTheDefinition)
{
    Write("lib.wrl", kLibrary);
    const struct
    {
        std::string strFirst;
        std::string strMessage;
    } cases[] = {
        {"lib.xyz#E", "File \"lib.xyz#E\" is not a supported format."},
        {"missing.wrl#E", "Download failed for file " + (m_folder / "missing.wrl").string()},
        // A file without the PROTO the fragment names is passed over without a message.
        {"lib.wrl#Other", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.strFirst);
        CvxCore::arcError().Reset();
        CvxWorld& world = Read("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration + "[ \"" +
                                               c.strFirst + "\" \"lib.wrl#E\" ]\nDEF e E { }\n");
        EXPECT_TRUE(fBound(world));
        const std::vector<std::string> astrMessages = ErrorMessages();
        if (c.strMessage.empty())
            EXPECT_TRUE(astrMessages.empty());
        else
            EXPECT_NE(std::find(astrMessages.begin(), astrMessages.end(), c.strMessage), astrMessages.end())
                << (astrMessages.empty() ? std::string("no message") : astrMessages[0]);
    }
}

TEST_F(ExternProtoLoading, ANestedFailureStillLetsTheOuterDeclarationBind)
{
    Write("lib.wrl", std::string("#VRML V2.0 utf8\nEXTERNPROTO Inner [ ] \"absent.wrl#Inner\"\n") +
                         (kLibrary + std::string(kLibrary).find('\n') + 1));
    CvxWorld& world =
        Read("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration + "\"lib.wrl#E\"\nDEF e E { }\n");
    EXPECT_TRUE(fBound(world));
    const std::vector<std::string> astrMessages = ErrorMessages();
    ASSERT_EQ(astrMessages.size(), 1u);
    EXPECT_EQ(astrMessages[0].rfind("Download failed for file ", 0), 0u) << astrMessages[0];
}

TEST_F(ExternProtoLoading, LibrariesThatIncludeThemselvesEndWithAnErrorEntry)
{
    // One library that includes itself, and two that include each other; the outer declaration binds.
    Write("self.wrl", std::string("#VRML V2.0 utf8\nEXTERNPROTO Self [ ] \"self.wrl#Self\"\n") +
                          (kLibrary + std::string(kLibrary).find('\n') + 1));
    Write("a.wrl", std::string("#VRML V2.0 utf8\nEXTERNPROTO B [ ] \"b.wrl#B\"\n") +
                       (kLibrary + std::string(kLibrary).find('\n') + 1));
    Write("b.wrl", "#VRML V2.0 utf8\nEXTERNPROTO A [ ] \"a.wrl#E\"\nPROTO B [ ] { Group { } }\n");
    for (const char* pszLibrary : {"self.wrl#E", "a.wrl#E"})
    {
        SCOPED_TRACE(pszLibrary);
        CvxCore::arcError().Reset();
        CvxWorld& world = Read("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration + "\"" +
                                               pszLibrary + "\"\nDEF e E { }\n");
        EXPECT_TRUE(fBound(world));
        const std::vector<std::string> astrMessages = ErrorMessages();
        ASSERT_EQ(astrMessages.size(), 1u);
        EXPECT_EQ(astrMessages[0].rfind("EXTERNPROTO library includes itself : ", 0), 0u) << astrMessages[0];
    }
}

} // namespace
} // namespace Quillomere::Test
