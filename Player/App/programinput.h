// What the world's own dialogs read while one runs inside a program's call: the frame's keys and the pointer
// over the view, taken from the frame's input as the dialog loop asks for more.
#pragma once

#include "Dialogs/dialoginput.h"

#include "Controls/frameui.h"

#include <cstdint>
#include <deque>

namespace Quillomere
{

class CvxFrameDialogInput : public DialogInput
{
public:
    bool KeyWaiting() override { return !m_keys.empty(); }
    void FetchKey(int16_t& iCharacter, int16_t& iKeyCode, int16_t& iModifiers) override;
    int16_t Modifiers() override { return m_iModifiers; }
    int16_t ReadPointer(int16_t& x, int16_t& y) override;

    // Takes the frame's event: a key or the mouse over the view; false for any other.
    bool Take(const SvxUiEvent& event);
    void Clear();

private:
    struct SvxKey
    {
        int16_t iCharacter;
        int16_t iKeyCode;
        int16_t iModifiers;
    };
    std::deque<SvxKey> m_keys;
    int16_t m_iModifiers = 0;
    int16_t m_x = 0;
    int16_t m_y = 0;
    int16_t m_iButtons = 0;
};

// The character a key symbol types (Latin-1, and the control characters of Return, Escape, Back Space and
// Tab), 0 for none.
int16_t CharacterOfKeySym(uint32_t uKeySym);

} // namespace Quillomere
