// CvxParseDefinition, the node that defines a declared name, and CvxParseScopeDefinition, the definition that
// holds a list of declarations in which names are looked up.
#pragma once

#include "Hxl/Compiler/declarationlist.h"
#include "Hxl/Compiler/parsenode.h"

#include <cstdint>
#include <memory>

namespace Quillomere
{

// The node that gives a declaration its storage, data or code; it becomes the declaration's definition.
class CvxParseDefinition : public CvxParseNode
{
public:
    CvxParseDefinition(CvxParseDeclaration* pDeclaration, int32_t iPosition);
    ~CvxParseDefinition() override;
    CvxParseDeclaration* pDeclaration() const noexcept { return m_pDeclaration; }
    CvxTypeSig Type() override { return m_pDeclaration != nullptr ? m_pDeclaration->Sig() : CvxTypeSig(); }
    CvxParseDefinition* AsDefinition() noexcept override { return this; }

    // Lay out the frame and the static data: each takes the next free offset and returns the one after what
    // the definition takes.
    virtual int32_t AssignAutoOffsets(int32_t iOffset) { return iOffset; }
    virtual int32_t AssignStaticOffsets(int32_t iOffset) { return iOffset; }

private:
    CvxParseDeclaration* m_pDeclaration;
};

// A variable, an argument or a static: its offset in the frame (arguments below 0) or in the static data.
class CvxParseVariableDefinition : public CvxParseDefinition
{
public:
    using CvxParseDefinition::CvxParseDefinition;
    const CvxParseVariableDefinition* AsVariableDefinition() const noexcept override { return this; }
    int32_t Offset() const noexcept { return m_iOffset; }
    void SetOffset(int32_t iOffset) noexcept { m_iOffset = iOffset; }
    int32_t AssignAutoOffsets(int32_t iOffset) override;
    int32_t AssignStaticOffsets(int32_t iOffset) override;
    // The initial value, the first child, is checked and converted to the variable's type as an argument of a
    // call "operator=" that takes that type; its conversion messages are the ones of matching.
    void TypeCheck(CvxErrorInterface* pErrors) override;
    // A static's zero bytes at its alignment (nothing for the others); the unused warning (10002) in the
    // writing pass and the debug symbol.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    static constexpr int32_t kWarnNotUsed = 10002;

    // The argument definitions among the children, in order, take their places in the argument block,
    // which ends 20 bytes below the frame; returns the block's size (a multiple of 4).
    static int32_t AssignArgumentOffsets(CvxParseNode* pArguments);

private:
    int32_t m_iOffset = 0;
};

// A type name: its declaration carries the type for look-up; it takes no frame or static space.
class CvxParseTypeDefinition : public CvxParseDefinition
{
public:
    using CvxParseDefinition::CvxParseDefinition;
};

// The declaration list is a tree of its own beside the scope's node children; look-up walks it first to last,
// and a new declaration goes first, so the newest of a name is found before older ones.
class CvxParseScopeDefinition : public CvxParseDefinition
{
public:
    // The declaration that names the scope is referenced by it.
    CvxParseScopeDefinition(CvxParseDeclaration* pDeclaration, int32_t iPosition);
    ~CvxParseScopeDefinition() override;
    CvxParseScopeDefinition* AsScope() noexcept override { return this; }

    void AddDeclaration(CvxParseDeclaration* pDeclaration) { m_declarations.LinkFirst(pDeclaration); }
    // An earlier prototype of the same function takes the line of this declaration, which is deleted; the
    // prototype is returned. Otherwise the declaration is added and returned.
    CvxParseDeclaration* AddFunctionDeclaration(CvxParseDeclaration* pDeclaration);
    // A nested scope lays its declarations out in place: the frame and the static data are each one sequence
    // in declaration order, depth first.
    int32_t AssignAutoOffsets(int32_t iOffset) override;
    int32_t AssignStaticOffsets(int32_t iOffset) override;
    CvxChildIterator<CvxParseDeclaration> pDeclarations() const noexcept
    {
        return CvxChildIterator<CvxParseDeclaration>(&m_declarations);
    }
    // The declarations of one name in list order: the first, then the one after a declaration of this scope.
    CvxParseDeclaration* pFirstNamed(const CvxConstantString& strName) const
    {
        return m_declarations.pFirstNamed(strName);
    }
    CvxParseDeclaration* pNextNamed(const CvxParseDeclaration* pDeclaration) const
    {
        return m_declarations.pNextNamed(pDeclaration);
    }
    // Takes, in the source's list order, each declaration whose definition lies inside this scope: it goes
    // first in this list, and a variable's definition becomes this scope's first child, its construction
    // call left in its place. Names that clash with this scope's are reported (20010, 20009, 20005).
    virtual void TransferFrom(CvxParseScopeDefinition* pSource, CvxErrorInterface* pErrors);
    // Moves every static declaration of this scope and its nested scopes to the end of the target's list,
    // its definition to the target's last child, with its construction call as the definition's first child.
    void SweepStatics(CvxParseScopeDefinition* pTarget);

    // Publishes each public declaration, in list order, below the entry (found, or made for the compiler
    // module) and writes its symbol ID and its own ID as two words; a declaration whose name is taken by a
    // clashing one gets -1 and a message (20009, 20005, 20010). Without an executable nothing is written.
    void CopyPublics(CvxTreeNode* pPublicSymbols, CvxExecutableInterface* pExecutable,
                     CvxErrorInterface* pErrors);

    // The declarations are deleted with the scope, after its children and its destructor code: for the
    // scopes a parse makes, and for a published struct, which its declaration in the native scope holds.
    void OwnDeclarations() noexcept { m_fOwnsDeclarations = true; }
    // The declarations this scope owns move, in order, to the end of the heir's list, which then owns them:
    // for a scope about to go while nodes outside it may still refer to its declarations.
    void HandOverDeclarations(CvxParseScopeDefinition* pHeir);

    // --- construction and destruction --------------------------------------------------------------------
    // The declaration goes last in the list and its definition last among the children, so that the static
    // data and the offsets walk them in the same order.
    void AppendDefinition(CvxParseDeclaration* pDeclaration);
    // Gives each construction call of a variable (not an argument) the variable, and the element count of a
    // fixed array, as its first arguments.
    void CreateConstructors(CvxErrorInterface* pErrors);
    // A function's arguments of the value types (string, vector, vector2d, matrix, colour) are its own: a
    // call of "@construct" for each, with its own value, goes first among the statements, so that the
    // argument holds a copy of a value its caller still holds.
    void CreateArgumentCopies(CvxParseNode* pStatements);
    // Once: the calls of "@destroy" for the variables of object type, in declaration order.
    void CreateDestructors(CvxErrorInterface* pErrors);
    CvxParseNode* pDestructors() const noexcept { return m_pDestructors.get(); }
    // On the program scope: the static constructor "@construct" (statics in order) and destructor
    // "@destroy" (object statics in reverse order), declared in the construction scope and built into the
    // holder; a program without statics gets neither.
    void BuildCDtors(CvxParseScopeDefinition* pConstruction, CvxErrorInterface* pErrors,
                     CvxParseNode* pHolder);
    // The object type of the automatic (or static) variables, nested scopes in place; empty without any.
    CvxTypeSig AutoType() const;
    CvxTypeSig StaticType() const;

    static constexpr int32_t kErrorUnknownSize = 20003;

    static constexpr int32_t kErrorSameNameAsExisting = 20010;
    static constexpr int32_t kErrorFunctionNamesVariable = 20009;
    static constexpr int32_t kErrorFunctionTooSimilar = 20005;

private:
    // Reports the clashes of a declaration about to join this scope.
    void CheckNewName(const CvxParseDeclaration* pDeclaration, CvxErrorInterface& errors) const;

    CvxTypeSig StorageType(bool fStatic) const;

    CvxDeclarationList m_declarations;
    std::unique_ptr<CvxParseNode> m_pDestructors;
    bool m_fArgumentsCopied = false;

protected:
    // Set for scopes that no program holds (a published struct): its declarations go with it.
    bool m_fOwnsDeclarations = false;
};

// A struct: its members are its declarations, laid out from 0; it takes no frame space where it is declared.
class CvxParseStructDefinition : public CvxParseScopeDefinition
{
public:
    using CvxParseScopeDefinition::CvxParseScopeDefinition;
    int32_t AssignAutoOffsets(int32_t iOffset) override;
    // Once its members are listed: the single and array constructors always; the single and array
    // destructors and the drop function when a member is of object type. Declared in the construction scope,
    // built into the holder, written only when referenced.
    void BuildCDtors(CvxParseScopeDefinition* pConstruction, CvxErrorInterface* pErrors,
                     CvxParseNode* pHolder);
};

// A function: its declaration, the scope of its arguments and locals, and the frame sizes. Its first child is
// its body (a scope block).
class CvxParseFunctionDefinition : public CvxParseDefinition
{
public:
    CvxParseFunctionDefinition* AsFunctionDefinition() noexcept override { return this; }
    CvxParseFunctionDefinition(CvxParseDeclaration* pDeclaration, CvxParseScopeDefinition* pScope,
                               int32_t iPosition)
        : CvxParseDefinition(pDeclaration, iPosition), m_pScope(pScope)
    {
    }
    CvxParseScopeDefinition* pScope() const noexcept { return m_pScope; }
    int32_t AutoVarSpace() const noexcept { return m_cAutoVarSpace; }
    void SetAutoVarSpace(int32_t cBytes) noexcept { m_cAutoVarSpace = cBytes; }
    // The bytes of the argument block that the returns remove; every Output sets it before the body's.
    int32_t ArgumentSpace() const noexcept { return m_cArgumentSpace; }
    void SetArgumentSpace(int32_t cBytes) noexcept { m_cArgumentSpace = cBytes; }

    // A body that may end without a return gets one when the function gives nothing back, and is reported
    // otherwise (20026, 20027), unless the parser recovered from a syntax error inside it: the statements it
    // dropped may well have been the return.
    void MarkSyntaxErrors() noexcept { m_fSyntaxErrors = true; }
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    // Writes the header and the body at the offset, which becomes the declaration's ID in every pass; warns
    // of a function that nothing uses (10002) in the writing pass.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

    // The nearest function definition above the node, or null.
    static CvxParseFunctionDefinition* Enclosing(const CvxParseNode* pNode);
    // Set for the span of a compile that drops the tree once its code is out: each function's body then
    // goes as soon as its code is written. Nothing after the writing run looks into a body (calls reach a
    // function through its declaration and this definition, which stay; the line table and the symbols hold
    // copies), so the bodies are not held while the rest is written and the executor checks the code.
    static bool s_fReleaseBodies;

    static constexpr int32_t kWarnNotUsed = 10002;
    static constexpr int32_t kErrorShouldReturn = 20026;
    static constexpr int32_t kErrorNotAllPaths = 20027;
    // With the other misplaced statements' code.
    static constexpr int32_t kErrorDefinedInsideFunction = 20020;

private:
    CvxParseScopeDefinition* m_pScope;
    int32_t m_cAutoVarSpace = 0;
    int32_t m_cArgumentSpace = 0;
    bool m_fSyntaxErrors = false;
    // The offset of the last measure (-1: none), and the largest stack depth and body size it found.
    int32_t m_iMeasuredAt = -1;
    int32_t m_cMaxStack = 0;
    int32_t m_cBody = 0;
};

// A synthesised function (a struct's constructors, destructors and drop function): written only when used.
class CvxParseFunctionDefinitionNoEmit : public CvxParseFunctionDefinition
{
public:
    using CvxParseFunctionDefinition::CvxParseFunctionDefinition;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
};

// A named constant of the static data.
class CvxParseConstantDefinition : public CvxParseDefinition
{
public:
    using CvxParseDefinition::CvxParseDefinition;
    int32_t Offset() const noexcept { return m_iOffset; }
    void SetOffset(int32_t iOffset) noexcept { m_iOffset = iOffset; }

    static constexpr int32_t kErrorNotConstant = 20032;

protected:
    // Takes the aligned place of the given size and returns the offset after it.
    int32_t TakeStaticPlace(int32_t iOffset, int32_t iAlignment, int32_t cBytes);

private:
    int32_t m_iOffset = 0;
};

// The fill of the static data from the offset to the alignment, as zero bytes when writing; the fill's size.
int32_t WriteStaticFill(CvxExecutableInterface* pExecutable, int32_t iOffset, int32_t iAlignment);

// The bytes a constant's value takes in the static data, and their alignment.
int32_t ConstantBytes(uint16_t value, int32_t* piAlignment);
int32_t ConstantBytes(int32_t value, int32_t* piAlignment);
int32_t ConstantBytes(float value, int32_t* piAlignment);
int32_t ConstantBytes(double value, int32_t* piAlignment);
int32_t ConstantBytes(const CvxString& value, int32_t* piAlignment);

// A constant of one kind: char (unsigned 16-bit), int, float, double or string, with the place and size the
// kind takes in the static data. A string's every unit is written, 0 units inside the text included, and a
// terminating 0 unit, so that the bytes written are the bytes its offset counted.
template <class T>
class CvxParseConstantValue : public CvxParseConstantDefinition
{
public:
    CvxParseConstantValue(CvxParseDeclaration* pDeclaration, const T& value, int32_t iPosition)
        : CvxParseConstantDefinition(pDeclaration, iPosition), m_value(value)
    {
    }
    const T& Value() const noexcept { return m_value; }
    void SetValue(const T& value) { m_value = value; }
    int32_t AssignStaticOffsets(int32_t iOffset) override
    {
        int32_t iAlignment = 1;
        const int32_t cBytes = ConstantBytes(m_value, &iAlignment);
        return TakeStaticPlace(iOffset, iAlignment, cBytes);
    }
    // A scalar takes its value from the literal its initialiser folded to (20032 when it is none); a string
    // has its value from the start.
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    // The fill to the kind's alignment and the value's bytes.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

private:
    T m_value;
};

using CvxParseConstantChar = CvxParseConstantValue<uint16_t>;
using CvxParseConstantInt = CvxParseConstantValue<int32_t>;
using CvxParseConstantFloat = CvxParseConstantValue<float>;
using CvxParseConstantDouble = CvxParseConstantValue<double>;
using CvxParseConstantString = CvxParseConstantValue<CvxString>;

} // namespace Quillomere
