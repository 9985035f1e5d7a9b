// The frame's input for the world's dialogs.
#include "App/programinput.h"

#include "App/keycodes.h"

#include <algorithm>

namespace Quillomere
{

namespace
{
// The modifier bits of a key: the right and the left shift, control, alternate.
constexpr int16_t kModShiftRight = 1;
constexpr int16_t kModShiftLeft = 2;
constexpr int16_t kModControl = 4;
constexpr int16_t kModAlt = 8;

// Gives 0 for a key that is not a modifier, and Take relies on it: on a press it sorts modifiers
// from ordinary keys, and on a release it leaves the bits unchanged.
int16_t ModifierOfKeySym(uint32_t uKeySym)
{
    switch (uKeySym)
    {
    case KeySym::kShiftL:
        return kModShiftLeft;
    case KeySym::kShiftR:
        return kModShiftRight;
    case KeySym::kControlL:
    case KeySym::kControlR:
        return kModControl;
    case KeySym::kAltL:
    case KeySym::kAltR:
        return kModAlt;
    default:
        return 0;
    }
}
} // namespace

int16_t CharacterOfKeySym(uint32_t uKeySym)
{
    // In this range a key symbol equals its Latin-1 character code, so 0x41 is "A" unchanged.
    if (uKeySym >= 0x20 && uKeySym <= 0xFF)
        return int16_t(uKeySym);
    switch (uKeySym)
    {
    case 0xFF08:
        return 8;
    case 0xFF09:
        return 9;
    case 0xFF0D:
    case 0xFF8D:
        return 13;
    case 0xFF1B:
        return 27;
    default:
        return 0;
    }
}

// Hands out one key per call in the order pressed. A queued key carries the modifiers held when it
// went down; with nothing queued, those held now are reported with a zero character and code.
void CvxFrameDialogInput::FetchKey(int16_t& iCharacter, int16_t& iKeyCode, int16_t& iModifiers)
{
    if (m_keys.empty())
    {
        iCharacter = iKeyCode = 0;
        iModifiers = m_iModifiers;
        return;
    }
    const SvxKey key = m_keys.front();
    m_keys.pop_front();
    iCharacter = key.iCharacter;
    iKeyCode = key.iKeyCode;
    iModifiers = key.iModifiers;
}

int16_t CvxFrameDialogInput::ReadPointer(int16_t& x, int16_t& y)
{
    x = m_x;
    y = m_y;
    return m_iButtons;
}

bool CvxFrameDialogInput::Take(const SvxUiEvent& event)
{
    switch (event.eKind)
    {
    case SvxUiEvent::Kind::KeyDown:
        // A modifier only changes the held bits and is never queued as a key.
        if (const int16_t iMod = ModifierOfKeySym(event.uKeySym))
            m_iModifiers = int16_t(m_iModifiers | iMod);
        else
            m_keys.push_back(
                {CharacterOfKeySym(event.uKeySym), int16_t(ScanCodeOfKeySym(event.uKeySym)), m_iModifiers});
        return true;
    case SvxUiEvent::Kind::KeyUp:
        m_iModifiers = int16_t(m_iModifiers & ~ModifierOfKeySym(event.uKeySym));
        return true;
    case SvxUiEvent::Kind::Mouse:
        // Clamped before narrowing: 40000 becomes 32767, where a bare cast would wrap to -25536.
        m_x = int16_t(std::clamp(event.pt.x, -32768, 32767));
        m_y = int16_t(std::clamp(event.pt.y, -32768, 32767));
        // Bit 0 the first button, then the second (right) and the middle one.
        if (event.iButton >= 1 && event.iButton <= 3)
        {
            // Event buttons 1, 3 and 2 become bits 1, 2 and 4. With 1 and 3 held the state is 3,
            // and releasing 3 leaves 1.
            const int16_t iBit = event.iButton == 1 ? 1 : event.iButton == 3 ? 2 : 4;
            m_iButtons = event.fDown ? int16_t(m_iButtons | iBit) : int16_t(m_iButtons & ~iBit);
        }
        return true;
    default:
        return false;
    }
}

// The pointer's last position is kept.
void CvxFrameDialogInput::Clear()
{
    m_keys.clear();
    m_iButtons = 0;
    m_iModifiers = 0;
}

} // namespace Quillomere
