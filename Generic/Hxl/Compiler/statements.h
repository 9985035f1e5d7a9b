// The statement nodes that the parser builds: their children are the parts of the statement in source
// order.
#pragma once

#include "Hxl/Compiler/parsenode.h"

#include <cstdint>

namespace Quillomere
{

class CvxParseDeclaration;
class CvxWorld;

// The whole program: its statement list, then the body scope that holds the program's declarations.
class CvxParseProgram : public CvxParseNode
{
public:
    CvxParseProgram(CvxWorld* pWorld, int32_t iPosition) : CvxParseNode(iPosition), m_pWorld(pWorld) {}
    CvxWorld* pWorld() const noexcept { return m_pWorld; }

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
