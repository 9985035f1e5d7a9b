// The parse-tree node base CvxParseNode and the nodes the scanner and the native scope make: literals,
// unresolved names, attribute references, declarations and native functions.
#pragma once

#include "Hxl/Compiler/typesig.h"

#include "Core/base/ustring.h"
#include "Core/model/dagnode.h"

#include <cstdint>

namespace Quillomere
{

class CvxDebugInterface;

// A node of the parse tree, stamped with the source line it stands for. Deleting a node deletes the subtree
// still linked below it.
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

    explicit CvxParseNode(int32_t iLine = 0) noexcept : m_iLine(iLine) {}
    CvxParseNode(const CvxParseNode&) = delete;
    CvxParseNode& operator=(const CvxParseNode&) = delete;
    ~CvxParseNode() override = default;

    int32_t Line() const noexcept { return m_iLine; }
    void SetLine(int32_t iLine) noexcept { m_iLine = iLine; }
    virtual int32_t tokType() const { return evxTokPlain; }

    // The compile's debug sink, or null: set by each compile for the nodes that record positions and symbols.
    static CvxDebugInterface* m_pattDebug;

private:
    int32_t m_iLine;
};

// A literal of the source; its token kind is that of a variable.
template <class T>
class CvxParseLiteral : public CvxParseNode
{
public:
    CvxParseLiteral(const T& value, int32_t iLine) : CvxParseNode(iLine), m_value(value) {}
    const T& Value() const noexcept { return m_value; }
    int32_t tokType() const override { return evxTokVariable; }

private:
    T m_value;
};

using CvxParseLiteralInt = CvxParseLiteral<int32_t>;
using CvxParseLiteralDouble = CvxParseLiteral<double>;
// One UTF-16 unit.
using CvxParseLiteralChar = CvxParseLiteral<int32_t>;
using CvxParseLiteralString = CvxParseLiteral<CvxString>;

// A name that no scope knows, with its text as written (a quoted name keeps its quotes).
class CvxParseIDUnresolved : public CvxParseNode
{
public:
    CvxParseIDUnresolved(const CvxConstantString& strName, int32_t iLine)
        : CvxParseNode(iLine), m_strName(strName)
    {
    }
    const CvxString& strName() const noexcept { return m_strName; }

private:
    CvxString m_strName;
};

// A quoted name of the world: an entity (type 0) or an attribute of that type.
class CvxParseAttributeRef : public CvxParseNode
{
public:
    CvxParseAttributeRef(int32_t idAttribute, int32_t idType, int32_t iLine)
        : CvxParseNode(iLine), m_idAttribute(idAttribute), m_idType(idType)
    {
    }
    int32_t AttributeID() const noexcept { return m_idAttribute; }
    int32_t AttributeType() const noexcept { return m_idType; }
    int32_t tokType() const override { return m_idType == 0 ? evxTokPlain : evxTokAttribute; }

private:
    int32_t m_idAttribute;
    int32_t m_idType;
};

// A declared name with its type; it owns the node that stands for what it declares (its usage).
class CvxParseDeclaration
{
public:
    CvxParseDeclaration(const CvxConstantString& strName, const CvxTypeSig& sig, int32_t id, int32_t iLine);
    CvxParseDeclaration(const CvxParseDeclaration&) = delete;
    CvxParseDeclaration& operator=(const CvxParseDeclaration&) = delete;
    ~CvxParseDeclaration();

    const CvxString& strName() const noexcept { return m_strName; }
    const CvxTypeSig& Sig() const noexcept { return m_sig; }
    int32_t ID() const noexcept { return m_id; }
    int32_t Line() const noexcept { return m_iLine; }
    CvxParseNode* pUsage() const noexcept { return m_pUsage; }
    // Takes the node; the one held before is deleted.
    void SetUsage(CvxParseNode* pUsage);

private:
    CvxString m_strName;
    CvxTypeSig m_sig;
    int32_t m_id;
    int32_t m_iLine;
    CvxParseNode* m_pUsage = nullptr;
};

// A function that a module registered: its declaration and the executor's opcode for it (-1: none).
class CvxParseFunctionNative : public CvxParseNode
{
public:
    CvxParseFunctionNative(const CvxParseDeclaration* pDeclaration, int32_t iOpcode) noexcept
        : m_pDeclaration(pDeclaration), m_iOpcode(iOpcode)
    {
    }
    const CvxParseDeclaration* pDeclaration() const noexcept { return m_pDeclaration; }
    int32_t OpCode() const noexcept { return m_iOpcode; }
    int32_t tokType() const override { return evxTokFunction; }

private:
    const CvxParseDeclaration* m_pDeclaration;
    int32_t m_iOpcode;
};

} // namespace Quillomere
