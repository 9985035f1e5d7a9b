// A control's events: the sinks its hosts connect, and firing, which calls every connected sink at once on
// the firing thread, in the order they were connected.
#pragma once

#include "Automation/dispatch.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Quillomere
{

class CvxEventSink
{
public:
    virtual ~CvxEventSink() = default;
    virtual void OnEvent(int32_t iDispId, std::span<const CvxVariant> aArgs) = 0;
};

class CvxEventSource
{
public:
    // The event interface whose members (methods by dispid) the source fires.
    explicit CvxEventSource(const SvxDispInterface& events) noexcept : m_events(events) {}
    CvxEventSource(const CvxEventSource&) = delete;
    CvxEventSource& operator=(const CvxEventSource&) = delete;

    const SvxDispInterface& Description() const noexcept { return m_events; }

    // Connects the sink (which stays the caller's) and returns its cookie, never 0.
    uint32_t Advise(CvxEventSink& sink);
    // Disconnects the sink of the cookie; false when no sink has it. A sink disconnected while an event is
    // being fired is not called for it any more.
    bool Unadvise(uint32_t uCookie);
    size_t cSinks() const noexcept { return m_aSinks.size(); }

    // Calls every sink with the event. False (and nothing called) when the event interface has no such
    // event or the arguments do not match its parameters in number and type.
    bool FireEvent(int32_t iDispId, std::span<const CvxVariant> aArgs);

private:
    struct SvxConnection
    {
        uint32_t uCookie;
        CvxEventSink* pSink;
    };

    const SvxDispInterface& m_events;
    std::vector<SvxConnection> m_aSinks;
    uint32_t m_uLastCookie = 0;
};

} // namespace Quillomere
