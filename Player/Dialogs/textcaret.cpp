// The text caret: its look, its place relative to the item that owns it, showing and hiding it around
// every redraw, and its blinking on the engine's clock.
#include "Dialogs/drawing.h"
#include "Engine/clock.h"

namespace Quillomere
{

// Keeps one caret on the dialog surface and takes it off whenever its look or place changes: the
// setters hide it, alter its state and show it again only if it was up before. HideCaret and
// ShowCaret answer the former shown state, which makes that restoring possible. DrawCaretPhase
// paints the phase that uPhase names, and BlinkCaret flips the phase as time passes. Erasing works
// from the stored position, colours and saved pixels, so it has to come before these are changed.
void DialogSystem::SetCaretAppearance(uint8_t uKind, uint8_t ch, int16_t iColourA, int16_t iColourB,
                                      int16_t font)
{
    int16_t iWasShown = HideCaret();
    caret.uKind = uKind;
    // An image caret keeps the pointer number negated, and DrawCaretPhase negates it back for the
    // sprite lookup. A pointer of -3 is kept as 3; a stored shape of 0 or less draws nothing.
    caret.iShape = uKind == 1 ? ch : static_cast<int16_t>(-CaretPointerForFont(*this, font));
    caret.font = font;
    caret.iColourA = iColourA;
    caret.iColourB = iColourB;
    if (iWasShown)
        ShowCaret();
}

void DialogSystem::SetCaretPosition(int16_t x, int16_t y)
{
    int16_t iWasShown = HideCaret();
    OpenDialog* pOwner = Entry(iCaretDialog);
    if (!pOwner || iCaretItem < 0 || iCaretItem >= static_cast<int32_t>(pOwner->states.size()))
        RaiseFatalInternalError("Cursor control request not from owner");
    const ItemState& owner = pOwner->states[iCaretItem];
    caret.x = static_cast<int16_t>(owner.left + x);
    caret.y = static_cast<int16_t>(owner.top + y);
    if (iWasShown)
        ShowCaret();
}

int16_t DialogSystem::HideCaret()
{
    int16_t iWasShown = caret.iShown;
    if (caret.iShown && caret.uPhase == 0)
    {
        // The phase is switched for one call while iShown is still set, because DrawCaretPhase
        // returns early without it. A caret hidden in its off phase keeps phase 1, and ShowCaret
        // then leaves it undrawn until BlinkCaret flips it.
        caret.uPhase = 1;
        DrawCaretPhase();
        caret.uPhase = 0;
    }
    caret.iShown = 0;
    return iWasShown;
}

int16_t DialogSystem::ShowCaret()
{
    int16_t iWasShown = caret.iShown;
    caret.iShown = 1;
    if (!iWasShown)
    {
        // A caret that comes up starts its on time now.
        caret.uLastToggle = pClock ? pClock->Milliseconds() : uNow;
        if (caret.uPhase == 0)
            DrawCaretPhase();
    }
    return iWasShown;
}

void DialogSystem::DrawCaretPhase()
{
    if (!caret.iShown || !pSurface)
        return;
    if (caret.uKind == 1)
    {
        char ch = static_cast<char>(caret.iShape);
        // A character caret saves no background: its erased phase draws the same cell with the two
        // colours swapped.
        int16_t ink = caret.uPhase == 0 ? caret.iColourB : caret.iColourA;
        int16_t paper = caret.uPhase == 0 ? caret.iColourA : caret.iColourB;
        int16_t w, h;
        GetFontMetrics(*this, caret.font, w, h);
        pSurface->FillRect(caret.x, caret.y, caret.x + w - 1, caret.y + h - 1, static_cast<uint8_t>(paper),
                           6);
        pSurface->Text(caret.x, caret.y, static_cast<uint8_t>(ink), static_cast<uint8_t>(paper), caret.font,
                       &ch, 1);
        return;
    }
    if (caret.uPhase == 1)
    {
        // Erasing puts back what the image covered.
        if (caret.bUnderSaved)
            pSurface->WritePixels(caret.aUnder[0], caret.aUnder[1], caret.aUnder[2], caret.aUnder[3],
                                  caret.under);
        caret.bUnderSaved = false;
        return;
    }
    int16_t cx = 0, cy = 0;
    SpriteImage* pImage = GetSpriteSize(*this, -caret.iShape, cx, cy);
    if (caret.iShape <= 0 || !pImage || cx <= 0 || cy <= 0 ||
        pImage->ab.size() < static_cast<size_t>(cx) * cy)
        return;
    int32_t x = caret.x + pImage->xOffset, y = caret.y + pImage->yOffset;
    caret.aUnder[0] = x, caret.aUnder[1] = y, caret.aUnder[2] = x + cx - 1, caret.aUnder[3] = y + cy - 1;
    // Read before the image covers them. The rectangle includes its last column and row, so x 10
    // with cx 8 spans 10 to 17.
    caret.under = pSurface->ReadPixels(x, y, x + cx - 1, y + cy - 1);
    caret.bUnderSaved = true;
    pSurface->Image(x, y, cx, cy, pImage->ab.data());
}

void DialogSystem::BlinkCaret()
{
    if (!caret.iShown)
        return;
    uint32_t uTime = pClock ? pClock->Milliseconds() : uNow;
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32 ms.
    uint32_t uElapsed = uTime - caret.uLastToggle;
    uint32_t uOn = static_cast<uint32_t>(std::max<int16_t>(caret.iOnMs, 0));
    uint32_t uOff = static_cast<uint32_t>(std::max<int16_t>(caret.iOffMs, 0));
    if ((caret.uPhase == 0 && uElapsed >= uOn) || (caret.uPhase == 1 && uElapsed >= uOff && uElapsed >= uOn))
    {
        caret.uPhase ^= 1;
        DrawCaretPhase();
        caret.uLastToggle = uTime;
    }
}

} // namespace Quillomere
