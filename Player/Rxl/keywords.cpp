// The RXL keyword table: the records of keywordtable.def with their classes and flags derived from the id and
// the types, the add-in slots, and the look-ups by text and by id.
#include "Rxl/keywords.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

namespace
{

// One row of the vocabulary, still in text form. MakeRecord turns the type letters into codes
// through TypeCode and derives the class and flags, so a row states neither.
struct KeywordSource
{
    uint16_t id;
    const char* name;
    // One type letter per argument, in order; an empty string means no arguments.
    const char* arguments;
    // A single type letter, or an empty string for a keyword without a result.
    const char* result;
};

// The macro drops the `what` column, so that text never reaches the program.
constexpr KeywordSource kVocabulary[] = {
#define RXL_KEYWORD(id, name, arguments, result, what) {id, name, arguments, result},
#include "Rxl/keywordtable.def"
#undef RXL_KEYWORD
};

constexpr size_t kVocabularyCount = sizeof(kVocabulary) / sizeof(kVocabulary[0]);
// BuildTable fills the records without a bounds test of its own; this equality makes its three
// loops end exactly at kCount.
static_assert(kVocabularyCount + RxlKeywordTable::kAppSlots == RxlKeywordTable::kCount);

constexpr uint8_t TypeCode(char letter)
{
    switch (letter)
    {
    case 'i':
        return 0x00;
    case 'o':
        return 0x01;
    case 'f':
        return 0x03;
    case 's':
        return 0x40;
    case 'S':
        return 0x41;
    case 'r':
        return 0x60;
    case 'R':
        return 0x61;
    case 'g':
        return 0x6F;
    case 'a':
        return 0xFF;
    }
    throw "unknown type letter in keywordtable.def"; // a compile-time error in a constant expression
}

// Operators carry 0x80 + precedence; a smaller value binds tighter.
constexpr uint16_t OperatorFlags(uint16_t id)
{
    // The levels differ from C: / and % (0x88) bind tighter than * (0x89), - (0x8A) tighter than +
    // (0x8B), and & | ^ share one level.
    switch (id)
    {
    case 113: // * (load through a pointer)
    case 116: // ++
    case 117: // --
        return 0x83;
    case 68: // - (negate)
    case 86: // !
    case 99: // ~
        return 0x85;
    case 51: // /
    case 52: // %
        return 0x88;
    case 50: // *
        return 0x89;
    case 49: // -
        return 0x8A;
    case 48: // +
        return 0x8B;
    case 54: // <<
    case 55: // >>
        return 0x8C;
    case 82:
    case 83:
    case 84:
    case 85: // < > <= >=
        return 0x8E;
    case 80:
    case 81: // == <> !=
        return 0x8F;
    case 96:
    case 97:
    case 98: // & | ^
        return 0x91;
    case 104: // &&
    case 106: // ~~ (one argument, so prefix)
        return 0x93;
    case 105: // ||
    case 107: // ^^
        return 0x95;
    case 66:
    case 75:
    case 76:
    case 77:
    case 78:
    case 79: // = += -= &= |= ^= (right-associative)
        return 0x97;
    }
    // 0 means "not an operator"; DeriveFlags relies on no precedence value being 0.
    return 0;
}

// The order of the tests decides: operators first, then single ids, then the result type. The load
// operator 113 thus gets 0x83 whatever it returns, while an ordinary function with result letter
// 's' (0x40) ends at kPointerResult and one with 'S' (0x41) at kAsIsResult.
constexpr uint16_t DeriveFlags(uint16_t id, uint8_t resultType)
{
    if (const uint16_t op = OperatorFlags(id))
        return op;
    switch (id)
    {
    case 112:
    case 114:
    case 115:
    case 120:
    case 121:
    case 122:
        // FindKeyword skips records with this value, so a store form is found by id but not by its
        // text.
        return RxlKeywordFlags::kStoreForm;
    case 0:
        return RxlKeywordFlags::kDecompilerStop;
    case 168: // the old `sound`, kept so that old code decompiles
        return RxlKeywordFlags::kNeverCompiled;
    case 19: // the string literal is a literal, not a call of a function returning a pointer
        return RxlKeywordFlags::kOrdinary;
    }
    switch (resultType)
    {
    case 0x40:
        return RxlKeywordFlags::kPointerResult;
    case 0x41:
    case 0x61:
        return RxlKeywordFlags::kAsIsResult;
    case 0x60:
    case 0x6F:
        return RxlKeywordFlags::kReferenceResult;
    }
    return RxlKeywordFlags::kOrdinary;
}

// Classes select the compile and decompile handlers of control flow, declarations and literals.
constexpr int8_t DeriveClass(uint16_t id)
{
    if (id >= 1 && id <= 16 && id != 11)
        return static_cast<int8_t>(id); // if ... init: the class is the id
    if (id >= 1520 && id <= 1526)
        return 15; // the storage-type words declare like defvar
    // Four ids per number base: 240 gives 20, 244 gives 24 and 251 gives 31.
    if (id >= 240 && id <= 251)
        return static_cast<int8_t>(id - 220); // integer literals: decimal 20-23, hex 24-27, binary 28-31
    // From here on a class is not the id: id 18 has class 32, while class 18 belongs to id 238.
    switch (id)
    {
    case 11:
        return 11; // call of a procedure by one-byte number
    case 17:
    case 20:
        return 17; // table
    case 238:
        return 18; // fixed literal
    case 239:
        return 19; // object-number literal
    case 18:
    case 23:
        return 32; // exit, break
    case 156:
        return 33; // message
    case 40:
        return 34;
    case 41:
        return 35;
    case 42:
        return 36;
    case 19:
        return 37; // string literal
    case 1535:
        return 38; // unsigned
    case 111:
        return 39; // index
    case 237:
        return 40;
    case 236:
        return 41; // float literal
    case 21:
        return 43; // alloc
    case 33:
        return 44; // drop
    case 22:
        return 45; // call of a procedure by two-byte number
    case 24:
        return 46; // lock
    }
    // Class 0 needs no special handler; it is also the one class RegisterAppKeyword accepts.
    return 0;
}

// Runs during constant evaluation, so a name or argument list too long for its array stops the
// build instead of writing past the end.
constexpr RxlKeyword MakeRecord(const KeywordSource& source)
{
    RxlKeyword record;
    for (size_t i = 0; source.name[i] != '\0'; ++i)
        record.name[i] = source.name[i];
    record.id = source.id;
    size_t argumentCount = 0;
    for (; source.arguments[argumentCount] != '\0'; ++argumentCount)
        record.argumentTypes[argumentCount] = TypeCode(source.arguments[argumentCount]);
    const bool hasResult = source.result[0] != '\0';
    record.resultType = hasResult ? TypeCode(source.result[0]) : 0;
    // Argument count in the high four bits, result marker in bit 0: two arguments and a result
    // give 0x21. The marker is needed because result type 0 stands both for 'i' and for no result.
    record.arity = static_cast<uint8_t>((argumentCount << 4) | (hasResult ? 1 : 0));
    record.keywordClass = DeriveClass(source.id);
    record.flags = DeriveFlags(source.id, record.resultType);
    return record;
}

// The placeholder of a free add-in slot. IsUnregisteredApp recognises it by this name and these
// flags together, so both must change in step.
constexpr RxlKeyword UnregisteredApp(uint16_t id)
{
    RxlKeyword record;
    record.name = {'A', 'P', 'P'};
    record.id = id;
    record.flags = RxlKeywordFlags::kDecompilerStop;
    return record;
}

constexpr std::array<RxlKeyword, RxlKeywordTable::kCount> BuildTable()
{
    std::array<RxlKeyword, RxlKeywordTable::kCount> records{};
    size_t out = 0;
    size_t in = 0;
    // The add-in slots belong in the middle of the id order, so the vocabulary is copied in two
    // parts around them.
    for (; in < kVocabularyCount && kVocabulary[in].id < RxlKeywordTable::kFirstAppId; ++in)
        records[out++] = MakeRecord(kVocabulary[in]);
    for (uint16_t slot = 0; slot < RxlKeywordTable::kAppSlots; ++slot)
        records[out++] = UnregisteredApp(static_cast<uint16_t>(RxlKeywordTable::kFirstAppId + slot));
    for (; in < kVocabularyCount; ++in)
        records[out++] = MakeRecord(kVocabulary[in]);
    // FindKeywordById searches by halves and needs ascending ids. Equal neighbours pass, so
    // several spellings may share one id.
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i].id < records[i - 1].id)
            throw "keywordtable.def is not in ascending id order";
    return records;
}

constexpr std::array<RxlKeyword, RxlKeywordTable::kCount> kInitialTable = BuildTable();

bool IsFunctionFormFlags(uint16_t flags)
{
    return flags == RxlKeywordFlags::kOrdinary || flags == RxlKeywordFlags::kPointerResult ||
           flags == RxlKeywordFlags::kAsIsResult || flags == RxlKeywordFlags::kReferenceResult;
}

bool IsUnregisteredApp(const RxlKeyword& record)
{
    return record.flags == RxlKeywordFlags::kDecompilerStop && record.Name() == "APP";
}

void WriteU16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

// The view ends at the first zero byte or after kNameBytes, as a name that fills the array has no
// terminator. It points into the record and must not outlive it.
std::string_view RxlKeyword::Name() const noexcept
{
    return std::string_view(name.data(), strnlen(name.data(), kNameBytes));
}

// Writes field by field at fixed offsets, low byte first, so the encoded form depends neither on
// struct padding nor on the host's byte order. Decode must use the same offsets.
void RxlKeyword::Encode(std::span<uint8_t, kEncodedSize> out) const noexcept
{
    std::memcpy(out.data(), name.data(), kNameBytes);
    WriteU16(out.data() + 10, id);
    out[12] = arity;
    out[13] = static_cast<uint8_t>(keywordClass);
    WriteU16(out.data() + 14, flags);
    out[16] = resultType;
    std::memcpy(out.data() + 17, argumentTypes.data(), kMaxArguments);
}

RxlKeyword RxlKeyword::Decode(std::span<const uint8_t, kEncodedSize> in) noexcept
{
    RxlKeyword record;
    std::memcpy(record.name.data(), in.data(), kNameBytes);
    record.id = ReadU16(in.data() + 10);
    record.arity = in[12];
    record.keywordClass = static_cast<int8_t>(in[13]);
    record.flags = ReadU16(in.data() + 14);
    record.resultType = in[16];
    std::memcpy(record.argumentTypes.data(), in.data() + 17, kMaxArguments);
    return record;
}

// Each table starts from the constant one and changes its own records when add-ins register.
RxlKeywordTable::RxlKeywordTable() noexcept : m_records(kInitialTable) {}

// Finds the keyword that is the longest prefix of text, searching from index first. With "+=" in
// the text, "+" matches with length 1 and "+=" replaces it with length 2. Word boundaries are not
// tested: "iffy" matches "if". Returns -1 and length 0 when nothing matches.
int RxlKeywordTable::FindKeyword(std::string_view text, int first, int* pMatchLength) const noexcept
{
    constexpr size_t kCompared = 8;
    int best = -1;
    size_t bestLength = 0;
    for (int i = std::max(first, 0); i < kCount; ++i)
    {
        const RxlKeyword& record = m_records[static_cast<size_t>(i)];
        if (record.flags == RxlKeywordFlags::kStoreForm || (record.flags & RxlKeywordFlags::kNeverCompiled))
            continue;
        size_t length = 0;
        bool matches = false;
        while (true)
        {
            // Must come before the test for the name's end: names of eight or more characters
            // match on their first eight, and the reported length is then 8.
            if (length == kCompared)
            {
                matches = true;
                break;
            }
            if (record.name[length] == '\0')
            {
                matches = true;
                break;
            }
            // Running out of text is a mismatch, so "i" does not match "if".
            if (length >= text.size() || text[length] != record.name[length])
                break;
            ++length;
        }
        // The strict comparison keeps the lowest index among equal lengths and rejects empty
        // names. A caller reaches a later record of the same spelling by passing a higher first.
        if (matches && length > bestLength)
        {
            best = i;
            bestLength = length;
        }
    }
    if (pMatchLength)
        *pMatchLength = static_cast<int>(bestLength);
    return best;
}

int RxlKeywordTable::FindKeywordById(uint16_t id) const noexcept
{
    const auto end = m_records.begin() + kCount;
    // Finds the first record above id, so the one before it is the last record with that id when
    // several share it.
    const auto upper = std::upper_bound(m_records.begin(), end, id,
                                        [](uint16_t v, const RxlKeyword& r) { return v < r.id; });
    if (upper == m_records.begin() || (upper - 1)->id != id)
        return -1;
    return static_cast<int>(upper - 1 - m_records.begin());
}

// Enters an add-in's keyword and returns the id it really got, which may differ from the one asked
// for, or a RxlRegisterResult code. All refusals come before the table is touched.
int16_t RxlKeywordTable::RegisterAppKeyword(const RxlKeyword& record) noexcept
{
    if (record.keywordClass != 0)
        return RxlRegisterResult::kWrongClass;
    if (!IsFunctionFormFlags(record.flags))
        return RxlRegisterResult::kWrongFlags;
    const std::string_view name = record.Name();
    for (const RxlKeyword& existing : m_records)
        if (existing.Name() == name)
            return RxlRegisterResult::kNameTaken;
    int slot = -1;
    // The requested slot is used if it is still free; otherwise the loop below takes the lowest
    // free one.
    if (record.id >= kFirstAppId && record.id < kFirstAppId + kAppSlots)
    {
        const int wanted = FindKeywordById(record.id);
        if (wanted >= 0 && IsUnregisteredApp(m_records[static_cast<size_t>(wanted)]))
            slot = wanted;
    }
    for (int i = 0; slot < 0 && i < kCount; ++i)
        if (m_records[static_cast<size_t>(i)].id >= kFirstAppId &&
            IsUnregisteredApp(m_records[static_cast<size_t>(i)]))
            slot = i;
    if (slot < 0)
        return RxlRegisterResult::kNoFreeSlot;
    RxlKeyword& target = m_records[static_cast<size_t>(slot)];
    // The slot's id survives the overwrite, since storing the record's own id could break the
    // ascending order.
    const uint16_t keptId = target.id;
    target = record;
    target.id = keptId;
    return static_cast<int16_t>(keptId);
}

// Just the low eight bits of n count, so 256 names slot 0. Freeing an already free slot also
// returns 0.
int16_t RxlKeywordTable::UnregisterAppKeyword(int n) noexcept
{
    const int index = FindKeywordById(static_cast<uint16_t>(kFirstAppId + (n & 255)));
    if (index < 0)
        return -1;
    m_records[static_cast<size_t>(index)] = UnregisteredApp(m_records[static_cast<size_t>(index)].id);
    return 0;
}

// Returns the number of bytes written; out[1] stays untouched for a one-byte id. Id 1520 (0x5F0)
// becomes 0x00 0xF0.
int EncodeKeywordId(uint16_t id, std::span<uint8_t, 2> out) noexcept
{
    if (id <= 255)
    {
        out[0] = static_cast<uint8_t>(id);
        return 1;
    }
    out[0] = static_cast<uint8_t>((id >> 8) - 5);
    out[1] = static_cast<uint8_t>(id);
    return 2;
}

} // namespace Quillomere
