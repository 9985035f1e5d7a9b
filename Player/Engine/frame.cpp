// The frame loop and its least background.
#include "Engine/frame.h"

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/palettes.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <utility>

namespace Quillomere
{

// Steps the world by one frame and draws its windows, with the timers, plain background and
// display set-up that the frame needs. RunFrame drives the rest: it drains commands, turns pending
// events into current ones, runs motion and programs from the root object, then draws each window
// in the chain and drains again. Work is reached through optional stage functions and numbered
// hooks, so an unset one is skipped. The stages share state through arena cells, such as the
// selected window, the span list and the event words. The drain results decide whether the caller
// continues, restarts or ends the world.
int32_t FrameResultFromDrain(int32_t iDrain)
{
    if (iDrain == 0)
        return kFrameContinue;
    if (iDrain == kFrameRestart)
        return kFrameRestart;
    return kFrameWorldEnded;
}

// Fills a rectangle through the shared span list, both edges included. Rows are clamped to the
// list, so top -5 and bottom 10 give rows 0 to 10 and a count of 11; left and right are passed on
// unclamped.
void FillSpanRows(EngineState& state, int32_t top, int32_t bottom, int32_t left, int32_t right,
                  uint8_t colour)
{
    if (!state.drivers.pDisplay)
        return;
    top = std::max<int32_t>(top, 0);
    bottom = std::min<int32_t>(bottom, kSpanRows - 1);
    if (right < left || bottom < top)
        return;
    uint8_t* pb = state.arena.Host(state.cells.spanList);
    StoreI16(pb, static_cast<int16_t>(top));
    StoreI16(pb + 2, static_cast<int16_t>(bottom - top + 1));
    pb[4] = colour;
    pb[5] = 0xFF;
    StoreU32(pb + 6, 0);
    for (int32_t y = top; y <= bottom; ++y)
    {
        // A row's record sits at its screen row, not packed from the first one used, so a fill
        // starting at row 20 writes record 20.
        uint8_t* pbRow = pb + kSpanListHead + kSpanRow * static_cast<uint32_t>(y);
        StoreI16(pbRow, 2);
        StoreI16(pbRow + 2, static_cast<int16_t>(left));
        StoreI16(pbRow + 4, static_cast<int16_t>(right));
    }
    state.drivers.pDisplay->SpanFill(state.cells.spanList);
    // The list is shared, so its row count goes back to 0 once the driver has drawn it.
    StoreI16(pb + 2, 0);
}

// Stands in when no background stage is set. It reads the clip rectangle from the window cell, so
// a window must have been selected first.
void DrawPlainBackground(EngineState& state)
{
    const uint8_t* pbWindow = state.arena.Host(state.cells.window);
    FillSpanRows(state, LoadI16(pbWindow + WindowField::kClipTop),
                 LoadI16(pbWindow + WindowField::kClipBottom), LoadI16(pbWindow + WindowField::kClipLeft),
                 LoadI16(pbWindow + WindowField::kClipRight), state.views.uBackgroundColour);
}

// A period of 0 turns the timer off. Periods must stay below 2^31 ms, or the signed comparison in
// FireEngineTimers takes the timer as due at once.
void SetEngineTimer(EngineState& state, int i, uint32_t msPeriod)
{
    if (i < 0 || i >= EngineTimers::kCount)
        return;
    uint32_t now = state.pClock ? state.pClock->Milliseconds() : 0;
    state.timers.aPeriod[i] = msPeriod;
    state.timers.aDue[i] = now + msPeriod;
}

void FireEngineTimers(EngineState& state)
{
    uint32_t now = state.pClock ? state.pClock->Milliseconds() : 0;
    uint8_t* pbPending = state.arena.Host(state.cells.frameEvents);
    for (int i = 0; i < EngineTimers::kCount; ++i)
    {
        uint32_t period = state.timers.aPeriod[i];
        // Clock times wrap after 49 days; the difference compares them.
        if (period == 0 || static_cast<int32_t>(now - state.timers.aDue[i]) < 0)
            continue;
        // Timer i sets bit i + 1, so timer 0 gives 2 and timer 2 gives 8; events already pending
        // are kept.
        StoreU32(pbPending, LoadU32(pbPending) | (2u << i));
        uint32_t next = state.timers.aDue[i] + period;
        // Counting from the old due time keeps the rhythm: due 100, period 50, now 120 gives 150.
        // At 170 that is already past, so the timer restarts from now at 220, and the missed
        // periods give one event.
        state.timers.aDue[i] = static_cast<int32_t>(now - next) >= 0 ? now + period : next;
    }
}

bool OpenDisplay(EngineState& state, DisplayDriver& display)
{
    EAddr record = EngineAlloc(state.arena, 8);
    if (record == kNullAddr)
        return false;
    StoreI16(state.arena.Host(record), state.views.iVertexSize);
    EAddr info = display.State(record);
    // Freed before the result is checked, so a failure does not leak it. The driver fields are set
    // only once the info block proves readable.
    EngineFree(state.arena, record);
    uint8_t* pbInfo = state.arena.Span(info, DisplayInfoField::kLength);
    if (!pbInfo)
        return false;
    StoreU32(pbInfo + DisplayInfoField::kFlags, LoadU32(pbInfo + DisplayInfoField::kFlags) & ~0x40u);
    state.drivers.pDisplay = &display;
    state.drivers.displayInfo = info;
    return true;
}

void ServiceSoundDevices(EngineState& state)
{
    for (SoundDriver* p : state.drivers.apSound)
        if (p)
            p->Service();
}

void BeginDeviceDiskAccess(EngineState& state)
{
    if (state.drivers.pDisk)
        state.drivers.pDisk->BeginAccess(0);
}

void EndDeviceDiskAccess(EngineState& state)
{
    if (state.drivers.pDisk)
        state.drivers.pDisk->EndAccess(0);
}

namespace
{
void Hook(EngineState& state, int i)
{
    if (state.services.frameHooks[i])
        state.services.frameHooks[i]();
}

template <typename F, typename... A>
void Stage(const F& f, A... a)
{
    if (f)
        f(a...);
}
} // namespace

void PresentWindow(EngineState& state)
{
    Stage(state.stages.placeMouseHomeMarker);
    if (state.drivers.pDisplay)
        state.drivers.pDisplay->Update(kNullAddr);
    Stage(state.stages.drawMouseHomeMarker);
}

int32_t RunFrame(EngineState& state, int16_t iWindow)
{
    FrameStages& s = state.stages;
    state.dialogs.bInFrame = true;
    ++state.iFrameCount;
    if (state.pClock)
        StoreU32(state.arena.Host(state.cells.clock) + 8, state.pClock->Milliseconds());
    EAddr root = state.ObjectHead(0);
    int32_t iExit = 0;

    Hook(state, 0);
    Stage(s.pollInput);
    Hook(state, 1);
    if (s.drainCommands)
        iExit = s.drainCommands();
    Hook(state, 2);
    // The frame's events: what the timers and the world start left pending becomes current.
    FireEngineTimers(state);
    uint8_t* pbEvents = state.arena.Host(state.cells.frameEvents);
    // Events raised from here on wait for the next frame, while timers that fell due just now
    // count in this one.
    StoreU32(pbEvents + 4, LoadU32(pbEvents));
    StoreU32(pbEvents, 0);
    Stage(s.refreshAttachedSounds);
    Hook(state, 3);
    if (root != kNullAddr)
    {
        Stage(s.runMotion, root);
        Hook(state, 4);
        Stage(s.runObjectPrograms, root);
    }
    Hook(state, 5);
    HandPaletteChanges(state);

    // What a program drew straight onto the display stays for one frame: no background or view over it.
    const bool bSkipViews = std::exchange(state.dialogs.bSkipViews, false);
    // Every window of the layout's chain, in order; the chain is world data, so a window met again ends it.
    int16_t w = iWindow >= 0 ? iWindow : state.views.iFirstWindow;
    std::bitset<kWindowCount> drawn;
    while (w >= 0 && static_cast<size_t>(w) < kWindowCount && !drawn[w])
    {
        drawn[w] = true;
        if (!state.SelectWindowRecord(w))
            break;
        const uint8_t* pbWindow = state.arena.Host(state.cells.window);
        // Read before the stages run, so nothing they do to the window cell changes which window
        // follows.
        int16_t next = LoadI16(pbWindow + WindowField::kNextWindow);
        state.views.uRunMode = kRunModeRunning;
        if (!(pbWindow[WindowField::kWindowFlags] & kWindowHidden))
        {
            Hook(state, 6);
            Stage(s.buildView);
            Hook(state, 7);
            if (s.depthSortView)
                s.depthSortView();
            Hook(state, 8);
            Stage(s.drawMessageLines);
            Hook(state, 9);
            if (!state.dialogs.bFrameStop && s.dialogSteps)
            {
                int32_t iAnswer = s.dialogSteps();
                // A negative answer means there is nothing to queue; 0 is a real answer.
                if (iAnswer >= 0 && s.queueCommand)
                    s.queueCommand(iAnswer);
            }
            Hook(state, 10);
            if (!bSkipViews && s.drawBackground)
                s.drawBackground();
            else if (!bSkipViews)
                DrawPlainBackground(state);
            Hook(state, 11);
            if (!bSkipViews)
                Stage(s.drawView);
            Hook(state, 12);
            Stage(s.drawWindowOverlays);
            PresentWindow(state);
            Hook(state, 13);
        }
        w = next;
    }

    if (s.drainCommands)
    {
        // This drain runs even when the first one gave a result, but the first nonzero result
        // wins.
        int32_t iSecond = s.drainCommands();
        if (iExit == 0)
            iExit = iSecond;
    }
    Hook(state, 14);
    state.dialogs.bInFrame = false;
    return FrameResultFromDrain(iExit);
}

} // namespace Quillomere
