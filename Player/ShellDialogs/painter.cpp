// The shell's dialogs drawn into pictures, and points of them found again.
#include "ShellDialogs/painter.h"

#include "Engine/font.h"

#include <algorithm>
#include <string_view>

namespace Quillomere
{

namespace
{

constexpr SvxRGBA kWhite{255, 255, 255, 255};
constexpr SvxRGBA kBlack{0, 0, 0, 255};
constexpr SvxRGBA kShadow{128, 128, 128, 255};
constexpr SvxRGBA kHighlight{0, 0, 128, 255};
constexpr SvxRGBA kGrayText{128, 128, 128, 255};

// The host's colour holds red in its lowest byte: 0x00C08040 becomes red 64, green 128, blue 192.
// The top byte is dropped and the result is made opaque.
SvxRGBA FaceOf(CvxControlHost& host)
{
    const uint32_t u = host.ButtonFaceColour();
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), 255};
}

// Drawing into the picture, every call clipped to the picture and to the clip rectangle.
class CvxPainter
{
public:
    // Keeps a reference, so the canvas must outlive the painter. Drawing starts clipped to the
    // whole picture.
    explicit CvxPainter(CvxCanvas& canvas) : m_canvas(canvas), m_rcClip(canvas.Bounds()) {}

    // Replaces the former clip and does not narrow it, so a caller wanting an inner area passes
    // the full inner rectangle. Cutting it to the canvas here is what lets Fill and Pixel index
    // the picture without checks of their own.
    void Clip(const SvxRect& rc) { m_rcClip = Intersect(rc, m_canvas.Bounds()); }
    void NoClip() { m_rcClip = m_canvas.Bounds(); }
    const SvxRect& ClipRect() const { return m_rcClip; }

    void Fill(const SvxRect& rc, SvxRGBA c)
    {
        const SvxRect r = Intersect(rc, m_rcClip);
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::fill_n(m_canvas.Row(y).begin() + r.left, r.Width(), c);
    }
    void Pixel(int32_t x, int32_t y, SvxRGBA c)
    {
        if (m_rcClip.Contains({x, y}))
            m_canvas.At(x, y) = c;
    }
    // Light on the top and left, dark on the bottom and right (the other way round when sunken).
    void Bevel(const SvxRect& rc, bool fSunken)
    {
        // The edge is two pixels thick, which is why the edit and list cases inset their contents
        // by 2. The dark lines are drawn after the light ones and so own the top right and bottom
        // left corners.
        const SvxRGBA light = fSunken ? kShadow : kWhite;
        const SvxRGBA dark = fSunken ? kWhite : kBlack;
        Fill({rc.left, rc.top, rc.right, rc.top + 1}, light);
        Fill({rc.left, rc.top, rc.left + 1, rc.bottom}, light);
        Fill({rc.left, rc.bottom - 1, rc.right, rc.bottom}, dark);
        Fill({rc.right - 1, rc.top, rc.right, rc.bottom}, dark);
        const SvxRect inner{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
        if (fSunken)
        {
            Fill({inner.left, inner.top, inner.right, inner.top + 1}, kBlack);
            Fill({inner.left, inner.top, inner.left + 1, inner.bottom}, kBlack);
        }
        else
        {
            Fill({inner.left, inner.bottom - 1, inner.right, inner.bottom}, kShadow);
            Fill({inner.right - 1, inner.top, inner.right, inner.bottom}, kShadow);
        }
    }
    void Frame(const SvxRect& rc, SvxRGBA c)
    {
        Fill({rc.left, rc.top, rc.right, rc.top + 1}, c);
        Fill({rc.left, rc.bottom - 1, rc.right, rc.bottom}, c);
        Fill({rc.left, rc.top, rc.left + 1, rc.bottom}, c);
        Fill({rc.right - 1, rc.top, rc.right, rc.bottom}, c);
    }
    // One line of text from the point, a mnemonic's letter ("&x") underlined and "&&" shown as "&"; the
    // width taken.
    int32_t Text(int32_t x, int32_t y, std::string_view str, SvxRGBA c, bool fMnemonics)
    {
        const int32_t x0 = x;
        for (size_t i = 0; i < str.size(); ++i)
        {
            bool fUnderline = false;
            // An ampersand at the very end has no letter to mark and is drawn as itself. "&No"
            // draws two cells with the N underlined; "A&&B" draws three with no underline.
            if (fMnemonics && str[i] == '&' && i + 1 < str.size())
            {
                ++i;
                fUnderline = str[i] != '&';
            }
            // The cast keeps characters above 127 from becoming negative glyph numbers. In each
            // row of the glyph, bit 0x10 is the leftmost column.
            const uint8_t* pRows = FontGlyph(uint8_t(str[i]));
            for (int32_t row = 0; row < kFontGlyphHeight; ++row)
                for (int32_t col = 0; col < kFontGlyphWidth; ++col)
                    if (pRows[row] & (0x10 >> col))
                        Pixel(x + col, y + row, c);
            if (fUnderline)
                Fill({x, y + kFontGlyphHeight, x + kFontGlyphWidth, y + kFontGlyphHeight + 1}, c);
            x += kTextCellWidth;
        }
        return x - x0;
    }

private:
    CvxCanvas& m_canvas;
    SvxRect m_rcClip;
};

// Must skip ampersands just as CvxPainter::Text does, or centred captions and tab widths would no
// longer fit what is drawn. "&Yes" counts as three cells.
int32_t TextWidth(std::string_view str, bool fMnemonics)
{
    int32_t c = 0;
    for (size_t i = 0; i < str.size(); ++i, ++c)
        if (fMnemonics && str[i] == '&' && i + 1 < str.size())
            ++i;
    return c * kTextCellWidth;
}

// The lines of a text broken at CR LF, LF or CR.
std::vector<std::string_view> LinesOf(std::string_view str)
{
    // The pieces are views into str, so its storage must outlive them. There is at least one line:
    // empty text gives one empty line, and a final break adds an empty last one, where an edit box
    // can show its caret.
    std::vector<std::string_view> a;
    size_t iStart = 0;
    for (size_t i = 0; i < str.size(); ++i)
    {
        if (str[i] != '\r' && str[i] != '\n')
            continue;
        a.push_back(str.substr(iStart, i - iStart));
        if (str[i] == '\r' && i + 1 < str.size() && str[i + 1] == '\n')
            ++i;
        iStart = i + 1;
    }
    a.push_back(str.substr(iStart));
    return a;
}

bool IsShown(const CvxWindow& window)
{
    return window.IsShown();
}

// rc is in picture coordinates. Each case leaves by break so that the clip is lifted at the end; a
// return inside the switch would leave this control's clip in force for what is drawn next.
void PaintControl(CvxPainter& p, CvxDialogControl& control, const SvxRect& rc, bool fFocus, SvxRGBA face)
{
    const SvxRGBA ink = control.IsEnabled() ? kBlack : kGrayText;
    p.Clip(rc);
    switch (control.Kind())
    {
    case EvxControlKind::Static:
    {
        int32_t y = rc.top;
        for (std::string_view line : LinesOf(control.Text()))
        {
            p.Text(rc.left, y, line, ink, true);
            y += kTextLineHeight;
        }
        break;
    }
    case EvxControlKind::Button:
    {
        p.Fill(rc, face);
        SvxRect rcBevel = rc;
        // The extra black frame goes by the id IDOK alone, and the bevel moves in one pixel to
        // make room for it.
        if (control.Id() == IDOK)
        {
            p.Frame(rc, kBlack);
            rcBevel = {rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
        }
        p.Bevel(rcBevel, false);
        const int32_t cx = TextWidth(control.Text(), true);
        // A caption wider than the button gets a start left of its edge; the clip then trims both
        // ends.
        const int32_t x = rc.left + (rc.Width() - cx) / 2;
        const int32_t y = rc.top + (rc.Height() - kFontGlyphHeight) / 2;
        // The white copy, one pixel down and right, has to come first so that the grey text lies
        // over it and looks engraved.
        if (!control.IsEnabled())
            p.Text(x + 1, y + 1, control.Text(), kWhite, true);
        p.Text(x, y, control.Text(), ink, true);
        // Dots on every second pixel, three in from the edges. Since bottom is exclusive, bottom -
        // 4 mirrors top + 3.
        if (fFocus)
            for (int32_t i = rc.left + 3; i < rc.right - 3; i += 2)
            {
                p.Pixel(i, rc.top + 3, kBlack);
                p.Pixel(i, rc.bottom - 4, kBlack);
            }
        break;
    }
    case EvxControlKind::CheckBox:
    {
        constexpr int32_t kBox = 11;
        const int32_t yBox = rc.top + (rc.Height() - kBox) / 2;
        const SvxRect rcBox{rc.left, yBox, rc.left + kBox, yBox + kBox};
        p.Fill(rcBox, control.IsEnabled() ? kWhite : face);
        p.Bevel(rcBox, true);
        if (control.IsChecked())
            for (int32_t i = 0; i < 5; ++i)
            {
                // A tick: down to the right for two pixels, then up.
                const int32_t x = rcBox.left + 3 + i;
                // For i from 0 to 4 the offsets from the box's top are 5, 6, 6, 5 and 4, in
                // columns 3 to 7. Each column is two pixels high, so the mark stays inside the
                // 11-pixel box and its bevel.
                const int32_t y = i < 2 ? rcBox.top + 5 + i : rcBox.top + 7 - (i - 1);
                p.Fill({x, y, x + 1, y + 2}, ink);
            }
        p.Text(rc.left + kBox + 4, rc.top + (rc.Height() - kFontGlyphHeight) / 2, control.Text(), ink, true);
        break;
    }
    case EvxControlKind::Edit:
    {
        p.Fill(rc, control.IsEnabled() ? kWhite : face);
        p.Bevel(rc, true);
        // Narrowed to the inside of the bevel, so long lines and the caret cannot paint over the
        // edge.
        p.Clip({rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2});
        int32_t y = rc.top + kEditTextInset;
        size_t iLineStart = 0;
        const std::string& str = control.Text();
        // The caret is held to the text's length, so a position past the end shows after the last
        // character.
        const size_t iCaret = std::min(control.Caret(), str.size());
        for (std::string_view line : LinesOf(str))
        {
            p.Text(rc.left + kEditTextInset, y, line, ink, false);
            const size_t iLineEnd = iLineStart + line.size();
            // Both ends are inclusive, so a caret at a line's end shows on that line. In "ab" CR
            // LF "cd" the lines cover offsets 0 to 2 and 4 to 6.
            if (fFocus && iCaret >= iLineStart && iCaret <= iLineEnd)
            {
                const int32_t x =
                    rc.left + kEditTextInset + int32_t(iCaret - iLineStart) * kTextCellWidth - 1;
                p.Fill({x, y - 1, x + 1, y + kFontGlyphHeight + 1}, kBlack);
            }
            // The line is a view into str, so the pointer difference is its end offset. The
            // skipping below has to match LinesOf: in "ab" CR LF "cd" the first line ends at 2 and
            // the next starts at 4. A mismatch would put the caret in the wrong column.
            iLineStart = size_t(line.data() + line.size() - str.data());
            // Past the line's end: CR LF, LF or CR.
            if (iLineStart < str.size() && str[iLineStart] == '\r')
                ++iLineStart;
            if (iLineStart < str.size() && str[iLineStart] == '\n')
                ++iLineStart;
            y += kTextLineHeight;
        }
        break;
    }
    case EvxControlKind::ListBox:
    {
        p.Fill(rc, kWhite);
        p.Bevel(rc, true);
        const SvxRect rcInner{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
        p.Clip(rcInner);
        const auto& lines = control.Lines();
        int32_t y = rcInner.top;
        // The loop stops at the first line that would start below the inside; one that only partly
        // fits is drawn and clipped. The highlight follows each line's fSelected, while the scroll
        // position follows the current line.
        for (size_t i = size_t(FirstShownLine(control)); i < lines.size() && y < rcInner.bottom; ++i)
        {
            const SvxRect rcLine{rcInner.left, y, rcInner.right, y + kListLineHeight};
            if (lines[i].fSelected)
                p.Fill(rcLine, kHighlight);
            p.Text(rcLine.left + 2, y + 1, lines[i].strText, lines[i].fSelected ? kWhite : ink, false);
            y += kListLineHeight;
        }
        break;
    }
    case EvxControlKind::ComboBox:
    {
        // The field and its drop button; a combo box shows its current line (or its text when it has none).
        const int32_t cyField = std::min(rc.Height(), kListLineHeight + 6);
        // Only the top strip is painted, though the control may be far taller: the property viewer
        // adds ListExtra to its height for the list.
        const SvxRect rcField{rc.left, rc.top, rc.right, rc.top + cyField};
        p.Fill(rcField, control.IsEnabled() ? kWhite : face);
        p.Bevel(rcField, true);
        // A square with sides of cyField - 4, set inside the field's two-pixel bevel.
        const SvxRect rcButton{rc.right - 2 - (cyField - 4), rc.top + 2, rc.right - 2, rc.top + cyField - 2};
        p.Fill(rcButton, face);
        p.Bevel(rcButton, false);
        const int32_t xArrow = rcButton.left + rcButton.Width() / 2;
        const int32_t yArrow = rcButton.top + rcButton.Height() / 2 - 1;
        // Three rows, 5, 3 and 1 pixels wide, make an arrow pointing down.
        for (int32_t i = 0; i < 3; ++i)
            p.Fill({xArrow - 2 + i, yArrow + i, xArrow + 3 - i, yArrow + i + 1}, ink);
        // A current index of 0 or more must lie within Lines, as it is used there unchecked.
        const int32_t iCurrent = control.Current();
        const std::string_view str = iCurrent >= 0
                                         ? std::string_view(control.Lines()[size_t(iCurrent)].strText)
                                         : std::string_view(control.Text());
        p.Clip({rcField.left + 2, rcField.top + 2, rcButton.left, rcField.bottom - 2});
        p.Text(rcField.left + 3, rcField.top + (cyField - kFontGlyphHeight) / 2, str, ink, false);
        break;
    }
    case EvxControlKind::Slider:
    {
        const int32_t yTrack = rc.top + rc.Height() / 2;
        const SvxRect rcTrack{rc.left + kSliderTrackInset, yTrack - 2, rc.right - kSliderTrackInset,
                              yTrack + 2};
        p.Bevel(rcTrack, true);
        // At least 1, so an empty range does not divide by zero. The product below is formed in 64
        // bits to avoid overflow. With range 0 to 100 and a track 101 wide, position 25 lands 25
        // pixels in and 100 on the last pixel.
        const int32_t iSpan = std::max(1, control.RangeMax() - control.RangeMin());
        const int32_t x = rcTrack.left + int32_t(int64_t(control.Pos() - control.RangeMin()) *
                                                 (rcTrack.Width() - 1) / iSpan);
        // Nine pixels wide, four on each side of x.
        const SvxRect rcThumb{x - 4, rc.top + 1, x + 5, rc.bottom - 1};
        p.Fill(rcThumb, face);
        p.Bevel(rcThumb, false);
        break;
    }
    }
    p.NoClip();
}

// The controls of a dialog or page and of the panels inside it, in creation order.
void PaintChildren(CvxPainter& p, CvxWindow& window, uint16_t wFocus, SvxRGBA face)
{
    // A hidden child hides its whole subtree here. Later children paint over earlier ones, and
    // FindControl walks the other way to match.
    for (CvxWindow* pChild : window.Children())
    {
        if (!IsShown(*pChild))
            continue;
        // A wFocus of 0 means that nothing has the focus, so controls whose id is 0 do not draw as
        // focused.
        if (auto* pControl = dynamic_cast<CvxDialogControl*>(pChild))
            PaintControl(p, *pControl, RectInTopLevel(*pControl), pControl->Id() == wFocus && wFocus != 0,
                         face);
        else
            PaintChildren(p, *pChild, wFocus, face);
    }
}

// The sheet's buttons, right to left from its right edge: OK, Cancel, then Apply and Help when it has them.
struct SvxSheetButton
{
    // What a click on the button reports. Kind Nothing also makes PaintSheet draw the caption
    // grey.
    SvxShellHit::Kind eKind;
    const char* pszText;
};
// Painting and hit testing both take their rectangles from here, so a button is hit where it is
// drawn.
std::vector<std::pair<SvxRect, SvxSheetButton>> SheetButtons(const CPropertySheetBase& sheet)
{
    std::vector<SvxSheetButton> a{{SvxShellHit::Kind::SheetOK, "OK"},
                                  {SvxShellHit::Kind::SheetCancel, "Cancel"}};
    if (sheet.HasApplyButton())
        a.push_back({SvxShellHit::Kind::Nothing, "Apply"});
    if (sheet.HasHelpButton())
        a.push_back({SvxShellHit::Kind::Nothing, "Help"});
    const int32_t cx = sheet.ClientRect().Width();
    // Puts the last button's right edge 8 pixels inside the client, with OK leftmost. If
    // kButtonWidth were 70, two buttons in a client 400 wide would start at 400 - 8 - 152 + 6 =
    // 246 and span 246 to 316 and 322 to 392.
    int32_t x = cx - 8 - int32_t(a.size()) * (kButtonWidth + 6) + 6;
    std::vector<std::pair<SvxRect, SvxSheetButton>> aPlaced;
    for (const SvxSheetButton& button : a)
    {
        aPlaced.push_back({{x, kSheetButtonTop, x + kButtonWidth, kSheetButtonTop + kButtonHeight}, button});
        x += kButtonWidth + 6;
    }
    return aPlaced;
}

// Entry i belongs to page i, which PaintSheet and HitShellWindow rely on. The 12 extra pixels are
// 6 on each side of the caption, which is drawn at left + 6.
std::vector<SvxRect> SheetTabs(const CPropertySheetBase& sheet)
{
    std::vector<SvxRect> a;
    int32_t x = 2;
    for (const CPropertyPageWithHelp* pPage : sheet.Pages())
    {
        const int32_t cx = TextWidth(pPage->Caption(), true) + 12;
        a.push_back({x, 2, x + cx, kSheetTabHeight});
        x += cx;
    }
    return a;
}

void PaintSheet(CvxPainter& p, CPropertySheetBase& sheet, uint16_t wFocus, SvxRGBA face)
{
    const SvxRect rcClient = sheet.ClientRect();
    // The page area's raised frame, under the tabs.
    p.Bevel({0, kSheetTabHeight - 1, rcClient.right, std::min(rcClient.bottom, kSheetButtonTop - 2)}, false);
    // Drawn after the frame because the tabs' lowest row is also the frame's top row; the other
    // order would run a line across the tabs.
    const std::vector<SvxRect> aTabs = SheetTabs(sheet);
    for (size_t i = 0; i < aTabs.size(); ++i)
    {
        const bool fActive = int32_t(i) == sheet.ActiveIndex();
        SvxRect rc = aTabs[i];
        // Only the drawing drops by two pixels; a click is still tested against the full rectangle
        // from SheetTabs.
        if (!fActive)
            rc.top += 2;
        p.Fill({rc.left, rc.top, rc.right, rc.bottom + (fActive ? 1 : 0)}, face);
        p.Fill({rc.left, rc.top, rc.right, rc.top + 1}, kWhite);
        p.Fill({rc.left, rc.top, rc.left + 1, rc.bottom}, kWhite);
        p.Fill({rc.right - 1, rc.top, rc.right, rc.bottom}, kBlack);
        p.Text(rc.left + 6, rc.top + 6, sheet.Pages()[i]->Caption(), kBlack, true);
    }
    if (CPropertyPageWithHelp* pPage = sheet.ActivePage(); pPage && pPage->IsShown())
        PaintChildren(p, *pPage, wFocus, face);
    for (const auto& [rc, button] : SheetButtons(sheet))
    {
        p.Fill(rc, face);
        p.Bevel(rc, false);
        p.Text(rc.left + (rc.Width() - TextWidth(button.pszText, false)) / 2,
               rc.top + (rc.Height() - kFontGlyphHeight) / 2, button.pszText,
               button.eKind == SvxShellHit::Kind::Nothing ? kGrayText : kBlack, false);
    }
}

// The deepest shown control under the point, with the dialog or page it belongs to.
bool FindControl(CvxWindow& window, CvxWindow* pOwner, SvxPoint pt, SvxShellHit& hit)
{
    const auto children = window.Children();
    // The last made lies on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CvxWindow* pChild = *it;
        if (!IsShown(*pChild))
            continue;
        if (auto* pControl = dynamic_cast<CvxDialogControl*>(pChild))
        {
            // Uses the same rectangle as painting. Whether the control is enabled is not asked, so
            // a disabled one is reported too.
            if (RectInTopLevel(*pControl).Contains(pt))
            {
                hit.eKind = SvxShellHit::Kind::Control;
                hit.pControl = pControl;
                hit.pOwner = pOwner;
                return true;
            }
            continue;
        }
        // The owner becomes the nearest dialog or page on the way down; a plain panel passes on
        // the one it was given.
        CvxWindow* pChildOwner =
            dynamic_cast<CvxShellDialog*>(pChild) || dynamic_cast<CPropertyPageWithHelp*>(pChild) ? pChild
                                                                                                  : pOwner;
        // A panel with no control under the point does not end the search, so siblings beneath it
        // still get their turn.
        if (FindControl(*pChild, pChildOwner, pt, hit))
            return true;
    }
    return false;
}

} // namespace

// Pictures start at the top-level window's corner, so that corner is subtracted: a control at
// (108, 130) in a window at (100, 100) gives (8, 30).
SvxRect RectInTopLevel(const CvxWindow& control)
{
    const CvxWindow* pTop = &control;
    while (pTop->Parent())
        pTop = pTop->Parent();
    const SvxPoint origin = pTop->WindowRect().TopLeft();
    return control.WindowRect().Offset(-origin.x, -origin.y);
}

int32_t FirstShownLine(const CvxDialogControl& list)
{
    const int32_t cShown = std::max(1, (list.ClientRect().Height() - 4) / kListLineHeight);
    const int32_t iCurrent = list.Current();
    return std::max(0, iCurrent - cShown + 1);
}

CvxCanvas PaintShellWindow(CvxWindow& window, uint16_t wFocus)
{
    const SvxRGBA face = FaceOf(window.Host());
    const SvxRect rc = window.ClientRect();
    // An empty window still gives a picture of one pixel, and one beyond kMaxSide is cut off at
    // the right or bottom.
    CvxCanvas canvas(std::clamp(rc.Width(), 1, CvxCanvas::kMaxSide),
                     std::clamp(rc.Height(), 1, CvxCanvas::kMaxSide), face);
    CvxPainter p(canvas);
    if (auto* pSheet = dynamic_cast<CPropertySheetBase*>(&window))
        PaintSheet(p, *pSheet, wFocus, face);
    else
        PaintChildren(p, window, wFocus, face);
    return canvas;
}

// A point outside the client area returns the default hit. On a sheet the tabs and buttons are
// tested first, since they are computed rectangles and not child windows; a grey Apply or Help
// therefore ends the search with Nothing.
SvxShellHit HitShellWindow(CvxWindow& window, SvxPoint pt)
{
    SvxShellHit hit;
    if (!window.ClientRect().Contains(pt))
        return hit;
    if (auto* pSheet = dynamic_cast<CPropertySheetBase*>(&window))
    {
        const std::vector<SvxRect> aTabs = SheetTabs(*pSheet);
        for (size_t i = 0; i < aTabs.size(); ++i)
            if (aTabs[i].Contains(pt))
                return {SvxShellHit::Kind::Tab, nullptr, nullptr, int32_t(i)};
        for (const auto& [rc, button] : SheetButtons(*pSheet))
            if (rc.Contains(pt))
                return {button.eKind, nullptr, nullptr, 0};
        if (CPropertyPageWithHelp* pPage = pSheet->ActivePage(); pPage && pPage->IsShown())
            FindControl(*pPage, pPage, pt, hit);
        return hit;
    }
    FindControl(window, &window, pt, hit);
    return hit;
}

} // namespace Quillomere
