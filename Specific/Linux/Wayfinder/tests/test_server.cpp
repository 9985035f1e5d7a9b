// The bar's library as a server: registration enters the type library, the control and its page in the
// user's store (a folder the test chooses) and unregistration takes them out again; a store that refuses
// gives the step's error; a host in another process creates the control by its class id alone; the library
// may not unload while a control lives. And the dialogs the control and its page show.
#include "Wayfinder/tests/nav_fixture.h"

#include "Wayfinder/navdialogs.h"
#include "Wayfinder/navpictures.h"
#include "Wayfinder/navserver.h"
#include "Wayfinder/wayfinderctrl.h"
#include "Wayfinder/wayfinderids.h"

#include "Controls/factory.h"
#include "Controls/settings.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace Quillomere
{
namespace
{

namespace fs = std::filesystem;

// The child process's store folder, in the environment of the test program run again as a host.
constexpr char kChildStoreVariable[] = "NIVREL_WAYFINDER_CHILD_STORE";

// The folder alone, because the store records the library by its bare file name and a host has to
// supply the place.
std::string LibraryFolder()
{
    return fs::path(NIVREL_WAYFINDER_LIBRARY).parent_path().string();
}

// $XDG_CONFIG_HOME set to a folder of the test's own while the object lives.
class CvxConfigFolder
{
public:
    CvxConfigFolder()
    {
        // Copied at once, since setenv below may invalidate the pointer that getenv returned.
        if (const char* pszBefore = std::getenv("XDG_CONFIG_HOME"))
            m_strBefore = pszBefore;
        // The folder already exists here, as members are built before the constructor's body runs.
        setenv("XDG_CONFIG_HOME", m_folder.Path().c_str(), 1);
    }
    ~CvxConfigFolder()
    {
        // A variable that was not set before is removed again: setting it to an empty string would
        // not restore the earlier state.
        m_strBefore ? setenv("XDG_CONFIG_HOME", m_strBefore->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    }
    // A copy would put the variable back a second time, and perhaps too early, so copying is ruled
    // out.
    CvxConfigFolder(const CvxConfigFolder&) = delete;
    CvxConfigFolder& operator=(const CvxConfigFolder&) = delete;

private:
    Quillomere::Test::CvxTempFolder m_folder{"nivrel-wayfinder"};
    std::optional<std::string> m_strBefore;
};

// The user's store in a folder of the test's own, for as long as the fixture lives.
class NavServer : public testing::Test
{
protected:
    // Also used to load again after an Unload. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    void LoadLibrary()
    {
        std::string strError;
        ASSERT_TRUE(library.Load(NIVREL_WAYFINDER_LIBRARY, strError)) << strError;
    }

    // Every value file the store holds.
    size_t cValueFiles() const
    {
        size_t c = 0;
        // With an error code, a store folder that does not exist gives an empty walk and a count
        // of 0 instead of an exception.
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(store.Root(), ec))
            c += entry.path().filename() == "values";
        return c;
    }

    // First, so that the store below is the test's own.
    CvxConfigFolder m_config;
    // Members are torn down in reverse order: the library goes first, then the store, and the
    // folder and the variable last.
    CvxSettingsStore store = CvxSettingsStore::UserClasses();
    CvxServerLibrary library;
};

TEST_F(NavServer, RegistrationEntersTheTypeLibraryTheControlAndThePage)
{
    LoadLibrary();
    ASSERT_EQ(library.RegisterServer(), kSOk);
    const std::string strControl = "CLSID\\" + std::string(kWayfinderControlClassId);
    const std::string strPage = "CLSID\\" + std::string(kWayfinderPropPageClassId);
    struct SvxValue
    {
        std::string strKey;
        std::string strName;
        std::string strValue;
    };
    // The name "@" stands for a key's default value. The control and its page each get an
    // InprocServer32 key with the same file and threading model, while the program id leads back
    // to the class id through its own CLSID key.
    const SvxValue aValues[] = {
        {"TypeLib\\" + std::string(kWayfinderTypeLibraryId) + "\\1.0", "@",
         "QuillomereTembraxWayfinderControlLib"},
        {"TypeLib\\" + std::string(kWayfinderTypeLibraryId) + "\\1.0\\0\\linux", "@", "wayfinder.so"},
        {strControl, "@", "Quillomere Tembrax Wayfinder Control"},
        {strControl + "\\InprocServer32", "@", "wayfinder.so"},
        {strControl + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {strControl + "\\ProgID", "@", "Quillomere Tembrax Wayfinder Control"},
        {strControl + "\\MiscStatus\\1", "@", "131473"},
        {strControl + "\\TypeLib", "@", std::string(kWayfinderTypeLibraryId)},
        {strControl + "\\Version", "@", "1.0"},
        {"Quillomere Tembrax Wayfinder Control\\CLSID", "@", std::string(kWayfinderControlClassId)},
        {strPage, "@", "Quillomere Tembrax Wayfinder Property Page"},
        {strPage + "\\InprocServer32", "@", "wayfinder.so"},
        {strPage + "\\InprocServer32", "ThreadingModel", "Apartment"},
    };
    for (const SvxValue& v : aValues)
        EXPECT_EQ(store.GetValue(v.strKey, v.strName), v.strValue) << v.strKey << " " << v.strName;

    ASSERT_EQ(library.UnregisterServer(), kSOk);
    // Counts over the whole store, so a value left under a key that is not in the table above is
    // found as well.
    EXPECT_EQ(cValueFiles(), 0u);
    EXPECT_FALSE(store.KeyExists(strControl));
    EXPECT_FALSE(store.KeyExists(strPage));
    EXPECT_FALSE(store.KeyExists("TypeLib\\" + std::string(kWayfinderTypeLibraryId)));
}

TEST_F(NavServer, AStoreThatRefusesAStepGivesItsErrorAndKeepsNothingOfIt)
{
    struct SvxCase
    {
        const char* pszBlocked; // a file where the step's top key should go
        int32_t iResult;
        bool fTypeLibraryKept;
    };
    // The steps run in order, type library first. Blocked at "TypeLib", nothing is entered;
    // blocked at "CLSID", the type library is already in the store and stays there, while nothing
    // of the class remains.
    for (const SvxCase& c :
         {SvxCase{"TypeLib", kSelfRegTypeLibFailed, false}, SvxCase{"CLSID", kSelfRegClassFailed, true}})
    {
        // Clears what the case before left behind, its blocking file above all, which would
        // otherwise make the wrong step fail.
        fs::remove_all(store.Root());
        fs::create_directories(store.Root());
        // The stream is a temporary, closed at the end of the statement, so the file is on disk
        // before registration meets it.
        std::ofstream(fs::path(store.Root()) / c.pszBlocked) << "not a key";
        EXPECT_EQ(NavRegisterServer(store, "wayfinder.so"), c.iResult) << c.pszBlocked;
        EXPECT_FALSE(store.KeyExists(std::string(kWayfinderControlProgId))) << c.pszBlocked;
        EXPECT_EQ(store.KeyExists("TypeLib\\" + std::string(kWayfinderTypeLibraryId)), c.fTypeLibraryKept);
    }
    // A name with a folder in it is refused in the first step. The file still blocking "CLSID"
    // plays no part, as that would give the class step's error.
    EXPECT_EQ(NavRegisterServer(store, "../elsewhere/wayfinder.so"), kSelfRegTypeLibFailed);
}

TEST_F(NavServer, AHostInAnotherProcessCreatesTheControlByItsClassId)
{
    LoadLibrary();
    ASSERT_EQ(library.RegisterServer(), kSOk);
    // What was registered has to outlast the library that wrote it: the child has only the store
    // to go by.
    ASSERT_TRUE(library.Unload());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // Set in the child alone, so the parent's environment stays as it was, and before execl,
        // because without it the child's test skips itself.
        setenv(kChildStoreVariable, store.Root().c_str(), 1);
        // Runs this same program again as a fresh process, which shares no loaded library with the
        // parent. The filter limits it to the one test below.
        execl("/proc/self/exe", "wayfinder_test_server", "--gtest_filter=NavServerChild.*", nullptr);
        // Reached only if execl fails. _exit leaves the copied parent state alone, without exit
        // handlers or a second flush of its output, and 127 makes the parent's check fail.
        _exit(127);
    }
    int iStatus = 0;
    ASSERT_EQ(waitpid(pid, &iStatus, 0), pid);
    // A child ended by a signal has no exit status, so this must hold before the status is read. 0
    // then means that no test in the child failed.
    ASSERT_TRUE(WIFEXITED(iStatus));
    EXPECT_EQ(WEXITSTATUS(iStatus), 0);
}

// Run by the test above in a process of its own: a host that knows only the class id and its library folder.
TEST(NavServerChild, CreatesTheControlFromTheStore)
{
    const char* pszStore = std::getenv(kChildStoreVariable);
    // In an ordinary run of the whole program the variable is missing, and there is no store to
    // work on.
    if (!pszStore)
        GTEST_SKIP() << "run by AHostInAnotherProcessCreatesTheControlByItsClassId";
    CvxSettingsStore store(pszStore);
    CvxServerLibrary library;
    std::string strError;
    const SvxClassId clsid = *SvxClassId::Parse(kWayfinderControlClassId);
    // Ties the two halves together: the store turns the class id into a file name, and the folder
    // given here says where that file is.
    ASSERT_TRUE(library.LoadForClass(store, LibraryFolder(), clsid, strError)) << strError;
    CvxHeadlessHost host;
    std::unique_ptr<CvxControl> pControl = library.CreateControl(clsid, host);
    ASSERT_NE(pControl, nullptr);
    EXPECT_EQ(pControl->Description().strName, u"IQuillomereTembraxWayfinderControl");
    EXPECT_FALSE(library.CanUnloadNow());
    // The control must go before the library does, since its code lives there. Its end is also
    // what lets the library report that it may unload.
    pControl.reset();
    EXPECT_TRUE(library.CanUnloadNow());
}

TEST_F(NavServer, TheLibraryStaysWhileAControlOfItLives)
{
    LoadLibrary();
    CvxHeadlessHost host;
    const SvxClassId clsid = *SvxClassId::Parse(kWayfinderControlClassId);
    std::unique_ptr<CvxControl> pControl = library.CreateControl(clsid, host);
    ASSERT_NE(pControl, nullptr);
    EXPECT_FALSE(library.CanUnloadNow());
    // A refused Unload returns false and changes nothing: the library is still loaded, and the
    // same call succeeds once the control is gone.
    EXPECT_FALSE(library.Unload());
    EXPECT_TRUE(library.IsLoaded());
    pControl.reset();
    EXPECT_TRUE(library.Unload());

    // The same library object can be loaded again after a successful Unload.
    LoadLibrary();
    CvxClassFactory* pPage = library.GetClassObject(*SvxClassId::Parse(kWayfinderPropPageClassId));
    ASSERT_NE(pPage, nullptr);
    // The page's class has a factory of its own that makes property pages and answers a request
    // for a control with null.
    EXPECT_EQ(pPage->CreateControl(host), nullptr);
    EXPECT_NE(pPage->CreatePropertyPage(), nullptr);
    // A class id the library does not know gives null rather than a factory.
    EXPECT_EQ(library.GetClassObject(*SvxClassId::Parse("{00000000-0000-0000-0000-000000000001}")), nullptr);
}

TEST(NavServerClasses, AHostsRegistryCreatesTheControlFromTheLibrary)
{
    CvxClassRegistry registry;
    CvxControlLibrary library;
    std::string strError;
    ASSERT_TRUE(library.Load(NIVREL_WAYFINDER_LIBRARY, registry, strError)) << strError;
    SvxClassId clsid;
    // A host that knows only the program id takes two steps, from the name to the class id and
    // from there to the control. No settings store is involved: Load filled the registry.
    ASSERT_TRUE(registry.ClassIdOfProgId(kWayfinderControlProgId, clsid));
    EXPECT_EQ(clsid, *SvxClassId::Parse(kWayfinderControlClassId));
    CvxHeadlessHost host;
    EXPECT_NE(registry.Create(clsid, host), nullptr);
}

// ---- dialogs ---------------------------------------------------------------------------------------------

TEST(NavDialogs, TheAboutBoxShowsItsTemplate)
{
    CvxHeadlessHost host;
    CWayfinderCtrl ctrl(host);
    // Goes through the dispatch id, as a host's call would, and the headless host keeps the
    // template of the dialog it was asked to show.
    ASSERT_EQ(ctrl.Invoke(evxWfAboutBox, {}), evxDispOk);
    const SvxDialogTemplate* pAbout = host.LastDialog();
    ASSERT_NE(pAbout, nullptr);
    EXPECT_EQ(pAbout->strCaption, u"About Wayfinder Control");
    // Rectangles are written as corner plus size: 260 by 55 at (34, 22), in the template's own
    // units rather than pixels.
    EXPECT_EQ(pAbout->rcUnits, (SvxRect{34, 22, 34 + 260, 22 + 55}));
    EXPECT_EQ(pAbout->strFont, u"MS Sans Serif");
    ASSERT_EQ(pAbout->aItems.size(), 4u);
    EXPECT_EQ(pAbout->aItems[0].eKind, EvxDialogItemKind::Icon);
    // The item holds only a resource id; the picture comes from the resources the template itself
    // points to.
    EXPECT_EQ(pAbout->pResources->Picture(pAbout->aItems[0].wResource).Size(), (SvxSize{32, 32}));
    EXPECT_EQ(pAbout->aItems[1].strText, u"Wayfinder Control, Version 1.0");
    EXPECT_EQ(pAbout->aItems[1].rcUnits.TopLeft(), (SvxPoint{40, 10}));
    EXPECT_EQ(pAbout->aItems[3].strText, u"OK");
    EXPECT_EQ(pAbout->aItems[3].wId, 1);
    EXPECT_EQ(pAbout->aItems[3].rcUnits, (SvxRect{221, 7, 221 + 32, 7 + 14}));
}

TEST(NavDialogs, TheHelpDialogPlaysAClipOfAPointerDraggingAPad)
{
    const SvxDialogTemplate& help = *NavDialog(kNavHelpDialog);
    EXPECT_EQ(help.strCaption, u"Navigation Bar Help");
    EXPECT_EQ(help.rcUnits.Size(), (SvxSize{186, 112}));
    ASSERT_EQ(help.aItems.size(), 2u);
    EXPECT_EQ(help.aItems[0].strText,
              u"Click-and-drag the icons on the navigation bar to move around the world");
    EXPECT_EQ(help.aItems[0].rcUnits.TopLeft(), (SvxPoint{7, 7}));
    const SvxDialogItem& clip = help.aItems[1];
    EXPECT_EQ(clip.eKind, EvxDialogItemKind::Animation);
    EXPECT_EQ(clip.wId, 201);
    EXPECT_EQ(clip.rcUnits, (SvxRect{7, 30, 7 + 172, 30 + 75}));
    const int32_t cFrames = help.pResources->cClipFrames(clip.wResource);
    ASSERT_EQ(cFrames, kcNavHelpClipFrames);
    // Starts at 1, so the first frame is exempt: in each later one the top left pixel must not be
    // fully transparent.
    for (int32_t i = 1; i < cFrames; ++i)
        EXPECT_NE(help.pResources->ClipFrame(clip.wResource, i).Pixels()[0].a, 0);
    // Counts neighbouring frames that differ. There are cFrames - 1 pairs, so the bound of cFrames
    // - 3 allows two at most to be alike: of 10 frames, 7 of the 9 pairs must change.
    int32_t cChanges = 0;
    for (int32_t i = 1; i < cFrames; ++i)
    {
        const CvxCanvas a = NavHelpClipFrame(i - 1), b = NavHelpClipFrame(i);
        cChanges += !std::equal(a.Pixels().begin(), a.Pixels().end(), b.Pixels().begin());
    }
    EXPECT_GE(cChanges, cFrames - 3) << "the pointer moves through the clip";
    // Frames count from 0, so this index is one past the last and gives an empty canvas.
    EXPECT_TRUE(NavHelpClipFrame(cFrames).Pixels().empty());

    // The help shows through the host; a clip that cannot be opened ends it at once with 0.
    CvxHeadlessHost host;
    host.SetDialogResult(2);
    EXPECT_EQ(host.RunModalDialog(help, nullptr), 2);
    SvxDialogTemplate withoutClip = help;
    // The host is still set to answer 2, so the 0 can only come from the clip that has no
    // resources to open from.
    withoutClip.pResources = nullptr;
    EXPECT_EQ(host.RunModalDialog(withoutClip, nullptr), 0);
}

TEST(NavDialogs, ThePropertyPageIsAPlaceholderThatEditsNothing)
{
    CWayfinderPropPage page;
    EXPECT_EQ(page.Caption(), u"General");
    EXPECT_TRUE(page.Dialog().fChild);
    EXPECT_EQ(page.Dialog().rcUnits.Size(), (SvxSize{250, 62}));
    ASSERT_EQ(page.Dialog().aItems.size(), 1u);
    EXPECT_EQ(page.Dialog().aItems[0].rcUnits, (SvxRect{7, 25, 7 + 229, 25 + 16}));
    CvxHeadlessHost host;
    CWayfinderCtrl ctrl(host);
    // Cleared first, so that a flag set afterwards could come only from Apply.
    ctrl.SetModifiedFlag(false);
    // Apply takes a list of objects, as one page may be shown for several at once; here it holds
    // the one control.
    CvxDispatch* apObjects[] = {&ctrl};
    page.Apply(apObjects);
    EXPECT_FALSE(ctrl.IsModified());
}

} // namespace
} // namespace Quillomere
