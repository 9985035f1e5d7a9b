// CvxParseDefinition, the node that defines a declared name, and CvxParseScopeDefinition, the definition that
// holds a list of declarations in which names are looked up.
#pragma once

#include "Hxl/Compiler/parsenode.h"

#include <cstdint>

namespace Quillomere
{

class CvxParseDefinition : public CvxParseNode
{
public:
    CvxParseDefinition(CvxParseDeclaration* pDeclaration, int32_t iPosition)
        : CvxParseNode(iPosition), m_pDeclaration(pDeclaration)
    {
    }
    CvxParseDeclaration* pDeclaration() const noexcept { return m_pDeclaration; }

private:
    CvxParseDeclaration* m_pDeclaration;
};

// The declaration list is a tree of its own beside the scope's node children; look-up walks it first to last,
// and a new declaration goes first, so the newest of a name is found before older ones.
class CvxParseScopeDefinition : public CvxParseDefinition
{
public:
    using CvxParseDefinition::CvxParseDefinition;
    ~CvxParseScopeDefinition() override;

    void AddDeclaration(CvxParseDeclaration* pDeclaration) { pDeclaration->LinkFirstChild(&m_declarations); }
    CvxChildIterator<CvxParseDeclaration> pDeclarations() const noexcept
    {
        return CvxChildIterator<CvxParseDeclaration>(&m_declarations);
    }

private:
    CvxTree<CvxParseDeclaration> m_declarations;
};

} // namespace Quillomere
