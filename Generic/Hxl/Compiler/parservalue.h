// SvxParserLValue, the value of every symbol on the HXL parser's stack.
#pragma once

#include <cstdint>
#include <type_traits>

namespace Quillomere
{

class CvxParseNode;

// A line and the node the symbol owns (null when it has none), and how many levels of nodes the parser has
// built below it. Plain data, so that the parser's stacks can move it bytewise; the parser deletes the node
// through DiscardValue wherever a value is thrown away.
struct SvxParserLValue
{
    int32_t iLine = 0;
    CvxParseNode* pNode = nullptr;
    int32_t iDepth = 0;
};

static_assert(std::is_trivially_copyable_v<SvxParserLValue>);

} // namespace Quillomere
