// The parse-tree node base CvxParseNode and the nodes the scanner and the native scope make: literals,
// unresolved names, attribute references, declarations and native functions.
#pragma once

#include "Hxl/Compiler/fixedopcodes.h"
#include "Hxl/Compiler/scopeptr.h"
#include "Hxl/Compiler/typesig.h"

#include "Core/base/ustring.h"
#include "Core/model/dagnode.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <type_traits>

namespace Quillomere
{

class CvxDebugInterface;
class CvxErrorInterface;
class CvxExecutableInterface;
class CvxParseID;
class CvxParseProgram;
class CvxParseScopeDefinition;
class CvxParseVariableDefinition;
class CvxRegistryEntry;
class CvxWorld;

// A node of the parse tree, stamped with the source line it stands for. Deleting a node deletes the subtree
// still linked below it. The passes of a compile walk the tree through the virtual operations below.
class CvxDeclarationList;
class CvxParseDeclaration;
class CvxParseDefinition;
class CvxParseFunctionDefinition;
class CvxParseFunctionRef;
class CvxParseIDResolved;

class CvxParseNode : public CvxTreeNode
{
public:
    // What a resolved name stands for; the scanner chooses the token by it.
    enum EvxTokType : int32_t
    {
        evxTokPlain = 0,
        evxTokFunction = 1,
        evxTokAttribute = 2,
        evxTokType = 3,
        evxTokVariable = 4,
        evxTokPublicVariable = 5,
        evxTokScope = 6,
        evxTokAttrType = 7,
        evxTokCompType = 8,
        evxTokAttrProp = 9,
        evxTokInterface = 10,
    };

    // The flow bits that CheckFlow passes down and returns.
    enum EvxFlow : int32_t
    {
        evxFlowReturned = 1,
        evxFlowReturnedValue = 2,
        evxFlowUnreachable = 4,
        evxFlowReported = 8,
    };

    // Message codes of the passes of this class.
    static constexpr int32_t kWarnUnreachable = 10003;
    static constexpr int32_t kWarnConversionLoss = 10001;
    static constexpr int32_t kErrorConversion = 20001;
    // From this score on an argument is converted explicitly, and from the second on the conversion narrows.
    static constexpr int32_t kTypeMatchConverts = 100;
    static constexpr int32_t kNarrowingScore = 1000000;

    explicit CvxParseNode(int32_t iPosition = 0) noexcept : m_iPosition(iPosition) {}
    CvxParseNode(const CvxParseID& id, int32_t iPosition) noexcept;
    CvxParseNode(const CvxParseNode&) = delete;
    CvxParseNode& operator=(const CvxParseNode&) = delete;
    ~CvxParseNode() override;

    int32_t Position() const noexcept { return m_iPosition; }
    void SetPosition(int32_t iPosition) noexcept { m_iPosition = iPosition; }
    int32_t AdjustBytes() const noexcept { return m_iAdjust; }
    // The scope that a qualifier or member access after the node looks in; an empty one for most nodes.
    const CvxScopePtr& Scope() const noexcept { return m_fRare ? FindRare().scope : NoScope(); }
    void SetScope(const CvxScopePtr& scope);

    CvxParseNode* Child() const noexcept { return static_cast<CvxParseNode*>(CvxTreeNode::Child()); }
    CvxParseNode* Child(int32_t i) const noexcept
    {
        return static_cast<CvxParseNode*>(CvxTreeNode::Child(i));
    }
    CvxParseNode* Parent() const noexcept { return static_cast<CvxParseNode*>(CvxTreeNode::Parent()); }
    CvxParseNode* Parent(int32_t i) const noexcept
    {
        return static_cast<CvxParseNode*>(CvxTreeNode::Parent(i));
    }

    // --- the passes ------------------------------------------------------------------------------------
    // What the node leaves on the stack (void for a plain node).
    virtual CvxTypeSig Type();
    virtual int32_t tokType() const { return evxTokPlain; }
    // Counts the evaluation stack in bytes: current is the depth before the node runs, maximum the deepest
    // point so far; places each child's value on its alignment and sets the child's adjust.
    virtual void StackUse(int32_t& iCurrent, int32_t& iMaximum);
    // The instruction word keeps the adjust's low 8 bits, which the node's narrower field keeps as well.
    virtual void SetAdjust(int32_t iAdjust) { m_iAdjust = static_cast<int16_t>(iAdjust); }
    virtual void TypeCheck(CvxErrorInterface* pErrors);
    virtual int32_t Optimise(CvxErrorInterface* pErrors);
    virtual int32_t CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags);
    // The size written in words.
    virtual int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset);

    // --- what the node is, without a cast through the type hierarchy -----------------------------------
    // The passes ask these of every node they walk; a dynamic cast costs a string comparison per class.
    virtual CvxParseIDResolved* AsResolved() noexcept { return nullptr; }
    const CvxParseIDResolved* AsResolved() const noexcept
    {
        return const_cast<CvxParseNode*>(this)->AsResolved();
    }
    virtual CvxParseDefinition* AsDefinition() noexcept { return nullptr; }
    virtual CvxParseScopeDefinition* AsScope() noexcept { return nullptr; }
    virtual const CvxParseVariableDefinition* AsVariableDefinition() const noexcept { return nullptr; }
    virtual CvxParseFunctionDefinition* AsFunctionDefinition() noexcept { return nullptr; }
    virtual CvxParseFunctionRef* AsFunctionRef() noexcept { return nullptr; }
    const CvxParseFunctionRef* AsFunctionRef() const noexcept
    {
        return const_cast<CvxParseNode*>(this)->AsFunctionRef();
    }
    // An int (or char), float or double literal.
    virtual bool IsNumericLiteral() const noexcept { return false; }
    // The declaration a name of one stands for (see DeclarationOf); null for every other node.
    virtual CvxParseDeclaration* pNamedDeclaration() noexcept { return nullptr; }

    // The instruction word: the opcode in the low 24 bits and this node's adjust in the top 8.
    int32_t Adjust(int32_t iOpcode) const noexcept;
    // 1 when pNode is null or an ancestor of this node, else 0.
    int32_t IsDescendedFrom(CvxParseNode* pNode) const;
    // For a function reference: how well the children from the iterator's current one fit the parameters of
    // Type (the sum of the scores, or CvxTypeSig::kRefused); writes 20001 and 10001 when errors are given.
    int32_t TypeScore(IvxChildren children, CvxErrorInterface* pErrors, int32_t iPosition);
    // Inserts a conversion call above each argument child that its parameter does not take as it is.
    void TypeMatch(CvxErrorInterface* pErrors);
    // Records (code offset, position) in the debug attribute, when one is wanted.
    void DebugLine(int32_t iOffset) const;

    // --- the compile-wide values -----------------------------------------------------------------------
    static void SetProgramScope(CvxParseScopeDefinition* pScope) noexcept { m_pProgramScope = pScope; }
    static void SetWorld(CvxWorld* pWorld) noexcept { m_pwldBelongs = pWorld; }
    static void SetDebugInterface(CvxDebugInterface* pDebug) noexcept { m_pattDebug = pDebug; }

    // Reads every fixed opcode from "HXL/Executor/OpCodes/"; a missing one stays -1 and is reported once.
    static void InitOpCodes();

    static CvxScopePtr m_pNativeScope;
    static CvxParseScopeDefinition* m_pProgramScope;
    static CvxWorld* m_pwldBelongs;
    static CvxParseProgram* m_pProgBelongs;
    // The compile's debug sink, or null: set by each compile for the nodes that record positions and symbols.
    static CvxDebugInterface* m_pattDebug;

#define VX_HXL_DECLARE_OPCODE(name, member) static int32_t member;
    VX_HXL_FIXED_OPCODES(VX_HXL_DECLARE_OPCODE)
#undef VX_HXL_DECLARE_OPCODE
    static const int32_t m_OpCodeIllegal;

protected:
    // Writes the message's frame and position and code; the caller writes the texts and CloseList.
    static CvxErrorInterface& BeginMessage(CvxErrorInterface& errors, int32_t iPosition, int32_t iCode);
    // The types of the children's values as messages name a call's arguments: "int,double" in quotes.
    CvxString QuotedArgumentTypes();

private:
    friend class CvxParseID;

    // What only names that lead somewhere need: a scope to look members up in, and the registry entry of
    // the attribute types the properties after the name belong to. A tree holds several nodes for each
    // statement and keeps them all until its code is written: the few nodes that have these parts find
    // them in a table beside the nodes, by their address, and the others carry not even a pointer.
    struct SvxRare
    {
        CvxScopePtr scope;
        CvxRegistryEntry* pAttrDescription = nullptr;
        int32_t iRefKind = 0;
    };
    static const CvxScopePtr& NoScope() noexcept;
    // The node's parts in the table, made first when it has none; its parts, which it has.
    SvxRare& Rare();
    const SvxRare& FindRare() const noexcept;

    static int32_t OpCode(const CvxConstantString& strName);

    int32_t m_iPosition;
    int16_t m_iAdjust = 0;
    bool m_fRare = false;
};

// A name: unresolved as written, or resolved to what a scope found.
class CvxParseID : public CvxParseNode
{
public:
    explicit CvxParseID(int32_t iPosition) noexcept : CvxParseNode(iPosition) {}
    // The name as written, or as what the node stands for spells it; empty for a node without one. Only the
    // nodes that have a name of their own keep its text: most resolved nodes of a tree (variables, natives,
    // literals) answer from their declaration or have none.
    virtual const CvxString& Name() const;
    virtual int32_t IsResolved() const = 0;

    // The registry entry whose attribute types the properties after this name belong to, and how the name
    // reached it (3: the registry's attribute types); member access and indexing pass both on.
    CvxRegistryEntry* pAttrDescription() const noexcept
    {
        return m_fRare ? FindRare().pAttrDescription : nullptr;
    }
    int32_t RefKind() const noexcept { return m_fRare ? FindRare().iRefKind : 0; }
    void SetAttrDescription(CvxRegistryEntry* pDescription, int32_t iRefKind);
};

// A name that no scope knows, with its text as written (a quoted name keeps its quotes).
class CvxParseIDUnresolved : public CvxParseID
{
public:
    CvxParseIDUnresolved(const CvxConstantString& strName, int32_t iPosition)
        : CvxParseID(iPosition), m_strName(strName)
    {
    }
    const CvxString& Name() const override { return m_strName; }
    int32_t IsResolved() const override { return 0; }
    // The type that declarators build up around the name, and that an unknown name takes so that checking
    // goes on.
    CvxTypeSig Type() override { return m_sig; }
    // The parts are joined in one buffer, not through a string of their own each.
    void AppendType(const CvxConstantString& strText) { SetType({&m_sig.strText(), &strText}); }
    void PrependType(const CvxConstantString& strText) { SetType({&strText, &m_sig.strText()}); }
    // The texts in turn, then the type.
    void PrependType(const CvxConstantString& strFirst, const CvxConstantString& strSecond,
                     const CvxConstantString& strThird)
    {
        SetType({&strFirst, &strSecond, &strThird, &m_sig.strText()});
    }
    // Its children's code and the illegal word, which the executor refuses to run: the parser has reported
    // the name.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

private:
    void SetType(std::initializer_list<const CvxConstantString*> apParts);

    CvxString m_strName;
    CvxTypeSig m_sig;
};

// A name that stands for something a scope knows; scopes hand out clones of a declaration's usage node.
class CvxParseIDResolved : public CvxParseID
{
public:
    using CvxParseID::CvxParseID;
    int32_t IsResolved() const override { return 1; }
    CvxParseIDResolved* AsResolved() noexcept override { return this; }
    // A new unparented node for the same thing, without children.
    virtual CvxParseIDResolved* Clone() const = 0;
};

// The type of a literal of each value type.
template <class T>
inline constexpr const char16_t* kLiteralSig = nullptr;
template <>
inline constexpr const char16_t* kLiteralSig<int32_t> = u"I";
template <>
inline constexpr const char16_t* kLiteralSig<float> = u"F";
template <>
inline constexpr const char16_t* kLiteralSig<double> = u"D";
template <>
inline constexpr const char16_t* kLiteralSig<CvxString> = u"S";

// A literal of the source; its token kind is that of a variable.
template <class T>
class CvxParseLiteral : public CvxParseIDResolved
{
public:
    CvxParseLiteral(const T& value, int32_t iPosition) : CvxParseIDResolved(iPosition), m_value(value) {}
    const T& Value() const noexcept { return m_value; }
    int32_t tokType() const override { return evxTokVariable; }
    CvxParseIDResolved* Clone() const override { return new CvxParseLiteral(m_value, Position()); }
    CvxTypeSig Type() override { return CvxTypeSig(CvxConstantString(kLiteralSig<T>)); }
    bool IsNumericLiteral() const noexcept override { return !std::is_same_v<T, CvxString>; }
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

private:
    T m_value;
};

using CvxParseLiteralInt = CvxParseLiteral<int32_t>;
using CvxParseLiteralFloat = CvxParseLiteral<float>;
using CvxParseLiteralDouble = CvxParseLiteral<double>;

// One UTF-16 unit: an int literal of the char type, pushed as a char.
class CvxParseLiteralChar : public CvxParseLiteralInt
{
public:
    using CvxParseLiteralInt::CvxParseLiteralInt;
    CvxParseIDResolved* Clone() const override { return new CvxParseLiteralChar(Value(), Position()); }
    CvxTypeSig Type() override { return CvxTypeSig(CvxConstantString(u"C")); }
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
};

class CvxParseDefinition;

// A string literal: optimisation gives it an unnamed constant in the program's static data, whose offset its
// code pushes.
class CvxParseLiteralString : public CvxParseLiteral<CvxString>
{
public:
    using CvxParseLiteral::CvxParseLiteral;
    CvxParseIDResolved* Clone() const override { return new CvxParseLiteralString(Value(), Position()); }
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    // The constant that optimisation made, or null.
    CvxParseDefinition* pConstant() const noexcept { return m_pConstant; }

private:
    CvxParseDefinition* m_pConstant = nullptr;
};

// A quoted name of the world: an entity (type 0) or an attribute of that type.
class CvxParseAttributeRef : public CvxParseIDResolved
{
public:
    CvxParseAttributeRef(int32_t idAttribute, int32_t idType, int32_t iPosition)
        : CvxParseIDResolved(iPosition), m_idAttribute(idAttribute), m_idType(idType)
    {
    }
    CvxParseIDResolved* Clone() const override
    {
        return new CvxParseAttributeRef(m_idAttribute, m_idType, Position());
    }
    int32_t AttributeID() const noexcept { return m_idAttribute; }
    int32_t AttributeType() const noexcept { return m_idType; }
    // An entity name is a constant entity, an attribute name a constant attribute.
    CvxTypeSig Type() override { return CvxTypeSig(CvxConstantString(m_idType == 0 ? u"E" : u"T")); }
    // "push_T" and the name's attribute ID.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    int32_t tokType() const override { return m_idType == 0 ? evxTokPlain : evxTokAttribute; }

private:
    int32_t m_idAttribute;
    int32_t m_idType;
};

// A declared name with its type and storage flags; it owns the node that stands for what it declares (its
// usage). Its definition is the node that gives it storage, data or code.
class CvxParseDeclaration : public CvxParseNode
{
public:
    CvxParseDeclaration(const CvxConstantString& strName, const CvxTypeSig& sig, int32_t id,
                        int32_t iPosition);
    ~CvxParseDeclaration() override;

    // The children's checks; a declaration that nothing defines is reported (20008).
    void TypeCheck(CvxErrorInterface* pErrors) override;
    static constexpr int32_t kErrorNoDefinition = 20008;

    const CvxString& strName() const noexcept { return m_strName; }
    const CvxTypeSig& Sig() const noexcept { return m_sig; }
    int32_t ID() const noexcept { return m_id; }
    void SetID(int32_t id) noexcept { m_id = id; }
    CvxParseNode* pUsage() const noexcept { return m_pUsage; }
    // Takes the node; the one held before is deleted.
    void SetUsage(CvxParseNode* pUsage);
    CvxParseDefinition* pDefinition() const noexcept { return m_pDefinition; }
    void SetDefinition(CvxParseDefinition* pDefinition) noexcept { m_pDefinition = pDefinition; }
    CvxParseNode* pConstructor() const noexcept { return m_pConstructor; }
    void SetConstructor(CvxParseNode* pConstructor) noexcept { m_pConstructor = pConstructor; }

    bool IsStatic() const noexcept { return m_fStatic; }
    void MakeStatic() noexcept { m_fStatic = true; }
    bool IsPublic() const noexcept { return m_fPublic; }
    void MakePublic() noexcept { m_fPublic = true; }
    bool IsReferenced() const noexcept { return m_fReferenced; }
    void MakeReferenced() noexcept { m_fReferenced = true; }
    bool IsArg() const noexcept { return m_fArg; }
    void MakeArg() noexcept { m_fArg = true; }

private:
    CvxString m_strName;
    CvxTypeSig m_sig;
    int32_t m_id;
    bool m_fStatic = false;
    bool m_fPublic = false;
    bool m_fReferenced = false;
    bool m_fArg = false;
    CvxParseNode* m_pUsage = nullptr;
    CvxParseDefinition* m_pDefinition = nullptr;
    CvxParseNode* m_pConstructor = nullptr;

    // Where the declaration stands in the list that keeps it by name: the list, its neighbours in the chain
    // the list searches (all of the list's declarations, or those of the name alone, whose chain the list
    // finds by the name), and the number that orders the list.
    friend class CvxDeclarationList;
    CvxDeclarationList* m_pKeptBy = nullptr;
    CvxParseDeclaration* m_pPrevKept = nullptr;
    CvxParseDeclaration* m_pNextKept = nullptr;
    int64_t m_iRank = 0;
};

// A call target; the call classes derive from it. Overload resolution lets the chosen one adapt its type to
// the arguments it was given.
class CvxParseFunctionRef : public CvxParseIDResolved
{
public:
    using CvxParseIDResolved::CvxParseIDResolved;
    int32_t tokType() const override { return evxTokFunction; }
    CvxParseFunctionRef* AsFunctionRef() noexcept override { return this; }
    virtual void ReCheckType(CvxErrorInterface*) {}
};

// A function that a module registered: its declaration and the executor's opcode for it (-1: none).
class CvxParseFunctionNative : public CvxParseFunctionRef
{
public:
    CvxParseFunctionNative(const CvxParseDeclaration* pDeclaration, int32_t iOpcode, int32_t iPosition = 0)
        : CvxParseFunctionRef(iPosition), m_pDeclaration(pDeclaration), m_iOpcode(iOpcode)
    {
    }
    // The declaration's name: a node that stands for a declaration keeps no copy of its own.
    const CvxString& Name() const override
    {
        return m_pDeclaration != nullptr ? m_pDeclaration->strName() : CvxParseFunctionRef::Name();
    }
    CvxTypeSig Type() override { return m_pDeclaration != nullptr ? m_pDeclaration->Sig() : CvxTypeSig(); }
    CvxParseIDResolved* Clone() const override
    {
        return new CvxParseFunctionNative(m_pDeclaration, m_iOpcode, Position());
    }
    // The arguments' code, then the native's instruction word.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    const CvxParseDeclaration* pDeclaration() const noexcept { return m_pDeclaration; }
    int32_t OpCode() const noexcept { return m_iOpcode; }
    // What a copy takes over besides the declaration, opcode and position: nothing here.
    void CopyFrom(const CvxParseFunctionNative&) noexcept {}

protected:
    // A node of the compiler's own that no declaration stands behind; it answers Name itself.
    CvxParseFunctionNative(int32_t iOpcode, int32_t iPosition)
        : CvxParseFunctionRef(iPosition), m_pDeclaration(nullptr), m_iOpcode(iOpcode)
    {
    }

private:
    const CvxParseDeclaration* m_pDeclaration;
    int32_t m_iOpcode;
};

} // namespace Quillomere
