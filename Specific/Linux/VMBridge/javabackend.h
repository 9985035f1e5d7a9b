// CvxJavaBackEnd: the back end of a VRML Script node whose script is a Java class: it binds the loaded
// vrml.node.Script to the node and hands it the node's events through read-only field objects.
#pragma once

#include "VMBridge/javavm.h"

#include "VRMLNodes/scriptnode.h"

#include "Core/base/arrays.h"

#include <cstdint>

namespace Quillomere
{

class CvxEntity;
class CvxJavaMarshallingThread;
class CvxJavaScriptLoader;
class CvxRegistrySymbol;
class CvxURLBuffer;
class CvxVRMLEvent;

// The read-only field object ("vrml/field/Const" + the event's type) of a node event, on a new node object of
// the entity; a Java exception is thrown as XvxJava from the file.
CvxJavaObject NewConstField(CvxJavaMarshallingThread& thread, CvxEntity* pEntity, const CvxVRMLEvent& event,
                            const char* pszFile);
// A new vrml.Event of the name, the event's last time and the field; sets the browser's current event time to
// that last time.
CvxJavaObject NewJavaEvent(CvxJavaMarshallingThread& thread, const CvxConstantString& strName,
                           const CvxVRMLEvent& event, const CvxJavaObject& field, const char* pszFile);

// One event the script takes: its symbol (whose parent names the event), the event, and the script's
// read-only field of it.
class CvxJavaBEEventTranslator
{
public:
    CvxJavaBEEventTranslator() = default;
    CvxJavaBEEventTranslator(const CvxRegistrySymbol* pSymbol, CvxVRMLEvent* pEvent)
        : m_pSymbol(pSymbol), m_pEvent(pEvent)
    {
    }
    CvxJavaBEEventTranslator(CvxJavaBEEventTranslator&&) noexcept = default;
    CvxJavaBEEventTranslator& operator=(CvxJavaBEEventTranslator&&) noexcept = default;
    virtual ~CvxJavaBEEventTranslator() = default;

    // Makes the field object ("vrml/field/Const" + the event's type) on a node object of the entity.
    void Init(CvxJavaMarshallingThread& thread, CvxEntity* pEntity);
    // A new vrml.Event of the event's name, last time and field; empty without a field. Sets the browser's
    // current event time to the event's last time.
    CvxJavaObject MakeEvent(CvxJavaMarshallingThread& thread);
    void Release() noexcept { m_field.Reset(); }

    bool fHasField() const noexcept { return static_cast<bool>(m_field); }
    CvxVRMLEvent* pEvent() const noexcept { return m_pEvent; }

private:
    const CvxRegistrySymbol* m_pSymbol = nullptr;
    CvxVRMLEvent* m_pEvent = nullptr;
    CvxJavaObject m_field;
};

class CvxJavaBackEnd : public CvxScriptInterface
{
public:
    // Loads the buffer's class (a buffer with at least one byte; the buffer stays the caller's) and binds it
    // to the entity. A Java exception of the load is thrown as XvxJava.
    CvxJavaBackEnd(CvxJavaMarshallingThread& thread, CvxJavaScriptLoader& loader, CvxURLBuffer* pBuffer,
                   CvxEntity* pEntity);
    // Shutdown; a failure is written to the error list.
    ~CvxJavaBackEnd() override;

    // Takes eventIns and exposedFields other than url, directOutput and mustEvaluate.
    int32_t AddEvent(CvxVRMLEvent* pEvent) override;
    int32_t Initialise() override;
    void Shutdown() override;
    void ProcessEvent(int32_t iIndex, void* pValue, int32_t cSize, double dTime) override;
    void EventsProcessed() override;
    void Renumber(const CvxRenumber&) override {}

    bool fHasScript() const noexcept { return static_cast<bool>(m_handle); }
    // The global handle through which the back end calls its script (empty without one).
    const CvxJavaObject& ScriptHandle() const noexcept { return m_handle; }
    int32_t fInitialised() const noexcept { return m_fInitialised; }
    const CvxContiguousArray<CvxJavaBEEventTranslator*>& Translators() const noexcept
    {
        return m_apTranslators;
    }

private:
    CvxJavaMarshallingThread& m_thread;
    CvxJavaObject m_script;
    CvxJavaObject m_handle;
    int32_t m_fInitialised = 0;
    CvxEntity* m_pEntity;
    CvxContiguousArray<CvxJavaBEEventTranslator*> m_apTranslators;
};

// "VRML/ScriptInterfaces/application/x-java" and its factory, over the module's thread and loader.
void RegisterJavaScriptInterface(CvxModule* pModule);
void RemoveJavaScriptInterface();
CvxScriptInterface* CreateJavaBackEnd(CvxURLBuffer* pBuffer, CvxEntity* pEntity);

} // namespace Quillomere
