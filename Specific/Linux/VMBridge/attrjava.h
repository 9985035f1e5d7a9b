// CvxAttrJava, the "JavaVRML" attribute: runs a Java script class for a VRML node entity without a Script
// node. Its "URL" names the class file; its "EventIn" entries say which executions become events of the
// node handed to the script; the executions of "init", "shutdown" and "eventsProcessed" call the script's
// methods of those names.
#pragma once

#include "VMBridge/javavm.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attrkind.h"
#include "Core/model/registrypaths.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quillomere
{

class CvxJavaMarshallingThread;
class CvxJavaScriptLoader;
class CvxModule;
class CvxVRMLEvent;

// One "EventIn" entry: the execution ID it answers, the node's event whose value and time the script gets,
// and the name the script sees it by.
class CvxJavaEventTranslator
{
public:
    CvxJavaEventTranslator() = default;
    CvxJavaEventTranslator(const CvxJavaEventTranslator&) = delete;
    CvxJavaEventTranslator& operator=(const CvxJavaEventTranslator&) = delete;
    virtual ~CvxJavaEventTranslator() = default;

    // Finds the node's event of FromEventID and makes its read-only field object on a node object of the
    // entity; without event information or such an event the entry has no field.
    void Init(CvxJavaMarshallingThread& thread, CvxEntity* pEntity);
    // A new vrml.Event of the entry's name, the event's last time and the field; empty without a field. Sets
    // the browser's current event time to that last time.
    CvxJavaObject MakeEvent(CvxJavaMarshallingThread& thread);
    void Release() noexcept { m_field.Reset(); }

    bool fHasField() const noexcept { return static_cast<bool>(m_field); }

    int32_t m_idEvent = 0;
    int32_t m_idFromEvent = 0;
    CvxString m_strName;

private:
    CvxVRMLEvent* m_pEvent = nullptr;
    CvxJavaObject m_field;
};

class CvxAttrJava : public TvxAttributeKind<CvxAttrJava, CvxExecutableInterface>
{
public:
    static constexpr int32_t kPropURL = 1;
    static constexpr int32_t kPropEventIn = 2;
    static constexpr int32_t kPropEventName = 3;
    static constexpr int32_t kPropEventID = 4;
    static constexpr int32_t kPropFromEventID = 5;
    static constexpr int32_t kPropNumEventIns = 6;

    static const SvxAttributeTable kTable;
    static constexpr SvxImplementorEntry kImplementors[] = {{RegistryPaths::Narrow::kImplExecutableJavaVRML}};

    explicit CvxAttrJava(CvxEntity* pEntity);
    // The attribute part only: no URL, no script, no entries.
    CvxAttrJava(const CvxAttrJava& a);
    // ShutDown, then the script's handle goes; failures are written to the error list.
    ~CvxAttrJava() override;

    // The description and its executable entry, over the Java thread and loader the attributes use.
    static void RegisterDescription(CvxModule* pModule, CvxJavaMarshallingThread* pThread,
                                    CvxJavaScriptLoader* pLoader);
    static void RemoveDescription();
    // The IDs of "eventsProcessed", "shutdown" and "init" ("()v"); -1 for one not registered.
    static void FindExecutableSymbols();

    // The entries' Java objects, then the script's initialize when it was never initialised.
    void Initialize() override;
    // The script's shutdown when it was initialised; the entries' objects go, the script stays.
    void ShutDown() override;

    // "URL", "NumEventIns" and the "EventIn" entries, which no binding can say: setting the URL loads a
    // script, and the entries' count is both a property and the array's -1 element.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;
    // The attribute part's, then the entries' event IDs as public symbols.
    void Renumber(const CvxRenumber& renumber) override;

    void Execute(int32_t idPublic, void* pValue, int32_t cSize, double dTime,
                 CvxContextInterface* pContext) override;
    int32_t Exists(int32_t idPublic, CvxContextInterface* pContext) override;
    void Reset(CvxContextInterface*) override {}
    void Rewind(CvxContextInterface*) override {}
    void SetSection(int32_t, CvxContextInterface*) override {}
    CvxExecutableInterface& operator<<(double) override { return *this; }
    CvxExecutableInterface& operator<<(float) override { return *this; }
    CvxExecutableInterface& operator<<(int32_t) override { return *this; }
    CvxExecutableInterface& operator<<(uint16_t) override { return *this; }
    CvxExecutableInterface& operator<<(uint8_t) override { return *this; }

    const CvxString& strURL() const noexcept { return m_strURL; }
    bool fHasScript() const noexcept { return static_cast<bool>(m_handle); }
    // The global handle through which the attribute calls its script (empty without one).
    const CvxJavaObject& ScriptHandle() const noexcept { return m_handle; }
    int32_t fInitialised() const noexcept { return m_fInitialised; }
    int32_t cEntries() const noexcept { return static_cast<int32_t>(m_apEntries.size()); }
    const CvxJavaEventTranslator* pEntry(int32_t i) const noexcept
    {
        return i >= 0 && i < cEntries() ? m_apEntries[static_cast<size_t>(i)].get() : nullptr;
    }

private:
    void SetURL(const CvxConstantString& strURL);
    // Calls a method "()V" of the script, when one is held.
    void CallScript(const char* pszMethod);
    // Entries kept, new ones empty.
    void ResizeEntries(int32_t cEntries);

    CvxString m_strURL;
    CvxJavaObject m_script;
    CvxJavaObject m_handle;
    int32_t m_fInitialised = 0;
    std::vector<std::unique_ptr<CvxJavaEventTranslator>> m_apEntries;
};

} // namespace Quillomere
