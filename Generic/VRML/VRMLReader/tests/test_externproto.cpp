// EXTERNPROTO loading through the reader: binding the fetched definition in the stub's place, the copies
// that earlier instances get and their wiring (also instances made after the parse), one fetch for
// declarations of one URL, the interface check, the URLs tried in order, libraries that include themselves,
// and the diagnostic line of each counted load; a declaration in text that the browser reads into its world.
#include "VRMLReader/tests/attribute_values.h"
#include "VRMLReader/tests/externproto_fixture.h"

#include "VRMLNodes/browser.h"

#include "Core/model/poi.h"
#include "Core/model/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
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

// A copy of the entity's subtree in its world, made as any copy of an entity is, below the scene root.
CvxEntity* CopyOf(CvxWorld& world, CvxEntity& entity)
{
    CvxRenumber renumber;
    CvxWriteLock lock(&world.Lock());
    CvxEntity* pCopy = nullptr;
    {
        CvxRegistryWriteLock registryLock(CvxCore::pRegistry());
        pCopy = entity.DuplicateEntity(renumber, &world);
        pCopy->RenumberAll(renumber);
    }
    pCopy->LinkLastChild(world.pentCreateSceneRoot());
    return pCopy;
}

// The first entity below pEntity (depth first, pEntity excluded) whose node type is the name.
CvxEntity* FindBelow(CvxEntity* pEntity, const CvxString& strNodeType)
{
    if (pEntity == nullptr)
        return nullptr;
    for (const CvxDAGChildLink* pLink : pEntity->ChildLinks())
    {
        auto* pChild = dynamic_cast<CvxEntity*>(pLink->Child());
        if (pChild == nullptr)
            continue;
        if (EventsOf(pChild) != nullptr && EventsOf(pChild)->strNodeType() == strNodeType)
            return pChild;
        if (CvxEntity* pFound = FindBelow(pChild, strNodeType))
            return pFound;
    }
    return nullptr;
}

// Whether the instance's last child is a copy of the definition of its own: it started from the instance's f,
// what the instance receives reaches it, and what it sends comes out of the instance.
::testing::AssertionResult fWiredCopy(CvxWorld& world, CvxEntity* pInstance, float fExpected)
{
    CvxEntity* pCopy = LastChild(pInstance);
    if (EventsOf(pCopy) == nullptr)
        return ::testing::AssertionFailure() << "no copy of the definition";
    if (ValueOf<SvxVRMLSFFloat>(pCopy, u"f").m_value != fExpected)
        return ::testing::AssertionFailure() << "f is " << ValueOf<SvxVRMLSFFloat>(pCopy, u"f").m_value;
    SvxVRMLSFBool on{1};
    EventsOf(pInstance)->FindEvent(CvxString(u"set_on"))->SetValue(&on, 4, 1.0, &world, 0, 0);
    if (ValueOf<SvxVRMLSFBool>(pCopy, u"set_on").m_value != 1)
        return ::testing::AssertionFailure() << "set_on does not reach the copy";
    EventsOf(pCopy)->FindEvent(CvxString(u"on_changed"))->SetValue(&on, 4, 2.0, &world, 0, 0);
    if (ValueOf<SvxVRMLSFBool>(pInstance, u"on_changed").m_value != 1)
        return ::testing::AssertionFailure() << "on_changed does not come out of the instance";
    return ::testing::AssertionSuccess();
}

TEST_F(ExternProtoLoading, InstancesMadeAfterTheParseGetAWiredCopyOnceTheDefinitionArrives)
{
    Write("lib.wrl", kLibrary);
    CvxFetchGate gate("lib.wrl", true);
    CvxWorld& world = ReadOnly("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration +
                                               "\"lib.wrl#E\"\n"
                                               "PROTO Holder [ ] { Group { children [ E { f 3 } ] } }\n"
                                               "DEF e E { f 2 }\nDEF h Holder { }\n");
    ASSERT_TRUE(gate.WaitFetches(1));
    // The parse is over and the library is held back: a copy of the instance made now was recorded by no
    // parser.
    CvxEntity* pLater = CopyOf(world, *world.FindEntity(CvxString(u"e")));
    gate.Open();
    ASSERT_TRUE(CvxPendingLoads::Wait(world.ID(), kWaitLimit));
    EXPECT_TRUE(ErrorMessages().empty());

    const struct
    {
        const char* pszWhich;
        CvxEntity* pInstance;
        float fValue;
    } cases[] = {
        {"the instance of the file", world.FindEntity(CvxString(u"e")), 2.0f},
        {"a copy of it made after the parse", pLater, 2.0f},
        // The PROTO's instance h copied the body's instance of E before the definition came.
        {"the copy inside a PROTO's instance", FindBelow(world.FindEntity(CvxString(u"h")), CvxString(u"E")),
         3.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhich);
        ASSERT_NE(c.pInstance, nullptr);
        EXPECT_TRUE(fWiredCopy(world, c.pInstance, c.fValue));
    }
}

TEST_F(ExternProtoLoading, AnInstanceCopiedAfterBindingHasAWiredCopyOfItsOwn)
{
    Write("lib.wrl", kLibrary);
    CvxWorld& world = Read("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration +
                                           "\"lib.wrl#E\"\nDEF e E { f 2 }\n");
    ASSERT_TRUE(fBound(world));
    CvxEntity* pInstance = world.FindEntity(CvxString(u"e"));
    CvxEntity* pLater = CopyOf(world, *pInstance);
    ASSERT_TRUE(fWiredCopy(world, pLater, 2.0f));
    EXPECT_NE(LastChild(pLater), LastChild(pInstance));
    // The first instance's copy heard nothing of what went to the later one.
    EXPECT_EQ(ValueOf<SvxVRMLSFBool>(LastChild(pInstance), u"set_on").m_value, 0);
    EXPECT_EQ(ValueOf<SvxVRMLSFBool>(pInstance, u"on_changed").m_value, 0);
}

TEST_F(ExternProtoLoading, EachDeclarationsLoadIsCountedOnTheDiagnosticStream)
{
    std::ostringstream diagnostics;
    CvxCore::SetDiagnosticStream(&diagnostics);
    struct SvxRestore
    {
        ~SvxRestore() { CvxCore::SetDiagnosticStream(nullptr); }
    } restore;
    Write("lib.wrl", kLibrary);
    CvxFetchGate gate("lib.wrl", true);
    CvxWorld& world = ReadOnly("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration +
                                               "\"lib.wrl#E\"\nDEF e E { }\n" +
                                               "EXTERNPROTO F [ field SFFloat f ] \"lib.wrl#E\"\n");
    gate.Open();
    ASSERT_TRUE(CvxPendingLoads::Wait(world.ID(), kWaitLimit));
    std::vector<std::string> astrLines;
    std::istringstream lines(diagnostics.str());
    for (std::string strLine; std::getline(lines, strLine);)
        if (strLine.rfind("EXTERNPROTO+", 0) == 0)
            astrLines.push_back(strLine);
    std::vector<std::string> astrExpected;
    for (int cLoads : {1, 2})
    {
        char szLine[96];
        std::snprintf(szLine, sizeof szLine, "EXTERNPROTO+ : %p - %d", static_cast<void*>(&world), cLoads);
        astrExpected.push_back(szLine);
    }
    EXPECT_EQ(astrLines, astrExpected);
}

TEST_F(ExternProtoLoading, DeclarationsOfOneUrlShareOneFetch)
{
    Write("shared.wrl", kLibrary);
    const CvxFetchGate counter("shared.wrl");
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

TEST_F(ExternProtoLoading, AStringReadIntoTheBrowsingWorldBindsItsOwnDeclarationBesideTheWorldsFile)
{
    Write("lib.wrl", kLibrary);
    CvxWorld& world = Read("main.wrl", "#VRML V2.0 utf8\nGroup { }\n");
    CvxVRMLBrowser browser(nullptr);
    browser.BindWorld(&world);
    // The relative URL names the library beside the world's file, not beside the text's own file.
    std::unique_ptr<CvxObjectDynArray<CvxEntityID>> pNodes(browser.createVRMLFromString(
        CvxString::FromUTF8(std::string(kDeclaration) + "\"lib.wrl#E\"\nDEF e E { f 2 }\n")));
    EXPECT_TRUE(ErrorMessages().empty()) << ErrorMessages()[0];
    ASSERT_EQ(pNodes->Count(), 1);
    CvxEntity* pInstance = pNodes->Data()[0].pEntity();
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(pInstance->World(), &world);
    EXPECT_TRUE(fWiredCopy(world, pInstance, 2.0f));
    browser.BindWorld(nullptr);
}

// Before its definition arrives an EXTERNPROTO's type is not known: an instance in a typed field passes, and
// the field is checked once the definition binds, against the definition's first node.
TEST_F(ExternProtoLoading, AnInstanceInATypedFieldIsCheckedWhenItBinds)
{
    Write("lib.wrl", "#VRML V2.0 utf8\n"
                     "PROTO Paint [ field SFColor c 1 0 0 ] { Material { diffuseColor IS c } }\n"
                     "PROTO Lump [ ] { Group { } }\n");
    CvxWorld& world = Read("main.wrl", "#VRML V2.0 utf8\n"
                                       "EXTERNPROTO Paint [ field SFColor c ] \"lib.wrl#Paint\"\n"
                                       "EXTERNPROTO Lump [ ] \"lib.wrl#Lump\"\n"
                                       "DEF p Shape { appearance Appearance { material Paint { } } }\n"
                                       "DEF l Shape { appearance Appearance { material Lump { } } }\n");
    EXPECT_EQ(ErrorMessages(), std::vector<std::string>{"Appearance material field must be a Material node "
                                                        "[section 6.3]."});
    EXPECT_EQ(CvxCore::arcError().Position(0), 0);
    // The Shape draws with the Material of the instance's copy of the definition, which it could not find
    // while the instance had no body.
    CvxEntity* pShape = world.FindEntity(CvxString(u"p"));
    const double dMaterial =
        NumberOf(pShape, u"Attributes/Material/MaterialRef/Standard", u"Material[0].ID", true);
    ASSERT_FALSE(std::isnan(dMaterial));
    const CvxEntity* pMaterial = world.FindEntity(static_cast<int32_t>(dMaterial));
    ASSERT_NE(EventsOf(pMaterial), nullptr);
    EXPECT_EQ(EventsOf(pMaterial)->strNodeType(), CvxString(u"Material"));
    EXPECT_EQ(EventsOf(pMaterial)->NodeIsProto(), 0);
}

// A field the instance does not give keeps the definition's default: the declaration has no value to give.
TEST_F(ExternProtoLoading, AFieldTheInstanceLeavesOutKeepsTheDefinitionsDefault)
{
    Write("lib.wrl", kLibrary);
    CvxWorld& world =
        Read("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration + "\"lib.wrl#E\"\nDEF e E { }\n");
    ASSERT_TRUE(fBound(world));
    EXPECT_EQ(ValueOf<SvxVRMLSFFloat>(LastChild(world.FindEntity(CvxString(u"e"))), u"f").m_value, 1.0f);
}

// An EXTERNPROTO declared in a PROTO's body is found there, and the instances of the enclosing PROTO carry
// bound copies of its instance, but no copy of the declaration.
TEST_F(ExternProtoLoading, ADeclarationInsideAPROTOBodyBindsInItsInstances)
{
    Write("lib.wrl", kLibrary);
    CvxWorld& world = Read("main.wrl", std::string("#VRML V2.0 utf8\nPROTO A [ ] {\n ") + kDeclaration +
                                           " \"lib.wrl#E\"\n Group { children E { f 3 } } }\n"
                                           "DEF a A { }\nDEF b A { }\n");
    EXPECT_TRUE(ErrorMessages().empty()) << ErrorMessages()[0];
    for (const char16_t* pszName : {u"a", u"b"})
    {
        CvxEntity* pInstance = world.FindEntity(CvxString(pszName));
        ASSERT_NE(pInstance, nullptr);
        ASSERT_EQ(pInstance->cChildren(), 1) << "the body's Group only";
        CvxEntity* pInner = FindBelow(pInstance, CvxString(u"A#E"));
        ASSERT_NE(pInner, nullptr);
        EXPECT_TRUE(fWiredCopy(world, pInner, 3.0f));
    }
}

} // namespace
} // namespace Quillomere::Test
