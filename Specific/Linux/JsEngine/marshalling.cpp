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

CvxScriptEngineMarshallingThread::CvxScriptEngineMarshallingThread()
    : CvxThread(CvxString("ScriptEngine"), evxPriorityAboveNormal)
{
    Start(1);
}

CvxScriptEngineMarshallingThread::~CvxScriptEngineMarshallingThread()
{
    m_fStopEngine = 1;
    m_semRequest.Up();
    try
    {
        Stop(15000);
    }
    catch (const XvxException& x)
    {
        // A destructor must not throw: the busy thread is left to end by itself.
        ReportScriptEngineError(x.strDescription());
    }
}

void CvxScriptEngineMarshallingThread::Execute()
{
    m_idEngine = std::this_thread::get_id();
    for (;;)
    {
        m_semRequest.Down();
        if (m_fStopEngine || fStop())
            return;
        if (m_pRequest)
            RunAndStore(*m_pRequest);
        m_pRequest = nullptr;
        m_semDone.Up();
    }
}

void CvxScriptEngineMarshallingThread::RunAndStore(const std::function<void()>& fnRequest)
{
    try
    {
        fnRequest();
    }
    catch (const XvxScriptEngine& x)
    {
        m_pEngineError = std::make_unique<XvxScriptEngine>(x.strDescription());
    }
    catch (const XvxFunctionNotFound&)
    {
        m_pNotFound = std::make_unique<XvxFunctionNotFound>();
    }
    catch (...)
    {
        m_pEngineError = std::make_unique<XvxScriptEngine>(
            CvxString("Unhandled exception in CvxScriptEngineMarshallingThread"));
    }
}

void CvxScriptEngineMarshallingThread::ThrowStored()
{
    if (m_pEngineError)
    {
        const XvxScriptEngine x = *m_pEngineError;
        m_pEngineError.reset();
        throw x;
    }
    if (m_pNotFound)
    {
        m_pNotFound.reset();
        throw XvxFunctionNotFound();
    }
}

void CvxScriptEngineMarshallingThread::Call(const std::function<void()>& fnRequest)
{
    if (fOnEngineThread())
    {
        // The outer caller holds the turn and waits for this thread: the nested request runs here, with its
        // own error slots so that the outer call's are left alone.
        auto pEngineError = std::move(m_pEngineError);
        auto pNotFound = std::move(m_pNotFound);
        RunAndStore(fnRequest);
        std::swap(pEngineError, m_pEngineError);
        std::swap(pNotFound, m_pNotFound);
        if (pEngineError)
            throw XvxScriptEngine(*pEngineError);
        if (pNotFound)
            throw XvxFunctionNotFound();
        return;
    }
    CvxEnterCriticalSection turn(&m_csCallers);
    m_pRequest = &fnRequest;
    m_semRequest.Up();
    m_semDone.Down();
    ThrowStored();
}

} // namespace Quillomere
