// What the generated automaton answers for the rules whose work the scanner does in its own code; every other
// rule answers its token number.
#pragma once

namespace Quillomere::ScanRules
{

enum EvxScanRule : int
{
    evxLineBreak = -1,
    evxOctal = -2,
    evxDecimal = -3,
    evxHex = -4,
    evxFloat = -5,
    evxChar = -6,
    evxQuotedName = -7,
    evxString = -8,
    evxName = -9,
    evxSingle = -10,
};

// Thrown by the automaton's fatal errors, so that the token stream ends instead of the process.
struct SvxScanFatal
{
    const char* pszText;
};

} // namespace Quillomere::ScanRules
