// A control: a window that a host creates by class id, reaches through its dispatch interface and hears
// from through its events.
#pragma once

#include "Automation/dispatch.h"
#include "Controls/events.h"
#include "Controls/window.h"

#include <initializer_list>

namespace Quillomere
{

class CvxControl : public CvxWindow, public CvxDispatch
{
public:
    CvxControl(CvxControlHost& host, const SvxDispInterface& dispatch,
               const SvxDispInterface& events) noexcept
        : CvxWindow(host), CvxDispatch(dispatch), m_events(events)
    {
    }

    CvxEventSource& Events() noexcept { return m_events; }
    // Fires the event to every connected sink at once (CvxEventSource::FireEvent).
    bool FireEvent(int32_t iDispId, std::initializer_list<CvxVariant> aArgs)
    {
        return m_events.FireEvent(iDispId, std::span<const CvxVariant>(aArgs.begin(), aArgs.size()));
    }

private:
    CvxEventSource m_events;
};

} // namespace Quillomere
