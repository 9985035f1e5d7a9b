// The JavaVRML attribute: its description, its properties (the URL loads the script), its EventIn entries
// and the executions that reach the script.
#include "VMBridge/attrjava.h"

#include "VMBridge/javabackend.h"
#include "VMBridge/javaloader.h"
#include "VMBridge/javathread.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/regentry.h"
#include "Core/model/world.h"

#include <atomic>
#include <string>
#include <utility>

namespace Quillomere
{

template <>
struct TvxPropertyRows<CvxAttrJava>
{
    using C = CvxAttrJava;
    static constexpr SvxPropertyEntry kEventInRows[] = {
        {"Name", C::kPropEventName, PropType::kString, evxUsageAll, 1},
        {"EventID", C::kPropEventID, PropType::kInt, evxUsageAll, 1},
        {"FromEventID", C::kPropFromEventID, PropType::kInt, evxUsageAll, 1},
    };
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"URL", C::kPropURL, PropType::kString, evxUsageAll, 1},
        {"NumEventIns", C::kPropNumEventIns, PropType::kInt, evxUsageNotSaved, 1},
        {"EventIn", C::kPropEventIn, PropType::kGroupArray, evxUsageAll, 0, {}, kEventInRows},
    };
};

const SvxAttributeTable CvxAttrJava::kTable = AttributeTable<TvxPropertyRows<CvxAttrJava>::kRows>(
    RegistryPaths::Narrow::kAttrExecutableJavaVRML, "JavaVRML", "JavaVRML");

namespace
{

constexpr const char* kSourceFile = "attrjava";
constexpr char16_t kCrashed[] = u"Java VM crashed! Woe, woe and thrice woe!";

// The Java thread and loader every attribute uses, while the description is registered.
std::atomic<CvxJavaMarshallingThread*> s_pThread{nullptr};
std::atomic<CvxJavaScriptLoader*> s_pLoader{nullptr};

// The executions that call the script's methods of the same names; -1 while not found.
std::atomic<int32_t> s_idEventsProcessed{-1};
std::atomic<int32_t> s_idShutdown{-1};
std::atomic<int32_t> s_idInit{-1};

int32_t WorldID(const CvxEntity* pEntity)
{
    return pEntity != nullptr && pEntity->World() != nullptr ? pEntity->World()->ID() : 0;
}

int32_t EntityID(const CvxEntity* pEntity)
{
    return pEntity != nullptr ? pEntity->ID() : 0;
}

bool IsSymbol(const std::atomic<int32_t>& idSymbol, int32_t id)
{
    const int32_t idKnown = idSymbol.load(std::memory_order_relaxed);
    return idKnown >= 0 && idKnown == id;
}

// The exception the thread's last request left, as XvxJava, thrown once the caller has finished what must
// happen whatever the script did.
class CvxTakenException
{
public:
    explicit CvxTakenException(CvxJavaMarshallingThread& thread)
    {
        m_strClass = thread.TakeException(m_strMessage);
    }
    void Throw(int32_t iLine) const
    {
        if (m_strClass.Length() > 0)
            throw XvxJava(iLine, kSourceFile, m_strClass + CvxString(u": ") + m_strMessage);
    }

private:
    CvxString m_strClass;
    CvxString m_strMessage;
};

} // namespace

// ---- entries ----------------------------------------------------------------------------------------------

void CvxJavaEventTranslator::Init(CvxJavaMarshallingThread& thread, CvxEntity* pEntity)
{
    m_field.Reset();
    CvxAttrEventInfo* pInfo = CvxAttrEventInfo::FindOn(pEntity);
    m_pEvent = pInfo != nullptr ? pInfo->FindEvent(m_idFromEvent) : nullptr;
    if (m_pEvent != nullptr)
        m_field = NewConstField(thread, pEntity, *m_pEvent, kSourceFile);
}

CvxJavaObject CvxJavaEventTranslator::MakeEvent(CvxJavaMarshallingThread& thread)
{
    if (!m_field || m_pEvent == nullptr)
        return CvxJavaObject();
    return NewJavaEvent(thread, m_strName, *m_pEvent, m_field, kSourceFile);
}

// ---- the attribute ----------------------------------------------------------------------------------------

CvxAttrJava::CvxAttrJava(CvxEntity* pEntity) : TvxAttributeKind(pEntity)
{
    LinkToEntity();
}

CvxAttrJava::CvxAttrJava(const CvxAttrJava& a) : TvxAttributeKind(a) {}

CvxAttrJava::~CvxAttrJava()
{
    try
    {
        ShutDown();
    }
    catch (...)
    {
        ReportJavaError(20000, CurrentExceptionText());
    }
    CvxJavaObject handle = std::move(m_handle);
    m_script.Reset();
    CvxJavaMarshallingThread* pThread = s_pThread.load();
    if (handle && pThread != nullptr)
    {
        try
        {
            pThread->FreeHandle(handle);
        }
        catch (...)
        {
            ReportJavaError(20000, CvxString(kCrashed));
        }
    }
}

void CvxAttrJava::RegisterDescription(CvxModule* pModule, CvxJavaMarshallingThread* pThread,
                                      CvxJavaScriptLoader* pLoader)
{
    s_pThread = pThread;
    s_pLoader = pLoader;
    if (CvxCore::Registry().Find(CvxString(RegistryPaths::kAttrExecutableJavaVRML)) == nullptr)
        RegisterKind(pModule);
}

void CvxAttrJava::RemoveDescription()
{
    RemoveKind();
    s_pLoader = nullptr;
    s_pThread = nullptr;
}

void CvxAttrJava::FindExecutableSymbols()
{
    const auto IdOf = [](const char16_t* pszName)
    {
        const CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::Find(CvxString(pszName), CvxString(u"()v"));
        return pSymbol != nullptr ? pSymbol->ID() : -1;
    };
    s_idEventsProcessed = IdOf(u"eventsProcessed");
    s_idShutdown = IdOf(u"shutdown");
    s_idInit = IdOf(u"init");
}

void CvxAttrJava::CallScript(const char* pszMethod)
{
    CvxJavaMarshallingThread* pThread = s_pThread.load();
    if (!m_handle || pThread == nullptr)
        return;
    pThread->CallMethod(m_handle, pszMethod, "()V", {});
    pThread->ThrowPending(__LINE__, kSourceFile);
}

void CvxAttrJava::Initialize()
{
    CvxJavaMarshallingThread* pThread = s_pThread.load();
    if (pThread == nullptr)
        return;
    for (int32_t i = cEntries() - 1; i >= 0; --i)
        m_apEntries[static_cast<size_t>(i)]->Init(*pThread, Entity());
    if (m_fInitialised == 0 && m_handle)
    {
        CallScript("initialize");
        m_fInitialised = 1;
    }
}

void CvxAttrJava::ShutDown()
{
    CvxJavaMarshallingThread* pThread = s_pThread.load();
    if (m_fInitialised != 0 && m_handle && pThread != nullptr)
    {
        m_fInitialised = 0;
        pThread->CallMethod(m_handle, "shutdown", "()V", {});
        // The entries' objects go whatever the script's shutdown did.
        const CvxTakenException taken(*pThread);
        for (int32_t i = cEntries() - 1; i >= 0; --i)
            m_apEntries[static_cast<size_t>(i)]->Release();
        taken.Throw(__LINE__);
        return;
    }
    for (int32_t i = cEntries() - 1; i >= 0; --i)
        m_apEntries[static_cast<size_t>(i)]->Release();
}

void CvxAttrJava::ResizeEntries(int32_t cEntries)
{
    const auto c = static_cast<size_t>(CheckedCount(cEntries, kPropEventIn, Type()));
    const size_t cOld = m_apEntries.size();
    m_apEntries.resize(c);
    for (size_t i = cOld; i < c; ++i)
        m_apEntries[i] = std::make_unique<CvxJavaEventTranslator>();
}

void CvxAttrJava::SetURL(const CvxConstantString& strURL)
{
    if (strURL == m_strURL)
        return;
    m_strURL = strURL;
    CvxJavaMarshallingThread* pThread = s_pThread.load();
    CvxJavaScriptLoader* pLoader = s_pLoader.load();
    if (pThread == nullptr)
        return;
    if (m_handle)
    {
        // The old script is told, whether it was initialised or not, and let go even when it throws.
        pThread->CallMethod(m_handle, "shutdown", "()V", {});
        const CvxTakenException taken(*pThread);
        CvxJavaObject handle = std::move(m_handle);
        m_script.Reset();
        pThread->FreeHandle(handle);
        taken.Throw(__LINE__);
    }
    if (pLoader == nullptr)
        return;
    const CvxWorld* pWorld = World();
    const CvxFileInfo* pFile = pWorld != nullptr ? pWorld->pFileInfo() : nullptr;
    CvxURL url(m_strURL, pFile != nullptr ? pFile->strURL() : CvxString());
    CvxJavaObject script = pLoader->LoadScriptFromFile(&url);
    pThread->ThrowPending(__LINE__, kSourceFile);
    if (!script)
        return;
    CvxJavaObject handle = pThread->NewHandle(script);
    pThread->ThrowPending(__LINE__, kSourceFile);
    m_script = std::move(script);
    m_handle = std::move(handle);
    pThread->SetNodeIdentity(m_script, WorldID(Entity()), EntityID(Entity()));
    pThread->ThrowPending(__LINE__, kSourceFile);
}

void CvxAttrJava::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case kPropURL:
        pValue->SetString(m_strURL);
        return;
    case kPropNumEventIns:
        pValue->SetInt(cEntries());
        return;
    case kPropEventIn:
        if (pPath[1] == -1)
            pValue->SetInt(cEntries());
        else if (const CvxJavaEventTranslator* p = pEntry(pPath[1]))
        {
            if (pPath[2] == kPropEventName)
                pValue->SetString(p->m_strName);
            else if (pPath[2] == kPropEventID)
                pValue->SetInt(p->m_idEvent);
            else if (pPath[2] == kPropFromEventID)
                pValue->SetInt(p->m_idFromEvent);
        }
        return;
    default:
        CvxAttribute::GetPropertyValue(pPath, pValue);
    }
}

void CvxAttrJava::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    switch (pPath[0])
    {
    case kPropURL:
        SetURL(value.String());
        return;
    case kPropNumEventIns:
        ResizeEntries(value.Int());
        return;
    case kPropEventIn:
        if (pPath[1] == -1)
            ResizeEntries(value.Int());
        else if (pPath[1] >= 0 && pPath[1] < cEntries())
        {
            CvxJavaEventTranslator& entry = *m_apEntries[static_cast<size_t>(pPath[1])];
            if (pPath[2] == kPropEventName)
                entry.m_strName = value.String();
            else if (pPath[2] == kPropEventID)
                entry.m_idEvent = value.Int();
            else if (pPath[2] == kPropFromEventID)
                entry.m_idFromEvent = value.Int();
        }
        return;
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
    }
}

void CvxAttrJava::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    for (int32_t i = cEntries() - 1; i >= 0; --i)
    {
        CvxJavaEventTranslator& entry = *m_apEntries[static_cast<size_t>(i)];
        renumber.RenumberPublicSymID(entry.m_idEvent, entry.m_idEvent);
        renumber.RenumberPublicSymID(entry.m_idFromEvent, entry.m_idFromEvent);
    }
}

void CvxAttrJava::Execute(int32_t idPublic, void*, int32_t, double, CvxContextInterface*)
{
    if (IsSymbol(s_idEventsProcessed, idPublic))
    {
        CallScript("eventsProcessed");
        return;
    }
    if (IsSymbol(s_idInit, idPublic))
    {
        CallScript("initialize");
        return;
    }
    if (IsSymbol(s_idShutdown, idPublic))
    {
        CallScript("shutdown");
        return;
    }
    CvxJavaMarshallingThread* pThread = s_pThread.load();
    if (pThread == nullptr)
        return;
    for (const std::unique_ptr<CvxJavaEventTranslator>& pEntry : m_apEntries)
    {
        if (pEntry->m_idEvent != idPublic)
            continue;
        const CvxJavaObject event = pEntry->MakeEvent(*pThread);
        const CvxJavaObject events = pThread->NewObjectArray(1, "vrml/Event", {&event});
        pThread->ThrowPending(__LINE__, kSourceFile);
        if (!m_handle)
            return;
        pThread->CallMethod(m_handle, "processEvents", "(I[Lvrml/Event;)V", {JavaInt(1), JavaRef(events)});
        pThread->ThrowPending(__LINE__, kSourceFile);
        return;
    }
}

int32_t CvxAttrJava::Exists(int32_t idPublic, CvxContextInterface*)
{
    if (IsSymbol(s_idEventsProcessed, idPublic) || IsSymbol(s_idInit, idPublic) ||
        IsSymbol(s_idShutdown, idPublic))
        return 1;
    for (const std::unique_ptr<CvxJavaEventTranslator>& pEntry : m_apEntries)
        if (pEntry->m_idEvent == idPublic)
            return 1;
    return 0;
}

} // namespace Quillomere
