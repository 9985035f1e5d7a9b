// The Script node's host: the abstract script back end (CvxScriptInterface), the registry entry by which a
// back end offers itself for a MIME type (CvxScriptInterfaceDescription), and the attribute that picks a back
// end for a node's URLs and passes it the node's events (CvxAttrScriptNode).
#pragma once

#include "VRMLNodes/vrmldestination.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Core/model/attribute.h"
#include "Core/model/attrkind.h"
#include "Core/model/proptable.h"
#include "Core/model/regentry.h"

#include <cstdint>
#include <memory>

namespace Quillomere
{

class CvxAttrEventInfo;
class CvxEntity;
class CvxModule;
class CvxRenumber;
class CvxURL;
class CvxURLBuffer;
class CvxVRMLEvent;
class CvxWorld;

// A script back end: one running script of one Script node. The node drives it through these operations.
class CvxScriptInterface
{
public:
    virtual ~CvxScriptInterface();
    // The back end's index for the event, or a negative value when the script does not want it.
    virtual int32_t AddEvent(CvxVRMLEvent* pEvent) = 0;
    // Loads and starts the script; its result is the node's start's.
    virtual int32_t Initialise() = 0;
    virtual void Shutdown() = 0;
    // The event of that index received the value (the transfer form of its type) at the time; the event
    // holds the value already.
    virtual void ProcessEvent(int32_t iIndex, void* pValue, int32_t cSize, double dTime) = 0;
    virtual void EventsProcessed() = 0;
    // The node's IDs were renumbered.
    virtual void Renumber(const CvxRenumber& renumber) = 0;

protected:
    CvxScriptInterface() = default;
    CvxScriptInterface(const CvxScriptInterface&) = default;
    CvxScriptInterface& operator=(const CvxScriptInterface&) = default;
};

// Makes the back end of a script: from the script's data (which it takes over) for the Script node's entity;
// null when it cannot.
using PvxScriptInterfaceFactory = CvxScriptInterface* (*)(CvxURLBuffer* pBuffer, CvxEntity* pEntity);

// The registry entry "VRML/ScriptInterfaces/" + MIME type through which a script binding offers its back end.
class CvxScriptInterfaceDescription : private CvxRegistryConstruction<CvxScriptInterfaceDescription>,
                                      public CvxRegistryEntry
{
public:
    // "VRML/ScriptInterfaces/" (the prefix of every entry's path).
    static const CvxConstantString& strPathPrefix() noexcept;

    CvxScriptInterfaceDescription(const CvxConstantString& strPath, PvxScriptInterfaceFactory pfnFactory,
                                  CvxModule* pModule, CvxWorld* pWorld);
    ~CvxScriptInterfaceDescription() override;

    PvxScriptInterfaceFactory pfnFactory() const noexcept { return m_pfnFactory; }
    // The factory's back end; the buffer is the factory's from the call on.
    CvxScriptInterface* Create(CvxURLBuffer* pBuffer, CvxEntity* pEntity) const;

private:
    PvxScriptInterfaceFactory m_pfnFactory;
};

// One event a back end took: the event's public ID, the ID of its private symbol ("[" + name + "]", under
// which its values reach the node's attribute) and the back end's index.
struct SvxEventIDPair
{
    int32_t idPublic = 0;
    int32_t idPrivate = 0;
    int32_t iIndex = 0;
};

// "Attributes/Executable/VRML/ScriptNode": the attribute of a Script node. Started (by the world's start, or
// by "init" or the browser's "initialize"), it makes a back end for the first of its URLs whose MIME type
// has one, offers it the events of the node's event table and routes the accepted ones to itself under their
// private names; every value that arrives under one goes to the back end with its index. "eventsProcessed"
// and "shutdown" go to the back end too. Without a back end only a start does anything.
class CvxAttrScriptNode : public TvxAttributeKind<CvxAttrScriptNode, CvxVRMLReceiver>
{
public:
    static constexpr int32_t kPropIDURL = 1;
    static constexpr int32_t kPropIDNodeEntity = 2;

    explicit CvxAttrScriptNode(CvxEntity* pOwner);
    // The URLs and the node entity; no back end, nothing mapped, not started.
    CvxAttrScriptNode(const CvxAttrScriptNode& a);
    CvxAttrScriptNode& operator=(const CvxAttrScriptNode&) = delete;
    // Stops a started script and deletes the back end.
    ~CvxAttrScriptNode() override;

    static const SvxAttributeTable kTable;
    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    // Both entries, and the private symbols the nodes made.
    static void RemoveDescription();
    // Looks up "eventsProcessed", "shutdown", "init" and "initialize" ("()v"), which it does not make; a
    // symbol not found matches no ID.
    static void AcquireSymbols();
    static CvxFunctorTyped* CreateFunctorExecutable(EvxFunctor (*pfnCallback)(CvxExecutableInterface*,
                                                                              CvxProcessor*),
                                                    CvxProcessor* pProcessor);
    static CvxExecutableInterface* CastToExecutable(CvxAttribute* pAttribute);

    // The start: nothing when started; else the back end is made when there is none (none made: not
    // started), the events are mapped and the back end's Initialise runs. Its result, or 0.
    int32_t Start();
    void Initialize() override { Start(); }
    // The stop: not started, the back end told, the private destinations removed and the map emptied; the
    // back end stays for the next start. Nothing while not started.
    void ShutDown() override;
    // Starts the world's Script nodes whose start waited for the browser to have a world.
    static void StartAwaiting(CvxWorld& world);

    // The attribute part, the node entity as an attribute ID, the map's IDs (last to first) as public-symbol
    // IDs, then the back end's.
    void Renumber(const CvxRenumber& renumber) override;
    // The start, the stop and "eventsProcessed", or a value for a mapped event, which is released once the
    // back end has seen it; any other ID is ignored.
    void Execute(int32_t idPublic, void* pValue, int32_t cSize, double dTime,
                 CvxContextInterface* pContext) override;
    int32_t Exists(int32_t idPublic, CvxContextInterface* pContext) override;

    bool IsStarted() const noexcept { return m_fStarted != 0; }
    CvxScriptInterface* pBackEnd() const noexcept { return m_pBackEnd.get(); }
    const CvxContiguousArray<SvxEventIDPair>& EventMap() const noexcept { return m_aMap; }
    const CvxContiguousArray<CvxString>& URLs() const noexcept { return m_astrURLs; }

private:
    friend struct TvxPropertyRows<CvxAttrScriptNode>;

    // Tries the URLs in order; whether a back end was made.
    bool MakeBackEnd();
    // The node's event table, or null.
    CvxAttrEventInfo* NodeTable() const;
    void MapEvents(CvxAttrEventInfo& table);
    const SvxEventIDPair* FindPrivate(int32_t idPrivate) const noexcept;
    void URLChanged();

    CvxContiguousArray<CvxString> m_astrURLs;
    int32_t m_idNodeEntity = 0;
    // The URL the back end's script came from, which the script's data names and so outlives.
    std::unique_ptr<CvxURL> m_pScriptURL;
    std::unique_ptr<CvxScriptInterface> m_pBackEnd;
    CvxContiguousArray<SvxEventIDPair> m_aMap;
    int32_t m_fStarted = 0;
    // That no back end takes the script was said (once: a start that failed is tried again).
    bool m_fNoBackEndSaid = false;
    // Started while the browser had no world: the start comes when one is bound.
    bool m_fAwaitingWorld = false;
};

} // namespace Quillomere
