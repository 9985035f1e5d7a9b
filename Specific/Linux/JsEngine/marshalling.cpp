// The engine thread's loop, the hand-off of one request between a caller and the thread, and its stop.
#include "JsEngine/marshalling.h"

#include "Core/model/core.h"
#include "Core/model/errorlist.h"

#include <cstdio>
#include <string>

namespace Quillomere
{

void ReportScriptEngineError(const CvxConstantString& strText) noexcept
{
    try
    {
        if (CvxErrorInterface* pErrors = CvxCore::parcError())
        {
            pErrors->WriteError(0, 20000, strText);
            return;
        }
        const std::string strLine = CvxString(strText).Latin1() + "\n";
        std::fwrite(strLine.data(), 1, strLine.size(), stderr);
    }
    catch (...)
    {
        // Reporting is the last resort; nothing is left to tell.
    }
}

CvxScriptEngineMarshallingThread::CvxScriptEngineMarshallingThread(int32_t iStopMilliseconds)
    : CvxThread(CvxString("ScriptEngine"), evxPriorityAboveNormal), m_iStopMilliseconds(iStopMilliseconds)
{
    Start(1);
}

CvxScriptEngineMarshallingThread::~CvxScriptEngineMarshallingThread()
{
    m_pSlot->fStopEngine = 1;
    m_pSlot->semRequest.Up();
    try
    {
        Stop(m_iStopMilliseconds);
    }
    catch (const XvxException& x)
    {
        // A destructor must not throw: the busy thread is left to end by itself, on the slot it holds.
        ReportScriptEngineError(x.strDescription());
    }
}

void CvxScriptEngineMarshallingThread::Execute()
{
    // Only the slot from here on: once the thread has been abandoned, this object may be gone.
    const std::shared_ptr<SvxSlot> pSlot = m_pSlot;
    SvxSlot& slot = *pSlot;
    slot.idEngine = std::this_thread::get_id();
    for (;;)
    {
        slot.semRequest.Down();
        if (slot.fStopEngine)
            return;
        if (slot.pRequest)
            RunAndStore(slot, *slot.pRequest);
        slot.pRequest = nullptr;
        slot.semDone.Up();
    }
}

void CvxScriptEngineMarshallingThread::RunAndStore(SvxSlot& slot, const std::function<void()>& fnRequest)
{
    try
    {
        fnRequest();
    }
    catch (const XvxScriptEngine& x)
    {
        slot.pEngineError = std::make_unique<XvxScriptEngine>(x.strDescription());
    }
    catch (const XvxFunctionNotFound&)
    {
        slot.pNotFound = std::make_unique<XvxFunctionNotFound>();
    }
    catch (...)
    {
        slot.pEngineError = std::make_unique<XvxScriptEngine>(
            CvxString("Unhandled exception in CvxScriptEngineMarshallingThread"));
    }
}

void CvxScriptEngineMarshallingThread::ThrowStored(SvxSlot& slot)
{
    if (slot.pEngineError)
    {
        const XvxScriptEngine x = *slot.pEngineError;
        slot.pEngineError.reset();
        throw x;
    }
    if (slot.pNotFound)
    {
        slot.pNotFound.reset();
        throw XvxFunctionNotFound();
    }
}

void CvxScriptEngineMarshallingThread::Call(const std::function<void()>& fnRequest)
{
    // The caller holds the slot too: a close that abandons a busy engine thread must not free what this
    // call still waits on.
    const std::shared_ptr<SvxSlot> pSlot = m_pSlot;
    SvxSlot& slot = *pSlot;
    if (std::this_thread::get_id() == slot.idEngine.load())
    {
        // The outer caller holds the turn and waits for this thread: the nested request runs here, with its
        // own error slots so that the outer call's are left alone.
        auto pEngineError = std::move(slot.pEngineError);
        auto pNotFound = std::move(slot.pNotFound);
        RunAndStore(slot, fnRequest);
        std::swap(pEngineError, slot.pEngineError);
        std::swap(pNotFound, slot.pNotFound);
        if (pEngineError)
            throw XvxScriptEngine(*pEngineError);
        if (pNotFound)
            throw XvxFunctionNotFound();
        return;
    }
    CvxEnterCriticalSection turn(&slot.csCallers);
    slot.pRequest = &fnRequest;
    slot.semRequest.Up();
    slot.semDone.Down();
    ThrowStored(slot);
}

} // namespace Quillomere
