// EXTERNPROTO loading through the reader: binding the fetched definition in the stub's place, the copies
// that earlier instances get and their wiring, the interface check, the URLs tried in order, and libraries
// that include themselves. Every wait has a limit, so a hang fails the test instead of stopping the suite.
#include "externproto.h"
#include "vrmlreader.h"

#include "reader_environment.h"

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

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef NIVREL_PROTOS_FILE
#error "NIVREL_PROTOS_FILE names the prototype world the build writes"
#endif

namespace Quillomere::Test
{
namespace
{

constexpr int32_t kWaitLimit = 10000;

const char* const kLibrary =
    "#VRML V2.0 utf8\n"
    "PROTO E [ eventIn SFBool set_on eventOut SFBool on_changed field SFFloat f 1 ]\n"
    "{ Group { } }\n";
const char* const kDeclaration = "EXTERNPROTO E [ eventIn SFBool set_on eventOut SFBool on_changed "
                                 "field SFFloat f ]\n";

CvxAttrEventInfo* EventInfo(CvxEntity* pEntity)
{
    return pEntity != nullptr
               ? dynamic_cast<CvxAttrEventInfo*>(pEntity->FindAttributeType(CvxAttrEventInfo::TypeID()))
               : nullptr;
}

CvxEntity* LastChild(CvxEntity* pEntity)
{
    if (pEntity == nullptr || pEntity->ChildLinks().IsEmpty())
        return nullptr;
    CvxEntity* pLast = nullptr;
    for (const CvxDAGChildLink* pLink : pEntity->ChildLinks())
        pLast = dynamic_cast<CvxEntity*>(pLink->Child());
    return pLast;
}

template <class V>
V ValueOf(CvxEntity* pEntity, const char16_t* pszEvent)
{
    V value{};
    CvxAttrEventInfo* pTable = EventInfo(pEntity);
    CvxVRMLEvent* pEvent = pTable != nullptr ? pTable->FindEvent(CvxString(pszEvent)) : nullptr;
    if (pEvent != nullptr)
        pEvent->GetValue(&value, sizeof(value));
    return value;
}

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
        Write(strName, strText);
        const std::string strPath = (m_folder / strName).string();
        CvxURL url(CvxString::FromUTF8(strPath));
        std::unique_ptr<CvxArchiveInput> pReader(
            CvxArchiveDescriptionInput::CreateFromExtension(CvxString::FromUTF8(strPath), url));
        EXPECT_NE(pReader, nullptr);
        m_apWorlds.push_back(NewWorld());
        CvxWorld& world = *m_apWorlds.back();
        if (pReader != nullptr)
            pReader->Load(world);
        EXPECT_TRUE(CvxPendingLoads::Wait(world.ID(), kWaitLimit)) << "EXTERNPROTO loads did not end";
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
               EventInfo(LastChild(pInstance)) != nullptr;
    }

    CvxModuleVRMLReader* m_pModule = nullptr;
    std::filesystem::path m_folder;
    std::vector<CvxWorldPtr> m_apWorlds;
};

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
    CvxAttrEventInfo* pInstanceTable = EventInfo(pInstance);
    SvxVRMLSFBool on{1};
    pInstanceTable->FindEvent(CvxString(u"set_on"))->SetValue(&on, 4, 1.0, &world, 0, 0);
    EXPECT_EQ(ValueOf<SvxVRMLSFBool>(pCopy, u"set_on").m_value, 1);
    // ...and the copy's eventOuts come out of the instance.
    EventInfo(pCopy)->FindEvent(CvxString(u"on_changed"))->SetValue(&on, 4, 2.0, &world, 0, 0);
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
    EXPECT_NE(EventInfo(LastChild(world.FindEntity(CvxString(u"g")))), nullptr);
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
