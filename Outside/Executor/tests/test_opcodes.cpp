// The executor's opcodes: the fixed instructions' registry entries and operand words, native functions
// numbered through "HXL/Executor/Register" and withdrawn through "HXL/Executor/Remove", and what nivrel
// lists once the module is loaded.
#include "Executor/tests/executor_fixture.h"
#include "support/nivrel.h"

#include "Executor/executorpoints.h"
#include "Executor/instructions.h"
#include "Executor/opcodes.h"

#include <algorithm>
#include <map>
#include <set>

namespace Quillomere::Test
{
namespace
{

// The name is the whole text after the prefix, signature included, so "twice@(i)i" is found but
// "twice" alone is not. The cast makes the answer null when nothing stands at the path and also
// when an entry of another type stands there; callers read null as "no such opcode".
CvxRegistryName* OpcodeEntry(const std::string& strName)
{
    return dynamic_cast<CvxRegistryName*>(
        CvxCore::Registry().Find(CvxString(ExecutorPaths::kOpcodePrefix) + CvxString(strName.c_str())));
}

// Every test starts from a freshly registered executor, so that natives are numbered from the start.
class Opcodes : public ::testing::Test
{
protected:
    // Freeing comes before registering because both numbering and registry entries outlive a
    // single test: without it a native left by one test would shift the numbers the next expects.
    // The module may already be freed on entry, since one test below ends that way. A fatal
    // failure here keeps the test body from running.
    void SetUp() override
    {
        CvxModuleExecutor* pModule = CvxModuleExecutor::pInstance();
        ASSERT_NE(pModule, nullptr);
        pModule->FreeResources();
        pModule->RegisterResources();
    }
};

TEST_F(Opcodes, TheFixedInstructionsAreNamedEntriesNumberedInTableOrder)
{
    const CvxRegistryEntry* pRoot = CvxCore::Registry().Find(CvxString(ExecutorPaths::kOpcodes));
    ASSERT_NE(pRoot, nullptr);
    std::vector<std::string> astrChildren;
    for (CvxChildIterator<CvxRegistryEntry> it(pRoot); it.This() != nullptr; it.Next())
        astrChildren.push_back(it.This()->strName().Latin1());
    // Fatal, because front, back and the indexing below need a filled list. The 73 fixed entries
    // are also why natives start at 74.
    ASSERT_EQ(astrChildren.size(), 73u);
    EXPECT_EQ(astrChildren.front(), "drop");
    EXPECT_EQ(astrChildren.back(), "gettm");
    int32_t opcode = 0;
    // Bound by reference, since DescribeOpcode is expected to answer with the address of the
    // table's own row; a copy would never compare equal.
    for (const SvxInstruction& instruction : FixedInstructions())
    {
        // Counted up before use, so the row at index 0, "drop", is opcode 1 and "gettm" at index
        // 72 is opcode 73. The child list starts at 0, hence opcode - 1 below.
        ++opcode;
        const CvxRegistryName* pEntry = OpcodeEntry(instruction.pszName);
        ASSERT_NE(pEntry, nullptr) << instruction.pszName;
        EXPECT_EQ(pEntry->ID(), opcode) << instruction.pszName;
        EXPECT_EQ(astrChildren[opcode - 1], instruction.pszName);
        EXPECT_EQ(DescribeOpcode(opcode), &instruction);
    }
}

TEST_F(Opcodes, OperandWordsFollowTheInstructionKinds)
{
    const std::set<std::string> none = {
        "drop_C",    "drop_I",    "drop_F",    "drop_D",    "push_0",    "push_1",     "push_-1",
        "push_0.0",  "push_1.0",  "push_-1.0", "pushd_0.0", "pushd_1.0", "pushd_-1.0", "cast_(i)f",
        "cast_(f)i", "cast_(i)c", "cast_(c)i", "cast_(c)f", "cast_(f)c", "cast_(i)d",  "cast_(d)i",
        "cast_(f)d", "cast_(d)f", "cast_(c)d", "cast_(d)c", "getxx",     "getyx",      "getxj",
        "getyj",     "getzj",     "getrg",     "getgg",     "getbg",     "getag",      "gettm"};
    const std::set<std::string> two = {"function", "push_D", "return", "call_public_t"};
    for (const SvxInstruction& instruction : FixedInstructions())
    {
        const std::string strName = instruction.pszName;
        // A name in neither set counts as one operand word, so a new instruction with another
        // count has to be added to a set. push_D spends two words on its one double, and
        // push_D_align one more for the number written before it, which makes 3.
        const int32_t cExpected = none.count(strName)         ? 0
                                  : two.count(strName)        ? 2
                                  : strName == "push_D_align" ? 3
                                                              : 1;
        EXPECT_EQ(instruction.cOperandWords(), cExpected) << strName;
    }
    EXPECT_EQ(NativeInstruction().cOperandWords(), 0);
    EXPECT_EQ(UnresolvedInstruction().cOperandWords(), 0);
    EXPECT_EQ(DescribeOpcode(HXLWord::kUnresolved), &UnresolvedInstruction());
}

// Attribute and interface types take 4 bytes on the stack, as the core's signatures and the natives that take
// them have it.
TEST_F(Opcodes, PushedValuesTakeTheSizesOfTheirSignatureTypes)
{
    const std::map<std::string, const char16_t*> types = {
        {"push_C", u"C"},    {"push_I", u"i"},     {"push_Y", u"Y"},     {"push_y", u"y"},
        {"push_T", u"T"},    {"push_F", u"f"},     {"push_D", u"d"},     {"push_D_align", u"d"},
        {"push_P", u"&i"},   {"push_S", u"S"},     {"push_0", u"i"},     {"push_1", u"i"},
        {"push_-1", u"i"},   {"push_0.0", u"f"},   {"push_1.0", u"f"},   {"push_-1.0", u"f"},
        {"pushd_0.0", u"d"}, {"pushd_1.0", u"d"},  {"pushd_-1.0", u"d"}, {"argument", u"&i"},
        {"autovar", u"&i"},  {"staticvar", u"&i"},
    };
    for (const SvxInstruction& instruction : FixedInstructions())
    {
        // An instruction missing from the map must declare 0 bytes, even if it leaves a value:
        // cast_(i)d ends with a double on the stack but is no plain push. Instructions that push
        // an address are measured as "&i".
        const auto it = types.find(instruction.pszName);
        const int32_t cBytes =
            it != types.end() ? CvxSignature::TypeBytes(CvxString(it->second), 0, nullptr) : 0;
        EXPECT_EQ(instruction.cPushBytes, cBytes) << instruction.pszName;
    }
    // The loop compares two computed sizes and would still pass if both changed together; these
    // lines pin the number itself.
    EXPECT_EQ(FindFixedInstruction(CvxString(u"push_Y"))->cPushBytes, 4);
    EXPECT_EQ(FindFixedInstruction(CvxString(u"push_y"))->cPushBytes, 4);
}

TEST_F(Opcodes, NativesAreNumberedFrom74AndWithdrawnWithTheirEntries)
{
    EXPECT_EQ(RegisterNative("twice@(i)i"), 74);
    EXPECT_EQ(RegisterNative("sq@(i)i"), 75);
    ASSERT_NE(OpcodeEntry("twice@(i)i"), nullptr);
    EXPECT_EQ(OpcodeEntry("twice@(i)i")->ID(), 74);
    EXPECT_EQ(OpcodeEntry("sq@(i)i")->ID(), 75);
    EXPECT_EQ(DescribeOpcode(74), &NativeInstruction());
    EXPECT_EQ(CvxOpcodeTable::pActive()->Handler(75), &TestNative);
    EXPECT_EQ(CvxOpcodeTable::pActive()->strNativeName(75), CvxString(u"sq@(i)i"));

    // Remove answers 1 when it withdrew a native and 0 when the number named none. The registry
    // entry, the description and the handler must all go together, while the neighbour 75 stays.
    EXPECT_EQ(RemoveNative(74), 1);
    EXPECT_EQ(OpcodeEntry("twice@(i)i"), nullptr);
    EXPECT_EQ(DescribeOpcode(74), nullptr);
    EXPECT_EQ(CvxOpcodeTable::pActive()->Handler(74), nullptr);
    EXPECT_NE(OpcodeEntry("sq@(i)i"), nullptr);
    // A withdrawn number names nothing, a second time too, and is not handed out again.
    EXPECT_EQ(RemoveNative(74), 0);
    // The name is free again but its old number is not: 74 is retired and 75 is in use, so the
    // next is 76. Code already compiled with 74 thus meets an illegal opcode and not some later
    // native.
    EXPECT_EQ(RegisterNative("twice@(i)i"), 76);
}

// Whether a number names a native is told with and without a handler in its slot, before and after it is
// withdrawn.
TEST_F(Opcodes, ANativeIsANativeWithOrWithoutAHandler)
{
    CvxOpcodeTable* pTable = CvxOpcodeTable::pActive();
    ASSERT_NE(pTable, nullptr);
    const int32_t opcodeHandled = pTable->Register(CvxString(u"sq@(i)i"), &TestNative, nullptr, nullptr);
    // A null handler still earns a number. Handler answers null for this native just as it does
    // for a withdrawn one, so IsNative is the call that tells them apart.
    const int32_t opcodeBare = pTable->Register(CvxString(u"bare@(i)i"), nullptr, nullptr, nullptr);
    ASSERT_GE(opcodeHandled, HXLWord::kFirstNative);
    ASSERT_GE(opcodeBare, HXLWord::kFirstNative);
    for (const int32_t opcode : {opcodeHandled, opcodeBare})
    {
        EXPECT_TRUE(pTable->IsNative(opcode)) << opcode;
        EXPECT_EQ(DescribeOpcode(opcode), &NativeInstruction()) << opcode;
    }
    EXPECT_EQ(pTable->Handler(opcodeBare), nullptr);
    // After a fresh start the two natives are 74 and 75, so the first value tried is 76, not yet
    // handed out; the others lie just below the native range and below zero.
    for (const int32_t opcode : {opcodeBare + 1, HXLWord::kFirstNative - 1, -1})
        EXPECT_FALSE(pTable->IsNative(opcode)) << opcode;
    for (const int32_t opcode : {opcodeHandled, opcodeBare})
    {
        ASSERT_TRUE(pTable->Remove(opcode));
        EXPECT_FALSE(pTable->IsNative(opcode)) << opcode;
        EXPECT_EQ(DescribeOpcode(opcode), nullptr) << opcode;
    }
}

TEST_F(Opcodes, RefusedNamesAnswerMinusOneAndMakeNoEntry)
{
    ASSERT_EQ(RegisterNative("sq@(i)i"), 74);
    const CvxRegistryEntry* pRoot = CvxCore::Registry().Find(CvxString(ExecutorPaths::kOpcodes));
    const int32_t cBefore = pRoot->cChildren();
    // In turn: a slash would split the name into two path levels, "sq@(i)i" is already a native,
    // "drop" is a fixed instruction, and the last is empty.
    for (const char* pszName : {"a/b@(i)i", "sq@(i)i", "drop", ""})
        EXPECT_EQ(RegisterNative(pszName), -1) << pszName;
    EXPECT_EQ(pRoot->cChildren(), cBefore);
    EXPECT_EQ(CvxCore::Registry().Find(CvxString(u"HXL/Executor/OpCodes/a")), nullptr);
    // Refusals use up no number.
    EXPECT_EQ(RegisterNative("cube@(i)i"), 75);
}

TEST_F(Opcodes, OnlyNativesAreWithdrawn)
{
    // 74 is refused only because the fixture leaves no native registered; once one is, the same
    // call answers 1.
    for (int32_t opcode : {0, 1, 35, 73, 74, HXLWord::kUnresolved, -1})
        EXPECT_EQ(RemoveNative(opcode), 0) << opcode;
    EXPECT_NE(OpcodeEntry("function"), nullptr);
}

TEST_F(Opcodes, FreeingTheModuleTakesEveryEntryItMade)
{
    // A native is added first so that freeing has to clear an entry made after registration as
    // well as the fixed ones.
    RegisterNative("sq@(i)i");
    CvxModuleExecutor::pInstance()->FreeResources();
    CvxRegistry& registry = CvxCore::Registry();
    for (const char16_t* pszPath :
         {ExecutorPaths::kOpcodes, ExecutorPaths::kRegister, ExecutorPaths::kRemove, ExecutorPaths::kDump,
          ExecutorPaths::kCall, ExecutorPaths::kWakeUp, ExecutorPaths::kObjectType, u"HXL/Executor",
          u"AttrInterfaces/Executable/HXLObject", u"AttrInterfaces/Updatable/HXLObject"})
        EXPECT_EQ(registry.Find(CvxString(pszPath)), nullptr) << CvxString(pszPath).Latin1();
    EXPECT_EQ(CvxOpcodeTable::pActive(), nullptr);
    EXPECT_EQ(DescribeOpcode(74), nullptr);
    // Fixed instructions are described without an active table; natives need one, so 74 has no
    // description by now.
    EXPECT_EQ(DescribeOpcode(1), FindFixedInstruction(1));
}

// --- nivrel ------------------------------------------------------------------------------------------------

std::vector<std::string> RegistryOf(const std::string& strArguments, int* piStatus)
{
    const SvxRun run = Nivrel("registry " + strArguments, "/");
    *piStatus = run.iStatus;
    return Lines(run.strOut);
}

TEST(NivrelRegistry, ListsTheOpcodesInOrderAndTheObjectType)
{
    int iStatus = -1;
    const std::vector<std::string> astrLines = RegistryOf("--module executor", &iStatus);
    EXPECT_EQ(iStatus, 0);
    std::vector<std::string> astrOpcodes;
    // rfind with position 0 is a prefix test. The prefix is 21 characters long, so
    // "HXL/Executor/OpCodes/drop" yields "drop"; the parent's own line lacks the final slash and
    // is passed over.
    for (const std::string& strLine : astrLines)
        if (strLine.rfind("HXL/Executor/OpCodes/", 0) == 0)
            astrOpcodes.push_back(strLine.substr(21));
    // Fatal, so that the loop does not index the table by a list of the wrong length. An exact 73
    // also means that no native is listed.
    ASSERT_EQ(astrOpcodes.size(), 73u);
    for (size_t i = 0; i < astrOpcodes.size(); ++i)
        EXPECT_EQ(astrOpcodes[i], FixedInstructions()[i].pszName);
    for (const char* pszPath : {"Attributes/Updatable/HXLObject", "AttrInterfaces/Executable/HXLObject",
                                "AttrInterfaces/Updatable/HXLObject", "HXL/Executor/Register",
                                "HXL/Executor/Remove", "HXL/Executor/Dump", "Modules/HXLExecutor"})
        EXPECT_NE(std::find(astrLines.begin(), astrLines.end(), pszPath), astrLines.end()) << pszPath;
}

} // namespace
} // namespace Quillomere::Test
