// The Browser script interface of the VRML browser: the VRML97 Browser operations, reading VRML text and
// files into the browsing world, and loading a world to browse.
#include "VRMLNodes/browser.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlvalues.h"

#include "Core/io/archive.h"
#include "Core/io/stream.h"
#include "Core/io/url.h"
#include "Core/io/urlloads.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

namespace Quillomere
{

namespace
{

const CvxConstantString kName(u"Quillomere Tembrax Universal");
const CvxConstantString kVersion(u"0.0.0.1");
const CvxString kNoURL;

constexpr const char* kVRMLHeader = "#VRML V2.0 utf8\n";

#define VX_THROW_BROWSER(text) throw XvxBrowser(CvxString(text), __LINE__, kBrowserSource)

// A world made for one read, deleted whatever happens (its tear-down reports its own failures).
struct SvxWorldDeleter
{
    void operator()(CvxWorld* pWorld) const { delete pWorld; }
};
using CvxWorldHolder = std::unique_ptr<CvxWorld, SvxWorldDeleter>;

// A file removed when the holder goes.
class CvxFileRemover
{
public:
    explicit CvxFileRemover(std::string strPath) : m_strPath(std::move(strPath)) {}
    CvxFileRemover(const CvxFileRemover&) = delete;
    CvxFileRemover& operator=(const CvxFileRemover&) = delete;
    ~CvxFileRemover() { std::remove(m_strPath.c_str()); }

private:
    std::string m_strPath;
};

// The host is handed web pages and files, never other schemes (mail, scripts, the host's own commands).
bool IsForTheHost(const CvxString& strURL)
{
    const CvxString strScheme = CvxURL(strURL).strScheme();
    return strScheme.Length() == 0 || strScheme.CompareI(CvxConstantString(u"http")) == 0 ||
           strScheme.CompareI(CvxConstantString(u"https")) == 0 ||
           strScheme.CompareI(CvxConstantString(u"file")) == 0;
}

// A new array of the IDs of the children of the root, in child order; owned by the caller.
CvxObjectDynArray<CvxEntityID>* NewNodeList(const CvxEntity* pRoot)
{
    auto* pNodes = new CvxObjectDynArray<CvxEntityID>();
    if (pRoot == nullptr)
        return pNodes;
    CvxChildIterator<CvxEntity> children(pRoot);
    for (CvxEntity* pChild = children.This(); pChild != nullptr; pChild = children.Next())
        (*pNodes)[pNodes->Count()] = pChild->EntityID();
    return pNodes;
}

} // namespace

const CvxConstantString& CvxVRMLBrowser::getName() const noexcept
{
    return kName;
}

const CvxConstantString& CvxVRMLBrowser::getVersion() const noexcept
{
    return kVersion;
}

const CvxConstantString& CvxVRMLBrowser::getWorldURL() const
{
    const CvxFileInfo* pInfo = m_pwldBrowsing != nullptr ? m_pwldBrowsing->pFileInfo() : nullptr;
    return pInfo != nullptr ? pInfo->strURL() : kNoURL;
}

void CvxVRMLBrowser::setDescription(const CvxConstantString&) {}

CvxWorld& CvxVRMLBrowser::BoundWorld(const char16_t* pszOperation) const
{
    if (m_pwldBrowsing == nullptr)
        throw XvxBrowser(CvxString(u"Browser.") + CvxString(pszOperation) +
                             CvxString(u": no world is bound."),
                         __LINE__, kBrowserSource);
    return *m_pwldBrowsing;
}

void CvxVRMLBrowser::replaceWorld(const CvxContiguousArray<CvxEntityID>& aNodes)
{
    CvxWorld& world = BoundWorld(u"replaceWorld");
    CvxEntity* pScene = world.pentSceneRoot();
    if (pScene != nullptr)
    {
        CvxEntity* pOrphans = world.pentCreateRoot(CvxString(kVRMLOrphansRoot));
        CvxContiguousArray<CvxEntity*> apOld;
        CvxChildIterator<CvxEntity> children(pScene);
        for (CvxEntity* pChild = children.This(); pChild != nullptr; pChild = children.Next())
            apOld[apOld.Count()] = pChild;
        for (int32_t i = 0; i < apOld.Count(); ++i)
        {
            apOld.Data()[i]->UnLink();
            apOld.Data()[i]->LinkFirstChild(pOrphans);
        }
    }
    else
        pScene = world.pentCreateSceneRoot();
    // Nodes of the browsing world only, and none that would take the scene's root below itself.
    CvxContiguousArray<CvxEntity*> apNew;
    for (int32_t i = 0; i < aNodes.Count(); ++i)
    {
        CvxEntity* pNode = BrowsingEntity(aNodes.Data()[i]);
        if (pNode != nullptr && !IsSelfOrAncestor(pNode, pScene))
            apNew[apNew.Count()] = pNode;
    }
    for (int32_t i = apNew.Count() - 1; i >= 0; --i)
        apNew.Data()[i]->UnLink();
    for (int32_t i = apNew.Count() - 1; i >= 0; --i)
        apNew.Data()[i]->LinkFirstChild(pScene);
}

void CvxVRMLBrowser::loadURL(const CvxContiguousArray<CvxString>& aURLs,
                             const CvxContiguousArray<CvxString>& aParameters)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    auto* pPoint = pRegistry != nullptr
                       ? pRegistry->FindAs<BootStrap::CvxLinkToPoint>(CvxString(BootStrap::kLinkTo))
                       : nullptr;
    if (pPoint == nullptr)
        VX_THROW_BROWSER(u"Browser.loadURL is not implemented.");
    CvxString strURL = aURLs.Count() > 0 ? aURLs.Data()[0] : CvxString();
    CvxString strParameter = aParameters.Count() > 0 ? aParameters.Data()[0] : CvxString();
    if (!IsForTheHost(strURL))
        VX_THROW_BROWSER(u"Browser.loadURL only opens http, https, file and relative URLs.");
    pPoint->Raise(strURL, strParameter);
}

CvxEntity* CvxVRMLBrowser::MergeVRML(CvxURL& url)
{
    const CvxString strFile = url.strCacheFile();
    if (CvxArchiveDescriptionInput::HandleExtension(strFile) == 0)
        return nullptr;
    std::unique_ptr<CvxArchiveInput> pReader(CvxArchiveDescriptionInput::CreateFromExtension(strFile, url));
    CvxWorldHolder pRead(new CvxWorld(CvxString()));
    pReader->Load(*pRead);
    pReader.reset();
    // The read's EXTERNPROTOs bind into the world they were declared in: they are bound (or have failed)
    // before that world's nodes move into the browsing world and it goes.
    CvxPendingLoads::Wait(pRead->ID());
    CvxEntity* pScene = pRead->pentSceneRoot();
    if (pScene != nullptr)
        pScene->SetstrName(CvxString(kVRMLLoadedSceneRoot));
    // A delivery during the read may have unbound the world: what was read then goes with its own world.
    if (m_pwldBrowsing == nullptr)
        return nullptr;
    // The scene root's entity moves into the browsing world with the rest: its children are what was read.
    CvxWriteLock lock(&m_pwldBrowsing->Lock());
    m_pwldBrowsing->MergeWorld(pRead.get());
    return pScene;
}

CvxObjectDynArray<CvxEntityID>* CvxVRMLBrowser::createVRMLFromString(const CvxConstantString& strText)
{
    BoundWorld(u"createVRMLFromString");
    // A file of this process alone (mode 0600 in its private folder), made before it is written and removed
    // however the read ends. Each call has a URL of its own: a script of the world being read may call again.
    const CvxString strFile = CvxURL::strTempFileName(CvxString(u".wrl"));
    if (strFile.Length() == 0)
        VX_THROW_BROWSER(u"Browser.createVRMLFromString could not make a temporary file.");
    const CvxFileRemover remover(strFile.UTF8());
    {
        CvxURL file(strFile, CvxString());
        std::unique_ptr<CvxOutputStream> pOut(file.GetOStream());
        if (pOut != nullptr)
        {
            pOut->Write(kVRMLHeader);
            pOut->Write(strText.UTF8());
            pOut->Put('\n');
        }
        if (pOut == nullptr || !pOut->Flush())
            VX_THROW_BROWSER(u"Browser.createVRMLFromString could not write its temporary file.");
    }
    // The text is read as the world's own, so that its relative URLs (an EXTERNPROTO's among them) resolve
    // against the world's URL; the file is this process's own and is read where it is, without a fetch.
    const CvxString strWorldURL = getWorldURL();
    CvxURL url(strWorldURL.Length() > 0 ? strWorldURL : strFile, CvxString());
    url.SetstrCacheFile(strFile);
    CvxEntity* pRead = nullptr;
    try
    {
        pRead = MergeVRML(url);
    }
    catch (const XvxException& x)
    {
        throw XvxBrowser(CvxString(u"Browser.createVRMLFromString: ") + x.strDescription(), __LINE__,
                         kBrowserSource);
    }
    return NewNodeList(pRead);
}

// "OnVRMLFromURLLoaded": once the fetch has ended with a local file, the file is read into the browsing
// world; a read that fails leaves nothing. It answers 1 in every case.
class CvxVRMLBrowser::CvxURLRead : public CvxLoaderFunctor
{
public:
    explicit CvxURLRead(CvxVRMLBrowser& browser) : m_browser(browser) {}

    EvxFunctor Call(SvxLoaderState& state, int32_t& iResult) override
    {
        iResult = 1;
        if (state.eState != evxDownloadComplete || state.pURL == nullptr)
            return evxFunctorContinue;
        try
        {
            m_pRead = m_browser.MergeVRML(*state.pURL);
        }
        catch (const XvxException&)
        {
            m_pRead = nullptr;
        }
        return evxFunctorContinue;
    }
    // The root of what the fetch read, now in the browsing world; null when it read nothing.
    CvxEntity* pRead() const noexcept { return m_pRead; }

private:
    CvxVRMLBrowser& m_browser;
    CvxEntity* m_pRead = nullptr;
};

void CvxVRMLBrowser::createVRMLFromURL(const CvxContiguousArray<CvxString>& aURLs, const CvxEntityID& idNode,
                                       const CvxConstantString& strEvent)
{
    BoundWorld(u"createVRMLFromURL");
    CvxEntity* pNode = BrowsingEntity(idNode);
    if (pNode == nullptr)
        VX_THROW_BROWSER(u"Destination node does not exist.");
    CvxAttrEventInfo* pTable = EventTableOf(pNode);
    if (pTable == nullptr)
        VX_THROW_BROWSER(u"Destination event does not exist.");
    CvxVRMLEvent* pEvent = pTable->FindEventIn(strEvent);
    if (pEvent == nullptr || pEvent->EventType() != evxMFNode)
        VX_THROW_BROWSER(u"Destination is not an eventIn MFNode or exposedField MFNode.");

    const CvxString strBase = getWorldURL();
    for (int32_t i = 0; i < aURLs.Count(); ++i)
    {
        const CvxString& strURL = aURLs.Data()[i];
        if (strURL.Length() == 0)
            continue;
        CvxURLRead read(*this);
        try
        {
            CvxURL url(strURL, strBase);
            if (CvxArchiveDescriptionInput::HandleExtension(url.strAbsoluteURL()) == 0)
                continue;
            url.SetpCallbackFunctor(&read);
            url.GetFileSync();
        }
        catch (const XvxException&)
        {
            continue;
        }
        if (read.pRead() == nullptr)
            continue;
        CvxVRMLMFValue<SvxVRMLSFNode> nodes(NewNodeList(read.pRead()));
        pEvent->SetValue(&nodes, VRMLValueSize(evxMFNode), CvxCore::GetSystemTime(), m_pwldBrowsing, 1, 0);
        return;
    }
    VX_THROW_BROWSER(u"Browser.createVRMLFromURL failed to load correctly.");
}

void CvxVRMLBrowser::FindRouteEnds(const CvxEntityID& idFrom, const CvxConstantString& strFrom,
                                   const CvxEntityID& idTo, const CvxConstantString& strTo,
                                   SvxRouteEnds& ends)
{
    ends.pFrom = idFrom.pEntity();
    if (ends.pFrom == nullptr)
        VX_THROW_BROWSER(u"Route source node does not exist.");
    // A route carries entity IDs of its source's world.
    ends.pTo = idTo.pEntity();
    if (ends.pTo == nullptr || ends.pTo->World() != ends.pFrom->World())
        VX_THROW_BROWSER(u"Route destination node does not exist.");
    CvxAttrEventInfo* pFromTable = EventTableOf(ends.pFrom);
    if (pFromTable == nullptr)
        VX_THROW_BROWSER(u"Route source event does not exist.");
    CvxAttrEventInfo* pToTable = EventTableOf(ends.pTo);
    if (pToTable == nullptr)
        VX_THROW_BROWSER(u"Route destination event does not exist.");
    ends.pOut = dynamic_cast<CvxVRMLEventOutBase*>(pFromTable->FindEventOut(strFrom));
    if (ends.pOut == nullptr)
        VX_THROW_BROWSER(u"Route source is not an EventOut.");
    ends.pIn = dynamic_cast<CvxVRMLEventInBase*>(pToTable->FindEventIn(strTo));
    if (ends.pIn == nullptr)
        VX_THROW_BROWSER(u"Route destination is not an EventIn.");
}

void CvxVRMLBrowser::addRoute(const CvxEntityID& idFrom, const CvxConstantString& strFrom,
                              const CvxEntityID& idTo, const CvxConstantString& strTo)
{
    SvxRouteEnds ends;
    FindRouteEnds(idFrom, strFrom, idTo, strTo, ends);
    AddRoute(ends.pOut, ends.pTo->ID(), ends.pIn->PublicID(), ends.pFrom->EntityID());
}

void CvxVRMLBrowser::deleteRoute(const CvxEntityID& idFrom, const CvxConstantString& strFrom,
                                 const CvxEntityID& idTo, const CvxConstantString& strTo)
{
    SvxRouteEnds ends;
    FindRouteEnds(idFrom, strFrom, idTo, strTo, ends);
    DeleteRoute(ends.pOut, ends.pTo->ID(), ends.pIn->PublicID(), ends.pFrom->EntityID());
}

CvxWorld* CvxVRMLBrowser::LoadAndBindWorld(const CvxConstantString& strPath)
{
    const CvxString strExpanded = CvxString(strPath).ExpandMacros();
    if (strExpanded.Length() == 0)
        return nullptr;
    const CvxString strBase = CvxString(u"%URL%").ExpandMacros();
    CvxURL url = strBase.Length() == 0                   ? CvxURL(strExpanded)
                 : strBase[strBase.Length() - 1] == u'/' ? CvxURL(strExpanded, strBase)
                                                         : CvxURL(strBase);
    if (CvxArchiveDescriptionInput::HandleExtension(strExpanded) == 0)
        return nullptr;
    std::unique_ptr<CvxArchiveInput> pReader;
    CvxWorld* pWorld = nullptr;
    try
    {
        pReader.reset(CvxArchiveDescriptionInput::CreateFromExtension(strExpanded, url));
        pWorld = new CvxWorld(CvxString());
        BindWorld(pWorld);
        pReader->Load(*pWorld);
        BindFirstNodes(*pWorld);
        return pWorld;
    }
    catch (const XvxException& x)
    {
        std::cout << x << std::endl;
        if (CvxErrorInterface* pErrors = CvxCore::parcError())
            pErrors->WriteError(0, kBrowserErrorCode, x.strDescription());
        // Unbound before it goes, so that the browser never holds a deleted world.
        if (pWorld != nullptr && m_pwldBrowsing == pWorld)
            BindWorld(nullptr);
        delete pWorld;
        return nullptr;
    }
}

} // namespace Quillomere
