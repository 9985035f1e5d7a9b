// The ECMAScript back end: the calls of the Script node into the script, each followed by the flush of the
// events that the script set.
#include "JsEngine/ecmabackend.h"

#include "JsEngine/converters.h"

#include "Core/io/fetch.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"

namespace Quillomere
{

namespace
{
// Runs a Script node's source in its own engine and turns node events into function calls.
// AddEvent hands out the indices that ProcessEvent later takes, and Initialise must load the
// source before the calls can find their functions. Script errors go to the error list instead of
// to the caller, and events the script set are sent on by Flush.
constexpr int32_t kScriptErrorCode = 20000;
} // namespace

void WriteScriptError(const CvxConstantString& strText)
{
    if (CvxErrorInterface* pErrors = CvxCore::parcError())
        pErrors->WriteError(0, kScriptErrorCode, strText);
}

// Takes ownership of pBuffer, which is kept until Initialise has parsed it. The type ID test skips
// the lookup while the event attribute has no ID; the globals are then created with a null event
// info.
CvxECMAScriptBackEnd::CvxECMAScriptBackEnd(CvxScriptEngineMarshallingThread& thread, CvxURLBuffer* pBuffer,
                                           CvxEntity* pEntity)
    : m_pSource(pBuffer)
{
    m_pEngine = std::make_unique<CvxScriptEngine>(thread);
    m_pEngine->Create(0);
    auto* pEventInfo =
        pEntity != nullptr && CvxAttrEventInfo::TypeID() > 0 ? CvxAttrEventInfo::FindOn(pEntity) : nullptr;
    m_pGlobals = CvxVRMLGlobals::Create(pEventInfo);
}

CvxECMAScriptBackEnd::~CvxECMAScriptBackEnd()
{
    // Closing the engine lets go of the script objects it held before the globals object goes.
    try
    {
        m_pEngine->Close();
    }
    catch (const XvxException& x)
    {
        // An exception leaving a destructor would end the process, so a failed close is only
        // reported.
        ReportScriptEngineError(x.strDescription());
    }
}

// Writing at index Count() appends, so the first eventIn gets 0 and the next 1. Anything else,
// null included, is not stored and gives -1.
int32_t CvxECMAScriptBackEnd::AddEvent(CvxVRMLEvent* pEvent)
{
    if (dynamic_cast<CvxVRMLEventInBase*>(pEvent) == nullptr)
        return -1;
    const int32_t iIndex = m_apEvents.Count();
    m_apEvents[iIndex] = pEvent;
    return iIndex;
}

int32_t CvxECMAScriptBackEnd::Initialise()
{
    try
    {
        // The globals go in before the parse, so that code at the script's top level can already
        // use them.
        m_pEngine->AddGlobals(m_pGlobals.Get());
        // The fetch of a "javascript:" URL ends its text with a NUL, which is no part of the script.
        int32_t cBytes = m_pSource != nullptr ? m_pSource->Count() : 0;
        // Only trailing NULs are dropped: the five bytes "a=1;" plus NUL leave cBytes at 4, and a
        // buffer of NULs alone gives an empty script.
        while (cBytes > 0 && m_pSource->Data()[cBytes - 1] == 0)
            --cBytes;
        const CvxString strText = cBytes > 0 ? CvxString(m_pSource->Data(), cBytes) : CvxString();
        m_pEngine->ParseScript(strText);
        m_pSource.reset();
        try
        {
            // The function is optional: the inner catch lets a script without it go on to the
            // flush.
            m_pEngine->CallFunction(CvxString(u"initialize"));
        }
        catch (const XvxFunctionNotFound&)
        {
        }
    }
    catch (const XvxScriptEngine& x)
    {
        WriteScriptError(x.strDescription());
        // Also 1 after a script error, so the result does not tell failure from success; the flush
        // is skipped.
        return 1;
    }
    Flush();
    return 1;
}

// Returns normally both when the function is missing and when the script fails, so the callers
// still reach their flush.
void CvxECMAScriptBackEnd::Call(const CvxConstantString& strName, const SvxDispParams& params)
{
    try
    {
        m_pEngine->CallFunction(strName, params);
    }
    catch (const XvxFunctionNotFound&)
    {
    }
    catch (const XvxScriptEngine& x)
    {
        WriteScriptError(x.strDescription());
    }
}

void CvxECMAScriptBackEnd::Shutdown()
{
    Call(CvxString(u"shutdown"), SvxDispParams{});
    Flush();
}

void CvxECMAScriptBackEnd::EventsProcessed()
{
    Call(CvxString(u"eventsProcessed"), SvxDispParams{});
    Flush();
}

void CvxECMAScriptBackEnd::ProcessEvent(int32_t iIndex, void*, int32_t, double dTime)
{
    if (iIndex < 0 || iIndex >= m_apEvents.Count())
        return;
    // Set before the call because Flush reads this time back for the events the script sends.
    if (CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser())
        pBrowser->SetCurrentEventTime(dTime);
    CvxVRMLEvent* pEvent = m_apEvents.Data()[iIndex];
    const CvxString strName = pEvent->strName();
    // Arguments are stored last first: the time in aArgs[0] is the function's second parameter and
    // the value in aArgs[1] its first, so go(v) receives the value.
    CvxVariant aArgs[2];
    aArgs[0] = CvxVariant::Double(dTime);
    try
    {
        aArgs[1] = GetEventVariant(pEvent);
    }
    catch (const XvxException&)
    {
        // A value type that scripts cannot see yet arrives as undefined.
    }
    const SvxDispParams params{aArgs, {}};
    try
    {
        // The alternate name is tried only when no function has the event's own name, not when
        // that function fails.
        try
        {
            m_pEngine->CallFunction(strName, params);
        }
        catch (const XvxFunctionNotFound&)
        {
            const CvxString strAlternate = pEvent->GetAlternateInName(strName);
            if (strAlternate.Length() > 0)
                Call(strAlternate, params);
        }
    }
    catch (const XvxScriptEngine& x)
    {
        WriteScriptError(x.strDescription());
    }
    // Drops the value, which may be a script object, before the events go out.
    aArgs[1] = CvxVariant();
    Flush();
}

void CvxECMAScriptBackEnd::Flush()
{
    if (CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser())
        pBrowser->FlushPendingECMAScriptEvents(pBrowser->CurrentEventTime(), pBrowser->pwldBrowsing());
}

} // namespace Quillomere
