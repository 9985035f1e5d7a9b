// Test fixture for the VRML browser: besides the event model's fixture, the camera of the geometry module,
// the 3D view of the user-interface module, a stand-in NavigationInfo attribute, a small ".wrl" reader (each
// word after the header becomes a node of the scene), a host that serves local files, the binding symbols,
// and per test a browser bound to nothing.
#pragma once

#include "VRMLNodes/tests/vrml_fixture.h"

#include "VRMLNodes/bindingstack.h"
#include "VRMLNodes/browser.h"

#include "Attributes/camera.h"
#include "Widgetry/view3d.h"

#include "Core/io/archive.h"
#include "Core/io/stream.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "support/errors.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{

// What a NavigationInfo node offers the browser: "VisibilityLimit" (float), "AvatarSize" (float array),
// "HeadLight" (int) and "Speed" (float), registered where the node's own attribute will be.
class CvxAttrTestNavigationInfo : public CvxAttribute
{
public:
    static inline int32_t m_Type = 0;
    static constexpr int32_t kVisibilityLimit = 1;
    static constexpr int32_t kAvatarSize = 2;
    static constexpr int32_t kHeadLight = 3;
    static constexpr int32_t kSpeed = 4;

    explicit CvxAttrTestNavigationInfo(CvxEntity* pEntity) : CvxAttribute(pEntity)
    {
        pEntity->LinkAttribute(this);
    }
    CvxAttrTestNavigationInfo(const CvxAttrTestNavigationInfo&) = default;

    static CvxAttribute* Create(CvxEntity* pEntity) { return new CvxAttrTestNavigationInfo(pEntity); }
    static void RegisterDescription()
    {
        auto* pDescription = new CvxAttributeDescription(
            CvxString(u"Attributes/NavigationInfo/VRML"), CvxString(u"NavigationInfo"),
            CvxString(u"NavigationInfo"), &Create, nullptr, nullptr);
        new CvxAttributeProperty(pDescription, CvxString(u"VisibilityLimit"), evxPropFloat, evxUsageAll,
                                 kVisibilityLimit, 1);
        new CvxAttributeProperty(pDescription, CvxString(u"AvatarSize"), evxPropFloat | evxPropArray,
                                 evxUsageAll, kAvatarSize, 0);
        new CvxAttributeProperty(pDescription, CvxString(u"HeadLight"), evxPropInt, evxUsageAll, kHeadLight,
                                 1);
        new CvxAttributeProperty(pDescription, CvxString(u"Speed"), evxPropFloat, evxUsageAll, kSpeed, 1);
        m_Type = pDescription->ID();
    }
    static void RemoveDescription()
    {
        delete CvxCore::Registry().Find(CvxString(u"Attributes/NavigationInfo/VRML"));
    }

    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber&) const override { return new CvxAttrTestNavigationInfo(*this); }
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        if (pPath[0] == kVisibilityLimit)
            pValue->SetFloat(m_fVisibilityLimit);
        else if (pPath[0] == kHeadLight)
            pValue->SetInt(m_fHeadLight);
        else if (pPath[0] == kSpeed)
            pValue->SetFloat(m_fSpeed);
        else if (pPath[0] == kAvatarSize && pPath[1] == -1)
            pValue->SetInt(static_cast<int32_t>(m_afAvatarSize.size()));
        else if (pPath[0] == kAvatarSize && pPath[1] >= 0)
        {
            // Node attributes grow an array to the element read.
            if (static_cast<size_t>(pPath[1]) >= m_afAvatarSize.size())
                m_afAvatarSize.resize(static_cast<size_t>(pPath[1]) + 1, 0.0f);
            pValue->SetFloat(m_afAvatarSize[static_cast<size_t>(pPath[1])]);
        }
        else
            CvxAttribute::GetPropertyValue(pPath, pValue);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        CvxAttribute::SetPropertyValue(pPath, value);
    }

    float m_fVisibilityLimit = 0.0f;
    std::vector<float> m_afAvatarSize{0.25f, 1.6f, 0.75f};
    int32_t m_fHeadLight = 1;
    float m_fSpeed = 1.0f;
};

// A probe that, after recording a delivery, runs a step of the test (while one is set).
class CvxAttrActingProbe : public CvxAttrTestProbe
{
public:
    using CvxAttrTestProbe::CvxAttrTestProbe;

    void Execute(int32_t idPublic, void* pValue, int32_t cSize, double dTime, CvxContextInterface* p) override
    {
        CvxAttrTestProbe::Execute(idPublic, pValue, cSize, dTime, p);
        // A copy runs, so that the step may replace itself.
        if (const std::function<void(int32_t)> fn = m_fnOnDelivery)
            fn(idPublic);
    }

    std::function<void(int32_t idPublic)> m_fnOnDelivery;
};

// File information that keeps the URL a world was read from.
class CvxTestFileInfo : public CvxFileInfo
{
public:
    explicit CvxTestFileInfo(const CvxConstantString& strURL) : m_strURL(strURL) {}
    const CvxString& strURL() const override { return m_strURL; }

private:
    CvxString m_strURL;
};

// The ".wrl" reader of the tests: "#VRML V2.0 utf8", then words; each word becomes an entity of that name
// below "SCENE_ROOT", and the word "broken" makes the read fail after the nodes before it.
class CvxTestVRMLReader : public CvxArchiveInput
{
public:
    explicit CvxTestVRMLReader(CvxURL& url) : m_url(url) {}
    static CvxArchiveInput* Create(CvxURL& url) { return new CvxTestVRMLReader(url); }

    // The last file a reader read, and its permissions then.
    static inline std::string s_strLastFile;
    static inline std::filesystem::perms s_lastPermissions = std::filesystem::perms::unknown;

    void Load(CvxWorld& world) override
    {
        s_strLastFile = m_url.GetIFileName().UTF8();
        s_lastPermissions = std::filesystem::status(s_strLastFile).permissions();
        std::unique_ptr<CvxInputStream> pIn(m_url.GetIStream());
        if (pIn == nullptr)
            throw XvxArchive(evxArcNoStream, CvxString(u"no stream"), __LINE__, __FILE__);
        std::string text;
        for (int c = pIn->Get(); c >= 0; c = pIn->Get())
            text.push_back(static_cast<char>(c));
        const std::string strHeader = "#VRML V2.0 utf8";
        if (text.compare(0, strHeader.size(), strHeader) != 0)
            throw XvxArchive(evxArcBadFormat, CvxString(u"Invalid file header"), __LINE__, __FILE__);
        world.SetFileInfo(new CvxTestFileInfo(m_url.strAbsoluteURL()));
        CvxEntity* pScene = world.pentCreateSceneRoot();
        std::string strWord;
        for (size_t i = strHeader.size(); i <= text.size(); ++i)
        {
            if (i < text.size() && static_cast<unsigned char>(text[i]) > ' ')
            {
                strWord.push_back(text[i]);
                continue;
            }
            if (strWord == "broken")
                throw XvxArchive(evxArcUnknownToken, CvxString(u"Unknown token 'broken'."), __LINE__,
                                 __FILE__);
            if (!strWord.empty())
                new CvxEntity(pScene, CvxString::FromUTF8(strWord));
            strWord.clear();
        }
    }

private:
    CvxURL m_url;
};

// The host's file fetching for local files: the file itself is the local copy.
struct SvxLocalFiles
{
    EvxFunctor Answer(CvxURL*& pURL, int32_t&)
    {
        ++cFetches;
        const std::string strPath = pURL->strLocalPath().UTF8();
        if (!strPath.empty() && !Quillomere::Test::ReadFile(strPath).empty())
            pURL->SetstrCacheFile(pURL->strLocalPath());
        return evxFunctorStop;
    }
    int32_t cFetches = 0;
};

// The descriptions, the reader and the host, for the whole test program (after the event model's).
class CvxBrowserEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CvxAttrCamera::RegisterDescription();
        CvxAttrUIView3D::RegisterDescription();
        CvxAttrTestNavigationInfo::RegisterDescription();
        CvxNodeBindingStack::RegisterBindSymbols(nullptr);
        // A browser's symbols leave their names' entries in the registry when they go; made once here, so
        // that the tests' counts of live objects see only what each test makes.
        CvxVRMLBrowser(nullptr);
        m_pReader = new CvxArchiveDescriptionInput(evxArchiveScene, CvxString(u"Archives/Input/TestVRML"),
                                                   CvxString(u"Test VRML"), &CvxTestVRMLReader::Create,
                                                   CvxString(), CvxString(u".wrl"), nullptr, nullptr);
        m_pGetFile = new BootStrap::CvxGetFilePoint(CvxString(BootStrap::kGetFile));
        m_pAnswer = new CvxFunctorMember<SvxLocalFiles, CvxURL*, int32_t>(m_pGetFile, &s_files,
                                                                          &SvxLocalFiles::Answer);
    }
    void TearDown() override
    {
        delete m_pAnswer;
        delete m_pGetFile;
        delete m_pReader;
        CvxNodeBindingStack::RemoveBindSymbols();
        CvxAttrTestNavigationInfo::RemoveDescription();
        CvxAttrUIView3D::RemoveDescription();
        delete CvxCore::Registry().Find(CvxString(u"Attributes/Camera/Standard"));
    }

    static inline SvxLocalFiles s_files;

private:
    CvxArchiveDescriptionInput* m_pReader = nullptr;
    BootStrap::CvxGetFilePoint* m_pGetFile = nullptr;
    CvxFunctorMember<SvxLocalFiles, CvxURL*, int32_t>* m_pAnswer = nullptr;
};

inline ::testing::Environment* const g_pBrowserEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxBrowserEnvironment);

// A browser for each test, bound to nothing; the event model's fixture checks that nothing is left alive.
class BrowserTest : public VRMLTest
{
protected:
    void SetUp() override
    {
        VRMLTest::SetUp();
        m_pBrowser = std::make_unique<CvxVRMLBrowser>(nullptr);
    }
    void TearDown() override
    {
        m_pBrowser.reset();
        VRMLTest::TearDown();
    }

    // A new attribute of the type registered at the path, on the entity.
    static CvxAttribute* AddAttribute(CvxEntity* pEntity, const char16_t* pszPath)
    {
        auto* pDescription =
            dynamic_cast<CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(pszPath)));
        return pDescription != nullptr ? pDescription->Create(pEntity) : nullptr;
    }
    // A node below the world's root with a probe that records what it is sent.
    template <class P = CvxAttrTestProbe>
    P* NewProbedNode(CvxWorld* pWorld = nullptr)
    {
        return new P(new CvxEntity((pWorld != nullptr ? pWorld : m_pWorld)->pentRoot()));
    }
    // The deliveries of one public ID the probe received, as "value@time" (the value's bits as an int).
    static std::vector<std::string> Received(const CvxAttrTestProbe& probe, int32_t idPublic)
    {
        std::vector<std::string> a;
        for (const SvxDelivery& d : probe.m_aDeliveries)
            if (d.idPublic == idPublic)
            {
                int32_t i = 0;
                std::memcpy(&i, &d.f, sizeof(i));
                a.push_back(std::to_string(i) + "@" + std::to_string(d.dTime));
            }
        return a;
    }
    static int32_t Count(const CvxAttrTestProbe& probe, int32_t idPublic)
    {
        int32_t c = 0;
        for (const SvxDelivery& d : probe.m_aDeliveries)
            c += d.idPublic == idPublic ? 1 : 0;
        return c;
    }
    static int32_t SymbolID(const char16_t* pszName, const char16_t* pszSignature)
    {
        const CvxRegistrySymbol* pSymbol =
            CvxRegistrySymbol::Find(CvxString(pszName), CvxString(pszSignature));
        return pSymbol != nullptr ? pSymbol->ID() : -1;
    }
    // Raises the world's update point, as the host's frame step does.
    static void RaiseUpdate(CvxWorld* pWorld)
    {
        int32_t iResult = 0;
        pWorld->pOnUpdate()->Raise(pWorld, iResult);
    }

    std::unique_ptr<CvxVRMLBrowser> m_pBrowser;
};

} // namespace Quillomere::Test
