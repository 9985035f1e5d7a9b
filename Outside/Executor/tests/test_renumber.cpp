// Renumbering compiled code: every number is mapped by what its operand holds (opcodes with their
// adjustment, public symbols, attribute and entity IDs, attribute types, interfaces, component types), a
// scene writer learns from it what the code uses, and code whose numbers change is verified again.
#include "Executor/tests/executor_fixture.h"

#include "Executor/instructions.h"

#include "Core/model/renumber.h"

#include <algorithm>

namespace Quillomere::Test
{
namespace
{

class Renumbering : public ExecutorObject
{
protected:
    const int32_t* Code() const { return m_pObject->Image().aiCode.Data(); }
    static int32_t Symbol(const char16_t* pszName, const char16_t* pszType)
    {
        return CvxRegistrySymbol::CreateOrFind(CvxString(pszName), CvxString(pszType), nullptr, nullptr)
            ->ID();
    }
};

// One instruction of every kind of number, at known words.
const char* const kNumbers = R"(
f:      function 32 0       # 0
        push_T 7            # 3
        push_Y 11           # 5
        push_y 12           # 7
        attrtype 11         # 9
        checkattrtype 11    # 11
        findinterface 12    # 13
        findinterface0 12   # 15
        comptype 13         # 17
        call_public %target:()v adjust=-4   # 19
        first@()v adjust=8  # 21
        .word -1            # 22
        return_v 0          # 23
.public f ()v f
.public - f)";

TEST_F(Renumbering, EveryNumberIsMappedByWhatItsOperandHolds)
{
    const int32_t idFirst = Native("first@()v");
    const int32_t idSecond = Native("second@()v");
    const int32_t idTarget = Symbol(u"target", u"()v");
    const int32_t idOther = Symbol(u"other", u"()v");
    const int32_t idF = Symbol(u"f", u"()v");
    const int32_t idG = Symbol(u"g", u"()v");
    ASSERT_TRUE(Compile(kNumbers));

    CvxRenumber renumber;
    renumber.AddAttributeID(7, 70);
    renumber.AddAttrTypeID(11, 110);
    renumber.AddInterfaceID(12, 120);
    renumber.AddComponentID(13, 130);
    renumber.AddPublicSymID(idTarget, idOther);
    renumber.AddPublicSymID(idF, idG);
    renumber.AddHXLOpCodeID(idFirst, idSecond);
    // The numbers of fixed instructions map as well; -1 and the unresolved word are no numbers.
    renumber.AddHXLOpCodeID(42, 42);
    renumber.AddPublicSymID(-1, idF);
    renumber.AddHXLOpCodeID(HXLWord::kUnresolved, 1);
    m_pObject->Renumber(renumber);

    ASSERT_TRUE(m_pObject->HoldsCode()) << (Errors().empty() ? "" : Errors()[0]);
    const int32_t* pi = Code();
    EXPECT_EQ(pi[4], 70);
    EXPECT_EQ(pi[6], 110);
    EXPECT_EQ(pi[8], 120);
    EXPECT_EQ(pi[10], 110);
    EXPECT_EQ(pi[12], 110);
    EXPECT_EQ(pi[14], 120);
    EXPECT_EQ(pi[16], 120);
    EXPECT_EQ(pi[18], 130);
    EXPECT_EQ(pi[19], HXLWord::WithOpcode(-4 << 24, 37));
    EXPECT_EQ(pi[20], idOther);
    EXPECT_EQ(HXLWord::Opcode(pi[21]), idSecond);
    EXPECT_EQ(HXLWord::Adjust(pi[21]), 8);
    EXPECT_EQ(pi[22], -1);
    EXPECT_EQ(m_pObject->Image().aiPublics.Data()[0], idG);
    EXPECT_EQ(m_pObject->Image().aiPublics.Data()[2], -1);
    // The words that hold no number stay.
    EXPECT_EQ(pi[1], 32);
    EXPECT_EQ(pi[24], 0);
}

TEST_F(Renumbering, AWriterLearnsWhatTheCodeUses)
{
    Native("first@()v");
    Native("unused@()v");
    const int32_t idTarget = Symbol(u"target", u"()v");
    const int32_t idF = Symbol(u"f", u"()v");
    ASSERT_TRUE(Compile(kNumbers));
    const std::string strBefore = Dump();

    CvxRenumber referenced;
    m_pObject->Renumber(referenced);
    EXPECT_EQ(Dump(), strBefore);
    EXPECT_TRUE(m_pObject->HoldsCode());
    std::vector<int32_t> aiOpcodes;
    const CvxDynArray<int32_t, 5>& aiReferenced = referenced.ReferencedIDs(CvxRenumber::evxHXLOpCodeID);
    for (int32_t i = 0; i < aiReferenced.Count(); ++i)
        aiOpcodes.push_back(aiReferenced[i]);
    std::sort(aiOpcodes.begin(), aiOpcodes.end());
    aiOpcodes.erase(std::unique(aiOpcodes.begin(), aiOpcodes.end()), aiOpcodes.end());
    // function, push_T, push_Y, push_y, call_public, return_v, attrtype, findinterface, findinterface0,
    // comptype, checkattrtype and the native; not the unresolved word, not the unused native.
    EXPECT_EQ(aiOpcodes, (std::vector<int32_t>{13, 14, 15, 35, 37, 42, 44, 45, 46, 47, 48, m_aiNatives[0]}));
    EXPECT_TRUE(referenced.ReferencedPublicSymID(idTarget));
    EXPECT_TRUE(referenced.ReferencedPublicSymID(idF));
    EXPECT_FALSE(referenced.ReferencedPublicSymID(-1));
    EXPECT_TRUE(referenced.ReferencedAttributeID(7));
    EXPECT_TRUE(referenced.ReferencedAttrTypeID(11));
    EXPECT_TRUE(referenced.ReferencedInterfaceID(12));
    EXPECT_TRUE(referenced.ReferencedComponentID(13));
}

TEST_F(Renumbering, CodeWhoseNumbersChangeIsVerifiedAgain)
{
    ASSERT_TRUE(Compile("f: function 0 0\nreturn_v 0"));
    // "return_v" read as "drop_I" leaves its operand word 0 as an instruction of its own.
    CvxRenumber renumber;
    renumber.AddHXLOpCodeID(42, 3);
    m_pObject->Renumber(renumber);
    EXPECT_EQ(m_pObject->State(), CvxAttrHXLObject::evxStateRejected);
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "30010 Compiled code of entity \"Thing\" rejected: unknown opcode 0 at "
                            "word 4."});
}

} // namespace
} // namespace Quillomere::Test
