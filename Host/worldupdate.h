// The "WorldUpdate" thread of nivrel view: the session's frames, paced to 60 a second by a timed wait.
#pragma once

#include "Core/base/thread.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Quillomere
{

class CvxViewSession;

class CvxWorldUpdateThread : public CvxThread
{
public:
    // 1/60 of a second in nanoseconds.
    static constexpr int64_t kFramePeriodNanoseconds = 16666667;

    // cFrames 0: until stopped.
    CvxWorldUpdateThread(CvxViewSession& session, int32_t cFrames);
    ~CvxWorldUpdateThread() override;

    // Whether the frames have ended: all drawn, stopped, or one failed.
    bool fFinished() const noexcept { return m_fFinished.load(std::memory_order_acquire); }
    // Read once the thread has ended: why a frame failed, or empty.
    const std::string& strFailure() const noexcept { return m_strFailure; }

protected:
    // Frame after frame at the core's clock; each frame starts a period after the one before, or at once when
    // that one was late. Stopping ends the wait, never a frame.
    void Execute() override;

private:
    CvxViewSession& m_session;
    const int32_t m_cFrames;
    std::string m_strFailure;
    std::atomic<bool> m_fFinished{false};
};

} // namespace Quillomere
