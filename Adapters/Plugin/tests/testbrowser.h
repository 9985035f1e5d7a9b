// A test browser: loads the plug-in with dlopen, plays the browser's side of the plug-in interface from local
// bytes, and pumps the message bus its windows live on. Each test gets a private folder for the bus, the
// settings, the temporary files, the fake player's log and its atoms.
#pragma once

#include "Bus/bus.h"
#include "Bus/sharedatoms.h"
#include "Bus/socketbus.h"
#include "Controls/canvas.h"
#include "Controls/settings.h"
#include "Plugin/npapi.h"
#include "Shell/profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Quillomere::Testing
{

inline std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TestBrowser
{
public:
    struct DestroyedStream
    {
        std::string strUrl;
        NPReason reason;
    };

    // bRealPlayer: the player folder holds the real player, which keeps its atoms in the user's one table;
    // otherwise the fake player, with atoms of the test's own.
    explicit TestBrowser(const std::string& strMode = {}, bool bRealPlayer = false)
    {
        // The settings and the bus stay one per process: the plug-in reads its settings store once.
        static const std::string s_strShared = MakeSharedFolder(bRealPlayer);
        char szDir[] = "/tmp/npvx3d32-test-XXXXXX";
        EXPECT_NE(mkdtemp(szDir), nullptr);
        m_strDir = szDir;
        std::filesystem::create_directories(m_strDir + "/tmp");
        setenv("TMPDIR", (m_strDir + "/tmp").c_str(), 1);
        setenv("FAKEPLAYER_LOG", LogPath().c_str(), 1);
        m_strAtoms = bRealPlayer ? "atoms" : "atoms-test-" + std::to_string(getpid());
        setenv("FAKEPLAYER_ATOMS", m_strAtoms.c_str(), 1);
        setenv("FAKEPLAYER_MODE", strMode.c_str(), 1);

        m_pNet = std::make_unique<CvxSocketBus>(m_bus);
        EXPECT_TRUE(m_pNet->Start());
        m_pAtoms = std::make_unique<CvxSharedAtomTable>(m_strAtoms);
        m_hooks = {this,
                   &TestBrowser::ParentOf,
                   &TestBrowser::WindowRect,
                   &TestBrowser::MoveWindowHook,
                   &TestBrowser::Hook,
                   &TestBrowser::Unhook};
        m_ws = {&m_bus, m_pNet.get(), m_pAtoms.get(), &TestBrowser::MessageBox, &m_hooks};
        // The browser's frame, the page pane in it, and the plug-in window in the pane.
        aWindows[kTopWindow] = {0, 0, 0, 800, 600, {}};
        aWindows[kPaneWindow] = {kTopWindow, 10, 20, 600, 400, {}};
        s_pCurrent = this;

        m_hLib = dlopen(NPVX3D32_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(m_hLib, nullptr) << dlerror();
        getEntryPoints = reinterpret_cast<NPError (*)(NPPluginFuncs*)>(dlsym(m_hLib, "NP_GetEntryPoints"));
        initialize = reinterpret_cast<NPError (*)(NPNetscapeFuncs*)>(dlsym(m_hLib, "NP_Initialize"));
        shutdown = reinterpret_cast<NPError (*)()>(dlsym(m_hLib, "NP_Shutdown"));

        browser.size = sizeof(browser);
        browser.version = 11; // 0.11
        browser.geturl = &TestBrowser::GetUrl;
        browser.status = [](NPP, const char* psz) { s_pCurrent->aStatus.push_back(psz); };
        browser.memalloc = [](uint32_t cb) { return std::malloc(cb); };
        browser.memfree = [](void* pv) { std::free(pv); };
        browser.destroystream = [](NPP npp, NPStream* pStream, NPReason reason)
        {
            s_pCurrent->aDestroyed.push_back({pStream->url, reason});
            return s_pCurrent->plugin.destroystream(npp, pStream, reason);
        };
        browser.windowSystem = &m_ws;
        plugin.size = sizeof(plugin);
    }

    ~TestBrowser()
    {
        // An instance a test left is destroyed while the library is still loaded.
        if (npp.pdata != nullptr && plugin.destroy != nullptr)
            Destroy();
        if (m_fInitialized)
            shutdown();
        if (m_hLib != nullptr)
            dlclose(m_hLib);
        s_pCurrent = nullptr;
        m_pAtoms.reset();
        if (m_strAtoms != "atoms")
            CvxNamedMapping::Remove(m_strAtoms);
        std::error_code ec;
        std::filesystem::remove_all(m_strDir, ec);
    }

    // NP_GetEntryPoints and NP_Initialize with the browser's version.
    void Start(uint16_t uVersion = 11)
    {
        browser.version = uVersion;
        ASSERT_EQ(getEntryPoints(&plugin), NPERR_NO_ERROR);
        ASSERT_EQ(initialize(&browser), NPERR_NO_ERROR);
        m_fInitialized = true;
    }

    NPError New(const std::vector<std::pair<std::string, std::string>>& aAttributes,
                const char* pszType = "x-world/x-kvw")
    {
        std::vector<char*> aNames, aValues;
        for (auto& [n, v] : aAttributes)
        {
            aNames.push_back(const_cast<char*>(n.c_str()));
            aValues.push_back(const_cast<char*>(v.c_str()));
        }
        return plugin.newp(const_cast<char*>(pszType), &npp, NP_EMBED, static_cast<int16_t>(aNames.size()),
                           aNames.data(), aValues.data(), nullptr);
    }

    NPError SetWindow(uint32_t cx = 400, uint32_t cy = 300)
    {
        canvas.Resize(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
        HostWindow& w = aWindows[kPluginWindow];
        w.hwndParent = w.hwndParent != 0 ? w.hwndParent : kPaneWindow;
        w.cx = static_cast<int32_t>(cx);
        w.cy = static_cast<int32_t>(cy);
        window = {kPluginWindow, 0, 0, cx, cy, &canvas};
        return plugin.setwindow(&npp, &window);
    }

    // The browser's window tree: each window's parent and its place in the parent's client area; the
    // messages that reached a window's own procedure; the hooks on it, the last one first in line.
    static constexpr uint32_t kTopWindow = 0x100;
    static constexpr uint32_t kPaneWindow = 0x200;
    static constexpr uint32_t kPluginWindow = 0x777;
    struct Delivered
    {
        uint32_t message, wParam, lParam;
        bool operator==(const Delivered&) const = default;
    };
    struct HostWindow
    {
        uint32_t hwndParent = 0;
        int32_t x = 0, y = 0, cx = 0, cy = 0;
        std::vector<Delivered> aOwn;
    };
    std::map<uint32_t, HostWindow> aWindows;

    // What the browser delivers to one of its windows: through the hooks, last first, to its own procedure.
    uint32_t Deliver(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam)
    {
        std::vector<HookRecord> aChain;
        for (const HookRecord& h : m_aHooks)
            if (h.hwnd == hwnd)
                aChain.push_back(h);
        Previous first{this, hwnd, std::move(aChain)};
        return CallChain(&first, message, wParam, lParam);
    }
    void Key(uint32_t hwnd, bool bDown, uint32_t uKey, uint32_t lParam)
    {
        Deliver(hwnd, bDown ? WM_KEYDOWN : WM_KEYUP, uKey, lParam);
    }
    // Moves a window as the browser's layout does, which tells the window its new size.
    void Move(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy)
    {
        HostWindow& w = aWindows[hwnd];
        w.x = x;
        w.y = y;
        w.cx = cx;
        w.cy = cy;
        Deliver(hwnd, NPWM_SIZE, 0, static_cast<uint32_t>(cx & 0xffff) | static_cast<uint32_t>(cy) << 16);
    }
    NPRect32 Rect(uint32_t hwnd) const
    {
        NPRect32 rc{};
        WindowRect(const_cast<TestBrowser*>(this), hwnd, &rc);
        return rc;
    }
    size_t HookCount(uint32_t hwnd) const
    {
        size_t c = 0;
        for (const HookRecord& h : m_aHooks)
            c += h.hwnd == hwnd;
        return c;
    }

    // A whole stream: NewStream, the bytes in pieces, DestroyStream. The stream record stays alive for the
    // test's inspection.
    NPStream& Stream(const std::string& strUrl, const std::string& strType, const std::string& strBytes,
                     uint32_t uEnd, NPReason reason = NPRES_DONE, bool bEnd = true, size_t cbPiece = 3)
    {
        auto& rec = m_aStreams.emplace_back(std::make_unique<StreamHolder>());
        rec->strUrl = strUrl;
        rec->stream.url = rec->strUrl.c_str();
        rec->stream.end = uEnd;
        uint16_t stype = NP_NORMAL;
        EXPECT_EQ(plugin.newstream(&npp, const_cast<char*>(strType.c_str()), &rec->stream, 0, &stype),
                  NPERR_NO_ERROR);
        if (rec->stream.pdata == nullptr)
            return rec->stream;
        for (size_t i = 0; i < strBytes.size(); i += cbPiece)
        {
            std::string strPiece = strBytes.substr(i, cbPiece);
            EXPECT_EQ(plugin.write(&npp, &rec->stream, static_cast<int32_t>(i),
                                   static_cast<int32_t>(strPiece.size()), strPiece.data()),
                      static_cast<int32_t>(strPiece.size()));
        }
        if (bEnd)
        {
            EXPECT_EQ(plugin.destroystream(&npp, &rec->stream, reason), NPERR_NO_ERROR);
        }
        return rec->stream;
    }

    // As a browser leaves a page: the streams still open end as a user break, then the instance goes.
    NPError Destroy()
    {
        for (auto& p : m_aStreams)
            if (p->stream.pdata != nullptr)
                plugin.destroystream(&npp, &p->stream, NPRES_USER_BREAK);
        return plugin.destroy(&npp, nullptr);
    }

    // Serves the bus until the condition holds or the time is up.
    bool PumpUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            SvxMessage msg;
            while (m_bus.Peek(msg, true))
                m_bus.Dispatch(msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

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
    // The first log line that begins with the prefix, without it; empty when none.
    std::string LoggedAfter(const std::string& strPrefix) const
    {
        for (const auto& str : Log())
            if (str.rfind(strPrefix, 0) == 0)
                return str.substr(strPrefix.size());
        return {};
    }
    std::vector<std::string> Argv() const
    {
        std::vector<std::string> a;
        for (const auto& str : Log())
            if (str.rfind("argv ", 0) == 0)
                a.push_back(str.substr(5));
        return a;
    }
    // The fake player's frame as it logged it.
    uint32_t Frame() const
    {
        return static_cast<uint32_t>(std::strtoul(LoggedAfter("frame ").c_str(), nullptr, 10));
    }
    // Files in the plug-in's private temporary folders.
    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> a;
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_strDir + "/tmp"))
            if (e.is_regular_file())
                a.push_back(e.path().string());
        return a;
    }

    CvxMessageBus& Bus() { return m_bus; }
    // A value of the player's "Preferences" settings, which the plug-in reads as it needs them.
    static void SetPreference(const std::string& strName, const std::string& strValue)
    {
        CvxSettingsStore::User().SetValue(ProfileSectionKey(kPreferencesSection), strName, strValue);
    }

    CvxSocketBus& Net() { return *m_pNet; }
    CvxSharedAtomTable& Atoms() { return *m_pAtoms; }
    const std::string& Dir() const { return m_strDir; }
    std::string LogPath() const { return m_strDir + "/player.log"; }

    NPError (*getEntryPoints)(NPPluginFuncs*) = nullptr;
    NPError (*initialize)(NPNetscapeFuncs*) = nullptr;
    NPError (*shutdown)() = nullptr;
    NPNetscapeFuncs browser{};
    NPPluginFuncs plugin{};
    NPP_t npp{};
    NPWindow window{};
    CvxCanvas canvas;

    std::vector<std::string> aStatus;
    std::vector<std::string> aUrls;
    std::vector<DestroyedStream> aDestroyed;
    std::vector<std::pair<std::string, std::string>> aMessageBoxes;
    NPError errGetUrl = NPERR_NO_ERROR;

private:
    static std::string MakeSharedFolder(bool bRealPlayer)
    {
        char szDir[] = "/tmp/npvx3d32-shared-XXXXXX";
        EXPECT_NE(mkdtemp(szDir), nullptr);
        const std::string strDir = szDir;
        for (const char* psz : {"run", "config", "bin"})
            std::filesystem::create_directories(strDir + "/" + psz);
        std::filesystem::permissions(strDir + "/run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", (strDir + "/run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (strDir + "/config").c_str(), 1);
#ifdef TEMBRAX_PLAYER
        if (bRealPlayer)
            std::filesystem::create_symlink(TEMBRAX_PLAYER, strDir + "/bin/tembrax");
        else
#endif
            std::filesystem::create_symlink(ADAPTER_FAKE_PLAYER, strDir + "/bin/TEMBRAX.EXE");
        CvxSettingsStore::User().SetValue(ProfileSectionKey(kPreferencesSection), "Path", strDir + "/bin");
        // Removed when the test program ends.
        static const struct Remover
        {
            std::string strDir;
            ~Remover()
            {
                std::error_code ec;
                std::filesystem::remove_all(strDir, ec);
            }
        } s_remover{strDir};
        return strDir;
    }

    struct StreamHolder
    {
        std::string strUrl;
        NPStream stream{};
    };
    static NPError GetUrl(NPP, const char* pszUrl, const char*)
    {
        s_pCurrent->aUrls.push_back(pszUrl);
        return s_pCurrent->errGetUrl;
    }
    static void MessageBox(const char* pszText, const char* pszCaption)
    {
        s_pCurrent->aMessageBoxes.emplace_back(pszText, pszCaption);
    }

    struct HookRecord
    {
        uint32_t uCookie;
        uint32_t hwnd;
        NPHookProc proc;
        void* pData;
    };
    // The rest of a window's chain: its hooks still to be called (the last first), then its own procedure.
    struct Previous
    {
        TestBrowser* pBrowser;
        uint32_t hwnd;
        std::vector<HookRecord> aChain;
    };
    static uint32_t CallChain(void* pv, uint32_t message, uint32_t wParam, uint32_t lParam)
    {
        auto* pRest = static_cast<Previous*>(pv);
        if (pRest->aChain.empty())
        {
            pRest->pBrowser->aWindows[pRest->hwnd].aOwn.push_back({message, wParam, lParam});
            return 0;
        }
        const HookRecord h = pRest->aChain.back();
        Previous next{pRest->pBrowser, pRest->hwnd, pRest->aChain};
        next.aChain.pop_back();
        return h.proc(h.pData, message, wParam, lParam, &TestBrowser::CallChain, &next);
    }
    static uint32_t ParentOf(void* pv, uint32_t hwnd)
    {
        auto& a = static_cast<TestBrowser*>(pv)->aWindows;
        const auto it = a.find(hwnd);
        return it == a.end() ? 0 : it->second.hwndParent;
    }
    static NPBool WindowRect(void* pv, uint32_t hwnd, NPRect32* pRect)
    {
        auto& a = static_cast<TestBrowser*>(pv)->aWindows;
        auto it = a.find(hwnd);
        if (it == a.end())
            return 0;
        const HostWindow& w = it->second;
        int32_t x = w.x, y = w.y;
        for (uint32_t h = w.hwndParent; h != 0;)
        {
            it = a.find(h);
            if (it == a.end())
                break;
            x += it->second.x;
            y += it->second.y;
            h = it->second.hwndParent;
        }
        *pRect = {x, y, x + w.cx, y + w.cy};
        return 1;
    }
    static void MoveWindowHook(void* pv, uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy)
    {
        auto* p = static_cast<TestBrowser*>(pv);
        p->aMoves.push_back({hwnd, x, y, cx, cy});
        p->Move(hwnd, x, y, cx, cy);
    }
    static uint32_t Hook(void* pv, uint32_t hwnd, NPHookProc proc, void* pData)
    {
        auto* p = static_cast<TestBrowser*>(pv);
        if (p->aWindows.count(hwnd) == 0)
            return 0;
        p->m_aHooks.push_back({++p->m_uCookieLast, hwnd, proc, pData});
        return p->m_uCookieLast;
    }
    static void Unhook(void* pv, uint32_t uCookie)
    {
        auto& a = static_cast<TestBrowser*>(pv)->m_aHooks;
        std::erase_if(a, [&](const HookRecord& h) { return h.uCookie == uCookie; });
    }

public:
    struct MoveRecord
    {
        uint32_t hwnd;
        int32_t x, y, cx, cy;
        bool operator==(const MoveRecord&) const = default;
    };
    // The moves the plug-in asked for.
    std::vector<MoveRecord> aMoves;

private:
    inline static TestBrowser* s_pCurrent = nullptr;
    std::string m_strDir;
    std::string m_strAtoms;
    CvxMessageBus m_bus;
    std::unique_ptr<CvxSocketBus> m_pNet;
    std::unique_ptr<CvxSharedAtomTable> m_pAtoms;
    NPWindowHooks m_hooks{};
    NPWindowSystem m_ws{};
    std::vector<HookRecord> m_aHooks;
    uint32_t m_uCookieLast = 0;
    void* m_hLib = nullptr;
    bool m_fInitialized = false;
    std::vector<std::unique_ptr<StreamHolder>> m_aStreams;
};

} // namespace Quillomere::Testing
