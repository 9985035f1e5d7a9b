// The one blinking insertion mark of the engine's dialogs: a character, or a small system image whose
// background is kept while it shows. Ownership and placing are the dialog system's; this is its state.
#pragma once

#include <cstdint>
#include <vector>

namespace Quillomere
{

struct TextCaret
{
    int16_t iShown = 0;
    uint8_t uKind = 1;  // 1 a character caret, 0 a caret drawn as a system image
    uint8_t uPhase = 0; // 0 drawn, 1 erased
    int16_t iShape = 0; // the system image number, or the character
    uint32_t uLastToggle = 0;
    int16_t x = 0, y = 0;
    int16_t iOnMs = 500, iOffMs = 500;
    int16_t font = 0;
    int16_t iColourA = 0, iColourB = 0;
    // The pixels under the image while it is drawn, with their rectangle.
    std::vector<uint8_t> under;
    int32_t aUnder[4] = {0, 0, -1, -1};
    bool bUnderSaved = false;
};

} // namespace Quillomere
