// The RXL compiler: one pass over the text, statements by recursive descent, expressions by operator
// precedence from the keyword table, forward jumps patched once their targets are known, and declarations
// collected per scope and put in front of it (defvar, then init) when the scope ends.
#include "Rxl/compiler.h"

#include "Engine/bytes.h"
#include "Rxl/bytecode.h"
#include "Rxl/numbertext.h"
#include "Rxl/values.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace Quillomere
{

namespace
{

namespace E = RxlCompileError;
namespace L = RxlCompileLimits;

// Internal type codes beside the table's.
constexpr int kNoValue = 0x1000;   // an operand that yields no value
// Equal to kNoValue, yet the two do not clash: this bit is or-ed onto types that also hold 0x40,
// while kNoValue is recognised by comparing the whole int. Compatible drops it with its mask of
// 0xFF.
constexpr int kAddressOf = 0x1000; // "&" on a reference
constexpr uint8_t kLoad = 113;
// ParseExpression compares an operator's whole flags word with this value. A match keeps the
// operators before it waiting, which makes assignments group from the right.
constexpr uint16_t kAssignFlags = 0x97;

// Stops the compilation with a code; caught once, at the top, and never leaves this file.
struct CompileStop
{
    int16_t code;
};

[[noreturn]] void Stop(int16_t code)
{
    throw CompileStop{code};
}

bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsFunctionForm(uint16_t flags)
{
    return flags == RxlKeywordFlags::kOrdinary || flags == RxlKeywordFlags::kPointerResult ||
           flags == RxlKeywordFlags::kAsIsResult || flags == RxlKeywordFlags::kReferenceResult;
}

// Two types agree when equal, when either is "any", integer with real, or a pointer wanted and a reference
// given. Only the table's byte of a type counts ("&" rides above it).
bool Compatible(int given, uint8_t wanted)
{
    // kNoValue has a low byte of 0 and would pass here as an integer, so callers rule it out
    // before they call Check.
    const int g = given & 0xFF;
    return g == wanted || wanted == 0xFF || g == 0xFF || (g == 0 && wanted == 3) || (g == 3 && wanted == 0) ||
           (wanted == 0x40 && g == 0x60);
}

// The code tells what was wanted, not what was given: an integer where 0x40 is expected reports
// kPointer.
int16_t MismatchCode(uint8_t wanted)
{
    switch (wanted)
    {
    case 0x00:
        return E::kInteger;
    case 0x01:
        return E::kObject;
    case 0x60:
    case 0x61:
        return E::kReference;
    case 0x40:
    case 0x41:
        return E::kPointer;
    }
    return E::kTypeOther;
}

// Kinds of the entries on m_constructs. Closing words and case labels look at the innermost kind
// to decide whether they fit, while HandleBreak looks outward through If, Switch and Case for the
// loop around it. A while is open from before its test, so that its loop top lies ahead of the
// test's code.
enum class Construct : uint8_t
{
    TopLevel,
    If,
    LoopTop, // do ... until
    WhileTest,
    Repeat,
    Procedure,
    Switch,
    Case,
};

// The positions index m_code as it stands while the construct is open. They hold during parsing
// because code is moved by FlushDeclarations alone, which runs at a procedure header and at the
// end of the text.
struct OpenConstruct
{
    Construct kind = Construct::TopLevel;
    size_t at = 0;              // an operand to patch (switch: d0; loops: their top)
    size_t caseLink = SIZE_MAX; // switch: the last case's link, still to be set
    bool defaultSet = false;    // switch: d0 already leads to the else branch
};

struct Variable
{
    std::string name;
    // The low three bits are the storage number, 8 marks unsigned, 0x80 a pointer, and 0x40 is set
    // for a scalar and cleared for an array. An unsigned scalar of storage 1 has 0x60 + 1 + 8 =
    // 0x69, the array of the same storage 0x29.
    uint8_t descriptor = 0;
    uint32_t arraySize = 0; // 0: a scalar
};

struct Comment
{
    // Position in m_code where the comment stood, or -1 when it came before the first statement.
    // ShiftComments keeps it in step when declarations are inserted.
    int32_t offset;
    std::string text;
};

// Run feeds the text to ParseStatement, which treats even an if or a while as an operand of an
// expression: KeywordOperand compiles the arguments, EmitKeyword writes the opcode, and the
// handler of its class parses the body and patches the jumps. Operands therefore precede their
// operator in the code. Declarations leave no code where they stand; they wait in m_variables and
// m_initEntries until FlushDeclarations inserts them at m_scopeStart. A failure throws CompileStop
// up to Run, and the state is not reset afterwards, so one object serves one run.
class Compiler
{
public:
    // The text is cut at its first NUL, so the '\0' that At gives past the end can only mean the
    // end of the text. The source is held as a view and the table and options as references, so
    // all of them must outlive the object.
    Compiler(const RxlKeywordTable& table, std::string_view source, const RxlCompileOptions& options)
        : m_table(table), m_src(source.substr(0, std::min(source.size(), source.find('\0')))),
          m_options(options), m_world(options.pWorld ? *options.pWorld : RxlEmptySourceWorld())
    {
        m_code.reserve(std::min<size_t>(m_src.size() + 16, L::kCodeBytes));
    }

    RxlCompileResult Run();

private:
    // --- text
    char At(size_t i) const { return i < m_src.size() ? m_src[i] : '\0'; }
    char Cur() const { return At(m_pos); }
    std::string_view Rest() const { return m_src.substr(std::min(m_pos, m_src.size())); }
    // Leaves m_pos on the next token and m_errorPos with it, so an error raised before the next
    // skip is reported at that token's start.
    void SkipBlanks();
    std::string ReadName(size_t keep);
    void Expect(char c, int16_t code)
    {
        SkipBlanks();
        if (Cur() != c)
            Stop(code);
        ++m_pos;
    }

    // --- code
    size_t Pos() const { return m_code.size(); }
    // The size limit is tested here for single bytes. InsertAt and HandleAlloc add whole blocks to
    // m_code without coming through here and make their own test.
    void Byte(uint32_t b)
    {
        if (m_code.size() >= L::kCodeBytes)
            Stop(E::kCodeFull);
        m_code.push_back(static_cast<uint8_t>(b));
    }
    void U16(uint32_t v)
    {
        Byte(v & 0xFF);
        Byte((v >> 8) & 0xFF);
    }
    void I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Byte((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    }
    // An id takes one or two bytes, as EncodeKeywordId decides. Code that withdraws an opcode just
    // written must take back the same number: HandleProc takes one, HandleDeclaration one or two.
    void Id(uint16_t id)
    {
        std::array<uint8_t, 2> bytes{};
        const int n = EncodeKeywordId(id, bytes);
        for (int i = 0; i < n; ++i)
            Byte(bytes[static_cast<size_t>(i)]);
    }
    size_t Placeholder()
    {
        const size_t at = Pos();
        U16(0);
        return at;
    }
    // The i16 at `at` jumps to target (counted from the end of the operand).
    void PatchJump(size_t at, size_t target)
    {
        // With the operand at 10 and the target at 20 the stored distance is 20 - 12 = 8; a loop's
        // operand at 30 with its top at 12 stores 12 - 32 = -20. Being relative, jumps inside a
        // scope stay right when declarations are inserted in front of it.
        StoreI16(&m_code[at],
                 static_cast<int16_t>(static_cast<int64_t>(target) - static_cast<int64_t>(at + 2)));
    }
    void TakeBack(size_t n) { m_code.resize(m_code.size() - std::min(n, m_code.size())); }
    // Writes the load and notes where it ends and which address type it read from. When the
    // address itself turns out to be needed, as on the left of an assignment, the load can be
    // taken back and m_loadedType used in place of the value's type.
    void Load(int loadedType)
    {
        Byte(kLoad);
        m_lastLoadEnd = Pos();
        m_loadedType = loadedType;
    }
    // The noted end must still be the end of the code and the last byte still a load, since code
    // may have been taken back and written anew in between.
    bool LastIsLoad() const { return m_lastLoadEnd == Pos() && Pos() > 0 && m_code.back() == kLoad; }
    void TakeBackLoad()
    {
        TakeBack(1);
        m_lastLoadEnd = SIZE_MAX;
    }
    void Check(int given, uint8_t wanted)
    {
        if (!Compatible(given, wanted))
            Stop(MismatchCode(wanted));
    }

    // --- statements and expressions
    void ParseStatement();
    int ParseExpression();
    int ParseOperand();
    int Indexing(int type, bool reference, bool objnumVariable);
    int KeywordOperand(int index, size_t length, bool reference);
    int NumberLiteral(bool negative);
    int PrefixedLiteral(int radix);
    int IntegerLiteral(const RxlNumber& n, bool negative);
    int StringLiteral();
    std::string ReadStringBytes(int16_t code);
    char Escape(int16_t code);
    int ObjectOperand(bool reference);
    int VariableOperand(const Variable& v, int index, bool reference);
    int ProcedureCall(const RxlProcedureInfo& procedure);
    void Arguments(const RxlKeyword& record);
    void EmitKeyword(int index);
    int FindOperator(size_t* pLength);
    int FindOperand(size_t* pLength);
    RxlNumber Number();
    int32_t IntegerIn(int32_t lo, int32_t hi, int16_t code);

    // --- constructs
    size_t Open(Construct kind, size_t at = 0)
    {
        if (static_cast<int>(m_constructs.size()) > L::kOpenConstructs)
            Stop(E::kStructure);
        m_constructs.push_back({kind, at});
        // The index stays right when further constructs are opened above this one, so handlers
        // that parse a body keep it and close with CloseAt instead of popping the top.
        return m_constructs.size() - 1;
    }
    OpenConstruct& Innermost() { return m_constructs.back(); }
    size_t InnermostIndex() const { return m_constructs.size() - 1; }
    void Close() { m_constructs.pop_back(); }
    // Closes one construct by its place: a `do` opened inside its statement stays open above it, as the
    // statements after it belong to that loop until its `until`.
    void CloseAt(size_t index)
    {
        m_constructs.erase(m_constructs.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Serves for breaks and for loop markers alike: a SIZE_MAX entry begins a loop's group, and it
    // takes up a place under the limit as a break does.
    void PushBreak(size_t at)
    {
        if (static_cast<int>(m_breaks.size()) >= L::kPendingBreaks)
            Stop(E::kLimit);
        m_breaks.push_back(at);
    }
    // Works from the newest entry down to the loop's marker, which it removes too. Breaks of an
    // outer loop lie below that marker and stay pending until the outer loop ends.
    void PatchBreaks(size_t target)
    {
        while (!m_breaks.empty())
        {
            const size_t at = m_breaks.back();
            m_breaks.pop_back();
            if (at == SIZE_MAX)
                return;
            PatchJump(at, target);
        }
    }
    // Blocks, expressions and prefix operators share this one depth counter, which bounds the
    // recursion of the parser. Stop may leave it raised; that has no effect, as the compilation
    // ends there.
    void Nest()
    {
        if (++m_depth > L::kNesting)
            Stop(E::kLimit);
    }
    void Unnest() { --m_depth; }
    void CloseSwitch(size_t index);
    // Looks at the next keyword without consuming it, though blanks and comments before it are
    // skipped for good. HandleIf uses it to find an else, HandleCase to learn whether the switch
    // goes on.
    bool NextKeywordIs(uint16_t a, uint16_t b);

    // --- class handlers
    void HandleIf();
    void HandleElse();
    void HandleUntil();
    void HandleWhile();
    void HandleRepeat();
    void HandleProc();
    void HandleCase();
    void HandleResume();
    void HandleDeclaration(const RxlKeyword& record);
    void HandleTable();
    void HandleBreak();
    void HandleAlloc();

    // --- declarations
    void AddVariable(std::string name, uint8_t descriptor);
    void InitialValue(const Variable& v, int index);
    void AppendValue(std::vector<uint8_t>& data, int storage, const RxlNumber& n);
    bool IsKeywordName(std::string_view name) const;
    void FlushDeclarations();
    void InsertAt(size_t at, const std::vector<uint8_t>& bytes);
    void ShiftComments(size_t from, size_t by, bool clampNegative);

    std::vector<uint8_t> CommentChunk() const;
    void PositionOf(RxlCompileResult& r) const;

    const RxlKeywordTable& m_table;
    std::string_view m_src;
    const RxlCompileOptions& m_options;
    const RxlSourceWorld& m_world;
    size_t m_pos = 0;
    size_t m_errorPos = 0;
    size_t m_commentFrom = 0; // where the next comment's text starts
    std::vector<uint8_t> m_code;
    std::vector<OpenConstruct> m_constructs;
    std::vector<size_t> m_breaks; // SIZE_MAX marks each open loop
    // Counted over all nested expressions together, although each one keeps its own list of
    // pending operators.
    int m_pendingOperators = 0;
    int m_depth = 0;
    // The scope.
    std::vector<Variable> m_variables;
    std::vector<Variable> m_shared; // the main part's, which procedures without variables of their own use
    bool m_usedShared = false;
    // The number of variables in the scopes already flushed. Added to a variable's place in its
    // own scope it gives the program-wide index that is stored with its name.
    int m_base = 0;
    // 0 for the main part, else the first byte behind the procedure's header. Declarations are
    // inserted here, and the header is found by going back kRxlProcHeaderBytes.
    size_t m_scopeStart = 0;
    bool m_scopeIsProcedure = false;
    std::vector<std::vector<uint8_t>> m_initEntries; // oldest first; written newest first
    // Starts at 1 for the init block's count byte, so the running sum equals the length that
    // FlushDeclarations writes into the block.
    uint32_t m_initBytes = 1;
    std::vector<std::string> m_procedures;
    // -1 outside procedures, where a return is refused; otherwise the declared result count, which
    // picks between the two return opcodes.
    int m_procedureResults = -1;
    bool m_unsigned = false;
    // Set by handlers and blocks whose statement is complete without a semicolon, and read by
    // ParseStatement once the expression is done.
    bool m_noSemicolon = false;
    bool m_anyStatement = false; // comments before the first statement get offset -1
    size_t m_lastLoadEnd = SIZE_MAX;
    int m_loadedType = 0x60;
    std::vector<Comment> m_comments;
    // Starts at 6: the four head bytes and the two-byte end mark of the chunk that CommentChunk
    // builds.
    uint32_t m_commentBytes = 6;
    std::vector<uint8_t> m_names;
};

// --- text
// ----------------------------------------------------------------------------------------------------------

void Compiler::SkipBlanks()
{
    // A comment's text starts where the previous token ended (or where the previous comment's text did).
    m_commentFrom = std::max(m_commentFrom, m_pos);
    for (;;)
    {
        while (IsBlank(Cur()))
            ++m_pos;
        if (Cur() != '/' || At(m_pos + 1) != '*')
            break;
        // Puts an unclosed comment's error at its opening sign.
        m_errorPos = m_pos;
        const size_t close = m_src.find("*/", m_pos + 2);
        if (close == std::string_view::npos)
            Stop(E::kStructure);
        size_t end = close + 2;
        size_t blanks = end;
        while (blanks < m_src.size() && IsBlank(m_src[blanks]))
            ++blanks;
        // The comment's text takes in the blanks after it, up to the last line end among them.
        // With two blanks, CR, LF and two more blanks, the LF is at end + 3, so cut becomes end +
        // 2: the first two blanks belong to this comment, and the line end is left for a comment
        // that follows directly. Without a line end all the blanks are taken.
        size_t cut = blanks;
        for (size_t i = blanks; i > end; --i)
            if (m_src[i - 1] == '\r' || m_src[i - 1] == '\n')
            {
                cut = i - 1;
                // a CR LF pair counts as one line end: cut before its CR
                if (m_src[i - 1] == '\n' && i - 1 > end && m_src[i - 2] == '\r')
                    cut = i - 2;
                break;
            }
        if (m_options.keepComments)
        {
            std::string text(m_src.substr(std::min(m_commentFrom, end), cut - std::min(m_commentFrom, end)));
            // Three bytes beside the text: the two-byte offset and the closing zero that
            // CommentChunk writes. Testing the sum here keeps the chunk within its limit before
            // the comment is stored.
            m_commentBytes += static_cast<uint32_t>(text.size()) + 3;
            if (m_commentBytes > L::kChunkBytes)
                Stop(E::kCodeFull);
            m_comments.push_back({m_anyStatement ? static_cast<int32_t>(Pos()) : -1, std::move(text)});
        }
        m_commentFrom = cut;
        m_pos = end;
    }
    m_errorPos = m_pos;
}

// Consumes the whole name but keeps its first characters: with 8 kept, counter12 and counter13
// both become counter1. Callers that refuse long names ask for one character more than they allow
// and then test the size.
std::string Compiler::ReadName(size_t keep)
{
    std::string name;
    while (IsNameChar(Cur()))
    {
        if (name.size() < keep)
            name.push_back(Cur());
        ++m_pos;
    }
    return name;
}

RxlNumber Compiler::Number()
{
    size_t used = 0;
    const RxlNumber n = RxlScanNumber(Rest(), &used);
    m_pos += used;
    return n;
}

// An integer literal from lo to hi after blanks, else the error code.
int32_t Compiler::IntegerIn(int32_t lo, int32_t hi, int16_t code)
{
    SkipBlanks();
    const RxlNumber n = Number();
    if (n.kind != RxlNumber::Kind::Integer || n.integer < lo || n.integer > hi)
        Stop(code);
    return n.integer;
}

// --- statements
// ------------------------------------------------------------------------------------------------------------

void Compiler::ParseStatement()
{
    SkipBlanks();
    m_noSemicolon = false;
    if (Cur() == '\0')
        return;
    m_anyStatement = true;
    if (Cur() == ';')
    {
        ++m_pos;
        return;
    }
    if (Cur() == '{')
    {
        ++m_pos;
        Nest();
        for (;;)
        {
            SkipBlanks();
            if (Cur() == '\0')
                Stop(E::kCloseBrace);
            if (Cur() == '}')
            {
                ++m_pos;
                break;
            }
            ParseStatement();
        }
        Unnest();
        m_noSemicolon = true;
        return;
    }
    // An if or a while also arrives here, as an operand that yields no value; its handler has
    // parsed the body and set m_noSemicolon by the time this returns. A value that nobody uses
    // would stay on the interpreter's stack, so it is dropped.
    const int type = ParseExpression();
    if (type != kNoValue)
        Id(RxlOp::kDrop);
    if (!m_noSemicolon)
        Expect(';', E::kSemicolon);
    // Cleared again because handlers parse their bodies through this method too. They set the flag
    // once more after the body returns, on behalf of their own statement.
    m_noSemicolon = false;
}

// --- expressions
// -----------------------------------------------------------------------------------------------------------

// An infix operator at the text: any record with the operator bit or two arguments, searching on from each
// record that does not qualify (so "-1" after an operand finds the binary minus). -2 when no keyword starts
// here at all, -1 when one does but none qualifies.
int Compiler::FindOperator(size_t* pLength)
{
    int length = 0;
    int index = m_table.FindKeyword(Rest(), 0, &length);
    if (index < 0)
        return -2;
    while (index >= 0)
    {
        const RxlKeyword& r = m_table.Record(index);
        if ((r.flags & RxlKeywordFlags::kOperator) || r.ArgumentCount() == 2)
        {
            *pLength = static_cast<size_t>(length);
            return index;
        }
        index = m_table.FindKeyword(Rest(), index + 1, &length);
    }
    return -1;
}

int Compiler::ParseExpression()
{
    Nest();
    int type = ParseOperand();
    // A keyword without a value ends the expression at once. Otherwise the text after an if body,
    // which is already the next statement, would be searched for an operator.
    if (type == kNoValue)
    {
        Unnest();
        return type;
    }
    SkipBlanks();
    const char c = Cur();
    if (c == '\0' || c == ')' || c == ';' || c == '}')
    {
        Unnest();
        return type;
    }
    std::vector<int> pending; // above the sentinel of this expression
    for (;;)
    {
        SkipBlanks();
        size_t length = 0;
        const int index = FindOperator(&length);
        if (index == -2)
            break;
        if (index < 0)
            Stop(E::kNoOperator);
        m_pos += length;
        const RxlKeyword& op = m_table.Record(index);
        const bool assignment = op.flags == kAssignFlags;
        // Smaller flags bind tighter, and equal flags group from the left. If an operator with
        // flags 0x90 is pending, a new one of 0x90 or 0x92 has it written first, while a new one
        // of 0x8C goes on top of it. An assignment writes none of them, so in a = b = c the right
        // one comes out first.
        while (!pending.empty() && !assignment && op.flags >= m_table.Record(pending.back()).flags)
        {
            const RxlKeyword& top = m_table.Record(pending.back());
            Check(type, top.argumentTypes[1]);
            Id(top.id);
            type = top.resultType;
            pending.pop_back();
            --m_pendingOperators;
        }
        if (++m_pendingOperators > L::kPendingOperators)
            Stop(E::kLimit);
        pending.push_back(index);
        // The left side was compiled as a read. For v = 1 with v at index 0 it has written 40, id
        // 142 and the load 113; taking back the load leaves the variable's address, after which
        // come 41 for the 1 and then the assignment. The type to check becomes that of the
        // address.
        if (assignment && LastIsLoad())
        {
            TakeBackLoad();
            type = m_loadedType;
        }
        Check(type, op.argumentTypes[0]);
        type = ParseOperand();
        if (type == kNoValue)
            Stop(E::kNoOperator);
    }
    // What is left is written from the top down, each result becoming the right operand of the
    // operator below it.
    while (!pending.empty())
    {
        const RxlKeyword& top = m_table.Record(pending.back());
        Check(type, top.argumentTypes[1]);
        Id(top.id);
        type = top.resultType;
        pending.pop_back();
        --m_pendingOperators;
    }
    Unnest();
    return type;
}

// A keyword that may stand where an operand is expected: function forms and prefix operators.
int Compiler::FindOperand(size_t* pLength)
{
    int length = 0;
    int index = m_table.FindKeyword(Rest(), 0, &length);
    if (index < 0)
        return -2;
    while (index >= 0)
    {
        const uint16_t flags = m_table.Record(index).flags;
        const uint16_t id = m_table.Record(index).id;
        // The literal records of "$" and "%" carry no value bytes of their own: digits must follow.
        const bool literal = id >= 244 && id <= 251;
        if (!literal && (IsFunctionForm(flags) || flags <= 0x87))
        {
            *pLength = static_cast<size_t>(length);
            return index;
        }
        index = m_table.FindKeyword(Rest(), index + 1, &length);
    }
    return -1;
}

int Compiler::ParseOperand()
{
    SkipBlanks();
    bool reference = false;
    if (Cur() == '&')
    {
        reference = true;
        ++m_pos;
        SkipBlanks();
    }
    bool negative = false;
    // A minus directly before a digit belongs to the literal. In a-1 this point is not reached
    // with the minus, since FindOperator takes it after the operand a; with a blank between minus
    // and digit it is looked up as a keyword.
    if (Cur() == '-' && IsDigit(At(m_pos + 1)))
    {
        negative = true;
        ++m_pos;
    }
    const char c = Cur();
    int type = 0;
    bool objnumVariable = false;
    if (c == '"')
        type = StringLiteral();
    else if (c == '#' || c == '\'')
        type = ObjectOperand(reference);
    else if (c == '(')
    {
        ++m_pos;
        type = ParseExpression();
        Expect(')', E::kCloseParen);
    }
    else if (IsDigit(c))
        type = NumberLiteral(negative);
    else if ((c == '$' && std::isxdigit(static_cast<unsigned char>(At(m_pos + 1)))) ||
             (c == '%' && (At(m_pos + 1) == '0' || At(m_pos + 1) == '1')))
        type = PrefixedLiteral(c == '$' ? 16 : 2);
    else
    {
        size_t length = 0;
        const int index = FindOperand(&length);
        // -1 means that a keyword stands here which cannot begin an operand, and is an error. -2
        // means no keyword at all, and the text is tried as a name.
        if (index == -1)
            Stop(E::kNoOperator);
        if (index >= 0)
            type = KeywordOperand(index, length, reference);
        else
        {
            // Keywords have already been ruled out, and procedures are tried before variables, so
            // a library procedure hides a variable of the same name. Names count by their first
            // eight characters.
            const std::string name = ReadName(8);
            if (name.empty())
                Stop(E::kUnknownName);
            const RxlProcedureInfo procedure = RxlFindProcedure(m_world.ProcedureLibrary(), name);
            if (procedure.number >= 0)
                type = ProcedureCall(procedure);
            else
            {
                // A procedure that declares nothing of its own runs on the library's shared variables.
                const bool shared = m_scopeIsProcedure && m_variables.empty();
                const std::vector<Variable>& scope = shared ? m_shared : m_variables;
                const auto it = std::find_if(scope.begin(), scope.end(),
                                             [&](const Variable& v) { return v.name == name; });
                if (it == scope.end())
                    Stop(E::kUnknownName);
                m_usedShared = m_usedShared || shared;
                type = VariableOperand(*it, static_cast<int>(it - scope.begin()), reference);
                objnumVariable = (it->descriptor & 7) == 6;
            }
        }
    }
    return Indexing(type, reference, objnumVariable);
}

// Applies every index that follows an operand. The 0x40 bit marks an address, which can be
// indexed; 0x80 says that its elements are addresses in turn. Each round writes the index, then id
// 111, then a load unless the address is what is wanted.
int Compiler::Indexing(int type, bool reference, bool objnumVariable)
{
    for (;;)
    {
        SkipBlanks();
        if (Cur() != '[')
            return type;
        // A load from 0x6F may be indexed although the type of its value lacks the 0x40 bit.
        // Without a leading & the load is withdrawn and the index works on the address below it.
        const bool gLoad = LastIsLoad() && m_loadedType == 0x6F;
        if (!(type & 0x40) && !gLoad)
            Stop(E::kIndexBase);
        if (gLoad && !reference)
        {
            TakeBackLoad();
            type = 0x60;
        }
        ++m_pos;
        const int index = ParseExpression();
        if (index == kNoValue)
            Stop(E::kNoOperator);
        Check(index, 0x00);
        Expect(']', E::kCloseBracket);
        Id(111);
        SkipBlanks();
        // In &a[i][j] the first index is followed by a load, since its result is the base of the
        // second one. After the last index the & keeps the address as it is.
        if (Cur() == '[' || !reference)
        {
            Load(type & 0x7F);
            // Type 0xE0 is loaded as 0x60 and becomes 0x20 | 0x40 = 0x60, which can be indexed
            // once more. Type 0x60 has no 0x80 bit and becomes 0, an integer, so a further index
            // is refused.
            type = (type & 0x80) ? ((type & 0x1038) | 0x40) : 0;
            if (objnumVariable)
                type = 1;
        }
    }
}

void Compiler::Arguments(const RxlKeyword& record)
{
    // A record without arguments takes no parentheses: none are looked for, and any that follow
    // are left in the text.
    const int n = record.ArgumentCount();
    if (n == 0)
        return;
    Expect('(', E::kOpenParen);
    for (int i = 0; i < n; ++i)
    {
        if (i > 0)
            Expect(',', E::kComma);
        const int type = ParseExpression();
        if (type == kNoValue)
            Stop(E::kNoOperator);
        Check(type, record.argumentTypes[static_cast<size_t>(i)]);
    }
    Expect(')', E::kCloseParen);
}

int Compiler::KeywordOperand(int index, size_t length, bool reference)
{
    m_pos += length;
    const RxlKeyword* pRecord = &m_table.Record(index);
    // The do opcode goes out ahead of the arguments because the loop has to come back to its test.
    // The code becomes do, test, while, body, endwhile, with the loop top right behind the do.
    // HandleWhile relies on the construct and the break marker set up here.
    if (pRecord->id == RxlOp::kWhile)
    {
        Id(RxlOp::kDo);
        Open(Construct::WhileTest, Pos());
        PushBreak(SIZE_MAX);
    }
    // The word in the text does not decide which return is written; the procedure's result count
    // does. The swap comes before the arguments are parsed, so that the chosen record's argument
    // list is the one used.
    if (pRecord->id == RxlOp::kReturn || pRecord->id == RxlOp::kReturnValue)
    {
        if (m_procedureResults < 0)
            Stop(E::kReturn);
        const uint16_t wanted = m_procedureResults > 0 ? RxlOp::kReturnValue : RxlOp::kReturn;
        if (pRecord->id != wanted)
        {
            index = m_table.FindKeywordById(wanted);
            pRecord = &m_table.Record(index);
        }
    }
    // A word spelled like a function and a declaration (`angle`): the declaration when no "(" follows, else
    // the declaration word could never be reached.
    if (IsFunctionForm(pRecord->flags) && pRecord->ArgumentCount() > 0)
    {
        const size_t after = m_pos;
        SkipBlanks();
        const bool call = Cur() == '(';
        m_pos = after;
        for (int i = index + 1; !call && i < m_table.Count(); ++i)
            if (m_table.Record(i).Name() == pRecord->Name() && m_table.Record(i).keywordClass == 15)
            {
                index = i;
                pRecord = &m_table.Record(i);
                break;
            }
    }
    const RxlKeyword& record = *pRecord;
    if (IsFunctionForm(record.flags))
        Arguments(record);
    else
    {
        // A prefix operator takes one operand, indexing included.
        Nest();
        const int operand = ParseOperand();
        Unnest();
        if (operand == kNoValue)
            Stop(E::kNoOperator);
        // Records with flags 0x83 get the operand's address, so a load at its end is withdrawn.
        // The type check is then left out, because operand describes the loaded value and no
        // longer what is on the stack.
        if (record.flags == 0x83 && record.id != kLoad && LastIsLoad())
            TakeBackLoad();
        else
            Check(operand, record.argumentTypes[0]);
    }
    EmitKeyword(index);
    // With & the keyword's result must itself be an address, and it is passed on without a load.
    if (reference)
    {
        if (record.ResultCount() == 0 || !(record.resultType & 0x40))
            Stop(E::kNoOperator);
        return record.resultType;
    }
    if (record.ResultCount() == 0)
        return kNoValue;
    const int result = record.resultType;
    if (result == 0xFF || !(result & 0x40))
        return result;
    // 0x41 and 0x61 are passed on as the addresses 0x40 and 0x60. Another address result, 0x60 for
    // instance, is read at once and counts as an integer from here on.
    if (result == 0x41 || result == 0x61)
        return result - 1;
    Load(result);
    return 0;
}

// The opcode is written first, and the class then decides what follows it. Handlers such as
// HandleCase and HandleTable find their own opcode at Pos() - 1, which holds as long as it is a
// single byte. A class not listed needs nothing beyond the opcode.
void Compiler::EmitKeyword(int index)
{
    const RxlKeyword& record = m_table.Record(index);
    Id(record.id);
    switch (record.keywordClass)
    {
    case 1:
        return HandleIf();
    case 2:
        return HandleElse();
    case 3:
    case 7:
    case 9:
        Stop(E::kStructure); // closing words are the compiler's to write
    case 4:
        // The top is noted behind the do opcode. The loop's statements are not parsed here: they
        // arrive as the ones that follow, until HandleUntil finds this construct innermost.
        Open(Construct::LoopTop, Pos());
        PushBreak(SIZE_MAX);
        m_noSemicolon = true;
        return;
    case 5:
        return HandleUntil();
    case 6:
        return HandleWhile();
    case 8:
        return HandleRepeat();
    case 10:
        return HandleProc();
    case 12:
        // The operand leads to the default branch. HandleElse sets it, and CloseSwitch points it
        // at the end of the switch when there was no else.
        Open(Construct::Switch, Placeholder());
        return;
    case 13:
        return HandleCase();
    case 14:
        return HandleResume();
    case 15:
        return HandleDeclaration(record);
    case 16:
        Stop(E::kNoOperator); // init blocks come from declarations only
    case 17:
        return HandleTable();
    case 32:
        return HandleBreak();
    case 38:
        // The word leaves no code. Its flag applies to the next declaration, and HandleDeclaration
        // clears it when done.
        TakeBack(2);
        m_unsigned = true;
        m_noSemicolon = true;
        return;
    case 43:
        return HandleAlloc();
    case 46:
        U16(0);
        return;
    }
}

// --- literals
// ---------------------------------------------------------------------------------------------------------------

// 0, 1, 2, -1 and -2 as their one-byte records, else the literal opcode of the radix with the fewest bytes.
int Compiler::IntegerLiteral(const RxlNumber& n, bool negative)
{
    // Negated as an unsigned number, since negating INT32_MIN in int32_t would overflow; it comes
    // out unchanged.
    const int32_t v = negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(n.integer)) : n.integer;
    if (v >= -2 && v <= 2)
    {
        // The list begins at -2, hence the + 2: for v = -1 it reads kSmall[1], which is 43.
        static constexpr uint8_t kSmall[] = {44, 43, 40, 41, 42};
        Byte(kSmall[v + 2]);
        return 0;
    }
    const int cb = RxlIntegerBytes(v);
    // The byte count picks the opcode: a base of 240 with two bytes gives 241. The value follows
    // with its low byte first.
    Byte(static_cast<uint32_t>(RxlLiteralBase(n.radix) + cb - 1));
    for (int i = 0; i < cb; ++i)
        Byte((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return 0;
}

// "$" and hexadecimal digits, "%" and binary digits: the older spellings of 0x and 0b, which the literal
// records of `$` and `%` stand for.
int Compiler::PrefixedLiteral(int radix)
{
    ++m_pos;
    uint32_t value = 0;
    // Eight hexadecimal or 32 binary digits fill 32 bits exactly, so value cannot overflow;
    // further digits are left in the text. $FF runs 15, then 15 * 16 + 15 = 255, and $FFFFFFFF
    // becomes -1, which IntegerLiteral writes as one byte. ParseOperand has made sure of a first
    // digit.
    for (int d = 0; d < (radix == 16 ? 8 : 32); ++d)
    {
        const char c = Cur();
        int digit = -1;
        if (IsDigit(c))
            digit = c - '0';
        else if (radix == 16 && std::isxdigit(static_cast<unsigned char>(c)))
            digit = (c | 0x20) - 'a' + 10;
        if (digit < 0 || digit >= radix)
            break;
        value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
        ++m_pos;
    }
    RxlNumber n;
    n.kind = RxlNumber::Kind::Integer;
    n.radix = radix;
    n.integer = static_cast<int32_t>(value);
    return IntegerLiteral(n, false);
}

int Compiler::NumberLiteral(bool negative)
{
    const RxlNumber n = Number();
    switch (n.kind)
    {
    case RxlNumber::Kind::Integer:
        return IntegerLiteral(n, negative);
    case RxlNumber::Kind::Fixed:
    {
        const float f = negative ? -n.real : n.real;
        // Values in range become 16.16 fixed point: 1.5 is stored as 98304. Larger ones would not
        // fit the 16 integer bits and keep their float bits instead. Either way the type is 3, so
        // the rest of the expression does not see the difference.
        if (std::fabs(f) < 32767.99f)
        {
            Byte(RxlOp::kFixedLiteral);
            I32(static_cast<int32_t>(static_cast<double>(f) * 65536.0));
            return 3;
        }
        Byte(RxlOp::kFloatLiteral);
        I32(std::bit_cast<int32_t>(f));
        return 3;
    }
    case RxlNumber::Kind::Float:
        Byte(RxlOp::kFloatLiteral);
        I32(std::bit_cast<int32_t>(negative ? -n.real : n.real));
        return 3;
    default:
        Stop(E::kInteger);
    }
}

// The character of an escape after its backslash: the C letters, \x and two hexadecimal digits (a digit
// above 9 counts as its low four bits plus 9), or the character itself.
char Compiler::Escape(int16_t code)
{
    const char e = Cur();
    if (e == '\0')
        Stop(code);
    ++m_pos;
    switch (e)
    {
    case '0':
        return '\0';
    case 'b':
        return '\b';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'x':
    {
        int value = 0;
        for (int i = 0; i < 2; ++i)
        {
            const char h = Cur();
            if (h == '\0')
                Stop(code);
            ++m_pos;
            // In \x4A the 4 gives 4, and the A, 0x41, gives 1 + 9 = 10, so the value is 4 * 16 +
            // 10 = 74. Lower case works out the same, as the low four bits agree.
            value = value * 16 + ((h & 0x0F) + (h > '9' ? 9 : 0));
        }
        return static_cast<char>(value & 0xFF);
    }
    }
    return e;
}

// The bytes of a string literal from the opening quote, adjacent literals joined.
std::string Compiler::ReadStringBytes(int16_t code)
{
    std::string bytes;
    while (Cur() == '"')
    {
        ++m_pos;
        for (;;)
        {
            const char c = Cur();
            // A literal cannot run over a line end. Longer text is written as several literals,
            // which the outer loop joins even across blanks, lines and comments.
            if (c == '\0' || c == '\r' || c == '\n')
                Stop(code);
            ++m_pos;
            if (c == '"')
                break;
            if (bytes.size() >= L::kCodeBytes)
                Stop(E::kCodeFull);
            if (c != '\\')
            {
                bytes.push_back(c);
                continue;
            }
            bytes.push_back(Escape(code));
        }
        SkipBlanks();
        if (Cur() == '\0')
            Stop(code);
    }
    return bytes;
}

int Compiler::StringLiteral()
{
    Byte(RxlOp::kString);
    const size_t length = Placeholder();
    const std::string bytes = ReadStringBytes(E::kString);
    for (char c : bytes)
        Byte(static_cast<uint8_t>(c));
    Byte(0);
    // The length counts the closing zero, so "ab" is written as 19, 3, 0, the two letters and 0.
    // It is filled in afterwards because joined literals and escapes make it unknown at the start.
    StoreU16(&m_code[length], static_cast<uint16_t>(bytes.size() + 1));
    return 0x40;
}

int Compiler::ObjectOperand(bool reference)
{
    int32_t number = 0;
    if (Cur() == '#')
    {
        ++m_pos;
        if (!IsDigit(Cur()))
            Stop(E::kObjectNumber);
        int64_t n = 0;
        while (IsDigit(Cur()))
        {
            // Held at 100000, so that a long run of digits cannot overflow and is still refused by
            // the test below.
            n = std::min<int64_t>(n * 10 + (Cur() - '0'), 100000);
            ++m_pos;
        }
        if (n > 9999)
            Stop(E::kObjectNumber);
        number = static_cast<int32_t>(n);
    }
    else
    {
        ++m_pos;
        const size_t close = m_src.find('\'', m_pos);
        if (close == std::string_view::npos)
            Stop(E::kUnknownName);
        const std::string_view name = m_src.substr(m_pos, close - m_pos);
        m_pos = close + 1;
        number = name.size() <= 32 ? m_world.FindObject(name) : -1;
        if (number < 0)
            Stop(E::kUnknownName);
        if (number > 32700)
            Stop(E::kObjectNumber);
    }
    if (Cur() != '.')
    {
        // A number without a dot after it is an object number, type 1: #12 becomes 239, 12, 0.
        Byte(RxlOp::kObjectLiteral);
        U16(static_cast<uint32_t>(number));
        return 1;
    }
    // Another object's variable, by its name in that object's name chunk.
    ++m_pos;
    const std::string name = ReadName(9);
    if (name.empty() || name.size() > 8)
        Stop(E::kOtherVariable);
    const std::span<const uint8_t> chunk = m_world.VariableNames(static_cast<uint16_t>(number));
    int variable = -1;
    // The chunk has six head bytes with the record count at 4, then records of ten bytes: the
    // variable's index and nine bytes of name. AddVariable and Run write the same layout. The loop
    // is bounded by the chunk's size as well as by the count, so a count that is too high reads
    // nothing past the end.
    if (chunk.size() >= 6)
    {
        const uint32_t count = LoadU16(&chunk[4]);
        for (uint32_t i = 0; i < count && 6 + 10 * (i + 1) <= chunk.size(); ++i)
        {
            const char* stored = reinterpret_cast<const char*>(&chunk[6 + 10 * i + 1]);
            if (std::string_view(stored, strnlen(stored, 9)) == name)
            {
                variable = chunk[6 + 10 * i];
                break;
            }
        }
    }
    if (variable < 0)
        Stop(E::kOtherVariable);
    // The variable's index goes on the stack first, then the object number, and id 150 works on
    // both. The index uses the two-byte integer literal, opcode 241.
    Byte(241);
    U16(static_cast<uint32_t>(variable) & 0x7FFF);
    Byte(RxlOp::kObjectLiteral);
    U16(static_cast<uint32_t>(number));
    Id(150);
    Variable v;
    // Stands when the object's program does not open with a defvar block covering the variable.
    // Otherwise the descriptor is read from that block, four head bytes in and three bytes per
    // variable, as FlushDeclarations lays it out.
    v.descriptor = 0x60;
    const std::span<const uint8_t> program = m_world.Program(static_cast<uint16_t>(number));
    if (program.size() >= 4 && program[0] == RxlOp::kDefVar && variable < program[1] &&
        4u + 3u * static_cast<uint32_t>(variable) < program.size())
        v.descriptor = program[4 + 3 * static_cast<size_t>(variable)];
    // A cleared 0x40 bit marks an array. Its true size does not matter here; 1 is enough to make
    // the test below yield an address without a load.
    if (!(v.descriptor & 0x40))
        v.arraySize = 1;
    if (reference || v.arraySize)
        return 0x40 | (v.descriptor & 0xB0) | (reference ? kAddressOf : 0);
    Load(0x60);
    if (v.descriptor & 0x80)
        return 0x40 | (v.descriptor & 0x30);
    return (v.descriptor & 7) == 6 ? 1 : 0;
}

int Compiler::VariableOperand(const Variable& v, int index, bool reference)
{
    // Indices 0 to 2 use the one-byte records for small numbers, 40 to 42. Index 5 is written as
    // 240, 5.
    if (index <= 2)
        Byte(static_cast<uint32_t>(40 + index));
    else
    {
        Byte(240);
        Byte(static_cast<uint32_t>(index));
    }
    Id(142);
    // An array, or a variable under &, stays an address so that it can be indexed or passed on. A
    // scalar is loaded at once, and ParseExpression withdraws that load if an assignment follows.
    if (reference || v.arraySize)
        return 0x40 | (v.descriptor & 0xB0) | (reference ? kAddressOf : 0);
    Load(0x60);
    // The loaded value of a pointer is again an address and keeps the 0x40 bit. Storage 6 yields
    // an object number, type 1, and the remaining storages an integer.
    if (v.descriptor & 0x80)
        return 0x40 | (v.descriptor & 0x30);
    return (v.descriptor & 7) == 6 ? 1 : 0;
}

// The arity byte holds the argument count in its high half and the result count in its low half,
// as HandleProc writes it: 0x21 is two arguments and one result. Arguments must yield a value, but
// their types are not checked. The call ends in one zero byte per argument after a fixed zero.
int Compiler::ProcedureCall(const RxlProcedureInfo& procedure)
{
    const int arguments = procedure.arity >> 4;
    if (arguments > 0)
    {
        Expect('(', E::kOpenParen);
        for (int i = 0; i < arguments; ++i)
        {
            if (i > 0)
                Expect(',', E::kComma);
            if (ParseExpression() == kNoValue)
                Stop(E::kNoOperator);
        }
        Expect(')', E::kCloseParen);
    }
    Byte(RxlOp::kCallLong);
    U16(static_cast<uint32_t>(procedure.number));
    Byte(procedure.arity);
    Byte(0);
    for (int i = 0; i < arguments; ++i)
        Byte(0);
    return (procedure.arity & 0x0F) ? 0 : kNoValue;
}

// --- control structures
// -----------------------------------------------------------------------------------------------------

bool Compiler::NextKeywordIs(uint16_t a, uint16_t b)
{
    SkipBlanks();
    int length = 0;
    const int index = m_table.FindKeyword(Rest(), 0, &length);
    return index >= 0 && (m_table.Record(index).id == a || m_table.Record(index).id == b);
}

// Lays out if, d1, body, then, or with an else: if, d1, first body, else, d2, second body, then.
// With the if at 10 and a body of five bytes, d1 is at 11, the then at 18, and d1 holds 19 - 13 =
// 6.
void Compiler::HandleIf()
{
    const size_t mine = Open(Construct::If);
    const size_t d1 = Placeholder();
    ParseStatement();
    if (NextKeywordIs(RxlOp::kElse, RxlOp::kElse))
    {
        // Steps over the four letters of else, which NextKeywordIs has found but not consumed.
        m_pos += 4;
        Id(RxlOp::kElse);
        const size_t d2 = Placeholder();
        // A failed test lands behind the else and its operand, at the start of the second body.
        // The first body runs into the else and leaves by d2.
        PatchJump(d1, Pos());
        ParseStatement();
        Id(RxlOp::kThen);
        PatchJump(d2, Pos());
    }
    else
    {
        Id(RxlOp::kThen);
        PatchJump(d1, Pos());
    }
    CloseAt(mine);
    m_noSemicolon = true;
}

void Compiler::HandleElse()
{
    // Reached as a statement: the default branch of a switch whose last case is done.
    if (Innermost().kind != Construct::Switch)
        Stop(E::kStructure);
    const size_t sw = InnermostIndex();
    // The opcode that EmitKeyword has just written. The last case's link must lead to the opcode
    // itself, so the position is taken before the operand is added.
    const size_t elseAt = Pos() - 1;
    if (m_constructs[sw].caseLink != SIZE_MAX)
        StoreU16(&m_code[m_constructs[sw].caseLink],
                 static_cast<uint16_t>(elseAt - m_constructs[sw].caseLink - 2));
    // Tells CloseSwitch that the last link is already set, as it would otherwise point it at the
    // end.
    m_constructs[sw].caseLink = SIZE_MAX;
    const size_t dE = Placeholder();
    // The switch's own operand leads straight into the default body, past the else and its
    // operand, whose jump would skip that body.
    PatchJump(m_constructs[sw].at, Pos());
    m_constructs[sw].defaultSet = true;
    const size_t mine = Open(Construct::Case);
    ParseStatement();
    CloseAt(mine);
    Id(RxlOp::kThen);
    PatchJump(dE, Pos());
    CloseSwitch(sw);
    m_noSemicolon = true;
}

// Ends the chain of links and, if no else was met, sends the switch's default operand to the end.
// CloseAt has to come last: erasing the entry ends the life of the reference sw.
void Compiler::CloseSwitch(size_t index)
{
    const OpenConstruct& sw = m_constructs[index];
    if (sw.caseLink != SIZE_MAX)
        StoreU16(&m_code[sw.caseLink], static_cast<uint16_t>(Pos() - sw.caseLink - 2));
    if (!sw.defaultSet)
        PatchJump(sw.at, Pos());
    CloseAt(index);
}

void Compiler::HandleCase()
{
    if (Innermost().kind != Construct::Switch)
        Stop(E::kStructure);
    // Links run from the end of one link to the opcode of the next case. With a link at 20, four
    // bytes of value and a body of five, the next case stands at 31 and the link holds 31 - 22 =
    // 9.
    const size_t caseAt = Pos() - 1;
    const size_t sw = InnermostIndex();
    if (m_constructs[sw].caseLink != SIZE_MAX)
        StoreU16(&m_code[m_constructs[sw].caseLink],
                 static_cast<uint16_t>(caseAt - m_constructs[sw].caseLink - 2));
    m_constructs[sw].caseLink = Placeholder();
    I32(IntegerIn(INT32_MIN, INT32_MAX, E::kInteger));
    Expect(':', E::kColon);
    // Covers the switch while the body is parsed, so that a case or else inside the body does not
    // attach to it by mistake: the innermost kind is then Case, and the handler stops.
    const size_t mine = Open(Construct::Case);
    ParseStatement();
    CloseAt(mine);
    // If another case or an else comes next, the switch stays open and that word links itself on
    // when it is parsed. Otherwise the switch is finished here.
    if (!NextKeywordIs(RxlOp::kCase, RxlOp::kElse))
    {
        Id(RxlOp::kThen);
        CloseSwitch(sw);
    }
    m_noSemicolon = true;
}

// The condition has been compiled before this opcode as its argument. The jump goes back to the
// byte behind the do, and breaks of the loop land behind the operand.
void Compiler::HandleUntil()
{
    if (Innermost().kind != Construct::LoopTop)
        Stop(E::kStructure);
    const size_t d = Placeholder();
    PatchJump(d, Innermost().at);
    PatchBreaks(Pos());
    Close();
}

// KeywordOperand has written the do and opened the construct, and the test is already compiled. d1
// leaves the loop when the test fails, and d2 goes back to the top so that the test runs again:
// with the top at 11 and d2 at 40 it holds 11 - 42 = -31.
void Compiler::HandleWhile()
{
    if (Innermost().kind != Construct::WhileTest)
        Stop(E::kStructure);
    const size_t mine = InnermostIndex();
    const size_t top = Innermost().at;
    const size_t d1 = Placeholder();
    ParseStatement();
    Id(RxlOp::kEndWhile);
    const size_t d2 = Placeholder();
    PatchJump(d2, top);
    PatchJump(d1, Pos());
    PatchBreaks(Pos());
    CloseAt(mine);
    m_noSemicolon = true;
}

// The count was compiled as the argument and stands before the opcode, so the jump at the end
// leads to the body alone and does not evaluate the count again.
void Compiler::HandleRepeat()
{
    const size_t mine = Open(Construct::Repeat);
    PushBreak(SIZE_MAX);
    const size_t body = Pos();
    ParseStatement();
    Id(RxlOp::kNext);
    const size_t d = Placeholder();
    PatchJump(d, body);
    PatchBreaks(Pos());
    CloseAt(mine);
    m_noSemicolon = true;
}

void Compiler::HandleBreak()
{
    for (auto it = m_constructs.rbegin(); it != m_constructs.rend(); ++it)
    {
        if (it->kind == Construct::If || it->kind == Construct::Switch || it->kind == Construct::Case)
            continue;
        // Leaving a repeat needs an opcode of its own. The one byte EmitKeyword has just written
        // is replaced before the operand is added, while it is still the last byte of the code.
        if (it->kind == Construct::Repeat)
            m_code.back() = RxlOp::kBreakRepeat;
        break;
    }
    PushBreak(Placeholder());
}

// Ends the scope before it, then writes a header of twelve bytes: opcode, two-byte link, eight
// bytes of name and the arity. The order matters: the proc opcode is taken back first so that
// Pos() is the end of the earlier scope, and the declarations are flushed before the new header
// fixes its own place.
void Compiler::HandleProc()
{
    const Construct innermost = Innermost().kind;
    if (innermost != Construct::TopLevel && innermost != Construct::Procedure)
        Stop(E::kStructure);
    TakeBack(1);
    // The code before this header is the previous procedure (or the main part): it ends here.
    if (innermost == Construct::TopLevel)
        m_shared = m_variables;
    if (innermost == Construct::Procedure)
    {
        const size_t header = m_scopeStart - kRxlProcHeaderBytes;
        // The link counts from its own end to the next header. A header at 100 and code up to 150
        // give 150 - 103 = 47, and FlushDeclarations adds what it inserts.
        StoreU16(&m_code[header + 1], static_cast<uint16_t>(Pos() - header - 3));
        Close();
    }
    FlushDeclarations();
    const size_t header = Pos();
    Byte(RxlOp::kProc);
    U16(0);
    Expect('(', E::kOpenParen);
    SkipBlanks();
    if (!IsNameStart(Cur()))
        Stop(E::kProcedureName);
    const std::string name = ReadName(8);
    // ReadName keeps up to eight characters, so a size of 8 means that the name was too long.
    // Seven at most leave a zero at the end of the eight-byte field.
    if (name.size() > 7 || IsKeywordName(name) ||
        std::find(m_procedures.begin(), m_procedures.end(), name) != m_procedures.end())
        Stop(E::kProcedureName);
    if (static_cast<int>(m_procedures.size()) >= L::kProcedures)
        Stop(E::kLimit);
    m_procedures.push_back(name);
    for (size_t i = 0; i < 8; ++i)
        Byte(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    int results = 0;
    int arguments = 0;
    SkipBlanks();
    if (Cur() == ',')
    {
        ++m_pos;
        results = IntegerIn(0, 1, E::kResults);
        SkipBlanks();
        if (Cur() == ',')
        {
            ++m_pos;
            arguments = IntegerIn(0, 7, E::kArguments);
        }
    }
    SkipBlanks();
    // A digit here means that the numbers were not separated, which is reported as a missing
    // comma.
    if (Cur() != ')')
        Stop(IsDigit(Cur()) ? E::kComma : E::kCloseParen);
    ++m_pos;
    // Two arguments and one result give 2 * 16 + 1 = 33.
    Byte(static_cast<uint32_t>(arguments * 16 + results));
    m_procedureResults = results;
    Open(Construct::Procedure, header);
    // From here on declarations gather for the new procedure, and they will be inserted behind its
    // header.
    m_scopeStart = Pos();
    m_scopeIsProcedure = true;
    m_usedShared = false;
}

// Reserves room for saved state: a zero offset of four bytes, the two counts, six bytes for each
// value and four for each entry. Two values and three entries make 7 + 12 + 12 = 31 bytes with the
// opcode.
void Compiler::HandleResume()
{
    Expect('(', E::kOpenParen);
    const int32_t values = IntegerIn(0, 64, E::kInteger);
    Expect(',', E::kComma);
    const int32_t entries = IntegerIn(0, 64, E::kInteger);
    Expect(')', E::kCloseParen);
    I32(0);
    Byte(static_cast<uint32_t>(values));
    Byte(static_cast<uint32_t>(entries));
    for (int i = 0; i < 6 * values + 4 * entries; ++i)
        Byte(0);
}

void Compiler::HandleTable()
{
    // Both positions are kept because the opcode and the count are settled later: a # before the
    // first value turns the table into an object table, and the number of values is known at the
    // closing brace. A # before later values is accepted without effect.
    const size_t opAt = Pos() - 1;
    const size_t countAt = Pos();
    Byte(0);
    SkipBlanks();
    if (Cur() == ')')
        ++m_pos;
    Expect('{', E::kOpenBrace);
    int count = 0;
    for (;;)
    {
        SkipBlanks();
        if (Cur() == '#')
        {
            if (count == 0)
                m_code[opAt] = RxlOp::kObjectTable;
            ++m_pos;
        }
        const RxlNumber n = Number();
        if (n.kind != RxlNumber::Kind::Integer)
            Stop(E::kInteger);
        if (++count > L::kTableValues)
            Stop(E::kLimit);
        I32(n.integer);
        SkipBlanks();
        if (Cur() != ',')
            break;
        ++m_pos;
    }
    Expect('}', E::kCloseBrace);
    m_code[countAt] = static_cast<uint8_t>(count);
}

void Compiler::HandleAlloc()
{
    Expect('(', E::kOpenParen);
    const int32_t n = IntegerIn(0, INT32_MAX, E::kInteger);
    Expect(')', E::kCloseBrace);
    // The sum is taken in 64 bits, so a huge n cannot wrap around and pass. The 2 stands for the
    // length about to be written.
    if (static_cast<uint64_t>(n) + Pos() + 2 > L::kCodeBytes)
        Stop(E::kCodeFull);
    U16(static_cast<uint32_t>(n));
    m_code.insert(m_code.end(), static_cast<size_t>(n), 0);
}

// --- declarations
// -------------------------------------------------------------------------------------------------------------

bool Compiler::IsKeywordName(std::string_view name) const
{
    for (int i = 0; i < m_table.Count(); ++i)
        if (m_table.Record(i).Name() == name)
            return true;
    return false;
}

void Compiler::AddVariable(std::string name, uint8_t descriptor)
{
    // Its own variables would take the place of the shared ones that the procedure's code already uses.
    if (m_usedShared)
        Stop(E::kDeclaration);
    // Two limits apply: one for the scope and one for the program, which also counts the scopes
    // already flushed.
    if (static_cast<int>(m_variables.size()) >= L::kVariables ||
        m_base + static_cast<int>(m_variables.size()) >= L::kProgramVariables)
        Stop(E::kLimit);
    if (m_options.keepNames)
    {
        // A record has ten bytes: the program-wide index and nine of name, padded with zeros.
        // Names have been cut to eight characters, so a zero always follows. ObjectOperand
        // searches records of this shape.
        m_names.push_back(static_cast<uint8_t>(m_base + static_cast<int>(m_variables.size())));
        for (size_t i = 0; i < 9; ++i)
            m_names.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    }
    m_variables.push_back({std::move(name), descriptor, 0});
}

// Takes back the opcode written by EmitKeyword and gathers names, sizes and initial values
// instead. A defvar list ends with a parenthesis, which is consumed here; the list of a type word
// ends at the semicolon, which is left for ParseStatement.
void Compiler::HandleDeclaration(const RxlKeyword& record)
{
    const bool defvar = record.id == RxlOp::kDefVar;
    TakeBack(defvar ? 1 : 2);
    const uint8_t storage = defvar ? 3 : static_cast<uint8_t>(record.id & 7);
    const char closing = defvar ? ')' : ';';
    if (defvar)
        Expect('(', E::kOpenParen);
    for (;;)
    {
        SkipBlanks();
        // A number in defvar asks for that many unnamed variables: defvar(3) in an empty scope
        // creates v1, v2 and v3. The limits in AddVariable stop a number that is too large.
        if (defvar && IsDigit(Cur()))
        {
            const int32_t n = IntegerIn(1, INT32_MAX, E::kInteger);
            for (int32_t i = 0; i < n; ++i)
                AddVariable("v" + std::to_string(m_variables.size() + 1), 0x63);
            Expect(')', E::kCloseParen);
            break;
        }
        bool pointer = false;
        if (Cur() == '*')
        {
            pointer = true;
            ++m_pos;
            SkipBlanks();
        }
        if (!IsNameStart(Cur()))
            Stop(E::kOtherVariable);
        std::string name = ReadName(8);
        if (IsKeywordName(name) || std::any_of(m_variables.begin(), m_variables.end(),
                                               [&](const Variable& v) { return v.name == name; }))
            Stop(E::kDeclaration);
        uint8_t descriptor =
            static_cast<uint8_t>(0x60 + storage + (m_unsigned ? 8 : 0) + (pointer ? 0x80 : 0));
        AddVariable(std::move(name), descriptor);
        SkipBlanks();
        if (Cur() == '[')
        {
            ++m_pos;
            const int32_t n = IntegerIn(1, 32767, E::kInteger);
            Expect(']', E::kCloseBracket);
            m_variables.back().arraySize = static_cast<uint32_t>(n);
            // Clearing 0x40 marks the array: 0x63 becomes 0x23. The operand methods later read the
            // size instead, while ObjectOperand has only this bit to go by for another object's
            // variable.
            m_variables.back().descriptor &= static_cast<uint8_t>(~0x40);
            SkipBlanks();
        }
        if (Cur() == '=')
        {
            if (pointer || storage == 6)
                Stop(E::kDeclaration);
            ++m_pos;
            InitialValue(m_variables.back(), static_cast<int>(m_variables.size()) - 1);
            SkipBlanks();
        }
        if (Cur() == ',')
        {
            ++m_pos;
            continue;
        }
        if (Cur() == closing)
        {
            if (defvar)
                ++m_pos;
            break;
        }
        if (Cur() == '\0' || Cur() == (defvar ? ';' : ')'))
            Stop(defvar ? E::kCloseParen : E::kSemicolon);
        Stop(E::kDeclaration);
    }
    // An unsigned covers all the names of one declaration and ends with it.
    m_unsigned = false;
}

void Compiler::AppendValue(std::vector<uint8_t>& data, int storage, const RxlNumber& n)
{
    const bool integer = n.kind == RxlNumber::Kind::Integer;
    const bool real = n.kind == RxlNumber::Kind::Fixed || n.kind == RxlNumber::Kind::Float;
    int32_t word = 0;
    int cb = 4;
    switch (storage)
    {
    case 4: // fixed
    {
        if (!integer && !real)
            Stop(E::kInteger);
        const double v =
            integer ? static_cast<double>(n.integer) * 65536.0 : static_cast<double>(n.real) * 65536.0;
        // Tested in double before the conversion, as turning an out-of-range value into an int32_t
        // is undefined. Written this way round, the test also refuses a NaN.
        if (!(v > -2147483648.0 && v < 2147483648.0))
            Stop(E::kInteger);
        // Fixed point with 16 fraction bits: 1.5 becomes 98304, and an integer 2 becomes 131072.
        word = static_cast<int32_t>(v);
        break;
    }
    case 5: // float
        if (!integer && !real)
            Stop(E::kInteger);
        word = std::bit_cast<int32_t>(integer ? static_cast<float>(n.integer) : n.real);
        break;
    default:
        if (!integer)
            Stop(E::kInteger);
        word = n.integer;
        cb = static_cast<int>(RxlStorageSize(static_cast<int16_t>(storage)));
    }
    for (int i = 0; i < cb; ++i)
        data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(word) >> (8 * i)));
}

// Builds one entry of the init block: the variable's index within its scope, then its value bytes.
// For an array the entry covers all the elements, so its length follows from the declaration and
// is not stored.
void Compiler::InitialValue(const Variable& v, int index)
{
    const int storage = v.descriptor & 7;
    const uint32_t element = RxlStorageSize(static_cast<int16_t>(storage));
    std::vector<uint8_t> data;
    data.push_back(static_cast<uint8_t>(index));
    SkipBlanks();
    if (v.arraySize)
    {
        if (storage == 0 && Cur() == '"')
        {
            const std::string text = ReadStringBytes(E::kString);
            // Text may fill the array completely; a closing zero is there only if there is room
            // for it.
            if (text.size() > v.arraySize)
                Stop(E::kString);
            data.insert(data.end(), text.begin(), text.end());
        }
        else if (Cur() == '{')
        {
            ++m_pos;
            uint32_t n = 0;
            for (;;)
            {
                SkipBlanks();
                // Looked for before each value, so an empty list and a comma after the last value
                // are both accepted.
                if (Cur() == '}')
                    break;
                if (n == v.arraySize)
                    Stop(E::kCloseBrace);
                AppendValue(data, storage, Number());
                ++n;
                SkipBlanks();
                if (Cur() != ',')
                    break;
                ++m_pos;
            }
            Expect('}', E::kCloseBrace);
        }
        else
            Stop(E::kOpenBrace);
        // Values not given become zero. Four elements of four bytes, with two values given, grow
        // from 9 to 17 bytes including the index.
        data.resize(1 + static_cast<size_t>(element) * v.arraySize, 0);
    }
    else if (storage == 0 && Cur() == '\'')
    {
        ++m_pos;
        char c = Cur();
        if (c == '\0' || c == '\r' || c == '\n' || c == '\'')
            Stop(E::kString);
        ++m_pos;
        if (c == '\\')
            c = Escape(E::kString);
        if (Cur() != '\'')
            Stop(E::kString);
        ++m_pos;
        data.push_back(static_cast<uint8_t>(c));
    }
    else
        AppendValue(data, storage, Number());
    m_initBytes += static_cast<uint32_t>(data.size());
    if (m_initBytes > L::kInitBytes)
        Stop(E::kLimit);
    m_initEntries.push_back(std::move(data));
}

void Compiler::InsertAt(size_t at, const std::vector<uint8_t>& bytes)
{
    if (m_code.size() + bytes.size() > L::kCodeBytes)
        Stop(E::kCodeFull);
    m_code.insert(m_code.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
}

void Compiler::ShiftComments(size_t from, size_t by, bool clampNegative)
{
    for (Comment& c : m_comments)
    {
        // A comment exactly at the insertion point moves with the code behind it. With
        // clampNegative, comments from before the first statement get offset 0 in place of -1.
        if (c.offset >= 0 && static_cast<size_t>(c.offset) >= from)
            c.offset += static_cast<int32_t>(by);
        else if (clampNegative && c.offset < 0)
            c.offset = 0;
    }
}

// Inserts the init block and then the defvar block at the same place, so that defvar ends up in
// front. Jumps inside the scope are relative and stay right, whereas comment offsets and the
// procedure's link have to be raised. Afterwards the lists are empty for the next scope.
void Compiler::FlushDeclarations()
{
    size_t inserted = 0;
    if (!m_initEntries.empty())
    {
        // Opcode, flag, a two-byte length counted from behind itself, and the number of entries,
        // filled from the newest declaration back to the oldest.
        std::vector<uint8_t> init = {RxlOp::kInit, 0, 0, 0, static_cast<uint8_t>(m_initEntries.size())};
        for (auto it = m_initEntries.rbegin(); it != m_initEntries.rend(); ++it)
            init.insert(init.end(), it->begin(), it->end());
        StoreU16(&init[2], static_cast<uint16_t>(init.size() - 4));
        InsertAt(m_scopeStart, init);
        ShiftComments(m_scopeStart, init.size(), false);
        inserted += init.size();
    }
    if (!m_variables.empty())
    {
        const size_t n = m_variables.size();
        // Four head bytes, three bytes per variable for descriptor and storage offset, then the
        // storage. For two scalars of four bytes the storage starts at 10 and the offsets, counted
        // from behind the head, are 6 and 10; the block has 18 bytes and the stored length is 14.
        std::vector<uint8_t> defvar(4 + 3 * n, 0);
        defvar[0] = RxlOp::kDefVar;
        defvar[1] = static_cast<uint8_t>(n);
        for (size_t i = 0; i < n; ++i)
        {
            const Variable& v = m_variables[i];
            const size_t storageAt = defvar.size() - 4;
            if (storageAt > 32767)
                Stop(E::kLimit);
            defvar[4 + 3 * i] = v.descriptor;
            StoreU16(&defvar[5 + 3 * i], static_cast<uint16_t>(storageAt));
            const uint32_t element =
                (v.descriptor & 0x80) ? 4 : RxlStorageSize(static_cast<int16_t>(v.descriptor & 7));
            // An array's storage begins with its element count, and its offset points at that
            // count. Pointers take four bytes whatever their storage number.
            if (v.arraySize)
            {
                defvar.push_back(static_cast<uint8_t>(v.arraySize));
                defvar.push_back(static_cast<uint8_t>(v.arraySize >> 8));
                defvar.resize(defvar.size() + static_cast<size_t>(element) * v.arraySize, 0);
            }
            else
                defvar.resize(defvar.size() + element, 0);
            if (defvar.size() > L::kCodeBytes)
                Stop(E::kCodeFull);
        }
        StoreU16(&defvar[2], static_cast<uint16_t>(defvar.size() - 4));
        InsertAt(m_scopeStart, defvar);
        ShiftComments(m_scopeStart, defvar.size(), true);
        inserted += defvar.size();
        m_base += static_cast<int>(n);
    }
    if (m_scopeIsProcedure && inserted)
    {
        // The link was set before the insertion and would fall short by the bytes added behind the
        // header.
        uint8_t* link = &m_code[m_scopeStart - kRxlProcHeaderBytes + 1];
        StoreU16(link, static_cast<uint16_t>(LoadU16(link) + inserted));
    }
    m_variables.clear();
    m_initEntries.clear();
    m_initBytes = 1;
}

// --- the whole
// ---------------------------------------------------------------------------------------------------------------

std::vector<uint8_t> Compiler::CommentChunk() const
{
    std::vector<uint8_t> chunk = {3, 0, 0, 0};
    for (const Comment& c : m_comments)
    {
        chunk.push_back(static_cast<uint8_t>(c.offset));
        chunk.push_back(static_cast<uint8_t>(static_cast<uint32_t>(c.offset) >> 8));
        chunk.insert(chunk.end(), c.text.begin(), c.text.end());
        chunk.push_back(0);
    }
    // The two-byte mark 0x7FFF stands where a further offset would and ends the list. The size
    // stored in the head includes head and mark, so a chunk without comments has 6 bytes.
    chunk.push_back(0xFF);
    chunk.push_back(0x7F);
    StoreU16(&chunk[2], static_cast<uint16_t>(chunk.size()));
    return chunk;
}

void Compiler::PositionOf(RxlCompileResult& r) const
{
    r.errorOffset = static_cast<uint32_t>(std::min(m_errorPos, m_src.size()));
    r.line = 1;
    r.column = 1;
    for (size_t i = 0; i < r.errorOffset; ++i)
    {
        if (m_src[i] == '\n')
        {
            ++r.line;
            r.column = 1;
        }
        else if (m_src[i] != '\r')
            ++r.column;
    }
}

RxlCompileResult Compiler::Run()
{
    RxlCompileResult result;
    // Lies at the bottom for the whole run, so that Innermost has an entry to return even outside
    // every construct.
    m_constructs.push_back({Construct::TopLevel, 0});
    try
    {
        SkipBlanks();
        while (Cur() != '\0')
        {
            ParseStatement();
            SkipBlanks();
        }
        // No further header follows to end the last procedure, so its link is set here, before the
        // end opcode is written, and leads to that opcode.
        if (Innermost().kind == Construct::Procedure)
        {
            const size_t header = m_scopeStart - kRxlProcHeaderBytes;
            StoreU16(&m_code[header + 1], static_cast<uint16_t>(Pos() - header - 3));
        }
        Id(RxlOp::kEnd);
        // Comes after the end opcode, which moves along with the scope's code; for a procedure the
        // link grows by the same amount.
        FlushDeclarations();
        result.status = static_cast<int16_t>(m_code.size());
    }
    catch (const CompileStop& stop)
    {
        result.status = stop.code;
    }
    if (m_options.keepComments)
        result.comments = CommentChunk();
    if (m_options.keepNames)
    {
        result.names = {2, 0, 0, 0, 0, 0};
        result.names.insert(result.names.end(), m_names.begin(), m_names.end());
        StoreU16(&result.names[2], static_cast<uint16_t>(result.names.size()));
        StoreU16(&result.names[4], static_cast<uint16_t>(m_names.size() / 10));
    }
    // Moved out after a failure too, in which case it holds the code written up to that point. The
    // comment and name chunks are likewise built from what had been gathered.
    result.code = std::move(m_code);
    PositionOf(result);
    return result;
}

} // namespace

// The compiler lives for this call alone, and the result owns its code and chunks, so the text,
// table and options need to last no longer than the call. Errors in the program come back in
// status, not as exceptions.
RxlCompileResult CompileBehaviour(const RxlKeywordTable& table, std::string_view source,
                                  const RxlCompileOptions& options)
{
    Compiler compiler(table, source, options);
    return compiler.Run();
}

// Returns views of string literals, which stay valid for the whole run of the program. A code
// without a case gives the plain text at the end.
std::string_view RxlCompileErrorText(int code) noexcept
{
    switch (code)
    {
    case E::kUnknownName:
        return "unknown name";
    case E::kStructure:
        return "misplaced or unclosed construct";
    case E::kProcedureName:
        return "bad procedure name";
    case E::kCodeFull:
        return "program too large";
    case E::kDeclaration:
        return "bad declaration";
    case E::kLimit:
        return "too many variables, procedures, breaks, operators, table values, initial bytes or nesting "
               "levels";
    case E::kObjectNumber:
        return "object number out of range";
    case E::kSemicolon:
        return "';' missing";
    case E::kNoOperator:
        return "no operator or value fits here";
    case E::kTypeOther:
        return "type mismatch";
    case E::kComma:
        return "',' missing";
    case E::kOtherVariable:
        return "unknown variable of another object";
    case E::kString:
        return "string or character not closed";
    case E::kOpenParen:
        return "'(' missing";
    case E::kCloseParen:
        return "')' missing";
    case E::kInteger:
        return "integer required";
    case E::kObject:
        return "object number required";
    case E::kReference:
        return "reference required";
    case E::kPointer:
        return "pointer required";
    case E::kReturn:
        return "return outside a procedure";
    case E::kIndexBase:
        return "'[' after something that is neither an array nor a pointer";
    case E::kCloseBracket:
        return "']' missing";
    case E::kResults:
        return "procedure result count must be 0 or 1";
    case E::kArguments:
        return "procedure argument count must be 0 to 7";
    case E::kColon:
        return "':' missing";
    case E::kOpenBrace:
        return "'{' missing";
    case E::kCloseBrace:
        return "'}' missing";
    }
    return "error";
}

} // namespace Quillomere
