// Type signatures: flags, acceptance scores, sizes, message text, element counts, dereferencing and clashes.
#include "Hxl/Compiler/typesig.h"

#include <gtest/gtest.h>

#include <string>

namespace Quillomere
{
namespace
{

// Pins down the text form of a type signature by parsing short strings and checking what the
// parsed object reports. Each signature starts from such a string: this helper turns it into a
// fresh object, whose flags are then read from the text. The tests compare tables of texts with
// expected scores, sizes or names, and most add the text to the failure message, since the rows
// have no other name. Signatures are not stateless: walking arguments or members moves a position
// inside the object, and making one constant changes its text but not its flags.
CvxTypeSig Sig(const char* pszText)
{
    return CvxTypeSig(CvxString(pszText));
}

// One row of the score table: the parameter's signature is asked what it costs to take the offered
// one. Direction matters: "G" takes "g" at 0, while "g" refuses "G".
struct SvxAccept
{
    const char* pszParameter;
    const char* pszOffered;
    // 0 is an exact fit and larger is a worse one; kRefused means there is no conversion at all.
    int32_t iScore;
};

// Costs add up: "!i" takes "[3i" for 100 and "!?" takes "!i" for 2, so "!*" taking "[2s" comes to
// 102. The rows "[3i" against "[30i" and "i" against "i," guard against a match on a mere common
// beginning. A function type refuses even itself.
TEST(TypeSig, AcceptScoresRankConversions)
{
    constexpr int32_t no = CvxTypeSig::kRefused;
    const SvxAccept aCases[] = {
        {"i", "i", 0},
        {"i", "&i", 100},
        {"i", "c", 100},
        {"i", "f", 1000000},
        {"d", "c", 200},
        {"f", "d", 1000000},
        {"S", "i", 300},
        {"S", "!c", 300},
        {"S", "[4C", 300},
        {"s", "e", no},
        {"G", "g", 0},
        {"g", "G", no},
        {"e", "E", 0},
        {"*", "&[3i", 20000},
        {"#", "s", 10000},
        {"#", "i", no},
        {"?", "i", 10000},
        {"?", "j", no},
        {"!i", "[3i", 100},
        {"!i", "!i", 0},
        {"[3i", "[4i", no},
        {"[3i", "[3i", 0},
        {"[3i", "[30i", no},
        {"[i", "!i", 100},
        {"[i", "[7i", 0},
        {"&i", "i", no},
        {"&i", "&i", 0},
        {"&i", "&&i", 100},
        {"o*", "oA{&i}", 1},
        {"oA{&i}", "oA{&i}", 0},
        {"oA{&i}", "oB{&i}", no},
        {"&oA{&i}", "&oB{&i}", no},
        {"&oA{&i}", "&oA{&i}", 0},
        {"@i", "@i", 0},
        {"@i", "%i", no},
        {"(i)v", "(i)v", no},
        {"v", "v", no},
        {"i", "", no},
        {"", "i", no},
        {"!*", "[2s", 102},
        {"!?", "!i", 2},
        {"!?", "!s", no},
        {"k", "k", 0},
        {"k", "K", no},
        {"i", "i,", no},
    };
    for (const SvxAccept& c : aCases)
        EXPECT_EQ(Sig(c.pszParameter).AcceptScore(Sig(c.pszOffered)), c.iScore)
            << c.pszParameter << " taking " << c.pszOffered;
    // Accepts is true even at the dearest score in the table, 1000000 for "f" into "i"; only a
    // refusal makes it false.
    EXPECT_TRUE(Sig("i").Accepts(Sig("f")));
    EXPECT_FALSE(Sig("&i").Accepts(Sig("i")));
}

// Upper case marks a constant, and the letter that decides is found behind a leading '&' or behind
// array prefixes, nested ones included: "[2[3I" is constant through its final 'I'.
TEST(TypeSig, FlagsComeFromTheFirstLetterAfterAReadPrefix)
{
    EXPECT_TRUE(CvxTypeSig().IsEmpty());
    EXPECT_FALSE(CvxTypeSig().IsConstant());
    EXPECT_TRUE(Sig("&I").IsConstant());
    EXPECT_FALSE(Sig("&i").IsConstant());
    EXPECT_TRUE(Sig("&@i").IsConstant());
    EXPECT_TRUE(Sig("[3I").IsConstant());
    EXPECT_FALSE(Sig("[3i").IsConstant());
    EXPECT_TRUE(Sig("[2[3I").IsConstant());
    EXPECT_TRUE(Sig("&e").IsEntity());
    EXPECT_TRUE(Sig("@T").IsAttribute());
    EXPECT_TRUE(Sig("oA{&i}").IsUser());
    EXPECT_TRUE(Sig("!i").IsObject());
    EXPECT_FALSE(Sig("i").IsObject());
    EXPECT_FALSE(Sig("s").IsBasic());
    EXPECT_TRUE(Sig("(i)v").IsFunction());
    EXPECT_TRUE(Sig("{&i}").IsAggregate());
    EXPECT_TRUE(Sig("[2i").IsAggregate());
}

// In "{c,d,i}" the 2-byte c sits at 0, d is moved up to 8 and i follows at 16; the end at 20 is
// rounded up to the alignment 8, giving 24. Size looks through '&', so "&d" is 8 bytes, while an
// array "[10C" takes 4 however many elements it has. Types without a size report 0 with alignment
// 1, and an unclosed "{c," counts the member it did read.
TEST(TypeSig, SizesLayMembersOutByAlignment)
{
    struct SvxSize
    {
        const char* pszText;
        int32_t cBytes;
        int32_t iAlignment;
    };
    const SvxSize aCases[] = {
        {"{c,d,i}", 24, 8},  {"{&f,&f,&f}", 12, 4}, {"e", 8, 4},    {"c", 2, 2}, {"&d", 8, 8},
        {"!c", 4, 4},        {"[10C", 4, 4},        {"(i)v", 0, 1}, {"", 0, 1},  {"oA{&i}", 4, 4},
        {"{c,{c,c}}", 6, 2}, {"Y", 0, 1},           {"y", 0, 1},    {"{", 0, 1}, {"{c,", 2, 2},
    };
    for (const SvxSize& c : aCases)
    {
        // Starts at a value no row expects, so a Size that left the alignment unwritten would fail
        // here.
        int32_t iAlignment = -1;
        EXPECT_EQ(Sig(c.pszText).Size(&iAlignment), c.cBytes) << c.pszText;
        EXPECT_EQ(iAlignment, c.iAlignment) << c.pszText;
    }
    // RefSize keeps the reference where Size looks through it: "&d" is 4 here but 8 above. The
    // alignment pointer may be null.
    int32_t iAlignment = 0;
    EXPECT_EQ(Sig("@i").RefSize(&iAlignment), 12);
    EXPECT_EQ(iAlignment, 4);
    EXPECT_EQ(Sig("%i").RefSize(nullptr), 8);
    EXPECT_EQ(Sig("&d").RefSize(nullptr), 4);
    EXPECT_EQ(Sig("d").RefSize(nullptr), 8);
}

// The return type's sizes read in place are those of the return type itself: struct, reference, property and
// empty returns, and types that are no function (their own sizes).
TEST(TypeSig, ReturnSizesAreThoseOfTheReturnType)
{
    const char* const apszTexts[] = {"(i)d",  "(i,d){c,d,i}", "()&d",     "(i)",        "(&i)@i",
                                     "(d)%d", "(c){c,{c,c}}", "({i,i})c", "([10C)[10C", "(i)!c",
                                     "{c,d}", "&d",           "",         "(i"};
    for (const char* pszText : apszTexts)
    {
        const CvxTypeSig sig = Sig(pszText);
        int32_t iExpected = -1, iAlignment = -1;
        EXPECT_EQ(sig.ReturnSize(&iAlignment), sig.ReturnType().Size(&iExpected)) << pszText;
        EXPECT_EQ(iAlignment, iExpected) << pszText;
        EXPECT_EQ(sig.ReturnRefSize(&iAlignment), sig.ReturnType().RefSize(&iExpected)) << pszText;
        EXPECT_EQ(iAlignment, iExpected) << pszText;
    }
    // The loop only compares two ways of computing the same thing, so these fixed numbers tie both
    // to real sizes.
    int32_t iAlignment = 0;
    EXPECT_EQ(Sig("(i,i){c,d,i}").ReturnSize(&iAlignment), 24);
    EXPECT_EQ(iAlignment, 8);
    EXPECT_EQ(Sig("(i)@i").ReturnRefSize(&iAlignment), 12);
}

// The style is shorter than the signature: a leading '&' is dropped, a function shows its return
// type with empty parentheses, and a struct shows its name without its members.
TEST(TypeSig, DeclStylePutsTheBaseTypeFirst)
{
    const std::pair<const char*, const char*> aCases[] = {
        {"", "void"},
        {"[10C", "const char[10]"},
        {"[3i", "int[3]"},
        {"!X", "const vector2d[...]"},
        {"(i)f", "float()"},
        {"@i", "int attribute-property"},
        {"%f", "float component-property"},
        {"~i", "int property"},
        {"O{&i}", "const <unnamed object>"},
        {"&oSelectionInfo{&e,&i}", "SelectionInfo"},
        {"*", "<any type>"},
        {"#", "<object>"},
        {"&s", "string"},
    };
    for (const auto& [pszText, pszStyle] : aCases)
        EXPECT_EQ(Sig(pszText).DeclStyle().UTF8(), pszStyle) << pszText;
}

// An array without a stated length has 0 elements, while "!i" answers -1. Dereferencing an array,
// object or property gives a reference to the element, but dereferencing a function gives its
// return type; ReturnType of a non-function is the type itself.
TEST(TypeSig, ElementsNamesAndDereferencing)
{
    EXPECT_EQ(Sig("&[12i").cElements(), 12);
    EXPECT_EQ(Sig("[i").cElements(), 0);
    EXPECT_EQ(Sig("!i").cElements(), -1);
    EXPECT_EQ(Sig("&oPoint{&f,&f}").TypeName().UTF8(), "Point");
    EXPECT_EQ(Sig("oNoBrace").TypeName().UTF8(), "NoBrace");
    EXPECT_EQ(Sig("i").TypeName().UTF8(), "");
    for (const char* pszText : {"[3i", "&[3i", "!i", "@i", "%i"})
        EXPECT_EQ(Sig(pszText).Dereference().strText().UTF8(), "&i") << pszText;
    EXPECT_EQ(Sig("(i,c)f").Dereference().strText().UTF8(), "f");
    EXPECT_EQ(Sig("(i,c)f").ReturnType().strText().UTF8(), "f");
    EXPECT_EQ(Sig("i").ReturnType().strText().UTF8(), "i");

    // Flags are set when a signature is built from text. After MakeConst the text reads "&I" yet
    // IsConstant stays false, although a signature built from "&I" says true.
    CvxTypeSig sig = Sig("&i");
    sig.MakeConst();
    EXPECT_EQ(sig.strText().UTF8(), "&I");
    EXPECT_FALSE(sig.IsConstant()) << "editing the text leaves the flags";
    sig.MakeMutable();
    EXPECT_EQ(sig.strText().UTF8(), "&i");
}

// The First call sets a position in the signature and each Next call continues from it, so one
// object carries one walk at a time. Commas inside nested parentheses or braces do not split an
// element, and an empty signature ends the walk.
TEST(TypeSig, ArgumentAndMemberListsStepOverWholeElements)
{
    CvxTypeSig f = Sig("((i)v,oA{&i,&c},[3i)v");
    std::string strArguments;
    for (CvxTypeSig a = f.FirstArgType(0); !a.IsEmpty(); a = f.NextArgType())
        strArguments += a.strText().UTF8() + ";";
    EXPECT_EQ(strArguments, "(i)v;oA{&i,&c};[3i;");
    CvxTypeSig none = Sig("()v");
    EXPECT_TRUE(none.FirstArgType(0).IsEmpty());
    EXPECT_TRUE(none.NextArgType().IsEmpty());
    CvxTypeSig s = Sig("{&f,{c,c},&d}");
    std::string strMembers;
    for (CvxTypeSig m = s.FirstMemberType(0); !m.IsEmpty(); m = s.NextMemberType())
        strMembers += m.strText().UTF8() + ";";
    EXPECT_EQ(strMembers, "&f;{c,c};&d;");
    // Unclosed texts end at their end.
    CvxTypeSig open = Sig("(i,(c");
    EXPECT_EQ(open.FirstArgType(0).strText().UTF8(), "i");
    EXPECT_TRUE(open.NextArgType().IsEmpty());
    // SkipTypeSig returns the index just past the element; for a name without a brace or an
    // unclosed brace that is the text's length, 5 and 3 here.
    EXPECT_EQ(Sig("oName").SkipTypeSig(0), 5);
    EXPECT_EQ(Sig("{{}").SkipTypeSig(0), 3);
}

// Return types and constness do not keep two functions apart, so "(i)v" clashes with "(I)i". A
// different argument count does, as do differently named structs, even inside an array. "(i)v" and
// "(c)f" do not clash although "i" takes "c" at 100.
TEST(TypeSig, ClashesWhenBothSidesTakeTheOtherCheaply)
{
    struct SvxClash
    {
        const char* a;
        const char* b;
        bool fClash;
    };
    const SvxClash aCases[] = {
        {"(i)v", "(I)i", true},
        {"(i)v", "(c)f", false},
        {"()v", "()i", true},
        {"(i)v", "(i,i)v", false},
        {"(&i,s)v", "(&i,S)v", true},
        {"(e)v", "(t)v", false},
        {"(&oA{&i})v", "(&oB{&i})v", false},
        {"(&[oA{&i},i)v", "(&[oB{&i},i)v", false},
    };
    for (const SvxClash& c : aCases)
    {
        EXPECT_EQ(Sig(c.a).Clashes(Sig(c.b)), c.fClash) << c.a << " / " << c.b;
        // Asked the other way round as well, because the answer must not depend on which function
        // comes first.
        EXPECT_EQ(Sig(c.b).Clashes(Sig(c.a)), c.fClash) << c.b << " / " << c.a;
    }
}

// Short texts are held inside the signature and longer ones in a buffer of its own: copies, moves and
// assignments across both kinds keep each text whole, NUL-terminated and independent of the original's.
TEST(TypeSig, CopiesAndMovesKeepTheirOwnTextShortOrLong)
{
    const std::string strLong = "oAVeryLongStructName{&i,&f,&d,[40c}";
    // Lengths run from 0 and 1 over 10, 11, 12 and 14 to 35, so that both ways of holding the text
    // are met.
    const std::string astrTexts[] = {
        "", "i", "(i,i,i,i)i", "(i,i,i,i,i)", "(i,i,i,i,i)i", "(i,i,i,i,i,i)i", strLong, "&[12i"};
    auto check = [](const CvxTypeSig& sig, const std::string& strText, const char* pszHow)
    {
        EXPECT_EQ(sig.strText().UTF8(), strText) << pszHow;
        EXPECT_EQ(sig.strText().Length(), static_cast<int32_t>(strText.size())) << pszHow;
        EXPECT_EQ(sig.IsEmpty(), strText.empty()) << pszHow << " " << strText;
        // The terminator is looked for only behind a non-empty text; nothing is required of
        // String() for an empty one.
        if (!strText.empty())
        {
            EXPECT_EQ(sig.strText().String()[strText.size()], u'\0') << pszHow << " " << strText;
        }
    };
    // Pairs every text with every other as the target's former content, so a short text replaces a
    // long one and the reverse.
    for (const std::string& strText : astrTexts)
        for (const std::string& strOther : astrTexts)
        {
            const CvxTypeSig original = Sig(strText.c_str());
            CvxTypeSig copy(original);
            check(copy, strText, "copied");
            CvxTypeSig assigned = Sig(strOther.c_str());
            assigned = original;
            check(assigned, strText, "assigned");
            CvxTypeSig moved = Sig(strOther.c_str());
            // Moves from a temporary copy, which leaves "copy" whole for the move construction
            // that follows.
            moved = CvxTypeSig(copy);
            check(moved, strText, "move-assigned");
            CvxTypeSig taken(std::move(copy));
            check(taken, strText, "moved");
            // A change of a copy's text is not the original's.
            assigned.MakeConst();
            check(original, strText, "original after its copy changed");
            const CvxTypeSig& same = assigned;
            assigned = same;
            // Only the length is compared, since MakeConst may have changed a letter of this text
            // by now.
            EXPECT_EQ(assigned.strText().Length(), static_cast<int32_t>(strText.size())) << "self-assigned";
        }
    // A dereference put together from a long text.
    EXPECT_EQ(Sig(("[3" + strLong).c_str()).Dereference().strText().UTF8(), "&" + strLong);
    // The dereferenced signature has flags of its own, read from the struct behind the array
    // prefix.
    EXPECT_TRUE(Sig("[3oAStructNameOfSomeLength{&i}").Dereference().IsUser());
}

} // namespace
} // namespace Quillomere
