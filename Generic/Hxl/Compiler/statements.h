// The statement nodes that the parser builds: their children are the parts of the statement in source
// order.
#pragma once

#include "Hxl/Compiler/parsenode.h"

#include <cstdint>

namespace Quillomere
{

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
