// The statement nodes that the parser builds: their children are the parts of the statement in source
// order.
#pragma once

#include "Hxl/Compiler/parsenode.h"

#include "Core/base/list.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quillomere
{

class CvxParseDeclaration;
class CvxWorld;

// The whole program: child 0 its statement list (the body), child 1 the body scope that holds the
// program's declarations, whose first child is the program scope of the statics. Its output is the whole
// compiled stream: the code (section 1), the static data (2), the public symbol table (3) and the end mark
// (5).
class CvxParseProgram : public CvxParseNode
{
public:
    CvxParseProgram(CvxWorld* pWorld, int32_t iPosition) : CvxParseNode(iPosition), m_pWorld(pWorld) {}
    CvxWorld* pWorld() const noexcept { return m_pWorld; }

    CvxParseNode* pBody() const noexcept { return Child(0); }
    CvxParseScopeDefinition* pBodyScope() const noexcept;
    // The body scope's first child when it is a scope, else null.
    CvxParseScopeDefinition* pProgramScope() const noexcept;

    // The body is measured, then written; the static data and the public table follow. The result is the
    // code's words plus the static data's bytes. A section whose writing run disagrees with its measure is
    // reported (30004) and left empty, so that no code with wrong offsets is ever written. With no executable
    // only the sizes are computed.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    // The writing runs for their messages only: what they write is dropped. For a program that already has
    // errors, whose code no executor could use. Output's size.
    int32_t OutputDiscarded(CvxErrorInterface* pErrors);

    static constexpr int32_t kErrorInternal = 30004;

    // How well a candidate's signature takes a list of argument types, both as text: the same few pairs come
    // back for most calls of a program, so overload resolution keeps their scores for the compile. Null for
    // a pair not seen yet.
    const int32_t* FindScore(const std::u16string& strPair) const;
    void KeepScore(const std::u16string& strPair, int32_t iScore) { m_mapScores.emplace(strPair, iScore); }
    // What overload resolution chose among a list of declared candidates for a list of argument types: the
    // candidate's index (-1: none fitted), its score and whether another scored the same.
    struct SvxOverloadChoice
    {
        int32_t iBest;
        int32_t iBestScore;
        bool fAmbiguous;
    };
    const SvxOverloadChoice* FindChoice(const std::u16string& strKey) const;
    void KeepChoice(const std::u16string& strKey, const SvxOverloadChoice& choice)
    {
        m_mapChoices.emplace(strKey, choice);
    }
    // The native declaration whose function converts an argument type to a parameter's (the conversion's
    // name and the argument type as text), once a conversion found it; null before.
    const CvxParseDeclaration* FindConversion(const std::u16string& strPair) const;
    void KeepConversion(const std::u16string& strPair, const CvxParseDeclaration* pDeclaration)
    {
        m_mapConversions.emplace(strPair, pDeclaration);
    }
    // Lets go of the scores, choices and conversions kept so far: they only spare work, and most are of one
    // call each, so that holding them past the passes that resolve calls would hold an entry a call while
    // the code is written and checked. A later look-up finds nothing and works the answer out again.
    void ForgetResolutions() noexcept;

private:
    CvxWorld* m_pWorld;
    std::unordered_map<std::u16string, int32_t> m_mapScores;
    std::unordered_map<std::u16string, const CvxParseDeclaration*> m_mapConversions;
    std::unordered_map<std::u16string, SvxOverloadChoice> m_mapChoices;
};

class CvxParseConstructBreakable;

// The base of every statement and of the conditional expression, with the steps that several of them share.
class CvxParseConstruct : public CvxParseNode
{
public:
    using CvxParseNode::CvxParseNode;

protected:
    static void Report(CvxErrorInterface* pErrors, int32_t iPosition, int32_t iCode,
                       const CvxConstantString& strText);
    // Warns (10003) at this node when the flags say it cannot be reached and no warning was given yet.
    int32_t ReportIfUnreachable(CvxErrorInterface* pErrors, int32_t fFlags) const;
    // Checks the children, then matches the operand (child 0) alone against the statement's Type, "(i)v":
    // converted when it needs it, reported with the statement's name when nothing converts it (20007).
    void CheckOperand(CvxErrorInterface* pErrors, const char16_t* pszStatement);
    // Warns (10007) of an operand that is an assignment.
    void WarnSuspiciousAssignment(CvxErrorInterface* pErrors, const char16_t* pszText) const;
    // The operand when it folded to an int literal, else null.
    const CvxParseLiteralInt* ConstantOperand() const;
    // For a constant condition: the first or second branch takes this node's place, which is deleted with
    // the condition and the other branch.
    void KeepBranch(bool fFirst);
    // The int operand goes on the stack at the depth rounded up to 4 bytes; the jump consumes it.
    static void PlaceOperand(CvxParseNode* pOperand, int32_t& iCurrent, int32_t& iMaximum);
    // A statement leaves the stack as deep as it found it: what its value's alignment left below is taken
    // back by its own adjustment (a dropped double's padding by the drop), never by the jumps around it.
    static void PlaceStatement(CvxParseNode* pStatement, int32_t& iCurrent, int32_t& iMaximum);
    // The flow of a condition and two branches: returned on every path only when both branches return.
    int32_t BranchFlow(CvxErrorInterface* pErrors, int32_t fFlags);
    // Condition, then the jumps and the branches that are not empty; the jump words carry this node's
    // adjustment when fAdjusted.
    int32_t OutputBranches(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset,
                           bool fAdjusted);
    // A two-word instruction at the offset; its size.
    int32_t WriteJump(CvxExecutableInterface* pExecutable, int32_t iOpcode, int32_t iOperand, int32_t iOffset,
                      bool fAdjusted = true) const;
    // In place of a jump that has no target, so that the code after it keeps its offsets: a drop of nothing.
    int32_t WriteNoJump(CvxExecutableInterface* pExecutable, int32_t iOffset) const;

    // The destruction code of every block left on the way up to the target (to the function when it is
    // null), innermost first, at the offset; its size.
    int32_t OutputExits(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset,
                        const CvxParseConstructBreakable* pTarget);
};

// A block that opens a scope: its statements; the scope definition of its declaration holds the block's
// declarations and their destruction code.
class CvxParseConstructScopeBlock : public CvxParseConstruct
{
public:
    CvxParseConstructScopeBlock(CvxParseDeclaration* pDeclaration, int32_t iPosition)
        : CvxParseConstruct(iPosition), m_pDeclaration(pDeclaration)
    {
    }
    CvxParseDeclaration* pDeclaration() const noexcept { return m_pDeclaration; }
    // The block's scope, or null.
    CvxParseScopeDefinition* pScope() const;

    void StackUse(int32_t& iCurrent, int32_t& iMaximum) override;
    // The variables' construction calls get their variables before the statements are checked; the
    // destruction calls are made after them and checked too.
    void TypeCheck(CvxErrorInterface* pErrors) override;
    // Reports the unreachable statements of the block, once: the walks that later pass through the block
    // (its function's, an enclosing block's, its own output's) go over its statements silently.
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags) override;
    // The statements, then the destruction code, unless the block's end cannot be reached: the return, break
    // or continue that leaves it has written that code already.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    // The destruction code of the block's variables at the offset; its size, 0 when there is none.
    int32_t OutputDestructors(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                              int32_t iOffset);

private:
    CvxParseDeclaration* m_pDeclaration;
    bool m_fFlowReported = false;
    // The flow at the block's end, once output has asked for it; -1 before.
    int32_t m_fEndFlow = -1;
};

// condition, statement[, else statement]. A constant condition leaves only the statement it chooses.
class CvxParseConstructIf : public CvxParseConstruct
{
public:
    using CvxParseConstruct::CvxParseConstruct;
    CvxTypeSig Type() override;
    void StackUse(int32_t& iCurrent, int32_t& iMaximum) override;
    void TypeCheck(CvxErrorInterface* pErrors) override;
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
};

// condition ? first half : second half. Both halves are converted to the one type that costs least.
class CvxParseConstructConditional : public CvxParseConstruct
{
public:
    explicit CvxParseConstructConditional(int32_t iPosition = 0);
    CvxTypeSig Type() override { return m_sig; }
    // Both halves leave their value where the conditional's lies.
    void StackUse(int32_t& iCurrent, int32_t& iMaximum) override;
    void SetAdjust(int32_t iAdjust) override;
    void TypeCheck(CvxErrorInterface* pErrors) override;
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

    static constexpr int32_t kErrorDifferentHalves = 20004;

private:
    CvxTypeSig m_sig;
    // The halves as StackUse placed them, and how far below the conditional's depth each left its value.
    CvxParseNode* m_pFirstHalf = nullptr;
    CvxParseNode* m_pSecondHalf = nullptr;
    int32_t m_iFirstLeft = 0;
    int32_t m_iSecondLeft = 0;
};

// A statement that break can leave: its break and continue targets (code offsets, valid while it is
// written; a continue target of 0 refuses continue) and whether a break leaves it.
class CvxParseConstructBreakable : public CvxParseConstruct
{
public:
    using CvxParseConstruct::CvxParseConstruct;
    int32_t BreakTarget() const noexcept { return m_iBreakTarget; }
    int32_t ContinueTarget() const noexcept { return m_iContinueTarget; }
    int32_t CanContinue() const noexcept { return m_iContinueTarget != 0 ? 1 : 0; }
    void BreakIt() noexcept { m_fBroken = true; }
    bool IsBroken() const noexcept { return m_fBroken; }

protected:
    void SetTargets(int32_t iBreakTarget, int32_t iContinueTarget) noexcept
    {
        m_iBreakTarget = iBreakTarget;
        m_iContinueTarget = iContinueTarget;
    }
    // The walk over condition, body and step (reached by a continue even after a body that cannot end); an
    // endless loop that no break leaves cannot be left.
    int32_t LoopFlow(CvxErrorInterface* pErrors, int32_t fFlags, bool fAlwaysTrue, bool fBodyRunsFirst,
                     CvxParseNode* pStep);

private:
    int32_t m_iBreakTarget = 0;
    int32_t m_iContinueTarget = 0;
    bool m_fBroken = false;
};

// condition, body[, the step of a for loop]. A condition that is a constant other than 0 makes the loop
// endless unless a break leaves it; the constant 0 deletes the loop.
class CvxParseConstructWhile : public CvxParseConstructBreakable
{
public:
    using CvxParseConstructBreakable::CvxParseConstructBreakable;
    CvxTypeSig Type() override;
    void StackUse(int32_t& iCurrent, int32_t& iMaximum) override;
    void TypeCheck(CvxErrorInterface* pErrors) override;
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

private:
    bool m_fAlwaysTrue = false;
};

// condition, body: the body runs before the condition is tested; the constant 0 leaves the body to run once.
class CvxParseConstructDo : public CvxParseConstructBreakable
{
public:
    using CvxParseConstructBreakable::CvxParseConstructBreakable;
    CvxTypeSig Type() override;
    void StackUse(int32_t& iCurrent, int32_t& iMaximum) override;
    void TypeCheck(CvxErrorInterface* pErrors) override;
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

private:
    bool m_fAlwaysTrue = false;
};

class CvxParseConstantDefinition;
template <class T>
class CvxParseConstantValue;
using CvxParseConstantInt = CvxParseConstantValue<int32_t>;

// One case value of a switch and the table constant that receives its offset.
class CvxCaseRecord : public CvxListNode
{
public:
    explicit CvxCaseRecord(int32_t iValue) noexcept : m_iValue(iValue) {}
    int32_t Value() const noexcept { return m_iValue; }
    void SetDefnOffset(CvxParseConstantInt* pConstant) noexcept { m_pConstant = pConstant; }
    // Stores the offset into the table constant, when there is one.
    void SetOffset(int32_t iOffset);

private:
    int32_t m_iValue;
    CvxParseConstantInt* m_pConstant = nullptr;
};

// value, body. The cases jump through a table in the static data: a jump table when the values lie close
// together, a list of value and offset pairs otherwise.
class CvxParseConstructSwitch : public CvxParseConstructBreakable
{
public:
    using CvxParseConstructBreakable::CvxParseConstructBreakable;
    CvxTypeSig Type() override;
    void StackUse(int32_t& iCurrent, int32_t& iMaximum) override;
    void TypeCheck(CvxErrorInterface* pErrors) override;
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

    // The value joins the ascending case list after any equal one, which is reported (20024).
    void AddCase(int32_t iValue, CvxErrorInterface* pErrors);
    // The offset of the label of the value, or of the default label (20025 for a second one), relative to
    // the word after the switch instruction.
    void SetCase(int32_t iValue, int32_t iOffset);
    void SetDefault(int32_t iOffset, CvxErrorInterface* pErrors);

    bool HasJumpTable() const noexcept { return !m_apEntries.empty(); }

    static constexpr int32_t kWarnNoCases = 10006;
    static constexpr int32_t kErrorDuplicateCase = 20024;
    static constexpr int32_t kErrorSecondDefault = 20025;

private:
    void BuildTable();
    CvxParseConstantInt* AppendConstant(int32_t iValue);

    CvxList<CvxCaseRecord> m_cases;
    bool m_fHasDefault = false;
    int32_t m_iBaseOffset = 0;
    CvxParseScopeDefinition* m_pTableScope = nullptr;
    CvxParseConstantInt* m_pFirstConstant = nullptr;
    CvxParseConstantInt* m_pDefaultEntry = nullptr;
    std::vector<CvxParseConstantInt*> m_apEntries;
};

// Leaves the nearest loop or switch, running the destruction code of the blocks it leaves.
class CvxParseConstructBreak : public CvxParseConstruct
{
public:
    using CvxParseConstruct::CvxParseConstruct;
    CvxTypeSig Type() override;
    int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    static constexpr int32_t kErrorOutside = 20020;
};

// Goes on with the nearest loop, passing over switch statements.
class CvxParseConstructContinue : public CvxParseConstruct
{
public:
    using CvxParseConstruct::CvxParseConstruct;
    CvxTypeSig Type() override;
    int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    static constexpr int32_t kErrorOutside = 20021;
};

class CvxParseFunctionDefinition;

// [the returned expression]; the signature takes the function's result type as its argument ("()v" for a
// function without one) once the function is known, and the value is converted to it.
class CvxParseConstructReturn : public CvxParseConstruct
{
public:
    // The parser makes a return before its function exists; the type check finds it.
    explicit CvxParseConstructReturn(int32_t iPosition = 0) : CvxParseConstruct(iPosition) {}
    CvxParseConstructReturn(CvxParseFunctionDefinition* pFunction, int32_t iPosition)
        : CvxParseConstruct(iPosition), m_pFunction(pFunction)
    {
    }
    CvxTypeSig Type() override { return m_sig; }
    const CvxTypeSig& Sig() const noexcept { return m_sig; }
    void TypeCheck(CvxErrorInterface* pErrors) override;
    // Every path through it has returned, and with a value; what follows it cannot be reached.
    int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags) override;
    // The value's code, the destruction code of the blocks it leaves, then "return_v" with the function's
    // argument space, or "return" with it and the size of the value.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

    static constexpr int32_t kErrorOutside = 20020;

private:
    CvxParseFunctionDefinition* m_pFunction = nullptr;
    CvxTypeSig m_sig;
};

// the case's value, an int constant: a label of the nearest switch.
class CvxParseConstructCase : public CvxParseConstruct
{
public:
    using CvxParseConstruct::CvxParseConstruct;
    int32_t Value() const noexcept { return m_iValue; }
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    static constexpr int32_t kErrorMisplaced = 20022;

private:
    int32_t m_iValue = 0;
};

class CvxParseConstructDefault : public CvxParseConstruct
{
public:
    using CvxParseConstruct::CvxParseConstruct;
    int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    static constexpr int32_t kErrorOutside = 20023;
};

} // namespace Quillomere
