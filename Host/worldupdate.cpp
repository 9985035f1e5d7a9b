// The "WorldUpdate" thread: frames on a grid of periods, timed waits between them.
#include "Host/worldupdate.h"

#include "Host/viewsession.h"

#include "HostKit/bootstrap.h"

#include "Core/model/core.h"

#include <chrono>

namespace Quillomere
{

CvxWorldUpdateThread::CvxWorldUpdateThread(CvxViewSession& session, int32_t cFrames)
    : CvxThread(CvxString(u"WorldUpdate"), evxPriorityNormal), m_session(session), m_cFrames(cFrames)
{
}

// The owner stops the thread before it goes; the base's destructor would wait for it too.
CvxWorldUpdateThread::~CvxWorldUpdateThread() = default;

void CvxWorldUpdateThread::Execute()
{
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::nanoseconds kPeriod{kFramePeriodNanoseconds};
    auto next = Clock::now();
    try
    {
        for (int32_t i = 0; (m_cFrames == 0 || i < m_cFrames) && fStop() == 0; ++i)
        {
            m_session.StepFrame(CvxCore::GetSystemTime());
            if (m_cFrames != 0 && i + 1 == m_cFrames)
                break;
            next += kPeriod;
            const auto now = Clock::now();
            // A late frame starts the next at once, without a burst to catch up.
            if (next <= now)
            {
                next = now;
                continue;
            }
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
            if (Sleep(static_cast<int32_t>(wait.count())) != 0)
                break;
        }
    }
    catch (...)
    {
        m_strFailure = CurrentExceptionLine("a frame failed without a description");
    }
    m_fFinished.store(true, std::memory_order_release);
}

} // namespace Quillomere
