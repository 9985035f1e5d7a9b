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
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Quillomere::Testing
{

class TestBrowser
{
public:
    struct DestroyedStream
    {
        std::string strUrl;
        NPReason reason;
    };

    explicit TestBrowser(const std::string& strMode = {})
    {
        // The settings and the bus stay one per process: the plug-in reads its settings store once.
        static const std::string s_strShared = MakeSharedFolder();
        char szDir[] = "/tmp/npvx3d32-test-XXXXXX";
        EXPECT_NE(mkdtemp(szDir), nullptr);
        m_strDir = szDir;
        std::filesystem::create_directories(m_strDir + "/tmp");
        setenv("TMPDIR", (m_strDir + "/tmp").c_str(), 1);
        setenv("FAKEPLAYER_LOG", LogPath().c_str(), 1);
        m_strAtoms = "atoms-test-" + std::to_string(getpid());
        setenv("FAKEPLAYER_ATOMS", m_strAtoms.c_str(), 1);
        setenv("FAKEPLAYER_MODE", strMode.c_str(), 1);

        m_pNet = std::make_unique<CvxSocketBus>(m_bus);
        EXPECT_TRUE(m_pNet->Start());
        m_pAtoms = std::make_unique<CvxSharedAtomTable>(m_strAtoms);
        m_ws = {&m_bus, m_pNet.get(), m_pAtoms.get(), &TestBrowser::MessageBox};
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
        window = {0x777, 0, 0, cx, cy, &canvas};
        return plugin.setwindow(&npp, &window);
    }

    // A whole stream: NewStream, the bytes in pieces, DestroyStream. The stream record stays alive for the
    // test's inspection.
    NPStream& Stream(const std::string& strUrl, const std::string& strType, const std::string& strBytes,
                     uint32_t uEnd, NPReason reason = NPRES_DONE, bool bEnd = true)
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
        for (size_t i = 0; i < strBytes.size(); i += 3)
        {
            std::string strPiece = strBytes.substr(i, 3);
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
    static std::string MakeSharedFolder()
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

    inline static TestBrowser* s_pCurrent = nullptr;
    std::string m_strDir;
    std::string m_strAtoms;
    CvxMessageBus m_bus;
    std::unique_ptr<CvxSocketBus> m_pNet;
    std::unique_ptr<CvxSharedAtomTable> m_pAtoms;
    NPWindowSystem m_ws{};
    void* m_hLib = nullptr;
    bool m_fInitialized = false;
    std::vector<std::unique_ptr<StreamHolder>> m_aStreams;
};

} // namespace Quillomere::Testing
