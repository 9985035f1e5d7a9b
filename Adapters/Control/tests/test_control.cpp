// The control in the test container against the fake player: its persistence, the launch and the events
// that follow it, a World change, the methods and what they send, the colour set, the downloads with their
// texts, and the stop.
#include "Control/tests/testcontainer.h"

#include "Protocol/protocol.h"
#include "Shared/fakeplayer/fakecommands.h"

#include <sstream>

using namespace Quillomere;
using namespace Quillomere::Testing;

namespace
{
const std::string kWorldBytes = "KVW world bytes of a test";

// A container whose control has launched the fake player with a local world file and seen it ready.
void LaunchLocal(ZemTestContainer& c, const std::string& strName = "castle")
{
    const std::string strPath = c.WriteFile(strName, kWorldBytes);
    c.LoadParams({{"SRC", strPath}});
    ASSERT_TRUE(c.pCtrl->OnActivateInPlace());
    ASSERT_TRUE(c.PumpUntilReady()) << "no PlayerReady";
}

std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

TEST(ZemPersistence, ParamsChooseTheWorldAndBar)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> aParams;
        std::u16string strWorld;
    };
    const Case aCases[] = {
        {{{"SRC", "a.kvw"}}, u"a.kvw"},
        {{{"World", "b.kvw"}}, u"b.kvw"},
        {{{"world", "b.kvw"}, {"src", "a.kvw"}}, u"a.kvw"}, // names in any case; SRC wins
        {{{"SRC", ""}, {"World", "b.kvw"}}, u"b.kvw"},
        {{}, u""},
    };
    for (const Case& t : aCases)
    {
        ZemTestContainer c;
        c.LoadParams(t.aParams);
        EXPECT_EQ(c.Get(evxTxWorld).AsString(), t.strWorld);
        EXPECT_EQ(c.Get(evxTxSRC).AsString(), t.strWorld);
    }

    ZemTestContainer c;
    const double dDefaultHue = c.Get(evxTxBarBackgroundHue).AsDouble();
    c.LoadParams({{"HideFrame", "1"},
                  {"HideMovementBar", "true"},
                  {"BarSize", "3"},
                  {"BarForegroundHue", "12.5"},
                  {"BarBackgroundSat", "not a number"}});
    EXPECT_TRUE(c.Get(evxTxHideFrame).AsBool());
    EXPECT_TRUE(c.Get(evxTxHideMovementBar).AsBool());
    EXPECT_EQ(c.Get(evxTxBarSize).AsShort(), 3);
    EXPECT_EQ(c.Get(evxTxBarForegroundHue).AsDouble(), 12.5);
    EXPECT_EQ(c.Get(evxTxBarBackgroundHue).AsDouble(), dDefaultHue); // absent: the value it had
    EXPECT_EQ(c.Get(evxTxBarBackgroundSat).AsDouble(), 0.0);         // unreadable: the default

    // Saving writes every property in order; loading the result gives the same values.
    c.Put(evxTxBarBackgroundVal, CvxVariant::Double(0.1));
    CvxPropertyBag bag;
    c.pCtrl->DoPropExchange(bag, false);
    std::vector<std::string> aNames;
    for (const auto& [n, v] : bag.Values())
        aNames.push_back(n);
    EXPECT_EQ(aNames, (std::vector<std::string>{"SRC", "World", "HideFrame", "HideMovementBar", "BarSize",
                                                "BarBackgroundHue", "BarBackgroundSat", "BarBackgroundVal",
                                                "BarForegroundHue", "BarForegroundSat", "BarForegroundVal"}));
    ZemTestContainer d;
    d.pCtrl->DoPropExchange(bag, true);
    EXPECT_EQ(d.Get(evxTxBarBackgroundVal).AsDouble(), 0.1);
    EXPECT_EQ(d.Get(evxTxBarSize).AsShort(), 3);
}

TEST(ZemLaunch, ReadyStateThenBeforeFirstFrameAndTheWorldNamed)
{
    ZemTestContainer c;
    EXPECT_EQ(c.Get(evxTxReadyState).AsLong(), 1);
    LaunchLocal(c, "castle");
    EXPECT_EQ(c.Get(evxTxReadyState).AsLong(), 4);
    ASSERT_GE(c.aEvents.size(), 2u);
    EXPECT_EQ(c.aEvents[0].iDispId, evxTxEvReadyStateChange);
    EXPECT_EQ(c.aEvents[0].aArgs, std::vector<CvxVariant>{CvxVariant::Long(4)});
    EXPECT_EQ(c.aEvents[1].iDispId, evxTxEvBeforeFirstFrame);

    // The control's command line; the world came from a local file without an extension.
    ASSERT_TRUE(c.PumpUntil([&] { return c.Logged("msg 401 0 0"); })) << "no FollowAdapterWindow";
    const auto aArgv = c.Argv();
    ASSERT_EQ(aArgv.size(), 11u);
    EXPECT_EQ(aArgv[0], "/plugin:" + std::to_string(c.pCtrl->AdapterWindow()));
    EXPECT_EQ(aArgv[8], "/BackgroundPalette");
    EXPECT_EQ(aArgv[9], "/idle");
    EXPECT_EQ(std::filesystem::path(aArgv[10]).filename(), "qzv0.zem");
    EXPECT_EQ(ReadFile(aArgv[10]), kWorldBytes);
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(aArgv[10]).parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    const std::string strWorld = c.Dir() + "/castle";
    bool bWorldName = false, bLinkBase = false;
    for (const auto& str : c.Log())
    {
        bWorldName = bWorldName || (str.rfind("msg 41f 0 ", 0) == 0 && str.ends_with(" text=" + strWorld));
        bLinkBase = bLinkBase || (str.rfind("msg 411 0 ", 0) == 0 && str.ends_with(" text=" + c.Dir()));
    }
    EXPECT_TRUE(bWorldName);
    EXPECT_TRUE(bLinkBase);
    EXPECT_GT(c.cViewChanges, 0);

    // Painting while the player runs only asks it to repaint.
    CvxCanvas canvas;
    canvas.Resize(400, 400);
    EXPECT_FALSE(c.pCtrl->OnDraw(canvas, canvas.Bounds()).fDrawn);
    EXPECT_TRUE(c.PumpUntil([&] { return c.Logged("msg 400 0 0"); }));

    // Hiding stops the player: ready state 1, AfterLastFrame; the world file stays until the control goes.
    c.pCtrl->OnHide();
    EXPECT_TRUE(c.Logged("close"));
    EXPECT_EQ(c.Get(evxTxReadyState).AsLong(), 1);
    EXPECT_EQ(c.EventIds(), (std::vector<int32_t>{evxTxEvReadyStateChange, evxTxEvBeforeFirstFrame,
                                                  evxTxEvReadyStateChange, evxTxEvAfterLastFrame}));
    EXPECT_TRUE(std::filesystem::exists(aArgv[10]));
    // A download that completed is no failed one.
    CvxCanvas stopped;
    stopped.Resize(400, 400);
    EXPECT_EQ(c.pCtrl->OnDraw(stopped, stopped.Bounds()).strText.rfind("Error", 0), std::string::npos);
    c.pCtrl.reset();
    EXPECT_FALSE(std::filesystem::exists(aArgv[10]));
}

TEST(ZemLaunch, WorldChangeStopsAndRestartsThePlayer)
{
    ZemTestContainer c;
    LaunchLocal(c, "first.kvw");
    const int32_t pidFirst = c.pCtrl->PlayerPid();
    const std::string strSecond = c.WriteFile("second.jkw", "second world");
    c.aEvents.clear();
    c.Put(evxTxSRC, CvxVariant::String(std::u16string(strSecond.begin(), strSecond.end())));
    EXPECT_TRUE(c.Logged("close"));
    EXPECT_EQ(c.Get(evxTxWorld).AsString(), std::u16string(strSecond.begin(), strSecond.end()));
    ASSERT_TRUE(c.PumpUntilReady());
    EXPECT_NE(c.pCtrl->PlayerPid(), pidFirst);
    EXPECT_EQ(c.EventIds(), (std::vector<int32_t>{evxTxEvReadyStateChange, evxTxEvAfterLastFrame,
                                                  evxTxEvReadyStateChange, evxTxEvBeforeFirstFrame}));
    const auto aArgv = c.Argv();
    EXPECT_TRUE(aArgv.back().ends_with(".jkw")) << aArgv.back();
}

TEST(ZemLaunch, EmptyWorldStartsThePlayerWithoutOneAndDesignModeIsReadyAtOnce)
{
    {
        ZemTestContainer c;
        ASSERT_TRUE(c.pCtrl->OnActivateInPlace());
        ASSERT_TRUE(c.PumpUntilReady());
        EXPECT_EQ(c.Argv().back(), "");
    }
    {
        ZemTestContainer c;
        c.bUserMode = false;
        c.LoadParams({{"SRC", "never.kvw"}});
        ASSERT_TRUE(c.pCtrl->OnActivateInPlace());
        EXPECT_EQ(c.Get(evxTxReadyState).AsLong(), 4);
        EXPECT_EQ(c.EventIds(), std::vector<int32_t>{evxTxEvReadyStateChange});
        EXPECT_FALSE(c.pCtrl->PlayerStarted());
    }
}

TEST(ZemMethods, SendWhatThePlayerExpects)
{
    ZemTestContainer c;
    // Before the player is there the methods send nothing and the getters answer 0 or nothing.
    EXPECT_EQ(c.Call(evxTxGetCounter, {CvxVariant::Short(2)}).AsLong(), 0);
    EXPECT_EQ(c.Call(evxTxGetStringProperty, {CvxVariant::String(u"door"), CvxVariant::String(u"state")})
                  .AsString(),
              u"");
    int32_t aVersion[3] = {};
    c.Call(evxTxGetVersion, {CvxVariant::LongRef(&aVersion[0]), CvxVariant::LongRef(&aVersion[1]),
                             CvxVariant::LongRef(&aVersion[2])});
    EXPECT_EQ(std::vector<int32_t>(aVersion, aVersion + 3), (std::vector<int32_t>{5, 51, 4076}));
    EXPECT_FALSE(c.pCtrl->OnGetColorSet());

    LaunchLocal(c);
    struct Case
    {
        int32_t iDispId;
        std::vector<CvxVariant> aArgs;
        std::string strLogged;
    };
    const Case aCases[] = {
        {evxTxSetMarker, {CvxVariant::Short(3), CvxVariant::Short(-1)}, "msg 407 3 4294967295"},
        {evxTxModMarker, {CvxVariant::Short(-2), CvxVariant::Short(5)}, "msg 408 4294967294 5"},
        {evxTxSetViewpoint, {CvxVariant::Short(2)}, "msg 40a 2 0"},
        {evxTxDeleteEntity, {CvxVariant::Long(77)}, "msg 416 0 77"},
        {evxTxSetEntityShowState, {CvxVariant::Long(77), CvxVariant::Bool(true)}, "msg 417 1 77"},
        {evxTxEnableOnViewpointMove, {CvxVariant::Bool(true)}, "msg 413 1 0"},
        {evxTxEnableOnActivateEntity, {CvxVariant::Short(-1)}, "msg 412 0 4294967295"},
        {evxTxDoEntityGesture, {CvxVariant::Long(5), CvxVariant::Long(9)}, "msg 420 5 9"},
        {evxTxEnableGetMovementValues, {CvxVariant::Bool(true)}, "msg 42a 1 0"},
        {evxTxEnableMouse, {CvxVariant::Bool(false)}, "msg 42b 0 0"},
        {evxTxSetEntityPosition,
         {CvxVariant::Long(7), CvxVariant::Long(1), CvxVariant::Long(-1), CvxVariant::Long(2),
          CvxVariant::Float(0), CvxVariant::Float(0), CvxVariant::Float(0)},
         "copy 2 07 00 00 00 01 00 00 00 ff ff ff ff 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {evxTxSetViewpointPosition,
         {CvxVariant::Long(1), CvxVariant::Long(2), CvxVariant::Long(3), CvxVariant::Float(0),
          CvxVariant::Float(1), CvxVariant::Float(0)},
         "copy 4 01 00 00 00 02 00 00 00 03 00 00 00 00 00 00 00 00 00 80 3f 00 00 00 00"},
    };
    for (const Case& t : aCases)
    {
        c.Call(t.iDispId, t.aArgs);
        EXPECT_TRUE(c.Logged(t.strLogged)) << t.strLogged;
    }

    // Counters live in the player: what one call changes the next reads back.
    c.Call(evxTxSetCounter, {CvxVariant::Short(2), CvxVariant::Long(40)});
    c.Call(evxTxModCounter, {CvxVariant::Short(2), CvxVariant::Long(2)});
    EXPECT_EQ(c.Call(evxTxGetCounter, {CvxVariant::Short(2)}).AsLong(), 42);

    // Names travel as atoms that are gone once the call returns; the answer's atom is read and deleted.
    Quillomere::CvxSharedAtomTable atoms("atoms-zemtest-" + std::to_string(getpid()));
    const uint32_t cAtoms = atoms.AtomCount();
    EXPECT_EQ(c.Call(evxTxGetStringProperty, {CvxVariant::String(u"door"), CvxVariant::String(u"state")})
                  .AsString(),
              u"door.state");
    c.Call(evxTxSetStringProperty,
           {CvxVariant::String(u"door"), CvxVariant::String(u"state"), CvxVariant::String(u"open")});
    c.Call(evxTxSetTrigger, {CvxVariant::String(u"bell"), CvxVariant::Short(1)});
    EXPECT_EQ(atoms.AtomCount(), cAtoms);

    int32_t aPos[3] = {9, 9, 9};
    float aRot[3] = {9, 9, 9};
    const auto getPosition = [&](int32_t hEntity)
    {
        c.Call(evxTxGetEntityPosition,
               {CvxVariant::Long(hEntity), CvxVariant::LongRef(&aPos[0]), CvxVariant::LongRef(&aPos[1]),
                CvxVariant::LongRef(&aPos[2]), CvxVariant::FloatRef(&aRot[0]), CvxVariant::FloatRef(&aRot[1]),
                CvxVariant::FloatRef(&aRot[2])});
    };
    getPosition(7);
    EXPECT_EQ(std::vector<int32_t>(aPos, aPos + 3), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(aRot[1], 90.0f);
    c.Call(evxTxGetVersion, {CvxVariant::LongRef(&aVersion[0]), CvxVariant::LongRef(&aVersion[1]),
                             CvxVariant::LongRef(&aVersion[2])});
    EXPECT_EQ(aVersion[2], 4076);

    // The colour set comes through the 1028-byte mapping named by the frame window.
    const auto palette = c.pCtrl->OnGetColorSet();
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->size(), 1028u);
    EXPECT_EQ((*palette)[0] | (*palette)[1] << 8, 0x300);
    EXPECT_EQ((*palette)[2] | (*palette)[3] << 8, 256);
    EXPECT_EQ((*palette)[4 + 4 * 10], 10);
    EXPECT_EQ((*palette)[5 + 4 * 10], 245);
    CvxNamedMapping gone;
    EXPECT_FALSE(gone.Open(ColourSetMappingName(c.pCtrl->FrameWindow()), 1));
}

TEST(ZemMethods, WrongArgumentsAreRefusedBeforeAnythingIsSent)
{
    ZemTestContainer c;
    CvxVariant result;
    EXPECT_EQ(c.pCtrl->Invoke(evxTxSetMarker, std::vector<CvxVariant>{CvxVariant::Short(1)}, &result),
              evxDispBadParamCount);
    EXPECT_EQ(c.pCtrl->Invoke(
                  evxTxGetVersion,
                  std::vector<CvxVariant>{CvxVariant::Long(1), CvxVariant::Long(2), CvxVariant::Long(3)},
                  &result),
              evxDispTypeMismatch);
    EXPECT_EQ(c.pCtrl->Invoke(evxTxSetCounter,
                              std::vector<CvxVariant>{CvxVariant::Long(70000), CvxVariant::Long(1)}, &result),
              evxDispOverflow);
    EXPECT_EQ(c.pCtrl->GetIDsOfNames(u"setmarker"), evxTxSetMarker);
    EXPECT_EQ(c.pCtrl->GetIDsOfNames(u"GetEntityPosition"), evxTxGetEntityPosition);
}

TEST(ZemPlayerMessages, EventsFromThePlayer)
{
    ZemTestContainer c;
    LaunchLocal(c);
    c.aEvents.clear();
    // The fake player sends StatusText and GetMovementValues on the test's command.
    c.onEvent = [](int32_t iDispId, std::span<const CvxVariant> aArgs)
    {
        if (iDispId == evxTxEvGetMovementValues)
            for (size_t i = 0; i < aArgs.size(); ++i)
                *aArgs[i].AsShortRef() = static_cast<int16_t>(i == 5 ? -1 : i + 1);
    };
    const uint32_t hwndFrame = c.pCtrl->FrameWindow();
    c.Net().Post(hwndFrame, kFakeSendStatus, 0, 0);
    ASSERT_TRUE(c.PumpUntil([&] { return c.Logged("status-sent"); }));
    EXPECT_EQ(c.aStatus, std::vector<std::string>{"Hello from the player"});
    c.Net().Post(hwndFrame, kFakeMovement, 0, 0);
    ASSERT_TRUE(c.PumpUntil([&] { return c.Logged("movement-done"); }));
    EXPECT_TRUE(c.Logged("copy 6 01 00 02 00 03 00 04 00 05 00 ff ff"));

    // What arrives at the adapter window becomes events with the values the table gives.
    const auto viewpoint = EncodeViewpointRecord({1, 2, 3, 0.0f, 45.0f, 0.0f});
    EXPECT_EQ(c.Net().SendCopyData(c.pCtrl->AdapterWindow(), c.pCtrl->AdapterWindow(),
                                   CopyKind::kViewpointMove, viewpoint.data(),
                                   static_cast<uint32_t>(viewpoint.size())),
              1u);
    EXPECT_EQ(c.Net().SendCopyData(c.pCtrl->AdapterWindow(), c.pCtrl->AdapterWindow(),
                                   CopyKind::kViewpointMove, viewpoint.data(), 10),
              0u); // a short record is refused
    c.Net().Send(c.pCtrl->AdapterWindow(), ToAdapter::kActivateEntity, 0x10002, 33);
    c.Net().Send(c.pCtrl->AdapterWindow(), AddInToAdapter::kRXLEvent, 5, 0xFFFFFFFF);
    c.Net().Send(c.pCtrl->AdapterWindow(), ToAdapter::kMouseEnter, 0, 0);
    c.Net().Send(c.pCtrl->AdapterWindow(), ToAdapter::kCreateEntityComplete, 1, 33);
    ASSERT_EQ(c.aEvents.size(), 6u);
    EXPECT_EQ(c.aEvents[0].iDispId, evxTxEvGetMovementValues);
    EXPECT_EQ(c.aEvents[1].iDispId, evxTxEvViewpointMove);
    EXPECT_EQ(c.aEvents[1].aArgs[4], CvxVariant::Float(45.0f));
    EXPECT_EQ(c.aEvents[2].aArgs, (std::vector<CvxVariant>{CvxVariant::Long(33), CvxVariant::Short(2)}));
    EXPECT_EQ(c.aEvents[3].aArgs, (std::vector<CvxVariant>{CvxVariant::Long(5), CvxVariant::Long(-1)}));
    EXPECT_EQ(c.aEvents[4].iDispId, evxTxEvMouseEnter);
    EXPECT_EQ(c.aEvents[5].aArgs, (std::vector<CvxVariant>{CvxVariant::Long(33), CvxVariant::Long(1)}));

    // The video-memory warning: the cannot-launch text and the message box.
    c.Net().Send(c.pCtrl->AdapterWindow(), AddInToAdapter::kVideoMemoryWarning, 0, 0);
    ASSERT_EQ(c.aMessageBoxes.size(), 1u);
    EXPECT_EQ(c.aMessageBoxes[0].first, kVideoMemoryWarningText);
    EXPECT_EQ(c.aMessageBoxes[0].second, "Quillomere Tembrax");
}

TEST(ZemEntities, FetchedFileGoesToThePlayerAndAFailedOneIsReported)
{
    ZemTestContainer c;
    LaunchLocal(c);
    Quillomere::CvxSharedAtomTable atoms("atoms-zemtest-" + std::to_string(getpid()));
    const std::string strEntity = c.WriteFile("chair.kpc", "chair bytes");
    const uint16_t atomUrl = atoms.AddAtom(strEntity);
    const uint32_t hwndFrame = c.pCtrl->FrameWindow();
    c.Net().Post(hwndFrame, kFakeFetchEntity, 41, atomUrl);
    ASSERT_TRUE(c.PumpUntil(
        [&]
        {
            for (const auto& str : c.Log())
                if (str.rfind("msg 415 ", 0) == 0)
                    return true;
            return false;
        }));
    std::string strFile;
    for (const auto& str : c.Log())
        if (str.rfind("msg 415 ", 0) == 0)
            strFile = str.substr(str.find("text=") + 5);
    EXPECT_TRUE(strFile.ends_with(".kpc"));
    EXPECT_EQ(ReadFile(strFile), "chair bytes");

    // An entity that cannot be read fails with code 2.
    const uint16_t atomMissing = atoms.AddAtom(c.Dir() + "/missing.kpc");
    c.Net().Post(hwndFrame, kFakeFetchEntity, 42, atomMissing);
    ASSERT_TRUE(c.PumpUntil([&] { return c.Logged("msg 41c 2 42"); }));
    // The player's release of an id the control never gave is refused quietly.
    c.Net().Post(hwndFrame, kFakeRelease, 0, 999);
    ASSERT_TRUE(c.PumpUntil([&] { return c.Logged("release-posted"); }));
    atoms.DeleteAtom(atomUrl);
    atoms.DeleteAtom(atomMissing);
}

TEST(ZemDownload, ProgressAndFailureTexts)
{
    ZemTestContainer c;
    CvxScriptedBindHost bind;
    c.pBindHost = &bind;
    c.LoadParams({{"SRC", "http://example.org/x"}});
    ASSERT_TRUE(c.pCtrl->OnActivateInPlace());
    ASSERT_EQ(bind.aUrls, std::vector<std::string>{"http://example.org/x"});
    ASSERT_NE(bind.pOpen, nullptr);
    CvxCanvas canvas;
    canvas.Resize(600, 400);
    const auto text = [&] { return c.pCtrl->OnDraw(canvas, canvas.Bounds()).strText; };
    EXPECT_EQ(text(), "Downloading 'http://example.org/x' - 0% complete.");
    bind.pOpen->status.OnProgress(50, 100, kBindStatusDownloadingData);
    EXPECT_EQ(text(), "Downloading 'http://example.org/x' - 50% complete.");
    // Sizes past 32 bits neither wrap nor overflow.
    bind.pOpen->status.OnProgress(3'000'000'000ull, 6'000'000'000ull, kBindStatusDownloadingData);
    EXPECT_EQ(text(), "Downloading 'http://example.org/x' - 50% complete.");
    bind.pOpen->status.OnProgress(1234, 0, kBindStatusDownloadingData);
    EXPECT_EQ(text(), "Downloading 'http://example.org/x' - 1234 bytes.");
    // The temporary file takes a safe extension: the host name's tail is none.
    const std::string strTemp = c.pCtrl->WorldDownload().TempPath();
    EXPECT_EQ(std::filesystem::path(strTemp).filename(), "qzv0.zem");

    bind.pOpen->status.OnStopBinding(true);
    EXPECT_EQ(text(), "Error Downloading 'http://example.org/x' - World Not Found.");
    EXPECT_FALSE(c.pCtrl->PlayerStarted());
    canvas.Resize(200, 100);
    EXPECT_EQ(text(), "Error Downloading World - World Not Found.");

    // A URL the bind host refuses fails at once.
    bind.bAccept = false;
    c.Put(evxTxWorld, CvxVariant::String(u"gopher://nowhere/w.kvw"));
    canvas.Resize(600, 400);
    EXPECT_EQ(text(), "Error Downloading 'gopher://nowhere/w.kvw' - World Not Found.");
}

TEST(ZemDownload, LocalFilesAndFileUrls)
{
    struct Case
    {
        const char* pszUrl;
        bool bLocal;
        const char* pszPath;
    };
    const Case aCases[] = {
        {"/tmp/w.kvw", true, "/tmp/w.kvw"},
        {"file:///tmp/a%20b.kvw", true, "/tmp/a b.kvw"},
        {"file://localhost/tmp/w.kvw", true, "/tmp/w.kvw"},
        {"file:w.kvw", true, "w.kvw"},
        {"file://otherhost/tmp/w.kvw", false, ""},
        {"http://example.org/w.kvw", false, ""},
        {"file:///tmp/a%00b", false, ""},
        {"", false, ""},
    };
    for (const Case& t : aCases)
    {
        std::string strPath;
        EXPECT_EQ(LocalPathOfUrl(t.pszUrl, strPath), t.bLocal) << t.pszUrl;
        if (t.bLocal)
        {
            EXPECT_EQ(strPath, t.pszPath) << t.pszUrl;
        }
    }

    struct ExtCase
    {
        const char* pszUrl;
        const char* pszExt;
    };
    const ExtCase aExt[] = {{"w.KVW", ".KVW"},
                            {"http://host.org/world", ".zem"},
                            {"noext", ".zem"},
                            {"a.b/../../x", ".zem"},
                            {"w.toolongext", ".zem"}};
    for (const ExtCase& t : aExt)
        EXPECT_EQ(DownloadExtension(t.pszUrl, "zem"), t.pszExt) << t.pszUrl;

    // Names count up past the ones that exist.
    ZemTestContainer c;
    std::string strA, strB;
    FILE* pA = CreateDownloadFile(".zem", strA);
    FILE* pB = CreateDownloadFile(".zem", strB);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(std::filesystem::path(strA).filename(), "qzv0.zem");
    EXPECT_EQ(std::filesystem::path(strB).filename(), "qzv1.zem");
    std::fclose(pA);
    std::fclose(pB);
    std::filesystem::remove(strA);
    std::filesystem::remove(strB);
}

TEST(ZemLaunch, StopBeforeReadyEndsTheProcessAtOnce)
{
    ZemTestContainer c(false, "ignore-close");
    // The player's PlayerReady waits in the queue: the control never learns of a frame.
    c.pCtrl->LaunchPlayer(c.WriteFile("w.kvw", kWorldBytes));
    ASSERT_TRUE(c.pCtrl->PlayerStarted());
    c.pCtrl->StopPlayer();
    EXPECT_FALSE(c.pCtrl->PlayerStarted());
    EXPECT_FALSE(c.Logged("close"));
}

TEST(ZemLaunch, AFailedStartIsReportedWithTheCommandAndFolder)
{
    ZemTestContainer c;
    CvxSettingsStore store = CvxSettingsStore::User();
    const std::string strKey = ProfileSectionKey(kPreferencesSection);
    const std::string strSaved = store.GetValue(strKey, "Path").value_or("");
    const std::string strMissing = c.Dir() + "/no-such-folder";
    store.SetValue(strKey, "Path", strMissing);
    ASSERT_TRUE(c.pCtrl->OnActivateInPlace());
    store.SetValue(strKey, "Path", strSaved);
    ASSERT_EQ(c.aMessageBoxes.size(), 1u);
    const std::string strExpected = "CreateProcess failed, code (2), path(" + strMissing +
                                    "/tembrax /plugin:" + std::to_string(c.pCtrl->AdapterWindow()) + " ";
    EXPECT_EQ(c.aMessageBoxes[0].first.substr(0, strExpected.size()), strExpected);
    EXPECT_TRUE(c.aMessageBoxes[0].first.ends_with("/idle ), directory(" + strMissing + ")"))
        << c.aMessageBoxes[0].first;
    EXPECT_FALSE(c.pCtrl->PlayerStarted());
}
