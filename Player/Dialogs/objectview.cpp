// The object view: drawing the object its field names through the view pipeline, and the drags that turn
// it (pitch and heading) or, with shift, change the distance.
#include "Dialogs/objectview.h"

#include <algorithm>
#include <cmath>

namespace Quillomere
{

namespace
{
// Shows an object in a framed box and lets the pointer turn it or change its distance. The item's
// fields hold the whole view: the object in 11, pitch in 12, heading in 13 and distance in 14.
// Dragging rewrites these and asks for a redraw, which reads them back and hands them to the
// renderer. Between events the last pointer position is kept in four private bytes of the item,
// which initialisation must allocate before any input can be handled.
constexpr uint16_t kEntered = 2, kPress = 8, kRelease = 16, kMove = 256;

struct LastPointer
{
    int16_t x = 0, y = 0;
};

// Each coordinate is stored low byte first. The cast back to 16 bits restores the sign: FE FF
// gives -2. False when the private bytes are missing or fewer than four.
bool LoadLast(DialogSystem& s, LastPointer& last)
{
    const uint8_t* pb = s.GetItemPrivate();
    ItemState* pItem = s.CurrentState();
    if (!pb || pItem->priv.size() < 4)
        return false;
    last.x = static_cast<int16_t>(pb[0] | (pb[1] << 8));
    last.y = static_cast<int16_t>(pb[2] | (pb[3] << 8));
    return true;
}

void StoreLast(DialogSystem& s, const DialogEvent& e)
{
    if (uint8_t* pb = s.GetItemPrivate())
    {
        // Through uint16_t first, so that the high byte of a negative coordinate is taken from its
        // plain bit pattern.
        pb[0] = static_cast<uint8_t>(e.x), pb[1] = static_cast<uint8_t>(static_cast<uint16_t>(e.x) >> 8);
        pb[2] = static_cast<uint8_t>(e.y), pb[3] = static_cast<uint8_t>(static_cast<uint16_t>(e.y) >> 8);
    }
}
} // namespace

int32_t ObjectViewItem(DialogSystem& s, ItemMessage& m)
{
    ResourceBlock& block = *const_cast<ResourceBlock*>(m.pBlock);
    uint32_t uFlags = static_cast<uint32_t>(s.GetItemField(block, m.item, 5));
    switch (m.iCode)
    {
    case ItemCode::kInitialise:
        if (!s.AllocItemPrivate(4))
            return 1;
        s.AddWholeItemRegion(m, -1, 282);
        return 0;
    case ItemCode::kDraw:
    {
        ItemBox box = BoxOfMessage(s, m);
        if (box.uFlags & ItemFlag::kHidden)
            return 0;
        box.paper = 1;
        DrawItemFrame(s, box);
        // Inset only after the frame is drawn, so that the object does not cover it.
        InsetItemBox(box);
        // The field holds a value the world's programs may set: only a head of the world index is drawn.
        uint32_t head = static_cast<uint32_t>(s.GetItemField(block, m.item, 11));
        // Without a renderer or a valid head the item stays an empty framed box, and the message
        // still counts as handled.
        if (!s.pObjectViews || !head || !s.pObjectViews->IsObjectHead(head))
            return 0;
        s.pObjectViews->DrawObject(head, box, static_cast<uint16_t>(s.GetItemField(block, m.item, 12)),
                                   static_cast<uint16_t>(s.GetItemField(block, m.item, 13)),
                                   s.GetItemFieldFloat(block, m.item, 14));
        return 0;
    }
    case ItemCode::kInput:
    {
        if (uFlags & ItemFlag::kDisabled)
            return 0;
        LastPointer last;
        if (!m.pEvent || !LoadLast(s, last))
            return 1;
        const DialogEvent& e = *m.pEvent;
        // Sets the starting point of a drag, so that the first move is measured from here and not
        // from an older position.
        if ((e.uKind == kPress && (e.iCharacter & 1)) || e.uKind == kEntered)
        {
            StoreLast(s, e);
            s.bPointerCapture = true;
            return 0;
        }
        if (e.uKind == kMove && (e.iButtons & 1))
        {
            double cx = m.rect[2] - m.rect[0], cy = m.rect[3] - m.rect[1];
            if (e.iModifiers & 3)
            {
                // Dragging up moves the object away; dragging down brings it nearer, halving the distance at
                // most.
                double r = s.GetItemFieldFloat(block, m.item, 14);
                // In a box 90 high, 30 up gives 1 + 1 = 2 and doubles the distance; 30 down gives
                // 0, which is raised to 0.5. A box without height leaves the distance alone.
                double k = cy ? 1.0 - 3.0 * (e.y - last.y) / cy : 1.0;
                s.SetItemFieldFloat(block, m.item, 14, static_cast<float>(r * std::max(0.5, k)));
            }
            else
            {
                // A full turn is 65536, and the result wraps through the 64-bit integer: 65000
                // plus a quarter turn is 81384, stored as 15848. Negative sums wrap the same way.
                auto turn = [](int32_t a, double d)
                { return static_cast<uint16_t>(static_cast<int64_t>(a + d * 65536.0)); };
                // Dragging across the whole box makes one full turn. The minus sign makes a
                // downward drag lower the pitch.
                double dPitch = cy ? static_cast<double>(e.y - last.y) / -cy : 0.0;
                double dHeading = cx ? static_cast<double>(e.x - last.x) / cx : 0.0;
                s.SetItemField(block, m.item, 12, turn(s.GetItemField(block, m.item, 12), dPitch));
                s.SetItemField(block, m.item, 13, turn(s.GetItemField(block, m.item, 13), dHeading));
            }
            // Each move adds only its own step, so the position must be renewed after the step has
            // been worked out.
            StoreLast(s, e);
            s.RedrawCurrentItem();
            return 5;
        }
        if (e.uKind == kRelease && (e.iCharacter & 1))
        {
            // The release ends the dialog only when bit 0x40 is set and bit 0x400 is clear.
            if ((uFlags & 0x440) == 0x40)
                s.RequestDialogEnd();
            s.bPointerCapture = false;
        }
        return 0;
    }
    case ItemCode::kFocusChange:
        // A focus change in either direction ends the capture, even if no release arrives.
        s.bPointerCapture = false;
        return 0;
    }
    return 0;
}

void InstallObjectViewHandler(DialogSystem& s)
{
    s.handlers[17] = ObjectViewItem;
}

} // namespace Quillomere
