// Program output: the sections a compile writes into a compiled object, which the executor verifies and runs;
// the words of the leaves; the static data with its alignment and string constants; the public table; and a
// writing run that disagrees with its measure, which is reported and never written.
#include "Hxl/Compiler/tests/programtree.h"

#include "Hxl/Compiler/tests/messages.h"
#include "Hxl/Compiler/tests/wordrecorder.h"

#include "Hxl/Compiler/compile.h"
#include "Hxl/Compiler/executablesink.h"

#include "Executor/disassembler.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace Quillomere::Test
{
namespace
{

// Builds parse trees by hand, compiles them into an object on a scene entity and compares what
// arrives there: code, static data, public table and messages. A compile measures the program
// first and then writes it, and the object receives code only if the two runs agree and no error
// stands against the program. Some tests go on to call the finished functions through the
// executor. Others skip the whole compile and drive single nodes, running Optimise for the
// messages and Output into a word recorder for the words. Messages of whole compiles gather in the
// core's shared error list, which a test that compiles more than once has to reset between its
// cases.
class ProgramOutput : public CompilerTest
{
protected:
    // The tree compiled into the object as the driver compiles a parsed program; the compile's size.
    int32_t Compile(CvxProgramTree& tree)
    {
        // The object must be rewound before the passes write to it; this puts it in its writing
        // state, where it stays if the compile gives it nothing.
        m_pObject->Rewind(nullptr);
        // The size adds two units together: code is counted in words and static data in bytes.
        return RunProgramPasses(tree.Program(), *m_pObject, CvxCore::arcError());
    }
    std::string Dump() const { return DumpObject(*m_pObject).Latin1(); }
    SvxExecutorCall Call(const char16_t* pszName, const char16_t* pszType, std::vector<int32_t> aiArguments)
    {
        SvxExecutorCall call;
        call.pObject = m_pObject;
        // The symbol must already be registered under exactly this name and type, because the
        // result of the look-up is used without a check.
        call.idSymbol = CvxRegistrySymbol::Find(CvxString(pszName), CvxString(pszType))->ID();
        // The call points into this function's own copy of the arguments, so only the results may
        // be read from the returned structure.
        call.pArguments = aiArguments.data();
        // The length is in bytes: two ints make 8.
        call.cArguments = static_cast<int32_t>(4 * aiArguments.size());
        m_pObject->Call(call);
        return call;
    }
    static int32_t IntResult(const SvxExecutorCall& call)
    {
        // Any result that is not 4 bytes long reads as 0, so 0 can also mean that the call failed
        // or returned nothing. The call's iError tells these apart.
        int32_t i = 0;
        if (call.abResult.Count() == 4)
            std::memcpy(&i, call.abResult.Data(), 4);
        return i;
    }
    static std::string Bytes(const SvxCodeImage& image)
    {
        std::string s;
        // Bytes are written in decimal with single spaces between them and none at either end.
        for (int32_t i = 0; i < image.cDataBytes; ++i)
            s += (i == 0 ? "" : " ") + std::to_string(image.abData.Data()[i]);
        return s;
    }

    // "Other", compiled from the tree the builder makes, and "Bare", with no compiled object, for the checks
    // of public names on other entities; the compile's messages are gone and the world is the compile's.
    struct SvxTargets
    {
        const CvxAttrHXLObject* pCompiled;
        CvxEntity* pOther;
        CvxEntity* pBare;
    };
    SvxTargets CompiledTargets(const std::function<void(CvxProgramTree&)>& build)
    {
        auto* pOther =
            new CvxAttrHXLObject(new CvxEntity(m_pWorld->pentCreateSceneRoot(), CvxString(u"Other")));
        {
            // The tree lives only in this inner block, so it is gone before the shared state is
            // set up for the caller's checks.
            CvxProgramTree tree(m_pWorld.get());
            build(tree);
            pOther->Rewind(nullptr);
            RunProgramPasses(tree.Program(), *pOther, CvxCore::arcError());
        }
        auto* pBare = new CvxEntity(m_pWorld->pentCreateSceneRoot(), CvxString(u"Bare"));
        CvxCore::arcError().Reset();
        // The nodes under test carry an entity's ID and not the entity, so they need a current
        // world to find it in.
        CvxParseNode::SetWorld(m_pWorld.get());
        return {pOther, pOther->Entity(), pBare};
    }

    // The world must stay declared before the object: members are initialised in order of
    // declaration, and the object's entity is created under this world's root.
    CvxWorldPtr m_pWorld{new CvxWorld(CvxString(u"Output"))};
    CvxAttrHXLObject* m_pObject =
        new CvxAttrHXLObject(new CvxEntity(m_pWorld->pentCreateSceneRoot(), CvxString(u"add")));
};

// public int add(int a, int b) { return a + b; }
void BuildAdd(CvxProgramTree& tree, int32_t iLine = 1)
{
    // The arguments are references to int, while the operator takes plain ints. Each one is
    // therefore wrapped in a read, which appears in the code as a reinterpret_cast<R> after the
    // argument's address.
    CvxParseNode* pBody = tree.Function(u"add", u"(i,i)i", true, iLine, {{u"a", u"&i"}, {u"b", u"&i"}});
    tree.Return(pBody, tree.Native(u"operator+", u"(i,i)i", u"(i,i)i",
                                   {tree.Read(tree.Argument(u"a")), tree.Read(tree.Argument(u"b"))}));
}

TEST_F(ProgramOutput, AFunctionIsWrittenVerifiedAndRuns)
{
    CvxProgramTree tree(m_pWorld.get());
    BuildAdd(tree);
    // The code takes 13 words: 3 for the function header, 2 + 1 for each argument and its read, 1
    // for the operator and 3 for the return. The 4 is the leading word of the static data, in
    // bytes.
    EXPECT_EQ(Compile(tree), 13 + 4);
    EXPECT_EQ(Messages(CvxCore::arcError()), std::vector<std::string>{});
    ASSERT_TRUE(m_pObject->HoldsCode());
    // The number at the start of a line is the word offset of that instruction. The first argument
    // lies deeper in the stack, 4 bytes below the second, and the return names 8 bytes of
    // arguments and 4 of result.
    EXPECT_EQ(Dump(), "0 function 8 0\n"
                      "3 argument -28\n"
                      "5 reinterpret_cast<R>@(&&*)\n"
                      "6 argument -24\n"
                      "8 reinterpret_cast<R>@(&&*)\n"
                      "9 operator+@(i,i)i\n"
                      "10 return 8 4\n"
                      "data\n"
                      "00 00 00 00\n"
                      "public add (i,i)i 0\n");
    // The last case overflows, and the sum wraps to the lowest int as it does when the operator's
    // handler is called directly.
    const struct
    {
        int32_t a, b, iSum;
    } aCases[] = {{2, 3, 5}, {-7, 2, -5}, {INT32_MAX, 1, INT32_MIN}};
    for (const auto& c : aCases)
    {
        const SvxExecutorCall call = Call(u"add", u"(i,i)i", {c.a, c.b});
        // Checked apart from the sum, because a call that failed could still read as 0.
        EXPECT_EQ(call.iError, SvxExecutorCall::kFinished);
        EXPECT_EQ(IntResult(call), c.iSum) << c.a << " + " << c.b;
    }
}

TEST_F(ProgramOutput, FunctionsTakeTheirOffsetsAndAVoidOneGetsItsReturn)
{
    CvxProgramTree tree(m_pWorld.get());
    // void first() { } int add(...) ...; an unused private function is still written, with a warning.
    tree.Function(u"first", u"()v", false, 3);
    BuildAdd(tree, 5);
    // This function takes 8 words: the header's 3, 2 for pushing the constant and 3 for the
    // return.
    CvxParseNode* pSeven = tree.Function(u"seven", u"()i", true, 7);
    tree.Return(pSeven, new CvxParseLiteralInt(7, 7), 7);
    Compile(tree);
    // Each message reads as code, line and text. Only the private function draws the warning; the
    // public ones may be called from elsewhere, so having no caller here is no cause for one.
    EXPECT_EQ(Messages(CvxCore::arcError()),
              std::vector<std::string>{"10002 3 Function \"first\" has been declared, but not used."});
    ASSERT_TRUE(m_pObject->HoldsCode());
    const std::string strDump = Dump();
    // first: header and return_v (5 words), then add at 5 (13 words), then seven at 18.
    EXPECT_NE(strDump.find("0 function 0 0\n3 return_v 0\n5 function 8 0\n"), std::string::npos) << strDump;
    EXPECT_NE(strDump.find("18 function 4 0\n21 push_I 7\n23 return 0 4\n"), std::string::npos) << strDump;
    // The public table gives each function's first word. The private function is missing from it,
    // although its 5 words still push the others back.
    EXPECT_NE(strDump.find("public add (i,i)i 5\npublic seven ()i 18\n"), std::string::npos) << strDump;
    EXPECT_EQ(IntResult(Call(u"seven", u"()i", {})), 7);
    EXPECT_EQ(IntResult(Call(u"add", u"(i,i)i", {20, 22})), 42);
}

TEST_F(ProgramOutput, AFunctionWithAResultButNoReturnIsReported)
{
    CvxProgramTree tree(m_pWorld.get());
    // The body is empty as well, but unlike a void function this one gets no return added, because
    // there is no value to give back.
    tree.Function(u"lost", u"()i", true, 4);
    Compile(tree);
    // The executor refuses a function that runs off the end of the code: the error was the program's.
    const std::vector<std::string> astrMessages = Messages(CvxCore::arcError());
    // The message is searched for and not compared with the whole list, since the executor's
    // refusal adds its own.
    EXPECT_NE(std::find(astrMessages.begin(), astrMessages.end(),
                        "20026 4 Function \"lost\" should return a value."),
              astrMessages.end());
    EXPECT_FALSE(m_pObject->HoldsCode());
}

TEST_F(ProgramOutput, AProgramWithErrorsIsWrittenForItsMessagesOnly)
{
    // The parse reported an error: the writing run's warnings still come, but the object gets nothing, so
    // that neither its code nor the executor's refusal of it joins the messages.
    CvxProgramTree tree(m_pWorld.get());
    tree.Function(u"first", u"()v", false, 3);
    BuildAdd(tree, 5);
    m_pObject->Rewind(nullptr);
    // The last argument tells the passes that errors came before them. The size is still the full
    // one: 5 words for the private function, 13 for add and 4 bytes of data.
    EXPECT_EQ(RunProgramPasses(tree.Program(), *m_pObject, CvxCore::arcError(), true), 5 + 13 + 4);
    EXPECT_EQ(Messages(CvxCore::arcError()),
              std::vector<std::string>{"10002 3 Function \"first\" has been declared, but not used."});
    EXPECT_FALSE(m_pObject->HoldsCode());
    EXPECT_EQ(m_pObject->State(), CvxAttrHXLObject::evxStateWriting);
}

TEST_F(ProgramOutput, TheStaticDataKeepsEveryDatumAtItsAlignedOffset)
{
    CvxProgramTree tree(m_pWorld.get());
    // static char c; static double d; a string holding a 0 unit, then a public static int after it.
    CvxParseDeclaration* pChar = tree.Static(u"c", u"c");
    CvxParseDeclaration* pDouble = tree.Static(u"d", u"d");
    // The length is given explicitly, since a plain C string would end at the embedded zero and
    // lose the b.
    const CvxString strZero = CvxString::FromLatin1(std::string_view("a\0b", 3));
    tree.Constant<CvxParseConstantString>(u"S", strZero);
    tree.Constant<CvxParseConstantDouble>(u"D", 2.5);
    CvxParseDeclaration* pAfter = tree.Static(u"after", u"i", true);
    // The first four bytes of the data hold this number, here the 32 bytes that follow them.
    tree.SetLeading(36 - 4);
    // There are no functions, so the size is that of the data alone. The char takes byte 4, three
    // bytes of padding bring the double to 8, and the last int ends at 36.
    EXPECT_EQ(Compile(tree), 36);
    EXPECT_EQ(Messages(CvxCore::arcError()), std::vector<std::string>{});
    // Once compiled, a static declaration's ID is its byte offset in the data.
    EXPECT_EQ(pChar->ID(), 4);
    EXPECT_EQ(pDouble->ID(), 8);
    // The string takes 16 to 23, terminator included; the double constant 24; the int 32.
    EXPECT_EQ(pAfter->ID(), 32);
    ASSERT_TRUE(m_pObject->HoldsCode());
    // The string's 16-bit units appear low byte first, with the embedded zero between 97 and 98.
    // The 4 and 64 are the two highest bytes of 2.5, whose other six are zero.
    EXPECT_EQ(Bytes(m_pObject->Image()), "32 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
                                         "97 0 0 0 98 0 0 0 0 0 0 0 0 0 4 64 0 0 0 0");
    EXPECT_NE(Dump().find("public after i 32\n"), std::string::npos);
}

TEST_F(ProgramOutput, StringLiteralsBecomeConstantsOfTheirOwn)
{
    CvxProgramTree tree(m_pWorld.get());
    CvxParseNode* pBody = tree.Function(u"hi", u"()i", true, 2);
    auto* pFirst = new CvxParseLiteralString(CvxString(u"Hi"), 2);
    auto* pSecond = new CvxParseLiteralString(CvxString(u"Hi"), 2);
    // The literals are linked as statements ahead of the return, and their order as children is
    // the order of their code and of their constants.
    pFirst->LinkLastChild(pBody);
    pSecond->LinkLastChild(pBody);
    tree.Return(pBody, new CvxParseLiteralInt(0, 2), 2);
    tree.SetLeading(0);
    Compile(tree);
    EXPECT_EQ(Messages(CvxCore::arcError()), std::vector<std::string>{});
    const std::string strDump = Dump();
    // Two equal literals, two constants: at 4 and at 10.
    EXPECT_NE(strDump.find("3 push_S 4\n5 push_S 10\n"), std::string::npos) << strDump;
    EXPECT_NE(strDump.find("data\n00 00 00 00 48 00 69 00 00 00 48 00 69 00 00 00\n"), std::string::npos)
        << strDump;
}

TEST_F(ProgramOutput, PublicNamesTakenByAnotherKindGetNoSymbol)
{
    // "clash" is published as a function first; a public variable of that name cannot be.
    CvxRegistrySymbol::CreateOrFind(CvxString(u"clash"), CvxString(u"()v"), nullptr, nullptr);
    CvxProgramTree tree(m_pWorld.get());
    tree.Static(u"clash", u"i", true);
    tree.SetLeading(4);
    Compile(tree);
    // The clash is found although the types differ, because it is the name that is taken.
    EXPECT_EQ(Messages(CvxCore::arcError()),
              std::vector<std::string>{
                  "20010 1 Variable \"clash\" has the same name as an existing variable or function."});
    // The variable keeps its place in the table with its offset 4, but with dashes where the name
    // and type would be.
    EXPECT_NE(Dump().find("public - - 4\n"), std::string::npos) << Dump();
}

TEST_F(ProgramOutput, APublicVariableOfAnEntityWithoutItIsAWarningOnly)
{
    // "Other" publishes count.
    const SvxTargets targets = CompiledTargets(
        [](CvxProgramTree& tree)
        {
            tree.Static(u"count", u"i", true);
            tree.SetLeading(4);
        });
    // Without a finished compile the first case below would warn too, and the test would say
    // nothing about published names.
    ASSERT_TRUE(targets.pCompiled->HoldsCode());
    const struct
    {
        CvxEntity* pEntity;
        const char16_t* pszVariable;
        const char* pszMessage;
    } aCases[] = {
        {targets.pOther, u"count", nullptr},
        {targets.pOther, u"missing", "10004 4 Entity 'Other' does not have a public variable \"missing\"."},
        {targets.pBare, u"count", "10004 4 Entity 'Bare' does not have a public variable \"count\"."},
    };
    for (const auto& c : aCases)
    {
        CvxErrorList errors;
        // This registers the name for the whole process even though no entity publishes it. A
        // known symbol and an entity that has it are separate matters, and the warning concerns
        // the second.
        CvxRegistrySymbol* pSymbol =
            CvxRegistrySymbol::CreateOrFind(CvxString(c.pszVariable), CvxString(u"i"), nullptr, nullptr);
        CvxParseVariableRefPublic reference(pSymbol, 4);
        const int32_t idEntity = c.pEntity->AttributeID().ID();
        (new CvxParseAttributeRef(idEntity, 0, 4))->LinkLastChild(&reference);
        // The check against the entity happens in this step, so the messages are read before any
        // word is written.
        reference.Optimise(&errors);
        EXPECT_EQ(Messages(errors), c.pszMessage != nullptr ? std::vector<std::string>{c.pszMessage}
                                                            : std::vector<std::string>{});
        CvxWordRecorder recorder;
        // The words are the same in all three cases, two to push the entity's ID and two for the
        // reference with its symbol: a warning does not change the code.
        EXPECT_EQ(reference.Output(&recorder, nullptr, 0), 4);
        EXPECT_EQ(recorder.m_auWords,
                  (std::vector<uint32_t>{static_cast<uint32_t>(CvxParseNode::m_OpCodeLiteralAttrID),
                                         static_cast<uint32_t>(idEntity),
                                         static_cast<uint32_t>(CvxParseNode::m_OpCodePublicVariableRef),
                                         static_cast<uint32_t>(pSymbol->ID())}));
    }
}

TEST_F(ProgramOutput, APublicCallOfAnEntityWithoutTheFunctionIsAWarningAndTheTargetGoesLast)
{
    // "Other" publishes add.
    const SvxTargets targets = CompiledTargets([](CvxProgramTree& tree) { BuildAdd(tree); });
    ASSERT_TRUE(targets.pCompiled->HoldsCode());
    const struct
    {
        CvxEntity* pEntity;
        const char16_t* pszFunction;
        const char* pszMessage;
    } aCases[] = {
        {targets.pOther, u"add", nullptr},
        {targets.pOther, u"missing", "10005 4 Entity 'Other' does not have a public function \"missing\"."},
        {targets.pBare, u"add", "10005 4 Entity 'Bare' does not have a public function \"add\"."},
    };
    for (const auto& c : aCases)
    {
        CvxErrorList errors;
        CvxRegistrySymbol* pSymbol =
            CvxRegistrySymbol::CreateOrFind(CvxString(c.pszFunction), CvxString(u"(i,i)i"), nullptr, nullptr);
        CvxParseFunctionPublic call(pSymbol, 6);
        // The symbol's own type is (i,i)i; the call puts an e in front for the entity it is
        // addressed to.
        EXPECT_EQ(call.Type().strText().UTF8(), "(e,i,i)i");
        const int32_t idEntity = c.pEntity->AttributeID().ID();
        (new CvxParseAttributeRef(idEntity, 0, 4))->LinkLastChild(&call);
        (new CvxParseLiteralInt(2, 5))->LinkLastChild(&call);
        (new CvxParseLiteralInt(7, 5))->LinkLastChild(&call);
        call.Optimise(&errors);
        EXPECT_EQ(Messages(errors), c.pszMessage != nullptr ? std::vector<std::string>{c.pszMessage}
                                                            : std::vector<std::string>{});
        // The arguments, then the entity, then the call; the entity stays the first child.
        CvxWordRecorder recorder;
        // Two words for each of the two ints, two for the entity and two for the call make 8.
        EXPECT_EQ(call.Output(&recorder, nullptr, 0), 8);
        EXPECT_EQ(recorder.m_auWords,
                  (std::vector<uint32_t>{static_cast<uint32_t>(CvxParseNode::m_OpCodeLiteralInt), 2,
                                         static_cast<uint32_t>(CvxParseNode::m_OpCodeLiteralInt), 7,
                                         static_cast<uint32_t>(CvxParseNode::m_OpCodeLiteralAttrID),
                                         static_cast<uint32_t>(idEntity),
                                         static_cast<uint32_t>(CvxParseNode::m_OpCodeFunctionPublic),
                                         static_cast<uint32_t>(pSymbol->ID())}));
        EXPECT_NE(dynamic_cast<CvxParseAttributeRef*>(call.Child()), nullptr);
    }
}

// A node whose writing run does not give what its measuring run gave, or writes other than it says.
class CvxLyingNode : public CvxParseNode
{
public:
    // The three counts are independent: what the measuring run returns, what the writing run
    // returns and how many words are really sent.
    CvxLyingNode(int32_t cMeasured, int32_t cGiven, int32_t cWritten)
        : CvxParseNode(9), m_cMeasured(cMeasured), m_cGiven(cGiven), m_cWritten(cWritten)
    {
    }
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface*, int32_t) override
    {
        // A null executable marks the measuring run, which must write nothing and only return a
        // size.
        if (pExecutable == nullptr)
            return m_cMeasured;
        // Which words are sent does not matter here, since the tests expect none of them to reach
        // the object.
        for (int32_t i = 0; i < m_cWritten; ++i)
            *pExecutable << m_OpCodeIllegal;
        return m_cGiven;
    }

private:
    int32_t m_cMeasured, m_cGiven, m_cWritten;
};

TEST_F(ProgramOutput, AWritingRunThatDisagreesWithItsMeasureIsReportedAndNotWritten)
{
    // The node's 2 measured words join the 13 of add to make 15. In the first case the node
    // returns and writes 3, giving 16 for both. In the second it returns the measured 2 but writes
    // 1, so only a count of the words received, 14, can reveal the difference.
    const struct
    {
        int32_t cMeasured, cGiven, cWritten;
        const char* pszMessage;
    } aCases[] = {
        {2, 3, 3,
         "30004 1 Internal error: the program's code (words) measured 15, its writing run gave 16 and "
         "wrote 16; it is not written."},
        {2, 2, 1,
         "30004 1 Internal error: the program's code (words) measured 15, its writing run gave 15 "
         "and wrote 14; it is not written."},
    };
    // add's 13 words come before the node.
    for (const auto& c : aCases)
    {
        // The error list is shared by all compiles, so the first case's message would otherwise
        // still be there in the second.
        CvxCore::arcError().Reset();
        CvxProgramTree tree(m_pWorld.get());
        BuildAdd(tree);
        (new CvxLyingNode(c.cMeasured, c.cGiven, c.cWritten))->LinkLastChild(tree.Body());
        Compile(tree);
        const std::vector<std::string> astrMessages = Messages(CvxCore::arcError());
        EXPECT_NE(std::find(astrMessages.begin(), astrMessages.end(), c.pszMessage), astrMessages.end())
            << ::testing::PrintToString(astrMessages);
        // Nothing of the code reached the object.
        EXPECT_EQ(m_pObject->Image().aiCode.Count(), 0);
    }
}

// A datum that takes more of the static data's offsets than it writes.
class CvxShortDatum : public CvxParseDefinition
{
public:
    using CvxParseDefinition::CvxParseDefinition;
    // The layout reserves 4 bytes for the datum, while both runs of Output answer 2. The runs
    // agree with each other, and the conflict is with the offsets alone.
    int32_t AssignStaticOffsets(int32_t iOffset) override { return iOffset + 4; }
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface*, int32_t) override
    {
        if (pExecutable != nullptr)
            *pExecutable << uint16_t(7);
        return 2;
    }
};

TEST_F(ProgramOutput, StaticDataThatDisagreesWithItsLayoutIsReportedAndNotWritten)
{
    CvxProgramTree tree(m_pWorld.get());
    auto* pDeclaration = new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxString(u"I")), 0, 1);
    // The new datum is not kept in a variable because its constructor attaches it to the
    // declaration.
    new CvxShortDatum(pDeclaration, 1);
    tree.Statics()->AppendDefinition(pDeclaration);
    tree.SetLeading(4);
    Compile(tree);
    // The 4 leading bytes count on both sides: 4 + 4 = 8 by the layout, 4 + 2 = 6 from the writing
    // run.
    EXPECT_EQ(
        Messages(CvxCore::arcError()).front(),
        "30004 1 Internal error: the static data (bytes) measured 8, its writing run gave 6 and wrote 6; it "
        "is not written.");
    EXPECT_EQ(m_pObject->Image().cDataBytes, 0);
}

TEST_F(ProgramOutput, LiteralsWriteTheirShortestForms)
{
    const int32_t iPushI = CvxParseNode::m_OpCodeLiteralInt;
    const auto Word = [](int32_t i) { return static_cast<uint32_t>(i); };
    // Expected floating values are copied bit for bit into words, so the comparison is exact and
    // can tell -0.0 from 0.0.
    uint32_t auHalf[2];
    const double dHalf = 0.5;
    std::memcpy(auHalf, &dHalf, sizeof(dHalf));
    uint32_t uTenth;
    const float fTenth = 0.1f;
    std::memcpy(&uTenth, &fTenth, sizeof(fTenth));
    struct SvxCase
    {
        const char* pszWhat;
        std::unique_ptr<CvxParseNode> pLiteral;
        int32_t iOffset;
        std::vector<uint32_t> auWords;
    };
    // The ints 0, 1 and -1 have opcodes of their own and take one word; other ints take two. A
    // double's value must start at an even word: with the opcode at 5 it starts at 6, but with the
    // opcode at 6 it would start at 7, so the aligned form adds a zero word and the value starts
    // at 8. Negative zero gets no short form, which would lose its sign.
    SvxCase aCases[] = {
        {"int 0", std::make_unique<CvxParseLiteralInt>(0, 1), 0, {Word(CvxParseNode::m_OpCodeLiteralInt0)}},
        {"int 1", std::make_unique<CvxParseLiteralInt>(1, 1), 0, {Word(CvxParseNode::m_OpCodeLiteralInt1)}},
        {"int -1",
         std::make_unique<CvxParseLiteralInt>(-1, 1),
         0,
         {Word(CvxParseNode::m_OpCodeLiteralIntN1)}},
        {"int 2", std::make_unique<CvxParseLiteralInt>(2, 1), 0, {Word(iPushI), 2}},
        {"char 0xFFFF",
         std::make_unique<CvxParseLiteralChar>(0xFFFF, 1),
         0,
         {Word(CvxParseNode::m_OpCodeLiteralChar), 0xFFFF}},
        {"float 0.1",
         std::make_unique<CvxParseLiteralFloat>(0.1f, 1),
         0,
         {Word(CvxParseNode::m_OpCodeLiteralFloat), uTenth}},
        {"float -0.0 keeps its sign",
         std::make_unique<CvxParseLiteralFloat>(-0.0f, 1),
         0,
         {Word(CvxParseNode::m_OpCodeLiteralFloat), 0x80000000u}},
        {"double 1.0",
         std::make_unique<CvxParseLiteralDouble>(1.0, 1),
         6,
         {Word(CvxParseNode::m_OpCodeLiteralDouble1)}},
        {"double at an odd word",
         std::make_unique<CvxParseLiteralDouble>(0.5, 1),
         5,
         {Word(CvxParseNode::m_OpCodeLiteralDouble), auHalf[0], auHalf[1]}},
        {"double at an even word",
         std::make_unique<CvxParseLiteralDouble>(0.5, 1),
         6,
         {Word(CvxParseNode::m_OpCodeLiteralDoubleAlign), 0, auHalf[0], auHalf[1]}},
        {"unresolved name", std::make_unique<CvxParseIDUnresolved>(CvxString(u"x"), 1), 0, {0xFFFFFFFFu}},
    };
    // Taken by reference because each case owns its literal and cannot be copied.
    for (SvxCase& c : aCases)
    {
        CvxWordRecorder recorder;
        // Both runs get the same offset, since the length of a double depends on it: 3 words at 5,
        // but 4 at 6.
        const int32_t cMeasured = c.pLiteral->Output(nullptr, nullptr, c.iOffset);
        const int32_t cWritten = c.pLiteral->Output(&recorder, nullptr, c.iOffset);
        EXPECT_EQ(recorder.m_auWords, c.auWords) << c.pszWhat;
        EXPECT_EQ(cMeasured, static_cast<int32_t>(c.auWords.size())) << c.pszWhat;
        EXPECT_EQ(cWritten, cMeasured) << c.pszWhat;
    }
}

} // namespace
} // namespace Quillomere::Test
