// The disassembly of compiled objects: "HXL/Executor/Dump" and the text it gives.
#include "Executor/tests/assembler/hxlprograms.h"
#include "Executor/tests/executor_fixture.h"

#include "Executor/executorpoints.h"

#include "Core/model/propvalue.h"

namespace Quillomere::Test
{
namespace
{

// Assembles short sources into an object and compares the exact text of its disassembly:
// instructions with the index of their first word, then the data bytes, then the public names.
// SetUp registers the natives after the base fixture is ready and before a test compiles, so that
// sources can use names such as operator+@(i,i)i. The last test sets code words directly as
// properties instead of compiling.
class Disassembly : public ExecutorObject
{
protected:
    void SetUp() override
    {
        ExecutorObject::SetUp();
        for (const char* pszNative : Programs::kNatives)
            Native(pszNative);
    }
};

TEST_F(Disassembly, TheAddFunctionAsTheCompilerWritesIt)
{
    ASSERT_TRUE(Compile(Programs::kAdd)) << (Errors().empty() ? "" : Errors()[0]);
    // The indexes count words: function takes three with its two operands, argument two and a
    // native one, hence 0, 3, 5, 6, 8, 9, 10.
    EXPECT_EQ(Dump(), "0 function 8 0\n"
                      "3 argument -28\n"
                      "5 reinterpret_cast<I>@(&I)i\n"
                      "6 argument -24\n"
                      "8 reinterpret_cast<I>@(&I)i\n"
                      "9 operator+@(i,i)i\n"
                      "10 return 8 4\n"
                      "data\n"
                      "00 00 00 00\n"
                      "public add (i,i)i 0\n");
}

TEST_F(Disassembly, NumbersAdjustmentsAndTheUnresolvedWord)
{
    ASSERT_TRUE(Compile(R"(
f:      function 24 0
        push_F 0.1
        push_D 1e300 adjust=4
        push_D_align 0 -2.5
        push_I -7 adjust=-4
        push_C 65
        .word -1
.data   .int 1
        .string hello
        .byte 255
.public f ()v f
.public - f)"));
    // An adjustment takes no word of its own: push_I at 12 is followed by push_C at 14 with or
    // without it. The int's 4 bytes and the string's 12, two for each character and the closing
    // zero, fill a row of 16, so the byte 255 begins the next.
    EXPECT_EQ(Dump(), "0 function 24 0\n"
                      "3 push_F 0.1\n"
                      "5 push_D 1e+300 adjust=4\n"
                      "8 push_D_align 0 -2.5\n"
                      "12 push_I -7 adjust=-4\n"
                      "14 push_C 65\n"
                      "16 unresolved\n"
                      "data\n"
                      "01 00 00 00 68 00 65 00 6c 00 6c 00 6f 00 00 00\n"
                      "ff\n"
                      "public f ()v 0\n"
                      "public - - 0\n");
}

TEST_F(Disassembly, TheDumpPointAnswersForCompiledObjectsOnly)
{
    ASSERT_TRUE(Compile("f: function 0 0\nreturn_v 0"));
    auto* pPoint =
        dynamic_cast<CvxExecutorDumpPoint*>(CvxCore::Registry().Find(CvxString(ExecutorPaths::kDump)));
    ASSERT_NE(pPoint, nullptr);
    CvxAttribute* pAttribute = m_pObject;
    CvxString strText;
    EXPECT_EQ(pPoint->Raise(pAttribute, strText), evxFunctorStop);
    EXPECT_EQ(strText.Latin1(), "0 function 0 0\n3 return_v 0\ndata\n");
    // The entity is an attribute too but holds no compiled code, so the point must pass it on with
    // evxFunctorContinue.
    pAttribute = m_pObject->Entity();
    // Cleared so that text left from the first answer is not taken for a second one.
    strText = CvxString();
    EXPECT_EQ(pPoint->Raise(pAttribute, strText), evxFunctorContinue);
    EXPECT_EQ(strText.Length(), 0);
}

TEST_F(Disassembly, WaitingContentIsVerifiedAndRejectedContentShowsNothing)
{
    // Index -1 sets the number of code words; it comes first, so that word 0 exists when it is
    // set.
    const int32_t aiLength[] = {CvxAttrHXLObject::kPropCode, -1};
    m_pObject->SetPropertyValue(aiLength, CvxPropertyValueInt(1));
    const int32_t aiWord[] = {CvxAttrHXLObject::kPropCode, 0};
    m_pObject->SetPropertyValue(aiWord, CvxPropertyValueInt(21));
    EXPECT_EQ(Dump(), "0 push_0\ndata\n");
    // The same word changed from 21, which shows as push_0, to 9999 leaves only the data heading.
    m_pObject->SetPropertyValue(aiWord, CvxPropertyValueInt(9999));
    EXPECT_EQ(Dump(), "data\n");
    EXPECT_EQ(m_pObject->State(), CvxAttrHXLObject::evxStateRejected);
}

} // namespace
} // namespace Quillomere::Test
