// Test fixture for the URL-loaded attributes: a started core with the colour maps and the two URL-loaded
// types registered, two small readers of the test's own (".tpic" pictures and ".tsub" scenes, both plain
// text), a host that serves files of a scratch folder in place, counts its fetches and can hold or fail them,
// and helpers to build worlds and wait for their loads.
//
// A ".tpic" file: "packed W H" then W x H pixels as "r g b a" bytes; "indexed W H T" then W x H indices
// into the palette {red, green, blue}, index T transparent; "empty" (a world without an image); "bad"
// (the reader throws "Invalid test picture").
//
// A ".tsub" file, one item a line, each below "SCENE_ROOT": "entity NAME"; "inline NAME URL" (an entity
// with a sub-world); "image NAME URL" (an entity with a URL-loaded picture); "bad" (the reader throws
// "Invalid test scene" there).
#pragma once

#include "Attributes/attrmodule.h"
#include "Attributes/colourmaps.h"
#include "Attributes/subworld.h"
#include "Attributes/urlimage.h"
#include "Core/io/archive.h"
#include "Core/io/fetch.h"
#include "Core/io/urlloads.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/poi.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"
#include "support/errors.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Quillomere::Test
{

inline CvxString S(const std::string& s)
{
    return CvxString::FromUTF8(s);
}

// ---- the test's readers -----------------------------------------------------------------------------------

inline std::string ReadLocalFile(CvxURL& url)
{
    const std::string strFile = url.GetIFileName().UTF8();
    std::ifstream file(strFile, std::ios::binary);
    if (!file)
        VX_THROW(XvxArchive, evxArcNoStream, CvxString(u"Cannot read test file"));
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class CvxTestPictureIn : public CvxArchiveInput
{
public:
    explicit CvxTestPictureIn(CvxURL& url) : CvxArchiveInput(evxArchiveImage), m_strText(ReadLocalFile(url))
    {
    }

    void Load(CvxWorld& world) override
    {
        std::istringstream in(m_strText);
        std::string strKind;
        in >> strKind;
        if (strKind == "empty")
            return;
        int32_t w = 0;
        int32_t h = 0;
        in >> w >> h;
        if ((strKind != "packed" && strKind != "indexed") || w <= 0 || h <= 0 || w * h > 4096)
            VX_THROW(XvxArchive, evxArcBadFormat, CvxString(u"Invalid test picture"));
        CvxEntity* pImage = new CvxEntity(world.pentCreateImageRoot(), CvxString(u"NewImage"));
        const CvxVector3D vecFrom(0.0f, 0.0f, 0.0f);
        const CvxVector3D vecTo(1.0f, 1.0f, 1.0f);
        if (strKind == "packed")
        {
            auto* pMap = new CvxAttrColorMapPackedRGBA8(pImage);
            pMap->SetWidth(w, nullptr);
            pMap->SetHeight(h, nullptr);
            std::vector<uint8_t> ab(static_cast<size_t>(w * h * 4));
            for (uint8_t& b : ab)
            {
                int32_t i = 0;
                in >> i;
                b = static_cast<uint8_t>(i);
            }
            pMap->SetRectRGBA(w, h, ab.data(), &vecFrom, &vecTo, 0, 0, 0, 0.0, nullptr);
            pMap->Change();
            return;
        }
        int32_t iTransparent = -1;
        in >> iTransparent;
        auto* pMap = new CvxAttrColorMap256i(pImage);
        pMap->SetWidth(w, nullptr);
        pMap->SetHeight(h, nullptr);
        CvxTransparentColor aPalette[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        if (iTransparent >= 0 && iTransparent < 3)
            aPalette[iTransparent] = CvxTransparentColor(0, 0, 0, 0);
        pMap->SetPalette(0, 2, aPalette, nullptr);
        std::vector<uint8_t> ab(static_cast<size_t>(w * h));
        for (uint8_t& b : ab)
        {
            int32_t i = 0;
            in >> i;
            b = static_cast<uint8_t>(i);
        }
        pMap->SetRectIndex(w, h, ab.data(), &vecFrom, &vecTo, 0, 0, 0, 0.0, nullptr);
        pMap->Change();
    }

    static CvxArchiveInput* Create(CvxURL& url) { return new CvxTestPictureIn(url); }

private:
    std::string m_strText;
};

class CvxTestSceneIn : public CvxArchiveInput
{
public:
    explicit CvxTestSceneIn(CvxURL& url)
        : CvxArchiveInput(evxArchiveDefault), m_strText(ReadLocalFile(url)), m_strURL(url.strAbsoluteURL())
    {
    }

    void Load(CvxWorld& world) override
    {
        world.SetFileInfo(new CvxURLFileInfo(m_strURL));
        CvxEntity* pScene = world.pentCreateSceneRoot();
        std::istringstream in(m_strText);
        for (std::string strLine; std::getline(in, strLine);)
        {
            std::istringstream line(strLine);
            std::string strKind;
            std::string strName;
            std::string strURL;
            line >> strKind >> strName >> strURL;
            if (strKind == "bad")
                VX_THROW(XvxArchive, evxArcBadFormat, CvxString(u"Invalid test scene"));
            if (strKind.empty())
                continue;
            CvxEntity* pEntity = new CvxEntity(pScene, S(strName));
            if (strKind == "inline")
                SetURL(new CvxAttrInline(pEntity), CvxAttrInline::kPropURL, strURL);
            else if (strKind == "image")
                SetURL(new CvxAttrColorMapInline(pEntity), CvxAttrColorMapInline::kPropURL, strURL);
        }
        InitializeWorld(world);
    }

    static void SetURL(CvxAttribute* pAttribute, int32_t idProperty, const std::string& strURL)
    {
        const int32_t aPath[] = {idProperty, 0};
        CvxPropertyValueString value(S(strURL));
        pAttribute->SetPropertyValue(aPath, value);
    }

    static CvxArchiveInput* Create(CvxURL& url) { return new CvxTestSceneIn(url); }

private:
    std::string m_strText;
    CvxString m_strURL;
};

// ---- the test's host --------------------------------------------------------------------------------------

// Serves files in place by their absolute URL (a plain path or a file:// URL), counting fetches per URL.
// Fetches of a held URL wait until it is let go; a failing URL gets error code 7.
class CvxLocalHost
{
public:
    EvxFunctor Answer(CvxURL*& pURL, int32_t&)
    {
        std::string strURL = pURL->strAbsoluteURL().UTF8();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_cFetches[strURL];
            ++m_cStarted;
            m_cvChanged.notify_all();
            m_cvChanged.wait(lock, [&] { return m_setHeld.count(strURL) == 0; });
            if (m_setFailing.count(strURL) != 0)
            {
                pURL->SetErrorCode(evxAsyncNoHTTP);
                return evxFunctorStop;
            }
        }
        if (strURL.rfind("file://", 0) == 0)
            strURL = strURL.substr(7);
        if (std::filesystem::is_regular_file(strURL))
            pURL->SetstrCacheFile(S(strURL));
        else
            pURL->SetErrorCode(evxAsyncCannotOpenFile);
        return evxFunctorStop;
    }

    int32_t cFetches(const std::string& strURL)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_cFetches.find(strURL);
        return it != m_cFetches.end() ? it->second : 0;
    }
    int32_t cFetches()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int32_t c = 0;
        for (const auto& [strURL, n] : m_cFetches)
            c += n;
        return c;
    }
    void Hold(const std::string& strURL)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_setHeld.insert(strURL);
    }
    void LetGo(const std::string& strURL)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_setHeld.erase(strURL);
        m_cvChanged.notify_all();
    }
    void Fail(const std::string& strURL)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_setFailing.insert(strURL);
    }
    // Waits until that many fetches have reached the host in all.
    bool WaitStarted(int32_t cStarted)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cvChanged.wait_for(lock, std::chrono::seconds(20), [&] { return m_cStarted >= cStarted; });
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cFetches.clear();
        m_setHeld.clear();
        m_setFailing.clear();
        m_cStarted = 0;
        m_cvChanged.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cvChanged;
    std::map<std::string, int32_t> m_cFetches;
    std::set<std::string> m_setHeld;
    std::set<std::string> m_setFailing;
    int32_t m_cStarted = 0;
};

// ---- the environment --------------------------------------------------------------------------------------

class CvxURLLoadEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CvxCore::RegisterResources();
        CvxModule* pModule = nullptr;
        CvxModuleAttributes::Enter(&CvxCore::wldSystem(), &pModule);
        pModule->RegisterResources();
        Register<CvxAttrColorMap>();
        Register<CvxAttrColorMap256i>();
        Register<CvxAttrColorMapPackedRGBA8>();
        Register<CvxAttrColorMapInline>();
        Register<CvxAttrInline>();
        m_apReaders.push_back(new CvxArchiveDescriptionInput(
            evxArchiveImage, CvxString(u"Archives/Input/TestPicture"), CvxString(u"Test picture"),
            &CvxTestPictureIn::Create, CvxString(), CvxString(u".tpic"), nullptr, nullptr));
        m_apReaders.push_back(new CvxArchiveDescriptionInput(
            evxArchiveScene, CvxString(u"Archives/Input/TestScene"), CvxString(u"Test scene"),
            &CvxTestSceneIn::Create, CvxString(), CvxString(u".tsub"), nullptr, nullptr));
        m_pGetFile = new BootStrap::CvxGetFilePoint(CvxString(BootStrap::kGetFile));
        m_pAnswer =
            new CvxFunctorMember<CvxLocalHost, CvxURL*, int32_t>(m_pGetFile, &s_host, &CvxLocalHost::Answer);
    }
    void TearDown() override
    {
        CvxFileLoaderThread::WaitForAll(20000);
        delete m_pAnswer;
        delete m_pGetFile;
        for (CvxRegistryEntry* p : m_apReaders)
        {
            p->Destroy();
            p->UnLink();
            delete p;
        }
        for (void (*pfnRemove)() : m_apfnRemove)
            pfnRemove();
        if (CvxModuleAttributes* pModule = CvxModuleAttributes::pSingleton())
            pModule->FreeResources();
        CvxModuleAttributes::Exit();
        CvxCore::FreeResources();
    }

    static inline CvxLocalHost s_host;

private:
    template <class C>
    void Register()
    {
        if (CvxCore::Registry().Find(CvxString(C::kTable.pszPath)) != nullptr)
            return;
        C::RegisterDescription();
        m_apfnRemove.push_back(&C::RemoveDescription);
    }

    std::vector<void (*)()> m_apfnRemove;
    std::vector<CvxRegistryEntry*> m_apReaders;
    BootStrap::CvxGetFilePoint* m_pGetFile = nullptr;
    CvxFunctorMember<CvxLocalHost, CvxURL*, int32_t>* m_pAnswer = nullptr;
};

inline ::testing::Environment* const g_pURLLoadEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxURLLoadEnvironment);

// ---- the fixture ------------------------------------------------------------------------------------------

class URLLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pFolder = std::make_unique<CvxTempFolder>("urlload-test");
        Host().Reset();
        CvxCore::arcError().Reset();
    }
    void TearDown() override
    {
        Host().Reset();
        for (CvxWorld* pWorld : m_apWorlds)
            CvxWorld::Delete(pWorld);
        EXPECT_EQ(CvxFileLoaderThread::WaitForAll(20000), 1);
        m_pFolder.reset();
        CvxCore::arcError().Reset();
    }

    static CvxLocalHost& Host() { return CvxURLLoadEnvironment::s_host; }

    std::string Path(const std::string& strName) const { return m_pFolder->File(strName); }
    std::string Write(const std::string& strName, const std::string& strText) const
    {
        return m_pFolder->Write(strName, strText);
    }

    // A world as if read from the file of that name in the scratch folder (nothing is read), deleted at the
    // end of the test.
    CvxWorld* NewWorld(const std::string& strFile = "main.tsub")
    {
        CvxWorld* pWorld = new CvxWorld(CvxString());
        pWorld->SetFileInfo(new CvxURLFileInfo(S(Path(strFile))));
        m_apWorlds.push_back(pWorld);
        return pWorld;
    }
    // The world read from a ".tsub" file of the scratch folder by the test's reader, as a host reads one.
    CvxWorld* ReadWorld(const std::string& strFile)
    {
        CvxWorld* pWorld = new CvxWorld(CvxString());
        m_apWorlds.push_back(pWorld);
        // The file is there already, as a host that reads local files in place would say: nothing is fetched.
        CvxURL url(S(Path(strFile)));
        url.SetstrCacheFile(S(Path(strFile)));
        CvxTestSceneIn reader(url);
        CvxWriteLock lock(&pWorld->Lock());
        reader.Load(*pWorld);
        return pWorld;
    }
    CvxEntity* NewEntity(CvxWorld* pWorld, const char* pszName)
    {
        return new CvxEntity(pWorld->pentCreateSceneRoot(), CvxString(pszName));
    }
    template <class C>
    C* NewAttribute(CvxWorld* pWorld, const char* pszEntity, const std::string& strURL)
    {
        C* pAttribute = new C(NewEntity(pWorld, pszEntity));
        CvxTestSceneIn::SetURL(pAttribute, C::kPropURL, strURL);
        return pAttribute;
    }

    // Waits (bounded) until nothing of the world is pending.
    static bool Settled(CvxWorld* pWorld) { return CvxPendingLoads::Wait(pWorld->ID(), 20000); }

    static std::vector<std::string> Messages() { return ErrorMessages(); }
    static std::vector<int32_t> Codes() { return ErrorCodes(); }

    // The name without the "[..]" that makes a moved entity's name unique in its new world.
    static std::string BaseName(const CvxEntity* pEntity)
    {
        const std::string s = pEntity->strName().UTF8();
        const size_t iBracket = s.find('[');
        return iBracket != std::string::npos && s.back() == ']' ? s.substr(0, iBracket) : s;
    }
    // The names of the entity's children, in order.
    static std::vector<std::string> ChildNames(const CvxEntity* pEntity)
    {
        std::vector<std::string> a;
        for (int32_t i = 0; i < pEntity->cChildren(); ++i)
            if (const auto* pChild = dynamic_cast<const CvxEntity*>(pEntity->CvxDAGNode::Child(i)))
                a.push_back(BaseName(pChild));
        return a;
    }
    // The entities below the sub-scene that the entity received last (the loaded world's scene root), or
    // nothing when it has none.
    static std::vector<std::string> SubScene(const CvxEntity* pEntity)
    {
        const int32_t c = pEntity->cChildren();
        if (c == 0)
            return {};
        const auto* pScene = dynamic_cast<const CvxEntity*>(pEntity->CvxDAGNode::Child(c - 1));
        return pScene != nullptr ? ChildNames(pScene) : std::vector<std::string>();
    }

    // Made for each test, removed after its loads have ended.
    std::unique_ptr<CvxTempFolder> m_pFolder;
    std::vector<CvxWorld*> m_apWorlds;
};

} // namespace Quillomere::Test
