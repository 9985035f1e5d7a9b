// The time budget of a script call: the script's text is rewritten before it is parsed so that every loop
// condition and every function entry first calls a check of the host's; once the call's deadline has passed
// the check throws, every time it runs, so a script that loops or recurses for ever ends with a script error.
#pragma once

#include <string>
#include <string_view>

namespace Quillomere
{

// The global name of the check. It holds a character that no ASCII script spells, and the host makes it a
// constant global, so that a script can neither shadow nor replace it by accident.
inline constexpr std::string_view kBudgetCheckName = "\xCA\xB9nivrelBudget";

// The script text (the engine's 8-bit form) with the checks inserted: "while (c)" becomes
// "while (CHECK() && (c))" (do-while likewise), "for (a; c; s)" becomes "for (a; CHECK() && (c); s)" (an
// empty condition just "CHECK()"), and "CHECK();" opens every function body after its directive prologue.
// Strings, comments and regular expression literals are passed over untouched; "for (k in o)" loops, which
// end by themselves, are left alone. Nothing else changes, line breaks included, so the engine's line numbers
// stay those of the original text. Text that does not tokenise (an unclosed string, say) is copied as it is
// from there on: the engine then reports its own syntax error.
std::string InstrumentScript(std::string_view strText);

} // namespace Quillomere
