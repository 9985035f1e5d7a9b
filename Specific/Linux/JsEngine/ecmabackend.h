// The ECMAScript back end of a Script node: it runs the node's script in a script engine of its own on the
// engine thread, shows the node's fields and eventOuts through a globals object, calls the script's
// initialize, eventIn, eventsProcessed and shutdown functions, and sends what the script set once each call
// returns.
#pragma once

#include "JsEngine/scriptengine.h"
#include "JsEngine/vrmlglobals.h"

#include "Core/base/arrays.h"
#include "VRMLNodes/scriptnode.h"

#include <cstdint>
#include <memory>

namespace Quillomere
{

class CvxECMAScriptBackEnd final : public CvxScriptInterface
{
public:
    // Makes the script engine on the thread (failures propagate as XvxScriptEngine) and the globals object
    // over the node's event table; the script's bytes are the back end's from here.
    CvxECMAScriptBackEnd(CvxScriptEngineMarshallingThread& thread, CvxURLBuffer* pBuffer, CvxEntity* pEntity);
    ~CvxECMAScriptBackEnd() override;

    // Only eventIns: their index in order (0, 1, ...); -1 for every other kind.
    int32_t AddEvent(CvxVRMLEvent* pEvent) override;
    // Parses the script and calls its initialize; a script error goes to the error list. Always 1.
    int32_t Initialise() override;
    void Shutdown() override;
    // Calls the function named as the eventIn (else its name without "set_") with (value, time).
    void ProcessEvent(int32_t iIndex, void* pValue, int32_t cSize, double dTime) override;
    void EventsProcessed() override;
    void Renumber(const CvxRenumber&) override {}

    CvxScriptEngine& Engine() noexcept { return *m_pEngine; }
    CvxVRMLGlobals& Globals() noexcept { return *m_pGlobals; }

private:
    // Calls the function when the script has it; a script error goes to the error list.
    void Call(const CvxConstantString& strName, const SvxDispParams& params);
    // Sends what the script set during the call, at the current event time in the browsing world.
    static void Flush();

    std::unique_ptr<CvxScriptEngine> m_pEngine;
    CvxComPtr<CvxVRMLGlobals> m_pGlobals;
    std::unique_ptr<CvxURLBuffer> m_pSource;
    CvxContiguousArray<CvxVRMLEvent*> m_apEvents;
};

// The error entry of a script error: position 0, code 20000, the text.
void WriteScriptError(const CvxConstantString& strText);

} // namespace Quillomere
