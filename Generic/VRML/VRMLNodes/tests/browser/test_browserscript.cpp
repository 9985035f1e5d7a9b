// The Browser script interface: names, the world's URL, the checks of addRoute and deleteRoute, reading VRML
// text and files into the browsing world, replacing the scene, and handing URLs to the host.
#include "VRMLNodes/tests/browser/browser_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Binds the fixture's world before every test, because most of the interface works on the world
// being browsed; a test that needs none unbinds it again. The helpers turn results into plain
// names and messages, so that order and content can be compared in one expectation.
class BrowserScript : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        m_pBrowser->BindWorld(m_pWorld);
    }

    // What a Browser operation threw, or "" when it threw nothing.
    template <class F>
    static std::string Refusal(F fn)
    {
        // Calls fn once. An exception of another type is not caught, so it fails the test instead
        // of passing for a refusal.
        try
        {
            fn();
        }
        catch (const XvxBrowser& x)
        {
            EXPECT_EQ(x.FileName().Latin1(), "Browser");
            return x.strDescription().Latin1();
        }
        return "";
    }
    static std::vector<std::string> NamesOf(const CvxContiguousArray<CvxEntityID>& aNodes)
    {
        std::vector<std::string> a;
        for (int32_t i = 0; i < aNodes.Count(); ++i)
        {
            // An ID that leads to no entity becomes "(none)", so a stale or foreign ID shows up in
            // the comparison and is not dereferenced.
            const CvxEntity* pEntity = aNodes.Data()[i].pEntity();
            a.push_back(pEntity != nullptr ? pEntity->strName().Latin1() : "(none)");
        }
        return a;
    }
    static std::vector<std::string> ChildNames(const CvxEntity* pParent)
    {
        std::vector<std::string> a;
        // Follows the order of the siblings, which is what the replaceWorld tests compare.
        CvxChildIterator<CvxEntity> children(pParent);
        for (CvxEntity* pChild = children.This(); pChild != nullptr; pChild = children.Next())
            a.push_back(pChild->strName().Latin1());
        return a;
    }
    // The ".wrl" files in the process's private folder.
    static int32_t cTemporaryFiles()
    {
        // Looks at the folder itself and not below it. Other files may be there already, so tests
        // compare the counts before and after and do not expect zero.
        int32_t c = 0;
        for (const auto& entry : std::filesystem::directory_iterator(CvxURL::strCacheFolder().UTF8()))
            c += entry.path().extension() == ".wrl" ? 1 : 0;
        return c;
    }
    static CvxContiguousArray<CvxString> Texts(std::initializer_list<const char*> texts)
    {
        CvxContiguousArray<CvxString> a;
        // Writing to the element at Count() makes the array one longer, which is how elements are
        // appended throughout these tests.
        for (const char* psz : texts)
            a[a.Count()] = CvxString::FromUTF8(psz);
        return a;
    }
    CvxEntity* NewEntity(CvxEntity* pParent, const char16_t* pszName)
    {
        return new CvxEntity(pParent, CvxString(pszName));
    }
};

TEST_F(BrowserScript, TheBrowserNamesItselfAndReadsItsSpeedAndFrameRate)
{
    EXPECT_EQ(m_pBrowser->getName(), CvxString(u"Quillomere Tembrax Universal"));
    EXPECT_EQ(m_pBrowser->getVersion(), CvxString(u"0.0.0.1"));
    m_pBrowser->SetCurrentViewSpeed(2.5f);
    EXPECT_EQ(m_pBrowser->getCurrentSpeed(), 2.5f);
    // The frame rate comes from the time between two updates: 1.5 - 1.0 is half a second, which
    // makes 2 frames per second.
    m_pBrowser->Update(1.0);
    m_pBrowser->Update(1.5);
    EXPECT_EQ(m_pBrowser->getCurrentFrameRate(), 2.0f);
    // There is nothing to read back; the call merely has to be accepted without throwing.
    m_pBrowser->setDescription(CvxString(u"ignored"));
}

TEST_F(BrowserScript, TheWorldsURLIsWhatItWasReadFromAndEmptyOtherwise)
{
    // The bound world has no file information yet, which gives an empty URL and not an error.
    // Having no world at all, further down, gives the same.
    EXPECT_EQ(m_pBrowser->getWorldURL().Length(), 0);
    m_pWorld->SetFileInfo(new CvxTestFileInfo(CvxString(u"http://example.org/world.wrl")));
    EXPECT_EQ(m_pBrowser->getWorldURL(), CvxString(u"http://example.org/world.wrl"));
    m_pBrowser->BindWorld(nullptr);
    EXPECT_EQ(m_pBrowser->getWorldURL().Length(), 0);
}

TEST_F(BrowserScript, AddRouteAndDeleteRouteRefuseEachBadEndWithItsMessageAndChangeNothing)
{
    // The two nodes offer an eventOut, an exposedField and an eventIn each, so that every kind can
    // be tried at the wrong end of a route.
    CvxAttrEventInfo* pSender = NewNode();
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pSender, u"fraction_changed");
    Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(pSender, u"translation");
    Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pSender, u"set_x");
    CvxAttrEventInfo* pTarget = NewNode();
    Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTarget, u"set_fraction");
    Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(pTarget, u"translation");
    Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pTarget, u"value");
    const CvxEntityID idSender = pSender->Entity()->EntityID();
    const CvxEntityID idTarget = pTarget->Entity()->EntityID();
    // An entity without event information: the node exists but has no events, which is a different
    // refusal from that of a missing node.
    const CvxEntityID idBare = (new CvxEntity(m_pWorld->pentRoot()))->EntityID();
    const CvxEntityID idMissing(m_pWorld->ID(), 99999);
    // A node of another world does exist, yet it must be refused as if it did not, because a route
    // stays within the browsing world.
    auto* pOther = new CvxWorld(CvxString(u"Other"));
    const CvxEntityID idOtherWorld = (new CvxEntity(pOther->pentRoot()))->EntityID();
    struct SvxCase
    {
        CvxEntityID idFrom;
        const char16_t* pszFrom;
        CvxEntityID idTo;
        const char16_t* pszTo;
        const char* pszMessage;
    };
    // Each case spoils one end and leaves the other valid, so the message can come from that end
    // alone. An exposedField named plainly, as "translation" is, is refused both as a source and
    // as a destination.
    const SvxCase cases[] = {
        {idMissing, u"fraction_changed", idTarget, u"set_fraction", "Route source node does not exist."},
        {idSender, u"fraction_changed", idMissing, u"set_fraction", "Route destination node does not exist."},
        {idSender, u"fraction_changed", idOtherWorld, u"set_fraction",
         "Route destination node does not exist."},
        {idBare, u"fraction_changed", idTarget, u"set_fraction", "Route source event does not exist."},
        {idSender, u"fraction_changed", idBare, u"set_fraction", "Route destination event does not exist."},
        {idSender, u"other", idTarget, u"set_fraction", "Route source is not an EventOut."},
        {idSender, u"translation", idTarget, u"set_fraction", "Route source is not an EventOut."},
        {idSender, u"set_x", idTarget, u"set_fraction", "Route source is not an EventOut."},
        {idSender, u"fraction_changed", idTarget, u"other", "Route destination is not an EventIn."},
        {idSender, u"fraction_changed", idTarget, u"translation", "Route destination is not an EventIn."},
        {idSender, u"fraction_changed", idTarget, u"value", "Route destination is not an EventIn."},
    };
    for (const SvxCase& c : cases)
    {
        SCOPED_TRACE(c.pszMessage);
        const CvxString strFrom(c.pszFrom);
        const CvxString strTo(c.pszTo);
        EXPECT_EQ(Refusal([&] { m_pBrowser->addRoute(c.idFrom, strFrom, c.idTo, strTo); }), c.pszMessage);
        // No such route was ever made, but deleteRoute gives the same message as addRoute: the
        // ends are checked before any route is looked for.
        EXPECT_EQ(Refusal([&] { m_pBrowser->deleteRoute(c.idFrom, strFrom, c.idTo, strTo); }), c.pszMessage);
    }
    // A route takes effect at an update, as the next test shows. Without this call, a count of 0
    // could simply mean that the route was still waiting.
    m_pBrowser->Update(1.0);
    EXPECT_EQ(pOut->cRoutes(), 0);
    CvxWorld::Delete(pOther);
}

TEST_F(BrowserScript, AnEventOutAndAnEventInAreFoundByTheirShortNamesToo)
{
    CvxAttrEventInfo* pSender = NewNode();
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pSender, u"fraction_changed");
    CvxAttrEventInfo* pTarget = NewNode();
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTarget, u"set_fraction");
    // The same short name works at both ends: "fraction" is found as "fraction_changed" on the
    // sender and as "set_fraction" on the target.
    m_pBrowser->addRoute(pSender->Entity()->EntityID(), CvxString(u"fraction"), pTarget->Entity()->EntityID(),
                         CvxString(u"fraction"));
    m_pBrowser->Update(1.0);
    ASSERT_EQ(pOut->cRoutes(), 1);
    EXPECT_EQ(pOut->Route(0).EntityID(), pTarget->Entity()->ID());
    // The route stores the ID of the event that was found, so the short name leaves no trace in
    // it.
    EXPECT_EQ(pOut->Route(0).PublicID(), pIn->PublicID());
}

TEST_F(BrowserScript, EachCreateVRMLFromStringReturnsTheTopNodesItReadAndLeavesNoFile)
{
    const int32_t cFilesBefore = cTemporaryFiles();
    // The caller owns the returned array. The accented letter takes two bytes in UTF-8 but is the
    // single byte e9 in the Latin-1 names compared below, so a mix-up of encodings would change
    // the name.
    std::unique_ptr<CvxObjectDynArray<CvxEntityID>> pFirst(
        m_pBrowser->createVRMLFromString(CvxString(u"alpha\nb\u00e9ta")));
    // The nodes of the first call are still in the world at this point, but the result must hold
    // those of this call alone.
    std::unique_ptr<CvxObjectDynArray<CvxEntityID>> pSecond(
        m_pBrowser->createVRMLFromString(CvxString(u"gamma")));
    // The text is written as UTF-8, as its header says.
    EXPECT_EQ(NamesOf(*pFirst), (std::vector<std::string>{"alpha", "b\xe9ta"}));
    EXPECT_EQ(NamesOf(*pSecond), (std::vector<std::string>{"gamma"}));
    for (int32_t i = 0; i < pFirst->Count(); ++i)
        EXPECT_EQ(pFirst->Data()[i].WorldID(), m_pWorld->ID());
    EXPECT_NE(m_pWorld->pentRoot(CvxString(u"VRML_LOADED_SCENE_ROOT")), nullptr);
    // The text was read from a file of the process's own, which only its owner could read and write.
    const std::filesystem::path read(CvxTestVRMLReader::s_strLastFile);
    EXPECT_EQ(read.parent_path(), std::filesystem::path(CvxURL::strCacheFolder().UTF8()));
    EXPECT_EQ(read.extension(), ".wrl");
    // The reader noted the permissions while it had the file open to it; by now the file is gone.
    // The match is exact, so an additional right for group or others would fail.
    EXPECT_EQ(CvxTestVRMLReader::s_lastPermissions,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(std::filesystem::exists(read));
    EXPECT_EQ(cTemporaryFiles(), cFilesBefore);
}

TEST_F(BrowserScript, TextTheReaderRefusesIsReportedAndItsFileRemovedToo)
{
    const int32_t cFilesBefore = cTemporaryFiles();
    // The delete is for the case where no exception comes and an array is returned. The reader's
    // own message is passed on behind the name of the operation.
    EXPECT_EQ(Refusal([&] { delete m_pBrowser->createVRMLFromString(CvxString(u"alpha broken")); }),
              "Browser.createVRMLFromString: Unknown token 'broken'.");
    // The temporary file has to go on the way out through the exception as well as after success.
    EXPECT_EQ(cTemporaryFiles(), cFilesBefore);
}

TEST_F(BrowserScript, OperationsOnTheBrowsingWorldRefuseToWorkWithoutOne)
{
    // Undoes the binding made in SetUp.
    m_pBrowser->BindWorld(nullptr);
    const CvxContiguousArray<CvxEntityID> aNone;
    EXPECT_EQ(Refusal([&] { m_pBrowser->replaceWorld(aNone); }), "Browser.replaceWorld: no world is bound.");
    EXPECT_EQ(Refusal([&] { delete m_pBrowser->createVRMLFromString(CvxString(u"alpha")); }),
              "Browser.createVRMLFromString: no world is bound.");
    // The destination ID is null as well, but the missing world is what gets reported, so the
    // world is checked first.
    EXPECT_EQ(
        Refusal([&] { m_pBrowser->createVRMLFromURL(Texts({"a.wrl"}), CvxEntityID(), CvxString(u"value")); }),
        "Browser.createVRMLFromURL: no world is bound.");
}

// Adds a target node that receives loaded nodes through its eventIn "value". Load starts the
// operation and Sent reads back what the event holds, so a test can tell "nothing was sent" from
// "these nodes were sent".
class BrowserFromURL : public BrowserScript
{
protected:
    void SetUp() override
    {
        BrowserScript::SetUp();
        m_pTarget = NewNode();
        m_pNodes = Add<CvxVRMLEventIn<CvxVRMLMFValue<SvxVRMLSFNode>>>(m_pTarget, u"value");
        // An event of the wrong type, reached below by its short name "x", for the refusal of
        // destinations that do not take nodes.
        Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTarget, u"set_x");
    }
    std::vector<std::string> Sent() const
    {
        // Starts without a value. If the event has none to give, pObject() remains null and the
        // result is an empty list.
        CvxVRMLMFValue<SvxVRMLSFNode> nodes(kVRMLNoValue);
        m_pNodes->GetValue(&nodes, 4);
        return nodes.pObject() != nullptr ? NamesOf(*nodes.pObject()) : std::vector<std::string>{};
    }
    void Load(std::initializer_list<const char*> urls)
    {
        m_pBrowser->createVRMLFromURL(Texts(urls), m_pTarget->Entity()->EntityID(), CvxString(u"value"));
    }

    CvxTempFolder m_folder{"browser-url"};
    CvxAttrEventInfo* m_pTarget = nullptr;
    // Belongs to the target node; the fixture just keeps a pointer to read it by.
    CvxVRMLEvent* m_pNodes = nullptr;
};

TEST_F(BrowserFromURL, TheFirstURLThatReadsSendsItsNodesOnceTheOthersAreSkipped)
{
    const std::string strBroken = m_folder.Write("broken.wrl", "#VRML V2.0 utf8\nbroken\n");
    const std::string strText = m_folder.Write("notes.txt", "#VRML V2.0 utf8\nnotes\n");
    const std::string strGood = m_folder.Write("good.wrl", "#VRML V2.0 utf8\ndelta epsilon\n");
    const std::string strLater = m_folder.Write("later.wrl", "#VRML V2.0 utf8\nzeta\n");
    // The URLs are tried from left to right: an empty one, a missing file, one the reader refuses,
    // one without the ".wrl" ending, then good.wrl, which succeeds. The temporary string for
    // missing.wrl lives until the call returns, so its pointer stays valid.
    Load({"", m_folder.File("missing.wrl").c_str(), strBroken.c_str(), strText.c_str(), strGood.c_str(),
          strLater.c_str()});
    EXPECT_EQ(Sent(), (std::vector<std::string>{"delta", "epsilon"}));
    // Sent through the queue, at the system's time.
    EXPECT_GT(m_pNodes->LastTime(), 1.0e9);
    // later.wrl is readable too, so the absence of its node shows that the search ended at the
    // first success.
    EXPECT_EQ(m_pWorld->FindEntity(CvxString(u"zeta")), nullptr);
}

TEST_F(BrowserFromURL, ARelativeURLIsReadFromBesideTheBrowsingWorld)
{
    m_folder.Write("inline.wrl", "#VRML V2.0 utf8\neta\n");
    // main.wrl is never written: its name alone supplies the folder against which "inline.wrl" is
    // resolved.
    m_pWorld->SetFileInfo(new CvxTestFileInfo(CvxString::FromUTF8(m_folder.File("main.wrl"))));
    Load({"inline.wrl"});
    EXPECT_EQ(Sent(), (std::vector<std::string>{"eta"}));
}

TEST_F(BrowserFromURL, NoReadableURLAndEveryBadDestinationAreRefused)
{
    // An empty list and a list in which every URL fails lead to the same message.
    EXPECT_EQ(Refusal([&] { Load({}); }), "Browser.createVRMLFromURL failed to load correctly.");
    EXPECT_EQ(Refusal([&] { Load({m_folder.File("missing.wrl").c_str()}); }),
              "Browser.createVRMLFromURL failed to load correctly.");
    EXPECT_TRUE(Sent().empty());
    const std::string strGood = m_folder.Write("good.wrl", "#VRML V2.0 utf8\ntheta\n");
    const CvxContiguousArray<CvxString> aGood = Texts({strGood.c_str()});
    struct SvxCase
    {
        CvxEntityID idNode;
        const char16_t* pszEvent;
        const char* pszMessage;
    };
    // An unknown node, a node without events, an event of the wrong type and a name that matches
    // no event. The last two share one message.
    const SvxCase cases[] = {
        {CvxEntityID(m_pWorld->ID(), 99999), u"value", "Destination node does not exist."},
        {(new CvxEntity(m_pWorld->pentRoot()))->EntityID(), u"value", "Destination event does not exist."},
        {m_pTarget->Entity()->EntityID(), u"x",
         "Destination is not an eventIn MFNode or exposedField MFNode."},
        {m_pTarget->Entity()->EntityID(), u"other",
         "Destination is not an eventIn MFNode or exposedField MFNode."},
    };
    for (const SvxCase& c : cases)
        EXPECT_EQ(Refusal([&] { m_pBrowser->createVRMLFromURL(aGood, c.idNode, CvxString(c.pszEvent)); }),
                  c.pszMessage);
    // The URL was readable in every case, so the missing "theta" shows that the destination is
    // checked before anything is loaded.
    EXPECT_EQ(m_pWorld->FindEntity(CvxString(u"theta")), nullptr);
}

TEST_F(BrowserScript, ReplaceWorldPutsTheGivenNodesInOrderAndTheOldSceneAside)
{
    CvxEntity* pScene = m_pWorld->pentCreateSceneRoot();
    NewEntity(pScene, u"old1");
    NewEntity(pScene, u"old2");
    // The new nodes start below a root of their own, so they have to be moved and not just
    // reordered.
    CvxEntity* pSpare = m_pWorld->pentCreateRoot(CvxString(u"SPARE"));
    CvxEntity* pNew1 = NewEntity(pSpare, u"new1");
    CvxEntity* pNew2 = NewEntity(pSpare, u"new2");
    auto* pOther = new CvxWorld(CvxString(u"Other"));
    CvxEntity* pForeign = NewEntity(pOther->pentRoot(), u"foreign");
    CvxContiguousArray<CvxEntityID> aNodes;
    // The list also holds a node of another world and the scene's root itself. Neither can be put
    // below the scene's root, and both must be passed over without disturbing the order of the
    // others.
    for (CvxEntity* p : {pNew1, pForeign, pNew2, pScene})
        aNodes[aNodes.Count()] = p->EntityID();
    m_pBrowser->replaceWorld(aNodes);
    EXPECT_EQ(ChildNames(pScene), (std::vector<std::string>{"new1", "new2"}));
    // Empty because the nodes were moved; copies would have left the originals here.
    EXPECT_TRUE(ChildNames(pSpare).empty());
    // The old nodes are kept, not deleted, and end up in reverse order: old2 before old1. The new
    // ones above keep the order of the list.
    EXPECT_EQ(ChildNames(m_pWorld->pentRoot(CvxString(u"VRML_ORPHANS_ROOT"))),
              (std::vector<std::string>{"old2", "old1"}));
    EXPECT_EQ(pForeign->Parent(), pOther->pentRoot());
    CvxWorld::Delete(pOther);
}

TEST_F(BrowserScript, ReplaceWorldMakesTheScenesRootWhenThereIsNone)
{
    // The node hangs directly below the world's root and no scene root has been created, so
    // replaceWorld has to make one.
    CvxEntity* pNode = NewEntity(m_pWorld->pentRoot(), u"lonely");
    CvxContiguousArray<CvxEntityID> aNodes;
    aNodes[0] = pNode->EntityID();
    m_pBrowser->replaceWorld(aNodes);
    EXPECT_EQ(ChildNames(m_pWorld->pentSceneRoot()), (std::vector<std::string>{"lonely"}));
    // With no old scene there is nothing to put aside, and the root for orphans is not created
    // needlessly.
    EXPECT_EQ(m_pWorld->pentRoot(CvxString(u"VRML_ORPHANS_ROOT")), nullptr);
}

// The host's side of "POI/BootStrap/LinkTo": what it was handed.
struct SvxLinkHost
{
    // Writes both strings into one line, so an empty target shows as nothing after the bar. The
    // host's answer ends the search for further handlers.
    EvxFunctor Answer(CvxString& strURL, CvxString& strTarget)
    {
        astrLinks.push_back(strURL.UTF8() + " | " + strTarget.UTF8());
        return evxFunctorStop;
    }
    std::vector<std::string> astrLinks;
};

TEST_F(BrowserScript, LoadURLHandsTheHostOnlyWebPagesAndFilesWithTheFirstParameter)
{
    const CvxContiguousArray<CvxString> aNone;
    // As long as nobody has set up the link point, even an acceptable URL is refused, with a
    // message of its own.
    EXPECT_EQ(Refusal([&] { m_pBrowser->loadURL(Texts({"http://example.org/"}), aNone); }),
              "Browser.loadURL is not implemented.");
    // From here on there is a host. The functor is declared after the point and the host, so it is
    // destroyed before both.
    BootStrap::CvxLinkToPoint point{CvxString(BootStrap::kLinkTo)};
    SvxLinkHost host;
    CvxFunctorMember<SvxLinkHost, CvxString, CvxString> handler(&point, &host, &SvxLinkHost::Answer);
    // Just the first URL and the first parameter are handed on; "second.wrl" and "x" do not appear
    // in the host's list.
    m_pBrowser->loadURL(Texts({"http://example.org/a.wrl", "second.wrl"}), Texts({"target=_top", "x"}));
    // The scheme is recognised in capitals too, and the URL reaches the host unchanged.
    m_pBrowser->loadURL(Texts({"HTTPS://example.org/b.wrl"}), aNone);
    m_pBrowser->loadURL(Texts({"file:///tmp/c.wrl"}), aNone);
    m_pBrowser->loadURL(Texts({"d.wrl#Entry"}), aNone);
    // An empty list is not an error: the host is called with two empty strings, which gives the
    // line " | ".
    m_pBrowser->loadURL(aNone, aNone);
    for (const char* pszRefused :
         {"javascript:alert(1)", "mailto:someone@example.org", "ftp://example.org/e.wrl", "vrmlscript:foo()"})
        EXPECT_EQ(Refusal([&] { m_pBrowser->loadURL(Texts({pszRefused}), aNone); }),
                  "Browser.loadURL only opens http, https, file and relative URLs.")
            << pszRefused;
    // Five lines for the five accepted calls. The four refused URLs must be missing here, which
    // shows that they threw before the host was asked.
    EXPECT_EQ(host.astrLinks, (std::vector<std::string>{"http://example.org/a.wrl | target=_top",
                                                        "HTTPS://example.org/b.wrl | ",
                                                        "file:///tmp/c.wrl | ", "d.wrl#Entry | ", " | "}));
}

} // namespace
} // namespace Quillomere::Test
