// The engine host of one Script node: it makes the script engine (a Duktape heap) on the engine thread,
// shows the globals object's members as global names of the script, parses the script and calls its
// functions by name, turning every engine failure into an XvxScriptEngine with a readable text.
#pragma once

#include "Automation/dispatch.h"
#include "Core/base/ustring.h"
#include "JsEngine/marshalling.h"

#include <cstdint>

namespace Quillomere
{

class CvxScriptEngine
{
public:
    explicit CvxScriptEngine(CvxScriptEngineMarshallingThread& thread) noexcept : m_thread(thread) {}
    // Closes an engine still open; a failure then goes to the core's error list, as a destructor must not
    // throw.
    ~CvxScriptEngine();
    CvxScriptEngine(const CvxScriptEngine&) = delete;
    CvxScriptEngine& operator=(const CvxScriptEngine&) = delete;

    // Language 0 is ECMAScript; any other is "CoCreateInstance failed".
    void Create(int32_t iLanguage);
    // The object's members become global names of the script ("TembraxGlobals" as global members).
    void AddGlobals(IvxDispatch* pGlobals);
    // Parses and runs the script's global code.
    void ParseScript(const CvxConstantString& strText);
    // Calls the script function of that name with the arguments (last first); XvxFunctionNotFound when the
    // script has none. The function's result is dropped.
    void CallFunction(const CvxConstantString& strName, const SvxDispParams& params);
    void CallFunction(const CvxConstantString& strName) { CallFunction(strName, SvxDispParams{}); }
    void Close();
    // How long one call (the script's global code, or one function) may run before it is stopped with a
    // script error.
    void SetTimeBudget(int32_t iMilliseconds) noexcept { m_iBudgetMilliseconds = iMilliseconds; }

    struct SvxHeap;

private:
    // The bodies, run on the engine thread. Their arguments travel with the request rather than in members,
    // so that two threads calling into one host cannot overwrite each other's while the first waits its turn.
    void DoCreate(int32_t iLanguage);
    void DoAddGlobals(IvxDispatch* pGlobals);
    void DoParseScript(const CvxConstantString& strText);
    void DoCallFunction(const CvxConstantString& strName, const SvxDispParams& params);
    void DoClose();

    // The budget of the call that begins now.
    void StartBudget();

    CvxScriptEngineMarshallingThread& m_thread;
    SvxHeap* m_pHeap = nullptr;
    int32_t m_iBudgetMilliseconds = 5000;
    CvxComPtr<IvxDispatch> m_pGlobals;
};

} // namespace Quillomere
