// The parse tree and the scopes' declaration lists as text, one node or declaration a line: for the tree
// tool and for the tests that compare trees.
#pragma once

#include "Core/base/ustring.h"

namespace Quillomere
{

class CvxParseDeclaration;
class CvxParseNode;
class CvxParseScopeDefinition;

// Each node as its class, its name in double quotes, its type and its line, the children indented by two
// spaces below it. An overload set shows its arguments as children, not its candidates.
CvxString ParseTreeText(CvxParseNode* pRoot);

// Whether a child of a call is one of its overload set's candidates rather than one of its arguments.
bool IsOverloadCandidate(const CvxParseNode& call, const CvxParseNode& child);

// A declaration as its name in double quotes, its type, its line and its flags; "undefined" when nothing
// defines it.
CvxString DeclarationText(const CvxParseDeclaration& declaration);

// Each declaration of the scope's list, in order, one a line.
CvxString DeclarationsText(const CvxParseScopeDefinition& scope);

// For every scope definition in the tree, depth first: a line naming it, then its declarations indented.
CvxString ScopesText(CvxParseNode* pRoot);

} // namespace Quillomere
