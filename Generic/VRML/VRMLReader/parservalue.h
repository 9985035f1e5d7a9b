// The parser's semantic value SvxParserLValue, and CvxVRMLScannerClient: what the scanner needs of the
// parser it feeds (the token value it fills and the look-up that decides an identifier's token).
#pragma once

#include "Core/base/ustring.h"

#include <cstdint>

namespace Quillomere
{

class CvxParseVRMLTreeNode;

// One number slot of a value: an integer's int32 or a float.
union UvxParserNumber
{
    int32_t i;
    float f;
};

// One value of the parser's stack. The scanner fills the line, the node (a string's value) and number slot 0
// (an integer's int32, a floating-point literal's float); value rules fill up to four float slots.
struct SvxParserLValue
{
    int32_t iLine = 0;
    // At most one parse-tree node, owned by the value.
    CvxParseVRMLTreeNode* pNode = nullptr;
    UvxParserNumber aNumbers[4] = {};
    // A floating-point literal's value before it is rounded to single precision, for the time types, which
    // keep the literal's double; an integer literal's value widened.
    double dNumber = 0.0;
};

// The scanner's view of its parser: the parser's look-ahead value, which the scanner fills for every token,
// and the identifier look-up, called with the token value's line set and its node null. The text is valid
// only during the call; the look-up copies what it keeps, may set the value's node, and returns the token.
class CvxVRMLScannerClient
{
public:
    virtual ~CvxVRMLScannerClient() = default;

    virtual SvxParserLValue& lvalToken() noexcept = 0;
    virtual int32_t LookupIdentifier(const CvxConstantString& strText) = 0;
};

} // namespace Quillomere
