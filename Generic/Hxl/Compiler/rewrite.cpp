// The rewriting of operator expressions: the operand pattern and its tree operations, the operator classes by
// operand kind, and one table of rules per operator, each row a pattern code and the shape it is rewritten
// to.
#include "Hxl/Compiler/rewrite.h"

#include "Hxl/Compiler/builtinnodes.h"
#include "Hxl/Compiler/constfold.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace Quillomere
{

namespace
{

using Pattern = CvxOperandPattern;

// --- the operator classes ------------------------------------------------------------------------------

enum class EvxValue : uint8_t
{
    Int,
    Float,
    Double,
};

struct SvxOperatorClass
{
    int32_t iKind;
    EvxValue eValue;
    // False for the classes that count as kind 0 in the right place.
    bool fKindOnRight;
};

const SvxOperatorClass* OperatorClass(const CvxParseNode& node)
{
    struct SvxEntry
    {
        const std::type_info* pType;
        SvxOperatorClass opClass;
    };
    static const SvxEntry kEntries[] = {
        {&typeid(CvxParseOperatorAddII), {Pattern::evxKindAdd, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorAddFF), {Pattern::evxKindAdd, EvxValue::Float, true}},
        {&typeid(CvxParseOperatorAddDD), {Pattern::evxKindAdd, EvxValue::Double, true}},
        {&typeid(CvxParseOperatorSubII), {Pattern::evxKindSubtract, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorSubFF), {Pattern::evxKindSubtract, EvxValue::Float, true}},
        {&typeid(CvxParseOperatorSubDD), {Pattern::evxKindSubtract, EvxValue::Double, true}},
        {&typeid(CvxParseOperatorMulII), {Pattern::evxKindMultiply, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorMulFF), {Pattern::evxKindMultiply, EvxValue::Float, true}},
        {&typeid(CvxParseOperatorMulDD), {Pattern::evxKindMultiply, EvxValue::Double, true}},
        {&typeid(CvxParseOperatorDivII), {Pattern::evxKindDivide, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorDivFF), {Pattern::evxKindDivide, EvxValue::Float, true}},
        {&typeid(CvxParseOperatorDivDD), {Pattern::evxKindDivide, EvxValue::Double, true}},
        {&typeid(CvxParseOperatorLShiftII), {Pattern::evxKindShiftLeft, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorRShiftII), {Pattern::evxKindShiftRight, EvxValue::Int, false}},
        {&typeid(CvxParseOperatorAndII), {Pattern::evxKindAnd, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorOrII), {Pattern::evxKindOr, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorXorII), {Pattern::evxKindXor, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorAndAndII), {Pattern::evxKindAndAnd, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorOrOrII), {Pattern::evxKindOrOr, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorNotI), {Pattern::evxKindNot, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorNotF), {Pattern::evxKindNot, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorNotD), {Pattern::evxKindNot, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorCompI), {Pattern::evxKindComplement, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorNegI), {Pattern::evxKindNegate, EvxValue::Int, true}},
        {&typeid(CvxParseOperatorNegF), {Pattern::evxKindNegate, EvxValue::Float, false}},
        {&typeid(CvxParseOperatorNegD), {Pattern::evxKindNegate, EvxValue::Double, false}},
    };
    // Every class above is a function reference: other nodes, most operands, need no look-up. The classes'
    // own type records are found by address first, without hashing their names; a record of another
    // library's copy of a class is still found by its name.
    if (node.AsFunctionRef() == nullptr)
        return nullptr;
    static const auto [kByRecord, kClasses] = []
    {
        std::unordered_map<const std::type_info*, const SvxOperatorClass*> byRecord;
        std::unordered_map<std::type_index, const SvxOperatorClass*> byName;
        for (const SvxEntry& entry : kEntries)
        {
            byRecord.emplace(entry.pType, &entry.opClass);
            byName.emplace(std::type_index(*entry.pType), &entry.opClass);
        }
        return std::pair(std::move(byRecord), std::move(byName));
    }();
    const std::type_info& type = typeid(node);
    if (const auto itRecord = kByRecord.find(&type); itRecord != kByRecord.end())
        return itRecord->second;
    // Most function references are of no class above (calls, assignments, comparisons): each thread keeps
    // the answers for the records it met last, so that the names are hashed once, not at every node. The
    // slots hold nothing to destroy, and the records are those of the node classes, which live as long as
    // this library and so as long as the slots.
    struct SvxSeen
    {
        const std::type_info* pType;
        const SvxOperatorClass* pClass;
    };
    constexpr size_t kSeenSlots = 64;
    thread_local SvxSeen t_aSeen[kSeenSlots] = {};
    SvxSeen& seen = t_aSeen[(reinterpret_cast<uintptr_t>(&type) >> 4) % kSeenSlots];
    if (seen.pType == &type)
        return seen.pClass;
    const auto it = kClasses.find(std::type_index(type));
    seen = {&type, it != kClasses.end() ? it->second : nullptr};
    return seen.pClass;
}

bool IsCommutative(int32_t iKind)
{
    return iKind == Pattern::evxKindAdd || iKind == Pattern::evxKindMultiply ||
           iKind == Pattern::evxKindAnd || iKind == Pattern::evxKindOr || iKind == Pattern::evxKindXor;
}

// The right operand that leaves the left one as it is: x op e is x.
int32_t Neutral(int32_t iKind)
{
    switch (iKind)
    {
    case Pattern::evxKindMultiply:
    case Pattern::evxKindDivide:
        return 1;
    case Pattern::evxKindAnd:
        return -1;
    default:
        return 0;
    }
}

// --- the rules -----------------------------------------------------------------------------------------
// In the shapes, op is the node's operator, o the operator of the operand that holds the constant, # the
// rule's combination of the constants; x, a and b are operands that are not constant, c, c1 and c2 literals.

enum class EvxShape : uint8_t
{
    DropNeutral,      // x op e -> x
    HoistLeft,        // (a o c) op x -> (x op a) o c
    HoistLeftInOrder, // (a o c) op x -> (a op x) o c
    HoistRight,       // x op (a o c) -> (x op a) o c, with c changed by the combination when it names one
    FoldIntoLeft,     // (a o c1) op c2 -> a o (c1 # c2); a, when asked, if c1 # c2 is o's neutral value
    FoldIntoOperand, // c1 op (a o c2) -> (c1 # c2) op a; unchanged, when asked, if that is op's neutral value
    ScaleLeft,       // (a * c) op c -> (a op 1) * c
    ScaleRight,      // c op (a * c) -> (1 op a) * c
    Regroup, // (a o c1) op (b o' c2) -> (a op b) o (c1 # c2); a op b, when asked, if that is o's neutral
    Cancel,  // -(-a) and ~(~a) -> a
    ShortCircuitAnd, // c && x -> x when c is not 0, else c
    ShortCircuitOr,  // c || x -> c when c is not 0, else x
};

// How a rule combines its constants, in the operator's type. Same requires two equal constants and gives
// that value; the last two change one constant.
enum class EvxCombine : uint8_t
{
    None,
    Add,
    Subtract,
    Multiply,
    Divide,
    And,
    Or,
    Xor,
    ShiftSum,
    Same,
    Negate,
    Reciprocal,
};

enum class EvxTypes : uint8_t
{
    All,
    IntOnly,
    FloatingOnly,
};

struct SvxRule
{
    int32_t iCode;
    EvxShape eShape;
    EvxCombine eCombine = EvxCombine::None;
    // The shape's alternative for a combined constant of the neutral value.
    bool fAlternative = false;
    EvxTypes eTypes = EvxTypes::All;
};

using enum EvxShape;
using enum EvxCombine;

// The commutative operators list a form with the constant on the left beside its mirror: the constant has
// moved to the right before the rule applies, while the code is still that of the source.
constexpr SvxRule kAddition[] = {
    {0x0100, DropNeutral},
    {0x0001, DropNeutral},
    {0x0082, HoistLeft},
    {0x0083, HoistLeft},
    {0x8200, HoistRight},
    {0x8300, HoistRight},
    {0x0182, FoldIntoLeft, Add, true},
    {0x8201, FoldIntoLeft, Add, true},
    {0x0183, FoldIntoLeft, Subtract, true},
    {0x8301, FoldIntoLeft, Subtract, true},
    {0x0184, ScaleLeft},
    {0x8401, ScaleLeft},
    {0x8484, Regroup, Same},
    {0x8686, Regroup, Same, false, EvxTypes::IntOnly},
    {0x8585, Regroup, Same, false, EvxTypes::FloatingOnly},
    {0x8282, Regroup, Add, true},
    {0x8283, Regroup, Subtract, true},
    {0x8382, Regroup, Subtract, true},
    {0x8383, Regroup, Add, true},
};

// A constant on the left alone, as in 0 - x, stays.
constexpr SvxRule kSubtraction[] = {
    {0x0100, DropNeutral},
    {0x0082, HoistLeftInOrder},
    {0x0083, HoistLeftInOrder},
    {0x8200, HoistRight, Negate},
    {0x8300, HoistRight, Negate},
    {0x0182, FoldIntoLeft, Subtract, true},
    {0x0183, FoldIntoLeft, Add, true},
    {0x8201, FoldIntoOperand, Subtract, true},
    {0x8301, FoldIntoOperand, Add, true},
    {0x0184, ScaleLeft},
    {0x8401, ScaleRight},
    {0x8484, Regroup, Same},
    {0x8686, Regroup, Same, false, EvxTypes::IntOnly},
    {0x8585, Regroup, Same, false, EvxTypes::FloatingOnly},
    {0x8282, Regroup, Subtract, true},
    {0x8283, Regroup, Add, true},
    {0x8382, Regroup, Add, true},
    {0x8383, Regroup, Subtract, true},
};

// x * 0 stays: the operand may have effects.
constexpr SvxRule kMultiplication[] = {
    {0x0100, DropNeutral},
    {0x0001, DropNeutral},
    {0x0084, HoistLeft},
    {0x8400, HoistRight},
    {0x0184, FoldIntoLeft, Multiply, true},
    {0x8401, FoldIntoLeft, Multiply, true},
    {0x8484, Regroup, Multiply, true},
    {0x0085, HoistLeft, None, false, EvxTypes::FloatingOnly},
    {0x8500, HoistRight, None, false, EvxTypes::FloatingOnly},
    {0x0185, FoldIntoLeft, Divide, true, EvxTypes::FloatingOnly},
    {0x8501, FoldIntoLeft, Divide, true, EvxTypes::FloatingOnly},
    {0x8485, Regroup, Divide, true, EvxTypes::FloatingOnly},
    {0x8584, Regroup, Divide, true, EvxTypes::FloatingOnly},
    {0x8585, Regroup, Multiply, true, EvxTypes::FloatingOnly},
};

// An int division has only x / 1: its quotients truncate, so no constant moves through it.
constexpr SvxRule kDivision[] = {
    {0x0100, DropNeutral},
    {0x0084, HoistLeftInOrder, None, false, EvxTypes::FloatingOnly},
    {0x0085, HoistLeftInOrder, None, false, EvxTypes::FloatingOnly},
    {0x0184, FoldIntoLeft, Divide, true, EvxTypes::FloatingOnly},
    {0x0185, FoldIntoLeft, Multiply, true, EvxTypes::FloatingOnly},
    {0x8400, HoistRight, Reciprocal, false, EvxTypes::FloatingOnly},
    {0x8500, HoistRight, Reciprocal, false, EvxTypes::FloatingOnly},
    {0x8401, FoldIntoOperand, Divide, false, EvxTypes::FloatingOnly},
    {0x8501, FoldIntoOperand, Multiply, false, EvxTypes::FloatingOnly},
    {0x8484, Regroup, Divide, true, EvxTypes::FloatingOnly},
    {0x8485, Regroup, Multiply, true, EvxTypes::FloatingOnly},
    {0x8584, Regroup, Multiply, true, EvxTypes::FloatingOnly},
    {0x8585, Regroup, Divide, true, EvxTypes::FloatingOnly},
};

// A shift of a shift merges only into one count the executor takes as it stands (see ShiftSum).
constexpr SvxRule kShiftLeft[] = {
    {0x0100, DropNeutral},
    {0x0186, FoldIntoLeft, ShiftSum},
};

constexpr SvxRule kShiftRight[] = {
    {0x0100, DropNeutral},
    {0x0187, FoldIntoLeft, ShiftSum},
};

// &, | and ^ share their shapes; their codes follow from the operator's own operand kind k. x & 0 and x | -1
// stay: the operand may have effects.
constexpr std::array<SvxRule, 7> BitwiseRules(int32_t k, EvxCombine eOperation)
{
    return {{
        {0x0100, DropNeutral},
        {0x0001, DropNeutral},
        {0x0080 + k, HoistLeft},
        {0x8000 + 256 * k, HoistRight},
        {0x0180 + k, FoldIntoLeft, eOperation, true},
        {0x8001 + 256 * k, FoldIntoLeft, eOperation, true},
        {0x8080 + 257 * k, Regroup, eOperation, true},
    }};
}

constexpr auto kAnd = BitwiseRules(Pattern::evxKindAnd, And);
constexpr auto kOr = BitwiseRules(Pattern::evxKindOr, Or);
constexpr auto kXor = BitwiseRules(Pattern::evxKindXor, Xor);

constexpr SvxRule kNegation[] = {{Pattern::evxKindNegate, Cancel}};
constexpr SvxRule kComplement[] = {{Pattern::evxKindComplement, Cancel}};
// Only a constant left operand beside a plain right one decides the value at compile time.
constexpr SvxRule kAndAnd[] = {{0x0001, ShortCircuitAnd}};
constexpr SvxRule kOrOr[] = {{0x0001, ShortCircuitOr}};

std::span<const SvxRule> RulesOf(int32_t iKind)
{
    switch (iKind)
    {
    case Pattern::evxKindAdd:
        return kAddition;
    case Pattern::evxKindSubtract:
        return kSubtraction;
    case Pattern::evxKindMultiply:
        return kMultiplication;
    case Pattern::evxKindDivide:
        return kDivision;
    case Pattern::evxKindShiftLeft:
        return kShiftLeft;
    case Pattern::evxKindShiftRight:
        return kShiftRight;
    case Pattern::evxKindAnd:
        return kAnd;
    case Pattern::evxKindOr:
        return kOr;
    case Pattern::evxKindXor:
        return kXor;
    case Pattern::evxKindAndAnd:
        return kAndAnd;
    case Pattern::evxKindOrOr:
        return kOrOr;
    case Pattern::evxKindComplement:
        return kComplement;
    case Pattern::evxKindNegate:
        return kNegation;
    default:
        return {};
    }
}

bool Fits(EvxTypes eTypes, EvxValue eValue)
{
    return eTypes == EvxTypes::All || (eTypes == EvxTypes::IntOnly) == (eValue == EvxValue::Int);
}

// --- the constants ---------------------------------------------------------------------------------------

// The value of a literal of the operator's own type; any other operand, even one of a constant type, has
// none that a rule could combine.
template <class T>
std::optional<T> ValueOf(CvxParseNode* pNode)
{
    if (pNode == nullptr || typeid(*pNode) != typeid(CvxParseLiteral<T>))
        return std::nullopt;
    return static_cast<const CvxParseLiteral<T>*>(pNode)->Value();
}

template <class T>
CvxParseNode* NewLiteral(T value)
{
    return new CvxParseLiteral<T>(value, 0);
}

// The constants of a rule combine as folding computes them, without messages: the program asked for none of
// these operations. No rule divides by a constant 0: the executor refuses that division at run time, and a
// rewritten expression must not compute something else in its place.
std::optional<int32_t> Combine(EvxCombine eCombine, int32_t a, int32_t b)
{
    const CvxConstantFolder folder(nullptr, 0);
    switch (eCombine)
    {
    case Add:
        return folder.Int(EvxFoldInt::Add, a, b);
    case Subtract:
        return folder.Int(EvxFoldInt::Subtract, a, b);
    case Multiply:
        return folder.Int(EvxFoldInt::Multiply, a, b);
    case And:
        return folder.Int(EvxFoldInt::And, a, b);
    case Or:
        return folder.Int(EvxFoldInt::Or, a, b);
    case Xor:
        return folder.Int(EvxFoldInt::Xor, a, b);
    case Negate:
        return folder.Int(EvxFoldInt::Negate, a);
    case ShiftSum:
        // The executor shifts by the low 5 bits of the count: two shifts merge only into a count it takes
        // as it stands, (x << 20) << 20 being 0 where x << 40 would be x << 8.
        if (a < 0 || a > 31 || b < 0 || b > 31 || a + b > 31)
            return std::nullopt;
        return a + b;
    case Same:
        return a == b ? std::optional<int32_t>(a) : std::nullopt;
    default:
        return std::nullopt;
    }
}

float Fold(EvxFoldFloating operation, float a, float b)
{
    return CvxConstantFolder(nullptr, 0).Float(operation, a, b);
}

double Fold(EvxFoldFloating operation, double a, double b)
{
    return CvxConstantFolder(nullptr, 0).Double(operation, a, b);
}

// For float and double; the int overload above is the better match for ints.
template <class T>
std::optional<T> Combine(EvxCombine eCombine, T a, T b)
{
    switch (eCombine)
    {
    case Add:
        return Fold(EvxFoldFloating::Add, a, b);
    case Subtract:
        return Fold(EvxFoldFloating::Subtract, a, b);
    case Multiply:
        return Fold(EvxFoldFloating::Multiply, a, b);
    case Divide:
        if (b == T(0))
            return std::nullopt;
        return Fold(EvxFoldFloating::Divide, a, b);
    case Reciprocal:
        if (a == T(0))
            return std::nullopt;
        return Fold(EvxFoldFloating::Divide, T(1), a);
    case Negate:
        return Fold(EvxFoldFloating::Negate, a, T(0));
    case Same:
        return a == b ? std::optional<T>(a) : std::nullopt;
    default:
        return std::nullopt;
    }
}

template <class T>
std::optional<T> Combine(EvxCombine eCombine, CvxParseNode* pFirst, CvxParseNode* pSecond)
{
    const std::optional<T> first = ValueOf<T>(pFirst);
    const std::optional<T> second = ValueOf<T>(pSecond);
    if (!first || !second)
        return std::nullopt;
    return Combine(eCombine, *first, *second);
}

template <class T>
bool IsNeutral(T value, int32_t iKind)
{
    return value == static_cast<T>(Neutral(iKind));
}

bool AllPresent(std::initializer_list<const CvxParseNode*> apNodes)
{
    for (const CvxParseNode* pNode : apNodes)
        if (pNode == nullptr)
            return false;
    return true;
}

// Rewrites the node to the rule's shape when the rule's constants allow it, and answers 1 when the node left
// the top of its subtree. The code of the rule vouches for the operators and constants of the shape; the
// operands that it does not cover (x) are still checked for, so that a damaged tree is left as it is.
template <class T>
int32_t Apply(const SvxRule& rule, Pattern& p, int32_t iKind)
{
    switch (rule.eShape)
    {
    case DropNeutral:
    {
        const std::optional<T> c = ValueOf<T>(p.pR());
        if (p.pL() == nullptr || !c || !IsNeutral(*c, iKind))
            return 0;
        p.ReplaceByLeft();
        return 1;
    }
    case HoistLeft:
    case HoistLeftInOrder:
        if (!AllPresent({p.pL(), p.pLL(), p.pLR(), p.pR()}))
            return 0;
        p.SwapOperands();
        p.RotateLeft();
        if (rule.eShape == HoistLeftInOrder)
            p.SwapLeftOperands();
        return 1;
    case HoistRight:
    {
        if (!AllPresent({p.pL(), p.pR(), p.pRL(), p.pRR()}))
            return 0;
        // The one constant, changed when the rule says how (the second operand of the combination is unused).
        const std::optional<T> c = Combine<T>(rule.eCombine, p.pRR(), p.pRR());
        if (rule.eCombine != None && !c)
            return 0;
        p.RotateLeft();
        if (rule.eCombine != None)
            p.ReplaceOperand(p.pR(), NewLiteral(*c));
        return 1;
    }
    case FoldIntoLeft:
    {
        const std::optional<T> c = Combine<T>(rule.eCombine, p.pLR(), p.pR());
        if (!c || p.pLL() == nullptr)
            return 0;
        if (rule.fAlternative && IsNeutral(*c, Pattern::OperandKind(p.pL(), false)))
            p.ReplaceBy(p.pLL());
        else
            p.ReplaceByLeftWithConstant(NewLiteral(*c));
        return 1;
    }
    case FoldIntoOperand:
    {
        const std::optional<T> c = Combine<T>(rule.eCombine, p.pL(), p.pRR());
        if (!c || p.pRL() == nullptr || (rule.fAlternative && IsNeutral(*c, iKind)))
            return 0;
        p.ReplaceOperand(p.pR(), p.pRL());
        p.ReplaceOperand(p.pL(), NewLiteral(*c));
        return 0;
    }
    case ScaleLeft:
        if (!Combine<T>(Same, p.pLR(), p.pR()) || p.pLL() == nullptr)
            return 0;
        p.ReplaceOperand(p.pR(), NewLiteral(T(1)));
        p.SwapOperands();
        p.RotateLeft();
        p.SwapLeftOperands();
        return 1;
    case ScaleRight:
        if (!Combine<T>(Same, p.pL(), p.pRR()) || p.pRL() == nullptr)
            return 0;
        p.ReplaceOperand(p.pL(), NewLiteral(T(1)));
        p.RotateLeft();
        return 1;
    case Regroup:
    {
        const std::optional<T> c = Combine<T>(rule.eCombine, p.pLR(), p.pRR());
        if (!c || !AllPresent({p.pLL(), p.pRL()}))
            return 0;
        if (rule.fAlternative && IsNeutral(*c, Pattern::OperandKind(p.pL(), false)))
        {
            p.MergeOperands();
            return 0;
        }
        p.Regroup(NewLiteral(*c));
        return 1;
    }
    case Cancel:
        if (p.pLL() == nullptr)
            return 0;
        p.ReplaceBy(p.pLL());
        return 1;
    case ShortCircuitAnd:
    case ShortCircuitOr:
    {
        const std::optional<T> c = ValueOf<T>(p.pL());
        if (!c || p.pR() == nullptr)
            return 0;
        // The value stays what the jump code gives: c && x is x itself, and c || x with c set is c.
        if ((*c != T(0)) == (rule.eShape == ShortCircuitAnd))
            p.ReplaceByRight();
        else
            p.ReplaceByLeft();
        return 1;
    }
    }
    return 0;
}

// pNew, unlinked from wherever it hangs, takes pOld's place under pOld's parent; pOld is deleted with what
// is still below it.
void TakePlace(CvxParseNode* pNew, CvxParseNode* pOld)
{
    pNew->UnLink();
    pNew->LinkAfter(pOld);
    delete pOld;
}

} // namespace

// --- the operand pattern ---------------------------------------------------------------------------------

CvxOperandPattern::CvxOperandPattern(CvxParseNode* pNode)
{
    Describe(pNode);
    m_iCode = OperandKind(m_pL, false) + (IsConstant(m_pLL) ? kLeftLeftConstant : 0) +
              (IsConstant(m_pLR) ? kLeftRightConstant : 0) + kRightKindUnit * OperandKind(m_pR, true) +
              (IsConstant(m_pRL) ? kRightLeftConstant : 0) + (IsConstant(m_pRR) ? kRightRightConstant : 0);
}

void CvxOperandPattern::Describe(CvxParseNode* pNode)
{
    const auto child = [](CvxParseNode* pParent, int32_t i)
    { return pParent != nullptr && i < pParent->cChildren() ? pParent->Child(i) : nullptr; };
    m_pNode = pNode;
    m_pL = child(pNode, 0);
    m_pR = child(pNode, 1);
    m_pLL = child(m_pL, 0);
    m_pLR = child(m_pL, 1);
    m_pRL = child(m_pR, 0);
    m_pRR = child(m_pR, 1);
}

bool CvxOperandPattern::IsConstant(CvxParseNode* pOperand)
{
    return pOperand != nullptr && pOperand->Type().IsConstant();
}

int32_t CvxOperandPattern::OperandKind(CvxParseNode* pOperand, bool fRight)
{
    if (pOperand == nullptr)
        return evxKindOther;
    if (IsConstant(pOperand))
        return evxKindConstant;
    const SvxOperatorClass* pClass = OperatorClass(*pOperand);
    if (pClass == nullptr || (fRight && !pClass->fKindOnRight))
        return evxKindOther;
    return pClass->iKind;
}

void CvxOperandPattern::SwapOperands()
{
    if (m_pL == nullptr || m_pR == nullptr)
        return;
    m_pL->UnLink();
    m_pL->LinkAfter(m_pR);
    std::swap(m_pL, m_pR);
    std::swap(m_pLL, m_pRL);
    std::swap(m_pLR, m_pRR);
}

void CvxOperandPattern::SwapLeftOperands()
{
    if (m_pLL == nullptr || m_pLR == nullptr)
        return;
    m_pLL->UnLink();
    m_pLL->LinkAfter(m_pLR);
    std::swap(m_pLL, m_pLR);
}

void CvxOperandPattern::RotateLeft()
{
    CvxParseNode* pNode = m_pNode;
    CvxParseNode* pR = m_pR;
    CvxParseNode* pRL = m_pRL;
    if (pRL == nullptr || pNode->Parent() == nullptr)
        return;
    pR->UnLink();
    pR->LinkAfter(pNode);
    pNode->UnLink();
    pRL->UnLink();
    pRL->LinkLastChild(pNode);
    pNode->LinkFirstChild(pR);
    Describe(pR);
}

void CvxOperandPattern::ReplaceByLeft()
{
    ReplaceBy(m_pL);
}

void CvxOperandPattern::ReplaceByRight()
{
    ReplaceBy(m_pR);
}

void CvxOperandPattern::ReplaceBy(CvxParseNode* pReplacement)
{
    if (pReplacement == nullptr || m_pNode->Parent() == nullptr)
        return;
    TakePlace(pReplacement, m_pNode);
    Describe(pReplacement);
}

void CvxOperandPattern::ReplaceByLeftWithConstant(CvxParseNode* pConstant)
{
    CvxParseNode* pL = m_pL;
    CvxParseNode* pLR = m_pLR;
    if (pL == nullptr || pLR == nullptr || m_pNode->Parent() == nullptr)
        return;
    TakePlace(pL, m_pNode);
    TakePlace(pConstant, pLR);
    Describe(pL);
}

void CvxOperandPattern::MergeOperands()
{
    if (m_pLL == nullptr || m_pRL == nullptr)
        return;
    TakePlace(m_pLL, m_pL);
    TakePlace(m_pRL, m_pR);
    Describe(m_pNode);
}

void CvxOperandPattern::Regroup(CvxParseNode* pConstant)
{
    CvxParseNode* pNode = m_pNode;
    CvxParseNode* pL = m_pL;
    CvxParseNode* pLL = m_pLL;
    CvxParseNode* pLR = m_pLR;
    if (pLL == nullptr || pLR == nullptr || m_pRL == nullptr || pNode->Parent() == nullptr)
        return;
    // node(L(LL, LR), R(RL, RR)) -> node(L(LL, LR), RL) -> L(LL, LR) in the node's place, node(RL)
    // -> node(LL, RL), L(k) -> L(node(LL, RL), k).
    TakePlace(m_pRL, m_pR);
    pL->UnLink();
    pL->LinkAfter(pNode);
    pNode->UnLink();
    pLL->UnLink();
    pLL->LinkFirstChild(pNode);
    TakePlace(pConstant, pLR);
    pNode->LinkFirstChild(pL);
    Describe(pL);
}

void CvxOperandPattern::ReplaceOperand(CvxParseNode* pOperand, CvxParseNode* pReplacement)
{
    if (pOperand == nullptr || pReplacement == nullptr || (pOperand != m_pL && pOperand != m_pR))
        return;
    TakePlace(pReplacement, pOperand);
    Describe(m_pNode);
}

// --- the entry point -------------------------------------------------------------------------------------

int32_t RewriteOperatorExpression(CvxParseFunctionNative* pNode)
{
    // A rewrite may put another node in this one's place, so there must be a place.
    if (pNode == nullptr || pNode->Parent() == nullptr)
        return 0;
    const SvxOperatorClass* pClass = OperatorClass(*pNode);
    if (pClass == nullptr)
        return 0;
    const std::span<const SvxRule> rules = RulesOf(pClass->iKind);
    if (rules.empty())
        return 0;
    Pattern pattern(pNode);
    if (IsCommutative(pClass->iKind) && Pattern::OperandKind(pattern.pL(), false) == Pattern::evxKindConstant)
        pattern.SwapOperands();
    for (const SvxRule& rule : rules)
    {
        if (rule.iCode != pattern.Code() || !Fits(rule.eTypes, pClass->eValue))
            continue;
        switch (pClass->eValue)
        {
        case EvxValue::Int:
            return Apply<int32_t>(rule, pattern, pClass->iKind);
        case EvxValue::Float:
            return Apply<float>(rule, pattern, pClass->iKind);
        case EvxValue::Double:
            return Apply<double>(rule, pattern, pClass->iKind);
        }
    }
    return 0;
}

} // namespace Quillomere
