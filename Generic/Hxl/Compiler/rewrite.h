// The algebraic rewriting of an operator node whose operands did not all fold: constants gathered towards
// the top and combined, neutral operands dropped, common constant factors taken out, double negations and
// complements removed.
#pragma once

#include <cstdint>

namespace Quillomere
{

class CvxParseFunctionNative;

// Applies the one rule that the shape of the node's operands selects, if any. The answer is non-zero when
// the node is no longer the top of its subtree (it may then have been deleted).
int32_t RewriteOperatorExpression(CvxParseFunctionNative* pNode);

} // namespace Quillomere
