/*
 * Paints the frames, texts, sprites and sliders of dialog items on the surface held by
 * DialogSystem, and changes a slider's value from events. BoxOfMessage turns an item message into
 * an ItemBox with inclusive edges, whose flags choose frame style, alignment and disabled look.
 * DrawItemFrame fills and borders that box and then shrinks it, so it runs before content is
 * placed inside. Filled shapes end in FillRectCode, while text and unscaled sprites go straight to
 * the surface. LoadSystemSprites has to fill its table before negative sprite numbers can draw.
 * DrawSlider and SliderInput share ReadSlider and so work from the same range.
 */
#include "Dialogs/drawing.h"

#include "Dialogs/systemtexts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quillomere
{

ItemBox BoxOfMessage(DialogSystem& system, const ItemMessage& msg)
{
    ItemBox box;
    box.left = msg.rect[0];
    box.top = msg.rect[1];
    box.right = msg.rect[2];
    box.bottom = msg.rect[3];
    box.ink = system.ResolveColour(system.GetItemField(*msg.pBlock, msg.item, 6));
    box.paper = system.ResolveColour(system.GetItemField(*msg.pBlock, msg.item, 7));
    box.uFlags = static_cast<uint32_t>(system.GetItemField(*msg.pBlock, msg.item, 5));
    return box;
}

// Edges are inclusive, so l == r gives a line one pixel wide, and the frame code draws its lines
// that way. A colour that resolves to 0 paints nothing, which lets callers pass a paper of 0
// without testing it first.
void FillRectCode(DialogSystem& system, int32_t l, int32_t t, int32_t r, int32_t b, int32_t iColour,
                  int32_t iRun)
{
    uint8_t colour = system.ResolveColour(iColour);
    if (colour == 0 || !system.pSurface || l > r || t > b)
        return;
    system.pSurface->FillRect(l, t, r, b, colour, iRun);
}

namespace
{
int32_t RunOf(const ItemBox& box)
{
    return box.uFlags & BoxFlag::kAltFill ? 7 : 6;
}

// The distance from the box edge to its content: the pixels DrawItemFrame draws plus one clear
// pixel. Style 0x800 draws one ring and gives 2; the bevels and the sunken groove draw two and
// give 3. The sunken flag changes the distance only when the style bits are 0.
int32_t BorderOf(const ItemBox& box)
{
    switch (box.uFlags & BoxFlag::kStyle)
    {
    case 0x800:
        return 2;
    case 0x1000:
    case 0x1800:
        return 3;
    default:
        return box.uFlags & BoxFlag::kSunken ? 3 : 0;
    }
}

// A positive d shrinks the box on all four sides and a negative one grows it: left 10, right 20
// with d = 3 becomes 13 and 17.
void MoveEdges(ItemBox& box, int32_t d)
{
    box.left = static_cast<int16_t>(box.left + d);
    box.top = static_cast<int16_t>(box.top + d);
    box.right = static_cast<int16_t>(box.right - d);
    box.bottom = static_cast<int16_t>(box.bottom - d);
}

// A three-pixel bevel: the outer ring, then one pixel inside top and left, bottom and right.
void DrawBevel(DialogSystem& s, const ItemBox& box, int32_t iRing, int32_t iLight, int32_t iDark)
{
    int32_t L = box.left, T = box.top, R = box.right, B = box.bottom;
    FillRectCode(s, L, T, R, T, iRing);
    FillRectCode(s, L, B, R, B, iRing);
    FillRectCode(s, L, T, L, B, iRing);
    FillRectCode(s, R, T, R, B, iRing);
    FillRectCode(s, L + 1, T + 1, R - 1, T + 1, iLight);
    FillRectCode(s, L + 1, T + 1, L + 1, B - 1, iLight);
    // Drawn after the light lines, so the two corner pixels shared with them, bottom left and top
    // right, end up dark.
    FillRectCode(s, L + 1, B - 1, R - 1, B - 1, iDark);
    FillRectCode(s, R - 1, T + 1, R - 1, B - 1, iDark);
}
} // namespace

// Returns 1 when the box moved. OutsetItemBox works out the same distance from the same flags, so
// it undoes this call only while uFlags stays unchanged in between.
int16_t InsetItemBox(ItemBox& box)
{
    int32_t d = BorderOf(box);
    MoveEdges(box, d);
    return d ? 1 : 0;
}

int16_t OutsetItemBox(ItemBox& box)
{
    int32_t d = BorderOf(box);
    MoveEdges(box, -d);
    return d ? 1 : 0;
}

// The four lines lie one pixel outside the box and leave its outer corner pixels unpainted, so the
// outline takes no room from the content.
void DrawItemOutline(DialogSystem& s, const ItemBox& box)
{
    int32_t L = box.left, T = box.top, R = box.right, B = box.bottom;
    FillRectCode(s, L, T - 1, R, T - 1, 1);
    FillRectCode(s, R + 1, T, R + 1, B, 1);
    FillRectCode(s, L, B + 1, R, B + 1, 1);
    FillRectCode(s, L - 1, T, L - 1, B, 1);
}

// With a paper of 0 the box is left as it is on the surface, unless kEmpty asks for the
// crossed-out look.
void FillItemBox(DialogSystem& s, const ItemBox& box)
{
    int32_t iRun = RunOf(box);
    if (box.paper != 0)
        FillRectCode(s, box.left, box.top, box.right, box.bottom, box.paper, iRun);
    else if (box.uFlags & BoxFlag::kEmpty)
    {
        FillRectCode(s, box.left, box.top, box.right, box.bottom, SystemColour(39), iRun);
        // The diagonals of the empty-box look, one pixel per step of the longer side.
        int32_t w = box.right - box.left, h = box.bottom - box.top;
        int32_t n = std::max(w, h);
        // Stepping along the longer side keeps the diagonals free of gaps. With w = 10 and h = 4,
        // step 5 lands at left + 5, top + 2. The n > 0 test keeps a one-pixel box from dividing by
        // zero.
        for (int32_t i = 0; i <= n && n > 0; ++i)
        {
            int32_t x = box.left + w * i / n, y = box.top + h * i / n;
            FillRectCode(s, x, y, x, y, SystemColour(40));
            FillRectCode(s, box.right - (x - box.left), y, box.right - (x - box.left), y, SystemColour(40));
        }
    }
}

// Returns 1 when a border was drawn, and the box then holds the area inside it. On 0 the box keeps
// its size and has only been filled. Callers that need the outer edges must copy them first.
int16_t DrawItemFrame(DialogSystem& s, ItemBox& box)
{
    if (box.uFlags & BoxFlag::kOutline)
        DrawItemOutline(s, box);
    int32_t L = box.left, T = box.top, R = box.right, B = box.bottom;
    bool bSunken = box.uFlags & BoxFlag::kSunken;
    bool bDisabled = box.uFlags & ItemFlag::kDisabled;
    uint32_t uStyle = box.uFlags & BoxFlag::kStyle;
    if (uStyle == 0 && !bSunken)
    {
        FillRectCode(s, L, T, R, B, box.paper, RunOf(box));
        return 0;
    }
    FillItemBox(s, box);
    // A disabled item gets one shade for the whole frame, so light and dark sides no longer
    // differ.
    auto sys = [&](int32_t n) { return bDisabled ? SystemColour(0) : SystemColour(n); };
    if (uStyle == 0)
    {
        // Two rings offset by one pixel make an engraved groove: 19 and 21 form the upper left
        // ring, 20 the one shifted right and down. The order counts, because the line at B - 1
        // overwrites the foot of the left line.
        FillRectCode(s, L, T, R, T, sys(19));
        FillRectCode(s, L, T, L, B - 1, sys(19));
        FillRectCode(s, L, B - 1, R - 1, B - 1, sys(21));
        FillRectCode(s, R - 1, T + 2, R - 1, B - 1, sys(21));
        FillRectCode(s, L + 1, T + 1, R, T + 1, sys(20));
        FillRectCode(s, L + 1, T + 1, L + 1, B - 2, sys(20));
        FillRectCode(s, L, B, R, B, sys(20));
        FillRectCode(s, R, T + 1, R, B, sys(20));
    }
    else if (uStyle == 0x800)
    {
        int32_t iLight = sys(bSunken ? 3 : 1), iDark = sys(bSunken ? 4 : 2);
        FillRectCode(s, L, T, R, T, iLight);
        // The shortened lines matter only at the top right corner: it stays light when sunken and
        // turns dark when raised. The bottom line covers the bottom left corner in both cases.
        FillRectCode(s, L, T, L, bSunken ? B - 1 : B, iLight);
        FillRectCode(s, L, B, R, B, iDark);
        FillRectCode(s, R, bSunken ? T + 1 : T, R, B, iDark);
    }
    else if (uStyle == 0x1000)
    {
        // Passing paper for both inner shades makes the inner ring blend into the fill, leaving a
        // flat single ring.
        if (bDisabled)
            DrawBevel(s, box, SystemColour(0), box.paper, box.paper);
        else if (bSunken)
            DrawBevel(s, box, SystemColour(10), SystemColour(8), SystemColour(9));
        else
            DrawBevel(s, box, SystemColour(7), SystemColour(5), SystemColour(6));
    }
    else
    {
        FillRectCode(s, L, T, R, T, sys(11));
        FillRectCode(s, L, T, L, B, sys(11));
        FillRectCode(s, L + 1, T + 1, R - 1, T + 1, sys(13));
        FillRectCode(s, L + 1, T + 1, L + 1, B - 1, sys(13));
        // Starting one pixel in leaves the bottom left and top right corners to the shade of the
        // top and left lines. The inner ring below does the same with its start at L + 2 and T +
        // 2.
        FillRectCode(s, L + 1, B, R, B, sys(12));
        FillRectCode(s, R, T + 1, R, B, sys(12));
        FillRectCode(s, L + 2, B - 1, R - 1, B - 1, sys(14));
        FillRectCode(s, R - 1, T + 2, R - 1, B - 2, sys(14));
    }
    InsetItemBox(box);
    return 1;
}

// Text ---------------------------------------------------------------------------------------------------

void GetFontMetrics(DialogSystem& s, int16_t font, int16_t& cx, int16_t& cy)
{
    int32_t w = 0, h = 0;
    if (s.pSurface)
        s.pSurface->FontMetrics(font, w, h);
    cx = static_cast<int16_t>(w < 1 || w > 64 ? 6 : w);
    cy = static_cast<int16_t>(h < 1 || h > 64 ? 8 : h);
}

// Returns the number of characters shown; with bDraw false it only measures. A single ampersand
// underlines the character after it and a double one shows as one: "&Save" gives 4 with the S
// underlined, "A&&B" gives 3.
int16_t DrawMnemonicText(DialogSystem& s, int32_t x, int32_t y, int16_t font, uint8_t colour, int32_t cMax,
                         const char* psz, bool bDraw)
{
    if (!psz)
        return 0;
    // Keeps c inside buf, which holds 1024 characters and needs no terminator because Text
    // receives the count.
    cMax = std::min(cMax, 1024);
    int16_t w, h;
    GetFontMetrics(s, font, w, h);
    char buf[1024];
    int32_t c = 0;
    for (const char* p = psz; *p && c < cMax; ++p)
    {
        if (*p == '&')
        {
            if (p[1] == '&')
            {
                buf[c++] = '&';
                ++p;
                continue;
            }
            // At this point c is the column of the next character, so the mark falls under it, on
            // the pixel row just below the text cell.
            if (bDraw)
                FillRectCode(s, x + c * w, y + h, x + (c + 1) * w - 1, y + h, colour);
            continue;
        }
        buf[c++] = *p;
    }
    if (bDraw && c > 0 && s.pSurface)
        s.pSurface->Text(x, y, colour, 0, font, buf, c);
    return static_cast<int16_t>(c);
}

namespace
{
// The characters a mnemonic text shows (a single ampersand dropped, a double one kept once), at most cMax of
// them copied into buf when it is given; the count shown.
int32_t ShownMnemonicChars(const char* psz, int32_t cMax, char* buf)
{
    int32_t c = 0;
    for (const char* p = psz; p && *p && c < cMax; ++p)
    {
        if (*p == '&')
        {
            if (p[1] != '&')
                continue;
            // Steps onto the second ampersand, which is then counted and copied like an ordinary
            // character.
            ++p;
        }
        if (buf)
            buf[c] = *p;
        ++c;
    }
    return c;
}
} // namespace

int32_t CountMnemonicChars(const char* psz)
{
    return ShownMnemonicChars(psz, INT32_MAX, nullptr);
}

// Finds the first run of underscores in the shown caption and narrows the box to those cells,
// which become the edit field. With a left edge of 10 and 6-pixel cells, "Name: ____" has its run
// in columns 6 to 9, so the field spans 46 to 69. Returns 0 with the box untouched when there is
// no underscore.
int16_t LayoutEditCaption(DialogSystem& s, ItemBox& box, const char* psz, int16_t font, bool bDraw)
{
    int16_t w, h;
    GetFontMetrics(s, font, w, h);
    char buf[256];
    int32_t c = ShownMnemonicChars(psz, 256, buf);
    int32_t y = box.top + ((box.bottom - h - box.top + 1) >> 1);
    int32_t i = 0;
    while (i < c && buf[i] != '_')
        ++i;
    if (i == c)
        return 0;
    int32_t j = i;
    while (j < c && buf[j] == '_')
        ++j;
    int32_t L = box.left;
    if (bDraw)
        DrawMnemonicText(s, L, y, font, static_cast<uint8_t>(box.ink), (box.right - L + 1) / w, psz, true);
    box.left = static_cast<int16_t>(L + i * w);
    box.right = static_cast<int16_t>(L + j * w - 1);
    box.top = static_cast<int16_t>(y);
    box.bottom = static_cast<int16_t>(y + h - 1);
    if (bDraw)
    {
        // DrawItemFrame shrinks the box by the border again, so growing it first puts the frame
        // around the field. The box comes out the same whether or not bDraw is set.
        OutsetItemBox(box);
        DrawItemFrame(s, box);
    }
    return 1;
}

// Lines are separated by '\r'. A trailing '\r' counts as one more, empty line, which shifts the
// vertical placement in DrawTextInBox although nothing is drawn for it. Null and empty texts have
// 0 lines.
int32_t CountTextLines(const char* psz)
{
    if (!psz || !*psz)
        return 0;
    int32_t c = 1;
    for (const char* p = psz; *p; ++p)
        c += *p == '\r';
    return c;
}

// Returns how far to advance in psz, the '\r' included: "ab\rcd" gives 3. Characters past 255 are
// dropped from buf but still counted, so the next call starts on the following line. The buffer
// needs 256 bytes.
int32_t CopyTextLine(const char* psz, char* buf)
{
    int32_t i = 0, c = 0;
    for (; psz[i] && psz[i] != '\r'; ++i)
        if (c < 255)
            buf[c++] = psz[i];
    buf[c] = 0;
    if (psz[i] == '\r')
        ++i;
    return i;
}

// Horizontal bits 0x100000 and 0x300000 mean left, 0x200000 right and 0 centre; vertical bits
// 0x400000 mean top, 0x800000 bottom, the rest centre. In a box from 0 to 99 an item 20 wide
// starts at 80 when right aligned and at 40 when centred. An item larger than the box can start
// outside it.
void AlignInBox(const ItemBox& box, int32_t cx, int32_t cy, int32_t& x, int32_t& y)
{
    uint32_t uH = box.uFlags & BoxFlag::kHorizontal, uV = box.uFlags & BoxFlag::kVertical;
    int32_t L = box.left, T = box.top, R = box.right, B = box.bottom;
    if (uH == 0x100000 || uH == 0x300000)
        x = L;
    else if (uH == 0x200000)
        x = R - cx + 1;
    else
        x = L + ((R - cx - L + 1) >> 1);
    if (uV == 0x400000)
        y = T;
    else if (uV == 0x800000)
        y = B - cy + 1;
    else
        y = T + ((B - cy - T + 1) >> 1);
}

void DrawTextInBox(DialogSystem& s, const ItemBox& box, const char* psz, int16_t font)
{
    int16_t w, h;
    GetFontMetrics(s, font, w, h);
    int32_t L = box.left, T = box.top, R = box.right, B = box.bottom;
    int32_t cCols = std::min((R - L + 1) / w, 255);
    int32_t n = CountTextLines(psz);
    if (n == 0)
        return;
    uint32_t uV = box.uFlags & BoxFlag::kVertical, uH = box.uFlags & BoxFlag::kHorizontal;
    int32_t y, iGap = 1;
    if (uV == 0x400000)
        y = T;
    else if (uV == 0x800000)
        y = B - (h + 1) * n + 2;
    else if (uV == 0xC00000 && n > 1)
    {
        // Spreads the lines evenly, with equal gaps above, between and below. For A = 50, h = 8
        // and three lines the gap is (50 - 24) / 4 = 6, so they start at 6, 20 and 34 below T.
        // Lines that don't fit are dropped from the end.
        int32_t A = B - T + 1;
        if (A < n * h)
            n = std::max(A / h, 0);
        iGap = (A - h * n) / (n + 1);
        y = T + iGap;
    }
    else
        y = (T - ((h + 1) * n - 1) + 1 + B) >> 1;
    uint8_t colour = box.uFlags & ItemFlag::kDisabled ? 8 : static_cast<uint8_t>(box.ink);
    char line[256];
    const char* p = psz;
    for (int32_t i = 0; i < n && *p; ++i)
    {
        p += CopyTextLine(p, line);
        int32_t m = CountMnemonicChars(line);
        // A line too wide for the box starts at L and loses characters by alignment. With 12 shown
        // and 8 columns, right alignment skips the first 4, centring skips 2, and left alignment
        // is only cut at the end by cCols.
        int32_t x, cSkip = 0;
        if (uH == 0x100000)
            x = L;
        else if (uH == 0x200000)
        {
            if (m > cCols)
                x = L, cSkip = m - cCols;
            else
                x = R - w * m + 1;
        }
        else if (m > cCols)
            x = L, cSkip = (m - cCols) / 2;
        else
            x = ((L - m * w + R) >> 1) + 1;
        // Skipping shown characters skips their mnemonic marks with them.
        const char* pStart = line;
        for (int32_t k = 0; k < cSkip && *pStart; ++pStart)
        {
            if (*pStart == '&' && pStart[1] != '&')
                continue;
            if (*pStart == '&')
                ++pStart;
            ++k;
        }
        DrawMnemonicText(s, x, y, font, colour, cCols, pStart, true);
        y += h + iGap;
    }
}

// Draws only the text up to the first '\r' and shows ampersands as they are.
void DrawTextLineInBox(DialogSystem& s, ItemBox& box, const char* psz, int16_t font)
{
    if (!psz)
        return;
    int32_t cch = 0;
    while (psz[cch] && psz[cch] != '\r')
        ++cch;
    if (cch == 0)
        return;
    int16_t w, h;
    GetFontMetrics(s, font, w, h);
    int32_t cCols = (box.right - box.left + 1) / w;
    // Text that fills or exceeds a left-aligned box is right aligned instead, so its end stays
    // visible. The assignment replaces all flags, which also centres the line vertically, and the
    // caller's box keeps the change.
    if (cch >= cCols && (box.uFlags & BoxFlag::kHorizontal) == 0x100000)
        box.uFlags = 0x200000;
    int32_t x, y;
    AlignInBox(box, cch * w, h, x, y);
    int32_t cSkip = 0;
    if (x < box.left)
    {
        // Rounds up to whole characters so the first one drawn starts inside the box. With left =
        // 10, x = -3 and w = 6 it skips 3, and x becomes 15.
        cSkip = (box.left - x - 1) / w + 1;
        x += cSkip * w;
    }
    int32_t c = std::min(cch - cSkip, cCols);
    if (c > 0 && s.pSurface)
        s.pSurface->Text(x, y, static_cast<uint8_t>(box.ink), static_cast<uint8_t>(box.paper), font,
                         psz + cSkip, c);
}

// The type of field n decides what appears: a string is drawn as text in the font from field 10,
// an integer is taken as a sprite number. Other types draw nothing.
void DrawItemCaption(DialogSystem& s, const ItemBox& box, const ResourceBlock& block, uint32_t item,
                     int32_t n)
{
    uint32_t u = 0;
    const char* psz = nullptr;
    int16_t iType = s.ResolveItemField(block, item, n, u, &psz);
    if (iType == ValueType::kString)
        DrawTextInBox(s, box, psz, static_cast<int16_t>(s.GetItemField(block, item, 10)));
    else if (iType == ValueType::kInteger)
    {
        ItemBox copy = box;
        DrawSpriteInBox(s, copy, static_cast<int32_t>(u));
    }
}

namespace
{
int16_t StepOfHeight(int32_t h)
{
    if (h <= 6)
        return 0;
    if (h <= 8)
        return 1;
    if (h <= 10)
        return 2;
    if (h <= 12)
        return 3;
    if (h <= 14)
        return 4;
    return 5;
}
} // namespace

// Pointer numbers run downwards with font height, from -41 for up to 6 pixels to -46 above 14; a
// font 8 high gives -42. CaretPointerForFont uses the same steps from -62.
int16_t TextPointerForFont(DialogSystem& s, int16_t font)
{
    int16_t w, h;
    GetFontMetrics(s, font, w, h);
    return static_cast<int16_t>(-41 - StepOfHeight(h));
}

int16_t CaretPointerForFont(DialogSystem& s, int16_t font)
{
    int16_t w, h;
    GetFontMetrics(s, font, w, h);
    return static_cast<int16_t>(-62 - StepOfHeight(h));
}

// Images -------------------------------------------------------------------------------------------------

SpriteImage* GetSpriteSize(DialogSystem& s, int32_t n, int16_t& cx, int16_t& cy)
{
    std::vector<SpriteImage>& table = n < 0 ? s.systemSprites : s.userSprites;
    // Widened before negating, because the lowest int32_t has no positive counterpart.
    int64_t i = n < 0 ? -int64_t{n} : n;
    if (n == 0 || i >= static_cast<int64_t>(table.size()))
        return nullptr;
    SpriteImage& image = table[static_cast<size_t>(i)];
    cx = image.cx;
    cy = image.cy;
    return &image;
}

void DrawSpriteInBox(DialogSystem& s, ItemBox& box, int32_t n)
{
    // All four alignment bits together mean fit to the box instead of a position.
    if ((box.uFlags & 0xF00000) == 0xF00000)
    {
        DrawSpriteScaled(s, n, box.left, box.top, box.right, box.bottom);
        return;
    }
    int16_t cx = 0, cy = 0;
    SpriteImage* pImage = GetSpriteSize(s, n, cx, cy);
    if (!pImage || cx <= 0 || cy <= 0 || pImage->ab.size() < static_cast<size_t>(cx) * cy || !s.pSurface)
        return;
    int32_t x, y;
    AlignInBox(box, cx, cy, x, y);
    s.pSurface->Image(x + pImage->xOffset, y + pImage->yOffset, cx, cy, pImage->ab.data());
}

void DrawSpriteScaled(DialogSystem& s, int32_t n, int32_t L, int32_t T, int32_t R, int32_t B)
{
    int16_t w = 0, h = 0;
    SpriteImage* pImage = GetSpriteSize(s, n, w, h);
    if (!pImage || w <= 0 || h <= 0 || w > 640 || h > 480 || pImage->ab.size() < static_cast<size_t>(w) * h)
        return;
    int64_t W = int64_t{R} - L + 1, H = int64_t{B} - T + 1;
    if (W <= 0 || H <= 0)
        return;
    // Width over height in 16.16 fixed point. A 32 by 16 sprite gives 131072; in a 100 by 100 box
    // the height becomes 50 and T moves down 25, so the proportions hold and the sprite is
    // centred.
    int64_t g = int64_t{w} * 65536 / h;
    int64_t W2 = W, H2 = H;
    if (W * 65536 / H < g)
    {
        H2 = W * 65536 / g;
        T += static_cast<int32_t>((H - H2) / 2);
    }
    else
    {
        W2 = (g * H) >> 16;
        L += static_cast<int32_t>((W - W2) / 2);
    }
    int64_t rowStart = T;
    for (int32_t i = 0; i < h; ++i)
    {
        // Each source row ends where the next begins, so enlarged pixels neither overlap nor leave
        // gaps. When shrinking, rows of no height are skipped: 4 rows onto 2 draws only the second
        // and fourth. Columns work the same way.
        int64_t r = T + H2 * (i + 1) / h;
        if (r == rowStart)
            continue;
        int64_t t = L;
        for (int32_t j = 0; j < w; ++j)
        {
            int64_t u = L + W2 * (j + 1) / w;
            uint8_t pixel = pImage->ab[static_cast<size_t>(i) * w + j];
            if (u != t && pixel)
                FillRectCode(s, static_cast<int32_t>(t), static_cast<int32_t>(rowStart),
                             static_cast<int32_t>(u - 1), static_cast<int32_t>(r - 1), pixel, 7);
            t = u;
        }
        rowStart = r;
    }
}

void LoadSystemSprites(DialogSystem& s)
{
    int32_t iHighest = 0;
    for (const SystemSprite& sprite : SystemSprites())
        iHighest = std::max(iHighest, sprite.iNumber);
    // One slot more than the highest number, so a sprite's number is its index. Numbers without a
    // sprite keep an empty image.
    s.systemSprites.assign(static_cast<size_t>(iHighest) + 1, SpriteImage{});
    for (const SystemSprite& sprite : SystemSprites())
    {
        SpriteImage& image = s.systemSprites[static_cast<size_t>(sprite.iNumber)];
        image.cx = static_cast<int16_t>(sprite.cx);
        image.cy = static_cast<int16_t>(sprite.cy);
        // One character per pixel: '.' is 0, digits are their own value and letters go on from 'a'
        // as 10, so 'c' is 12.
        for (const char* p = sprite.pszPixels; *p; ++p)
            image.ab.push_back(*p == '.' ? 0 : static_cast<uint8_t>(*p <= '9' ? *p - '0' : *p - 'a' + 10));
    }
}

// Bars ---------------------------------------------------------------------------------------------------

void DrawVerticalArrows(DialogSystem& s, ItemBox& box)
{
    uint32_t uSaved = box.uFlags;
    box.uFlags = (uSaved & ~0xF00000u) | 0x600000u;
    DrawSpriteInBox(s, box, s.TestItemStateFlags(0x20000) ? -55 : -56);
    box.uFlags = (uSaved & ~0xF00000u) | 0xA00000u;
    DrawSpriteInBox(s, box, s.TestItemStateFlags(0x40000) ? -49 : -50);
    box.uFlags = uSaved;
}

void DrawHorizontalArrows(DialogSystem& s, ItemBox& box)
{
    uint32_t uSaved = box.uFlags;
    box.uFlags = (uSaved & ~0xF00000u) | 0x900000u;
    DrawSpriteInBox(s, box, s.TestItemStateFlags(0x100000) ? -51 : -52);
    box.uFlags = (uSaved & ~0xF00000u) | 0xA00000u;
    DrawSpriteInBox(s, box, s.TestItemStateFlags(0x200000) ? -53 : -54);
    box.uFlags = uSaved;
}

namespace
{
void DrawTrackFrame(DialogSystem& s, const ItemBox& box)
{
    int32_t L = box.left, T = box.top, R = box.right, B = box.bottom;
    FillRectCode(s, L, T, R, T, SystemColour(7));
    FillRectCode(s, L, B, R, B, SystemColour(7));
    FillRectCode(s, L, T + 1, L, B - 1, SystemColour(7));
    FillRectCode(s, R, T + 1, R, B - 1, SystemColour(7));
    FillRectCode(s, L + 1, T + 1, R - 1, B - 1, box.paper);
}

// The thumb's face uses the track's ink as its paper. DrawItemFrame shrinks the local box, so the
// track's own edges are unaffected.
void DrawThumb(DialogSystem& s, const ItemBox& track, int32_t l, int32_t t, int32_t r, int32_t b)
{
    ItemBox thumb;
    thumb.left = static_cast<int16_t>(l);
    thumb.top = static_cast<int16_t>(t);
    thumb.right = static_cast<int16_t>(r);
    thumb.bottom = static_cast<int16_t>(b);
    thumb.paper = track.ink;
    thumb.uFlags = 0x1000;
    DrawItemFrame(s, thumb);
}
} // namespace

// a and b are offsets from the top edge, in either order. A thumb reaching past the end slides
// back with its length kept: for a height of 99, 90 to 109 becomes 80 to 99. If it would start at
// or below the bottom edge, not even the track is drawn.
void DrawVerticalTrack(DialogSystem& s, const ItemBox& box, int32_t a, int32_t b)
{
    if (a > b)
        std::swap(a, b);
    a = std::max(a, 0);
    int32_t iHeight = box.bottom - box.top;
    if (b > iHeight)
    {
        a = std::max(a - (b - iHeight), 0);
        b = iHeight;
    }
    int32_t iTop = box.top + a, iBottom = std::min(box.top + b, int32_t{box.bottom});
    if (iTop >= box.bottom)
        return;
    DrawTrackFrame(s, box);
    DrawThumb(s, box, box.left, iTop, box.right, iBottom);
}

void DrawHorizontalTrack(DialogSystem& s, const ItemBox& box, int32_t a, int32_t b)
{
    if (a > b)
        std::swap(a, b);
    a = std::max(a, 0);
    // Here a thumb that passes the right edge is cut off there, not slid back as in the vertical
    // track.
    int32_t iLeft = box.left + a, iRight = std::min(box.left + b, int32_t{box.right});
    if (iLeft >= box.right)
        return;
    DrawTrackFrame(s, box);
    DrawThumb(s, box, iLeft, box.top, iRight, box.bottom);
}

} // namespace Quillomere

namespace Quillomere
{

namespace
{
// hi may be below lo, which reverses the direction of the slider. When bEmpty is set, the range or
// step can't be divided by, and users must test it before doing so.
struct SliderValues
{
    double v, lo, hi, k;
    int32_t m0;
    bool bEmpty;
};

SliderValues ReadSlider(DialogSystem& s, const ItemMessage& msg)
{
    const ResourceBlock& b = *msg.pBlock;
    SliderValues sv{s.GetItemFieldFloat(b, msg.item, 11), s.GetItemFieldFloat(b, msg.item, 12),
                    s.GetItemFieldFloat(b, msg.item, 13), s.GetItemFieldFloat(b, msg.item, 15),
                    s.GetItemField(b, msg.item, 16),      false};
    double rStep = s.GetItemFieldFloat(b, msg.item, 14);
    sv.bEmpty = !(sv.hi != sv.lo) || !std::isfinite(sv.hi - sv.lo) || !std::isfinite(sv.v) ||
                !std::isfinite(sv.k) || rStep == 0 || !std::isfinite(rStep);
    return sv;
}

// A real offset truncated toward zero and held inside [lo, hi].
int32_t PixelOffset(double r, int32_t lo, int32_t hi)
{
    // Only NaN differs from itself. It has to be caught before the cast, while infinities are
    // handled by the clamp.
    if (!(r == r))
        return lo;
    return static_cast<int32_t>(std::clamp(std::trunc(r), static_cast<double>(lo), static_cast<double>(hi)));
}
} // namespace

void DrawSlider(DialogSystem& s, const ItemMessage& msg, int32_t iType)
{
    ItemBox box = BoxOfMessage(s, msg);
    if (box.uFlags & ItemFlag::kHidden)
        return;
    SliderValues sv = ReadSlider(s, msg);
    // A drawn border leaves one clear pixel inside it; growing the box by one lets the track use
    // that pixel too.
    if (DrawItemFrame(s, box))
        MoveEdges(box, -1);
    bool bHorizontal = iType == 12;
    int32_t E = bHorizontal ? box.right - box.left + 1 : box.bottom - box.top + 1;
    if (E <= 0)
        return;
    // Thumb length m and offset C, in pixels. For E = 100, a range of 0 to 200, k = 50 and v =
    // 100, m is 25 and C is 75 * 100 / 200 = 37, so the thumb covers 37 to 61. An empty slider
    // gets a thumb as long as the track.
    int32_t m = sv.bEmpty ? E : PixelOffset(std::fabs(sv.k * E / (sv.hi - sv.lo)), 0, E);
    m = std::clamp(std::max(m, sv.m0), 0, E);
    double v = std::clamp(sv.v, std::min(sv.lo, sv.hi), std::max(sv.lo, sv.hi));
    // The value the bar grows from: zero, or the lower end of the range when that is above zero.
    // From -50 to 50 with E = 100 it sits at 50.
    double z = sv.hi <= sv.lo ? (sv.hi > 0 ? sv.hi : 0) : (sv.lo > 0 ? sv.lo : 0);
    int32_t iRun = box.uFlags & 0x1000000 ? 7 : 6;
    ItemBox track = box;
    track.uFlags = (box.uFlags & ~(BoxFlag::kSunken | 0x800u)) | 0x1000u;
    track.ink = s.ResolveColour(SystemColour(35));
    int32_t C = sv.bEmpty ? 0 : PixelOffset((E - m) * (v - sv.lo) / (sv.hi - sv.lo), 0, E);
    int32_t L = box.left, T = box.top, R = box.right, B = box.bottom;
    if (bHorizontal)
    {
        int32_t D = C + m - 1;
        DrawHorizontalTrack(s, track, C, D);
        if (sv.bEmpty)
            return;
        // Kept off the track's outer pixels. The bar fills the space between this point and the
        // nearer end of the thumb, and must follow the track, which repaints the whole interior.
        int32_t F = PixelOffset((z - sv.lo) * E / (sv.hi - sv.lo), 1, std::max(E - 1, 1));
        if (F < C)
            FillRectCode(s, L + F, T + 1, L + C - 1, B - 1, box.ink, iRun);
        else if (F > D)
            FillRectCode(s, L + D + 1, T + 1, L + F, B - 1, box.ink, iRun);
    }
    else
    {
        // Vertical sliders grow upwards, so offsets are turned round: C = 37 and m = 25 in 100
        // pixels put the thumb at 38 to 62 from the top.
        int32_t G = E - C - m, I = E - C - 1;
        DrawVerticalTrack(s, track, G, I);
        if (sv.bEmpty)
            return;
        int32_t Z = E - PixelOffset((z - sv.lo) * E / (sv.hi - sv.lo), 0, E);
        Z = std::clamp(Z, 1, std::max(E - 1, 1));
        if (Z < G)
            FillRectCode(s, L + 1, T + Z, R - 1, T + G - 1, box.ink, iRun);
        else if (Z > I)
            FillRectCode(s, L + 1, T + I + 1, R - 1, T + Z, box.ink, iRun);
    }
}

// iStart, iEnd and p are positions along the slider's axis. Returns 5 when a new value was stored
// in field 11, otherwise 0, even if a drag began or ended.
int32_t SliderInput(DialogSystem& s, const ItemMessage& msg, int32_t iStart, int32_t iEnd, int32_t p,
                    int32_t iType)
{
    if (!msg.pEvent)
        return 0;
    SliderValues sv = ReadSlider(s, msg);
    if (sv.bEmpty)
        return 0;
    const ResourceBlock& b = *msg.pBlock;
    const DialogEvent& e = *msg.pEvent;
    uint32_t uFlags = static_cast<uint32_t>(s.GetItemField(b, msg.item, 5));
    double rStep = std::fabs(s.GetItemFieldFloat(b, msg.item, 14));
    double rPage = std::fabs(s.GetItemFieldFloat(b, msg.item, 17));
    if (rPage == 0 || !std::isfinite(rPage))
        rPage = rStep;
    bool bVertical = iType == 13;
    double n = static_cast<double>(iEnd) - iStart;
    double m = std::max(std::fabs(n * sv.k / (sv.hi - sv.lo)), static_cast<double>(sv.m0));
    double usable = n - m;
    // The middle of the thumb, measured from iStart, or back from iEnd when vertical.
    double c = bVertical ? iEnd - ((sv.v - sv.lo) * usable / (sv.hi - sv.lo) + m / 2)
                         : iStart + (sv.v - sv.lo) * usable / (sv.hi - sv.lo) + m / 2;
    bool bDragging = s.TestItemStateFlags(0x10000);
    double rNew = sv.v;
    bool bRedraw = false;
    if ((e.uKind == 8 || e.uKind == 32) && (e.iButtons & 1) && !bDragging)
    {
        double delta = 0;
        // Outside the thumb both event kinds move the value by one page towards p. Inside it, only
        // kind 8 starts a drag, which then lasts across calls in the item state bit 0x10000.
        if (p > c + m / 2)
            delta = bVertical ? -rPage : rPage;
        else if (p < c - m / 2)
            delta = bVertical ? rPage : -rPage;
        else if (e.uKind == 8)
        {
            s.SetItemStateFlags(0x10000);
            s.bPointerCapture = true;
            bDragging = true;
        }
        // In a reversed range the value has to fall for the thumb to move towards the high end, so
        // the sign flips.
        rNew = sv.hi <= sv.lo ? sv.v - delta : sv.v + delta;
    }
    else if (e.uKind == 16 && bDragging)
    {
        s.ClearItemStateFlags(0x10000);
        s.bPointerCapture = false;
        bDragging = false;
        if ((uFlags & 0x440) == 0x40)
            s.RequestDialogEnd();
        bRedraw = true;
    }
    else if (e.uKind == 256 && (e.iButtons & 1) && bDragging)
    {
        // Centres the thumb on p, then cuts the value to whole steps counted from lo. With a range
        // of 0 to 200, usable = 75, a step of 10 and an offset of 30, 200 * 30 / 76 is about 78.9,
        // which gives 70.
        double offset = bVertical ? iEnd - m / 2 - p : p - m / 2 - iStart;
        rNew = sv.lo + rStep * std::trunc((sv.hi - sv.lo) * (offset / (usable + 1)) / rStep);
    }
    int32_t iResult = 0;
    if (rNew != sv.v && std::isfinite(rNew))
    {
        rNew = std::clamp(rNew, std::min(sv.lo, sv.hi), std::max(sv.lo, sv.hi));
        // Tested again because clamping can bring the value back to where it was, as when paging
        // at the end of the range. Nothing is stored then.
        if (rNew != sv.v)
        {
            s.SetItemFieldFloat(*const_cast<ResourceBlock*>(msg.pBlock), msg.item, 11,
                                static_cast<float>(rNew));
            // During a drag the request to end the dialog waits for the release branch above, so
            // the dialog doesn't end at the first movement.
            if ((uFlags & 0x440) == 0x40 && !bDragging)
                s.RequestDialogEnd();
            iResult = 5;
            bRedraw = true;
        }
    }
    if (bRedraw)
        s.RedrawCurrentItem();
    return iResult;
}

} // namespace Quillomere
