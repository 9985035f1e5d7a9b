// The handlers of the dialog roots, frames, push and toggle buttons, switch panels and page tabs.
#include "Dialogs/drawing.h"
#include "Dialogs/editfields.h"
#include "Dialogs/listitems.h"
#include "Dialogs/menuitems.h"
#include "Dialogs/objectview.h"
#include "Dialogs/textarea.h"
#include "Dialogs/valueitems.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

namespace
{
// Carries out the behaviour of dialog roots, frames, push and toggle buttons, switch panels and
// page tabs, as handlers placed in the slots of s.handlers. A handler acts on the message code:
// initialising prepares fields, private state and the event region, drawing paints from the stored
// fields, and input changes those fields and asks for a redraw. What an item shows is kept in its
// record, chiefly in the flags of field 5 and the value of field 11, so drawing and input agree
// through the record. Roots also pass focus requests along the chain of dialogs. An input answer
// of 5 reports an activation or a changed button.
constexpr uint16_t kEventEntered = 2;
constexpr uint16_t kEventLeft = 4;
constexpr uint16_t kEventPress = 8;
constexpr uint16_t kEventRelease = 16;
constexpr uint16_t kEventRepeat = 32;
constexpr uint16_t kEventKey = 512;

void SwapColours(ItemBox& box)
{
    std::swap(box.ink, box.paper);
}

bool FirstButton(const DialogEvent& e)
{
    // Only bit 0 counts, so other buttons held at the same time make no difference.
    return e.iButtons & 1;
}

void ReturnKeyToSystem(DialogSystem& s, const DialogEvent& e)
{
    s.ReturnKeyToSystem(e);
}

// The double-press filter of buttons with flag 0x80000: true when the event is to be dropped. Its record
// (last press time, ignore flag) lives in the item's private state.
bool DropDoublePress(DialogSystem& s, uint32_t uFlags, const DialogEvent& e)
{
    if (!(uFlags & 0x80000))
        return false;
    uint8_t* pb = s.GetItemPrivate();
    if (!pb)
        return false;
    // Bytes 0 to 3 hold the time of the last accepted press. In byte 4, bit 1 says that a time is
    // recorded and bit 0 that the coming release is to be dropped.
    uint32_t uLast;
    std::memcpy(&uLast, pb, 4);
    bool bHasLast = pb[4] & 2;
    if (e.uKind == kEventPress)
    {
        // The unsigned difference stays right when the clock wraps: a last time of 0xFFFFFFF0 and
        // a new one of 0x10 are 0x20 apart. A dropped press does not renew the recorded time.
        if (bHasLast && e.uTime - uLast < s.uDoubleClickMs)
        {
            pb[4] |= 1;
            return true;
        }
        std::memcpy(pb, &e.uTime, 4);
        pb[4] = 2;
        return false;
    }
    // The release of a dropped press goes too, or the button would act on a release whose press it
    // never saw. Clearing the byte also forgets the time, so the next press is accepted however
    // soon it comes.
    if (e.uKind == kEventRelease && (pb[4] & 1))
    {
        pb[4] = 0;
        return true;
    }
    return false;
}

int32_t EndOnActivation(DialogSystem& s, uint32_t uFlags)
{
    // Bit 0x40 ends the dialog only while 0x400 is clear; a button with both bits set stays in the
    // dialog.
    if ((uFlags & 0x440) == 0x40)
        s.RequestDialogEnd();
    return 5;
}

// Roots --------------------------------------------------------------------------------------------------

// A request to pass the focus along the chain (kind 1 from the user, 2 a dialog replaced or opened
// non-modally, 3 a child opened, 4 back towards the background after a close), with the relation of the
// target to this dialog and the target dialog.
int32_t RootFocusRequest(DialogSystem& s, const ItemMessage& m, int32_t iType)
{
    int32_t iKind = m.aiTail[0], iRelation = m.aiTail[1], iTarget = m.aiTail[2];
    // The focus calls report whether the focus moved, while a request is answered the other way
    // round: 0 for done, 1 for failed.
    auto failed = [](int16_t iMoved) { return iMoved ? 0 : 1; };
    switch (iType)
    {
    case 0:
    {
        // The chain only sends a background root requests that come from dialogs opened above it.
        if (iRelation != 1)
            RaiseFatalInternalError("SA: External event above root dialog");
        const OpenDialog* pTarget = s.Entry(iTarget);
        // A replaced or newly opened dialog gets the focus only if it exists and is not a chain
        // dialog; a request from the user is followed in either case.
        if (iKind == 1 || (iKind == 2 && pTarget && !(pTarget->uFlags & DialogFlag::kChain)))
        {
            // Kept to see whether SetFocus had any effect: if dialog and item are the same
            // afterwards, the request failed and the answer is 1.
            int32_t iFrom = s.iFocusDialog, iFromItem = s.iFocusItem;
            s.SetFocus(s.TopOfChain(iTarget), 0);
            return s.iFocusDialog == iFrom && s.iFocusItem == iFromItem ? 1 : 0;
        }
        return 0;
    }
    case 1:
        if (iKind == 1 && iRelation == 1)
            return failed(s.FocusChildDialog());
        if (iKind == 1 && iRelation == -1)
        {
            // The dialog closes only once the parent has the focus; if the parent does not take
            // it, the dialog stays open and the request fails.
            if (!s.FocusParentDialog())
                return 1;
            s.RequestDialogClose();
            return 0;
        }
        if (iKind == 1)
            return 0;
        if (iKind == 2 || iKind == 4)
        {
            // Here too the dialog closes only if the focus moved, but the answer is 0 in both
            // cases.
            if (s.FocusParentDialog())
                s.RequestDialogClose();
            return 0;
        }
        return 1;
    case 2:
        if (iKind == 1 && iRelation == 1)
            return failed(s.FocusChildDialog());
        // The user cannot leave this root towards its parent; the way down to a child, above,
        // stays open.
        if (iKind == 1 && iRelation == -1)
            return 1;
        // Kind 1 with relation 1 has already returned, so this serves kinds 2 and 3.
        if (iKind >= 1 && iKind <= 3 && iRelation == 1)
            s.FocusChildDialog();
        return 0;
    default:
        if (iKind == 1 && iRelation == 1)
            return failed(s.FocusChildDialog());
        if (iKind == 1 && iRelation == -1)
            return failed(s.FocusParentDialog());
        // Kind 1 arrives here only with a relation other than 1 and -1.
        if (iKind == 1 || iKind == 4)
        {
            s.FocusParentDialog();
            return 0;
        }
        if (iKind == 2)
        {
            OpenDialog* pThis = s.Entry(m.iDialog);
            if (iRelation == 1 && pThis)
            {
                // The link is cut on both sides before the focus moves to the parent. This
                // dialog's side is reset even when the child has no entry any more.
                if (OpenDialog* pChild = s.Entry(pThis->iChild))
                    pChild->iParent = 0, pChild->iFocusItem = 0;
                pThis->iChild = -1;
            }
            s.FocusParentDialog();
            return 0;
        }
        // Kind 3, a child opened, ends here and is refused.
        return 1;
    }
}

int32_t RootItem(DialogSystem& s, ItemMessage& m, int32_t iType)
{
    switch (m.iCode)
    {
    case ItemCode::kDraw:
        // A background root, type 0, draws nothing of its own.
        if (iType != 0)
        {
            ItemBox box = BoxOfMessage(s, m);
            DrawItemFrame(s, box);
        }
        return 0;
    case ItemCode::kInitialise:
        // A type 2 root keeps the focus only if bit 0 of its field 12 is set, whereas type 3 sets
        // its chain flag without a condition.
        if (iType == 2 && (s.GetItemField(*m.pBlock, m.item, 12) & 1))
            s.SetDialogFlags(DialogFlag::kKeepFocus);
        if (iType == 3)
            s.SetDialogFlags(DialogFlag::kChain);
        return 0;
    case ItemCode::kInput:
        // Keys that reach the background root are handed back to the system; the other roots
        // ignore them.
        if (iType == 0 && m.pEvent && m.pEvent->uKind == kEventKey)
            ReturnKeyToSystem(s, *m.pEvent);
        return 0;
    case ItemCode::kFocusRequest:
        return RootFocusRequest(s, m, iType);
    default:
        return 0;
    }
}

// Handlers take no type argument, so four small wrappers supply the one RootItem needs.
int32_t BackgroundRootItem(DialogSystem& s, ItemMessage& m)
{
    return RootItem(s, m, 0);
}
int32_t TransientRootItem(DialogSystem& s, ItemMessage& m)
{
    return RootItem(s, m, 1);
}
int32_t KeepFocusRootItem(DialogSystem& s, ItemMessage& m)
{
    return RootItem(s, m, 2);
}
int32_t ChainRootItem(DialogSystem& s, ItemMessage& m)
{
    return RootItem(s, m, 3);
}

// Frame --------------------------------------------------------------------------------------------------

int32_t FrameItem(DialogSystem& s, ItemMessage& m)
{
    if (m.iCode != ItemCode::kDraw)
        return 0;
    ItemBox box = BoxOfMessage(s, m);
    if (box.uFlags & ItemFlag::kHidden)
        return 0;
    int32_t L = box.left, T = box.top, R = box.right, B = box.bottom;
    // The border is limited to half the box in each direction: a width of 5 in a box of 10 by 6
    // becomes 3. Otherwise opposite sides would cross.
    int32_t d = std::min({s.GetItemField(*m.pBlock, m.item, 11), (R - L + 1) / 2, (B - T + 1) / 2});
    int32_t iRun = box.uFlags & BoxFlag::kAltFill ? 7 : 6;
    // A negative width counts as 0 here, so the whole box is filled, and the test below then skips
    // the border.
    FillRectCode(s, L + std::max(d, 0), T + std::max(d, 0), R - std::max(d, 0), B - std::max(d, 0), box.paper,
                 iRun);
    if (d >= 1)
    {
        uint32_t uStyle = box.uFlags & BoxFlag::kStyle;
        bool bSunken = box.uFlags & BoxFlag::kSunken;
        if (uStyle == 0 && bSunken)
        {
            // Two nested rings need at least three pixels each way; a smaller box keeps the plain
            // fill.
            if (R - L + 1 >= 3 && B - T + 1 >= 3)
            {
                FillRectCode(s, L, T, R, T, 8);
                FillRectCode(s, L, T, L, B, 8);
                FillRectCode(s, L, B, R, B, 15);
                FillRectCode(s, R, T, R, B, 15);
                // The inner ring repeats the outer one with its two colours exchanged. Widths 1
                // and 2 both put it one pixel in, width 3 two pixels in.
                int32_t e = std::max(d - 1, 1);
                FillRectCode(s, L + e, T + e, R - e, T + e, 15);
                FillRectCode(s, L + e, T + e, L + e, B - e, 15);
                FillRectCode(s, L + e, B - e, R - e, B - e, 8);
                FillRectCode(s, R - e, T + e, R - e, B - e, 8);
            }
        }
        else if (uStyle == 0x800)
        {
            int32_t iLight = SystemColour(bSunken ? 3 : 1), iDark = SystemColour(bSunken ? 4 : 2);
            // One ring per pixel of width. The bottom and right edges are painted last, so they
            // own the corners they share with the top and left ones.
            for (int32_t i = 0; i < d; ++i)
            {
                FillRectCode(s, L + i, T + i, R - i, T + i, iLight);
                FillRectCode(s, L + i, T + i, L + i, B - i, iLight);
                FillRectCode(s, L + i, B - i, R - i, B - i, iDark);
                FillRectCode(s, R - i, T + i, R - i, B - i, iDark);
            }
        }
        else
        {
            FillRectCode(s, L, T, R, T + d - 1, box.ink);
            FillRectCode(s, L, B - d + 1, R, B, box.ink);
            FillRectCode(s, L, T, L + d - 1, B, box.ink);
            FillRectCode(s, R - d + 1, T, R, B, box.ink);
        }
    }
    const char* pszTitle = s.GetItemString(*m.pBlock, m.item, 9);
    if (!pszTitle || !*pszTitle)
        return 0;
    int16_t font = static_cast<int16_t>(s.GetItemField(*m.pBlock, m.item, 10));
    int16_t w, h;
    GetFontMetrics(s, font, w, h);
    // Centres the title on the top edge: with T at 20 and a height of 8 the text starts at 16.
    int32_t x = L + w, y = T - h / 2;
    int32_t n = CountMnemonicChars(pszTitle);
    // Clears the border behind the title, half a character wider on each side. With L at 10, a
    // width of 8 and 5 characters, x is 18 and the cleared strip runs from 14 to 62.
    FillRectCode(s, x - w / 2, y, x + n * w + w / 2, y + h, box.paper);
    DrawMnemonicText(s, x, y, font, static_cast<uint8_t>(box.ink), 1024, pszTitle, true);
    return 0;
}

// Push button --------------------------------------------------------------------------------------------

int32_t PushButtonItem(DialogSystem& s, ItemMessage& m)
{
    uint32_t uFlags = FlagsOf(s, m);
    switch (m.iCode)
    {
    case ItemCode::kDraw:
    {
        ItemBox box = BoxOfMessage(s, m);
        if (box.uFlags & ItemFlag::kHidden)
            return 0;
        // Only the local box is altered for the pressed look; the flags in the record stay as they
        // are.
        if (box.uFlags & ItemFlag::kPressed)
        {
            if (!(box.uFlags & 0x4))
                SwapColours(box);
            if (box.uFlags & BoxFlag::kStyle)
                box.uFlags ^= BoxFlag::kSunken;
        }
        DrawItemFrame(s, box);
        DrawItemCaption(s, box, *m.pBlock, m.item, 9);
        return 0;
    }
    case ItemCode::kInitialise:
        // With bit 0x10 the button starts released, even if the record was stored as pressed.
        if ((uFlags & 0x10) && (uFlags & ItemFlag::kPressed))
            s.SetItemField(BlockOf(m), m.item, 5, static_cast<int32_t>(uFlags & ~ItemFlag::kPressed));
        // These 8 bytes are the record DropDoublePress reads, which lets events through unfiltered
        // when there is none.
        s.AllocItemPrivate(8);
        // 574 is the sum of the event kinds 2, 4, 8, 16, 32 and 512. Buttons with 0x10000, or with
        // both bits of 0x440, ask for the press alone.
        s.AddWholeItemRegion(m, -1, (uFlags & 0x10000) || (uFlags & 0x440) == 0x440 ? 8 : 574);
        return 0;
    case ItemCode::kInput:
    {
        if (!m.pEvent || (uFlags & ItemFlag::kDisabled))
            return 0;
        const DialogEvent& e = *m.pEvent;
        if (DropDoublePress(s, uFlags, e))
            return 0;
        uint32_t uNew = uFlags;
        int32_t iResult = 0;
        switch (e.uKind)
        {
        case kEventKey:
            // Character -1 is the key that activates an item; other keys belong to the system.
            if (e.iCharacter != -1)
            {
                ReturnKeyToSystem(s, e);
                return 0;
            }
            // With 0x400 alone the dialog ends at once, with neither a pressed look nor a change
            // of flags.
            if ((uFlags & 0x440) == 0x400)
            {
                s.RequestDialogEnd();
                return 0;
            }
            // One key event stands for press and release. The pressed look is stored and drawn
            // here, and uFlags is updated so that uNew differs from it below and the released look
            // is drawn in turn.
            if (!(uFlags & ItemFlag::kPressed))
            {
                s.SetItemField(BlockOf(m), m.item, 5, static_cast<int32_t>(uFlags | ItemFlag::kPressed));
                s.RedrawCurrentItem();
                uFlags |= ItemFlag::kPressed;
            }
            uNew = uFlags & ~ItemFlag::kPressed;
            iResult = EndOnActivation(s, uFlags);
            break;
        case kEventPress:
        case kEventRepeat:
            if (!FirstButton(e))
                break;
            if ((uFlags & 0x440) == 0x400)
            {
                s.RequestDialogEnd();
                return 0;
            }
            // With both bits of 0x440 each press flips the state and it stays; otherwise a press
            // sets it, and a repeat changes nothing more.
            uNew = (uFlags & 0x440) == 0x440 ? uFlags ^ ItemFlag::kPressed : uFlags | ItemFlag::kPressed;
            break;
        case kEventEntered:
            // Bit 0x200 presses the button as soon as the pointer enters, bit 0x10000000 only if
            // the first button is held on the way in.
            if ((uFlags & 0x200) || ((uFlags & 0x10000000) && FirstButton(e)))
                uNew |= ItemFlag::kPressed;
            break;
        case kEventLeft:
            // Leaving lets the button up without an activation, so a press can be taken back by
            // moving away.
            uNew &= ~ItemFlag::kPressed;
            break;
        case kEventRelease:
            // A 0x200 button follows the pointer, so it stays pressed after a release until the
            // pointer leaves.
            if (!(uFlags & 0x200))
                uNew &= ~ItemFlag::kPressed;
            iResult = EndOnActivation(s, uFlags);
            break;
        default:
            break;
        }
        if (uNew != uFlags)
        {
            s.SetItemField(BlockOf(m), m.item, 5, static_cast<int32_t>(uNew));
            s.RedrawCurrentItem();
            iResult = 5;
        }
        return iResult;
    }
    default:
        return 0;
    }
}

// Toggle button ------------------------------------------------------------------------------------------

int32_t ToggleButtonItem(DialogSystem& s, ItemMessage& m)
{
    ResourceBlock& block = BlockOf(m);
    uint32_t uFlags = FlagsOf(s, m);
    int32_t iOn = s.GetItemField(block, m.item, 12), iOff = s.GetItemField(block, m.item, 13);
    switch (m.iCode)
    {
    case ItemCode::kDraw:
    {
        if (uFlags & ItemFlag::kHidden)
            return 0;
        // The value in field 11 decides and the pressed flag is brought into line with it, so a
        // value changed elsewhere shows at the next draw. Anything but the on value counts as off.
        bool bOn = s.GetItemField(block, m.item, 11) == iOn;
        s.SetItemField(
            block, m.item, 5,
            static_cast<int32_t>(bOn ? uFlags | ItemFlag::kPressed : uFlags & ~ItemFlag::kPressed));
        ItemBox box = BoxOfMessage(s, m);
        if (bOn)
        {
            if (!(box.uFlags & 0x4))
                SwapColours(box);
            if (box.uFlags & BoxFlag::kStyle)
                box.uFlags ^= BoxFlag::kSunken;
        }
        DrawItemFrame(s, box);
        DrawItemCaption(s, box, block, m.item, 9);
        return 0;
    }
    case ItemCode::kInitialise:
        if (uFlags & 0x10)
        {
            s.SetItemField(block, m.item, 11, iOff);
            s.SetItemField(block, m.item, 5, static_cast<int32_t>(uFlags & ~ItemFlag::kPressed));
        }
        s.AllocItemPrivate(8);
        // 536 is 8 + 16 + 512: press, release and key. A momentary button, bit 0x200, adds
        // entering and leaving, 2 + 4, for 542.
        s.AddWholeItemRegion(m, -1, uFlags & 0x200 ? 542 : 536);
        return 0;
    case ItemCode::kInput:
    {
        if (!m.pEvent || (uFlags & ItemFlag::kDisabled))
            return 0;
        const DialogEvent& e = *m.pEvent;
        if (DropDoublePress(s, uFlags, e))
            return 0;
        int32_t v = s.GetItemField(block, m.item, 11), n = v;
        bool bMomentary = uFlags & 0x200;
        if ((e.uKind == kEventPress && FirstButton(e)) || (e.uKind == kEventKey && e.iCharacter == -1))
        {
            // A value that is neither on nor off is turned on first: with on 7 and off 3, a value
            // of 0 becomes 7 and then 3. A momentary button takes the press without a change, as
            // it follows the pointer.
            if (!bMomentary)
                n = v != iOn ? iOn : iOff;
        }
        else if (e.uKind == kEventEntered && bMomentary)
            n = iOn;
        else if (e.uKind == kEventLeft && bMomentary)
            n = iOff;
        else if (e.uKind == kEventRelease && FirstButton(e))
        {
            // The dialog ends on the release and not on the press, whether or not the value
            // changed.
            if ((uFlags & 0x440) == 0x40)
                s.RequestDialogEnd();
        }
        else if (e.uKind == kEventKey)
            ReturnKeyToSystem(s, e);
        // An unchanged value needs no write and no redraw.
        if (n == v)
            return 0;
        s.SetItemField(block, m.item, 11, n);
        // Read again after the value was written, so the flags are built on what the record holds
        // now and not on the copy from the start.
        uint32_t uNow = FlagsOf(s, m);
        s.SetItemField(
            block, m.item, 5,
            static_cast<int32_t>(n == iOn ? uNow | ItemFlag::kPressed : uNow & ~ItemFlag::kPressed));
        s.RedrawCurrentItem();
        return 5;
    }
    default:
        return 0;
    }
}

// Switch panel and page tab ------------------------------------------------------------------------------

int32_t SwitchPanelItem(DialogSystem& s, ItemMessage& m)
{
    // Initialising sets the flags as well, so they already match the value before the first draw.
    if (m.iCode != ItemCode::kDraw && m.iCode != ItemCode::kInitialise)
        return 0;
    ResourceBlock& block = BlockOf(m);
    uint32_t uFlags = FlagsOf(s, m);
    bool bShown = s.GetItemField(block, m.item, 11) == s.GetItemField(block, m.item, 12);
    // The two bits are set and cleared together: flags 0x10 become 0x40000110 while the value
    // differs from the panel's own number in field 12.
    uint32_t uNew = bShown ? uFlags & ~0x40000100u : uFlags | 0x40000100u;
    if (uNew != uFlags)
        s.SetItemField(block, m.item, 5, static_cast<int32_t>(uNew));
    if (bShown && m.iCode == ItemCode::kDraw)
    {
        ItemBox box = BoxOfMessage(s, m);
        DrawItemFrame(s, box);
    }
    return 0;
}

int32_t PageTabItem(DialogSystem& s, ItemMessage& m)
{
    ResourceBlock& block = BlockOf(m);
    uint32_t uFlags = FlagsOf(s, m);
    switch (m.iCode)
    {
    case ItemCode::kDraw:
    {
        if (uFlags & ItemFlag::kHidden)
            return 0;
        ItemBox box = BoxOfMessage(s, m);
        bool bDisabled = uFlags & ItemFlag::kDisabled;
        int32_t iLight = bDisabled ? box.paper : SystemColour(5);
        int32_t iShadow = bDisabled ? box.ink : SystemColour(6);
        int32_t iOutline = SystemColour(bDisabled ? 0 : 7);
        int32_t sel = s.GetItemField(block, m.item, 11) == s.GetItemField(block, m.item, 12) ? 1 : 0;
        int32_t L = box.left, T = box.top, R = box.right, B = box.bottom - 2;
        // The last two rows of the box are kept out of B. With a bottom of 20, B is 18: the fill
        // of an unselected tab stops at row 16, that of the selected one at 18, and its side lines
        // run one row further, to 19.
        FillRectCode(s, L + 2, T + 2, R - 2, B - 2 + 2 * sel, box.paper);
        FillRectCode(s, L, T + 2, L, B, iOutline);
        FillRectCode(s, L + 2, T, R - 2, T, iOutline);
        FillRectCode(s, R, T + 2, R, B, iOutline);
        // Single pixels one step in from the corners join the three outline edges, which stop
        // short of them, and so round the top.
        FillRectCode(s, L + 1, T + 1, L + 1, T + 1, iOutline);
        FillRectCode(s, R - 1, T + 1, R - 1, T + 1, iOutline);
        FillRectCode(s, L + 1, T + 2, L + 1, B + sel, iLight);
        FillRectCode(s, L + 2, T + 1, R - 2, T + 1, iLight);
        FillRectCode(s, R - 1, T + 2, R - 1, B + sel, iShadow);
        box.bottom = static_cast<int16_t>(B);
        // The relief bits must be gone before InsetItemBox, since this tab has painted its own
        // edges.
        box.uFlags = (box.uFlags & ~(BoxFlag::kStyle | BoxFlag::kSunken)) | 0x1000;
        InsetItemBox(box);
        DrawItemCaption(s, box, block, m.item, 9);
        return 0;
    }
    case ItemCode::kInitialise:
        // 520 is 8 + 512, press and key; a tab acts on the press and needs no release.
        s.AddWholeItemRegion(m, -1, 520);
        return 0;
    case ItemCode::kInput:
    {
        if (!m.pEvent || (uFlags & ItemFlag::kDisabled))
            return 0;
        const DialogEvent& e = *m.pEvent;
        if ((e.uKind == kEventPress && FirstButton(e)) || (e.uKind == kEventKey && e.iCharacter == -1))
        {
            int32_t iOwn = s.GetItemField(block, m.item, 12);
            // A press on the tab already selected does nothing, so it does not end the dialog
            // either.
            if (s.GetItemField(block, m.item, 11) == iOwn)
                return 0;
            s.SetItemField(block, m.item, 11, iOwn);
            s.RedrawCurrentItem();
            return EndOnActivation(s, uFlags);
        }
        if (e.uKind == kEventKey)
            ReturnKeyToSystem(s, e);
        return 0;
    }
    default:
        return 0;
    }
}
} // namespace

void InstallBasicItemHandlers(DialogSystem& s)
{
    // The first four slots equal the type number each wrapper hands to RootItem, so the two must
    // be changed together.
    s.handlers[0] = BackgroundRootItem;
    s.handlers[1] = TransientRootItem;
    s.handlers[2] = KeepFocusRootItem;
    s.handlers[3] = ChainRootItem;
    s.handlers[5] = FrameItem;
    s.handlers[6] = PushButtonItem;
    s.handlers[7] = ToggleButtonItem;
    s.handlers[26] = SwitchPanelItem;
    s.handlers[27] = PageTabItem;
    // These run last, so a slot that one of them also sets would take the later handler.
    InstallEditFieldHandlers(s);
    InstallListItemHandlers(s);
    InstallValueItemHandlers(s);
    InstallMenuItemHandlers(s);
    InstallTextAreaHandler(s);
    InstallObjectViewHandler(s);
}

} // namespace Quillomere
