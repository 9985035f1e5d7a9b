// Dialogs on the move: dragging one by an item to a new place, and the per-pass redraw of the dialogs that
// are drawn again on every pass of the loop, floating ones over the live view included.
#include "Dialogs/dialogsystem.h"
#include "Engine/clock.h"

#include <algorithm>
#include <array>

namespace Quillomere
{

namespace
{
constexpr uint32_t kNonModal = 0x1, kNoBackground = 0x2, kRedrawEveryPass = 0x4, kFloating = 0x10;

// The four sides of an outline and the pixels each one covers.
struct Outline
{
    int32_t l = 0, t = 0, r = -1, b = -1;
    std::array<std::vector<uint8_t>, 4> under;
    bool bShown = false;
    std::array<std::array<int32_t, 4>, 4> Sides() const
    {
        return {{{l, t, r, t}, {l, b, r, b}, {l, t, l, b}, {r, t, r, b}}};
    }
};

void ShowOutline(DialogSurface& surface, Outline& o, uint8_t colour)
{
    auto sides = o.Sides();
    for (size_t i = 0; i < 4; ++i)
        o.under[i] = surface.ReadPixels(sides[i][0], sides[i][1], sides[i][2], sides[i][3]);
    for (const auto& side : sides)
        surface.FillRect(side[0], side[1], side[2], side[3], colour, 6);
    o.bShown = true;
}

void HideOutline(DialogSurface& surface, Outline& o)
{
    if (!o.bShown)
        return;
    // Last side first: the corners they share come back as they were before the first side was drawn.
    auto sides = o.Sides();
    for (size_t i = 4; i-- > 0;)
        surface.WritePixels(sides[i][0], sides[i][1], sides[i][2], sides[i][3], o.under[i]);
    o.bShown = false;
}
} // namespace

bool DialogSystem::MoveDialog(int32_t iDialog, const DialogEvent& press)
{
    OpenDialog* pEntry = Entry(iDialog);
    if (!pEntry || pEntry->states.empty() || !pSurface || !pInput)
        return false;
    const ItemState root = pEntry->states[0];
    int32_t cxScreen = pSurface->Width(), cyScreen = pSurface->Height();
    uint8_t colour = ResolveColour(GetItemField(*pEntry->pBlock, pEntry->dialog, 6));
    // The outline's displacement keeps the rectangle inside the screen wherever the pointer goes.
    auto clampShift = [](int32_t d, int32_t lo, int32_t hi, int32_t cxLimit)
    {
        int32_t dMin = -lo, dMax = cxLimit - 1 - hi;
        return dMax < dMin ? 0 : std::clamp(d, dMin, dMax);
    };
    Outline outline;
    int32_t dx = 0, dy = 0;
    bool bCancelled = false;
    auto place = [&](int32_t dxNew, int32_t dyNew)
    {
        if (outline.bShown && dxNew == dx && dyNew == dy)
            return;
        HideOutline(*pSurface, outline);
        dx = dxNew;
        dy = dyNew;
        outline.l = root.left + dx, outline.t = root.top + dy;
        outline.r = root.right + dx, outline.b = root.bottom + dy;
        ShowOutline(*pSurface, outline, colour);
    };
    place(0, 0);
    for (;;)
    {
        if (pInput->KeyWaiting())
        {
            int16_t iCharacter = 0, iKeyCode = 0, iModifiers = 0;
            pInput->FetchKey(iCharacter, iKeyCode, iModifiers);
            if (iCharacter == 27)
            {
                bCancelled = true;
                break;
            }
        }
        int16_t x = 0, y = 0;
        int16_t iButtons = pInput->ReadPointer(x, y);
        if (!(iButtons & 1))
            break;
        place(clampShift(x - press.x, root.left, root.right, cxScreen),
              clampShift(y - press.y, root.top, root.bottom, cyScreen));
        // The shell lives on while the outline moves; a shell that ends the loop ends the drag too.
        if (pumpMessages && !pumpMessages())
        {
            bCancelled = true;
            break;
        }
        if (pClock)
            pClock->Sleep(uIdleMs);
    }
    HideOutline(*pSurface, outline);
    if (bCancelled || (dx == 0 && dy == 0))
        return false;

    // Off the screen at the old place (with the dialogs over it), shifted, then every dialog over the new
    // place lifted too, and all put back in stacking order over fresh backgrounds.
    std::vector<int32_t> lifted;
    LiftDialog(iDialog, lifted);
    pEntry = Entry(iDialog);
    auto shift = [dx, dy](int16_t& l, int16_t& t, int16_t& r, int16_t& b)
    {
        l = static_cast<int16_t>(l + dx), r = static_cast<int16_t>(r + dx);
        t = static_cast<int16_t>(t + dy), b = static_cast<int16_t>(b + dy);
    };
    for (ItemState& state : pEntry->states)
        shift(state.left, state.top, state.right, state.bottom);
    for (ItemRegion& region : pEntry->regions)
        shift(region.left, region.top, region.right, region.bottom);
    SetItemField(*pEntry->pBlock, pEntry->dialog, 1, GetItemField(*pEntry->pBlock, pEntry->dialog, 1) + dx);
    SetItemField(*pEntry->pBlock, pEntry->dialog, 2, GetItemField(*pEntry->pBlock, pEntry->dialog, 2) + dy);
    const ItemState& moved = pEntry->states[0];
    for (int32_t d = static_cast<int32_t>(open.size()); d > iDialog; --d)
    {
        const OpenDialog* pAbove = Entry(d);
        if (!pAbove->bLifted && !pAbove->states.empty() && pAbove->states[0].left <= moved.right &&
            moved.left <= pAbove->states[0].right && pAbove->states[0].top <= moved.bottom &&
            moved.top <= pAbove->states[0].bottom)
            LiftDialog(d, lifted);
    }
    pEntry->bHasBackground = !(pEntry->uFlags & kNoBackground);
    PutBackDialogs(lifted);
    DrawDialog(iDialog);
    return true;
}

void DialogSystem::RedrawPassDialogs()
{
    for (int32_t d = 1; d <= static_cast<int32_t>(open.size()); ++d)
    {
        OpenDialog& entry = open[d - 1];
        // A floating dialog that gave the frame its place back is off the screen until drawn again.
        if ((!(entry.uFlags & kRedrawEveryPass) && !entry.bFloatingOff) || entry.states.empty())
            continue;
        if (entry.bFloatingOff)
        {
            // The frame drew the view where the dialog was: that is its background now.
            const ItemState& root = entry.states[0];
            if (pSurface)
                entry.savedBackground = pSurface->ReadPixels(root.left, root.top, root.right, root.bottom);
            entry.bFloatingOff = false;
        }
        DrawDialog(d);
    }
}

void DialogSystem::RestoreFloatingDialogs()
{
    for (int32_t d = static_cast<int32_t>(open.size()); d >= 1; --d)
    {
        OpenDialog& entry = open[d - 1];
        if ((entry.uFlags & (kNonModal | kFloating)) != (kNonModal | kFloating) || !entry.bHasBackground ||
            entry.bLifted || entry.bFloatingOff || entry.states.empty())
            continue;
        const ItemState& root = entry.states[0];
        if (pSurface)
            pSurface->WritePixels(root.left, root.top, root.right, root.bottom, entry.savedBackground);
        entry.bFloatingOff = true;
    }
}

} // namespace Quillomere
