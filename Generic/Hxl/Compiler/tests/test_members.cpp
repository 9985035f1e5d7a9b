// Member access and indexing on trees as resolution leaves them: struct members and the get instructions of
// the built-in value types, property-ID paths in the static data with their index slots and the bounds of a
// constant index, the selections by type and their 30001, and the signatures the nodes take from their
// operands.
#include "Hxl/Compiler/tests/programtree.h"

#include "Hxl/Compiler/tests/messages.h"
#include "Hxl/Compiler/tests/textsource.h"

#include "Hxl/Compiler/executablesink.h"
#include "Hxl/Compiler/members.h"
#include "Hxl/Compiler/nativescope.h"

#include "Executor/disassembler.h"

#include "Core/model/description.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Every value written, as the bytes of the stream.
class CvxByteRecorder : public CvxExecutableSink
{
public:
    CvxExecutableInterface& operator<<(double d) override { return Record(&d, sizeof(d)); }
    CvxExecutableInterface& operator<<(float f) override { return Record(&f, sizeof(f)); }
    // Integers go out with their own width, so an int32_t adds four bytes and a uint8_t one;
    // nothing is padded to a word.
    CvxExecutableInterface& operator<<(int32_t i) override { return Record(&i, sizeof(i)); }
    CvxExecutableInterface& operator<<(uint16_t u) override { return Record(&u, sizeof(u)); }
    CvxExecutableInterface& operator<<(uint8_t u) override { return Record(&u, sizeof(u)); }

    // Grows in the order of the writes and is never cleared, so each run that is to be read by
    // itself needs a new recorder.
    std::vector<uint8_t> m_ab;

private:
    // Appends the value's bytes as they lie in memory, which lets Code() copy them straight back
    // into an array of ints. Returning *this keeps chained << calls going to the same recorder.
    CvxExecutableInterface& Record(const void* p, size_t c)
    {
        const auto* pb = static_cast<const uint8_t*>(p);
        m_ab.insert(m_ab.end(), pb, pb + c);
        return *this;
    }
};

// The words of a node as the executor's disassembly shows them, after checking that the writing run wrote
// what the measuring run counted.
std::string Code(CvxParseNode& node)
{
    // Without a sink, Output only counts. Its result is in words of four bytes, which the size
    // check below uses: a result of 4 must have put 16 bytes into the recorder.
    const int32_t cMeasured = node.Output(nullptr, nullptr, 0);
    CvxByteRecorder recorder;
    const int32_t cWritten = node.Output(&recorder, &CvxCore::arcError(), 0);
    EXPECT_EQ(cMeasured, cWritten);
    EXPECT_EQ(recorder.m_ab.size(), 4u * static_cast<size_t>(cWritten));
    SvxCodeImage image;
    image.aiCode.SetCount(static_cast<int32_t>(recorder.m_ab.size() / 4));
    // The length is taken from the image's word count, so the copy stays within both buffers even
    // when the recorded size is no multiple of four.
    std::memcpy(image.aiCode.Data(), recorder.m_ab.data(), 4 * static_cast<size_t>(image.aiCode.Count()));
    const std::string strText = Disassemble(image).Latin1();
    // Cuts the listing before its data part. If there is no such heading, find gives npos and
    // substr keeps the whole text.
    return strText.substr(0, strText.find("data\n"));
}

// The static data that a scope writes, as the disassembly's data lines.
std::string Data(CvxParseScopeDefinition& scope)
{
    // The offsets start at 0 and are assigned before the scope is written. The tests that look at
    // both call Data() ahead of Code(), whose push_P and setindex operands are byte offsets into
    // this same data.
    scope.AssignStaticOffsets(0);
    CvxByteRecorder recorder;
    scope.Output(&recorder, nullptr, 0);
    SvxCodeImage image;
    // The image gets data bytes but no code words, as only the data lines of its listing are
    // wanted.
    image.cDataBytes = static_cast<int32_t>(recorder.m_ab.size());
    image.abData.SetCount(image.cDataBytes);
    std::memcpy(image.abData.Data(), recorder.m_ab.data(), recorder.m_ab.size());
    const std::string strText = Disassemble(image).Latin1();
    // Skips the five characters of the "data\n" heading, so that expected strings begin with the
    // first byte.
    return strText.substr(strText.find("data\n") + 5);
}

// A property description of our own, removed after the test:
//   Count int (11), Parts group-array of 4 (12) { Weight int (121) }, Open open int array (13),
//   Look group (14) { Shade float (141) }, Fixed read-only int array of 4 (15), Plain vector2d (16),
//   Frame int (17) { Slots group-array of 4 (171) { Size int (1711) } },
//   Grid group (18) { Rows group-array of 4 (181) { Cell int (1811) } }.
class MemberAccess : public CompilerTest
{
public:
    void SetUp() override
    {
        CompilerTest::SetUp();
        // The program scope is static state shared by all parse nodes. It has to be set before a
        // test optimises a path, as the folded paths are found in the static data of m_tree.
        CvxParseNode::SetProgramScope(m_tree.Statics());
        // The first argument is the parent, so a parent has to exist before its members. The ID
        // comes after the usage, and an array adds its element count, with 0 for an open array
        // such as Open.
        m_pCount = new CvxAttributeProperty(m_pDescription.get(), u"Count", evxPropInt, evxUsageAll, 11);
        m_pParts = new CvxAttributeProperty(m_pDescription.get(), u"Parts", evxPropGroup | evxPropArray,
                                            evxUsageAll, 12, 4);
        m_pWeight = new CvxAttributeProperty(m_pParts, u"Weight", evxPropInt, evxUsageAll, 121);
        m_pOpen = new CvxAttributeProperty(m_pDescription.get(), u"Open", evxPropInt | evxPropArray,
                                           evxUsageAll, 13, 0);
        m_pLook = new CvxAttributeProperty(m_pDescription.get(), u"Look", evxPropGroup, evxUsageAll, 14);
        m_pShade = new CvxAttributeProperty(m_pLook, u"Shade", evxPropFloat, evxUsageAll, 141);
        m_pFixed = new CvxAttributeProperty(m_pDescription.get(), u"Fixed",
                                            evxPropInt | evxPropArray | evxPropReadOnly, evxUsageAll, 15, 4);
        m_pPlain = new CvxAttributeProperty(m_pDescription.get(), u"Plain", evxPropVector2D, evxUsageAll, 16);
        // Frame is an int and yet has a member below it, while Grid further down is a plain group.
        // The pair shows the difference in a path: Frame puts its ID 17 there, Grid puts nothing.
        m_pFrame = new CvxAttributeProperty(m_pDescription.get(), u"Frame", evxPropInt, evxUsageAll, 17);
        m_pSlots =
            new CvxAttributeProperty(m_pFrame, u"Slots", evxPropGroup | evxPropArray, evxUsageAll, 171, 4);
        m_pSize = new CvxAttributeProperty(m_pSlots, u"Size", evxPropInt, evxUsageAll, 1711);
        m_pGrid = new CvxAttributeProperty(m_pDescription.get(), u"Grid", evxPropGroup, evxUsageAll, 18);
        m_pRows =
            new CvxAttributeProperty(m_pGrid, u"Rows", evxPropGroup | evxPropArray, evxUsageAll, 181, 4);
        m_pCell = new CvxAttributeProperty(m_pRows, u"Cell", evxPropInt, evxUsageAll, 1811);
    }
    // m_tree goes away with the fixture, so the static pointer to its scope must be cleared or
    // later nodes would reach a destroyed scope.
    void TearDown() override { CvxParseNode::SetProgramScope(nullptr); }

    // Every version of the native name, as look-up gives them, over the operands.
    static CvxParseOverloadedFuncRef* Overloads(const char16_t* pszName,
                                                const std::vector<CvxParseNode*>& apOperands = {})
    {
        // Takes the native scope from the registry by name, the same built-ins that ordinary
        // look-up uses, so the tests depend on its registration and not on nodes made here.
        const CvxScopePtr natives(dynamic_cast<CvxRegistryHXLScope*>(
            CvxCore::Registry().Find(CvxString(u"HXL/Compiler/Native_Scope"))));
        CvxParseIDResolved* pFound = natives.Find(CvxString(pszName));
        auto* pSet = dynamic_cast<CvxParseOverloadedFuncRef*>(pFound);
        // Anything but an overload set counts as a failure of the test. The object found is
        // deleted here because the caller receives only null.
        if (pSet == nullptr)
        {
            ADD_FAILURE() << "no " << CvxString(pszName).UTF8();
            delete pFound;
            return nullptr;
        }
        // The operands become children in the order given, which is the order of the signature's
        // parameters. The caller owns the returned set until it links it into a tree.
        for (CvxParseNode* pOperand : apOperands)
            pOperand->LinkLastChild(pSet);
        return pSet;
    }
    // A clone of the native scope's prototype of the name that is of class T.
    template <class T>
    T* Prototype(const char16_t* pszName, int32_t iLine = 1)
    {
        // The set lives only as long as this function, so the prototype found in it has to be
        // cloned before it is returned.
        std::unique_ptr<CvxParseOverloadedFuncRef> pSet(Overloads(pszName));
        // A failed look-up gives an iterator over nothing, so the loop is skipped and the failure
        // at the end is added to the one from Overloads().
        for (auto it = pSet != nullptr ? pSet->pOverloads() : CvxChildIterator<CvxParseIDResolved>(nullptr);
             it.This() != nullptr; it.Next())
        {
            const CvxParseIDResolved& candidate = *it.This();
            // Compares the exact class. A dynamic_cast would also accept classes derived from T,
            // as with CvxParseMemberO, to which the tests below cast the value-type members.
            if (typeid(candidate) == typeid(T))
            {
                auto* pNode = static_cast<T*>(it.This()->Clone());
                pNode->SetPosition(iLine);
                return pNode;
            }
        }
        ADD_FAILURE() << "no prototype of the class";
        return nullptr;
    }
    // The node with the operands below it, as resolution leaves it, its signature rechecked.
    template <class T>
    T* Access(const char16_t* pszName, const std::vector<CvxParseNode*>& apOperands, int32_t iLine = 1)
    {
        // Builds the node that resolution would have chosen, without going through the choice. A
        // test can thus examine one class even when its operands would not lead the overload set
        // to it.
        T* pNode = Prototype<T>(pszName, iLine);
        for (CvxParseNode* pOperand : apOperands)
            pOperand->LinkLastChild(pNode);
        // Must follow the linking, since the signature is worked out from the operands: the
        // registered "(T,~*)" becomes "(T,~i)@i" once an attribute and an int property are below
        // the node.
        pNode->ReCheckType(nullptr);
        return pNode;
    }
    // A variable of the type at the frame offset, or a struct member at that byte offset.
    CvxParseVariableRef* Variable(const char16_t* pszType, int32_t iOffset)
    {
        // The fixture keeps the declaration, because the reference returned below points to it and
        // stays in use after this function ends.
        m_apVariables.push_back(
            std::make_unique<CvxParseDeclaration>(CvxString(u"v"), CvxTypeSig(CvxString(pszType)), 0, 1));
        // The offset is held by the definition, which is linked below the declaration. The
        // reference is given only the declaration and reaches the offset through it, as in
        // "autovar 8" for offset 8.
        auto* pDefinition = new CvxParseVariableDefinition(m_apVariables.back().get(), 1);
        pDefinition->SetOffset(iOffset);
        pDefinition->LinkLastChild(m_apVariables.back().get());
        return new CvxParseVariableRef(m_apVariables.back().get(), 1);
    }
    // The first argument is the number that the expected code shows as "push_T 5".
    static CvxParseAttributeRef* Attribute() { return new CvxParseAttributeRef(5, 7, 1); }
    static CvxParseAttrPropRef* Property(CvxAttributeProperty* pProperty)
    {
        return new CvxParseAttrPropRef(pProperty, 1);
    }
    // The node optimised below a statement that holds it; the statement's one expression after.
    CvxParseNode* Optimised(CvxParseNode* pNode)
    {
        // Optimising may put another node in place of the one passed in, so it needs a parent to
        // hang from, and the result has to be read back from that parent. The statement must be
        // empty beforehand; tests that optimise several times give m_pStatement a new node each
        // time.
        pNode->LinkLastChild(m_pStatement.get());
        m_pStatement->Optimise(&CvxCore::arcError());
        return m_pStatement->Child();
    }

    // Declared ahead of m_pStatement and therefore destroyed after it, so the references in the
    // statement go before the declarations they point to.
    std::vector<std::unique_ptr<CvxParseDeclaration>> m_apVariables;
    // The parser sets the scopes of look-up that the type names are found in.
    SvxParse m_parse{u""};
    // Has to stay ahead of m_tree, whose initialiser takes the pointer from it.
    CvxWorldPtr m_pWorld{new CvxWorld(CvxString(u"Members"))};
    CvxProgramTree m_tree{m_pWorld.get()};
    std::unique_ptr<CvxParseNode> m_pStatement = std::make_unique<CvxParseNode>(1);
    std::unique_ptr<CvxDescription> m_pDescription =
        std::make_unique<CvxDescription>(u"AttributeComponents/MemberProbe", CvxString(), nullptr, nullptr);
    // These pointers are borrowed and set in SetUp; the properties belong to the tree of
    // m_pDescription.
    CvxAttributeProperty* m_pCount = nullptr;
    CvxAttributeProperty* m_pParts = nullptr;
    CvxAttributeProperty* m_pWeight = nullptr;
    CvxAttributeProperty* m_pOpen = nullptr;
    CvxAttributeProperty* m_pLook = nullptr;
    CvxAttributeProperty* m_pShade = nullptr;
    CvxAttributeProperty* m_pFixed = nullptr;
    CvxAttributeProperty* m_pPlain = nullptr;
    CvxAttributeProperty* m_pFrame = nullptr;
    CvxAttributeProperty* m_pSlots = nullptr;
    CvxAttributeProperty* m_pSize = nullptr;
    CvxAttributeProperty* m_pGrid = nullptr;
    CvxAttributeProperty* m_pRows = nullptr;
    CvxAttributeProperty* m_pCell = nullptr;
};

// A member access of the class over the operands.
using CvxAccessMaker = CvxParseMember* (*)(MemberAccess&, const std::vector<CvxParseNode*>&);
// Returns the common base class, so instances for different node classes have one type and can
// stand in a table. Made through it, a node has the default position 1 unless the test sets
// another.
template <class T>
CvxParseMember* MakeAccess(MemberAccess& test, const std::vector<CvxParseNode*>& apOperands)
{
    return test.Access<T>(u"operator.", apOperands);
}

// The member operand matters only for its byte offset. Optimising takes it out and keeps the
// offset in the node, from which the instruction is chosen.
TEST_F(MemberAccess, StructAndValueMembersWriteOneInstructionAfterTheValue)
{
    const struct
    {
        CvxAccessMaker pfnMake;
        const char16_t* pszObject;
        int32_t iMember;
        const char* pszCode;
    } aCases[] = {
        {&MakeAccess<CvxParseMemberO>, u"&oP{&i,&i}", 4, "2 offset 4\n"},
        {&MakeAccess<CvxParseMemberO>, u"&oP{&i,&i}", 0, "2 offset 0\n"},
        {&MakeAccess<CvxParseMemberX>, u"&x", 0, "2 getxx\n"},
        {&MakeAccess<CvxParseMemberX>, u"&x", 4, "2 getyx\n"},
        {&MakeAccess<CvxParseMemberJ>, u"&j", 0, "2 getxj\n"},
        {&MakeAccess<CvxParseMemberJ>, u"&j", 4, "2 getyj\n"},
        {&MakeAccess<CvxParseMemberJ>, u"&j", 8, "2 getzj\n"},
        {&MakeAccess<CvxParseMemberG>, u"&g", 0, "2 getrg\n"},
        {&MakeAccess<CvxParseMemberG>, u"&g", 4, "2 getgg\n"},
        {&MakeAccess<CvxParseMemberG>, u"&g", 8, "2 getbg\n"},
        {&MakeAccess<CvxParseMemberG>, u"&g", 12, "2 getag\n"},
        {&MakeAccess<CvxParseMemberM>, u"&m", 0, "2 getem 0\n"},
        {&MakeAccess<CvxParseMemberM>, u"&m", 56, "2 getem 14\n"},
        {&MakeAccess<CvxParseMemberM>, u"&m", 64, "2 gettm\n"},
        // A member past the value type's last has no instruction: the executor refuses the word.
        {&MakeAccess<CvxParseMemberJ>, u"&j", 12, "2 unresolved\n"},
        {&MakeAccess<CvxParseMemberM>, u"&m", 68, "2 unresolved\n"},
    };
    for (const auto& c : aCases)
    {
        m_pStatement = std::make_unique<CvxParseNode>(1);
        // Offset() comes from CvxParseMemberO, so the cast also requires each of the value-type
        // member classes to derive from it.
        auto* pAccess = dynamic_cast<CvxParseMemberO*>(
            Optimised(c.pfnMake(*this, {Variable(c.pszObject, 8), Variable(u"&f", c.iMember)})));
        ASSERT_NE(pAccess, nullptr);
        EXPECT_EQ(pAccess->Offset(), c.iMember);
        EXPECT_EQ(pAccess->cChildren(), 1) << "the member reference is gone";
        // The object's autovar takes words 0 and 1, so the member instruction stands at word 2 in
        // every row.
        EXPECT_EQ(Code(*m_pStatement), "0 autovar 8\n" + std::string(c.pszCode))
            << CvxString(c.pszObject).UTF8() << " " << c.iMember;
    }
    // The list must be empty after all rows, so the two members past the end show up as
    // "unresolved" in the code and not as a message.
    EXPECT_EQ(Messages(CvxCore::arcError()), std::vector<std::string>{});
}

// An upper-case letter marks a constant type. Such a struct or value makes the member constant as
// well: "&i" taken from "&OP{&i,&i}" becomes "&I" in both the parameter and the result.
TEST_F(MemberAccess, AMemberTakesTheStructsConstnessAndAPropertyNameGivesAProperty)
{
    const struct
    {
        CvxAccessMaker pfnMake;
        const char16_t* pszObject;
        const char16_t* pszMember;
        const char* pszSig;
    } aCases[] = {
        {&MakeAccess<CvxParseMemberO>, u"&oP{&i,&i}", u"&i", "(oP{&i,&i},&i)&i"},
        {&MakeAccess<CvxParseMemberO>, u"&OP{&i,&i}", u"&i", "(OP{&i,&i},&I)&I"},
        {&MakeAccess<CvxParseMemberJ>, u"J", u"&f", "(J,&F)&F"},
        {&MakeAccess<CvxParseMemberJ>, u"&j", u"&f", "(j,&f)&f"},
        {&MakeAccess<CvxParseMemberM>, u"@m", u"&i", "(m,&i)&i"},
    };
    for (const auto& c : aCases)
    {
        // The access is in no tree, so the unique_ptr must own it together with its operands.
        std::unique_ptr<CvxParseMember> pAccess(
            c.pfnMake(*this, {Variable(c.pszObject, 0), Variable(c.pszMember, 0)}));
        EXPECT_EQ(pAccess->Type().strText().UTF8(), c.pszSig) << CvxString(c.pszObject).UTF8();
    }
    // Properties by name: of an attribute an attribute property, of a component a component property.
    std::unique_ptr<CvxParseMember> pOfAttribute(
        Access<CvxParseMemberTN>(u"operator.", {Variable(u"T", 0), Property(m_pShade)}));
    // The result is the property's type with the "~" replaced by the object's kind: "~f" gives
    // "@f" for an attribute, and below "~i" gives "%i" for a component.
    EXPECT_EQ(pOfAttribute->Type().strText().UTF8(), "(T,~f)@f");
    std::unique_ptr<CvxParseMember> pOfProperty(
        Access<CvxParseMemberRN>(u"operator.", {Variable(u"@@", 0), Property(m_pFixed)}));
    EXPECT_EQ(pOfProperty->Type().strText().UTF8(), "(@@,~[4i)@[4i");
    std::unique_ptr<CvxParseMember> pOfComponent(
        Access<CvxParseMemberKN>(u"operator.", {Variable(u"k", 0), Property(m_pCount)}));
    EXPECT_EQ(pOfComponent->Type().strText().UTF8(), "(k,~i)%i");
    std::unique_ptr<CvxParseMember> pOfComponentProperty(
        Access<CvxParseMemberQN>(u"operator.", {Variable(u"%@", 0), Property(m_pOpen)}));
    EXPECT_EQ(pOfComponentProperty->Type().strText().UTF8(), "(%@,~[i)%[i");
    // Selections keep the signature they were registered with.
    std::unique_ptr<CvxParseMember> pSelection(
        Access<CvxParseMemberEY>(u"operator.", {Variable(u"e", 0), Variable(u"Y", 0)}));
    // Access() rechecks this node like the others, so the unchanged text shows that the recheck
    // leaves a selection's signature alone.
    EXPECT_EQ(pSelection->Type().strText().UTF8(), "(e,Y)T");
}

// The name's type is "~" followed by the property's type: "[" and the count for a fixed array, "["
// alone for an open one, "@" for a group, and an upper-case letter for a read-only value. Plain
// shows that a type without a letter leaves just the "~".
TEST_F(MemberAccess, APropertyNameHasTheTypeOfItsProperty)
{
    const auto* pReadOnly = new CvxAttributeProperty(m_pDescription.get(), u"Ro",
                                                     evxPropFloat | evxPropReadOnly, evxUsageAll, 20);
    const auto* pMatrices = new CvxAttributeProperty(m_pDescription.get(), u"Ms",
                                                     evxPropMatrix | evxPropArray, evxUsageAll, 21, 3);
    const struct
    {
        const CvxAttributeProperty* pProperty;
        const char* pszType;
    } aCases[] = {
        {m_pCount, "~i"},
        {m_pParts, "~[4@"},
        {m_pOpen, "~[i"},
        {m_pLook, "~@"},
        {m_pShade, "~f"},
        {pReadOnly, "~F"},
        {pMatrices, "~[3m"},
        {m_pPlain, "~"},
        // Read-only, but the character after the "~" is the array's "[".
        {m_pFixed, "~[4i"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(PropertyNameType(*c.pProperty).strText().UTF8(), c.pszType) << c.pProperty->Name().UTF8();
    // A property reference without a property stands for an index in a path. It has no type, so
    // code that reads types from path elements must ask IsIndex() first.
    CvxParseAttrPropRef element(nullptr, 1);
    EXPECT_TRUE(element.IsIndex());
    EXPECT_TRUE(element.Type().IsEmpty());
}

TEST_F(MemberAccess, AChainOfPropertiesAndAVariableIndexFoldsIntoOnePath)
{
    // x.Frame.Slots[i].Size on an attribute x, with i a static int: after the statics' leading int and i, the
    // path holds Frame, Slots, the slot for i and Size.
    CvxParseDeclaration* pIndex = m_tree.Static(u"i", u"i");
    // The nodes are built from the inside out because each recheck reads the signature of the
    // operand below. Different positions are used, but no message is expected.
    auto* pFrame = Access<CvxParseMemberTN>(u"operator.", {Attribute(), Property(m_pFrame)}, 2);
    EXPECT_EQ(pFrame->Type().strText().UTF8(), "(T,~i)@i");
    auto* pSlots = Access<CvxParseMemberRN>(u"operator.", {pFrame, Property(m_pSlots)}, 2);
    auto* pSlot = Access<CvxParseIndexR>(u"operator[]", {pSlots, m_tree.Read(pIndex, 3)}, 3);
    EXPECT_EQ(pSlot->Type().strText().UTF8(), "(@[*,i)@@");
    // The count comes from the property behind the array operand, here the 4 of Slots, and not
    // from the index.
    EXPECT_EQ(pSlot->ElementCount(), 4);
    auto* pSize = Access<CvxParseMemberRN>(u"operator.", {pSlot, Property(m_pSize)}, 4);
    EXPECT_EQ(pSize->Type().strText().UTF8(), "(@@,~i)@i");

    // Only pFrame, the innermost member, remains in the tree and stands for the whole chain. The
    // checks that follow therefore leave pSlots, pSlot and pSize alone.
    EXPECT_EQ(Optimised(pSize), pFrame) << "the property member stands where the chain stood";
    EXPECT_EQ(m_pStatement->cChildren(), 1);
    EXPECT_EQ(Messages(CvxCore::arcError()), std::vector<std::string>{});
    // Little-endian ints, by offset: 0 is the leading int, 4 is i, 8 is Frame (0x11 = 17), 12 is
    // Slots (0xab = 171), 16 is the empty slot and 20 is Size (0x6af = 1711).
    EXPECT_EQ(Data(*m_tree.Statics()),
              "00 00 00 00 00 00 00 00 11 00 00 00 ab 00 00 00\n00 00 00 00 af 06 00 00\n");
    // The index is read from the static at 4 and written by setindex into the slot at byte 16.
    // Only then does push_P point at the path's start, byte 8, so the path is complete when it is
    // used.
    EXPECT_EQ(Code(*m_pStatement), "0 push_T 5\n"
                                   "2 staticvar 4\n"
                                   "4 reinterpret_cast<R>@(&&*)\n"
                                   "5 setindex_(i)v 16\n"
                                   "7 push_P 8\n");
}

TEST_F(MemberAccess, ResolutionChoosesThePathNodesOfAChainOfProperties)
{
    // x.Grid.Rows[i].Cell as the parser leaves it: overload sets over the operands, chosen bottom up when the
    // statement is checked. A property of a property needs a group (an "@@" operand), which adds no ID: the
    // path holds Rows, the slot for i and Cell.
    CvxParseDeclaration* pIndex = m_tree.Static(u"i", u"i");
    // Unlike the test before, no class is chosen by hand. The innermost set must resolve first,
    // since the type of its result decides which version of the next operator fits.
    CvxParseOverloadedFuncRef* pChain = Overloads(
        u"operator.",
        {Overloads(u"operator[]",
                   {Overloads(u"operator.",
                              {Overloads(u"operator.", {Attribute(), Property(m_pGrid)}), Property(m_pRows)}),
                    m_tree.Read(pIndex)}),
         Property(m_pCell)});
    // The set needs a parent because the chosen node takes its place there. After the check pChain
    // is not used again, and the result is read from the statement.
    pChain->LinkLastChild(m_pStatement.get());
    m_pStatement->TypeCheck(&CvxCore::arcError());
    // Stops on a message, because the code below walks down the children and counts on each level
    // having been resolved.
    ASSERT_EQ(Messages(CvxCore::arcError()), std::vector<std::string>{});
    CvxParseNode* pCell = m_pStatement->Child();
    ASSERT_NE(dynamic_cast<CvxParseMemberRN*>(pCell), nullptr);
    EXPECT_EQ(pCell->Type().strText().UTF8(), "(@@,~i)@i");
    ASSERT_NE(dynamic_cast<CvxParseIndexR*>(pCell->Child(0)), nullptr);
    EXPECT_EQ(static_cast<CvxParseIndexR*>(pCell->Child(0))->ElementCount(), 4);
    ASSERT_NE(dynamic_cast<CvxParseMemberRN*>(pCell->Child(0)->Child(0)), nullptr);
    ASSERT_NE(dynamic_cast<CvxParseMemberTN*>(pCell->Child(0)->Child(0)->Child(0)), nullptr);

    m_pStatement->Optimise(&CvxCore::arcError());
    // The surviving node is the innermost member, that of Grid, although Grid itself adds no ID.
    EXPECT_NE(dynamic_cast<CvxParseMemberTN*>(m_pStatement->Child()), nullptr);
    // The path starts at byte 8 with Rows (0xb5 = 181), then the slot at 12 and Cell (0x713 =
    // 1811) at 16. It is one int shorter than the path through Frame, so setindex writes to 12 and
    // not to 16.
    EXPECT_EQ(Data(*m_tree.Statics()), "00 00 00 00 00 00 00 00 b5 00 00 00 00 00 00 00\n13 07 00 00\n");
    EXPECT_EQ(Code(*m_pStatement), "0 push_T 5\n"
                                   "2 staticvar 4\n"
                                   "4 reinterpret_cast<R>@(&&*)\n"
                                   "5 setindex_(i)v 12\n"
                                   "7 push_P 8\n");
}

TEST_F(MemberAccess, GroupsAddNothingToAPath)
{
    // x.Look.Shade: the group has no ID of its own; x.Look alone has no property to point at.
    auto* pShade = Access<CvxParseMemberRN>(
        u"operator.",
        {Access<CvxParseMemberTN>(u"operator.", {Attribute(), Property(m_pLook)}), Property(m_pShade)});
    Optimised(pShade);
    // One ID follows the leading int: 0x8d = 141 for Shade. Look's 14 is absent, so push_P points
    // at byte 4.
    EXPECT_EQ(Data(*m_tree.Statics()), "00 00 00 00 8d 00 00 00\n");
    EXPECT_EQ(Code(*m_pStatement), "0 push_T 5\n2 push_P 4\n");

    m_pStatement = std::make_unique<CvxParseNode>(1);
    Optimised(Access<CvxParseMemberTN>(u"operator.", {Attribute(), Property(m_pLook)}));
    // With no ID in the path there is nothing to point at, and the two words that push_P and its
    // operand would fill are written as unresolved.
    EXPECT_EQ(Code(*m_pStatement), "0 push_T 5\n2 unresolved\n3 unresolved\n");
}

// The bounds are checked while optimising, with the count that the index node took from the array
// property. A bad index is reported but does not stop the folding.
TEST_F(MemberAccess, AConstantIndexIsAConstantOfThePathAndIsCheckedAgainstTheCount)
{
    // Valid indices for a count of 4 are 0 to 3, so the table has both limits and the first value
    // beyond each. A negative index has its own message, with or without a count.
    const struct
    {
        int32_t iIndex;
        bool fFixed;
        const char* pszMessage;
    } aCases[] = {
        {4, true, "20013 3 Constant array value must be between 0 and 3."},
        {-1, true, "20013 3 Constant array value must be positive or 0."},
        {3, true, nullptr},
        {0, true, nullptr},
        // Without a fixed count only the sign is checked.
        {100, false, nullptr},
        {-1, false, "20013 3 Constant array value must be positive or 0."},
    };
    for (const auto& c : aCases)
    {
        // The error list is shared by the whole process, so it is cleared before each row to
        // compare that row's messages alone.
        CvxCore::arcError().Reset();
        m_pStatement = std::make_unique<CvxParseNode>(1);
        auto* pArray =
            Access<CvxParseMemberTN>(u"operator.", {Attribute(), Property(c.fFixed ? m_pFixed : m_pOpen)}, 2);
        auto* pIndex =
            Access<CvxParseIndexR>(u"operator[]", {pArray, new CvxParseLiteralInt(c.iIndex, 3)}, 3);
        // An open array gives a count of 0, which means unknown and must not be read as an array
        // without elements.
        EXPECT_EQ(pIndex->ElementCount(), c.fFixed ? 4 : 0);
        EXPECT_EQ(Optimised(pIndex), pArray);
        EXPECT_EQ(Messages(CvxCore::arcError()), c.pszMessage != nullptr
                                                     ? std::vector<std::string>{c.pszMessage}
                                                     : std::vector<std::string>{})
            << c.iIndex;
        // Still compiled with the value written, after the property's ID, and with no slot to fill.
        ASSERT_NE(pArray->pListStart(), nullptr);
        // The path begins with the property's own ID, 15 for Fixed and 13 for Open.
        const auto* pStart = dynamic_cast<const CvxParseConstantInt*>(pArray->pListStart()->pDefinition());
        ASSERT_NE(pStart, nullptr);
        EXPECT_EQ(pStart->Value(), c.fFixed ? 15 : 13);
        int32_t cElements = 0;
        int32_t iLast = 0;
        // Runs through the path's declarations, counting them and keeping the last value. Exactly
        // two are expected, the ID and then the index, and the index has to be the value written
        // even when it was out of bounds.
        for (auto it = pArray->pScopeDef()->pDeclarations(); it.This() != nullptr; it.Next(), ++cElements)
            iLast = dynamic_cast<const CvxParseConstantInt*>(it.This()->pDefinition())->Value();
        EXPECT_EQ(cElements, 2);
        EXPECT_EQ(iLast, c.iIndex);
        // The one child left is the attribute. A variable index would leave a further child that
        // fills its slot at run time.
        EXPECT_EQ(pArray->cChildren(), 1) << "no index element";
    }
}

TEST_F(MemberAccess, AComponentsPropertiesFoldIntoAPathOfTheirOwn)
{
    // k.Fixed[2] on a component k: a component property, its constant index in the same path.
    auto* pFixed = Access<CvxParseMemberKN>(u"operator.", {Variable(u"&k", 8), Property(m_pFixed)});
    EXPECT_EQ(pFixed->Type().strText().UTF8(), "(&k,~[4i)%[4i");
    auto* pElement = Access<CvxParseIndexQ>(u"operator[]", {pFixed, new CvxParseLiteralInt(2, 1)});
    EXPECT_EQ(pElement->Type().strText().UTF8(), "(%[*,i)%i");
    EXPECT_EQ(pElement->ElementCount(), 4);
    EXPECT_EQ(Optimised(pElement), pFixed);
    EXPECT_EQ(Messages(CvxCore::arcError()), std::vector<std::string>{});
    // After the leading int come 0x0f = 15 for Fixed and the constant 2.
    EXPECT_EQ(Data(*m_tree.Statics()), "00 00 00 00 0f 00 00 00 02 00 00 00\n");
    // The component is loaded from its variable and the path pushed from byte 4. There is no
    // setindex, since the constant index is already in the data.
    EXPECT_EQ(Code(*m_pStatement), "0 autovar 8\n2 push_P 4\n");
}

// A path keeps no adjustment for itself: SetAdjust hands it on to the attribute operand, and the
// path's own AdjustBytes stays 0. Counting it in both places would apply it twice.
TEST_F(MemberAccess, TheAttributesAdjustIsThePropertyReferences)
{
    CvxParseAttributeRef* pAttribute = Attribute();
    // pPath owns the attribute as its child, so pAttribute may be read only while pPath lives.
    std::unique_ptr<CvxParseMemberTN> pPath(
        Access<CvxParseMemberTN>(u"operator.", {pAttribute, Property(m_pCount)}));
    pPath->SetAdjust(8);
    EXPECT_EQ(pAttribute->AdjustBytes(), 8);
    EXPECT_EQ(pPath->AdjustBytes(), 0);
}

TEST_F(MemberAccess, SelectionsByTypeWriteTheDescriptionsID)
{
    const CvxScopePtr types(CvxCore::Registry().Find(CvxString(u"Attributes")),
                            CvxScopePtr::evxScopeAttrTypes);
    // Each call gives a new node that the caller must own or link into a tree. The lambda refers
    // to types, which has to outlive it.
    const auto NamedType = [&types](const char16_t* pszName) { return types.Find(CvxString(pszName)); };
    // The IDs are read from the descriptions and not written as numbers, because they are not
    // fixed by this test. The temporary unique_ptr lives until the end of the full expression, so
    // ID() is read before the node is deleted.
    const std::string strSource = std::to_string(
        dynamic_cast<CvxParseAttrTypeRef*>(std::unique_ptr<CvxParseIDResolved>(NamedType(u"HXLSource")).get())
            ->pDescription()
            ->ID());
    const std::string strExecutable =
        std::to_string(dynamic_cast<CvxParseInterfaceRef*>(
                           std::unique_ptr<CvxParseIDResolved>(NamedType(u"Executable")).get())
                           ->pDescription()
                           ->ID());
    const std::string strProbe = std::to_string(m_pDescription->ID());
    const struct
    {
        CvxAccessMaker pfnMake;
        // These nodes are made when the table is built, and each row hands its own to the access
        // it makes. A row can therefore be run only once.
        std::vector<CvxParseNode*> apOperands;
        std::string strCode;
    } aCases[] = {
        {&MakeAccess<CvxParseMemberEY>,
         {Variable(u"&e", 8), NamedType(u"HXLSource")},
         "0 autovar 8\n2 attrtype " + strSource + "\n"},
        {&MakeAccess<CvxParseMemberTY>,
         {Variable(u"&t", 8), NamedType(u"HXLSource")},
         "0 autovar 8\n2 checkattrtype " + strSource + "\n"},
        {&MakeAccess<CvxParseMemberEy>,
         {Variable(u"&e", 8), NamedType(u"Executable")},
         "0 autovar 8\n2 findinterface0 " + strExecutable + "\n"},
        {&MakeAccess<CvxParseMemberEyI>,
         {Variable(u"&e", 8), NamedType(u"Executable"), new CvxParseLiteralInt(2, 1)},
         "0 autovar 8\n2 push_I 2\n4 findinterface " + strExecutable + "\n"},
        {&MakeAccess<CvxParseMemberRQK>,
         {Variable(u"&@%k", 8),
          new CvxParseComponentTypeRef(m_pDescription.get(), CvxString(u"MemberProbe"), 1)},
         "0 autovar 8\n2 comptype " + strProbe + "\n"},
    };
    // The type name leaves no code of its own; its ID becomes the operand of the selecting
    // instruction. An index operand does stay: for the version with three operands "push_I 2"
    // fills words 2 and 3 and moves findinterface to word 4.
    for (const auto& c : aCases)
    {
        m_pStatement = std::make_unique<CvxParseNode>(1);
        Optimised(c.pfnMake(*this, c.apOperands));
        EXPECT_EQ(Code(*m_pStatement), c.strCode);
    }
    EXPECT_EQ(Messages(CvxCore::arcError()), std::vector<std::string>{});
}

// The description's ID must be known when optimising, so the type operand has to be a type name. A
// variable that holds a type has the right signature but gives no ID, and the node reports 30001.
TEST_F(MemberAccess, ASelectionWhoseTypeIsAValueRatherThanATypeNameCannotBeOptimised)
{
    const struct
    {
        CvxAccessMaker pfnMake;
        const char16_t* pszType;
        const char* pszMessage;
    } aCases[] = {
        {&MakeAccess<CvxParseMemberEY>, u"&Y", "30001 6 Cannot optimise operator.(entity,attribute type)."},
        {&MakeAccess<CvxParseMemberTY>, u"&Y",
         "30001 6 Cannot optimise operator.(attribute,attribute type)."},
        {&MakeAccess<CvxParseMemberEy>, u"&y", "30001 6 Cannot optimise operator.(entity,interface type)."},
        {&MakeAccess<CvxParseMemberRQK>, u"&K",
         "30001 6 Cannot optimise operator.(component ref,component type)."},
    };
    for (const auto& c : aCases)
    {
        CvxCore::arcError().Reset();
        m_pStatement = std::make_unique<CvxParseNode>(1);
        // The object is "&e" in every row, yet the messages speak of an attribute or a component
        // ref: their wording comes from the node's class and not from the operands present.
        CvxParseMember* pSelection = c.pfnMake(*this, {Variable(u"&e", 8), Variable(c.pszType, 12)});
        // Has to be set before optimising, since the message takes its position from the node; the
        // 6 appears in each expected text.
        pSelection->SetPosition(6);
        Optimised(pSelection);
        EXPECT_EQ(Messages(CvxCore::arcError()), std::vector<std::string>{c.pszMessage});
    }
    // An interface where an attribute type is wanted is no better.
    CvxCore::arcError().Reset();
    m_pStatement = std::make_unique<CvxParseNode>(1);
    // "Executable" is a type name, but it names an interface, so the operand's kind is checked and
    // not just that it is a name. No position is set here, hence the default 1 in the message.
    CvxParseMember* pSelection = MakeAccess<CvxParseMemberEY>(
        *this, {Variable(u"&e", 8), CvxScopePtr(CvxCore::Registry().Find(CvxString(u"Attributes")),
                                                CvxScopePtr::evxScopeAttrTypes)
                                        .Find(CvxString(u"Executable"))});
    Optimised(pSelection);
    EXPECT_EQ(Messages(CvxCore::arcError()),
              std::vector<std::string>{"30001 1 Cannot optimise operator.(entity,attribute type)."});
}

} // namespace
} // namespace Quillomere::Test
