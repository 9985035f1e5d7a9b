// Verification of compiled code: programs of every instruction kind pass, and each way of reaching past the
// code, the static data, a frame or the stack is refused with its own reason, leaving an object without code
// and one entry in the core's error list.
#include "Executor/tests/assembler/hxlprograms.h"
#include "Executor/tests/executor_fixture.h"

namespace Quillomere::Test
{
namespace
{

// The tests share one pattern: source text is compiled into the fixture's object, and the verdict
// is read back from the core's error list. Because that list outlives a single compile, a test
// that compiles several programs has to empty it between them.
class Verifier : public ExecutorObject
{
protected:
    void SetUp() override
    {
        ExecutorObject::SetUp();
        // Natives take part in the instruction set, so they must be registered before the first
        // compile; code that uses an opcode with no registration is refused as unknown.
        for (const char* pszNative : Programs::kNatives)
            Native(pszNative);
    }

    // The reason of the one rejection the last compile reported, or what went otherwise.
    std::string Rejection()
    {
        // Exactly one entry is expected. With none or several, the count comes back as text such
        // as "0 entries", so a comparison with a reason fails and the message shows what happened.
        const std::vector<std::string> astrErrors = Errors();
        if (astrErrors.size() != 1)
            return std::to_string(astrErrors.size()) + " entries";
        const std::string strPrefix = "30010 Compiled code of entity \"Thing\" rejected: ";
        const std::string& s = astrErrors[0];
        // The prefix test comes first on purpose: once it has matched, the string cannot be empty
        // and back() is valid. An entry of another shape is returned whole, so the failing test
        // prints it.
        if (s.rfind(strPrefix, 0) != 0 || s.back() != '.')
            return s;
        // The length leaves out the prefix and the final full stop, so an entry ending in
        // "rejected: unknown opcode 9999 at word 0." gives "unknown opcode 9999 at word 0".
        return s.substr(strPrefix.size(), s.size() - strPrefix.size() - 1);
    }
};

TEST_F(Verifier, ProgramsOfEveryKindPass)
{
    for (const Programs::SvxProgram& program : Programs::kEveryKind)
    {
        // Without the reset, an entry from one failing program would also fail every program after
        // it.
        CvxCore::arcError().Reset();
        EXPECT_TRUE(Compile(program.pszSource)) << program.pszWhat << ": " << Rejection();
        EXPECT_TRUE(Errors().empty()) << program.pszWhat;
    }
}

// One refused program with the exact reason expected. The reason is compared as a whole, so a
// change to the wording, a word number or a byte count in the verifier must be repeated here.
struct SvxRejected
{
    const char* pszSource;
    const char* pszReason;
};

// Word numbers follow from instruction sizes: a function header takes three words, jmp, jz and
// return_v two, push_1 one, so the first body starts at word 3. Jump operands count from the word
// after the jump: "jz 100" at word 3 leads to 3 + 2 + 100 = 105. Static data is counted in bytes
// instead. A row should break a single rule, because the first failure found ends the verification
// and supplies the reason.
const SvxRejected kRejected[] = {
    {".word 9999", "unknown opcode 9999 at word 0"},
    {"push_1\n.word 0", "unknown opcode 0 at word 1"},
    {".word 12", "the operands of the push_I at word 0 run past the end of the code"},
    {R"(
f:      function 8 0
        jmp 1
        push_D 1.5
        return_v 0)",
     "the jmp at word 3 leads to word 6, inside the push_D at word 5"},
    {"f: function 0 0\njz 100\nreturn_v 0", "the jz at word 3 leads to word 105, outside the code"},
    {"f: function 0 0\njmp 2\nreturn_v 0\ng: function 0 0\nreturn_v 0",
     "the jmp at word 3 leads to the header of the function at word 7"},
    {"f: function 0 0\njmp @f", "the jmp at word 3 leads to the header of the function at word 0"},
    {R"(
f:      function 4 0
        call_local @g
        return_v 0
g:      push_1)",
     "the call_local at word 3 leads to word 7, which is no function header"},
    {R"(
f:      function 4 0
        push_1
g:      function 4 0
        return_v 0)",
     "the function at word 0 runs into the function at word 4"},
    {"f: function 4 0\npush_1", "the function at word 0 runs off the end of the code after word 3"},
    {"f: function 0 0", "the function at word 0 runs off the end of the code after word 0"},
    {R"(
f:      function 4 0
        push_1
        jz @a
        return 4 4
a:      return 8 4)",
     "the function at word 0 returns with argument spaces of 4 and 8 bytes"},
    {R"(
f:      function 4 0
        jmp @inside
g:      function 4 0
inside: return_v 0)",
     "the function at word 5 reaches word 8 of the function at word 0"},
    {R"(
f:      function 4 0
        push_1
        switch $t
b:      return_v 0
.data   .int 0
t:      .int 3
        .int @b-@b
        .int 1
        .int @b-@b)",
     "the switch at word 4 names a compare list of 3 entries at byte 4, which ends past the 20 bytes of "
     "static "
     "data"},
    {"f: function 4 0\npush_1\nswitch_array $t\nreturn_v 0\n.data\n.int 0\nt: .int 0\n.int 0",
     "the switch_array at word 4 names a jump table at byte 4, outside the 12 bytes of static data"},
    {"f: function 4 0\npush_1\nswitch_array $t\nreturn_v 0\n.data\n.int 0\nt: .int -1\n.int 0\n.int 0",
     "the switch_array at word 4 names a jump table of -1 entries"},
    {"f: function 4 0\npush_1\nswitch $t\nb: return_v 0\n.data\nt: .int 1\n.int @b-@b\n.int 5\n.int 1",
     "the switch at word 4 leads to word 7, inside the return_v at word 6"},
    {"f: function 4 0\nargument -8\ndrop_I\nreturn_v 0",
     "the argument at word 3 names frame offset -8, outside the 0-byte argument block of the function at "
     "word 0 "
     "below its 20 linkage bytes"},
    {"f: function 4 0\nargument -32\ndrop_I\nreturn_v 8",
     "the argument at word 3 names frame offset -32, outside the 8-byte argument block of the function at "
     "word "
     "0 below its 20 linkage bytes"},
    {"f: function 8 4\nautovar 4\ndrop_I\nreturn_v 0",
     "the autovar at word 3 names frame offset 4, outside the 4 bytes of automatic variables of the function "
     "at word 0"},
    {"f: function 4 8\nreturn_v 0",
     "the function at word 0 gives 8 bytes of automatic variables, outside its largest stack depth of 4"},
    {"f: function 65540 0\nreturn_v 0",
     "the function at word 0 gives a largest stack depth 65540, outside 0 to 65536"},
    {"f: function 4 0\nreturn_v 6",
     "the return_v at word 3 gives an argument space of 6 bytes, not whole words"},
    {"f: function 4 0\ndrop -4\nreturn_v 0", "the drop at word 3 gives a byte count -4, outside 0 to 65536"},
    {"f: function 4 0\ngetem 16\nreturn_v 0",
     "the getem at word 3 gives a matrix element 16, outside 0 to 15"},
    {"f: function 4 0\noffset -4\nreturn_v 0",
     "the offset at word 3 gives a member offset -4, outside 0 to 4194304"},
    {"f: function 4 0\nstaticvar 5\nreturn_v 0\n.data\n.int 0",
     "the staticvar at word 3 names a static variable at byte 5, outside the 4 bytes of static data"},
    {"f: function 4 0\npush_S 5\nreturn_v 0\n.data\n.int 0\n.char 0",
     "the push_S at word 3 names a string at byte 5, outside the 6 bytes of static data"},
    {"f: function 4 0\npush_P -4\nreturn_v 0\n.data\n.int 0",
     "the push_P at word 3 names a property path at byte -4, outside the 4 bytes of static data"},
    {"f: function 4 0\nsetindex_(i)v 2\nreturn_v 0\n.data\n.int 0",
     "the setindex_(i)v at word 3 names an index slot at byte 2, outside the 4 bytes of static data"},
    {"f: function 4 0\npush_T 1\ncall_public 987654321\nreturn_v 0",
     "the call_public at word 5 names public symbol 987654321, which the registry does not hold"},
    {"f: function 4 0\nreturn_v 0\n.public g (i)i g\ng: push_1",
     "public entry 0 (g (i)i) has offset 5, which is no function header"},
    {"f: function 4 0\nreturn_v 0\n.data\n.int 0\nx: .int 0\n.public x d x",
     "public entry 0 (x d) has offset 4, outside the 8 bytes of static data"},
    {"f: function 4 0\nreturn_v 0\n.data\n.int 0\nend:\n.public - f\n.public - end",
     "public entry 1 (unpublished) has offset 4, neither a function header nor static data"},
};

TEST_F(Verifier, EachWayOutIsRefusedWithItsReason)
{
    for (const SvxRejected& rejected : kRejected)
    {
        CvxCore::arcError().Reset();
        EXPECT_FALSE(Compile(rejected.pszSource)) << rejected.pszSource;
        // Rejection() also checks that there is a single entry, so a program that reported two
        // faults would fail here even if the first were the expected one.
        EXPECT_EQ(Rejection(), rejected.pszReason) << rejected.pszSource;
    }
}

TEST_F(Verifier, ARejectedObjectHoldsNothing)
{
    // The program carries data and a public entry besides its bad jump, so the zero counts below
    // show that those parts were dropped too and not just the code. The jump stands at word 4 and
    // leads to 4 + 2 + 100 = 106.
    ASSERT_FALSE(Compile("f: function 4 0\npush_1\njmp 100\n.data\n.int 7\n.public f (i)i f"));
    EXPECT_EQ(m_pObject->State(), CvxAttrHXLObject::evxStateRejected);
    EXPECT_EQ(m_pObject->Image().aiCode.Count(), 0);
    EXPECT_EQ(m_pObject->Image().cDataBytes, 0);
    EXPECT_EQ(m_pObject->Image().aiPublics.Count(), 0);
    // The result of Find is used without a null check, so the test relies on the symbol staying in
    // the registry after the rejection. What must be gone is the object's own tie to it, which the
    // next two checks cover.
    const int32_t idSymbol = CvxRegistrySymbol::Find(CvxString(u"f"), CvxString(u"(i)i"))->ID();
    EXPECT_EQ(m_pObject->pCS(idSymbol), nullptr);
    EXPECT_EQ(m_pObject->Exists(idSymbol, nullptr), 0);
    // The whole entry is compared here, with its number, entity name and full stop, which
    // Rejection() strips for the other tests.
    EXPECT_EQ(Errors(),
              std::vector<std::string>{"30010 Compiled code of entity \"Thing\" rejected: the jmp at word 4 "
                                       "leads to word 106, outside the code."});
    EXPECT_EQ(CvxCore::arcError().cErrors(), 1);
}

TEST_F(Verifier, WithdrawnNativesAreUnknownToLaterCode)
{
    const int32_t opcode = Native("gone@()v");
    // Assembling has to happen while the native still exists, since the source names it. The
    // resulting words hold its opcode as a plain number, which the later removal does not change.
    const SvxAssembly assembly = Assemble("f: function 0 0\ngone@()v\nreturn_v 0");
    ASSERT_EQ(RemoveNative(opcode), 1);
    // Loading comes after the removal, so the same words now meet an instruction set without that
    // opcode. The header fills words 0 to 2, which puts the refused opcode at word 3.
    assembly.WriteTo(*m_pObject);
    EXPECT_FALSE(m_pObject->HoldsCode());
    EXPECT_EQ(Rejection(), "unknown opcode " + std::to_string(opcode) + " at word 3");
}

} // namespace
} // namespace Quillomere::Test
