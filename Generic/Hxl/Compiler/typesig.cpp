// CvxTypeSig: flags, element scanning, sizes, message text and acceptance scores of type signatures.
#include "Hxl/Compiler/typesig.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace Quillomere
{

namespace
{

// A set of ASCII characters as a mask of their codes, made at compile time: the flags of every signature
// are worked out from such sets.
struct SvxCharSet
{
    // The character with code c has its bit in word c >> 6 at position c & 63: "i" is 105, so word
    // 1, bit 41.
    uint64_t auBits[2];
};

// The scan ends at the terminator, so code 0 is in no set. At() gives 0 outside the text, and
// tests of such a position therefore come out false without a bounds check of their own.
constexpr SvxCharSet CharSet(const char* pszSet)
{
    SvxCharSet set{{0, 0}};
    for (; *pszSet != 0; ++pszSet)
        set.auBits[static_cast<unsigned char>(*pszSet) >> 6 & 1] |= uint64_t{1} << (*pszSet & 63);
    return set;
}

bool IsOneOf(char16_t c, const SvxCharSet& set)
{
    // The range test must come first: a code of 128 or more would index past the two words.
    return c < 128 && (set.auBits[c >> 6] >> (c & 63) & 1) != 0;
}

// Tested by SetFlags on the character after one read prefix. Strings count as objects here, while
// entities, attributes and worlds do not.
constexpr SvxCharSet kObjectLetters = CharSet("!#[GJMSXOgjmsxo");
// Mostly the upper-case letters, but "k" and "y" are constant in lower case too.
constexpr SvxCharSet kConstantLetters = CharSet("CDEFGIJKMOSTWXYZky");
// The prefixes SetCase steps over. "~" is among them although IsReadPrefix does not count it.
constexpr SvxCharSet kCasePrefixes = CharSet("&@%~");
constexpr SvxCharSet kNumberLetters = CharSet("cCdDfFiI");

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsLower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

char16_t ToUpper(char16_t c)
{
    return IsLower(c) ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

char16_t ToLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The letters whose element runs past them (SkipTypeSig): a function, an array's dimension, a struct, an
// object type; every other letter and prefix is one character.
bool StartsCompound(char16_t c)
{
    // NextListType relies on this to jump over nested lists, so a new letter whose element can
    // hold a comma or a closing bracket must be added both here and in SkipTypeSig.
    return c == u'(' || c == u'[' || c == u'{' || c == u'o' || c == u'O';
}

bool IsReadPrefix(char16_t c)
{
    // Besides marking prefixes for the flags and sizes, this decides which prefixes AcceptScore
    // may drop from an offered value at a cost of 100.
    return c == u'&' || c == u'@' || c == u'%';
}

// A sum of scores that stays at "refused" once it gets there.
int32_t AddScore(int32_t s, int32_t t)
{
    // Added in 64 bits so that no pair of scores can overflow before the clamp: kRefused plus 100
    // gives kRefused again.
    const int64_t sum = int64_t(s) + int64_t(t);
    return sum >= CvxTypeSig::kRefused ? CvxTypeSig::kRefused : static_cast<int32_t>(sum);
}

// The base letters: their message text, size and alignment.
struct SvxBaseLetter
{
    char16_t cLetter;
    // Null where DeclStyle builds the text itself. A text with a leading space is a suffix, since
    // the elements after it are printed before it.
    const char16_t* pszText;
    int32_t cBytes;
    // At least 1 in each row, because SizeAt divides by it when it rounds offsets up.
    int32_t iAlignment;
};

constexpr SvxBaseLetter kBaseLetters[] = {
    {u'c', u"char", 2, 2},
    {u'C', u"const char", 2, 2},
    {u'i', u"int", 4, 4},
    {u'I', u"const int", 4, 4},
    {u'f', u"float", 4, 4},
    {u'F', u"const float", 4, 4},
    {u'd', u"double", 8, 8},
    {u'D', u"const double", 8, 8},
    {u's', u"string", 4, 4},
    {u'S', u"const string", 4, 4},
    {u'e', u"entity", 8, 4},
    {u'E', u"const entity", 8, 4},
    {u't', u"attribute", 8, 4},
    {u'T', u"const attribute", 8, 4},
    {u'w', u"world", 4, 4},
    {u'W', u"const world", 4, 4},
    {u'g', u"color", 4, 4},
    {u'G', u"const color", 4, 4},
    {u'j', u"vector", 4, 4},
    {u'J', u"const vector", 4, 4},
    {u'm', u"matrix", 4, 4},
    {u'M', u"const matrix", 4, 4},
    {u'x', u"vector2d", 4, 4},
    {u'X', u"const vector2d", 4, 4},
    {u'k', u"component", 4, 4},
    {u'K', u"component-type", 0, 1},
    {u'Y', u"attribute-type", 0, 1},
    {u'y', u"interface-type", 0, 1},
    {u'v', u"void", 0, 1},
    {u'Z', u"", 0, 1},
    {u'o', nullptr, 4, 4},
    {u'O', nullptr, 4, 4},
    {u'[', nullptr, 4, 4},
    {u'!', u"[...]", 4, 4},
    {u'#', u"<object>", 4, 4},
    {u'~', u" property", 4, 4},
    {u'*', u"<any type>", 0, 1},
    {u'?', u"<non object>", 0, 1},
    {u'@', u" attribute-property", 0, 1},
    {u'%', u" component-property", 0, 1},
    {u'(', u"()", 0, 1},
};

// For each ASCII code, the place of its letter in the table above (the first, should one repeat), or -1: the
// sizes of every node's type are read through it.
constexpr std::array<int8_t, 128> BaseLetterPlaces()
{
    std::array<int8_t, 128> aiPlaces{};
    aiPlaces.fill(-1);
    // Runs from the last row to the first, so the earliest row of a repeated letter is written
    // last and wins.
    for (size_t i = std::size(kBaseLetters); i-- > 0;)
        if (kBaseLetters[i].cLetter < aiPlaces.size())
            aiPlaces[kBaseLetters[i].cLetter] = static_cast<int8_t>(i);
    return aiPlaces;
}

constexpr std::array<int8_t, 128> kBaseLetterPlaces = BaseLetterPlaces();
// Places are stored as int8_t with -1 for "none", so a row index must not go above 127.
static_assert(std::size(kBaseLetters) <= 127);

const SvxBaseLetter* FindBaseLetter(char16_t c)
{
    if (c >= kBaseLetterPlaces.size() || kBaseLetterPlaces[c] < 0)
        return nullptr;
    return &kBaseLetters[kBaseLetterPlaces[c]];
}

// By the parameter's letter: what each offered letter costs (absent: refused).
struct SvxNumberScore
{
    char16_t cParameter;
    // The 1000000 entries are well below kRefused: Accepts still says yes to a float offered for
    // an int, but such a match loses to nearly any other and is far over the limit of 100 in
    // Clashes.
    int32_t iChar, iInt, iFloat, iDouble;
};

constexpr SvxNumberScore kNumberScores[] = {
    {u'c', 0, 100, 1000000, 1000000},
    {u'i', 100, 0, 1000000, 1000000},
    {u'f', 200, 100, 0, 1000000},
    {u'd', 200, 100, 100, 0},
};

} // namespace

// Assign expects a signature without storage, hence the null text first. The flags are read from
// the stored text, so they come last.
CvxTypeSig::CvxTypeSig(const CvxConstantString& strText) : m_text(nullptr, 0), m_pHeap(nullptr)
{
    Assign(strText.String(), strText.Length());
    SetFlags();
}

CvxTypeSig& CvxTypeSig::operator=(const CvxTypeSig& sig)
{
    // If the copy's allocation throws, this signature has not been touched yet and keeps its old
    // text.
    if (this != &sig)
    {
        // Copied first: the text may lie in this signature's own storage no longer once released.
        CvxTypeSig copy(sig);
        *this = std::move(copy);
    }
    return *this;
}

void CvxTypeSig::Assign(const char16_t* pText, int32_t cLength)
{
    if (pText == nullptr || cLength <= 0)
        return;
    char16_t* pStorage = m_achInline;
    // The inline characters and the buffer pointer share one union, so exactly one of them is in
    // use, and where m_text points tells which. "(i,i)i" with 6 characters stays inline; 12
    // characters get a buffer of 13.
    if (cLength > kInlineChars)
    {
        m_pHeap = new char16_t[static_cast<size_t>(cLength) + 1];
        pStorage = m_pHeap;
        std::memcpy(pStorage, pText, static_cast<size_t>(cLength) * sizeof(char16_t));
    }
    else
    {
        // A few characters, copied in place: the call of a general copy costs more than they do.
        for (int32_t i = 0; i < cLength; ++i)
            pStorage[i] = pText[i];
    }
    // There is room in both cases: the inline array has kInlineChars + 1 slots and the buffer was
    // made one longer than the text.
    pStorage[cLength] = 0;
    m_text.Set(pStorage, cLength);
}

void CvxTypeSig::SetFlags()
{
    m_fIsEmpty = m_text.Length() == 0;
    // One prefix is stepped over, so "&s" is as much an object as "s"; after "&&" the kind flags
    // see the second "&" and stay off.
    int32_t q = IsReadPrefix(At(0)) ? 1 : 0;
    const char16_t c = At(q);
    m_fIsEntity = c == u'E' || c == u'e';
    m_fIsAttribute = c == u'T' || c == u't';
    m_fIsUser = c == u'O' || c == u'o';
    m_fIsObject = IsOneOf(c, kObjectLetters);
    m_fIsBasic = 0;
    // A fixed array is as constant as its element: followed through nested arrays without recursion, each
    // step looking at the element's text as Dereference would give it ("&" and the rest).
    bool fPrefixed = q == 1;
    // Ends because SkipTypeSig moves at least one position on, and past the end At gives 0, which
    // is no constant letter. "[10C" goes from position 0 to 3, finds "C" and is constant; "[10c"
    // is not.
    for (;;)
    {
        const char16_t e = At(q);
        if (e == u'[')
        {
            q = SkipTypeSig(q);
            fPrefixed = true;
            continue;
        }
        if (fPrefixed && (e == u'@' || e == u'%'))
            m_fIsConstant = 1;
        else if (fPrefixed && e == u'&')
        {
            // "&&...": the examined character is the second "&", which makes nothing constant.
            m_fIsConstant = 0;
        }
        else
            m_fIsConstant = IsOneOf(e, kConstantLetters);
        break;
    }
}

// The result is greater than iPos in each case, which the loops in SetFlags, NextListType and
// DeclStyle need in order to end. It may be one past the text's length, so callers check before
// using it as an index.
int32_t CvxTypeSig::SkipTypeSig(int32_t iPos) const
{
    const int32_t cLength = m_text.Length();
    if (iPos >= cLength)
        return iPos + 1;
    const char16_t c = At(iPos);
    char16_t cOpen = 0, cClose = 0;
    int32_t i = iPos + 1;
    if (c == u'(')
    {
        cOpen = u'(';
        cClose = u')';
    }
    else if (c == u'[')
    {
        // Only the bracket and its digits form the element; the type the array holds is the next
        // one. From position 0 of "[10C" the answer is 3.
        while (i < cLength && IsDigit(At(i)))
            ++i;
        return i;
    }
    else if (c == u'o' || c == u'O')
    {
        // A user object runs to the "*" of "o*" or to the brace that closes its member list; with
        // neither, it takes the rest of the text.
        while (i < cLength && At(i) != u'*' && At(i) != u'{')
            ++i;
        if (i >= cLength)
            return cLength;
        if (At(i) == u'*')
            return i + 1;
        cOpen = u'{';
        cClose = u'}';
        ++i;
    }
    else if (c == u'{')
    {
        cOpen = u'{';
        cClose = u'}';
    }
    else
        return iPos + 1;
    // Starts at 1 for the bracket already passed and counts only that kind of bracket. In
    // "(i,(c)i)i" the depth goes to 2 at position 3, back to 1 at 5 and to 0 at 7, so the answer
    // is 8.
    int32_t iDepth = 1;
    for (; i < cLength; ++i)
    {
        if (At(i) == cOpen)
            ++iDepth;
        else if (At(i) == cClose && --iDepth == 0)
            return i + 1;
    }
    return cLength;
}

CvxTypeSig CvxTypeSig::Tail(int32_t iPos) const
{
    // Also covers a start beyond the end, which SkipTypeSig can return.
    if (iPos >= m_text.Length())
        return CvxTypeSig();
    return CvxTypeSig(CvxConstantString(m_text.String() + iPos, m_text.Length() - iPos));
}

// Without digits the result is 0 and *piEnd equals iPos. As iPos is passed by value, piEnd may
// point at the caller's own position variable, as AcceptScore does with k.
int32_t CvxTypeSig::ReadNumber(int32_t iPos, int32_t* piEnd) const
{
    int32_t n = 0;
    while (IsDigit(At(iPos)))
    {
        // Saturates instead of overflowing: once n is above 214748363, another digit makes it
        // INT32_MAX, where it stays. The remaining digits are still consumed, so the end position
        // is right.
        n = n > (INT32_MAX - 9) / 10 ? INT32_MAX : n * 10 + (At(iPos) - u'0');
        ++iPos;
    }
    *piEnd = iPos;
    return n;
}

CvxTypeSig CvxTypeSig::ReturnType() const&
{
    // "(i,i)i" has its closing parenthesis at 4, so SkipTypeSig gives 5 and the tail is "i".
    if (!IsFunction())
        return *this;
    return Tail(SkipTypeSig(0));
}

CvxTypeSig CvxTypeSig::ReturnType() &&
{
    if (!IsFunction())
        return std::move(*this);
    return Tail(SkipTypeSig(0));
}

// Continues from m_iCursor, which belongs to the signature, so one signature can serve one walk at
// a time; SizeAt and Clashes walk copies. In "({i,f},c)v" the first argument starts at 1, the
// struct is jumped to 6, and "{i,f}" comes back with the cursor at 7.
CvxTypeSig CvxTypeSig::NextListType(char16_t cClose)
{
    const int32_t cLength = m_text.Length();
    const int32_t iStart = m_iCursor;
    int32_t i = iStart;
    while (i < cLength && At(i) != u',' && At(i) != cClose)
        i = StartsCompound(At(i)) ? SkipTypeSig(i) : i + 1;
    // No separator was found. Parking the cursor at the end makes further calls give empty
    // signatures too, which Clashes needs when it goes on asking the shorter of two lists.
    if (i >= cLength)
    {
        m_iCursor = cLength;
        return CvxTypeSig();
    }
    m_iCursor = i + 1;
    // An empty element looks the same as the end of the list: "()v" yields an empty signature at
    // the first call.
    if (i == iStart)
        return CvxTypeSig();
    return CvxTypeSig(CvxConstantString(m_text.String() + iStart, i - iStart));
}

CvxTypeSig CvxTypeSig::FirstArgType(int32_t iPos)
{
    // When no list opens here the cursor is left as it was, so a following NextArgType would
    // continue an earlier walk.
    if (At(iPos) != u'(')
        return CvxTypeSig();
    m_iCursor = iPos + 1;
    return NextArgType();
}

CvxTypeSig CvxTypeSig::NextArgType()
{
    return NextListType(u')');
}

CvxTypeSig CvxTypeSig::FirstMemberType(int32_t iPos)
{
    if (At(iPos) != u'{')
        return CvxTypeSig();
    m_iCursor = iPos + 1;
    return NextMemberType();
}

CvxTypeSig CvxTypeSig::NextMemberType()
{
    return NextListType(u'}');
}

CvxString CvxTypeSig::TypeName() const
{
    // One prefix is allowed, so "&oName{i}" gives "Name" just as "oName{i}" does.
    const int32_t p = IsReadPrefix(At(0)) ? 1 : 0;
    CvxString strName;
    if (At(p) != u'o' && At(p) != u'O')
        return strName;
    for (int32_t i = p + 1; i < m_text.Length() && At(i) != u'{'; ++i)
        strName.Append(At(i));
    return strName;
}

CvxString CvxTypeSig::DeclStyle() const
{
    CvxString strText;
    const int32_t cLength = m_text.Length();
    for (int32_t i = 0; i < cLength;)
    {
        const int32_t iNext = SkipTypeSig(i);
        const char16_t c = At(i);
        // Stays empty for an element without a row in the table, such as "&", so "&i" prints as
        // "int".
        CvxString strElement;
        if (c == u'[')
        {
            strElement = CvxString(u"[");
            // Without digits the range would be inverted, so "[C" prints plain brackets.
            if (iNext > i + 1)
                strElement += CvxString(m_text, i + 1, iNext - 1);
            strElement.Append(u']');
        }
        else if (c == u'o' || c == u'O')
        {
            if (c == u'O')
                strElement = CvxString(u"const ");
            int32_t j = i + 1;
            while (j < iNext && At(j) != u'{' && At(j) != u'*')
                ++j;
            strElement += j > i + 1 ? CvxString(m_text, i + 1, j - 1) : CvxString(u"<unnamed object>");
        }
        else if (const SvxBaseLetter* pLetter = FindBaseLetter(c); pLetter != nullptr && pLetter->pszText)
            strElement = CvxString(pLetter->pszText);
        // Each element goes in front of those before it, turning the signature's order into
        // reading order: "[10C" gives "[10]" and then "const char[10]".
        strText = strElement + strText;
        i = iNext;
    }
    return cLength == 0 ? CvxString(u"void") : strText;
}

int32_t CvxTypeSig::SizeAt(int32_t iStart, int32_t* piAlignment) const
{
    int32_t iAlignment = 1;
    int32_t cBytes = 0;
    int32_t p = iStart;
    // Steps over all leading prefixes, so this is the size of the value behind them: "&d" gives 8
    // here but 4 from RefSizeAt.
    while (IsReadPrefix(At(p)))
        ++p;
    const char16_t c = At(p);
    if (c == u'{')
    {
        // Walking the members moves the cursor, which a const method cannot do on itself. The copy
        // has the same text, so p is valid in it.
        CvxTypeSig list(*this);
        for (CvxTypeSig member = list.FirstMemberType(p); !member.IsEmpty(); member = list.NextMemberType())
        {
            int32_t iMemberAlignment = 1;
            const int32_t cMember = member.Size(&iMemberAlignment);
            iMemberAlignment = std::max(iMemberAlignment, 1);
            // The offset is rounded up to the member's alignment before its size is added. For
            // "{c,d,i}": c ends at 2, d starts at 8 and ends at 16, i ends at 20.
            cBytes = (cBytes + iMemberAlignment - 1) / iMemberAlignment * iMemberAlignment + cMember;
            iAlignment = std::max(iAlignment, iMemberAlignment);
        }
        // Pads the end to the strictest member alignment, so structs laid end to end stay aligned:
        // the 20 bytes of "{c,d,i}" become 24.
        cBytes = (cBytes + iAlignment - 1) / iAlignment * iAlignment;
    }
    else if (c == u'!' || c == u'#')
    {
        // Both characters sort below "A" and would miss the table lookup in the next branch.
        cBytes = 4;
        iAlignment = 4;
    }
    else if (c >= u'A')
    {
        // A fixed array is 4 bytes whatever its count or element. Characters below "A", and the 0
        // at the end of the text, keep size 0 and alignment 1.
        if (const SvxBaseLetter* pLetter = FindBaseLetter(c))
        {
            cBytes = pLetter->cBytes;
            iAlignment = pLetter->iAlignment;
        }
    }
    if (piAlignment != nullptr)
        *piAlignment = iAlignment;
    return cBytes;
}

int32_t CvxTypeSig::RefSizeAt(int32_t iStart, int32_t* piAlignment) const
{
    const char16_t c = At(iStart);
    // The prefix alone settles the size, whatever type follows it; without one the value itself is
    // passed and SizeAt answers.
    const int32_t cBytes = c == u'%' ? 8 : c == u'&' ? 4 : c == u'@' ? 12 : -1;
    if (cBytes < 0)
        return SizeAt(iStart, piAlignment);
    if (piAlignment != nullptr)
        *piAlignment = 4;
    return cBytes;
}

int32_t CvxTypeSig::cElements() const
{
    // Only "&" is stepped over, so an array behind "@" or "%" gives -1.
    const int32_t p = At(0) == u'&' ? 1 : 0;
    if (At(p) != u'[')
        return -1;
    int32_t iEnd = 0;
    return ReadNumber(p + 1, &iEnd);
}

void CvxTypeSig::SetCase(char16_t (*pfnCase)(char16_t))
{
    const int32_t p = IsOneOf(At(0), kCasePrefixes) ? 1 : 0;
    // Leaves an empty text, or one that is just a prefix, alone; an empty text may have no storage
    // to write to.
    if (p >= m_text.Length())
        return;
    // The storage is this signature's own; the view is made again so that its cached hash goes.
    char16_t* pText = const_cast<char16_t*>(m_text.String());
    // Characters that are not letters come back unchanged, so "[10c" stays as it is: the element's
    // letter is not reached.
    pText[p] = pfnCase(pText[p]);
    m_text.Set(pText, m_text.Length());
}

void CvxTypeSig::MakeConst()
{
    SetCase(&ToUpper);
}

void CvxTypeSig::MakeMutable()
{
    SetCase(&ToLower);
}

CvxTypeSig CvxTypeSig::Dereference() const
{
    // Steps over an optional "&" and then one element: "&[10C" gives 4, and the result is "&C";
    // "@i" gives 1 and "&i".
    const int32_t p = SkipTypeSig(At(0) == u'&' ? 1 : 0);
    if (IsFunction())
        return Tail(p);
    // "&" and the rest, put together in place: a short one needs no buffer on the way.
    const int32_t cRest = p < m_text.Length() ? m_text.Length() - p : 0;
    CvxTypeSig sig;
    // Strictly less, because the "&" takes one of the inline characters: a rest of 10 fills all 11
    // and leaves the last slot for the terminator.
    if (cRest < kInlineChars)
    {
        sig.m_achInline[0] = u'&';
        if (cRest > 0)
            std::memcpy(sig.m_achInline + 1, m_text.String() + p,
                        static_cast<size_t>(cRest) * sizeof(char16_t));
        sig.m_achInline[cRest + 1] = 0;
        sig.m_text.Set(sig.m_achInline, cRest + 1);
    }
    else
        sig.Assign((CvxString(u"&") + CvxConstantString(m_text.String() + p, cRest)).String(), cRest + 1);
    // The text was put in without the constructor, so until this call the signature still claims
    // to be empty.
    sig.SetFlags();
    return sig;
}

int32_t CvxTypeSig::AcceptScore(const CvxTypeSig& offered) const
{
    const CvxTypeSig& A = offered;
    if (IsEmpty() || A.IsEmpty())
        return kRefused;
    // A lone wildcard is settled at once. Its score is far above the usual conversions of 100 to
    // 300, so a concrete type scores better, yet below the 1000000 of a costly number conversion.
    switch (At(0))
    {
    case u'*':
        return 20000;
    case u'#':
        return A.IsObject() ? 10000 : kRefused;
    case u'?':
        return A.IsObject() ? kRefused : 10000;
    default:
        break;
    }
    int32_t s = 0;
    // i walks this text and j the offered one; they drift apart when an offered prefix is dropped
    // or a character array is taken as a string.
    for (int32_t i = 0, j = 0;; ++i, ++j)
    {
        const char16_t p = At(i);
        char16_t a = A.At(j);
        if (p == 0)
            return a == 0 ? s : kRefused;
        if (p == u'*' || p == u'?' || p == u'#')
            return s + 2;
        if (a == 0)
            return kRefused;
        // Reading the value through a prefix costs 100 and is done once per step: "i" offered "&i"
        // scores 100, "i" offered "&c" scores 200.
        if (IsReadPrefix(a) && p != a)
        {
            a = A.At(++j);
            s += 100;
        }
        const char16_t pl = ToLower(p), al = ToLower(a);
        switch (p)
        {
        case u'c':
        case u'C':
        case u'i':
        case u'I':
        case u'f':
        case u'F':
        case u'd':
        case u'D':
        {
            // Found for each case label above, as the table has a row for c, i, f and d. A new
            // number letter needs a row too, or the null pointer is read below.
            const SvxNumberScore* pRow = nullptr;
            for (const SvxNumberScore& row : kNumberScores)
                if (row.cParameter == pl)
                    pRow = &row;
            const int32_t t = al == u'c'   ? pRow->iChar
                              : al == u'i' ? pRow->iInt
                              : al == u'f' ? pRow->iFloat
                              : al == u'd' ? pRow->iDouble
                                           : kRefused;
            if (t >= kRefused)
                return kRefused;
            s += t;
            break;
        }
        case u's':
        case u'S':
            if (al == u's')
                break;
            if (IsOneOf(a, kNumberLetters))
            {
                s += 300;
                break;
            }
            if (a == u'!' || a == u'[')
            {
                // Looks past the array's digits for its element. For "s" offered "[10c", k goes
                // from 1 to 3, finds "c", and j is set there so that the loop's step reaches the
                // end: 300.
                int32_t k = j + 1;
                if (a == u'[')
                    A.ReadNumber(k, &k);
                if (A.At(k) == u'c' || A.At(k) == u'C')
                {
                    s += 300;
                    j = k;
                    break;
                }
            }
            return kRefused;
        case u'e':
        case u'E':
        case u't':
        case u'T':
        case u'w':
        case u'W':
        case u'G':
        case u'J':
        case u'M':
        case u'X':
            // Case is ignored here, so the constant "G" takes both "g" and "G".
            if (pl != al)
                return kRefused;
            break;
        case u'g':
        case u'j':
        case u'm':
        case u'x':
        case u'k':
        case u'K':
        case u'y':
        case u'Y':
        case u'Z':
            // An exact match is needed: the mutable "g" does not take "G", and for "k" and "y" the
            // other case is a different type altogether.
            if (p != a)
                return kRefused;
            break;
        case u'o':
        case u'O':
            if (al != u'o')
                return kRefused;
            // "o*" takes any user object for 1, so a match by full name and members, which scores
            // 0, is preferred.
            if (At(i + 1) == u'*')
                return s + 1;
            return AddScore(s, TailScore(A, i + 1, j + 1));
        case u'!':
        case u'[':
        {
            // The array part: "!" takes "!" and, widened, a fixed array; "[N" only "[N"; "[" any fixed
            // array and, widened, "!".
            int32_t iElement = i + 1;
            // With a count, only an array with the same digits is taken: "[3i" refuses "!i", while
            // "[i" takes "[3i" for 0 and "!i" for 100.
            const bool fDigits = p == u'[' && IsDigit(At(i + 1));
            if (p == u'[')
                ReadNumber(i + 1, &iElement);
            int32_t jElement = j + 1;
            if (a == u'[')
            {
                A.ReadNumber(j + 1, &jElement);
                if (fDigits && CvxConstantString(m_text.String() + i + 1, iElement - i - 1) !=
                                   CvxConstantString(A.m_text.String() + j + 1, jElement - j - 1))
                    return kRefused;
                if (p == u'!')
                    s += 100;
                if (A.At(jElement) == u'@' || A.At(jElement) == u'%')
                    return s + 100;
            }
            else if (a == u'!' && !fDigits)
            {
                if (p == u'[')
                    s += 100;
            }
            else
                return kRefused;
            const char16_t pe = At(iElement);
            if (pe == u'*')
                return s + 2;
            if (pe == u'?')
                return A.Tail(jElement).IsObject() ? kRefused : s + 2;
            // The element goes to TailScore, which converts no numbers: "!f" refuses "[3i".
            return AddScore(s, TailScore(A, iElement, jElement));
        }
        case u'&':
            if (a != u'&')
                return kRefused;
            // One extra level of reference is dropped for 100, unless this type asks for it as
            // well.
            if (A.At(j + 1) == u'&' && At(i + 1) != u'&')
            {
                ++j;
                s += 100;
            }
            return AddScore(s, TailScore(A, i + 1, j + 1));
        case u'@':
        case u'%':
        case u'~':
            if (a != p)
                return kRefused;
            return AddScore(s, TailScore(A, i + 1, j + 1));
        default:
            return kRefused;
        }
    }
}

// Stricter than AcceptScore, for what lies behind a prefix, array or object letter: nothing is
// converted and no prefix dropped, so "&f" refuses "&i".
int32_t CvxTypeSig::TailScore(const CvxTypeSig& offered, int32_t i, int32_t j) const
{
    const CvxTypeSig& A = offered;
    for (;;)
    {
        const char16_t p = At(i);
        const char16_t a = A.At(j);
        if (p == 0 || a == 0)
            return p == 0 && a == 0 ? 0 : kRefused;
        if (p == u'*')
            return 1;
        if (p == u'?' || p == u'#')
        {
            // The length makes looser matches cost more: "&#" offered "&s" leaves the rest "s" and
            // scores 1 + 2 = 3.
            const CvxTypeSig rest = A.Tail(j);
            if (rest.IsObject() != (p == u'#'))
                return kRefused;
            return rest.strText().Length() + 2;
        }
        // A lower-case letter must match exactly, an upper-case one takes either case: "&I"
        // accepts "&i", but "&i" refuses "&I". Symbols have no case and must be equal.
        if (IsLower(p) ? p != a : p != ToUpper(a))
            return kRefused;
        if (p == u'[')
        {
            int32_t iEnd = 0, jEnd = 0;
            const int32_t np = ReadNumber(i + 1, &iEnd);
            const int32_t na = A.ReadNumber(j + 1, &jEnd);
            // No count, read as 0, takes any length. "&[C" offered "&[10c" reads 0 and 10, moves
            // to 2 and 4, and matches "C" with "c" for 0.
            if (np != 0 && np != na)
                return kRefused;
            i = iEnd;
            j = jEnd;
            continue;
        }
        if (p == u'o' || p == u'O')
        {
            if (i + 2 == m_text.Length() && At(i + 1) == u'*')
                return 1;
            const CvxConstantString restP = m_text.Extract(i + 1);
            const CvxConstantString restA = A.m_text.Extract(j + 1);
            // The name and member list must be identical to the last character, without the
            // leniency for constants used above.
            return restP == restA ? 0 : kRefused;
        }
        ++i;
        ++j;
    }
}

bool CvxTypeSig::Clashes(const CvxTypeSig& other) const
{
    CvxTypeSig mine(*this), theirs(other);
    int32_t iMineTotal = 0, iTheirTotal = 0;
    CvxTypeSig a = mine.FirstArgType(0), q = theirs.FirstArgType(0);
    // Runs until both lists are used up. A missing argument is an empty signature, which
    // AcceptScore refuses in both directions, so lists of different length do not clash.
    while (!a.IsEmpty() || !q.IsEmpty())
    {
        iMineTotal = AddScore(iMineTotal, q.AcceptScore(a));
        iTheirTotal = AddScore(iTheirTotal, a.AcceptScore(q));
        // Scores are not negative, so totals only grow and the answer is settled once both reach
        // 100: "(i)v" and "(c)v" score 100 each way and can coexist.
        if (iMineTotal >= 100 && iTheirTotal >= 100)
            return false;
        a = mine.NextArgType();
        q = theirs.NextArgType();
    }
    // Return types play no part: "()i" and "()v" never enter the loop, keep totals of 0 and clash.
    return iMineTotal < 100 && iTheirTotal < 100;
}

// The pointers are followed without a test and must not be null; an empty part adds nothing.
std::u16string JoinedText(std::initializer_list<const CvxConstantString*> apParts)
{
    std::u16string strJoined;
    for (const CvxConstantString* pPart : apParts)
        if (pPart->Length() > 0)
            strJoined.append(pPart->String(), static_cast<size_t>(pPart->Length()));
    return strJoined;
}

CvxTypeSig JoinedSig(std::initializer_list<const CvxConstantString*> apParts)
{
    const std::u16string strJoined = JoinedText(apParts);
    // The signature copies the characters, so the joined string may go away on return.
    return CvxTypeSig(CvxConstantString(strJoined.data(), static_cast<int32_t>(strJoined.size())));
}

} // namespace Quillomere
