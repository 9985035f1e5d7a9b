// Member access and indexing: the nodes of "operator." and "operator[]" (declared with the other built-in
// nodes), and the type an attribute property has as the name operand of a member access.
#pragma once

#include "Hxl/Compiler/builtinnodes.h"

namespace Quillomere
{

class CvxAttributeProperty;

// "~", then "[" and the fixed element count (none for 0) for an array, then the letter of the property's
// value type (none for a type without one); const when the property is read-only.
CvxTypeSig PropertyNameType(const CvxAttributeProperty& property);

} // namespace Quillomere
