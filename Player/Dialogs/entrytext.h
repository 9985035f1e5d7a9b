// The text of number entry in dialog fields: reading a typed number, writing a field's number in the format
// its item asks for, and the character classes that say which typed characters a field takes and as what.
#pragma once

#include "Dialogs/dialogsystem.h"

#include <array>
#include <cstdint>
#include <string>

namespace Quillomere
{

// A typed number: leading blanks skipped, then "0x" or "0X" and hexadecimal digits of either case, or decimal
// digits; the number ends at the first other character. Anything else, an empty or all-blank text
// included, is 0. Decimal numbers beyond the 32-bit range saturate; hexadecimal ones keep their low 32 bits.
int32_t ParseEntryNumber(const char* psz);

// Field n of an item as its number format word w gives it: bits 8-11 the kind (0 decimal integer, 1 real in
// fixed notation, 2 real in exponent notation with at least three exponent digits, 3 upper-case hexadecimal
// integer, 4 binary angle in degrees), bits 20-23 the decimals. false, with strOut left as it was, for any
// other kind.
bool FormatItemNumber(const DialogSystem& system, const ResourceBlock& block, uint32_t item, int32_t n,
                      uint32_t w, std::string& strOut);

// Which character each typed character is entered as, 0 when it is refused.
using CharMap = std::array<uint8_t, 256>;

// Character classes: "A" and ranges (a character or c1-c2, up to ";") allow characters as themselves; "M"
// and pairs of ranges map a source range onto a target range of allowed characters. Characters may be
// quoted ('c') or escaped (\0 \\ \a \b \n \r \t \xHH, a backslash before any other character gives it). An
// empty class allows everything as itself; a section opened by any other letter gives the default class.
void CompileCharClass(const char* pszClass, CharMap& map);

// The classes the number fields choose among, and the default one (everything but NUL, TAB, LF and CR).
inline constexpr const char* kDefaultCharClass = "A\x01-\x08\x0B\x0C\x0E-\xFF";
inline constexpr const char* kDecimalCharClass = "A0-9+'-'.";
inline constexpr const char* kRealCharClass = "A0-9+'-'.eE";
inline constexpr const char* kHexCharClass = "AA-F0-9;Ma-fA-F";

// The position of c in the text, -1 when it does not occur.
int32_t CharIndex(char c, const char* psz);

} // namespace Quillomere
