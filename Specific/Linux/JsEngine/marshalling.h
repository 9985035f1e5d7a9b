// The engine thread: every call into the script engine runs on this one thread, one request at a time, while
// the calling thread waits; an error raised there is carried back and thrown again on the caller's thread.
#pragma once

#include "Core/base/exception.h"
#include "Core/base/locks.h"
#include "Core/base/thread.h"
#include "Core/base/ustring.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Quillomere
{

// A failure of the script engine or of a script, with its readable text.
class XvxScriptEngine : public XvxException
{
public:
    explicit XvxScriptEngine(const CvxString& strText) : XvxException(0, ""), m_strText(strText) {}
    CvxString strDescription() const override { return m_strText; }

private:
    CvxString m_strText;
};

// The script has no function of the asked name; callers take it as a normal outcome.
class XvxFunctionNotFound : public XvxException
{
public:
    XvxFunctionNotFound() : XvxException(0, "") {}
};

// Writes a failure that nobody can be thrown to (a destructor's) to the core's error list as one error entry,
// position 0 and code 20000; to standard error when the core has no list.
void ReportScriptEngineError(const CvxConstantString& strText) noexcept;

class CvxScriptEngineMarshallingThread : public CvxThread
{
public:
    // Starts the thread at once, at priority above normal. The destructor waits iStopMilliseconds for it.
    explicit CvxScriptEngineMarshallingThread(int32_t iStopMilliseconds = 15000);
    // Stops the thread; a thread that does not end in time (a script busy for ever) is reported and left to
    // end by itself. It then touches only the hand-off slot it shares, which outlives this object.
    ~CvxScriptEngineMarshallingThread() override;

    // Runs the request on the engine thread and returns when it is done, throwing again what it raised: an
    // XvxScriptEngine or XvxFunctionNotFound as it was, anything else as the XvxScriptEngine "Unhandled
    // exception in CvxScriptEngineMarshallingThread". Callers take turns. A request made on the engine thread
    // itself (a script that starts another script) runs there directly, since waiting for the thread would
    // wait for ever.
    void Call(const std::function<void()>& fnRequest);

    bool fOnEngineThread() const noexcept { return std::this_thread::get_id() == m_pSlot->idEngine.load(); }

protected:
    void Execute() override;

private:
    // Everything the engine thread and a waiting caller touch. Both hold it, so that an engine thread
    // abandoned at close, and the caller it still serves, go on with live semaphores after the object is
    // gone.
    struct SvxSlot
    {
        const std::function<void()>* pRequest = nullptr;
        CvxCriticalSection csCallers;
        CvxSemaphore semRequest;
        CvxSemaphore semDone;
        std::atomic<int32_t> fStopEngine{0};
        std::unique_ptr<XvxScriptEngine> pEngineError;
        std::unique_ptr<XvxFunctionNotFound> pNotFound;
        std::atomic<std::thread::id> idEngine{};
    };

    // Runs the request and stores what it raised in the slot's error slots.
    static void RunAndStore(SvxSlot& slot, const std::function<void()>& fnRequest);
    static void ThrowStored(SvxSlot& slot);

    const std::shared_ptr<SvxSlot> m_pSlot = std::make_shared<SvxSlot>();
    const int32_t m_iStopMilliseconds;
};

} // namespace Quillomere
