// The engine host over Duktape: the heap of one Script node, values carried between script and automation
// (integral numbers as I4, others R8, booleans, strings, undefined as empty, null as null, dispatch objects
// as proxies whose members are found by name), the globals object behind the global object, and the error
// texts.
#include "JsEngine/scriptengine.h"

#include "JsEngine/scriptbudget.h"
#include "JsEngine/scriptdispatch.h"

#include <duktape.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere
{

struct CvxScriptEngine::SvxHeap
{
    duk_context* pContext = nullptr;
    // The running call's deadline; once it has passed, every check throws until the next call begins.
    std::chrono::steady_clock::time_point tDeadline{};
    bool fBudgetSpent = false;
    uint32_t cChecks = 0;
};

namespace
{

constexpr const char* kDispatchKey = DUK_HIDDEN_SYMBOL("dispatch");
constexpr const char* kDispIdKey = DUK_HIDDEN_SYMBOL("dispid");

// UTF-16 into the engine's 8-bit form: every code unit on its own (surrogates as three bytes each), which
// the engine reads back unit for unit.
std::string EngineText(std::u16string_view str)
{
    std::string out;
    for (char16_t ch : str)
    {
        if (ch < 0x80)
            out.push_back(char(ch));
        else if (ch < 0x800)
        {
            out.push_back(char(0xC0 | (ch >> 6)));
            out.push_back(char(0x80 | (ch & 0x3F)));
        }
        else
        {
            out.push_back(char(0xE0 | (ch >> 12)));
            out.push_back(char(0x80 | ((ch >> 6) & 0x3F)));
            out.push_back(char(0x80 | (ch & 0x3F)));
        }
    }
    return out;
}

// The engine's 8-bit text as UTF-16: one-, two- and three-byte forms; four-byte forms become a surrogate
// pair.
std::u16string Utf16(const char* p, size_t c)
{
    std::u16string out;
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    for (size_t i = 0; i < c;)
    {
        uint32_t u = b[i];
        size_t n = u < 0x80 ? 1 : u < 0xE0 ? 2 : u < 0xF0 ? 3 : 4;
        if (i + n > c)
            n = 1;
        if (n == 2)
            u = ((u & 0x1F) << 6) | (b[i + 1] & 0x3F);
        else if (n == 3)
            u = ((u & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F);
        else if (n == 4)
            u = ((u & 0x07) << 18) | ((b[i + 1] & 0x3F) << 12) | ((b[i + 2] & 0x3F) << 6) | (b[i + 3] & 0x3F);
        if (u >= 0x10000)
        {
            u -= 0x10000;
            out.push_back(char16_t(0xD800 | (u >> 10)));
            out.push_back(char16_t(0xDC00 | (u & 0x3FF)));
        }
        else
            out.push_back(char16_t(u));
        i += n;
    }
    return out;
}

IvxDispatch* DispatchOf(duk_context* ctx, duk_idx_t idx)
{
    IvxDispatch* p = nullptr;
    if (duk_is_object(ctx, idx) && duk_get_prop_string(ctx, idx, kDispatchKey))
        p = static_cast<IvxDispatch*>(duk_get_pointer(ctx, -1));
    if (duk_is_object(ctx, idx))
        duk_pop(ctx);
    return p;
}

void PushDispatch(duk_context* ctx, IvxDispatch* p);

void PushValue(duk_context* ctx, const CvxVariant& v)
{
    switch (v.Type())
    {
    case evxVtNull:
        duk_push_null(ctx);
        break;
    case evxVtI2:
        duk_push_int(ctx, v.AsShort());
        break;
    case evxVtI4:
        duk_push_int(ctx, v.AsLong());
        break;
    case evxVtR4:
        duk_push_number(ctx, v.AsFloat());
        break;
    case evxVtR8:
        duk_push_number(ctx, v.AsDouble());
        break;
    case evxVtBool:
        duk_push_boolean(ctx, v.AsBool());
        break;
    case evxVtBstr:
    {
        const std::string text = EngineText(v.AsString());
        duk_push_lstring(ctx, text.data(), text.size());
        break;
    }
    case evxVtDispatch:
        if (v.AsDispatch())
            PushDispatch(ctx, v.AsDispatch());
        else
            duk_push_null(ctx);
        break;
    case evxVtR8Array:
    {
        const duk_idx_t idx = duk_push_array(ctx);
        duk_uarridx_t i = 0;
        for (double d : v.AsDoubleArray())
        {
            duk_push_number(ctx, d);
            duk_put_prop_index(ctx, idx, i++);
        }
        break;
    }
    default:
        duk_push_undefined(ctx);
        break;
    }
}

CvxVariant ValueAt(duk_context* ctx, duk_idx_t idx)
{
    if (duk_is_null(ctx, idx))
        return CvxVariant::Null();
    if (duk_is_boolean(ctx, idx))
        return CvxVariant::Bool(duk_get_boolean(ctx, idx));
    if (duk_is_number(ctx, idx))
    {
        const double d = duk_get_number(ctx, idx);
        if (d == std::trunc(d) && d >= -2147483648.0 && d <= 2147483647.0 && !(d == 0 && std::signbit(d)))
            return CvxVariant::Long(int32_t(d));
        return CvxVariant::Double(d);
    }
    if (duk_is_string(ctx, idx))
    {
        duk_size_t c = 0;
        const char* p = duk_get_lstring(ctx, idx, &c);
        return CvxVariant::String(Utf16(p, c));
    }
    if (IvxDispatch* p = DispatchOf(ctx, idx))
        return CvxVariant::Dispatch(p);
    return CvxVariant();
}

// Throws a script error for a failed dispatch call. Only once no C++ object with a destructor is alive in
// the calling frame: the engine unwinds with longjmp.
[[noreturn]] void ThrowDispatchError(duk_context* ctx, EvxDispResult e)
{
    // A failure of the system behind the object (a browser's) carries its own text. The text is on the
    // engine's stack before the throw, as nothing of ours may be alive when the engine unwinds.
    bool fText = false;
    {
        const CvxString strText = TakeDispatchErrorText();
        if (strText.Length() > 0)
        {
            const std::string text =
                EngineText(std::u16string_view(strText.String(), size_t(strText.Length())));
            duk_push_sprintf(ctx, "Automation error 0x%08X: %s", unsigned(e), text.c_str());
            fText = true;
        }
    }
    if (fText)
        (void)duk_generic_error(ctx, "%s", duk_get_string(ctx, -1));
    (void)duk_generic_error(ctx, "Automation error 0x%08X", unsigned(e));
    for (;;)
    {
    }
}

// Calls a member with the script's arguments; the result is pushed.
duk_ret_t InvokeMember(duk_context* ctx, IvxDispatch* p, int32_t iDispId, uint16_t wFlags, duk_idx_t idxFirst,
                       duk_idx_t cArgs, bool fPut)
{
    EvxDispResult e = evxDispOk;
    {
        std::vector<CvxVariant> aArgs;
        for (duk_idx_t i = cArgs - 1; i >= 0; --i)
            aArgs.push_back(ValueAt(ctx, idxFirst + i));
        static const int32_t aPut[] = {kDispIdPropertyPut};
        SvxDispParams params{aArgs, {}};
        if (fPut)
            params.aNamedIds = aPut;
        CvxVariant result;
        e = p->Invoke(iDispId, wFlags, params, &result);
        if (e == evxDispOk)
            PushValue(ctx, result);
    }
    if (e != evxDispOk)
        ThrowDispatchError(ctx, e);
    return 1;
}

// The object and dispid that the running function is bound to (see PushBound).
int32_t BoundMember(duk_context* ctx, IvxDispatch*& p)
{
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, kDispatchKey);
    p = static_cast<IvxDispatch*>(duk_get_pointer(ctx, -1));
    duk_get_prop_string(ctx, -2, kDispIdKey);
    const int32_t iDispId = duk_get_int(ctx, -1);
    duk_pop_3(ctx);
    return iDispId;
}

// A function bound to a member of a dispatch object.
void PushBound(duk_context* ctx, duk_c_function pfn, duk_idx_t cArgs, IvxDispatch* p, int32_t iDispId)
{
    duk_push_c_function(ctx, pfn, cArgs);
    duk_push_pointer(ctx, p);
    duk_put_prop_string(ctx, -2, kDispatchKey);
    duk_push_int(ctx, iDispId);
    duk_put_prop_string(ctx, -2, kDispIdKey);
}

// A method of a dispatch object, as a function bound to the object and dispid.
duk_ret_t CallMethod(duk_context* ctx)
{
    const duk_idx_t cArgs = duk_get_top(ctx);
    IvxDispatch* p = nullptr;
    const int32_t iDispId = BoundMember(ctx, p);
    return InvokeMember(ctx, p, iDispId, evxDispatchMethod, 0, cArgs, false);
}

// The dispid of the member named by the key at idx, or kDispIdUnknown.
int32_t DispIdOfKey(duk_context* ctx, IvxDispatch* p, duk_idx_t idx)
{
    const bool fName = duk_is_number(ctx, idx) || (duk_is_string(ctx, idx) && !duk_is_symbol(ctx, idx));
    if (!p || !fName)
        return kDispIdUnknown;
    // An index such as obj[1] can reach the trap as a number: its name is its text.
    duk_dup(ctx, idx);
    duk_size_t c = 0;
    const char* psz = duk_to_lstring(ctx, -1, &c);
    if (c > 0 && psz[0] == '\xFF')
    {
        duk_pop(ctx);
        return kDispIdUnknown;
    }
    const std::u16string strName = Utf16(psz, c);
    duk_pop(ctx);
    int32_t iDispId = kDispIdUnknown;
    return p->GetIDsOfNames(strName, iDispId) == evxDispOk ? iDispId : kDispIdUnknown;
}

// A property get, or, for a method, the function that calls it.
duk_ret_t GetMember(duk_context* ctx, IvxDispatch* p, int32_t iDispId)
{
    EvxDispResult e = evxDispOk;
    {
        SvxDispParams params;
        CvxVariant result;
        e = p->Invoke(iDispId, evxDispatchPropertyGet, params, &result);
        if (e == evxDispOk)
            PushValue(ctx, result);
    }
    if (e == evxDispOk)
        return 1;
    // Only typed members are methods; a dynamic name (an element, a node's event) that cannot be read is
    // the read's failure.
    if (e != evxDispMemberNotFound || iDispId >= kDispIdFirstDynamic)
        ThrowDispatchError(ctx, e);
    PushBound(ctx, CallMethod, DUK_VARARGS, p, iDispId);
    return 1;
}

IvxDispatch* HandlerDispatch(duk_context* ctx)
{
    duk_push_this(ctx);
    duk_get_prop_string(ctx, -1, kDispatchKey);
    auto* p = static_cast<IvxDispatch*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    return p;
}

// Traps of a proxy over a dispatch object (and of the global object, whose own names come first):
// get(target, key), set(target, key, value), has(target, key).
// The target's own names come first, then the object's members, then what the target inherits: an object's
// own toString wins over the one every script object inherits.
duk_ret_t TrapGet(duk_context* ctx)
{
    IvxDispatch* p = HandlerDispatch(ctx);
    duk_dup(ctx, 1);
    duk_get_prop_desc(ctx, 0, 0);
    const bool fOwn = !duk_is_undefined(ctx, -1);
    duk_pop(ctx);
    const int32_t iDispId = fOwn ? kDispIdUnknown : DispIdOfKey(ctx, p, 1);
    if (iDispId != kDispIdUnknown)
        return GetMember(ctx, p, iDispId);
    duk_dup(ctx, 1);
    if (!duk_has_prop(ctx, 0))
        return 0;
    duk_dup(ctx, 1);
    duk_get_prop(ctx, 0);
    return 1;
}

duk_ret_t TrapSet(duk_context* ctx)
{
    IvxDispatch* p = HandlerDispatch(ctx);
    const int32_t iDispId = DispIdOfKey(ctx, p, 1);
    if (iDispId == kDispIdUnknown)
    {
        duk_dup(ctx, 1);
        duk_dup(ctx, 2);
        duk_put_prop(ctx, 0);
        duk_push_true(ctx);
        return 1;
    }
    InvokeMember(ctx, p, iDispId, evxDispatchPropertyPut, 2, 1, true);
    duk_push_true(ctx);
    return 1;
}

duk_ret_t TrapHas(duk_context* ctx)
{
    IvxDispatch* p = HandlerDispatch(ctx);
    duk_dup(ctx, 1);
    const bool fOwn = duk_has_prop(ctx, 0);
    duk_push_boolean(ctx, fOwn || DispIdOfKey(ctx, p, 1) != kDispIdUnknown);
    return 1;
}

// The construct trap, construct(target, arguments, newTarget): the script's new operator on the object
// becomes the object's construct call, whose result is the new object.
duk_ret_t TrapConstruct(duk_context* ctx)
{
    IvxDispatch* p = HandlerDispatch(ctx);
    IvxDispatchEx* pEx = nullptr;
    EvxDispResult e = evxDispMemberNotFound;
    {
        std::vector<CvxVariant> aArgs;
        const auto cArgs = duk_uarridx_t(duk_get_length(ctx, 1));
        for (duk_uarridx_t i = cArgs; i-- > 0;)
        {
            duk_get_prop_index(ctx, 1, i);
            aArgs.push_back(ValueAt(ctx, -1));
            duk_pop(ctx);
        }
        if (p && p->QueryInterface(kIidDispatchEx, reinterpret_cast<void**>(&pEx)) == evxDispOk && pEx)
        {
            SvxDispParams params{aArgs, {}};
            CvxVariant result;
            e = pEx->InvokeEx(0, evxDispatchConstruct, params, &result);
            pEx->Release();
            if (e == evxDispOk)
                PushValue(ctx, result);
        }
    }
    if (e != evxDispOk)
        ThrowDispatchError(ctx, e);
    return 1;
}

// The target of a constructor object's proxy: a function, since only those take new; called without new it
// is no function of the script's.
duk_ret_t ConstructorCalledPlainly(duk_context* ctx)
{
    (void)duk_type_error(ctx, "not callable without new");
    for (;;)
    {
    }
}

// Accessors of a global member name: the function carries the object and the dispid.
constexpr const char* kNameKey = DUK_HIDDEN_SYMBOL("name");

// The dispid of a global accessor; a member listed by name only is looked up on its first use, and the
// answer kept on the accessor (kDispIdUnknown when the object has no such member after all).
int32_t GlobalMember(duk_context* ctx, IvxDispatch*& p)
{
    int32_t iDispId = BoundMember(ctx, p);
    if (iDispId > kDispIdByName)
        return iDispId;
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, kNameKey);
    iDispId = DispIdOfKey(ctx, p, -1);
    duk_pop(ctx);
    duk_push_int(ctx, iDispId);
    duk_put_prop_string(ctx, -2, kDispIdKey);
    duk_pop(ctx);
    return iDispId;
}

duk_ret_t GlobalGet(duk_context* ctx)
{
    IvxDispatch* p = nullptr;
    const int32_t iDispId = GlobalMember(ctx, p);
    if (iDispId == kDispIdUnknown)
        return 0;
    return GetMember(ctx, p, iDispId);
}

duk_ret_t GlobalSet(duk_context* ctx)
{
    IvxDispatch* p = nullptr;
    const int32_t iDispId = GlobalMember(ctx, p);
    // A listed name that the object then has no member for (a field of a type scripts cannot see) keeps no
    // value: the write fails rather than vanish.
    if (iDispId == kDispIdUnknown)
        ThrowDispatchError(ctx, evxDispMemberNotFound);
    InvokeMember(ctx, p, iDispId, evxDispatchPropertyPut, 0, 1, true);
    return 0;
}

// The handler goes with its proxy; its reference on the object goes with it.
duk_ret_t FinalizeHandler(duk_context* ctx)
{
    if (duk_get_prop_string(ctx, 0, kDispatchKey))
        if (auto* p = static_cast<IvxDispatch*>(duk_get_pointer(ctx, -1)))
            p->Release();
    return 0;
}

// A handler over the dispatch object (which it holds a reference on) on the stack top.
void PushHandler(duk_context* ctx, IvxDispatch* p, bool fConstructs)
{
    duk_push_object(ctx);
    p->AddRef();
    duk_push_pointer(ctx, p);
    duk_put_prop_string(ctx, -2, kDispatchKey);
    duk_push_c_function(ctx, TrapGet, 3);
    duk_put_prop_string(ctx, -2, "get");
    duk_push_c_function(ctx, TrapSet, 4);
    duk_put_prop_string(ctx, -2, "set");
    duk_push_c_function(ctx, TrapHas, 2);
    duk_put_prop_string(ctx, -2, "has");
    if (fConstructs)
    {
        duk_push_c_function(ctx, TrapConstruct, 3);
        duk_put_prop_string(ctx, -2, "construct");
    }
    duk_push_c_function(ctx, FinalizeHandler, 1);
    duk_set_finalizer(ctx, -2);
}

// The same object gives the same script object: proxies are kept by object in a table of the heap.
void PushDispatch(duk_context* ctx, IvxDispatch* p)
{
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, "dispatchProxies");
    char key[32];
    std::snprintf(key, sizeof key, "%p", static_cast<void*>(p));
    if (duk_get_prop_string(ctx, -1, key))
    {
        duk_insert(ctx, -3);
        duk_pop_2(ctx);
        return;
    }
    duk_pop(ctx);
    // An object that constructs shows as a function, as only a function's proxy takes new; any other stays
    // an object to the script's typeof.
    IvxDispatchEx* pEx = nullptr;
    const bool fConstructs =
        p->QueryInterface(kIidDispatchEx, reinterpret_cast<void**>(&pEx)) == evxDispOk && pEx;
    if (pEx)
        pEx->Release();
    if (fConstructs)
        duk_push_c_function(ctx, ConstructorCalledPlainly, DUK_VARARGS); // target
    else
        duk_push_object(ctx); // target
    duk_push_pointer(ctx, p);
    duk_put_prop_string(ctx, -2, kDispatchKey);
    PushHandler(ctx, p, fConstructs);
    duk_push_proxy(ctx, 0);
    duk_dup(ctx, -1);
    duk_put_prop_string(ctx, -3, key);
    duk_insert(ctx, -3);
    duk_pop_2(ctx);
}

// The error on the stack top as the host's text: "Automation exception from SOURCE: DESCRIPTION".
CvxString ErrorText(duk_context* ctx, const char* pszSource)
{
    std::string strDescription;
    if (duk_is_error(ctx, -1))
    {
        duk_get_prop_string(ctx, -1, "message");
        strDescription = duk_safe_to_string(ctx, -1);
        duk_pop(ctx);
    }
    else if (!duk_is_undefined(ctx, -1))
        strDescription = duk_safe_to_string(ctx, -1);
    std::u16string text = u"Automation exception from ";
    text += Utf16(pszSource, std::char_traits<char>::length(pszSource));
    text += u": ";
    text +=
        strDescription.empty() ? u"with no description" : Utf16(strDescription.data(), strDescription.size());
    return CvxString(text.c_str());
}

constexpr const char* kHeapKey = DUK_HIDDEN_SYMBOL("heap");

// The budget check that the rewritten script calls in every loop condition and function entry: true while
// the call has time left (the clock read every 64th check), a RangeError for ever after.
duk_ret_t CheckBudget(duk_context* ctx)
{
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, kHeapKey);
    auto* pHeap = static_cast<CvxScriptEngine::SvxHeap*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    if (pHeap != nullptr && !pHeap->fBudgetSpent && (++pHeap->cChecks & 63) == 0 &&
        std::chrono::steady_clock::now() >= pHeap->tDeadline)
        pHeap->fBudgetSpent = true;
    if (pHeap != nullptr && pHeap->fBudgetSpent)
    {
        (void)duk_range_error(ctx, "the script ran out of its time");
        for (;;)
        {
        }
    }
    duk_push_true(ctx);
    return 1;
}

} // namespace

CvxScriptEngine::~CvxScriptEngine()
{
    try
    {
        if (m_pHeap)
            Close();
    }
    catch (const XvxException& x)
    {
        ReportScriptEngineError(x.strDescription());
    }
}

void CvxScriptEngine::Create(int32_t iLanguage)
{
    m_thread.Call([this, iLanguage] { DoCreate(iLanguage); });
}

void CvxScriptEngine::AddGlobals(IvxDispatch* pGlobals)
{
    m_thread.Call([this, pGlobals] { DoAddGlobals(pGlobals); });
}

void CvxScriptEngine::ParseScript(const CvxConstantString& strText)
{
    m_thread.Call([this, &strText] { DoParseScript(strText); });
}

void CvxScriptEngine::CallFunction(const CvxConstantString& strName, const SvxDispParams& params)
{
    m_thread.Call([this, &strName, &params] { DoCallFunction(strName, params); });
}

void CvxScriptEngine::Close()
{
    m_thread.Call([this] { DoClose(); });
}

void CvxScriptEngine::DoCreate(int32_t iLanguage)
{
    if (m_pHeap || iLanguage != 0)
        throw XvxScriptEngine(CvxString("CoCreateInstance failed"));
    duk_context* ctx = duk_create_heap_default();
    if (!ctx)
        throw XvxScriptEngine(CvxString("CoCreateInstance failed"));
    m_pHeap = new SvxHeap{ctx};
    duk_push_global_stash(ctx);
    duk_push_object(ctx);
    duk_put_prop_string(ctx, -2, "dispatchProxies");
    duk_pop(ctx);
    // A constant of the global object, which a script cannot replace to escape its budget.
    duk_push_global_object(ctx);
    duk_push_lstring(ctx, kBudgetCheckName.data(), kBudgetCheckName.size());
    duk_push_c_function(ctx, CheckBudget, 0);
    duk_push_pointer(ctx, m_pHeap);
    duk_put_prop_string(ctx, -2, kHeapKey);
    duk_def_prop(ctx, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_CONFIGURABLE |
                     DUK_DEFPROP_HAVE_ENUMERABLE);
    duk_pop(ctx);
}

void CvxScriptEngine::StartBudget()
{
    m_pHeap->tDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_iBudgetMilliseconds);
    m_pHeap->fBudgetSpent = false;
    m_pHeap->cChecks = 0;
}

void CvxScriptEngine::DoAddGlobals(IvxDispatch* pGlobals)
{
    if (!m_pHeap || !pGlobals)
        throw XvxScriptEngine(CvxString("AddNamedItem for Globals failed"));
    m_pGlobals = pGlobals;
    duk_context* ctx = m_pHeap->pContext;
    // Every member becomes an accessor of the global object, so that the script's own declarations stay
    // ordinary globals beside them. The heap's stash holds the reference that the accessors rely on.
    IvxDispatch* p = m_pGlobals.Get();
    std::vector<std::pair<int32_t, std::string>> aMembers;
    int32_t iDispId = kDispIdUnknown;
    std::u16string strName;
    while (p->GetNextMember(iDispId, iDispId, strName) == evxDispOk)
        aMembers.emplace_back(iDispId, EngineText(strName));
    if (aMembers.empty())
        throw XvxScriptEngine(CvxString("AddNamedItem for Globals failed"));
    duk_push_global_stash(ctx);
    PushDispatch(ctx, p);
    duk_put_prop_string(ctx, -2, "globals");
    duk_pop(ctx);
    duk_push_global_object(ctx);
    for (const auto& [iMember, name] : aMembers)
    {
        duk_push_lstring(ctx, name.data(), name.size());
        PushBound(ctx, GlobalGet, 0, p, iMember);
        PushBound(ctx, GlobalSet, 1, p, iMember);
        if (iMember <= kDispIdByName)
            for (duk_idx_t idx : {-2, -1})
            {
                duk_push_lstring(ctx, name.data(), name.size());
                duk_put_prop_string(ctx, idx - 1, kNameKey);
            }
        duk_def_prop(ctx, -4, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_FORCE);
    }
    duk_pop(ctx);
}

void CvxScriptEngine::DoParseScript(const CvxConstantString& strText)
{
    if (!m_pHeap)
        throw XvxScriptEngine(CvxString("ParseScriptText failed"));
    duk_context* ctx = m_pHeap->pContext;
    const std::string text =
        InstrumentScript(EngineText(std::u16string_view(strText.String(), size_t(strText.Length()))));
    StartBudget();
    duk_push_string(ctx, "script");
    if (duk_pcompile_lstring_filename(ctx, 0, text.data(), text.size()) != 0)
    {
        const CvxString strText = ErrorText(ctx, "ECMAScript compilation error");
        duk_pop(ctx);
        throw XvxScriptEngine(strText);
    }
    if (duk_pcall(ctx, 0) != 0)
    {
        const CvxString strText = ErrorText(ctx, "ECMAScript runtime error");
        duk_pop(ctx);
        throw XvxScriptEngine(strText);
    }
    duk_pop(ctx);
}

void CvxScriptEngine::DoCallFunction(const CvxConstantString& strName, const SvxDispParams& params)
{
    if (!m_pHeap)
        throw XvxFunctionNotFound();
    duk_context* ctx = m_pHeap->pContext;
    const std::string name = EngineText(std::u16string_view(strName.String(), size_t(strName.Length())));
    duk_push_global_object(ctx);
    duk_get_prop_lstring(ctx, -1, name.data(), name.size());
    if (!duk_is_function(ctx, -1))
    {
        duk_pop_2(ctx);
        throw XvxFunctionNotFound();
    }
    for (size_t i = 0; i < params.aArgs.size(); ++i)
        PushValue(ctx, *params.Arg(i));
    StartBudget();
    if (duk_pcall(ctx, duk_idx_t(params.aArgs.size())) != 0)
    {
        const CvxString strText = ErrorText(ctx, "ECMAScript runtime error");
        duk_pop_2(ctx);
        throw XvxScriptEngine(strText);
    }
    duk_pop_2(ctx);
}

void CvxScriptEngine::DoClose()
{
    if (m_pHeap)
    {
        duk_destroy_heap(m_pHeap->pContext);
        delete m_pHeap;
        m_pHeap = nullptr;
    }
    m_pGlobals = CvxComPtr<IvxDispatch>();
}

} // namespace Quillomere
