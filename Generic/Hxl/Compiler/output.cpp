// The words that the leaves, the variables and the native calls write: every Output
// gets the word offset at which its code starts, writes only when given an executable, and returns its size
// in words either way.
#include "Hxl/Compiler/codewords.h"
#include "Hxl/Compiler/hxldebug.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"
#include "Hxl/Compiler/statements.h"

#include "Executor/hxlobject.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/regentry.h"
#include "Core/model/world.h"

#include <cmath>

namespace Quillomere
{

namespace
{

// 0, 1 and -1 have instructions of their own (the illegal word for other values, and for a short form the
// executor lacks: the long form serves then); a negative zero is not 0 here, its sign would be lost.
template <class T>
int32_t ShortForm(T value, int32_t iZero, int32_t iOne, int32_t iMinusOne)
{
    // A negative zero compares equal to 0, so the sign bit is tested too. The value -0.0 then
    // matches none of the three cases and is written in its long form.
    if (value == T(0) && !std::signbit(static_cast<double>(value)))
        return iZero;
    if (value == T(1))
        return iOne;
    if (value == T(-1))
        return iMinusOne;
    return CvxParseNode::m_OpCodeIllegal;
}

} // namespace

template <>
int32_t CvxParseLiteralInt::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface*, int32_t)
{
    const int32_t iShort = ShortForm(Value(), m_OpCodeLiteralInt0, m_OpCodeLiteralInt1, m_OpCodeLiteralIntN1);
    // The value -1 takes one word if its short opcode exists, while 7 takes an opcode and a value.
    // An unregistered short opcode equals the illegal one, so the same test covers both reasons
    // for the long form.
    if (iShort != m_OpCodeIllegal)
        return WriteInstruction(pExecutable, *this, iShort);
    return WriteInstruction(pExecutable, *this, m_OpCodeLiteralInt, Value());
}

template <>
int32_t CvxParseLiteralFloat::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface*, int32_t)
{
    const int32_t iShort =
        ShortForm(Value(), m_OpCodeLiteralFloat0, m_OpCodeLiteralFloat1, m_OpCodeLiteralFloatN1);
    if (iShort != m_OpCodeIllegal)
        return WriteInstruction(pExecutable, *this, iShort);
    return WriteInstruction(pExecutable, *this, m_OpCodeLiteralFloat, Value());
}

template <>
int32_t CvxParseLiteralDouble::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface*,
                                      int32_t iOffset)
{
    const int32_t iShort =
        ShortForm(Value(), m_OpCodeLiteralDouble0, m_OpCodeLiteralDouble1, m_OpCodeLiteralDoubleN1);
    if (iShort != m_OpCodeIllegal)
        return WriteInstruction(pExecutable, *this, iShort);
    // The double itself always starts at an even word.
    if (iOffset % 2 != 0)
        return WriteInstruction(pExecutable, *this, m_OpCodeLiteralDouble, Value());
    // At even offset 6 the opcode takes word 6, the filler word 7 and the double words 8 and 9,
    // four words in all. At odd offset 5 the opcode takes word 5 and the double words 6 and 7,
    // only three. A caller that measures with the wrong offset therefore gets the wrong size.
    return WriteInstruction(pExecutable, *this, m_OpCodeLiteralDoubleAlign, int32_t(0), Value());
}

int32_t CvxParseLiteralChar::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface*, int32_t)
{
    // The mask matches the one applied to folded chars, so a value is written alike whether it was
    // folded or not. A stored -1 is written as 65535.
    return WriteInstruction(pExecutable, *this, m_OpCodeLiteralChar,
                            static_cast<int32_t>(static_cast<uint32_t>(Value()) & 0xFFFFu));
}

// A string literal is always the class below, which knows its constant; the bare base has none to point at.
template <>
int32_t CvxParseLiteral<CvxString>::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface*, int32_t)
{
    return WriteInstruction(pExecutable, *this, m_OpCodeIllegal, int32_t(0));
}

int32_t CvxParseLiteralString::Optimise(CvxErrorInterface*)
{
    // A second pass must not append a second constant for the same literal. Without a program
    // scope there is nowhere to put one, and Output then falls back to the illegal word.
    if (m_pConstant != nullptr || m_pProgramScope == nullptr)
        return 0;
    // The declaration has an empty name: the literal reaches its constant through m_pConstant and
    // not by looking up a name.
    auto* pDeclaration = new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxString(u"S")), 0, Position());
    m_pConstant = new CvxParseConstantString(pDeclaration, Value(), Position());
    m_pProgramScope->AppendDefinition(pDeclaration);
    // Unlike a folded operator, the literal stays in the tree, hence 0.
    return 0;
}

int32_t CvxParseLiteralString::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface*, int32_t)
{
    // Without optimisation there is no constant to point at: the illegal word keeps the size.
    const auto* pConstant = dynamic_cast<const CvxParseConstantString*>(m_pConstant);
    // Both forms have an opcode and one operand, so the measured size does not depend on whether
    // the constant exists or which offset it has.
    return WriteInstruction(pExecutable, *this,
                            pConstant != nullptr ? m_OpCodeLiteralString : m_OpCodeIllegal,
                            pConstant != nullptr ? pConstant->Offset() : 0);
}

int32_t CvxParseAttributeRef::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface*, int32_t)
{
    return WriteInstruction(pExecutable, *this, m_OpCodeLiteralAttrID, m_idAttribute);
}

int32_t CvxParseIDUnresolved::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                     int32_t iOffset)
{
    // The children are still written, so the size covers the whole subtree. The single illegal
    // word takes the place of the instruction that a resolved name would have.
    const int32_t cChildren = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    if (pExecutable != nullptr)
        *pExecutable << m_OpCodeIllegal;
    return cChildren + 1;
}

int32_t CvxParseFunctionNative::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                       int32_t iOffset)
{
    // The children's code comes before the opcode, so the operands have been evaluated when the
    // instruction runs.
    const int32_t cChildren = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    if (pExecutable != nullptr)
        DebugLine(iOffset + cChildren);
    return cChildren + WriteInstruction(pExecutable, *this, m_iOpcode);
}

int32_t CvxParseVariableRef::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                    int32_t iOffset)
{
    const int32_t cChildren = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    const CvxParseDeclaration* pDeclaration = this->pDeclaration();
    // The definition can be absent at three points: no declaration, a declaration without a
    // definition, or a definition that is not a variable's. All three end in the illegal
    // instruction below.
    const auto* pDefinition = pDeclaration != nullptr && pDeclaration->pDefinition() != nullptr
                                  ? pDeclaration->pDefinition()->AsVariableDefinition()
                                  : nullptr;
    // The zero operand gives this form the same size as a valid reference, so the offsets of the
    // code that follows do not shift.
    if (pDefinition == nullptr)
        return cChildren + WriteInstruction(pExecutable, *this, m_OpCodeIllegal, int32_t(0));
    // The argument test comes first, so a declaration that counts as both argument and static is
    // addressed as an argument. The debug symbol of a definition picks its storage in the same
    // order.
    const int32_t iOpcode = pDeclaration->IsArg()      ? m_OpCodeArgumentRef
                            : pDeclaration->IsStatic() ? m_OpCodeStaticVariableRef
                                                       : m_OpCodeAutoVariableRef;
    return cChildren + WriteInstruction(pExecutable, *this, iOpcode, pDefinition->Offset());
}

int32_t CvxParseVariableRefPublic::Optimise(CvxErrorInterface* pErrors)
{
    // The target is fetched only after this pass, because a child may replace and delete itself in
    // its own Optimise.
    CvxParseNode::Optimise(pErrors);
    const CvxParseNode* pTarget = Child();
    const SvxNamedEntity entity = NamedEntity(pTarget);
    // Only a target that names its entity can be checked at compile time. The warning is given
    // when that entity has no object, or when its object holds nothing under the symbol's ID.
    if (!entity.fNamed || pErrors == nullptr ||
        (entity.pObject != nullptr && entity.pObject->pDS(m_pSymbol->ID()) != nullptr))
        return 0;
    // This is only a warning: the node stays in the tree and Output writes the reference as usual.
    BeginMessage(*pErrors, pTarget->Position(), kWarnNoPublicVariable)
        << CvxString(u"Entity '") + entity.strName + CvxString(u"' does not have a public variable \"") +
               Name() + CvxString(u"\".")
        << CloseList;
    return 0;
}

int32_t CvxParseVariableRefPublic::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                          int32_t iOffset)
{
    const int32_t cChildren = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    // The instruction carries the symbol's ID where the other variable references carry an offset.
    return cChildren + WriteInstruction(pExecutable, *this, m_OpCodePublicVariableRef, m_pSymbol->ID());
}

int32_t CvxParseVariableDefinition::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                           int32_t iOffset)
{
    const CvxParseDeclaration* pDeclaration = this->pDeclaration();
    if (pDeclaration == nullptr)
        return 0;
    // Requiring both an executable and an error interface keeps measuring passes silent. Public
    // variables are left out, since they can be reached by symbol ID from outside, where this
    // declaration's reference mark tells nothing.
    if (pExecutable != nullptr && pErrors != nullptr && !pDeclaration->IsPublic() &&
        !pDeclaration->IsReferenced())
        BeginMessage(*pErrors, Position(), kWarnNotUsed)
            << CvxString(pDeclaration->IsArg() ? u"Argument \"" : u"Variable \"") + pDeclaration->strName() +
                   CvxString(u"\" has been declared, but not used.")
            << CloseList;
    // Symbols are recorded only while writing, for measuring would add them again. The range runs
    // from the definition's line to the parent's position, or to 0 without a parent.
    if (pExecutable != nullptr && m_pattDebug != nullptr)
    {
        SvxDebugSymbol symbol;
        symbol.Name = pDeclaration->strName();
        symbol.Type = pDeclaration->Sig().strText();
        symbol.Storage = pDeclaration->IsArg()      ? SvxDebugSymbol::evxArgument
                         : pDeclaration->IsStatic() ? SvxDebugSymbol::evxStatic
                                                    : SvxDebugSymbol::evxAutomatic;
        symbol.Offset = m_iOffset;
        symbol.Start = Position();
        symbol.End = Parent() != nullptr ? Parent()->Position() : 0;
        m_pattDebug->AddSymbol(symbol, nullptr);
    }
    // Arguments and automatic variables add nothing to the output; only a static variable has its
    // storage written here.
    if (!pDeclaration->IsStatic())
        return 0;
    int32_t iAlignment = 1;
    const int32_t cBytes = pDeclaration->Sig().Size(&iAlignment);
    // An alignment below 1 is raised to 1, so WriteStaticFill never receives zero or a negative
    // number.
    if (iAlignment < 1)
        iAlignment = 1;
    const int32_t cFill = WriteStaticFill(pExecutable, iOffset, iAlignment);
    // The storage starts out as zeros, written byte by byte after the fill. The returned size
    // counts the fill and these bytes even when nothing is written.
    if (pExecutable != nullptr)
        for (int32_t i = 0; i < cBytes; ++i)
            *pExecutable << uint8_t(0);
    return cFill + cBytes;
}

} // namespace Quillomere
