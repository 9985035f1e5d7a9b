// The Java back end of Script nodes: loading the script, its event translators, and the calls of
// initialize, processEvents, eventsProcessed and shutdown.
#include "VMBridge/javabackend.h"

#include "VMBridge/javaloader.h"
#include "VMBridge/javathread.h"
#include "VMBridge/vmbridgemodule.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/io/fetch.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include <memory>
#include <new>
#include <string>

namespace Quillomere
{

namespace
{

// Connects a VRML Script node to a Java object. CreateJavaBackEnd loads the script's class from
// the buffer into a back end, AddEvent collects a translator for each event the script takes, and
// Initialise gives the translators their Java field objects before it calls the script's
// initialize. ProcessEvent then wraps one node event at a time in a vrml.Event and passes it to
// processEvents. Calls into Java go through the marshalling thread, and ThrowPending after them
// turns a Java exception into a C++ one. Shutdown undoes the binding, and the destructor runs it
// too.
constexpr const char* kSourceFile = "javabackend";
constexpr char16_t kCrashed[] = u"Java VM crashed! Woe, woe and thrice woe!";

int32_t WorldID(const CvxEntity* pEntity)
{
    return pEntity != nullptr && pEntity->World() != nullptr ? pEntity->World()->ID() : 0;
}

int32_t EntityID(const CvxEntity* pEntity)
{
    return pEntity != nullptr ? pEntity->ID() : 0;
}

} // namespace

// ---- translators ------------------------------------------------------------------------------------------

CvxJavaObject NewConstField(CvxJavaMarshallingThread& thread, CvxEntity* pEntity, const CvxVRMLEvent& event,
                            const char* pszFile)
{
    const CvxJavaObject node =
        thread.NewObject("vrml/node/Node", "(II)", {JavaInt(WorldID(pEntity)), JavaInt(EntityID(pEntity))});
    thread.ThrowPending(__LINE__, pszFile);
    // An event whose type name is SFVec3f gets the class vrml/field/ConstSFVec3f.
    const std::string strClass = "vrml/field/Const" + CvxString(event.strTypeName()).Latin1();
    CvxJavaObject field =
        thread.NewObject(strClass.c_str(), "(Lvrml/BaseNode;I)", {JavaRef(node), JavaInt(event.PublicID())});
    thread.ThrowPending(__LINE__, pszFile);
    return field;
}

CvxJavaObject NewJavaEvent(CvxJavaMarshallingThread& thread, const CvxConstantString& strName,
                           const CvxVRMLEvent& event, const CvxJavaObject& field, const char* pszFile)
{
    const CvxJavaObject name = thread.MakeString(&strName);
    const double dLastTime = event.LastTime();
    CvxJavaObject object = thread.NewObject("vrml/Event", "(Ljava/lang/String;DLvrml/ConstField;)",
                                            {JavaRef(name), JavaDouble(dLastTime), JavaRef(field)});
    thread.ThrowPending(__LINE__, pszFile);
    // The natives read this time back through EventTime, so a field the script sets while it
    // handles the event is sent on with the event's own time.
    if (CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser())
        pBrowser->SetCurrentEventTime(dLastTime);
    return object;
}

void CvxJavaBEEventTranslator::Init(CvxJavaMarshallingThread& thread, CvxEntity* pEntity)
{
    if (m_pEvent == nullptr)
        return;
    // Emptied first: if NewConstField throws, the translator is left without a field and MakeEvent
    // returns an empty object rather than an event on the old field.
    m_field.Reset();
    // The request's object is a global reference already: it is the handle the translator holds.
    m_field = NewConstField(thread, pEntity, *m_pEvent, kSourceFile);
}

CvxJavaObject CvxJavaBEEventTranslator::MakeEvent(CvxJavaMarshallingThread& thread)
{
    if (!m_field || m_pEvent == nullptr)
        return CvxJavaObject();
    const CvxString strName = m_pSymbol != nullptr ? m_pSymbol->strSymbolName() : m_pEvent->strName();
    return NewJavaEvent(thread, strName, *m_pEvent, m_field, kSourceFile);
}

// ---- the back end -----------------------------------------------------------------------------------------

CvxJavaBackEnd::CvxJavaBackEnd(CvxJavaMarshallingThread& thread, CvxJavaScriptLoader& loader,
                               CvxURLBuffer* pBuffer, CvxEntity* pEntity)
    : m_thread(thread), m_pEntity(pEntity)
{
    // Without bytes the object is still built, but with no handle: Initialise then returns 0 and
    // the calls into the script are skipped.
    if (pBuffer == nullptr || pBuffer->Count() < 1)
        return;
    m_script = loader.LoadScript(pBuffer);
    m_thread.ThrowPending(__LINE__, kSourceFile);
    if (m_script)
    {
        // The script is called through this handle, which Shutdown has to give back with
        // FreeHandle; m_script is merely reset.
        m_handle = m_thread.NewHandle(m_script);
        m_thread.ThrowPending(__LINE__, kSourceFile);
        m_thread.SetNodeIdentity(m_script, WorldID(pEntity), EntityID(pEntity));
        m_thread.ThrowPending(__LINE__, kSourceFile);
    }
}

CvxJavaBackEnd::~CvxJavaBackEnd()
{
    // An exception that left a destructor would end the process, so a failing Shutdown is reported
    // instead.
    try
    {
        Shutdown();
    }
    catch (...)
    {
        ReportJavaError(20000, CurrentExceptionText());
    }
    for (int32_t i = m_apTranslators.Count() - 1; i >= 0; --i)
        delete m_apTranslators.Data()[i];
}

int32_t CvxJavaBackEnd::AddEvent(CvxVRMLEvent* pEvent)
{
    // A null event fails both casts and is refused as well.
    if (dynamic_cast<CvxVRMLEventInBase*>(pEvent) == nullptr &&
        dynamic_cast<CvxVRMLExposedFieldBase*>(pEvent) == nullptr)
        return -1;
    const CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::Find(pEvent->PublicID());
    if (pSymbol == nullptr)
        return -1;
    const CvxString strName = pSymbol->strSymbolName();
    if (strName == CvxString(u"url") || strName == CvxString(u"directOutput") ||
        strName == CvxString(u"mustEvaluate"))
        return -1;
    // The index is the event's number for ProcessEvent. Refused events use none up: if the second
    // of three events is refused, the others get 0 and 1.
    const int32_t iIndex = m_apTranslators.Count();
    m_apTranslators[iIndex] = new CvxJavaBEEventTranslator(pSymbol, pEvent);
    return iIndex;
}

int32_t CvxJavaBackEnd::Initialise()
{
    // Runs on each call, even after the script is initialised, so events added since the last call
    // get their fields here. It comes before initialize, which may already use them.
    for (int32_t i = m_apTranslators.Count() - 1; i >= 0; --i)
        m_apTranslators.Data()[i]->Init(m_thread, m_pEntity);
    if (m_fInitialised != 0)
        return m_fInitialised;
    if (!m_handle)
        return m_fInitialised;
    m_thread.CallMethod(m_handle, "initialize", "()V", {});
    m_thread.ThrowPending(__LINE__, kSourceFile);
    // Set only after the exception check: a script whose initialize throws gets no shutdown call,
    // and a later Initialise tries it again.
    m_fInitialised = 1;
    return m_fInitialised;
}

void CvxJavaBackEnd::ProcessEvent(int32_t iIndex, void*, int32_t, double)
{
    if (iIndex < 0 || iIndex >= m_apTranslators.Count())
        return;
    // The value, size and time passed in are not used: the event carries its field object and its
    // own last time. It is made before the handle check, so the browser's event time moves even
    // without a script.
    const CvxJavaObject event = m_apTranslators.Data()[iIndex]->MakeEvent(m_thread);
    if (!m_handle)
        return;
    const CvxJavaObject events = m_thread.NewObjectArray(1, "vrml/Event", {&event});
    m_thread.ThrowPending(__LINE__, kSourceFile);
    m_thread.CallMethod(m_handle, "processEvents", "(I[Lvrml/Event;)V", {JavaInt(1), JavaRef(events)});
    m_thread.ThrowPending(__LINE__, kSourceFile);
}

void CvxJavaBackEnd::EventsProcessed()
{
    if (!m_handle)
        return;
    m_thread.CallMethod(m_handle, "eventsProcessed", "()V", {});
    m_thread.ThrowPending(__LINE__, kSourceFile);
}

void CvxJavaBackEnd::Shutdown()
{
    if (m_fInitialised != 0 && m_handle)
    {
        // Cleared before the call, so that a second Shutdown after a throwing script does not call
        // shutdown again but goes on to free the handle.
        m_fInitialised = 0;
        m_thread.CallMethod(m_handle, "shutdown", "()V", {});
        m_thread.ThrowPending(__LINE__, kSourceFile);
    }
    CvxJavaObject handle = std::move(m_handle);
    m_script.Reset();
    if (handle)
    {
        try
        {
            m_thread.FreeHandle(handle);
        }
        catch (...)
        {
            throw XvxJava(__LINE__, kSourceFile, CvxString(kCrashed));
        }
    }
    for (int32_t i = m_apTranslators.Count() - 1; i >= 0; --i)
        m_apTranslators.Data()[i]->Release();
}

// ---- the description --------------------------------------------------------------------------------------

void RegisterJavaScriptInterface(CvxModule* pModule)
{
    // The new description is not kept here; RemoveJavaScriptInterface finds it under the same path
    // and deletes it. The check keeps a second registration from making another.
    if (CvxCore::Registry().Find(CvxString(RegistryPaths::kVrmlScriptInterfaceJava)) == nullptr)
        new CvxScriptInterfaceDescription(CvxString(RegistryPaths::kVrmlScriptInterfaceJava),
                                          CreateJavaBackEnd, pModule, nullptr);
}

void RemoveJavaScriptInterface()
{
    delete CvxCore::Registry().Find(CvxString(RegistryPaths::kVrmlScriptInterfaceJava));
}

CvxScriptInterface* CreateJavaBackEnd(CvxURLBuffer* pBuffer, CvxEntity* pEntity)
{
    CvxJavaMarshallingThread* pThread = CvxModuleVMBridge::pMarshallingThread();
    CvxJavaScriptLoader* pLoader = CvxModuleVMBridge::pLoader();
    if (pThread == nullptr || pLoader == nullptr)
    {
        // The buffer is the factory's on this path too, and pOwned does not exist yet.
        delete pBuffer;
        return nullptr;
    }
    // The bytes are the factory's from the call on, and the class defined from them needs them no more.
    const std::unique_ptr<CvxURLBuffer> pOwned(pBuffer);
    try
    {
        return new CvxJavaBackEnd(*pThread, *pLoader, pBuffer, pEntity);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    catch (const XvxJava& x)
    {
        // The Script node tries its next url without a word: why this one failed is said here.
        ReportJavaError(20000, x.strDescription());
        throw;
    }
}

} // namespace Quillomere
