// The engine host on its engine thread: a globals object's members are global names of the script, script
// functions are called by name with marshalled arguments, and engine failures come back as their texts.
#include "JsEngine/scriptdispatch.h"
#include "JsEngine/scriptengine.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace Quillomere
{
namespace
{

// The ids run from 1 without gaps in table order. GetNextMember depends on that, so a new member
// goes at the end with the next id.
constexpr SvxDispMember kMembers[] = {
    {1, u"count", EvxDispMemberKind::Property, evxVtEmpty, {}},
    {2, u"note", EvxDispMemberKind::Method, evxVtEmpty, {}},
    {3, u"self", EvxDispMemberKind::Property, evxVtEmpty, {}},
    {4, u"Maker", EvxDispMemberKind::Property, evxVtEmpty, {}},
    {5, u"fail", EvxDispMemberKind::Method, evxVtEmpty, {}},
};
constexpr SvxDispInterface kInterface{{}, u"ITestGlobals", u"", false, kMembers};

// Globals with a property "count" and a method "note" that records its arguments.
class CvxTestGlobals : public CvxComObject<IvxDispatch>
{
public:
    CvxVariant count = CvxVariant::Long(0);
    std::vector<CvxVariant> aNoted;
    // Null until a test sets it; a read of Maker hands out whatever it holds at that moment.
    CvxComPtr<IvxDispatch> pMaker;

    // Refusing every interface, IvxDispatchEx included, makes these globals an object that does
    // not construct: typeof self is "object" and new self() is a type error.
    EvxDispResult QueryInterface(const SvxClassId&, void** ppv) override
    {
        *ppv = nullptr;
        return evxNoInterface;
    }
    uint32_t GetTypeInfoCount() override { return 1; }
    EvxDispResult GetIDsOfNames(std::u16string_view strName, int32_t& iDispId) override
    {
        iDispId = kInterface.IdOfName(strName);
        return iDispId == kDispIdUnknown ? evxDispUnknownName : evxDispOk;
    }
    EvxDispResult GetNextMember(int32_t iAfter, int32_t& iDispId, std::u16string& strName) override
    {
        // The id of the previous member is also the index of the next one: after id 2 comes
        // kMembers[2], which is self. kDispIdUnknown starts the walk, and after id 5 the answer is
        // evxFalse with the outputs untouched.
        const size_t i = iAfter == kDispIdUnknown ? 0 : size_t(iAfter);
        if (i >= std::size(kMembers))
            return evxFalse;
        iDispId = kMembers[i].iDispId;
        strName = kMembers[i].strName;
        return evxDispOk;
    }
    EvxDispResult Invoke(int32_t iDispId, uint16_t wFlags, SvxDispParams& params,
                         CvxVariant* pResult) override
    {
        // A put carries its new value as the first argument. The reads below also need somewhere
        // to put their result; a read without pResult falls through to member not found.
        if (iDispId == 1 && (wFlags & evxDispatchPropertyPut))
            count = params.aArgs[0];
        else if (iDispId == 1 && (wFlags & evxDispatchPropertyGet) && pResult)
            *pResult = count;
        else if (iDispId == 3 && (wFlags & evxDispatchPropertyGet) && pResult)
            *pResult = CvxVariant::Dispatch(this);
        else if (iDispId == 4 && (wFlags & evxDispatchPropertyGet) && pResult)
            *pResult = CvxVariant::Dispatch(pMaker.Get());
        else if (iDispId == 5 && (wFlags & evxDispatchMethod))
        {
            // As the exception-safe Invoke meets a failure of the system behind an object.
            try
            {
                throw XvxScriptEngine(CvxString(u"no world is bound"));
            }
            catch (...)
            {
                // This must be called inside the handler, as it works on the exception being
                // handled. The failure test expects both the code 0x8007000E and the message to
                // reach the script's error.
                return DispResultOfCurrentException();
            }
        }
        else if (iDispId == 2 && (wFlags & evxDispatchMethod))
        {
            // Arg(i) counts in the script's order, while aArgs itself lies last first; aNoted
            // therefore reads like the call in the script.
            for (size_t i = 0; i < params.aArgs.size(); ++i)
                aNoted.push_back(*params.Arg(i));
            // A call without arguments records nothing and fails, which gives the tests a member
            // failure with the code 0x8002000E.
            if (params.aArgs.empty())
                return evxDispBadParamCount;
        }
        else
            return evxDispMemberNotFound;
        return evxDispOk;
    }
};

// A constructor: the script's new makes globals whose count is the sum of the integral arguments; a
// non-integral argument is a type mismatch.
class CvxTestMaker : public CvxComObject<IvxDispatchEx>
{
public:
    // The id and flags of each InvokeEx, in order of arrival.
    std::vector<std::pair<int32_t, uint16_t>> aCalls;

    EvxDispResult QueryInterface(const SvxClassId& iid, void** ppv) override
    {
        // Answering IvxDispatchEx is what makes the script see a constructor, with typeof
        // "function". The caller receives a reference of its own and has to release it.
        if (iid == kIidDispatchEx)
        {
            AddRef();
            *ppv = static_cast<IvxDispatchEx*>(this);
            return evxDispOk;
        }
        *ppv = nullptr;
        return evxNoInterface;
    }
    uint32_t GetTypeInfoCount() override { return 0; }
    EvxDispResult GetIDsOfNames(std::u16string_view, int32_t& iDispId) override
    {
        iDispId = kDispIdUnknown;
        return evxDispUnknownName;
    }
    // Construct calls have to come through InvokeEx; this entry does no work.
    EvxDispResult Invoke(int32_t, uint16_t, SvxDispParams&, CvxVariant*) override { return evxNotImpl; }
    EvxDispResult InvokeEx(int32_t iDispId, uint16_t wFlags, SvxDispParams& params,
                           CvxVariant* pResult) override
    {
        // Recorded before the arguments are looked at, so a call that then fails is counted as
        // well.
        aCalls.emplace_back(iDispId, wFlags);
        int32_t iSum = 0;
        for (size_t i = 0; i < params.aArgs.size(); ++i)
        {
            // Integral script numbers arrive as evxVtI4 and 1.5 as a double, so new Maker(1.5)
            // stops here and leaves the result unwritten.
            if (params.Arg(i)->Type() != evxVtI4)
                return evxDispTypeMismatch;
            // Each argument becomes the next decimal digit, so the result also shows their order:
            // 4 then 2 gives 4, then 4 * 10 + 2 = 42, where the reverse order would give 24.
            iSum = iSum * 10 + params.Arg(i)->AsLong();
        }
        // A fresh object per call, which is why two results of new Maker() are not identical.
        // Without arguments its count is 0.
        auto* pMade = new CvxTestGlobals;
        pMade->count = CvxVariant::Long(iSum);
        *pResult = CvxVariant::Dispatch(pMade);
        return evxDispOk;
    }
};

// Runs fn and gives the description of the engine's exception, or a fixed text if fn returns
// normally. An exception of an unrelated type passes through to the test.
std::string TextOf(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const XvxScriptEngine& x)
    {
        return x.strDescription().Latin1();
    }
    return "(nothing thrown)";
}

// The member order matters: the engine is built on the thread, so the thread comes first and, as
// members are destroyed in reverse, goes last, after the engine and the globals reference.
struct SvxHost
{
    CvxScriptEngineMarshallingThread thread;
    CvxComPtr<CvxTestGlobals> pGlobals{new CvxTestGlobals};
    CvxScriptEngine engine{thread};

    explicit SvxHost(const char16_t* pszScript)
    {
        // The globals are added before the script is parsed, because parsing runs its top-level
        // code, which may already use their names.
        engine.Create(0);
        engine.AddGlobals(pGlobals.Get());
        engine.ParseScript(CvxString(pszScript));
    }
};

TEST(ScriptEngineThread, CallsFunctionsThatChangeTheGlobals)
{
    SvxHost host(u"var calls = 0;\n"
                 u"function f(a, b, c) { calls++; count = a + b; note(c, typeof c, 1.5, true, null);\n"
                 u"  return calls; }\n");
    // Last first: c is the text, b is 2 and a is 40, so f sets count to 42. The accented letter
    // shows that text beyond ASCII survives the way into the script and back.
    CvxVariant aArgs[] = {CvxVariant::String(u"x\u00e9"), CvxVariant::Long(2), CvxVariant::Long(40)};
    host.engine.CallFunction(CvxString(u"f"), SvxDispParams{aArgs, {}});
    EXPECT_EQ(host.pGlobals->count, CvxVariant::Long(42));
    EXPECT_EQ(host.pGlobals->aNoted,
              (std::vector<CvxVariant>{CvxVariant::String(u"x\u00e9"), CvxVariant::String(u"string"),
                                       CvxVariant::Double(1.5), CvxVariant::Bool(true), CvxVariant::Null()}));
    // The script's own globals stay its own.
    host.engine.ParseScript(CvxString(u"count = count + calls;"));
    // The variable calls lives on from the first script and is 1 after one call of f: 42 + 1 = 43.
    EXPECT_EQ(host.pGlobals->count, CvxVariant::Long(43));
}

TEST(ScriptEngineThread, MarshalsValuesAndKeepsObjectIdentity)
{
    SvxHost host(u"function m() { var a = self, b = self; a.count = 5;\n"
                 u"  self.note(a === b, b.count, undefined, 3.0, -0, 0.5, 2147483648, b.missing); }");
    host.engine.CallFunction(CvxString(u"m"));
    // Reading self twice gives the same script object. 3.0 has an integral value and arrives as a
    // Long; -0 stays a double, as does 2147483648, which is one more than a 32-bit integer holds.
    // Undefined and a missing member both arrive as the empty variant.
    EXPECT_EQ(host.pGlobals->aNoted,
              (std::vector<CvxVariant>{CvxVariant::Bool(true), CvxVariant::Long(5), CvxVariant(),
                                       CvxVariant::Long(3), CvxVariant::Double(-0.0), CvxVariant::Double(0.5),
                                       CvxVariant::Double(2147483648.0), CvxVariant()}));
    EXPECT_EQ(host.pGlobals->count, CvxVariant::Long(5));
}

TEST(ScriptEngineThread, NewOnAConstructorObjectIsItsConstructCall)
{
    CvxComPtr<CvxTestMaker> pMaker(new CvxTestMaker);
    SvxHost host(
        u"function typeErrorOf(f) { try { f(); } catch (e) { return e instanceof TypeError; } return false; "
        u"}\n"
        u"function make() { var v = new Maker(4, 2);\n"
        u"  note(v.count, typeof Maker, typeof v, typeof self, new Maker() === new Maker(),\n"
        u"       typeErrorOf(function () { Maker(1); }), typeErrorOf(function () { new self(); })); }\n"
        u"function wrong() { new Maker(1.5); }\n");
    // Setting the maker after parsing is early enough, since the script's top-level code only
    // defines functions and Maker is first read when make runs.
    host.pGlobals->pMaker = pMaker.Get();
    host.engine.CallFunction(CvxString(u"make"));
    // Arguments in the script's order (4 then 2), each new a script object of its own; a constructor called
    // without new, and new on an object that does not construct, are the script's type errors.
    EXPECT_EQ(
        host.pGlobals->aNoted,
        (std::vector<CvxVariant>{CvxVariant::Long(42), CvxVariant::String(u"function"),
                                 CvxVariant::String(u"object"), CvxVariant::String(u"object"),
                                 CvxVariant::Bool(false), CvxVariant::Bool(true), CvxVariant::Bool(true)}));
    // The three are new Maker(4, 2) and the two new Maker() of the comparison. Maker(1) and new
    // self() fail without reaching InvokeEx.
    ASSERT_EQ(pMaker->aCalls.size(), 3u);
    EXPECT_EQ(pMaker->aCalls[0], (std::pair<int32_t, uint16_t>{0, evxDispatchConstruct}));
    // The construct call's failure reaches the script as an error with its code.
    const std::string strText = TextOf([&] { host.engine.CallFunction(CvxString(u"wrong")); });
    EXPECT_NE(strText.find("0x80020005"), std::string::npos) << strText;
}

TEST(ScriptEngineThread, ReportsFailuresInTheirTexts)
{
    SvxHost host(u"function g() { throw new Error(\"boom\"); }\n"
                 u"function h() { throw new Error(); }\n"
                 u"function k() { note(); }\n");
    // A name the script does not define has an exception type of its own, so a caller can tell a
    // missing handler from one that failed.
    EXPECT_THROW(host.engine.CallFunction(CvxString(u"undefinedName")), XvxFunctionNotFound);
    const std::string strBoom = TextOf([&] { host.engine.CallFunction(CvxString(u"g")); });
    // Finding the prefix at position 0 means that the text starts with it; what follows the prefix
    // is left open.
    EXPECT_EQ(strBoom.rfind("Automation exception from ", 0), 0u) << strBoom;
    EXPECT_NE(strBoom.find("boom"), std::string::npos) << strBoom;
    const std::string strBare = TextOf([&] { host.engine.CallFunction(CvxString(u"h")); });
    EXPECT_TRUE(strBare.ends_with("with no description")) << strBare;
    // A member's failure reaches the script as an error with its code.
    const std::string strMember = TextOf([&] { host.engine.CallFunction(CvxString(u"k")); });
    // This is the code for a bad parameter count, returned by note when called without arguments.
    EXPECT_NE(strMember.find("0x8002000E"), std::string::npos) << strMember;
    // A failure of another kind carries its own message, not only its code.
    host.engine.ParseScript(CvxString(u"function b() { fail(); }"));
    const std::string strBrowser = TextOf([&] { host.engine.CallFunction(CvxString(u"b")); });
    EXPECT_NE(strBrowser.find("0x8007000E: no world is bound"), std::string::npos) << strBrowser;
    // A syntax error surfaces from ParseScript itself, with the same prefix as an error thrown
    // while a function runs.
    const std::string strSyntax = TextOf([&] { host.engine.ParseScript(CvxString(u"function (")); });
    EXPECT_EQ(strSyntax.rfind("Automation exception from ", 0), 0u) << strSyntax;
    // The engine stays usable.
    host.engine.ParseScript(CvxString(u"count = 7;"));
    EXPECT_EQ(host.pGlobals->count, CvxVariant::Long(7));
}

TEST(ScriptEngineThread, RefusesWhatItCannotCreate)
{
    // SvxHost does not fit here because its constructor creates a working engine.
    CvxScriptEngineMarshallingThread thread;
    CvxScriptEngine engine(thread);
    EXPECT_EQ(TextOf([&] { engine.Create(1); }), "CoCreateInstance failed");
    // After the failed Create there is no script to search, so a call finds no function and a
    // parse fails with a text of its own.
    EXPECT_THROW(engine.CallFunction(CvxString(u"f")), XvxFunctionNotFound);
    EXPECT_EQ(TextOf([&] { engine.ParseScript(CvxString(u"1;")); }), "ParseScriptText failed");
}

TEST(ScriptEngineThread, ServesTwoCallingThreadsInTurn)
{
    SvxHost host(u"function add(n) { count = count + n; }");
    std::vector<std::thread> aCallers;
    for (int t = 0; t < 2; ++t)
        aCallers.emplace_back(
            [&]
            {
                for (int n = 0; n < 50; ++n)
                {
                    // The array belongs to this iteration, so CallFunction has to be finished with
                    // it when it returns.
                    CvxVariant aArgs[] = {CvxVariant::Long(1)};
                    host.engine.CallFunction(CvxString(u"add"), SvxDispParams{aArgs, {}});
                }
            });
    // Both callers must have ended before count is read and before host is destroyed.
    for (std::thread& caller : aCallers)
        caller.join();
    // The script reads count and then writes it back, so calls that overlapped could lose an
    // addition. Two threads with 50 calls each reach 100 only if every call runs whole.
    EXPECT_EQ(host.pGlobals->count, CvxVariant::Long(100));
}

// Scripts that would run for ever end with a script error once their call's time is spent, however they
// loop, and a catch inside the loop cannot swallow the stop; the next call has its own time.
TEST(ScriptEngineThread, StopsAScriptThatRunsOutOfItsTime)
{
    // In swallow the inner loop's stop is caught, and the outer loop's condition then meets the
    // check again. r has no loop at all: it catches its own stack overflow and recurses again, so
    // only the check at function entry can end it.
    SvxHost host(u"function w() { while (true) {} }\n"
                 u"function f() { for (;;) {} }\n"
                 u"function d() { do { count = 1; } while (1); }\n"
                 u"function c() { for (var i = 0; ; i++) {} }\n"
                 u"function swallow() { while (true) { try { while (true) {} } catch (e) { count = 2; } } }\n"
                 u"function r() { try { r(); } catch (e) { r(); } }\n"
                 u"function quick() { var s = 0; for (var i = 0; i < 1000; i++) s += i; count = s; }\n");
    host.engine.SetTimeBudget(50);
    for (const char16_t* pszName : {u"w", u"f", u"d", u"c", u"swallow", u"r"})
    {
        const std::string strText = TextOf([&] { host.engine.CallFunction(CvxString(pszName)); });
        EXPECT_EQ(strText.rfind("Automation exception from ", 0), 0u) << strText;
        EXPECT_NE(strText.find("ran out of its time"), std::string::npos) << strText;
    }
    // Run right after six calls that used up their time, this succeeds only with a fresh budget.
    // The sum of 0 to 999 is 999 * 1000 / 2 = 499500.
    host.engine.CallFunction(CvxString(u"quick"));
    EXPECT_EQ(host.pGlobals->count, CvxVariant::Long(499500));
    // The global code has a budget too, and the check cannot be replaced.
    EXPECT_NE(TextOf([&] { host.engine.ParseScript(CvxString(u"while (1);")); }).find("ran out of its time"),
              std::string::npos);
    // The check is an ordinary property of the global object, found exactly once however many
    // scripts were parsed before.
    host.engine.ParseScript(CvxString(u"count = Object.getOwnPropertyNames(this).filter(function (n) {\n"
                                      u"  return n.indexOf('nivrelBudget') >= 0; }).length;"));
    EXPECT_EQ(host.pGlobals->count, CvxVariant::Long(1));
    // Which error the declaration raises is left open; it only has to fail.
    EXPECT_NE(TextOf([&] { host.engine.ParseScript(CvxString(u"function \u02B9nivrelBudget() {}")); }),
              "(nothing thrown)");
}

TEST(ScriptEngineThread, ReleasesTheGlobalsWhenClosed)
{
    SvxHost host(u"var x = 1;");
    // AddRef answers the count including itself. pGlobals and this call account for 2, so anything
    // above that is held by the engine.
    EXPECT_GT(host.pGlobals->AddRef(), 2u);
    host.pGlobals->Release();
    host.engine.Close();
    // Exactly 2 now: pGlobals and this call. Close has given up every reference the engine held,
    // while the host is still alive.
    EXPECT_EQ(host.pGlobals->AddRef(), 2u);
    host.pGlobals->Release();
}

} // namespace
} // namespace Quillomere
