// CvxParseDefinition, the node that defines a declared name, and CvxParseScopeDefinition, the definition that
// holds a list of declarations in which names are looked up.
#pragma once

#include "Hxl/Compiler/parsenode.h"

#include <cstdint>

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
    int32_t Offset() const noexcept { return m_iOffset; }
    void SetOffset(int32_t iOffset) noexcept { m_iOffset = iOffset; }
    int32_t AssignAutoOffsets(int32_t iOffset) override;
    int32_t AssignStaticOffsets(int32_t iOffset) override;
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
    using CvxParseDefinition::CvxParseDefinition;
    ~CvxParseScopeDefinition() override;

    void AddDeclaration(CvxParseDeclaration* pDeclaration) { pDeclaration->LinkFirstChild(&m_declarations); }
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
    // Takes, in the source's list order, each declaration whose definition lies inside this scope: it goes
    // first in this list, and a variable's definition becomes this scope's first child, its construction
    // call left in its place. Names that clash with this scope's are reported (20010, 20009, 20005).
    virtual void TransferFrom(CvxParseScopeDefinition* pSource, CvxErrorInterface* pErrors);
    // Moves every static declaration of this scope and its nested scopes to the end of the target's list,
    // its definition to the target's last child, with its construction call as the definition's first child.
    void SweepStatics(CvxParseScopeDefinition* pTarget);

    // Puts the declaration last in the list and its definition last among the children, so that the static
    // data's offsets and its bytes keep one order.
    void AppendDefinition(CvxParseDeclaration* pDeclaration);
    // Publishes each public declaration, in list order, below the entry (found, or made for the compiler
    // module) and writes its symbol ID and its own ID as two words; a declaration whose name is taken by a
    // clashing one gets -1 and a message (20009, 20005, 20010). Without an executable nothing is written.
    void CopyPublics(CvxTreeNode* pPublicSymbols, CvxExecutableInterface* pExecutable,
                     CvxErrorInterface* pErrors);

    // The declarations are deleted with the scope, after its children: for scopes that no program holds,
    // such as a published struct, which its declaration in the native scope holds.
    void OwnDeclarations() noexcept { m_fOwnsDeclarations = true; }

    static constexpr int32_t kErrorSameNameAsExisting = 20010;
    static constexpr int32_t kErrorFunctionNamesVariable = 20009;
    static constexpr int32_t kErrorFunctionTooSimilar = 20005;

private:
    // Reports the clashes of a declaration about to join this scope.
    void CheckNewName(const CvxParseDeclaration* pDeclaration, CvxErrorInterface& errors) const;

    CvxTree<CvxParseDeclaration> m_declarations;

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
};

} // namespace Quillomere
