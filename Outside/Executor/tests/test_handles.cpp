// Object handles on the executor's stack, in static data and in struct buffers: a word is a handle only where
// one was given to it, so a number that code made up cannot release or use an object it never held, in either
// loop; real handles still pass through calls, variables and results; public look-ups that find no target.
#include "Executor/tests/run_fixture.h"

#include "Executor/executorpoints.h"
#include "Executor/interpreter.h"

#include "Hxl/Library/libraryfunctions.h"

#include <cstring>
#include <memory>

namespace Quillomere::Test
{
namespace
{

constexpr CvxHXLCall::EvxLoop kLoops[] = {CvxHXLCall::evxLoopPlain, CvxHXLCall::evxLoopFast};

const char* LoopName(CvxHXLCall::EvxLoop eLoop)
{
    return eLoop == CvxHXLCall::evxLoopFast ? "fast loop" : "plain loop";
}

// The library's handlers for handle variables, registered under their names as the library registers them.
const char16_t* const kLibraryNatives[][2] = {
    {u"reinterpret_cast<S>", u"(&S)s"},
    {u"operator=", u"(&s,s)&s"},
    {u"@destroy", u"(&#)v"},
    {u"@drop", u"(#)v"},
    {u"@construct_struct_object", u"(&#,I)v"},
};

class Handles : public Running
{
protected:
    void SetUp() override
    {
        Running::SetUp();
        for (const auto& native : kLibraryNatives)
            for (const SvxLibraryFunction& row : LibraryFunctions())
                if (std::u16string_view(row.name) == native[0] &&
                    std::u16string_view(row.signature) == native[1])
                    Native((CvxString(row.name) + CvxString(u"@") + CvxString(row.signature)).Latin1(),
                           row.handler);
    }

    // The body as the function "public void f ()" with 8 bytes of automatic variables, and static data: an
    // int, a handle variable "s" and the text "hi".
    static std::string Source(const std::string& strBody)
    {
        return "f: function 64 8\n" + strBody +
               "\nreturn_v 0\n.data .int 0\ns: .int 0\nhi: .string hi\n.align 4\n.public f ()v f";
    }
    // Function 0 of the object run in one loop from fresh static data: the failure's code, 0 once it
    // finished.
    int32_t RunIn(CvxHXLCall::EvxLoop eLoop)
    {
        CvxCore::arcError().Reset();
        Recorded().Clear();
        const std::shared_ptr<CvxHXLProgram> pProgram = m_pObject->Program();
        pProgram->RestoreStatics();
        CvxHXLCall call(pProgram, 0, nullptr, 0);
        return call.Run(0.0, 10000, eLoop) == CvxHXLCall::evxFailed ? call.FailureCode() : 0;
    }
};

// A reference, a new struct of 8 bytes in automatic variable 0, and the struct's handle pushed.
const std::string kNewStruct = "autovar 0\npush_I 8\n@construct_struct_object@(&#,I)v\n";
const std::string kStructHandle = "autovar 0\nreinterpret_cast<S>@(&S)s\n";

TEST_F(Handles, ANumberCodeMadeUpIsNoHandleOnAnyPath)
{
    CvxObjectHandleBase hVictim(new CvxObjectVector(1.0f, 2.0f, 3.0f));
    const std::string H = std::to_string(hVictim.Get());
    // The number written into a word by arithmetic or a plain store, then taken as a handle.
    const std::string aBodies[] = {
        "push_I " + H + "\ngetxj",                           // a value's member
        "push_I " + H + "\noffset 0",                        // a struct member
        "push_I " + H + "\ntext@(s)v",                       // a native's handle argument
        "push_I " + H + "\n@drop@(#)v",                      // the library's
        "push_I " + H + "\npush_0\noperator+@(i,i)i\ngetxj", // a sum
        // A variable of static data, and an automatic one, loaded or released.
        "staticvar $s\npush_I " + H + "\noperator=@(&i,i)&i\ndrop_I\nstaticvar $s\n@destroy@(&#)v",
        "staticvar $s\npush_I " + H + "\noperator=@(&i,i)&i\ndrop_I\nstaticvar $s\nreinterpret_cast<S>@(&S)s",
        "autovar 4\npush_I " + H + "\noperator=@(&i,i)&i\ndrop_I\nautovar 4\n@destroy@(&#)v",
        // A copy of a real handle's number owns nothing.
        "autovar 4\nvector@()j\noperator=@(&i,i)&i\ndrop_I\nautovar 4\n@destroy@(&#)v",
        // A word of a struct's buffer.
        kNewStruct + kStructHandle + "offset 0\npush_I " + H + "\noperator=@(&i,i)&i\ndrop_I\n" +
            kStructHandle + "offset 0\n@destroy@(&#)v",
        kNewStruct + kStructHandle + "offset 0\npush_I " + H + "\noperator=@(&i,i)&i\ndrop_I\n" +
            kStructHandle + "offset 0\nreinterpret_cast<S>@(&S)s",
    };
    for (const std::string& strBody : aBodies)
    {
        Load(Source(strBody));
        for (CvxHXLCall::EvxLoop eLoop : kLoops)
        {
            EXPECT_EQ(RunIn(eLoop), 28008) << LoopName(eLoop) << ":\n" << strBody;
            EXPECT_EQ(ErrorText(), "Error   28008 ( 0): Array bounds exceeded (executor)\n");
            EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hVictim.Get()), 1) << strBody;
        }
    }
}

TEST_F(Handles, RealHandlesPassThroughVariablesStructsAndCallsInBothLoops)
{
    const struct
    {
        const char* pszWhat;
        std::string strSource;
    } aCases[] = {
        {"a string constant", Source("push_S $hi\ntext@(s)v")},
        {"a static variable", Source("staticvar $s\npush_S $hi\noperator=@(&s,s)&s\ndrop_I\nstaticvar $s\n"
                                     "reinterpret_cast<S>@(&S)s\ntext@(s)v\nstaticvar $s\n@destroy@(&#)v")},
        {"an automatic variable",
         Source("autovar 4\npush_S $hi\noperator=@(&s,s)&s\nreinterpret_cast<S>@(&S)s\ntext@(s)v\nautovar 4\n"
                "@destroy@(&#)v")},
        {"a struct member",
         Source(kNewStruct + kStructHandle + "offset 0\npush_S $hi\noperator=@(&s,s)&s\ndrop_I\n" +
                kStructHandle + "offset 0\nreinterpret_cast<S>@(&S)s\ntext@(s)v\n" + kStructHandle +
                "offset 0\n@destroy@(&#)v\nautovar 0\n@destroy@(&#)v")},
        {"a local call's result",
         "f: function 16 0\ncall_local @g\ntext@(s)v\nreturn_v 0\ng: function 8 0\npush_S $hi\n"
         "return 0 4\n.data .int 0\nhi: .string hi\n.public f ()v f"},
    };
    for (const auto& c : aCases)
    {
        Load(c.strSource);
        const int32_t cObjects = CvxObject::NumAllocated();
        for (CvxHXLCall::EvxLoop eLoop : kLoops)
        {
            EXPECT_EQ(RunIn(eLoop), 0) << LoopName(eLoop) << ", " << c.pszWhat << ": " << ErrorText();
            EXPECT_EQ(Recorded().astrTexts, std::vector<std::string>{"hi"}) << c.pszWhat;
            EXPECT_EQ(CvxObject::NumAllocated(), cObjects) << LoopName(eLoop) << ", " << c.pszWhat;
        }
    }

    // A value's member, with the reference the stack held let go when the get takes it.
    Load(Source("vector@()j\ngetyj\nreinterpret_cast<F>@(&F)f\ncast_(f)d\nrecord@(d)v"));
    for (CvxHXLCall::EvxLoop eLoop : kLoops)
    {
        EXPECT_EQ(RunIn(eLoop), 0) << LoopName(eLoop);
        EXPECT_EQ(Recorded().adDoubles, std::vector<double>{2.0});
        ASSERT_EQ(Recorded().ahVectors.size(), 1u);
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(Recorded().ahVectors[0].Get()), 1);
    }
}

// What words still own when they are dropped goes with them: a run that fails, a frame that leaves without
// destroying its variable, a handle dropped off the top, a call deleted while asleep. Nothing stays
// allocated.
TEST_F(Handles, HandlesTheStackStillOwnsAreReleasedWhenTheirWordsGo)
{
    const std::string kCallee = "\ng: function 16 8\nautovar 0\npush_S $hi\noperator=@(&s,s)&s\ndrop_I\n"
                                "push_S $hi\nreturn_v 0\n.data .int 0\nhi: .string hi\n.public f ()v f";
    const struct
    {
        const char* pszWhat;
        std::string strSource;
        int32_t iFailure;
    } aCases[] = {
        {"a failed run", Source("push_S $hi\nautovar 4\npush_S $hi\noperator=@(&s,s)&s\ndivide_by_zero@()v"),
         28005},
        {"a frame that leaves", "f: function 16 0\ncall_local @g\nreturn_v 0" + kCallee, 0},
        {"a frame that leaves into a failure",
         "f: function 16 0\ncall_local @g\ndivide_by_zero@()v\nreturn_v 0" + kCallee, 28005},
        {"a handle dropped off the top", Source("push_S $hi\npush_S $hi\ndrop 8"), 0},
    };
    // The error list's entries are objects too: it is emptied before each count.
    for (const auto& c : aCases)
    {
        Load(c.strSource);
        CvxCore::arcError().Reset();
        const int32_t cObjects = CvxObject::NumAllocated();
        for (CvxHXLCall::EvxLoop eLoop : kLoops)
        {
            EXPECT_EQ(RunIn(eLoop), c.iFailure)
                << LoopName(eLoop) << ", " << c.pszWhat << ": " << ErrorText();
            CvxCore::arcError().Reset();
            EXPECT_EQ(CvxObject::NumAllocated(), cObjects) << LoopName(eLoop) << ", " << c.pszWhat;
        }
    }

    Load(Source("push_S $hi\nautovar 4\npush_S $hi\noperator=@(&s,s)&s\npush_D 1.0\nsleep@(d)v"));
    CvxCore::arcError().Reset();
    const int32_t cObjects = CvxObject::NumAllocated();
    for (CvxHXLCall::EvxLoop eLoop : kLoops)
    {
        {
            CvxHXLCall call(m_pObject->Program(), 0, nullptr, 0);
            ASSERT_EQ(call.Run(0.0, 100, eLoop), CvxHXLCall::evxSuspended) << LoopName(eLoop);
            EXPECT_EQ(CvxObject::NumAllocated(), cObjects + 3)
                << LoopName(eLoop) << ": the call and two texts";
        }
        EXPECT_EQ(CvxObject::NumAllocated(), cObjects) << LoopName(eLoop) << ", a call deleted asleep";
    }
}

TEST_F(Handles, APublicCallsHandleResultReachesItsCaller)
{
    CvxAttrHXLObject* pA = NewObject(*m_pWorld, u"A");
    ASSERT_TRUE((Assemble("g: function 8 0\npush_S $hi\nreturn 0 4\n.data .int 0\nhi: .string hi\n"
                          ".public g ()s g")
                     .WriteTo(*pA),
                 pA->HoldsCode()));
    Load(Source("push_T " + EntityOf(*pA) + "\ncall_public %g:()s\ntext@(s)v"));
    for (CvxHXLCall::EvxLoop eLoop : kLoops)
    {
        EXPECT_EQ(RunIn(eLoop), 0) << LoopName(eLoop) << ": " << ErrorText();
        EXPECT_EQ(Recorded().astrTexts, std::vector<std::string>{"hi"});
    }
}

TEST_F(Handles, HostsHandArgumentsInAndTakeResultsOut)
{
    // A string argument of a host's call is the call's to use and let go.
    Load(
        "f: function 16 0\nargument -24\nreinterpret_cast<S>@(&S)s\ntext@(s)v\nargument -24\n@destroy@(&#)v\n"
        "return_v 4\n.data .int 0\n.public f (s)v f");
    CvxObjectHandleBase hArgument(new CvxObjectString(u"given"));
    CvxObjectHandleBase hPassed(hArgument);
    int32_t iPassed = hPassed.Release();
    m_pObject->Execute(Symbol("f", "(s)v"), &iPassed, 4, 0.0, nullptr);
    EXPECT_EQ(Recorded().astrTexts, std::vector<std::string>{"given"});
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hArgument.Get()), 1);
    EXPECT_EQ(ErrorText(), "");

    // A handle result: Execute lets it go; a record takes it over; a made-up number fails the record's call.
    CvxObjectHandleBase hVictim(new CvxObjectVector(1.0f, 2.0f, 3.0f));
    Load("g: function 8 0\npush_S $hi\nreturn 0 4\nh: function 8 0\npush_I " + std::to_string(hVictim.Get()) +
         "\nreturn 0 4\n.data .int 0\nhi: .string hi\n.public g ()s g\n.public h ()s h");
    const int32_t cObjects = CvxObject::NumAllocated();
    Call("g", "()s");
    EXPECT_EQ(CvxObject::NumAllocated(), cObjects);

    SvxExecutorCall record;
    record.pObject = m_pObject;
    record.idSymbol = Symbol("g", "()s");
    m_pObject->Call(record);
    ASSERT_EQ(record.iError, SvxExecutorCall::kFinished);
    ASSERT_EQ(record.cResult, 4);
    int32_t iResult;
    std::memcpy(&iResult, record.abResult.Data(), sizeof(iResult));
    const CvxObjectHandle<CvxObjectString> hResult(iResult);
    ASSERT_NE(hResult.GetPointer(), nullptr);
    EXPECT_EQ(hResult.GetPointer()->Latin1(), "hi");
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iResult), 1);

    record.idSymbol = Symbol("h", "()s");
    m_pObject->Call(record);
    EXPECT_EQ(record.iError, 28008);
    EXPECT_EQ(record.cResult, 0);
    Call("h", "()s");
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hVictim.Get()), 1);
}

TEST_F(Handles, AStoredVariableLetsGoOnlyOfAHandleItOwns)
{
    CvxObjectHandleBase hVictim(new CvxObjectVector(1.0f, 2.0f, 3.0f));
    // Code writes the victim's number into the public variable; the host stores a string over it.
    Load("f: function 16 0\nstaticvar $s\npush_I " + std::to_string(hVictim.Get()) +
         "\noperator=@(&i,i)&i\ndrop_I\nreturn_v 0\n.data .int 4\ns: .int 0\n.public f ()v f\n.public name s "
         "s");
    Call("f", "()v");
    CvxObjectHandleBase hText(new CvxObjectString(u"text"));
    const int32_t iText = hText.Get();
    m_pObject->Execute(Symbol("name", "s"), const_cast<int32_t*>(&iText), 4, 0.0, nullptr);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hVictim.Get()), 1);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iText), 2);
    // What the host stored is owned, and goes when the next is stored.
    const int32_t iNone = 0;
    m_pObject->Execute(Symbol("name", "s"), const_cast<int32_t*>(&iNone), 4, 0.0, nullptr);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(iText), 1);
}

TEST_F(Handles, PublicLookUpsWithoutATargetGiveTheirCodesAndTouchNothing)
{
    CvxAttrHXLObject* pA = NewObject(*m_pWorld, u"A");
    auto* pPlain = new CvxEntity(m_pWorld->pentCreateSceneRoot(), CvxString(u"Plain"));
    ASSERT_TRUE((Assemble("g: function 8 0\nreturn 4 4\n.data .int 4\nvalue: .int 77\n.public g (i)i g\n"
                          ".public value i value")
                     .WriteTo(*pA),
                 pA->HoldsCode()));
    const std::string strPlain = std::to_string(pPlain->EntityID().ID());
    const std::string strA = EntityOf(*pA);
    // What follows a failed look-up would record and write into A's variable.
    const std::string strAfter =
        "\npush_I 5\nrecord@(i)v\npush_T " + strA + "\npublicvar %value:i\npush_I 9\noperator=@(&i,i)&i";
    const struct
    {
        std::string strBody;
        int32_t iCode;
    } aCases[] = {
        {"push_T " + strPlain + "\npublicvar %value:i", 28010}, // no compiled object
        {"push_T " + strA + "\npublicvar %missing:i", 28010},   // no such symbol
        {"push_T " + strA + "\npublicvar %g:(i)i", 28010},      // a function's symbol
        {"push_I 1\npush_T " + strPlain + "\ncall_public %g:(i)i", 28009},
        {"push_I 1\npush_T " + strA + "\ncall_public %missing:(i)i", 28009},
        {"push_I 1\npush_T " + strA + "\ncall_public %value:i", 28009},
    };
    const std::vector<unsigned char> abStatics(pA->Program()->StaticBytes(),
                                               pA->Program()->StaticBytes() + pA->Program()->cStaticBytes());
    for (const auto& c : aCases)
    {
        Load(Source(c.strBody + strAfter));
        for (CvxHXLCall::EvxLoop eLoop : kLoops)
        {
            EXPECT_EQ(RunIn(eLoop), c.iCode) << LoopName(eLoop) << ": " << c.strBody;
            EXPECT_TRUE(Recorded().aiInts.empty()) << c.strBody;
            EXPECT_EQ(
                std::vector<unsigned char>(pA->Program()->StaticBytes(),
                                           pA->Program()->StaticBytes() + pA->Program()->cStaticBytes()),
                abStatics)
                << c.strBody;
        }
    }
    // The same look-ups succeed where the target is there.
    Load(Source("push_T " + strA + "\npublicvar %value:i\nreinterpret_cast<I>@(&I)i\nrecord@(i)v"));
    for (CvxHXLCall::EvxLoop eLoop : kLoops)
    {
        EXPECT_EQ(RunIn(eLoop), 0) << LoopName(eLoop);
        EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{77});
    }
}

} // namespace
} // namespace Quillomere::Test
