// Resource blocks written as text, so that the program's own dialogs can be read and changed:
//
//   dialog NAME type=1 x=-32768 y=-32768 w=200 h=120 flags=0x1000 ink=256 paper=7 options=0
//     item 1 type=6 parent=0 x=10 y=-20 w=60 h=14 flags=0x8000 text="OK" answer=1
//   end
//
// Items are numbered; parent= names the item they sit in (siblings follow one another in the order they
// are written), and the TAB ring runs through the items that take the focus in that order. Fields are
// stored inline: numbers as integers, text= (field 9) and a quoted answer= (field 8) as strings; a value
// written @OFFSET:WIDTH (WIDTH 1 to 32 bits, from bit 0 of the byte at OFFSET) is an integer bit field of the
// data area the dialog is bound to, @OFFSET:WIDTH:u one read without its sign. Keys by
// field: x 1, y 2, w 3, h 4, flags 5, ink 6, paper 7, answer 8, text 9, font 10, value 11 (border for
// frames), on 12 (options in the root), off 13, and f14 .. f19 for the rest. Blank lines and lines starting
// with # are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{

// The block's bytes (header with tag and version, the dialogs, the final -1), or an empty vector with the
// line and reason in strError.
std::vector<uint8_t> BuildResourceBlock(const std::string& strText, std::string& strError);

// The usual number of fields of an item type.
int32_t UsualFieldCount(int32_t iType);

// The words of a line of resource text, split at blanks; a quoted word keeps its blanks, its quotes are
// dropped but for the leading one, and it knows \" \\ \r \n. False for an unclosed quote.
bool SplitWords(const std::string& strLine, std::vector<std::string>& words);
// A decimal or 0x number from -2^31 to 2^32 - 1 of a whole word.
bool ParseNumber(const std::string& str, int64_t& v);

} // namespace Quillomere
