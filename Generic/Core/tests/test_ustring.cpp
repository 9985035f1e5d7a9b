// Tests of the UTF-16 strings: hashing, storage, comparisons, searches, conversions, escapes and macros.
#include "Core/base/ustring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>

using namespace Quillomere;

namespace
{

std::u16string Units(const CvxConstantString& s)
{
    return s.String() != nullptr ? std::u16string(s.String(), static_cast<size_t>(s.Length()))
                                 : std::u16string();
}

CvxString Make(const std::u16string& text)
{
    return CvxString(CvxConstantString(text.data(), static_cast<int32_t>(text.size())));
}

int Sign(int32_t v)
{
    return (v > 0) - (v < 0);
}

} // namespace

// -----------------------------------------------------------------------------------------------------------
// Hash

TEST(UStringHash, KnownValuesAndAbsentText)
{
    EXPECT_EQ(CvxString(u"abc").Hash(), 0x37016CD7u);
    EXPECT_EQ(CvxConstantString(u"abc").Hash(), 0x37016CD7u);
    EXPECT_EQ(CvxString().Hash(), 0u);
    EXPECT_EQ(CvxConstantString().Hash(), 0u);
    EXPECT_EQ(CvxConstantString(u"", 0).Hash(), 0u);
}

TEST(UStringHash, CoversExactlyTheLength)
{
    // A view shorter than its text hashes only its own characters; a NUL inside the length is hashed.
    EXPECT_EQ(CvxConstantString(u"abcd", 3).Hash(), 0x37016CD7u);
    const char16_t withNul[] = {u'a', u'b', u'c', 0, u'd'};
    EXPECT_NE(CvxConstantString(withNul, 5).Hash(), CvxConstantString(withNul, 3).Hash());
    EXPECT_EQ(CvxConstantString(withNul, 3).Hash(), 0x37016CD7u);
}

TEST(UStringHash, MatchesTheBitwiseCrcForEveryLength)
{
    // The CRC-32 (generator 0x04C11DB7, most significant bit first, no final inversion) of each character's
    // low byte, then its high byte, one bit at a time: hashes are stored in files, so every length and every
    // tail after the blocks of characters must give exactly this value.
    auto reference = [](const char16_t* p, int32_t c)
    {
        uint32_t crc = 0;
        for (int32_t i = 0; i < c; ++i)
            for (const uint32_t byte : {uint32_t(p[i] & 0xFF), uint32_t(p[i] >> 8)})
            {
                crc ^= byte << 24;
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            }
        return crc;
    };
    const char16_t text[] = u"Attributes/\u00E9\u4E2D\uFFFF\u0100/VRML/Event/Field/SFVec3f\u8001";
    const int32_t cText = static_cast<int32_t>(std::size(text)) - 1;
    for (int32_t c = 1; c <= cText; ++c)
        for (int32_t start : {0, 1, 2, 3})
        {
            if (start + c > cText)
                continue;
            SCOPED_TRACE(testing::Message() << "start " << start << ", length " << c);
            EXPECT_EQ(CvxConstantString(text + start, c).Hash(), reference(text + start, c));
        }
}

TEST(UStringHash, EveryChangeClearsTheCache)
{
    const uint32_t uAbc = CvxString(u"abc").Hash();
    const uint32_t uXbc = CvxString(u"xbc").Hash();
    const uint32_t uAbcd = CvxString(u"abcd").Hash();

    CvxString s(u"abc");
    ASSERT_EQ(s.Hash(), uAbc);
    s[0] = u'x';
    EXPECT_EQ(s.Hash(), uXbc);

    CvxString t(u"abc");
    ASSERT_EQ(t.Hash(), uAbc);
    t.Append(u'd');
    EXPECT_EQ(t.Hash(), uAbcd);

    CvxString u(u"ab");
    ASSERT_NE(u.Hash(), 0u);
    u += CvxConstantString(u"cd");
    EXPECT_EQ(u.Hash(), uAbcd);

    CvxString v(u"xyz");
    ASSERT_NE(v.Hash(), 0u);
    v = CvxConstantString(u"abc");
    EXPECT_EQ(v.Hash(), uAbc);
}

TEST(UStringHash, CopiesCarryAValidHash)
{
    CvxString s(u"abc");
    s.Hash();
    CvxString copy(s);
    copy[1] = u'x';
    EXPECT_EQ(copy.Hash(), CvxString(u"axc").Hash());
    EXPECT_EQ(s.Hash(), 0x37016CD7u);
}

// -----------------------------------------------------------------------------------------------------------
// Storage

TEST(UStringStorage, CapacityRule)
{
    const struct
    {
        int32_t cLength, cCapacity;
    } cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 48}, {100, 112}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(CvxString::CapacityFor(c.cLength), c.cCapacity) << c.cLength;
        EXPECT_EQ(Make(std::u16string(static_cast<size_t>(c.cLength), u'q')).Capacity(), c.cCapacity)
            << c.cLength;
    }
}

TEST(UStringStorage, AppendingReallocatesOnlyWhenTheCapacityChanges)
{
    CvxString s;
    const char16_t* pPrevious = nullptr;
    int cReallocations = 0;
    for (int i = 0; i < 64; ++i)
    {
        s.Append(static_cast<char16_t>(u'a' + i % 26));
        if (s.String() != pPrevious)
        {
            ++cReallocations;
            pPrevious = s.String();
        }
        if (i == 14)
        {
            EXPECT_EQ(s.Capacity(), 16);
        }
        if (i == 15)
        {
            EXPECT_EQ(s.Capacity(), 32);
        }
    }
    // New buffers at lengths 1, 16, 32, 48 and 64 only.
    EXPECT_EQ(cReallocations, 5);
    EXPECT_EQ(s.Length(), 64);
    EXPECT_EQ(s.String()[64], 0);
}

TEST(UStringStorage, SixteenthCharacterMovesTheText)
{
    CvxString s(u"abcdefghijklmno");
    ASSERT_EQ(s.Length(), 15);
    ASSERT_EQ(s.Capacity(), 16);
    const char16_t* pOld = s.String();
    s.Append(u'p');
    EXPECT_EQ(s.Capacity(), 32);
    EXPECT_NE(s.String(), pOld);
    EXPECT_EQ(Units(s), u"abcdefghijklmnop");
}

TEST(UStringStorage, AssignmentWithinTheSameCapacityKeepsTheBuffer)
{
    CvxString s(u"abcdefghij");
    const char16_t* pOld = s.String();
    s = CvxConstantString(u"xyz");
    EXPECT_EQ(s.String(), pOld);
    EXPECT_EQ(Units(s), u"xyz");
    EXPECT_EQ(s.String()[3], 0);
}

TEST(UStringStorage, EmptyStringsHaveNoText)
{
    CvxString s(u"abc");
    s = CvxConstantString(u"", 0);
    EXPECT_EQ(s.String(), nullptr);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(CvxString(u"").String(), nullptr);
    EXPECT_EQ(CvxString(CvxConstantString(u"", 0)).String(), nullptr);
    EXPECT_EQ(CvxString("").String(), nullptr);
    EXPECT_EQ(CvxString(static_cast<const char*>(nullptr)).String(), nullptr);
    EXPECT_EQ(CvxString(static_cast<const char16_t*>(nullptr)).String(), nullptr);

    CvxString t(u"abc");
    t += CvxConstantString();
    EXPECT_EQ(Units(t), u"abc");
    t.Append(0);
    EXPECT_EQ(t.Length(), 3);
}

TEST(UStringStorage, MoveStealsTheBuffer)
{
    CvxString s(u"hello");
    const char16_t* p = s.String();
    CvxString moved(std::move(s));
    EXPECT_EQ(moved.String(), p);
    EXPECT_EQ(s.String(), nullptr);
    EXPECT_EQ(s.Length(), 0);

    CvxString target(u"old text");
    target = std::move(moved);
    EXPECT_EQ(target.String(), p);
    EXPECT_EQ(moved.String(), nullptr);
    EXPECT_EQ(Units(target), u"hello");
}

// A string appended or assigned from (a part of) itself must read its source before its buffer goes away.
TEST(UStringStorage, SelfAppendDoublesAcrossReallocations)
{
    for (int32_t cLength : {1, 3, 8, 15, 16, 20, 40})
    {
        std::u16string text;
        for (int32_t i = 0; i < cLength; ++i)
        {
            text += static_cast<char16_t>(u'A' + i % 26);
        }
        CvxString s = Make(text);
        s += s;
        EXPECT_EQ(Units(s), text + text) << cLength;
        EXPECT_EQ(s.String()[s.Length()], 0);
    }
}

// Growing appends keep room: a text built by many of them moves a number of times that grows with the
// logarithm of its length; other changes within the room keep the buffer; what must reallocate, and copies,
// get the buffer of their length again.
TEST(UStringStorage, AppendGrowingKeepsRoomToGrow)
{
    CvxString s;
    int32_t cMoves = 0;
    const CvxString ab(u"ab");
    for (int32_t i = 0; i < 100000; ++i)
    {
        const char16_t* pBefore = s.String();
        s.AppendGrowing(ab);
        cMoves += s.String() != pBefore ? 1 : 0;
    }
    EXPECT_EQ(s.Length(), 200000);
    EXPECT_LE(cMoves, 20);
    EXPECT_GE(s.Capacity(), s.Length() + 1);
    bool fWhole = true;
    for (int32_t i = 0; i < s.Length(); ++i)
        fWhole = fWhole && s.String()[i] == (i % 2 == 0 ? u'a' : u'b');
    EXPECT_TRUE(fWhole);
    EXPECT_EQ(s.String()[s.Length()], 0);

    // Within the room: plain appends and a shorter assignment stay in place.
    const char16_t* pBuffer = s.String();
    s += CvxString(u"xyz");
    EXPECT_EQ(s.String(), pBuffer);
    const CvxString strShort(u"short");
    s = strShort;
    EXPECT_EQ(s.String(), pBuffer);
    EXPECT_EQ(Units(s), u"short");
    s.AppendGrowing(s);
    EXPECT_EQ(Units(s), u"shortshort");
    // A move takes the room along; a copy has its length's capacity.
    CvxString moved(std::move(s));
    EXPECT_EQ(moved.String(), pBuffer);
    const CvxString copy(moved);
    EXPECT_EQ(copy.Capacity(), CvxString::CapacityFor(copy.Length()));
    // Emptied, the string has no buffer and no room; grown again, a self append reads its text intact.
    moved = CvxString();
    EXPECT_EQ(moved.String(), nullptr);
    EXPECT_EQ(moved.Capacity(), 0);
    CvxString twice(u"0123456789abcdefg");
    for (int32_t i = 0; i < 4; ++i)
        twice.AppendGrowing(twice);
    EXPECT_EQ(twice.Length(), 17 * 16);
    EXPECT_EQ(Units(twice).substr(17 * 15), u"0123456789abcdefg");
    EXPECT_EQ(twice.Capacity() % 16, 0);
}

TEST(UStringStorage, AppendAndAssignFromOwnViews)
{
    CvxString s(u"0123456789abcdef"); // 16 characters: capacity 32
    s += static_cast<const CvxConstantString&>(s).Extract(10);
    EXPECT_EQ(Units(s), u"0123456789abcdefabcdef");

    CvxString t(u"0123456789abcdefghijkl");
    t = static_cast<const CvxConstantString&>(t).ExtractNon0Term(18, 21); // shrinks to capacity 16
    EXPECT_EQ(Units(t), u"ijkl");

    CvxString u(u"0123456789");
    u = static_cast<const CvxConstantString&>(u).Extract(4); // same capacity: moved in place
    EXPECT_EQ(Units(u), u"456789");

    CvxString v(u"self");
    const CvxString& alias = v;
    v = alias;
    EXPECT_EQ(Units(v), u"self");
}

TEST(UStringStorage, RangeConstructorsClamp)
{
    const CvxString s(u"abcdef");
    const struct
    {
        int32_t iFirst, iLast;
        const char16_t* pExpected;
    } ranges[] = {{-5, 100, u"abcdef"}, {2, 3, u"cd"}, {4, 4, u"e"}, {3, 2, u""}, {6, 9, u""}, {-3, -1, u""}};
    for (const auto& r : ranges)
    {
        EXPECT_EQ(Units(s.Extract(r.iFirst, r.iLast)), r.pExpected) << r.iFirst << ".." << r.iLast;
    }
    const struct
    {
        int32_t iStart;
        const char16_t* pExpected;
    } starts[] = {{-5, u"abcdef"}, {0, u"abcdef"}, {5, u"f"}, {6, u""}, {60, u""}};
    for (const auto& r : starts)
    {
        EXPECT_EQ(Units(s.Extract(r.iStart)), r.pExpected) << r.iStart;
    }
    EXPECT_EQ(CvxString(CvxConstantString(), 0, 5).String(), nullptr);
}

TEST(UStringStorage, ViewsDoNotCopy)
{
    const CvxString s(u"abcdef");
    const CvxConstantString& view = s;
    EXPECT_EQ(view.Extract(2).String(), s.String() + 2);
    EXPECT_EQ(view.Extract(2).Length(), 4);
    EXPECT_EQ(view.Extract(6).String(), nullptr);
    EXPECT_EQ(view.Extract(-1).String(), nullptr);
    EXPECT_EQ(view.ExtractNon0Term(1, 2).String(), s.String() + 1);
    EXPECT_EQ(view.ExtractNon0Term(1, 2).Length(), 2);
    EXPECT_EQ(view.ExtractNon0Term(2, 1).String(), nullptr);
    EXPECT_EQ(view.ExtractNon0Term(-1, 2).String(), nullptr);
    EXPECT_EQ(view.ExtractNon0Term(3, 6).String(), nullptr);
}

TEST(UStringStorage, IndexOutOfRange)
{
    CvxString s(u"ab");
    const CvxString& c = s;
    EXPECT_EQ(c[0], u'a');
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(c[-1], 0);

    s[5] = u'z'; // lands on the scratch character, not in the text
    EXPECT_EQ(Units(s), u"ab");
    EXPECT_EQ(s[-7], 0); // the scratch character starts afresh on each call
    s[1] = u'q';
    EXPECT_EQ(Units(s), u"aq");
    CvxString empty;
    empty[0] = u'x';
    EXPECT_EQ(empty.String(), nullptr);
}

// -----------------------------------------------------------------------------------------------------------
// Comparisons

TEST(UStringCompare, ThreeWay)
{
    const char16_t abz[] = {u'a', u'b', u'z'};
    const struct
    {
        CvxConstantString a, b;
        int iCase, iNoCase;
    } cases[] = {
        {CvxConstantString(), CvxConstantString(u"", 0), -1, -1},
        {CvxConstantString(), CvxConstantString(), 0, 0},
        {CvxConstantString(u"", 0), CvxConstantString(), 1, 1},
        {CvxConstantString(u"", 0), CvxConstantString(u"", 0), 0, 0},
        {CvxConstantString(u"ab"), CvxConstantString(u"abc"), -1, -1},
        {CvxConstantString(u"abc"), CvxConstantString(u"ab"), 1, 1},
        {CvxConstantString(u"abc"), CvxConstantString(u"abd"), -1, -1},
        {CvxConstantString(u"abc"), CvxConstantString(u"ABC"), 1, 0},
        {CvxConstantString(u"a["), CvxConstantString(u"A{"), 1, -1}, // only letters fold
        {CvxConstantString(u"\u00e9"), CvxConstantString(u"\u00c9"), 1, 1},
        {CvxConstantString(u"\uffff"), CvxConstantString(u"a"), 1, 1}, // unsigned 16-bit units
        {CvxConstantString(abz, 2), CvxConstantString(u"ab"), 0, 0},   // a view ends at its length
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Sign(c.a.Compare(c.b)), c.iCase) << Units(c.a).size() << " vs " << Units(c.b).size();
        EXPECT_EQ(Sign(c.a.CompareI(c.b)), c.iNoCase);
    }
}

TEST(UStringCompare, Bounded)
{
    const char16_t abz[] = {u'a', u'b', u'z'};
    const struct
    {
        CvxConstantString a, b;
        int32_t n;
        int iExpected; // sign, except for an absent second text, where the result is n itself
    } cases[] = {
        {CvxConstantString(), CvxConstantString(u"x"), 3, -1},
        {CvxConstantString(), CvxConstantString(), 3, 0},
        {CvxConstantString(u"abcx"), CvxConstantString(u"abcy"), 3, 0},
        {CvxConstantString(u"abcx"), CvxConstantString(u"abcy"), 4, -1},
        {CvxConstantString(u"abcx"), CvxConstantString(u"abcy"), 0, 0},
        {CvxConstantString(u"abcx"), CvxConstantString(u"abcy"), -2, 0},
        {CvxConstantString(u"ab"), CvxConstantString(u"abc"), 5, -1},
        {CvxConstantString(u"abc"), CvxConstantString(u"abc"), 50, 0},
        {CvxConstantString(abz, 2), CvxConstantString(u"ab"), 3, 0}, // never reads the z past the view
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Sign(c.a.Compare(c.b, c.n)), c.iExpected) << c.n;
    }
    EXPECT_EQ(CvxConstantString(u"x").Compare(CvxConstantString(), 7), 7);
    EXPECT_EQ(CvxConstantString(u"x").CompareI(CvxConstantString(), 7), 7);
    EXPECT_EQ(CvxConstantString(u"ABCx").CompareI(CvxConstantString(u"abcy"), 3), 0);
    EXPECT_LT(CvxConstantString(u"ABCx").CompareI(CvxConstantString(u"abcy"), 4), 0);
}

TEST(UStringCompare, EqualityAndOrder)
{
    EXPECT_TRUE(CvxString(u"abc") == CvxConstantString(u"abc"));
    EXPECT_TRUE(CvxConstantString(u"abcd", 3) == CvxString(u"abc"));
    EXPECT_FALSE(CvxString(u"abc") == CvxString(u"abd"));
    EXPECT_TRUE(CvxString(u"abc") != CvxString(u"ab"));
    // Both hash to 0, yet a text and no text differ.
    EXPECT_FALSE(CvxConstantString() == CvxConstantString(u"", 0));
    EXPECT_TRUE(CvxConstantString() == CvxString());
    EXPECT_TRUE(CvxString(u"ab") < CvxString(u"abc"));
    EXPECT_TRUE(CvxString(u"b") > CvxString(u"abc"));
    EXPECT_TRUE(CvxString(u"b") >= CvxString(u"b"));
    EXPECT_TRUE(CvxString(u"a") <= CvxString(u"b"));
}

// Equality answers the same whether neither, one or both hashes are cached.
TEST(UStringCompare, EqualityWhateverIsCached)
{
    struct SvxCase
    {
        const char16_t* pA;
        int32_t cA;
        const char16_t* pB;
        int32_t cB;
        bool fEqual;
    };
    const SvxCase cases[] = {
        {u"Transform", 9, u"Transform", 9, true},
        {u"Transform", 9, u"Transforn", 9, false},
        {u"abc", 3, u"abcd", 3, true},
        {u"abc", 3, u"abcd", 4, false},
        {u"", 0, u"", 0, true},
        {nullptr, 0, u"", 0, false},
        {nullptr, 0, nullptr, 0, true},
        {u"a\0b", 3, u"a\0c", 3, false},
    };
    for (const SvxCase& c : cases)
        for (int iCached = 0; iCached < 4; ++iCached)
        {
            const CvxConstantString a(c.pA, c.cA), b(c.pB, c.cB);
            if ((iCached & 1) != 0)
                a.Hash();
            if ((iCached & 2) != 0)
                b.Hash();
            EXPECT_EQ(a == b, c.fEqual) << iCached;
            EXPECT_EQ(b == a, c.fEqual) << iCached;
            EXPECT_EQ(a != b, !c.fEqual) << iCached;
        }
}

// -----------------------------------------------------------------------------------------------------------
// Searches

struct SvxSearchCase
{
    const char* pszName;
    std::function<int32_t(const CvxConstantString&, int32_t)> find;
    int32_t iStart;
    int32_t iExpected;
};

TEST(UStringSearch, BoundariesOnAText)
{
    const CvxString text(u"abcabc");
    auto str = [](const char16_t* p)
    { return [p](const CvxConstantString& s, int32_t i) { return s.FindString(CvxConstantString(p), i); }; };
    auto rstr = [](const char16_t* p)
    { return [p](const CvxConstantString& s, int32_t i) { return s.FindRString(CvxConstantString(p), i); }; };
    auto chr = [](char16_t c)
    { return [c](const CvxConstantString& s, int32_t i) { return s.FindChar(c, i); }; };
    auto rchr = [](char16_t c)
    { return [c](const CvxConstantString& s, int32_t i) { return s.FindRChar(c, i); }; };
    auto set = [](const char16_t* p)
    { return [p](const CvxConstantString& s, int32_t i) { return s.FindChar(CvxConstantString(p), i); }; };
    auto rset = [](const char16_t* p)
    { return [p](const CvxConstantString& s, int32_t i) { return s.FindRChar(CvxConstantString(p), i); }; };
    const SvxSearchCase cases[] = {
        {"FindString bc", str(u"bc"), -1, -1},
        {"FindString bc", str(u"bc"), 0, 1},
        {"FindString bc", str(u"bc"), 1, 1},
        {"FindString bc", str(u"bc"), 2, 4},
        {"FindString bc", str(u"bc"), 5, -1},
        {"FindString bc", str(u"bc"), 6, -1},
        {"FindString abcabc", str(u"abcabc"), 0, 0},
        {"FindString too long", str(u"abcabca"), 0, -1},
        {"FindString absent", str(nullptr), 3, 3},
        {"FindString empty", str(u""), 2, 2},
        {"FindString absent, bad start", str(nullptr), 6, -1},
        {"FindRString bc", rstr(u"bc"), -1, -1},
        {"FindRString bc", rstr(u"bc"), 0, 4},
        {"FindRString bc", rstr(u"bc"), 4, 4},
        {"FindRString bc", rstr(u"bc"), 5, -1},
        {"FindRString abc", rstr(u"abc"), 0, 3},
        {"FindRString c", rstr(u"c"), 5, 5},
        {"FindRString absent", rstr(nullptr), 4, 4},
        {"FindChar c", chr(u'c'), -1, -1},
        {"FindChar c", chr(u'c'), 0, 2},
        {"FindChar c", chr(u'c'), 3, 5},
        {"FindChar c", chr(u'c'), 5, 5},
        {"FindChar c", chr(u'c'), 6, -1},
        {"FindChar x", chr(u'x'), 0, -1},
        {"FindChar NUL", chr(0), 0, -1},
        {"FindRChar a", rchr(u'a'), 0, 3},
        {"FindRChar a", rchr(u'a'), 3, 3},
        {"FindRChar a", rchr(u'a'), 4, -1},
        {"FindRChar c", rchr(u'c'), 5, 5},
        {"FindRChar a", rchr(u'a'), -1, -1},
        {"FindChar set cb", set(u"cb"), 0, 1},
        {"FindChar set cb", set(u"cb"), 2, 2},
        {"FindChar set cb", set(u"cb"), 3, 4},
        {"FindChar set a", set(u"a"), 4, -1},
        {"FindChar set xyz", set(u"xyz"), 0, -1},
        {"FindChar set absent", set(nullptr), 2, 2},
        {"FindChar set", set(u"a"), 6, -1},
        {"FindRChar set ab", rset(u"ab"), 0, 4},
        {"FindRChar set ab", rset(u"ab"), 4, 4},
        {"FindRChar set ab", rset(u"ab"), 5, -1},
        {"FindRChar set a", rset(u"a"), 0, 3},
        {"FindRChar set xyz", rset(u"xyz"), 0, -1},
        {"FindRChar set absent", rset(nullptr), 1, 1},
        {"FindRChar set", rset(u"c"), -1, -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.find(text, c.iStart), c.iExpected) << c.pszName << " from " << c.iStart;
    }
}

TEST(UStringSearch, AbsentOwnTextFindsNothing)
{
    const CvxConstantString none;
    EXPECT_EQ(none.FindString(CvxConstantString(u"a"), 0), -1);
    EXPECT_EQ(none.FindString(CvxConstantString(), 0), -1);
    EXPECT_EQ(none.FindRString(CvxConstantString(u"a"), 0), -1);
    EXPECT_EQ(none.FindChar(u'a', 0), -1);
    EXPECT_EQ(none.FindRChar(u'a', 0), -1);
    EXPECT_EQ(none.FindChar(CvxConstantString(u"a"), 0), -1);
    EXPECT_EQ(none.FindRChar(CvxConstantString(u"a"), 0), -1);
}

TEST(UStringSearch, ViewsAreSearchedOnlyWithinTheirLength)
{
    // The view "cab" of "abcabc": nothing beyond its last character is seen, and indices are the view's own.
    const CvxString text(u"abcabc");
    const CvxConstantString view = static_cast<const CvxConstantString&>(text).ExtractNon0Term(2, 4);
    EXPECT_EQ(view.FindString(CvxConstantString(u"bc"), 0), -1);
    EXPECT_EQ(view.FindString(CvxConstantString(u"ab"), 0), 1);
    EXPECT_EQ(view.FindRString(CvxConstantString(u"c"), 0), 0);
    EXPECT_EQ(view.FindRChar(u'c', 0), 0);
    EXPECT_EQ(view.FindRChar(CvxConstantString(u"c"), 0), 0);
    EXPECT_EQ(view.FindChar(CvxConstantString(u"x"), 1), -1);
}

// -----------------------------------------------------------------------------------------------------------
// Escapes

TEST(UStringEscapes, Expand)
{
    const struct
    {
        std::u16string in, out;
    } cases[] = {
        {{9, 34, 27}, u"\\t\\\"\\x001b"},
        {{7, 8, 10, 13}, u"\\a\\b\\n\\r"},
        {{1, 11, 12, 31}, u"\\x0001\\x000b\\x000c\\x001f"},
        {u"'\\", u"\\'\\\\"},
        {u"plain \u00e9\u20ac\uffff text", u"plain \u00e9\u20ac\uffff text"},
        {u"%?{}", u"%?{}"},
        // A hexadecimal digit right after a \x escape would be read as part of it: it is escaped as well.
        {{27, u'a', u'b', u'g'}, u"\\x001b\\x0061\\x0062g"},
        {{27, u'7', u' ', u'7'}, u"\\x001b\\x0037 7"},
        {{27, u'\t', u'a'}, u"\\x001b\\ta"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Units(Make(c.in).ExpandEscapes()), c.out);
    }
    // The scan ends at the NUL.
    EXPECT_EQ(Units(Make(std::u16string{u'a', 0, u'\t'}).ExpandEscapes()), u"a");
}

TEST(UStringEscapes, Translate)
{
    const struct
    {
        std::u16string in, out;
    } cases[] = {
        {u"\\t\\\"\\x001b", {9, 34, 27}},
        {u"\\a\\b\\n\\r\\t", {7, 8, 10, 13, 9}},
        {u"\\0101", u"A"},
        {u"\\0101x", u"Ax"},
        {u"\\0128", u"\n8"},
        {u"\\08", u"8"}, // \0 alone is the value 0, which adds nothing
        {u"\\x41g", u"Ag"},
        {u"\\x00411", u"\u0411"},
        {u"\\x10041", u"A"}, // truncated to 16 bits
        {u"\\xFfFf", u"\uffff"},
        {u"a\\xg", u"ag"},
        {u"\\x", u""},
        {u"\\q\\\\\\'", u"q\\'"},
        {u"\\v\\f", u"vf"},
        {u"\\1", u"1"},
        {u"abc\\", u"abc"}, // a backslash that ends the text is dropped
        {u"\\", u""},
        {u"no escapes \u00e9", u"no escapes \u00e9"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Units(Make(c.in).TranslateEscapes()), c.out);
    }
    // The scan ends at the NUL.
    EXPECT_EQ(Units(Make(std::u16string{u'a', 0, u'b'}).TranslateEscapes()), u"a");
    EXPECT_EQ(Units(Make({u'\\', 0, u'n'}).TranslateEscapes()), u"");
}

TEST(UStringEscapes, RoundTrip)
{
    std::u16string every;
    for (uint32_t c = 1; c <= 0xFFFF; ++c)
    {
        every += static_cast<char16_t>(c);
    }
    EXPECT_EQ(Units(Make(every).ExpandEscapes().TranslateEscapes()), every);

    // Mixtures of control characters, hexadecimal and octal digits, quotes and backslashes.
    const std::u16string alphabet = u"\x01\x07\x1b\x1f\t\n0178aAfFgx\\\"'%";
    std::mt19937 random(1234);
    for (int i = 0; i < 2000; ++i)
    {
        std::u16string text;
        const int cLength = static_cast<int>(random() % 12) + 1;
        for (int k = 0; k < cLength; ++k)
        {
            text += alphabet[random() % alphabet.size()];
        }
        ASSERT_EQ(Units(Make(text).ExpandEscapes().TranslateEscapes()), text);
    }
}

// -----------------------------------------------------------------------------------------------------------
// Macros

namespace
{

std::map<std::u16string, std::u16string>& TestMacros()
{
    static std::map<std::u16string, std::u16string> macros = {
        {u"A", u"1"},     {u"B", u"22"},     {u"LibPath", u"/opt/nivrel/lib"},
        {u"", u"<root>"}, {u"Loop", u"%A%"}, {u"Blank", u""},
    };
    return macros;
}

bool TestLookup(const CvxConstantString& name, CvxString& result)
{
    const auto it = TestMacros().find(Units(name));
    if (it == TestMacros().end())
    {
        return false;
    }
    result += Make(it->second);
    return true;
}

class UStringMacros : public ::testing::Test
{
protected:
    void SetUp() override { CvxSetMacroLookup(&TestLookup); }
    void TearDown() override { CvxSetMacroLookup(nullptr); }
};

} // namespace

TEST_F(UStringMacros, Expansion)
{
    const struct
    {
        std::u16string in, out;
    } cases[] = {
        {u"%LibPath%\\scenestore.dll", u"/opt/nivrel/lib\\scenestore.dll"},
        {u"%Missing%\\scenestore.dll", u"\\scenestore.dll"},
        {u"%A%%B%", u"122"},
        {u"x%A%y%B%z", u"x1y22z"},
        {u"\\%A%", u"\\%A%"},
        {u"\\%A%B%", u"\\%A22"},  // the second percent sign opens a reference
        {u"100%%", u"100<root>"}, // an empty name is looked up too
        {u"%abc", u"%abc"},       // never closed: copied as written
        {u"a%A%b%c", u"a1b%c"},
        {u"%", u"%"},
        {u"%Loop%", u"%A%"}, // values are not expanded again
        {u"[%Blank%]", u"[]"},
        {u"no macros", u"no macros"},
        {u"", u""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Units(Make(c.in).ExpandMacros()), c.out) << std::string(c.in.begin(), c.in.end());
    }
    EXPECT_EQ(Units(Make({u'%', u'A', u'%', 0, u'%', u'B', u'%'}).ExpandMacros()), u"1");
}

TEST(UStringMacrosUninstalled, NoMacroIsKnown)
{
    CvxSetMacroLookup(nullptr);
    EXPECT_EQ(Units(CvxString(u"%LibPath%\\x.dll").ExpandMacros()), u"\\x.dll");
    EXPECT_EQ(Units(CvxString(u"%open").ExpandMacros()), u"%open");
}

// -----------------------------------------------------------------------------------------------------------
// 8-bit text and streams

TEST(UStringEightBit, ConstructorsAreLatin1)
{
    EXPECT_EQ(Units(CvxString("\xe9t\xe9\xff")), u"\u00e9t\u00e9\u00ff");
    EXPECT_EQ(Units(CvxString(reinterpret_cast<const unsigned char*>("\x80z"))), u"\u0080z");
    EXPECT_EQ(Units(CvxString("abcdef", 3)), u"abc");
    EXPECT_EQ(Units(CvxString(reinterpret_cast<const unsigned char*>("\xe9\xe8"), 2)), u"\u00e9\u00e8");
    EXPECT_EQ(Units(CvxString("ab\0cd", 5)), u"ab"); // the bytes end at a NUL
    EXPECT_EQ(CvxString("abc", 0).String(), nullptr);
    EXPECT_EQ(CvxString("abc", -4).String(), nullptr);
    EXPECT_EQ(CvxString(static_cast<const char*>(nullptr), 5).String(), nullptr);
    EXPECT_EQ(Units(CvxString::FromLatin1(std::string("a\0\xe9", 3))), (std::u16string{u'a', 0, 0xe9}));
}

TEST(UStringEightBit, NewCopies)
{
    const struct
    {
        CvxConstantString in;
        const char* pszOut; // null: no copy
    } cases[] = {
        {CvxConstantString(), nullptr},          {CvxConstantString(u"", 0), nullptr},
        {CvxConstantString(u"abc"), "abc"},      {CvxConstantString(u"a\u20acb\u00ff"), "a?b\xff"},
        {CvxConstantString(u"abcdef", 2), "ab"},
    };
    for (const auto& c : cases)
    {
        char* p = c.in.ANSI();
        if (c.pszOut == nullptr)
        {
            EXPECT_EQ(p, nullptr);
        }
        else
        {
            ASSERT_NE(p, nullptr);
            EXPECT_STREQ(p, c.pszOut);
        }
        delete[] p;
    }
    EXPECT_EQ(CvxString(u"a\u0100\u00e9").Latin1(), "a?\xe9");
    EXPECT_EQ(Make({u'a', 0, u'b'}).Latin1(), std::string("a\0b", 3));
}

TEST(UStringEightBit, IntoABufferStaysWithinItsSize)
{
    const struct
    {
        const char16_t* pText;
        int32_t cSize;
        bool bResult;
        const char* pExpected; // the whole 8-byte buffer afterwards, which started as "ZZZZZZZZ"
    } cases[] = {
        {u"abcdef", 4, true, "abc\0ZZZZ"}, {u"abcdef", 7, true, "abcdef\0Z"},
        {u"abcdef", 6, true, "abcde\0ZZ"}, {u"ab", 8, true, "ab\0ZZZZ\0"},
        {u"ab", 1, true, "\0ZZZZZZZ"},     {u"a\u20ac", 4, true, "a?\0\0ZZZZ"},
        {u"", 4, false, "\0ZZZZZZZ"},      {nullptr, 4, false, "\0ZZZZZZZ"},
        {u"abc", 0, false, "ZZZZZZZZ"},    {u"abc", -3, false, "ZZZZZZZZ"},
    };
    for (const auto& c : cases)
    {
        char acBuffer[8];
        std::memset(acBuffer, 'Z', sizeof acBuffer);
        const char* p = CvxConstantString(c.pText).ANSI(acBuffer, c.cSize);
        EXPECT_EQ(p, c.bResult ? acBuffer : nullptr) << c.cSize;
        EXPECT_EQ(std::string(acBuffer, 8), std::string(c.pExpected, 8)) << c.cSize;
    }
    EXPECT_EQ(CvxString(u"abc").ANSI(nullptr, 4), nullptr);
}

TEST(UStringEightBit, StreamOutputEndsAtTheNul)
{
    const struct
    {
        CvxConstantString in;
        std::string out;
    } cases[] = {
        {CvxConstantString(), ""},
        {CvxConstantString(u"abc"), "abc"},
        {CvxConstantString(u"ab\0cd", 5), "ab"},
        {CvxConstantString(u"a\u20ac\u00ff\u0100"), "a.\xff."},
        {CvxConstantString(u"abcdef", 3), "abc"},
    };
    for (const auto& c : cases)
    {
        std::ostringstream os;
        os << c.in;
        EXPECT_EQ(os.str(), c.out);
    }
}

TEST(UStringEightBit, Utf8RoundTrip)
{
    const std::u16string texts[] = {
        u"",
        u"plain",
        u"\u00e9t\u00e9",
        u"\u20ac100",
        u"\U0001F600 and \U0010FFFF",
        u"\u007f\u0080\u07ff\u0800\uffff",
        u"mix\U00010000\u00e9\U0001F4A9",
    };
    for (const auto& text : texts)
    {
        const std::string utf8 = Make(text).UTF8();
        EXPECT_EQ(Units(CvxString::FromUTF8(utf8)), text);
    }
    EXPECT_EQ(Make(u"\U0001F600").UTF8(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Make(u"\u00e9\u20ac").UTF8(), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(Make(u"a\U0001F600b").Length(), 4);
}

TEST(UStringEightBit, Utf8BadInputBecomesReplacements)
{
    const struct
    {
        std::string in;
        std::u16string out;
    } decode[] = {
        {"\xff", u"\ufffd"},
        {"a\x80z", u"a\ufffdz"},
        {"\xc0\xaf", u"\ufffd\ufffd"},                     // overlong
        {"\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},           // overlong
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},           // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"}, // above U+10FFFF
        {"\xe2\x82", u"\ufffd"},                           // cut short at the end
        {"\xe2\x82z", u"\ufffdz"},
        {"\xf0\x9f\x98", u"\ufffd"},
        {"\xf0\x9f\x98\x80\xf0", u"\U0001F600\ufffd"},
    };
    for (const auto& c : decode)
    {
        EXPECT_EQ(Units(CvxString::FromUTF8(c.in)), c.out);
    }
    const struct
    {
        std::u16string in;
        std::string out;
    } encode[] = {
        {{0xD800}, "\xEF\xBF\xBD"},
        {{0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {{0xD83D, u'x'}, "\xEF\xBF\xBDx"},
    };
    for (const auto& c : encode)
    {
        EXPECT_EQ(Make(c.in).UTF8(), c.out);
    }
}

// -----------------------------------------------------------------------------------------------------------
// Numbers

TEST(UStringNumbers, DecimalIntegers)
{
    const struct
    {
        const char16_t* pText;
        int32_t iValue;
    } cases[] = {
        {nullptr, 0},
        {u"", 0},
        {u"123", 123},
        {u"  -45x", -45},
        {u"+7", 7},
        {u"\t\n\v\f\r 12", 12},
        {u"1 2", 1},
        {u"0x10", 0},
        {u"abc", 0},
        {u"-", 0},
        {u"2147483647", 2147483647},
        {u"2147483648", std::numeric_limits<int32_t>::max()},
        {u"99999999999999999999", std::numeric_limits<int32_t>::max()},
        {u"-2147483648", std::numeric_limits<int32_t>::min()},
        {u"-2147483649", std::numeric_limits<int32_t>::min()},
        {u"007", 7},
        {u"\uff11", 0}, // only ASCII digits
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CvxConstantString(c.pText).ToDecInt(), c.iValue);
    }
    EXPECT_EQ(CvxConstantString(u"12345", 2).ToDecInt(), 12);
}

TEST(UStringNumbers, HexIntegers)
{
    const struct
    {
        const char16_t* pText;
        uint32_t uValue;
    } cases[] = {
        {nullptr, 0},
        {u"ff", 0xff},
        {u"0x1A", 0x1a},
        {u"0X1a", 0x1a},
        {u"  DEADbeef!", 0xdeadbeef},
        {u"-1", 0xffffffff},
        {u"-0x10", 0xfffffff0},
        {u"FFFFFFFF", 0xffffffff},
        {u"100000000", 0xffffffff},
        {u"-100000000", 0xffffffff},
        {u"0xg", 0},
        {u"0x", 0},
        {u"g", 0},
        {u"00000000000000000012", 0x12},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CvxConstantString(c.pText).ToHexInt(), c.uValue);
    }
}

TEST(UStringNumbers, Reals)
{
    const struct
    {
        const char16_t* pText;
        double dValue;
    } cases[] = {
        {nullptr, 0},
        {u"", 0},
        {u"1.5", 1.5},
        {u"  -2.5e3x", -2500},
        {u".5", 0.5},
        {u"1,5", 1},
        {u"1e+006", 1e6},
        {u"1.23457e+006", 1.23457e6},
        {u"0x1p4", 16},
        {u"abc", 0},
        {u"1.5\u00e9", 1.5},
        {u"0.1", 0.1},
        {u"1e400", HUGE_VAL},
        {u"-inf", -HUGE_VAL},
        {u"4.9406564584124654e-324", 4.9406564584124654e-324},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CvxConstantString(c.pText).ToDouble(), c.dValue)
            << (c.pText ? Make(c.pText).Latin1() : "null");
    }
    EXPECT_TRUE(std::isnan(CvxConstantString(u"nan").ToDouble()));
    EXPECT_EQ(CvxConstantString(u"0.1").ToFloat(), 0.1f);
    EXPECT_EQ(CvxConstantString(u"1e39").ToFloat(), HUGE_VALF);
    EXPECT_EQ(CvxConstantString(u"2.5e7", 3).ToDouble(), 2.5);
}

TEST(UStringNumbers, IndependentOfTheProcessLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* pszLocale = nullptr;
    for (const char* psz : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
    {
        if (std::setlocale(LC_ALL, psz) != nullptr)
        {
            pszLocale = psz;
            break;
        }
    }
    if (pszLocale == nullptr)
    {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    EXPECT_EQ(CvxConstantString(u"1.5").ToDouble(), 1.5);
    EXPECT_EQ(CvxConstantString(u"1,5").ToDouble(), 1.0);
    EXPECT_EQ(CvxConstantString(u"2.25").ToFloat(), 2.25f);
    EXPECT_EQ(CvxConstantString(u" -12").ToDecInt(), -12);
    EXPECT_EQ(CvxConstantString(u"0x1f").ToHexInt(), 0x1fu);
    EXPECT_EQ(Units(CvxString(1.5)), u"1.5");
    EXPECT_EQ(Units(CvxString(1234567.0)), u"1.23457e+006");
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(UStringNumbers, Printing)
{
    const struct
    {
        CvxString s;
        const char16_t* pExpected;
    } cases[] = {
        {CvxString(255, evxBaseHex), u"ff"},
        {CvxString(-1, evxBaseHex), u"ffffffff"},
        {CvxString(8, evxBaseOctal), u"10"},
        {CvxString(-1, evxBaseOctal), u"37777777777"},
        {CvxString(-42, evxBaseDecimal), u"-42"},
        {CvxString(42, static_cast<EvxBase>(2)), u"42"},
        {CvxString(std::numeric_limits<int32_t>::min(), evxBaseDecimal), u"-2147483648"},
        {CvxString(0, evxBaseHex), u"0"},
        {CvxString(1e6), u"1e+006"},
        {CvxString(0.1f), u"0.1"},
        {CvxString(1234567.0), u"1.23457e+006"},
        {CvxString(-0.00001), u"-1e-005"},
        {CvxString(3.0f), u"3"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Units(c.s), c.pExpected);
    }
}

TEST(UStringConcatenation, PlusMakesANewString)
{
    EXPECT_EQ(Units(CvxConstantString(u"ab") + CvxString(u"cd")), u"abcd");
    EXPECT_EQ(Units(CvxString() + CvxConstantString(u"cd")), u"cd");
    EXPECT_EQ((CvxString(u"ab") + CvxConstantString()).Hash(), CvxString(u"ab").Hash());
    EXPECT_EQ((CvxString() + CvxString()).String(), nullptr);
}

// -----------------------------------------------------------------------------------------------------------
// TvxC character functions

TEST(UStringCharacters, CaseAndSpace)
{
    const struct
    {
        char16_t c, upper, lower;
    } cases[] = {{u'a', u'A', u'a'}, {u'z', u'Z', u'z'}, {u'A', u'A', u'a'}, {u'Z', u'Z', u'z'},
                 {u'@', u'@', u'@'}, {u'[', u'[', u'['}, {u'`', u'`', u'`'}, {u'{', u'{', u'{'},
                 {0xe9, 0xe9, 0xe9}, {0xc9, 0xc9, 0xc9}, {0, 0, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(TvxCToUpper(c.c), c.upper) << int(c.c);
        EXPECT_EQ(TvxCToLower(c.c), c.lower) << int(c.c);
    }
    for (char16_t c : {0, 9, 10, 13, 32})
    {
        EXPECT_TRUE(TvxCIsSpace(c)) << int(c);
    }
    for (char16_t c : {11, 12, 1, 0xa0, 0x3000, 0x61})
    {
        EXPECT_FALSE(TvxCIsSpace(c)) << int(c);
    }
}

TEST(UStringCharacters, CopyAndConcatenate)
{
    char16_t acBuffer[16];
    EXPECT_EQ(TvxCLen(u"abc"), 3);
    EXPECT_EQ(TvxCLen(u""), 0);
    EXPECT_EQ(TvxCCpy(acBuffer, u"abc"), acBuffer);
    EXPECT_EQ(std::u16string(acBuffer), u"abc");

    char16_t* pJoin = TvxCCat(acBuffer, u"de");
    EXPECT_EQ(pJoin, acBuffer + 3);
    EXPECT_EQ(std::u16string(acBuffer), u"abcde");

    const struct
    {
        int32_t n;
        std::u16string after; // all 6 characters of a buffer that started as "ZZZZZZ"
    } copies[] = {
        {0, u"ZZZZZZ"}, {-1, u"ZZZZZZ"}, {2, u"abZZZZ"}, {3, u"abcZZZ"}, {5, std::u16string(u"abc\0ZZ", 6)}};
    for (const auto& c : copies)
    {
        char16_t acSix[6];
        std::fill(acSix, acSix + 6, u'Z');
        EXPECT_EQ(TvxCNCpy(acSix, u"abc", c.n), acSix);
        EXPECT_EQ(std::u16string(acSix, 6), c.after) << c.n;
    }
}

TEST(UStringCharacters, Comparisons)
{
    EXPECT_EQ(TvxCCmp(u"abc", u"abc"), 0);
    EXPECT_EQ(TvxCCmp(u"abc", u"abd"), -1);
    EXPECT_EQ(TvxCCmp(u"abd", u"abc"), 1);
    EXPECT_EQ(TvxCCmp(u"ab", u"abc"), -u'c');
    EXPECT_EQ(TvxCCmp(u"\uffff", u"a"), 0xffff - u'a');
    EXPECT_EQ(TvxCNCmp(u"abcx", u"abcy", 3), 0);
    EXPECT_EQ(TvxCNCmp(u"abcx", u"abcy", 4), -1);
    EXPECT_EQ(TvxCNCmp(u"x", u"y", 0), 0);
    EXPECT_EQ(TvxCNCmp(u"x", u"y", -5), 0);
    EXPECT_EQ(TvxCNCmp(u"ab", u"ab", 10), 0);
    EXPECT_EQ(TvxCNICmp(u"ABC", u"abc", 3), 0);
    EXPECT_EQ(TvxCNICmp(u"abc", u"ABD", 3), -1);
    EXPECT_EQ(TvxCNICmp(u"[", u"{", 1), u'[' - u'{');
    EXPECT_NE(TvxCNICmp(u"\u00e9", u"\u00c9", 1), 0);
}

TEST(UStringCharacters, Searches)
{
    const char16_t* s = u"abcabc";
    EXPECT_EQ(TvxCStr(s, u"bc"), s + 1);
    EXPECT_EQ(TvxCStr(s, u""), s);
    EXPECT_EQ(TvxCStr(s, u"cb"), nullptr);
    EXPECT_EQ(TvxCRStr(s, u"bc"), s + 4);
    EXPECT_EQ(TvxCRStr(s, u""), s + 6);
    EXPECT_EQ(TvxCRStr(s, u"abcabcx"), nullptr);
    EXPECT_EQ(TvxCChr(s, u'c'), s + 2);
    EXPECT_EQ(TvxCChr(s, 0), s + 6);
    EXPECT_EQ(TvxCChr(s, u'x'), nullptr);
    EXPECT_EQ(TvxCRChr(s, u'a'), s + 3);
    EXPECT_EQ(TvxCRChr(s, 0), nullptr);
    EXPECT_EQ(TvxCRChr(u"", u'a'), nullptr);
    EXPECT_EQ(TvxCPBrk(s, u"xc"), s + 2);
    EXPECT_EQ(TvxCPBrk(s, u"xy"), nullptr);
    EXPECT_EQ(TvxCPBrk(s, u""), nullptr);
    EXPECT_EQ(TvxCCSpn(s, u"c"), 2);
    EXPECT_EQ(TvxCCSpn(s, u"x"), 6);
    EXPECT_EQ(TvxCCSpn(s, u"a"), 0);
    EXPECT_EQ(TvxCRCSpn(u"abcd", u"b"), 2);
    EXPECT_EQ(TvxCRCSpn(s, u"x"), 6);
    EXPECT_EQ(TvxCRCSpn(s, u"c"), 0);
}
