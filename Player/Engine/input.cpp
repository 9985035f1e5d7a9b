// The per-frame input poll: pointer steering, proportional devices, keys, click regions, the pointer's repeat
// and the movement bar, each turned into queued engine commands, then the end-of-poll marker.
#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/inputdevices.h"
#include "Engine/shellservices.h"

namespace Quillomere
{

namespace
{
// The click regions look only at the two lower button bits, so this one is left to steering or,
// with no steering mode set, to the pointer's repeat.
constexpr uint8_t kThirdButton = 0x4;
} // namespace

void EngineCommands::SetMouseHome(int16_t x, int16_t y)
{
    // Without the flag the home is half of each of the window's two scale words, so 640 by 480
    // gives 320, 240; without a window record it is 0, 0.
    if (m_state.input.uSteering & Steering::kHomeAtPointer)
    {
        m_homeX = x;
        m_homeY = y;
        return;
    }
    const uint8_t* pbWindow = m_state.arena.Span(m_state.cells.window, 4);
    m_homeX = pbWindow ? static_cast<int16_t>(LoadI16(pbWindow + WindowField::kScaleX) >> 1) : 0;
    m_homeY = pbWindow ? static_cast<int16_t>(LoadI16(pbWindow + WindowField::kScaleY) >> 1) : 0;
}

void EngineCommands::PollSteering(int16_t x, int16_t y, uint8_t buttons)
{
    uint16_t& f = m_state.input.uSteering;
    const bool bThird = buttons & kThirdButton;
    const auto show = [this]
    {
        if (showMarker)
            showMarker();
    };
    const auto hide = [this]
    {
        if (hideMarker)
            hideMarker();
    };
    // Hold mode is looked at first and wins when both modes are set. The third button is compared
    // with kHoldOn, so the work is done once at the press and once at the release, not at each
    // poll between.
    if (f & Steering::kHoldMode)
    {
        if (bThird && !(f & Steering::kHoldOn))
        {
            // Steering that was toggled on already shows the marker. It is hidden before the home
            // moves and shown again afterwards.
            if (f & Steering::kToggleOn)
                hide();
            SetMouseHome(x, y);
            f |= Steering::kHoldOn;
            show();
        }
        else if (!bThird && (f & Steering::kHoldOn))
        {
            hide();
            // The release clears both bits, so steering that was toggled on before the press is
            // off as well.
            f &= static_cast<uint16_t>(~(Steering::kHoldOn | Steering::kToggleOn));
        }
    }
    else if (f & Steering::kToggleMode)
    {
        // The press only sets the pending bit. The toggle happens at the first poll with the
        // button up, at the pointer's place in that poll, so holding the button does not flip
        // steering again and again.
        if (bThird)
            f |= Steering::kTogglePending;
        else if (f & Steering::kTogglePending)
        {
            f &= static_cast<uint16_t>(~Steering::kTogglePending);
            ToggleSteering(x, y);
        }
    }
}

void EngineCommands::ToggleSteering(int16_t x, int16_t y)
{
    uint16_t& f = m_state.input.uSteering;
    if (f & Steering::kToggleOn)
    {
        if (hideMarker)
            hideMarker();
        f &= static_cast<uint16_t>(~Steering::kToggleOn);
        return;
    }
    // While the hold is on, this moves the home and shows the marker again but leaves kToggleOn
    // clear: the hold already steers and its release ends it.
    if ((f & Steering::kHoldOn) && hideMarker)
        hideMarker();
    SetMouseHome(x, y);
    if (!(f & Steering::kHoldOn))
        f |= Steering::kToggleOn;
    if (showMarker)
        showMarker();
}

void EngineCommands::CompleteSteeringToggle()
{
    const auto [x, y] = PointerPlace();
    ToggleSteering(x, y);
}

std::pair<int16_t, int16_t> EngineCommands::PointerPlace() const
{
    const uint8_t* pb = m_state.arena.Span(m_state.cells.pointer, 4);
    return {pb ? LoadI16(pb) : int16_t{0}, pb ? LoadI16(pb + 2) : int16_t{0}};
}

PickResult EngineCommands::PickUnderPointer() const
{
    const auto [x, y] = PointerPlace();
    return Pick(x, y);
}

void EngineCommands::PollProportional()
{
    // InputTableActive tests the same span that is taken next, so pbLayout is used below without a
    // null test.
    const uint8_t mode = m_state.views.uRunMode;
    if ((mode != 16 && mode != 32 && mode != 48) || !InputTableActive(m_state))
        return;
    const uint8_t* pbLayout = m_state.arena.Span(m_state.input.inputLayout, kInputLayoutLength);
    // These count through the table's 32 axis and 32 button entries across all devices. A device
    // skipped by either continue leaves them unchanged, so the next device takes the entries it
    // would have had.
    uint32_t axisBase = 0, buttonBase = 0;
    const DriverSet& d = m_state.drivers;
    for (uint32_t i = 0; i < d.cProportional; ++i)
    {
        const OpenInputDevice& device = d.aProportional[i];
        if (!ProportionalDeviceUsable(m_state, device))
            continue;
        ProportionalDriver* p = device.pDriver;
        const int16_t cAxes = std::max<int16_t>(p->AxisCount(), 0);
        const int16_t cButtons = std::max<int16_t>(p->ButtonCount(), 0);
        // The driver's record is a 32-bit button mask followed by one signed word for each axis;
        // three axes need 10 bytes.
        const uint8_t* pb = m_state.arena.Span(p->Read(0), 4 + 2 * static_cast<uint32_t>(cAxes));
        if (!pb)
            continue;
        for (int16_t j = 0; j < cAxes && axisBase + j < 32; ++j)
        {
            const int16_t v = LoadI16(pb + 4 + 2 * j);
            const uint8_t* pbAxis = pbLayout + kInputLayoutAxes + kInputLayoutAxisLength * (axisBase + j);
            // Each axis entry holds one command for positive values and another, 20 bytes on, for
            // negative ones. The value is queued without its sign: -300 queues the second command
            // with 300.
            const int32_t word = static_cast<int32_t>(LoadU32(pbAxis + (v > 0 ? 0 : 20)));
            if (v != 0 && word != 0)
                QueueCommand(word, static_cast<int16_t>(v > 0 ? v : -v));
        }
        const uint32_t bits = LoadU32(pb);
        for (uint32_t k = 0; k < 32 && buttonBase + k < 32; ++k)
        {
            const int32_t word =
                static_cast<int32_t>(LoadU32(pbLayout + kInputLayoutButtons + 4 * (buttonBase + k)));
            if ((bits >> k) & 1 && word != 0)
                QueueCommand(word, 0);
        }
        // A device of kind 6 shares its entries with the next device.
        if (device.uKind != kDeviceKindShared)
        {
            // After a device with 3 axes and 4 buttons the next one starts at axis entry 3 and
            // button entry 4.
            axisBase += static_cast<uint32_t>(cAxes);
            buttonBase += static_cast<uint32_t>(cButtons);
        }
    }
}

// The keys' commands; true when a stop key fired.
bool EngineCommands::PollKeys()
{
    KeyboardDriver* pKeyboard = m_state.drivers.pKeyboard;
    const uint8_t* pbRecord =
        pKeyboard ? m_state.arena.Span(pKeyboard->StateRecord(), kKeyboardRecordLength) : nullptr;
    uint8_t* pbKeys = pbRecord ? m_state.arena.Span(LoadU32(pbRecord + kKeyboardStateArray), 256) : nullptr;
    const uint8_t* pbMap = m_state.arena.Span(m_state.cells.keyMap, 4 * kKeyMapEntries);
    if (!pbKeys)
        return false;
    bool bStop = false;
    for (uint32_t k = 0; k < 256; ++k)
    {
        uint8_t& s = pbKeys[k];
        bool bFires = false;
        // A held key fires at each poll. A key pressed and released between two polls still has
        // its down bit and fires once; if it had fired while held, the release fires nothing.
        // Clearing the down bit here makes the next poll see the key as up.
        if (!(s & kKeyStateDown))
            s &= static_cast<uint8_t>(~(kKeyStateReleased | kKeyStateFired));
        else if (s & kKeyStateReleased)
        {
            bFires = !(s & kKeyStateFired);
            s &= static_cast<uint8_t>(~(kKeyStateDown | kKeyStateReleased));
        }
        else
            bFires = true;
        if (!bFires)
        {
            s &= static_cast<uint8_t>(~kKeyStateFired);
            continue;
        }
        // The map has three planes of 256 commands: plain, shift and control, with control winning
        // over shift. Key 65 with shift reads entry 321.
        uint32_t plane = 0;
        if (s & kKeyStateStop)
            bStop = true;
        else
            plane = (s & kKeyStateControl) ? 512 : (s & kKeyStateShift) ? 256 : 0;
        s |= kKeyStateFired;
        // After a stop key the scan goes on only to bring the other keys' states up to date;
        // commands of lower-numbered keys are queued by then.
        if (bStop || !pbMap)
            continue;
        const int32_t word = static_cast<int32_t>(LoadU32(pbMap + 4 * (plane + k)));
        if (word == kRepeatCommandWord)
        {
            if (m_repeat.word != 0)
                QueueCommand(m_repeat.word, m_repeat.value);
        }
        else if (word != 0)
            QueueCommand(word, 0);
    }
    return bStop;
}

void EngineCommands::PollClickRegions(int16_t x, int16_t y, uint8_t buttons)
{
    const uint8_t* pbHead = m_state.arena.Span(m_state.input.controlTable, 2);
    if (!pbHead || m_bClickLock)
        return;
    const uint16_t f = m_state.input.uSteering;
    const uint32_t b = buttons & 3u;
    // While steering is active a click needs the flag of a button that is down. With no button
    // down this returns too, so the regions' no-button commands are queued only when none of these
    // bits is set.
    if (f & (Steering::kStateB | Steering::kStateA | Steering::kToggleOn | Steering::kHoldOn))
    {
        const bool bFirst = f & Steering::kFirstButtonClicks, bSecond = f & Steering::kSecondButtonClicks;
        if (!((b == 1 && bFirst) || (b == 2 && bSecond) || (b == 3 && (bFirst || bSecond))))
            return;
    }
    const uint32_t count = LoadU16(pbHead);
    // The table is world data: only the regions that lie inside its block are read.
    const uint8_t* pb = m_state.arena.Span(m_state.input.controlTable, 2 + kClickRegionLength * count);
    if (!pb)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* pbRegion = pb + 2 + kClickRegionLength * i;
        const int32_t rx = LoadU16(pbRegion), ry = LoadU16(pbRegion + 2);
        const int32_t cx = LoadU16(pbRegion + 4), cy = LoadU16(pbRegion + 6);
        // Four commands follow the rectangle, chosen by the buttons: none, first, second, both.
        const int32_t word = static_cast<int32_t>(LoadU32(pbRegion + 8 + 4 * b));
        // Both edges count: x 10 with width 20 takes 10 to 30. The loop does not stop at a match,
        // so overlapping regions each queue their command.
        if (rx <= x && x <= rx + cx && ry <= y && y <= ry + cy && word != 0)
            QueueCommand(word, 0);
    }
}

void EngineCommands::PollInput()
{
    // The pointer record the poll keeps follows the pointer driver.
    uint8_t* pbPointer = m_state.arena.Span(m_state.cells.pointer, kPointerStateLength);
    if (m_state.drivers.pPointer && pbPointer)
        if (const uint8_t* pbDriver = m_state.arena.Span(m_state.drivers.pPointer->StateRecord(), 6))
            std::copy(pbDriver, pbDriver + 6, pbPointer);
    const int16_t x = pbPointer ? LoadI16(pbPointer) : 0;
    const int16_t y = pbPointer ? LoadI16(pbPointer + 2) : 0;
    const uint8_t buttons = pbPointer ? static_cast<uint8_t>(LoadU16(pbPointer + 4)) : 0;

    PollSteering(x, y, buttons);
    PollProportional();
    const bool bStop = PollKeys();
    PollClickRegions(x, y, buttons);
    const uint16_t f = m_state.input.uSteering;
    // With neither steering mode set, the third button repeats the kept command once per press;
    // the flag holds it back until the button is up.
    if (!(f & (Steering::kHoldMode | Steering::kToggleMode)) && (buttons & kThirdButton))
    {
        if (m_repeat.word != 0 && !m_bPointerRepeatFired)
        {
            QueueCommand(m_repeat.word, m_repeat.value);
            m_bPointerRepeatFired = true;
        }
    }
    else if (!(buttons & kThirdButton))
        m_bPointerRepeatFired = false;
    if (m_state.pShell)
    {
        m_state.pShell->PollMovementBar();
        m_state.pShell->SendMovementValues();
    }
    // The polls above drop commands of 0, so this entry stands apart from theirs. It must come
    // after everything the poll queues.
    QueueCommand(0, 0);
    if (!(m_state.views.uRunMode == kRunModeRunning && bStop) && m_state.drivers.pKeyboard)
        m_state.drivers.pKeyboard->KeyEventQuery(kNullAddr);
}

} // namespace Quillomere
