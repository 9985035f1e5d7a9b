// What the dialog loop reads of the keyboard and the pointer, and the timing that turns presses and
// releases into clicks, double clicks and repeats.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

namespace Quillomere
{

class DialogInput
{
public:
    virtual ~DialogInput() = default;
    // Whether a key waits; it stays with the input until fetched.
    virtual bool KeyWaiting() = 0;
    virtual void FetchKey(int16_t& iCharacter, int16_t& iKeyCode, int16_t& iModifiers) = 0;
    virtual int16_t Modifiers() = 0;
    // The button word (bit 0 the first button) and the position.
    virtual int16_t ReadPointer(int16_t& x, int16_t& y) = 0;
    // The letter printed on a key, for hot keys typed with alternate; 0 when it has none.
    virtual char KeyLetter(int16_t) { return 0; }
};

// Input set by hand: the pointer as it stands and a queue of keys.
class ScriptedDialogInput : public DialogInput
{
public:
    struct Key
    {
        int16_t iCharacter = 0, iKeyCode = 0, iModifiers = 0;
    };
    std::deque<Key> keys;
    int16_t x = 0, y = 0, iButtons = 0, iModifiers = 0;
    std::array<char, 256> acKeyLetters{};
    char KeyLetter(int16_t iKeyCode) override { return acKeyLetters[static_cast<uint8_t>(iKeyCode)]; }
    bool KeyWaiting() override { return !keys.empty(); }
    void FetchKey(int16_t& iCharacter, int16_t& iKeyCode, int16_t& iMods) override
    {
        Key k = keys.front();
        keys.pop_front();
        iCharacter = k.iCharacter;
        iKeyCode = k.iKeyCode;
        iMods = k.iModifiers;
    }
    int16_t Modifiers() override { return iModifiers; }
    int16_t ReadPointer(int16_t& xOut, int16_t& yOut) override
    {
        xOut = x;
        yOut = y;
        return iButtons;
    }
};

// Milliseconds and squared pixel distances.
struct DialogTiming
{
    int16_t iDoubleClickMs = 400;
    int16_t iDoubleClickDistance = 16;
    int16_t iClickMs = 200;
    int16_t iClickDistance = 16;
    int16_t iRepeatDelayMs = 300;
    int16_t iRepeatIntervalMs = 80;
    int16_t iDragScrollMs = 50;
};

// Where the pointer was, what it held and what lay under it.
struct PointerRecord
{
    int16_t x = 0, y = 0, iButtons = 0;
    uint32_t uTime = 0;
    int16_t iDialog = -1, iItem = 0, iRegion = 0, iPointer = 0;
    uint16_t uMask = 0;
};

} // namespace Quillomere
