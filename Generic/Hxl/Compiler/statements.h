// The statement nodes that the parser builds: their children are the parts of the statement in source
// order.
#pragma once

#include "Hxl/Compiler/parsenode.h"

#include <cstdint>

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

private:
    CvxWorld* m_pWorld;
};

// A block that opens a scope: its statements; the scope definition of its declaration holds the block's
// declarations and their destruction code.
class CvxParseConstructScopeBlock : public CvxParseNode
{
public:
    CvxParseConstructScopeBlock(CvxParseDeclaration* pDeclaration, int32_t iPosition)
        : CvxParseNode(iPosition), m_pDeclaration(pDeclaration)
    {
    }
    CvxParseDeclaration* pDeclaration() const noexcept { return m_pDeclaration; }
    // The variables' construction calls get their variables before the statements are checked; the
    // destruction calls are made after them and checked too.
    void TypeCheck(CvxErrorInterface* pErrors) override;

private:
    CvxParseDeclaration* m_pDeclaration;
};

// condition, statement[, else statement]
class CvxParseConstructIf : public CvxParseNode
{
public:
    using CvxParseNode::CvxParseNode;
};

// expression, statement
class CvxParseConstructSwitch : public CvxParseNode
{
public:
    using CvxParseNode::CvxParseNode;
};

// A loop that break and continue leave or repeat.
class CvxParseConstructBreakable : public CvxParseNode
{
public:
    using CvxParseNode::CvxParseNode;
};

// condition, statement[, the step of a for loop]
class CvxParseConstructWhile : public CvxParseConstructBreakable
{
public:
    using CvxParseConstructBreakable::CvxParseConstructBreakable;
};

// condition, statement
class CvxParseConstructDo : public CvxParseConstructBreakable
{
public:
    using CvxParseConstructBreakable::CvxParseConstructBreakable;
};

class CvxParseConstructBreak : public CvxParseNode
{
public:
    using CvxParseNode::CvxParseNode;
};

class CvxParseConstructContinue : public CvxParseNode
{
public:
    using CvxParseNode::CvxParseNode;
};

// [the returned expression]; the signature is the function's return type once the function is known.
class CvxParseConstructReturn : public CvxParseNode
{
public:
    using CvxParseNode::CvxParseNode;
    const CvxTypeSig& Sig() const noexcept { return m_sig; }
    // Every path through it has returned, and with a value; what follows it cannot be reached.
    int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags) override;
    // The value's code, then "return_v" with the enclosing function's argument space, or "return" with it and
    // the size of the function's result.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

private:
    CvxTypeSig m_sig;
};

// the case's value
class CvxParseConstructCase : public CvxParseNode
{
public:
    using CvxParseNode::CvxParseNode;
};

class CvxParseConstructDefault : public CvxParseNode
{
public:
    using CvxParseNode::CvxParseNode;
};

// condition, second operand, third operand
class CvxParseConstructConditional : public CvxParseNode
{
public:
    using CvxParseNode::CvxParseNode;
};

} // namespace Quillomere
