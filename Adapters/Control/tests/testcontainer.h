// A test container for the control: the client site with its ambient properties, status bar and message
// boxes, a bus of its own with the shared atoms of the test, local file and http downloads or a scripted bind
// host, and an event sink that records every event. The player folder holds the fake player as "TEMBRAX.EXE",
// or the real player as "tembrax"; each test gets a private folder for the temporary files and the log.
#pragma once

#include "Bus/mapping.h"
#include "Bus/sharedatoms.h"
#include "Bus/socketbus.h"
#include "Control/tembraxlib.h"
#include "Control/zemctrl.h"
#include "Controls/headlesshost.h"
#include "Controls/settings.h"
#include "Shell/profile.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Quillomere::Testing
{

// One event as the sink received it. The arguments are copied because the span handed to the sink
// is valid during the call only.
struct SvxFiredEvent
{
    int32_t iDispId;
    // Arguments passed by reference keep pointing at the sender's variables, which may be gone
    // afterwards. A test that reads or sets such values does so in onEvent, while the event is
    // running.
    std::vector<CvxVariant> aArgs;
};

// A bind host the test drives: it records the URLs opened and lets the test send their notifications.
class CvxScriptedBindHost : public IvxBindHost
{
public:
    // The transfer handed to the control. A test reaches it through the host's pOpen, fills
    // strData, and calls status to announce data or the end.
    class CvxTransfer : public IvxUrlTransfer
    {
    public:
        CvxTransfer(CvxScriptedBindHost& host, IvxBindStatus& status) : m_host(host), status(status)
        {
            m_host.pOpen = this;
        }
        ~CvxTransfer() override
        {
            // A newer transfer may have taken the place already, and destroying the older one must
            // not clear it.
            if (m_host.pOpen == this)
                m_host.pOpen = nullptr;
        }
        size_t Read(uint8_t* pb, size_t cb) override
        {
            const size_t n = std::min(cb, strData.size() - iRead);
            std::copy_n(strData.data() + iRead, n, pb);
            iRead += n;
            return n;
        }
        CvxScriptedBindHost& m_host;
        IvxBindStatus& status;
        std::string strData;
        size_t iRead = 0;
    };
    std::unique_ptr<IvxUrlTransfer> Open(const std::string& strUrl, IvxBindStatus& status) override
    {
        // The URL is recorded before the decision, so a refused open can be checked too.
        aUrls.push_back(strUrl);
        if (!bAccept)
            return nullptr;
        return std::make_unique<CvxTransfer>(*this, status);
    }
    std::vector<std::string> aUrls;
    bool bAccept = true;
    // Borrowed: the latest transfer still alive, or null. The control owns it and may destroy it
    // during a notification.
    CvxTransfer* pOpen = nullptr;
};

// Plays both the site and the event sink for one control. Everything the control does to its
// surroundings lands in public lists, and PumpUntil delivers the messages that drive it.
class ZemTestContainer : public IvxZemSite, public CvxEventSink
{
public:
    // bRealPlayer: the player folder holds the real player; otherwise the fake one.
    explicit ZemTestContainer(bool bRealPlayer = false, const std::string& strMode = {})
    {
        // Made once per process, by the first container, whose bRealPlayer decides which player
        // the folder holds. Later values are ignored here, so one test program keeps to one kind
        // of player.
        static const std::string s_strShared = MakeSharedFolder(bRealPlayer);
        char szDir[] = "/tmp/zemctl-test-XXXXXX";
        EXPECT_NE(mkdtemp(szDir), nullptr);
        m_strDir = szDir;
        std::filesystem::create_directories(m_strDir + "/tmp");
        // The variables are set before the control exists, because the player it launches inherits
        // them.
        setenv("TMPDIR", (m_strDir + "/tmp").c_str(), 1);
        setenv("FAKEPLAYER_LOG", LogPath().c_str(), 1);
        // The real player shares the table named "atoms". The fake one is told its name through
        // the environment, and the process id keeps parallel test runs apart.
        m_strAtoms = bRealPlayer ? "atoms" : "atoms-zemtest-" + std::to_string(getpid());
        setenv("FAKEPLAYER_ATOMS", m_strAtoms.c_str(), 1);
        setenv("FAKEPLAYER_MODE", strMode.c_str(), 1);
        // The order matters from here on. SetClientSite creates the control's window and publishes
        // it, so the socket bus must be running by then. The sink is connected before that call so
        // that no event is missed.
        m_pNet = std::make_unique<CvxSocketBus>(m_bus);
        EXPECT_TRUE(m_pNet->Start());
        m_pAtoms = std::make_unique<CvxSharedAtomTable>(m_strAtoms);
        m_pLocal = std::make_unique<CvxFetchBindHost>(m_bus);
        pBindHost = m_pLocal.get();
        pCtrl = std::make_unique<CZEMCtrl>(m_host);
        pCtrl->Events().Advise(*this);
        pCtrl->SetClientSite(this);
    }

    ~ZemTestContainer() override
    {
        // The control goes first: its destructor stops the player and still uses the atoms, both
        // buses and this site. Left to the member order it would be destroyed after them, as it is
        // declared ahead of them.
        pCtrl.reset();
        m_pLocal.reset();
        m_pAtoms.reset();
        // Only the table named after this process is removed. The one called "atoms" may be in use
        // by others.
        if (m_strAtoms != "atoms")
            CvxNamedMapping::Remove(m_strAtoms);
        std::error_code ec;
        std::filesystem::remove_all(m_strDir, ec);
    }

    // The site.
    bool UserMode() override { return bUserMode; }
    uint32_t AmbientBackColour() override { return 0x00C0C0C0; }
    uint32_t AmbientForeColour() override { return 0x00000080; }
    void SetStatusText(const std::string& str) override { aStatus.push_back(str); }
    void OnViewChange() override { ++cViewChanges; }
    void MessageBox(const std::string& strText, const std::string& strCaption) override
    {
        aMessageBoxes.emplace_back(strText, strCaption);
    }
    CvxMessageBus& Bus() override { return m_bus; }
    CvxSocketBus& Net() override { return *m_pNet; }
    IvxAtomTable& Atoms() override { return *m_pAtoms; }
    IvxBindHost& BindHost() override { return *pBindHost; }
    bool NavigateToString(const std::string& strUrl, const std::string& strLocation,
                          const std::string& strTarget) override
    {
        aNavigations.push_back({strUrl, strLocation, strTarget});
        return true;
    }

    // The sink.
    void OnEvent(int32_t iDispId, std::span<const CvxVariant> aArgs) override
    {
        // Recorded before the hook runs, so a hook that looks at aEvents finds its own event
        // there.
        aEvents.push_back({iDispId, std::vector<CvxVariant>(aArgs.begin(), aArgs.end())});
        if (onEvent)
            onEvent(iDispId, aArgs);
    }

    // Loads the page's PARAM values into the control.
    void LoadParams(const std::vector<std::pair<std::string, std::string>>& aParams)
    {
        // Goes through the same exchange as loading saved properties. Names not listed are
        // therefore reset: BarSize to 0, the two flags to false and the world to empty, while the
        // colours keep their values. A repeated name keeps its last value.
        CvxPropertyBag bag;
        for (const auto& [n, v] : aParams)
            bag.Write(n, v);
        pCtrl->DoPropExchange(bag, true);
    }

    // Serves the bus until the condition holds or the time is up.
    bool PumpUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // timeout of zero. It runs once per round and may have side effects, as the read loops in
        // the tests do.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            SvxMessage msg;
            // Handlers run here, on the test's thread. Without this loop no download notification
            // or player message queued on the bus would reach the control.
            while (m_bus.Peek(msg, true))
                m_bus.Dispatch(msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    bool PumpUntilReady()
    {
        return PumpUntil([&] { return pCtrl->FrameWindow() != 0; });
    }

    // The automation calls a page's script makes.
    CvxVariant Call(int32_t iDispId, std::vector<CvxVariant> aArgs)
    {
        // An Invoke that fails marks the test as failed but does not stop it, and the caller
        // receives the empty result.
        CvxVariant result;
        EXPECT_EQ(pCtrl->Invoke(iDispId, aArgs, &result), evxDispOk) << "dispid " << iDispId;
        return result;
    }
    CvxVariant Get(int32_t iDispId)
    {
        CvxVariant v;
        EXPECT_EQ(pCtrl->GetProperty(iDispId, v), evxDispOk);
        return v;
    }
    void Put(int32_t iDispId, const CvxVariant& v) { EXPECT_EQ(pCtrl->SetProperty(iDispId, v), evxDispOk); }

    std::vector<int32_t> EventIds() const
    {
        std::vector<int32_t> a;
        for (const auto& e : aEvents)
            a.push_back(e.iDispId);
        return a;
    }

    // Reads the whole file again on each call, so a condition in PumpUntil sees lines the player
    // has just written. A log that does not exist yet gives an empty list.
    std::vector<std::string> Log() const
    {
        std::vector<std::string> a;
        std::ifstream in(LogPath());
        for (std::string str; std::getline(in, str);)
            a.push_back(str);
        return a;
    }
    bool Logged(const std::string& strLine) const
    {
        for (const auto& str : Log())
            if (str == strLine)
                return true;
        return false;
    }
    // The text after "argv " on each such line: "argv -x" gives "-x". Several launches within one
    // container add up in the same list.
    std::vector<std::string> Argv() const
    {
        std::vector<std::string> a;
        for (const auto& str : Log())
            if (str.rfind("argv ", 0) == 0)
                a.push_back(str.substr(5));
        return a;
    }
    // A file of the test's own, outside the download folder.
    std::string WriteFile(const std::string& strName, const std::string& strBytes) const
    {
        const std::string strPath = m_strDir + "/" + strName;
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // its path is returned.
        std::ofstream(strPath, std::ios::binary) << strBytes;
        return strPath;
    }
    const std::string& Dir() const { return m_strDir; }
    std::string LogPath() const { return m_strDir + "/player.log"; }
    CvxHeadlessHost& Host() { return m_host; }

    bool bUserMode = true;
    int32_t cViewChanges = 0;
    std::vector<std::string> aStatus;
    std::vector<std::pair<std::string, std::string>> aMessageBoxes;
    std::vector<SvxFiredEvent> aEvents;
    // Each navigation: URL, location and target frame.
    std::vector<std::array<std::string, 3>> aNavigations;
    // Optional hook run inside each event, where arguments passed by reference can still be
    // written.
    std::function<void(int32_t, std::span<const CvxVariant>)> onEvent;
    // Starts out as the fetching host. A test may put its own here, which then has to outlive the
    // control.
    IvxBindHost* pBindHost = nullptr;
    std::unique_ptr<CZEMCtrl> pCtrl;

private:
    // Builds the folders the containers of this process share. It stays in place when a container
    // goes, since the next one uses it again.
    static std::string MakeSharedFolder(bool bRealPlayer)
    {
        char szDir[] = "/tmp/zemctl-shared-XXXXXX";
        EXPECT_NE(mkdtemp(szDir), nullptr);
        const std::string strDir = szDir;
        for (const char* psz : {"run", "config", "bin"})
            std::filesystem::create_directories(strDir + "/" + psz);
        // The runtime directory has to belong to its owner alone, and the mode that
        // create_directories gives depends on the umask.
        std::filesystem::permissions(strDir + "/run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", (strDir + "/run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (strDir + "/config").c_str(), 1);
        if (bRealPlayer)
            std::filesystem::create_symlink(TEMBRAX_PLAYER, strDir + "/bin/tembrax");
        else
            std::filesystem::create_symlink(ADAPTER_FAKE_PLAYER, strDir + "/bin/TEMBRAX.EXE");
        // The environment is changed before the user's store is touched, so the player's path goes
        // into the test's configuration and not into that of the person running it.
        CvxSettingsStore::User().SetValue(ProfileSectionKey(kPreferencesSection), "Path", strDir + "/bin");
        return strDir;
    }

    std::string m_strDir;
    std::string m_strAtoms;
    CvxHeadlessHost m_host;
    // Declared before the socket bus and the fetching host, which refer to it, so it is destroyed
    // after both.
    CvxMessageBus m_bus;
    std::unique_ptr<CvxSocketBus> m_pNet;
    std::unique_ptr<CvxSharedAtomTable> m_pAtoms;
    std::unique_ptr<CvxFetchBindHost> m_pLocal;
};

} // namespace Quillomere::Testing
