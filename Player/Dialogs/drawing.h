// The drawing primitives of the dialog items: frame styles, text in boxes with alignment, line breaks and
// underlined mnemonic letters, images placed or scaled into boxes, and the arrows and tracks of bars.
#pragma once

#include "Dialogs/dialogsystem.h"

#include <cstring>

namespace Quillomere
{

struct ItemBox
{
    int16_t left = 0, top = 0, right = -1, bottom = -1;
    int16_t ink = 0, paper = 0;
    uint32_t uFlags = 0;
};

namespace BoxFlag
{
inline constexpr uint32_t kStyle = 0x1800u;
inline constexpr uint32_t kSunken = 0x40000u;
inline constexpr uint32_t kOutline = 0x8u;
inline constexpr uint32_t kEmpty = 0x2000u;
inline constexpr uint32_t kAltFill = 0x2000000u;
inline constexpr uint32_t kHorizontal = 0x300000u;
inline constexpr uint32_t kVertical = 0xC00000u;
} // namespace BoxFlag

// System colour n as a colour code.
constexpr int32_t SystemColour(int32_t n)
{
    return 256 + n;
}

// The message's item: its flags (field 5), a field, and its block to write to (handlers may change their
// own item's fields).
inline uint32_t FlagsOf(DialogSystem& system, const ItemMessage& msg)
{
    return static_cast<uint32_t>(system.GetItemField(*msg.pBlock, msg.item, 5));
}
inline int32_t Field(DialogSystem& system, const ItemMessage& msg, int32_t n)
{
    return system.GetItemField(*msg.pBlock, msg.item, n);
}
inline ResourceBlock& BlockOf(const ItemMessage& msg)
{
    return *const_cast<ResourceBlock*>(msg.pBlock);
}

// The current item's private state read and written as a record of plain fields; false when it has none of
// that size.
template <typename T>
bool LoadItemPrivate(DialogSystem& system, T& t)
{
    const uint8_t* pb = system.GetItemPrivate();
    ItemState* pItem = system.CurrentState();
    if (!pb || !pItem || pItem->priv.size() < sizeof t)
        return false;
    std::memcpy(&t, pb, sizeof t);
    return true;
}
template <typename T>
void StoreItemPrivate(DialogSystem& system, const T& t)
{
    if (uint8_t* pb = system.GetItemPrivate(); pb && system.CurrentState()->priv.size() >= sizeof t)
        std::memcpy(pb, &t, sizeof t);
}

// A box from a message: its rectangle, ink and paper (fields 6 and 7 resolved) and flags (field 5).
ItemBox BoxOfMessage(DialogSystem& system, const ItemMessage& msg);

int16_t DrawItemFrame(DialogSystem& system, ItemBox& box);
int16_t InsetItemBox(ItemBox& box);
int16_t OutsetItemBox(ItemBox& box);
void FillItemBox(DialogSystem& system, const ItemBox& box);
void DrawItemOutline(DialogSystem& system, const ItemBox& box);
// A line or rectangle in a colour code (system colours resolved), run code 6.
void FillRectCode(DialogSystem& system, int32_t l, int32_t t, int32_t r, int32_t b, int32_t iColour,
                  int32_t iRun = 6);

void GetFontMetrics(DialogSystem& system, int16_t font, int16_t& cx, int16_t& cy);
int16_t DrawMnemonicText(DialogSystem& system, int32_t x, int32_t y, int16_t font, uint8_t colour,
                         int32_t cMax, const char* psz, bool bDraw);
int32_t CountMnemonicChars(const char* psz);
int32_t CountTextLines(const char* psz);
// Copies a line (at most 255 characters kept) into buf (256 bytes); the bytes consumed with its CR.
int32_t CopyTextLine(const char* psz, char* buf);
void DrawTextInBox(DialogSystem& system, const ItemBox& box, const char* psz, int16_t font);
void DrawTextLineInBox(DialogSystem& system, ItemBox& box, const char* psz, int16_t font);
void AlignInBox(const ItemBox& box, int32_t cx, int32_t cy, int32_t& x, int32_t& y);
// An edit field's caption whose first run of underscores marks where the field lies: the box becomes that
// run's cells (grown by its border and framed when drawing); 0 and the box unchanged when the caption has no
// run.
int16_t LayoutEditCaption(DialogSystem& system, ItemBox& box, const char* psz, int16_t font, bool bDraw);
void DrawItemCaption(DialogSystem& system, const ItemBox& box, const ResourceBlock& block, uint32_t item,
                     int32_t n);
int16_t TextPointerForFont(DialogSystem& system, int16_t font);
int16_t CaretPointerForFont(DialogSystem& system, int16_t font);

// Images: -n system, n user; null for 0 or beyond the block.
SpriteImage* GetSpriteSize(DialogSystem& system, int32_t n, int16_t& cx, int16_t& cy);
void DrawSpriteInBox(DialogSystem& system, ItemBox& box, int32_t n);
void DrawSpriteScaled(DialogSystem& system, int32_t n, int32_t l, int32_t t, int32_t r, int32_t b);

// Fills the system sprite table from the program's own images.
void LoadSystemSprites(DialogSystem& system);

void DrawVerticalArrows(DialogSystem& system, ItemBox& box);
void DrawHorizontalArrows(DialogSystem& system, ItemBox& box);
void DrawVerticalTrack(DialogSystem& system, const ItemBox& box, int32_t a, int32_t b);
void DrawHorizontalTrack(DialogSystem& system, const ItemBox& box, int32_t a, int32_t b);

// Sliders of item types 12 (horizontal) and 13 (vertical): value field 11 between fields 12 and 13, step 14,
// knob share 15, least knob length 16, page 17. An empty range (field 12 = field 13) or a step of 0 draws
// the knob over the whole track and takes no input.
void DrawSlider(DialogSystem& system, const ItemMessage& msg, int32_t iType);
int32_t SliderInput(DialogSystem& system, const ItemMessage& msg, int32_t s, int32_t e, int32_t p,
                    int32_t iType);

} // namespace Quillomere
