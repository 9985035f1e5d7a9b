// Member access and indexing: struct members by offset, the get instructions of the built-in value types,
// attribute and component property paths laid out in the static data with their index slots, and the
// selections of an attribute, interface or component by type.
#include "Hxl/Compiler/members.h"

#include "Hxl/Compiler/codewords.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/description.h"
#include "Core/model/errorlist.h"

namespace Quillomere
{

namespace
{

// The instruction after the debug position of its word.
template <class... Operands>
int32_t WriteCode(CvxExecutableInterface* pExecutable, const CvxParseNode& node, int32_t iOffset,
                  int32_t iOpcode, Operands... operands)
{
    // The debug position needs an executable to refer to, but the instruction's word count is
    // returned either way.
    if (pExecutable != nullptr)
        node.DebugLine(iOffset);
    return WriteInstruction(pExecutable, node, iOpcode, operands...);
}

// What stands where an instruction cannot be written, in as many words as the instruction would take; the
// executor refuses to run it.
int32_t WriteIllegal(CvxExecutableInterface* pExecutable, int32_t cWords)
{
    // Without an executable nothing is written and the count is still the same, so offsets worked
    // out from the counts agree with those of the written code.
    if (pExecutable != nullptr)
        for (int32_t i = 0; i < cWords; ++i)
            *pExecutable << CvxParseNode::m_OpCodeIllegal;
    return cWords;
}

// Gives the whole signature or only its result part. A null node gives an empty text, so callers
// can pass an operand that may not be there.
CvxString TypeText(CvxParseNode* pNode, bool fReturnType)
{
    if (pNode == nullptr)
        return CvxString();
    const CvxTypeSig sig = pNode->Type();
    return fReturnType ? sig.ReturnType().strText() : sig.strText();
}

CvxString WithoutFirst(const CvxString& strText)
{
    // Drops the leading mark of a type, "~i" becoming "i". An empty text stays empty.
    return strText.Length() > 0 ? strText.Extract(1) : CvxString();
}

// "(L,M)" and the result.
CvxTypeSig AccessSig(const CvxString& strObject, const CvxString& strMember, const CvxString& strResult)
{
    return CvxTypeSig(CvxString(u"(") + strObject + CvxString(u",") + strMember + CvxString(u")") +
                      strResult);
}

// A component property named by the second operand, after the first's type.
CvxTypeSig ComponentPropertySig(CvxParseNode& node)
{
    // The member's own mark gives way to "%": a member "~f" has the result "%f".
    const CvxString strMember = TypeText(node.Child(1), false);
    return AccessSig(TypeText(node.Child(0), true), strMember, CvxString(u"%") + WithoutFirst(strMember));
}

// One int of a property path: a constant of the static data (the definition is made by the caller for a
// slot), unnamed and static.
CvxParseDeclaration* NewPathElement(int32_t iPosition)
{
    auto* pElement = new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxString(u"I")), 0, iPosition);
    pElement->MakeStatic();
    return pElement;
}

CvxParseDeclaration* NewPathConstant(int32_t iValue, int32_t iPosition)
{
    CvxParseDeclaration* pElement = NewPathElement(iPosition);
    // The constant is not kept here: it is constructed on pElement and serves as that
    // declaration's definition.
    new CvxParseConstantInt(pElement, iValue, iPosition);
    return pElement;
}

// The operand takes the node's place, and the node goes with what remains below it. Always 1: the node is no
// longer in the tree.
int32_t ReplaceByOperand(CvxParseNode* pNode, CvxParseNode* pOperand)
{
    // Taken out first, or deleting the node would delete the operand with it. The node must still
    // be in the tree for the next step, because it marks the place among the parent's children.
    pOperand->UnLink(pNode);
    pOperand->LinkAfterChild(pNode, pNode->Parent());
    delete pNode;
    return 1;
}

// The property path that the first operand stands for, when the node can fold into it.
CvxParseMemberTN* FoldablePath(const CvxParseNode& node)
{
    auto* pPath = dynamic_cast<CvxParseMemberTN*>(node.Child(0));
    // Folding needs a path with a scope to append to, and a parent into which ReplaceByOperand can
    // link the path. A node without a parent therefore stays as it is.
    return pPath != nullptr && pPath->pScopeDef() != nullptr && node.Parent() != nullptr ? pPath : nullptr;
}

template <int32_t kTokType>
CvxDescription* DescriptionOf(CvxParseNode* pNode)
{
    // The cast gives null both for a null node and for a node of another kind, so neither needs a
    // test of its own.
    const auto* pReference = dynamic_cast<const CvxParseDescriptionRef<kTokType>*>(pNode);
    return pReference != nullptr ? pReference->pDescription() : nullptr;
}

// The description that a type name of that token kind names, or null for anything else.
CvxDescription* NamedDescription(CvxParseNode* pNode, int32_t tokType)
{
    // The token kind is a template argument of the reference class, so a kind known only at run
    // time has to be matched to one of these instantiations.
    switch (tokType)
    {
    case CvxParseNode::evxTokAttrType:
        return DescriptionOf<CvxParseNode::evxTokAttrType>(pNode);
    case CvxParseNode::evxTokInterface:
        return DescriptionOf<CvxParseNode::evxTokInterface>(pNode);
    case CvxParseNode::evxTokCompType:
        return DescriptionOf<CvxParseNode::evxTokCompType>(pNode);
    default:
        return nullptr;
    }
}

} // namespace

CvxTypeSig PropertyNameType(const CvxAttributeProperty& property)
{
    // By property type number; 0 where the type has no letter.
    static constexpr char16_t kLetters[] = {u'@', u'i', u'f', u'd', 0,    u's', 0,    u'j',
                                            0,    u'm', 0,    u'%', u'g', u'e', u't', u'w'};
    // Base type 2 gives "~f" for a single value, "~[3f" for an array whose Index is 3 and "~[f"
    // for an array whose Index is 0.
    CvxString strText(u"~");
    if (property.IsArray())
    {
        strText += CvxString(u"[");
        if (property.Index() != 0)
            strText += Decimal(property.Index());
    }
    const int32_t iType = property.BaseType();
    // Types 4, 6, 8, 10 and those from 16 up add no letter, and the text ends after "~" or the
    // array part. The size test comes first because it guards the table access.
    if (iType < static_cast<int32_t>(sizeof(kLetters) / sizeof(kLetters[0])) && kLetters[iType] != 0)
    {
        const char16_t szLetter[] = {kLetters[iType], 0};
        strText += CvxString(szLetter);
    }
    CvxTypeSig sig(strText);
    if (property.IsReadOnly())
        sig.MakeConst();
    return sig;
}

// --- the name operands of property paths -------------------------------------------------------------------

CvxTypeSig CvxParseAttrPropRef::Type()
{
    return m_pProperty != nullptr ? PropertyNameType(*m_pProperty) : CvxTypeSig();
}

int32_t CvxParseAttrPropRef::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                    int32_t iOffset)
{
    // A constant index has no expression below it and takes no words here: its value already
    // stands in the path.
    if (Child() == nullptr)
        return 0;
    // The index expression's code has to run before the instruction that uses its value, so it is
    // written first and the instruction's offset counts from its end.
    const int32_t cChildren = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    if (m_pConstDecl == nullptr)
        return cChildren;
    const auto* pSlot = dynamic_cast<const CvxParseVariableDefinition*>(m_pConstDecl->pDefinition());
    // Two words, for the opcode and the slot's offset, so that the code after it keeps its place.
    if (pSlot == nullptr)
        return cChildren + WriteIllegal(pExecutable, 2);
    return cChildren + WriteCode(pExecutable, *this, iOffset + cChildren,
                                 IsIndex() ? m_OpCodeSetIndex : m_OpCodeLiteralPointer, pSlot->Offset());
}

// --- signatures after resolution ---------------------------------------------------------------------------

void CvxParseMember::ReCheckType(CvxErrorInterface*)
{
    if (Child(0) == nullptr || Child(1) == nullptr)
        return;
    const CvxString strMember = TypeText(Child(1), false);
    // A leading "~" marks a property name, and the result then carries "@" in its place: "~i"
    // gives "@i". For any other member the result is the member's type unchanged.
    const bool fName = strMember.Length() > 0 && strMember[0] == u'~';
    SetSig(AccessSig(TypeText(Child(0), true), strMember,
                     fName ? CvxString(u"@") + WithoutFirst(strMember) : strMember));
}

void CvxParseMemberKN::ReCheckType(CvxErrorInterface*)
{
    if (Child(0) != nullptr && Child(1) != nullptr)
        SetSig(ComponentPropertySig(*this));
}

void CvxParseMemberQN::ReCheckType(CvxErrorInterface*)
{
    if (Child(0) != nullptr && Child(1) != nullptr)
        SetSig(ComponentPropertySig(*this));
}

void CvxParseMemberO::ReCheckType(CvxErrorInterface*)
{
    if (Child(0) == nullptr)
        return;
    CvxString strObject = TypeText(Child(0), true);
    // At most one leading mark is removed, so that the constness test below looks at the object's
    // type and not at the reference to it.
    if (strObject.Length() > 0 && (strObject[0] == u'&' || strObject[0] == u'@' || strObject[0] == u'%'))
        strObject = strObject.Extract(1);
    CvxTypeSig member(TypeText(Child(1), false));
    // A member of a constant object is constant as well, both as the operand and as the result of
    // the access.
    if (CvxTypeSig(strObject).IsConstant())
        member.MakeConst();
    SetSig(AccessSig(strObject, member.strText(), member.strText()));
}

void CvxParseIndexR::ReCheckType(CvxErrorInterface*)
{
    if (Child(0) == nullptr)
        return;
    const CvxTypeSig array(WithoutFirst(TypeText(Child(0), true)));
    // The result keeps the mark of the declared signature, followed by the array's element type
    // without its own first character.
    m_sig = CvxTypeSig(pDeclaration()->Sig().strText() + WithoutFirst(array.Dereference().strText()));
    // 0 stands for an array without a known count; Optimise then tests the index only for being
    // negative.
    m_cElements = array.cElements() > 0 ? array.cElements() : 0;
}

// --- struct members ----------------------------------------------------------------------------------------

int32_t CvxParseMemberO::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    // A member whose definition is unknown keeps its reference, whose code the executor refuses.
    auto* pMember = dynamic_cast<CvxParseVariableRef*>(Child(1));
    const CvxParseDeclaration* pDeclaration = pMember != nullptr ? pMember->pDeclaration() : nullptr;
    const auto* pDefinition = pDeclaration != nullptr && pDeclaration->pDefinition() != nullptr
                                  ? pDeclaration->pDefinition()->AsVariableDefinition()
                                  : nullptr;
    if (pDefinition == nullptr)
        return 0;
    // The offset is all that the output methods use of the member, so its node can go and writes
    // no code. The 0 returned says that this node stays in the tree, unlike the 1 of
    // ReplaceByOperand.
    m_iOffset = pDefinition->Offset();
    delete pMember;
    return 0;
}

int32_t CvxParseMemberO::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                int32_t iOffset)
{
    const int32_t cChildren = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    return cChildren + WriteCode(pExecutable, *this, iOffset + cChildren, m_OpCodeOffset, m_iOffset);
}

int32_t CvxParseMemberO::OutputGet(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                   int32_t iOffset, const int32_t* const* apiGets, int32_t cGets)
{
    const int32_t cChildren = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    const int32_t iMember = m_iOffset / 4;
    // Offset 8 is member 2 and takes the third entry of apiGets. An offset that is not a multiple
    // of 4, or whose member lies outside the table, must not reach the table access below.
    if (m_iOffset % 4 != 0 || iMember < 0 || iMember >= cGets)
        return cChildren + WriteIllegal(pExecutable, 1);
    // The table holds the addresses of opcodes, so the number is read only now, when the
    // instruction is written.
    return cChildren + WriteCode(pExecutable, *this, iOffset + cChildren, *apiGets[iMember]);
}

int32_t CvxParseMemberM::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                int32_t iOffset)
{
    // The 16 elements, then the type word.
    constexpr int32_t kElements = 16;
    const int32_t cChildren = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    // Offset 20 is element 5, written with its number as the operand; offset 64 is member 16, the
    // type word, which has an instruction of its own.
    const int32_t iMember = Offset() / 4;
    const int32_t iAt = iOffset + cChildren;
    // The comparison is with ">" because 16 itself is valid: it is the type word.
    if (Offset() % 4 != 0 || iMember < 0 || iMember > kElements)
        return cChildren + WriteIllegal(pExecutable, 1);
    if (iMember == kElements)
        return cChildren + WriteCode(pExecutable, *this, iAt, m_OpCodeGetTM);
    return cChildren + WriteCode(pExecutable, *this, iAt, m_OpCodeGetEM, iMember);
}

// --- property paths ----------------------------------------------------------------------------------------

void CvxParseMemberTN::SetAdjust(int32_t iAdjust)
{
    // The adjustment concerns the object operand alone; this node keeps nothing of it.
    if (CvxParseNode* pObject = Child(0))
        pObject->SetAdjust(iAdjust);
}

int32_t CvxParseMemberTN::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    // The scope is made once and reused if this runs again. Without a program scope to hold it
    // there is no path scope, no element is laid out, and FoldablePath refuses the node to the
    // accesses around it.
    if (m_pPathScope == nullptr && m_pProgramScope != nullptr)
    {
        auto* pDeclaration = new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxString(u"Z")), 0, Position());
        pDeclaration->MakeReferenced();
        m_pPathScope = new CvxParseScopeDefinition(pDeclaration, Position());
        m_pPathScope->OwnDeclarations();
        m_pProgramScope->AppendDefinition(pDeclaration);
    }
    if (m_pPathScope != nullptr)
        AddPathElements(this);
    return 0;
}

void CvxParseMemberTN::AppendToPath(CvxParseDeclaration* pElement)
{
    m_pPathScope->AppendDefinition(pElement);
}

// Appends ints for the name and index operands below pOwner to this path. Inner accesses are
// optimised first, so property 5, constant index 2 and then property 7 are laid out as 5, 2, 7:
// this node adds the 5, CvxParseIndexR the 2 and CvxParseMemberRN, calling with itself as owner,
// the 7.
void CvxParseMemberTN::AddPathElements(CvxParseNode* pOwner)
{
    IvxChildren it(pOwner);
    // The first child is the object whose property is accessed, which is not part of the path.
    it.Next();
    while (it.This() != nullptr)
    {
        auto* pOperand = dynamic_cast<CvxParseAttrPropRef*>(static_cast<CvxParseNode*>(it.This()));
        // The step comes before the operand is moved or deleted below, which would leave the
        // iterator on a node no longer in this list.
        it.Next();
        // An index element already in the path keeps its place.
        if (pOperand == nullptr || pOperand->pConstDecl() != nullptr)
            continue;
        if (pOperand->IsIndex())
        {
            CvxParseDeclaration* pElement = NewPathConstant(pOperand->Index(), pOperand->Position());
            pOperand->SetConstDecl(pElement);
            AppendToPath(pElement);
            // An operand of another node would be deleted with that node in ReplaceByOperand, so
            // it moves under this one, which lives on.
            if (pOwner != this)
            {
                pOperand->UnLink(pOwner);
                pOperand->LinkLastChild(this);
            }
            continue;
        }
        // A group adds no int of its own to the path.
        if (pOperand->pProperty()->IsGroup())
            continue;
        CvxParseDeclaration* pElement = NewPathConstant(pOperand->pProperty()->ID(), pOperand->Position());
        AppendToPath(pElement);
        SetListStart(pElement);
        // The element now holds the property's ID, so the name node has no further use and must
        // not take part in the output.
        delete pOperand;
    }
}

int32_t CvxParseMemberTN::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                 int32_t iOffset)
{
    // Operands with a run-time index are children of this node, so their code fills the slots
    // before the address of the path is used.
    const int32_t cChildren = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    const auto* pStart = m_pPathStart != nullptr
                             ? dynamic_cast<const CvxParseConstantDefinition*>(m_pPathStart->pDefinition())
                             : nullptr;
    if (pStart == nullptr)
        return cChildren + WriteIllegal(pExecutable, 2);
    return cChildren +
           WriteCode(pExecutable, *this, iOffset + cChildren, m_OpCodeLiteralPointer, pStart->Offset());
}

int32_t CvxParseMemberRN::Optimise(CvxErrorInterface* pErrors)
{
    // Children come first: a nested access has by then folded itself away, and the
    // CvxParseMemberTN stands in its place as the first child, where FoldablePath looks for it.
    CvxParseNode::Optimise(pErrors);
    CvxParseMemberTN* pPath = FoldablePath(*this);
    if (pPath == nullptr)
        return 0;
    // Must come before the replacement, which deletes this node and the operands still below it.
    pPath->AddPathElements(this);
    return ReplaceByOperand(this, pPath);
}

int32_t CvxParseIndexR::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    CvxParseMemberTN* pPath = FoldablePath(*this);
    CvxParseNode* pIndex = Child(1);
    if (pPath == nullptr || pIndex == nullptr)
        return 0;
    // Made without a value: the literal branch below defines it as a constant, the other as a
    // variable.
    CvxParseDeclaration* pElement = NewPathElement(Position());
    pElement->MakeReferenced();
    const auto* pLiteral = dynamic_cast<const CvxParseLiteralInt*>(pIndex);
    // Every other index is worked out at run time, including a literal whose type is not "I".
    if (pLiteral != nullptr && pIndex->Type().strText() == CvxString(u"I"))
    {
        // Still compiled as written when outside the array.
        const int32_t iIndex = pLiteral->Value();
        // With m_cElements at 3, an index of -1 gets the first message and 3 gets the second,
        // which names 0 and 2 as the limits. With m_cElements at 0 only a negative index is
        // reported.
        if (pErrors != nullptr && iIndex < 0)
            BeginMessage(*pErrors, Position(), kErrorConstantIndex)
                << CvxString(u"Constant array value must be positive or 0.") << CloseList;
        else if (pErrors != nullptr && m_cElements != 0 && iIndex >= m_cElements)
            BeginMessage(*pErrors, Position(), kErrorConstantIndex)
                << CvxString(u"Constant array value must be between 0 and ") + Decimal(m_cElements - 1) +
                       CvxString(u".")
                << CloseList;
        new CvxParseConstantInt(pElement, iIndex, Position());
    }
    else
    {
        // The slot that the index element fills at run time.
        auto* pSlot = new CvxParseAttrPropRef(nullptr, pPath->Position());
        // Unlinked so that the expression survives the deletion of this node; its code is still
        // needed to fill the slot.
        pIndex->UnLink(this);
        pIndex->LinkLastChild(pSlot);
        pSlot->SetConstDecl(pElement);
        // As a child of the path the slot is written by CvxParseMemberTN::Output, ahead of the
        // instruction that loads the path's address.
        pSlot->LinkLastChild(pPath);
        // CvxParseAttrPropRef::Output looks for this kind of definition to get the slot's offset,
        // and writes an illegal instruction without it.
        new CvxParseVariableDefinition(pElement, Position());
    }
    pPath->AppendToPath(pElement);
    // This node is deleted inside the call, so none of its members may be used afterwards.
    return ReplaceByOperand(this, pPath);
}

// --- selections by type ------------------------------------------------------------------------------------

int32_t CvxParseMemberByType::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    const SvxSelection& selection = Selection();
    CvxParseNode* pType = Child(1);
    const CvxDescription* pDescription = NamedDescription(pType, selection.tokType);
    // The type operand stays in place here and m_idType is not set; the message goes out only when
    // there is somewhere to send it.
    if (pDescription == nullptr)
    {
        if (pErrors != nullptr)
            BeginMessage(*pErrors, Position(), kFatalCannotOptimise)
                << CvxString(u"Cannot optimise operator.(") + CvxString(selection.pszWhat) + CvxString(u").")
                << CloseList;
        return 0;
    }
    m_idType = pDescription->ID();
    // The instruction carries the ID as its operand, so the type name must go, or Output would
    // write code for it too.
    delete pType;
    return 0;
}

int32_t CvxParseMemberByType::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                     int32_t iOffset)
{
    const int32_t cChildren = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    const SvxSelection& selection = Selection();
    // Only CvxParseMemberEY sets this flag. Without a type ID it adds nothing to its operands'
    // code, while the other selections write their instruction even with an ID of 0.
    if (selection.fSilentWithoutType && m_idType == 0)
        return cChildren;
    return cChildren + WriteCode(pExecutable, *this, iOffset + cChildren, *selection.piOpcode, m_idType);
}

const CvxParseMemberByType::SvxSelection& CvxParseMemberEY::Selection() const
{
    // The entry holds the opcode's address, not its value, so building it on the first call does
    // not settle the number; Output reads it when writing.
    static const SvxSelection s_selection{evxTokAttrType, u"entity,attribute type", &m_OpCodeAttrType, true};
    return s_selection;
}

const CvxParseMemberByType::SvxSelection& CvxParseMemberRQK::Selection() const
{
    static const SvxSelection s_selection{evxTokCompType, u"component ref,component type",
                                          &m_OpCodeComponentType, false};
    return s_selection;
}

const CvxParseMemberByType::SvxSelection& CvxParseMemberEy::Selection() const
{
    static const SvxSelection s_selection{evxTokInterface, u"entity,interface type", &m_OpCodeFindInterface0,
                                          false};
    return s_selection;
}

const CvxParseMemberByType::SvxSelection& CvxParseMemberEyI::Selection() const
{
    // Differs from CvxParseMemberEy only in the opcode: the kind of type name and the message text
    // are the same.
    static const SvxSelection s_selection{evxTokInterface, u"entity,interface type", &m_OpCodeFindInterface,
                                          false};
    return s_selection;
}

const CvxParseMemberByType::SvxSelection& CvxParseMemberTY::Selection() const
{
    static const SvxSelection s_selection{evxTokAttrType, u"attribute,attribute type", &m_OpCodeCheckAttrType,
                                          false};
    return s_selection;
}

} // namespace Quillomere
