// Glyphs for every item and role, in a unit square around the item's centre (x to the right, y down),
// scaled to the item's size.
#include "Wayfinder/generator/navglyphs.h"

#include "Wayfinder/generator/sdfshapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quillomere::BitmapGen
{
namespace
{

constexpr double kPi = std::numbers::pi;

// How a picture shows its item: at rest, highlighted (a brighter glyph on a lighter ground), pressed (a dark
// glyph on a sunken ground), or faint (a disabled pad, without a mask).
enum class EvxTone
{
    Normal,
    Highlighted,
    Pressed,
    Faint,
};

struct SvxToneLevels
{
    uint8_t bGlyph;
    uint8_t bInside;  // the ground inside the item's shape
    uint8_t bOutline; // the shape's outline
};

constexpr SvxToneLevels Levels(EvxTone eTone)
{
    switch (eTone)
    {
    case EvxTone::Highlighted:
        return {128, 216, 176};
    case EvxTone::Pressed:
        return {40, 184, 150};
    case EvxTone::Faint:
        return {172, kGround, 188};
    default:
        return {64, kGround, 184};
    }
}

struct SvxLook
{
    CvxShape glyph;
    // A layered image's shadow, under the glyph.
    CvxShape shadow;
    EvxTone eTone = EvxTone::Normal;
};

// Unit coordinates to pixels.
class CvxFrame
{
public:
    CvxFrame(SvxSize size, double dCentreX)
        : m_cx(dCentreX), m_cy(size.cy / 2.0), m_s(std::max(2.0, std::min(size.cx, size.cy) / 2.0 - 3.0))
    {
    }

    SvxVec At(double u, double v) const { return {m_cx + u * m_s, m_cy + v * m_s}; }
    double Len(double d) const { return d * m_s; }
    // Stroke half-width: thick enough to read on the smallest items.
    double Stroke() const { return std::max(1.5, m_s * 0.11); }

private:
    double m_cx, m_cy, m_s;
};

void Stroke(CvxShape& shape, const CvxFrame& f, double u0, double v0, double u1, double v1)
{
    shape.AddCapsule(f.At(u0, v0), f.At(u1, v1), f.Stroke());
}

void Polyline(CvxShape& shape, const CvxFrame& f, std::initializer_list<SvxVec> aUnit)
{
    const SvxVec* pPrevious = nullptr;
    for (const SvxVec& p : aUnit)
    {
        if (pPrevious)
            Stroke(shape, f, pPrevious->x, pPrevious->y, p.x, p.y);
        pPrevious = &p;
    }
}

// An arrow from radius r0 to r1 along the angle (radians, 0 east, counter-clockwise on the screen).
void Arrow(CvxShape& shape, const CvxFrame& f, double dAngle, double r0, double r1, double dHead)
{
    const double c = std::cos(dAngle), s = -std::sin(dAngle);
    const double rBase = r1 - dHead;
    Stroke(shape, f, c * r0, s * r0, c * rBase, s * rBase);
    const double px = -s * dHead * 0.75, py = c * dHead * 0.75;
    shape.AddTriangle(f.At(c * r1, s * r1), f.At(c * rBase + px, s * rBase + py),
                      f.At(c * rBase - px, s * rBase - py));
}

double DirectionAngle(int32_t iDirection)
{
    // North is up: 90 degrees, then clockwise in steps of 45.
    return kPi / 2 - iDirection * kPi / 4;
}

// The direction a picture of the set stands for: the mean of every direction of the set that shows it.
double MeanAngleOf(const SvxNavDirectionSet& set, int32_t iDirection)
{
    double x = 0, y = 0;
    for (int32_t d = 0; d < kcNavDirections; ++d)
        if (set.aDirections[size_t(d)] == set.aDirections[size_t(iDirection)])
        {
            x += std::cos(DirectionAngle(d));
            y += std::sin(DirectionAngle(d));
        }
    return std::atan2(y, x);
}

// The pad's own symbol in its middle.
void PadSymbol(CvxShape& shape, const CvxFrame& f, EvxNavItem eItem, bool fPressed)
{
    switch (eItem)
    {
    case EvxNavItem::StrafePad:
        Stroke(shape, f, 0, -0.22, 0, 0.22);
        shape.AddDisc(f.At(0, -0.34), f.Len(0.09));
        break;
    case EvxNavItem::WalkPad:
        Stroke(shape, f, -0.1, -0.18, -0.1, 0.0);
        Stroke(shape, f, 0.1, 0.02, 0.1, 0.2);
        break;
    case EvxNavItem::WalkLookPad:
    case EvxNavItem::FlyLookPad:
        shape.AddRing(f.At(0, 0), f.Len(0.22), f.Stroke() * 0.8);
        shape.AddDisc(f.At(0, 0), f.Len(0.08));
        break;
    case EvxNavItem::ExamineRotatePad:
        shape.AddRing(f.At(0, 0), f.Len(0.24), f.Stroke() * 0.8);
        Stroke(shape, f, -0.24, 0, 0.24, 0);
        break;
    case EvxNavItem::ExamineZoomPad:
        Polyline(shape, f, {{-0.18, -0.18}, {0.18, -0.18}, {0.18, 0.18}, {-0.18, 0.18}, {-0.18, -0.18}});
        break;
    default:
        shape.AddRing(f.At(0, 0), f.Len(0.24), f.Stroke() * 0.8);
        Stroke(shape, f, -0.2, 0.12, 0.2, -0.12);
        break;
    }
    if (fPressed)
        shape.AddDisc(f.At(0, 0), f.Len(0.12));
}

// Arrows along the axes: both, the horizontal one or the vertical one.
void AxisArrows(CvxShape& shape, const CvxFrame& f, EvxNavAxes eAxes)
{
    const bool fH = eAxes != evxNavVertical, fV = eAxes != evxNavHorizontal;
    for (int32_t i = 0; i < 4; ++i)
        if ((i % 2 == 0) ? fH : fV)
            Arrow(shape, f, i * kPi / 2, 0.5, 0.95, 0.28);
}

// The axes a pad's arrows show for a role: the enabled ones of the state or set, within the pad's own.
EvxNavAxes AxesOf(const SvxNavItemEntry& item, const SvxNavBitmapEntry& entry)
{
    const bool fPadH = item.iHorizontalAxis != 0, fPadV = item.iVerticalAxis != 0;
    const EvxNavAxes ePad = fPadH && fPadV ? evxNavBothAxes : fPadH ? evxNavHorizontal : evxNavVertical;
    EvxNavAxes eRole = ePad;
    if (entry.eRole == EvxNavPictureRole::State && entry.iIndex != evxNavNoAxis)
        eRole = EvxNavAxes(entry.iIndex);
    if (entry.eRole == EvxNavPictureRole::Centre)
        eRole = EvxNavAxes(entry.iIndex + 1);
    if (ePad == evxNavBothAxes)
        return eRole;
    return ePad;
}

void PadLook(SvxLook& look, const CvxFrame& f, const SvxNavItemEntry& item, const SvxNavBitmapEntry& entry)
{
    switch (entry.eRole)
    {
    case EvxNavPictureRole::State:
        look.eTone = entry.eKind == EvxNavBitmapKind::Plain ? EvxTone::Faint : EvxTone::Normal;
        PadSymbol(look.glyph, f, item.eItem, false);
        AxisArrows(look.glyph, f, AxesOf(item, entry));
        break;
    case EvxNavPictureRole::Centre:
        look.eTone = EvxTone::Pressed;
        PadSymbol(look.glyph, f, item.eItem, true);
        AxisArrows(look.glyph, f, AxesOf(item, entry));
        break;
    default:
    {
        look.eTone = EvxTone::Highlighted;
        PadSymbol(look.glyph, f, item.eItem, true);
        const SvxNavDirectionSet& set =
            item.aBitmaps[size_t(entry.eSet)].aDirectionSets[size_t(entry.iIndex)];
        Arrow(look.glyph, f, MeanAngleOf(set, entry.iDirection), 0.3, 1.0, 0.36);
        break;
    }
    }
}

void Chevron(CvxShape& shape, const CvxFrame& f, double dDirection)
{
    // dDirection: -1 points left, +1 right.
    Polyline(shape, f, {{-0.25 * dDirection, -0.55}, {0.25 * dDirection, 0}, {-0.25 * dDirection, 0.55}});
}

void Globe(CvxShape& shape, const CvxFrame& f)
{
    shape.AddRing(f.At(0, 0), f.Len(0.62), f.Stroke());
    shape.AddArc(f.At(0, 0), f.Len(0.62), f.Stroke() * 0.7, -kPi / 2, kPi / 2);
    shape.AddRing(f.At(0, 0), f.Len(0.3), f.Stroke() * 0.7);
    Stroke(shape, f, -0.62, 0, 0.62, 0);
    Stroke(shape, f, 0, -0.62, 0, 0.62);
}

void Reset(CvxShape& shape, const CvxFrame& f, double dTurn)
{
    const double a0 = dTurn + kPi / 6, a1 = dTurn + 2 * kPi - kPi / 6;
    shape.AddArc(f.At(0, 0), f.Len(0.5), f.Stroke(), a0, a1);
    // The head at the arc's end, pointing along the turn.
    const double c = std::cos(a1), s = -std::sin(a1);
    const SvxVec tip = f.At(c * 0.5 + s * 0.3, s * 0.5 - c * 0.3);
    shape.AddTriangle(tip, f.At(c * 0.25, s * 0.25), f.At(c * 0.75, s * 0.75));
}

void Options(CvxShape& shape, const CvxFrame& f, bool fOpen)
{
    const double v = fOpen ? -1 : 1;
    Polyline(shape, f, {{-0.5, 0.12 * v}, {0, -0.3 * v}, {0.5, 0.12 * v}});
    for (int32_t i = -1; i <= 1; ++i)
        shape.AddDisc(f.At(0.35 * i, 0.55), f.Len(0.09));
}

void ButtonLook(SvxLook& look, const CvxFrame& f, const SvxNavItemEntry& item, const SvxNavBitmapEntry& entry,
                SvxSize size)
{
    const bool fSecondFrame = entry.eRole == EvxNavPictureRole::Frame && entry.iIndex == 1;
    const bool fLatched =
        item.eClass == EvxNavItemClass::ToggleButton || item.eClass == EvxNavItemClass::OptionsButton;
    look.eTone = entry.eRole == EvxNavPictureRole::Selected ? EvxTone::Pressed
                 : fSecondFrame ? (fLatched ? EvxTone::Pressed : EvxTone::Highlighted)
                 : entry.eRole == EvxNavPictureRole::Click ? EvxTone::Highlighted
                                                           : EvxTone::Normal;
    CvxShape& g = look.glyph;
    switch (item.eItem)
    {
    case EvxNavItem::NarrowWebLink:
    case EvxNavItem::WideWebLink:
    {
        const bool fWide = item.eItem == EvxNavItem::WideWebLink;
        const CvxFrame globe(size, fWide ? size.cy / 2.0 : size.cx / 2.0);
        Globe(g, globe);
        if (fWide)
            for (int32_t i = 0; i < 3; ++i)
            {
                const double x0 = size.cy + 2.0, x1 = size.cx - 8.0 - (i == 1 ? 18.0 : 0.0);
                const double y = size.cy / 2.0 + (i - 1) * size.cy * 0.2;
                g.AddCapsule({x0, y}, {x1, y}, globe.Stroke() * 1.3);
            }
        look.shadow = g;
        look.shadow.SetOffset({1.5, 1.5}, 0.8);
        break;
    }
    case EvxNavItem::PreviousViewpoint:
    case EvxNavItem::FullPreviousViewpoint:
    case EvxNavItem::CompactPreviousViewpoint:
        Chevron(g, f, -1);
        break;
    case EvxNavItem::NextViewpoint:
    case EvxNavItem::FullNextViewpoint:
    case EvxNavItem::CompactNextViewpoint:
        Chevron(g, f, 1);
        break;
    case EvxNavItem::ViewpointList:
    case EvxNavItem::FullViewpointList:
    case EvxNavItem::CompactViewpointList:
        for (int32_t i = -1; i <= 1; ++i)
        {
            g.AddDisc(f.At(-0.5, 0.4 * i), f.Len(0.1));
            Stroke(g, f, -0.22, 0.4 * i, 0.6, 0.4 * i);
        }
        break;
    case EvxNavItem::Level:
    case EvxNavItem::FullLevel:
    case EvxNavItem::CompactLevel:
        // A spirit level: the vial, its bubble and the two marks.
        Polyline(g, f, {{-0.75, -0.25}, {0.75, -0.25}, {0.75, 0.25}, {-0.75, 0.25}, {-0.75, -0.25}});
        g.AddDisc(f.At(0, 0), f.Len(0.14));
        Stroke(g, f, -0.3, -0.25, -0.3, 0.25);
        Stroke(g, f, 0.3, -0.25, 0.3, 0.25);
        break;
    case EvxNavItem::Reset:
    case EvxNavItem::CompactReset:
        Reset(g, f, entry.eRole == EvxNavPictureRole::Click ? (entry.iIndex + 1) * kPi / 3 : 0.0);
        break;
    case EvxNavItem::RowOptions:
    case EvxNavItem::LoneOptions:
        Options(g, f, fSecondFrame);
        break;
    case EvxNavItem::FullKeepOpen:
    case EvxNavItem::CompactKeepOpen:
        if (fSecondFrame)
        {
            g.AddDisc(f.At(0, -0.35), f.Len(0.22));
            Stroke(g, f, 0, -0.2, 0, 0.45);
            Stroke(g, f, -0.35, 0.05, 0.35, 0.05);
        }
        else
        {
            g.AddDisc(f.At(0.3, -0.3), f.Len(0.22));
            Stroke(g, f, 0.2, -0.2, -0.4, 0.4);
        }
        break;
    case EvxNavItem::FullMenu:
    case EvxNavItem::CompactMenu:
        for (int32_t i = -1; i <= 1; ++i)
            Stroke(g, f, -0.55, 0.35 * i, 0.55, 0.35 * i);
        break;
    case EvxNavItem::FullGoToObject:
        g.AddRing(f.At(0, 0), f.Len(0.42), f.Stroke());
        for (int32_t i = 0; i < 4; ++i)
        {
            const double c = std::cos(i * kPi / 2), s = std::sin(i * kPi / 2);
            Stroke(g, f, c * 0.25, s * 0.25, c * 0.7, s * 0.7);
        }
        g.AddDisc(f.At(0, 0), f.Len(0.08));
        break;
    case EvxNavItem::FullWalk:
        g.AddDisc(f.At(0, -0.62), f.Len(0.15));
        Polyline(g, f, {{0, -0.4}, {0, 0.15}, {-0.3, 0.65}});
        Stroke(g, f, 0, 0.15, 0.28, 0.62);
        Stroke(g, f, -0.35, -0.12, 0.35, -0.22);
        break;
    case EvxNavItem::FullFly:
        Stroke(g, f, 0, -0.7, 0, 0.65);
        g.AddTriangle(f.At(-0.8, 0.15), f.At(0.8, 0.15), f.At(0, -0.3));
        Stroke(g, f, -0.3, 0.62, 0.3, 0.62);
        break;
    default: // examine mode
        g.AddRing(f.At(0, 0), f.Len(0.6), f.Stroke() * 0.8);
        Polyline(g, f, {{-0.28, -0.28}, {0.28, -0.28}, {0.28, 0.28}, {-0.28, 0.28}, {-0.28, -0.28}});
        break;
    }
}

SvxLook LookOf(const SvxNavBitmapEntry& entry)
{
    const SvxNavItemEntry& item = NavItem(entry.eItem);
    const CvxFrame f(entry.size, entry.size.cx / 2.0);
    SvxLook look;
    if (item.eClass == EvxNavItemClass::DragArea)
        PadLook(look, f, item, entry);
    else
        ButtonLook(look, f, item, entry, entry.size);
    return look;
}

// The item's rounded shape, which hit masks and grounds share.
CvxShape ItemShape(SvxSize size)
{
    CvxShape shape;
    shape.AddRoundRect(0.5, 0.5, size.cx - 0.5, size.cy - 0.5,
                       std::max(2.0, std::min(size.cx, size.cy) * 0.22));
    return shape;
}

// An 8-bit bitmap with a grey colour table (entry i is grey i), or a 1-bit one with black and white, each
// pixel the index the function gives for the point at its centre.
template <typename FnIndex>
SvxNavBitmapPixels Bitmap(SvxSize size, int32_t iBitCount, FnIndex indexAt)
{
    SvxNavBitmapPixels pixels;
    pixels.iWidth = size.cx;
    pixels.iHeight = size.cy;
    pixels.iBitCount = iBitCount;
    for (int32_t i = 0; i < (1 << iBitCount); ++i)
    {
        const uint8_t b = uint8_t(i * 255 / ((1 << iBitCount) - 1));
        pixels.aColours.push_back({b, b, b, 0});
    }
    for (int32_t y = 0; y < size.cy; ++y)
        for (int32_t x = 0; x < size.cx; ++x)
            pixels.abIndices.push_back(indexAt(x, y, SvxVec{x + 0.5, y + 0.5}));
    return pixels;
}

uint8_t Mix(double dFrom, double dTo, double dCoverage)
{
    return uint8_t(std::lround(dFrom + (dTo - dFrom) * dCoverage));
}

// A ridge across the middle of each tile, and a light top edge and a dark bottom edge along the bar.
SvxNavBitmapPixels Tile(SvxSize size)
{
    return Bitmap(size, 8,
                  [size](int32_t x, int32_t y, SvxVec) -> uint8_t
                  {
                      if (y == 0)
                          return 236;
                      if (y == size.cy - 1)
                          return 150;
                      if (x == size.cx / 2 - 1)
                          return 226;
                      return x == size.cx / 2 ? 176 : kGround;
                  });
}

// Index 0 (black) inside the item's shape, 1 (white) outside.
SvxNavBitmapPixels HitMask(SvxSize size)
{
    const CvxShape shape = ItemShape(size);
    return Bitmap(size, 1,
                  [&](int32_t, int32_t, SvxVec p) { return uint8_t(shape.Distance(p) < 0 ? 0 : 1); });
}

SvxNavBitmapPixels Picture(SvxSize size, const SvxLook& look)
{
    const SvxToneLevels levels = Levels(look.eTone);
    const CvxShape shape = ItemShape(size);
    return Bitmap(size, 8,
                  [&](int32_t, int32_t, SvxVec p)
                  {
                      const double dShape = shape.Distance(p);
                      double d = Mix(kGround, levels.bInside, Coverage(dShape));
                      d = Mix(d, levels.bOutline, Coverage(std::abs(dShape + 1.0) - 0.5));
                      return Mix(d, levels.bGlyph, Coverage(look.glyph.Distance(p)));
                  });
}

SvxNavBitmapPixels Mask(SvxSize size, const CvxShape& shape)
{
    return Bitmap(size, 8,
                  [&](int32_t, int32_t, SvxVec p)
                  { return uint8_t(std::lround(255 * Coverage(shape.Distance(p)))); });
}

} // namespace

SvxNavBitmapPixels DrawNavBitmap(const SvxNavBitmapEntry& entry)
{
    switch (entry.eKind)
    {
    case EvxNavBitmapKind::HitMask:
        return HitMask(entry.size);
    case EvxNavBitmapKind::AlphaMask:
    {
        const SvxLook look = LookOf(entry);
        // A layered image's middle layer is its shadow, the top layer its glyph.
        const bool fShadow = entry.iLayer == 1 && !look.shadow.IsEmpty();
        return Mask(entry.size, fShadow ? look.shadow : look.glyph);
    }
    default:
        if (entry.eRole == EvxNavPictureRole::Background)
            return Tile(entry.size);
        return Picture(entry.size, LookOf(entry));
    }
}

} // namespace Quillomere::BitmapGen
