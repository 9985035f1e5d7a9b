// How a compiled object takes its content: the stream a compile writes (little-endian values, sections, the
// faults that spoil it) and the properties a scene file sets ("Code", "Data", "DataSize", "Publics"), which
// wait for verification; the compiler's presence checks; copies.
#include "Executor/tests/executor_fixture.h"

#include "Core/model/description.h"
#include "Core/model/interface.h"
#include "Core/model/propvalue.h"
#include "Core/model/renumber.h"

#include <functional>

namespace Quillomere::Test
{
namespace
{

// The helpers reach the object through m_pObject, so a test that points m_pObject at another
// object redirects them all. Index -1 of an array property stands for its element count, and 0
// upwards for its elements.
class Storage : public ExecutorObject
{
protected:
    // The default index 0 serves scalar properties such as kPropDataSize. An index the property
    // does not accept makes the call throw XvxPropertyValueIndex instead of returning a value.
    int32_t Get(int32_t id, int32_t i = 0)
    {
        const int32_t aiPath[] = {id, i, 0};
        CvxPropertyValueInt value;
        m_pObject->GetPropertyValue(aiPath, &value);
        return value.Int();
    }
    void Set(int32_t id, int32_t i, int32_t iValue)
    {
        const int32_t aiPath[] = {id, i, 0};
        m_pObject->SetPropertyValue(aiPath, CvxPropertyValueInt(iValue));
    }
    // The count must go first, because an element can be set only below the current count. An
    // empty vector sets just the count 0, which clears what the property held before.
    void SetArray(int32_t id, const std::vector<int32_t>& ai)
    {
        Set(id, -1, static_cast<int32_t>(ai.size()));
        for (size_t i = 0; i < ai.size(); ++i)
            Set(id, static_cast<int32_t>(i), ai[i]);
    }
    std::vector<int32_t> GetArray(int32_t id)
    {
        std::vector<int32_t> ai;
        // The count is read once, before the first element; an empty array gives an empty vector.
        for (int32_t i = 0, c = Get(id, -1); i < c; ++i)
            ai.push_back(Get(id, i));
        return ai;
    }
    // The reason of the one rejection reported, or what was reported instead.
    std::string Rejection()
    {
        const std::vector<std::string> astrErrors = Errors();
        const std::string strPrefix = "30010 Compiled code of entity \"Thing\" rejected: ";
        // Two errors count as a mismatch even if the first has the prefix. The text returned then
        // differs from the expected reason, so the failing comparison shows what was reported.
        if (astrErrors.size() != 1 || astrErrors[0].rfind(strPrefix, 0) != 0)
            return astrErrors.empty() ? "nothing" : astrErrors[0];
        // The extra 1 takes off the full stop that ends the message, which is why the expected
        // reasons in the tables below have none.
        return astrErrors[0].substr(strPrefix.size(), astrErrors[0].size() - strPrefix.size() - 1);
    }
};

using K = CvxAttrHXLObject;

// Covers values of 1, 2, 4 and 8 bytes. In the code section a float takes one word after its
// opcode and a double two, which gives 12 words in all.
TEST_F(Storage, StreamValuesLandLittleEndianInTheirSections)
{
    ASSERT_TRUE(Compile(R"(
f:      function 12 0
        push_F 1.5
        drop_F
        push_D -2
        drop_D
        return_v 0
.data   .int 0
        .char 0x4142
        .byte 7
        .double 1.5
.public f ()v f)"));
    // 1.5f is 0x3FC00000; -2.0 is 0xC000000000000000, low word first.
    EXPECT_EQ(GetArray(K::kPropCode), (std::vector<int32_t>{35, 12, 0, 16, 0x3FC00000, 4, 17, 0,
                                                            static_cast<int32_t>(0xC0000000), 5, 42, 0}));
    // 4 + 2 + 1 + 8 = 15 bytes. The size stays exact although the data property hands out whole
    // words, here four of them.
    EXPECT_EQ(Get(K::kPropDataSize), 15);
    // Bytes 4-5 the char, 6 the byte, 7-14 the double (..., 0xF8, 0x3F), then one byte of padding.
    EXPECT_EQ(GetArray(K::kPropData), (std::vector<int32_t>{0, 0x00074142, 0, 0x003FF800}));
    // Symbol IDs belong to the running registry, so the expected one is looked up. An entry is a
    // pair of symbol ID and offset; f starts at word 0.
    const int32_t idSymbol = CvxRegistrySymbol::Find(CvxString(u"f"), CvxString(u"()v"))->ID();
    EXPECT_EQ(GetArray(K::kPropPublics), (std::vector<int32_t>{idSymbol, 0}));
}

// One faulty stream: write feeds it through the interface the compiler uses, and pszReason is the
// message without its prefix and full stop.
struct SvxStreamFault
{
    const char* pszWhat;
    std::function<void(CvxExecutableInterface&)> write;
    const char* pszReason;
};

TEST_F(Storage, AStreamOutOfOrderIsRefused)
{
    const SvxStreamFault aFaults[] = {
        {"section 4", [](CvxExecutableInterface& e) { e.SetSection(4, nullptr); },
         "section 4 is no section of the stream"},
        {"a value before any section", [](CvxExecutableInterface& e) { e << int32_t(1); },
         "a value was written outside sections 1 to 3"},
        {"part of a code word",
         [](CvxExecutableInterface& e)
         {
             e.SetSection(1, nullptr);
             e << uint8_t(1);
         },
         "section 1 holds 1 bytes, not whole words"},
        {"part of a public entry word",
         [](CvxExecutableInterface& e)
         {
             e.SetSection(3, nullptr);
             e << uint16_t(1);
         },
         "section 3 holds 2 bytes, not whole words"},
        {"more static data than a program may have",
         [](CvxExecutableInterface& e)
         {
             e.SetSection(2, nullptr);
             // The <= writes one double more than fits: 4194304 / 8 = 524288 doubles fill the
             // section exactly, and the next one passes the limit.
             for (int32_t i = 0; i <= HXLLimits::kMaxDataBytes / 8; ++i)
                 e << 0.0;
         },
         "section 2 holds more than 4194304 bytes"},
    };
    for (const SvxStreamFault& fault : aFaults)
    {
        // Rejection() accepts exactly one error, so the one from the previous round has to go
        // first.
        CvxCore::arcError().Reset();
        // Opens a fresh stream, so that a fault from the round before cannot spoil this one.
        m_pObject->Rewind(nullptr);
        fault.write(*m_pObject);
        // Section 5 holds no content; choosing it ends the stream, and the state is settled by
        // then.
        m_pObject->SetSection(5, nullptr);
        EXPECT_EQ(m_pObject->State(), K::evxStateRejected) << fault.pszWhat;
        EXPECT_EQ(Rejection(), fault.pszReason) << fault.pszWhat;
    }
}

TEST_F(Storage, OnlyAnOpenStreamWritesAndEnds)
{
    ASSERT_TRUE(Compile("f: function 0 0\nreturn_v 0"));
    // After the end, values and a second end change nothing.
    *m_pObject << int32_t(99);
    m_pObject->SetSection(5, nullptr);
    EXPECT_TRUE(m_pObject->HoldsCode());
    // Three words for function 0 0 and two for return_v 0; the 99 would have made it six.
    EXPECT_EQ(Get(K::kPropCode, -1), 5);
    // A rewind drops the code; so does a section chosen without one.
    m_pObject->Rewind(nullptr);
    EXPECT_EQ(m_pObject->State(), K::evxStateWriting);
    EXPECT_EQ(Get(K::kPropCode, -1), 0);
    ASSERT_TRUE(Compile("f: function 0 0\nreturn_v 0"));
    // No Rewind comes before this, and the object still holds the five words just compiled. The
    // single word read back below shows that they were dropped, not appended to.
    m_pObject->SetSection(1, nullptr);
    *m_pObject << int32_t(22);
    m_pObject->SetSection(5, nullptr);
    EXPECT_TRUE(m_pObject->HoldsCode());
    EXPECT_EQ(GetArray(K::kPropCode), std::vector<int32_t>{22});
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Storage, PropertiesWaitForVerification)
{
    ASSERT_TRUE(Compile("f: function 4 0\npush_1\nreturn 0 4\n.data\n.int 5\n.public f ()i f"));
    const std::vector<int32_t> aiCode = GetArray(K::kPropCode);
    const std::vector<int32_t> aiPublics = GetArray(K::kPropPublics);

    // The content moves to a fresh object in a second world. The public table can be carried over
    // as it is, because its symbol IDs hold for the whole run.
    CvxWorldPtr pOther(new CvxWorld(CvxString(u"Other")));
    m_pObject = NewObject(*pOther);
    SetArray(K::kPropCode, aiCode);
    SetArray(K::kPropData, {5});
    Set(K::kPropDataSize, 0, 4);
    SetArray(K::kPropPublics, aiPublics);
    EXPECT_EQ(m_pObject->State(), K::evxStatePending);
    // The public table is already set, but lookups find nothing until Initialize has verified the
    // code.
    EXPECT_EQ(m_pObject->pCS(aiPublics[0]), nullptr);
    m_pObject->Initialize();
    EXPECT_TRUE(m_pObject->HoldsCode());
    EXPECT_EQ(GetArray(K::kPropCode), aiCode);
    EXPECT_NE(m_pObject->pCS(aiPublics[0]), nullptr);
    // A property set on verified code makes it wait again.
    Set(K::kPropCode, 4, 0);
    EXPECT_EQ(m_pObject->State(), K::evxStatePending);
    EXPECT_TRUE(Errors().empty());
}

// One set of property values. cDataBytes is given apart from aiData, so that the byte size and the
// words can contradict each other.
struct SvxContent
{
    std::vector<int32_t> aiCode;
    std::vector<int32_t> aiData;
    int32_t cDataBytes;
    std::vector<int32_t> aiPublics;
    const char* pszReason;
};

TEST_F(Storage, PropertiesThatDisagreeAreRefused)
{
    // The same five words as function 0 0 and return_v 0, which compile without error, so a
    // refusal comes from the data or the public table.
    const std::vector<int32_t> aiReturn = {35, 0, 0, 42, 0};
    const SvxContent aContents[] = {
        {aiReturn, {0}, 8, {}, "the static data holds 4 of its 8 bytes"},
        {aiReturn, {0, 0}, 4, {}, "the static data holds 8 bytes, more than its 4"},
        {aiReturn, {}, -1, {}, "the static data size -1 lies outside 0 to 4194304"},
        {aiReturn, {0}, 4, {-1, 0, 7}, "the public table holds 3 words, not whole entries"},
        {aiReturn,
         {0},
         4,
         {987654321, 0},
         "public entry 0 names public symbol 987654321, which the registry does "
         "not hold"},
    };
    // One object serves all rounds. Each round sets all four properties, the empty arrays
    // included, so nothing is left over from the last.
    for (const SvxContent& content : aContents)
    {
        CvxCore::arcError().Reset();
        SetArray(K::kPropCode, content.aiCode);
        SetArray(K::kPropData, content.aiData);
        Set(K::kPropDataSize, 0, content.cDataBytes);
        SetArray(K::kPropPublics, content.aiPublics);
        m_pObject->Initialize();
        EXPECT_EQ(m_pObject->State(), K::evxStateRejected) << content.pszReason;
        EXPECT_EQ(Rejection(), content.pszReason);
    }
}

TEST_F(Storage, CountsAndIndicesAreChecked)
{
    EXPECT_THROW(Set(K::kPropCode, -1, HXLLimits::kMaxCodeWords + 1), XvxPropertyValueIndex);
    // The data limit is in bytes but the count is in words, hence the division by 4.
    EXPECT_THROW(Set(K::kPropData, -1, HXLLimits::kMaxDataBytes / 4 + 1), XvxPropertyValueIndex);
    EXPECT_THROW(Set(K::kPropPublics, -1, HXLLimits::kMaxPublicWords + 1), XvxPropertyValueIndex);
    Set(K::kPropCode, -1, 2);
    // With a count of 2 only the indices 0 and 1 exist; writing past the end does not grow the
    // array.
    EXPECT_THROW(Set(K::kPropCode, 2, 0), XvxPropertyValueIndex);
    EXPECT_THROW(Get(K::kPropCode, -2), XvxPropertyValueIndex);
    EXPECT_THROW(Get(K::kPropData, 0), XvxPropertyValueIndex);
    // A negative count empties the array; words that come back after a shrink are 0.
    Set(K::kPropCode, 1, 9);
    Set(K::kPropCode, -1, -5);
    EXPECT_EQ(Get(K::kPropCode, -1), 0);
    Set(K::kPropCode, -1, 2);
    EXPECT_EQ(GetArray(K::kPropCode), (std::vector<int32_t>{0, 0}));
}

TEST_F(Storage, PresenceChecksPointIntoTheObjectsOwnBuffers)
{
    // The leading push_1 and the .int 4 keep g and x off the start of their buffers. The lookups
    // must therefore add the entry's offset: one word for g, four bytes for x.
    ASSERT_TRUE(Compile(R"(
        push_1
g:      function 4 0
        push_1
        return 0 4
.data   .int 4
x:      .int 77
.public g ()i g
.public x i x
.public - g)"));
    const int32_t idG = CvxRegistrySymbol::Find(CvxString(u"g"), CvxString(u"()i"))->ID();
    const int32_t idX = CvxRegistrySymbol::Find(CvxString(u"x"), CvxString(u"i"))->ID();
    EXPECT_EQ(m_pObject->pCS(idG), m_pObject->Image().aiCode.Data() + 1);
    // 35 is the opcode of function, the instruction g begins with.
    EXPECT_EQ(*m_pObject->pCS(idG), 35);
    EXPECT_EQ(m_pObject->pDS(idX), m_pObject->Image().abData.Data() + 4);
    EXPECT_EQ(*m_pObject->pDS(idX), 77);
    // A function is no variable, a variable no function, and -1 names nothing.
    EXPECT_EQ(m_pObject->pDS(idG), nullptr);
    EXPECT_EQ(m_pObject->pCS(idX), nullptr);
    EXPECT_EQ(m_pObject->pCS(-1), nullptr);
    EXPECT_EQ(m_pObject->Exists(idG, nullptr), 1);
    // Exists answers for functions alone: x is in the public table, yet the result is 0.
    EXPECT_EQ(m_pObject->Exists(idX, nullptr), 0);
}

TEST_F(Storage, ACopyHoldsTheSameContentUnderANewID)
{
    ASSERT_TRUE(Compile("f: function 4 0\npush_1\nreturn 0 4\n.data\n.int 3"));
    CvxRenumber renumber;
    // The caller owns the copy. Duplicate also records the old and new ID in renumber, which the
    // lookup below relies on.
    std::unique_ptr<CvxAttribute> pCopy(m_pObject->Duplicate(renumber));
    auto* pObject = dynamic_cast<CvxAttrHXLObject*>(pCopy.get());
    ASSERT_NE(pObject, nullptr);
    EXPECT_TRUE(pObject->HoldsCode());
    EXPECT_NE(pObject->ID(), m_pObject->ID());
    int32_t idTo = 0;
    EXPECT_TRUE(renumber.RenumberAttributeID(m_pObject->ID(), idTo));
    EXPECT_EQ(idTo, pObject->ID());
    EXPECT_EQ(Disassemble(pObject->Image()), Disassemble(m_pObject->Image()));
    // The copy's buffers are its own.
    EXPECT_NE(pObject->Image().aiCode.Data(), m_pObject->Image().aiCode.Data());

    // An open stream is not copied.
    m_pObject->Rewind(nullptr);
    std::unique_ptr<CvxAttribute> pWriting(m_pObject->Duplicate(renumber));
    // The copy comes out empty, not in the writing state, so it cannot go on with a stream begun
    // on the original.
    EXPECT_EQ(static_cast<CvxAttrHXLObject*>(pWriting.get())->State(), K::evxStateEmpty);
}

TEST_F(Storage, TheTypeImplementsTheExecutableAndUpdatableInterfaces)
{
    // Both sides are interface pointers, since an interface's part of the object may lie at
    // another address than the object itself.
    EXPECT_EQ(CvxAttributeInterface<CvxExecutableInterface>::Resolve(m_pObject),
              static_cast<CvxExecutableInterface*>(m_pObject));
    EXPECT_EQ(CvxAttributeInterface<CvxUpdatableInterface>::Resolve(m_pObject),
              static_cast<CvxUpdatableInterface*>(m_pObject));
    EXPECT_EQ(m_pObject->Entity()->FindAttributeType(CvxAttrHXLObject::m_Type), m_pObject);
    // The description found by type ID must also be able to make an attribute of that same class,
    // which the dynamic_cast below confirms.
    const auto* pDescription = CvxAttributeDescription::TranslateID(CvxAttrHXLObject::m_Type);
    ASSERT_NE(pDescription, nullptr);
    EXPECT_EQ(pDescription->strFullName(), CvxString(u"Attributes/Updatable/HXLObject"));
    CvxAttribute* pMade = pDescription->Create(m_pObject->Entity());
    EXPECT_NE(dynamic_cast<CvxAttrHXLObject*>(pMade), nullptr);
}

} // namespace
} // namespace Quillomere::Test
