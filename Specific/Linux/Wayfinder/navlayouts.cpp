// Building the bar's item trees from the layout table, and recolouring their images.
#include "Wayfinder/navlayouts.h"

#include "Wayfinder/navanimation.h"
#include "Wayfinder/navbuttons.h"
#include "Wayfinder/navcontainers.h"
#include "Wayfinder/navimage.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Quillomere
{
namespace
{

// The bar's leaf items are the first of the table, its rows the first of the row table; the options bar's
// follow them.
constexpr int32_t kcBarItems = int32_t(EvxNavItem::LoneOptions) + 1;
constexpr int32_t kcBarRows = int32_t(EvxNavRow::RightRowOfBarType1) + 1;
constexpr int32_t kcBarRoots = kcNavBarTypes * kcNavModes;
// The options roots' places among a set's roots.
constexpr size_t kOptionsFullRoot = 0;
constexpr size_t kOptionsCompactRoot = 1;

constexpr std::array<EvxNavItem, kcNavMovementAreas> kMovementAreas = {
    EvxNavItem::StrafePad,     EvxNavItem::WalkPad,          EvxNavItem::WalkLookPad,
    EvxNavItem::FlyLookPad,    EvxNavItem::ExamineRotatePad, EvxNavItem::ExamineRollPad,
    EvxNavItem::ExamineZoomPad};

bool SameColours(const SvxNavColours& a, const SvxNavColours& b) noexcept
{
    return a.dHue == b.dHue && a.dGammaSat == b.dGammaSat && a.dGammaVal == b.dGammaVal;
}

// The object made for the key before, or else a new one that make() gives, remembered for the key; null for
// an entry that names nothing.
template <typename TKey, typename TObject, typename FnMake>
TObject* MadeOnce(std::vector<std::pair<TKey, TObject*>>& aMade, const TKey& key, FnMake make)
{
    if (key.IsNone())
        return nullptr;
    for (const auto& [known, pObject] : aMade)
        if (known == key)
            return pObject;
    TObject* pObject = make();
    aMade.emplace_back(key, pObject);
    return pObject;
}

// Frees the objects last made first.
template <typename T>
void FreeInReverse(std::vector<std::unique_ptr<T>>& ap)
{
    while (!ap.empty())
        ap.pop_back();
}

} // namespace

struct CNavLayoutStore::SvxSizeSet
{
    ~SvxSizeSet()
    {
        FreeInReverse(apItems);
        FreeInReverse(apDirectionSets);
        FreeInReverse(apAnimations);
        FreeInReverse(apImages);
    }

    std::vector<std::unique_ptr<CNavImage>> apImages;
    std::vector<std::unique_ptr<CNavAnimation>> apAnimations;
    std::vector<std::unique_ptr<CNavDirectionSet>> apDirectionSets;
    std::vector<std::unique_ptr<CNavItem>> apItems;
    std::vector<CNavImage*> apPlain;
    std::vector<CNavImage*> apForeground;
    std::vector<CNavImage*> apFixed;
    std::array<CNavItem*, kcNavItems> apLeaves{};
    std::array<CNavItem*, kcNavRows> apRows{};
    std::array<CNavItemGroup*, kcBarRoots> apRoots{};
    TvxNavMovementAreas apMovementAreas{};
    int32_t cPads = 0;
    int32_t cButtons = 0;
    int32_t cRows = 0;
    int32_t cRadioGroups = 0;
    int32_t cRoots = 0;
};

// Makes one size set. Within one item, equal pictures are one image, equal direction pictures one
// animation and equal direction sets one set; nothing is shared between items but the background.
class CNavLayoutStore::CvxSetBuilder
{
public:
    CvxSetBuilder(SvxSizeSet& set, EvxNavSizeSet eSet, CvxWindow& window, const SvxNavColours& background,
                  const SvxNavColours& foreground)
        : m_set(set), m_eSet(eSet), m_window(window), m_background(background), m_foreground(foreground)
    {
    }

    void BuildBar()
    {
        CNavImage* pBackground = Plain(NavBarRoot().aBackground[size_t(m_eSet)].wBitmap);
        BuildLeavesAndRows(0, kcBarItems, 0, kcBarRows);
        for (int32_t iBarType = 0; iBarType < kcNavBarTypes; ++iBarType)
            for (int32_t iMode = 0; iMode < kcNavModes; ++iMode)
                m_set.apRoots[size_t(iBarType * kcNavModes + iMode)] =
                    Root(NavBarRoot(), pBackground, iBarType, iMode);
        for (size_t i = 0; i < kMovementAreas.size(); ++i)
            m_set.apMovementAreas[i] = static_cast<CNavDragArea*>(m_set.apLeaves[size_t(kMovementAreas[i])]);
    }

    // The full and the compact tree share only their background.
    void BuildOptionsBar()
    {
        CNavImage* pBackground = Plain(NavOptionsFullRoot().aBackground[size_t(m_eSet)].wBitmap);
        BuildLeavesAndRows(kcBarItems, kcNavItems, kcBarRows, kcNavRows);
        m_set.apRoots[kOptionsFullRoot] = Root(NavOptionsFullRoot(), pBackground, 0, 0);
        m_set.apRoots[kOptionsCompactRoot] = Root(NavOptionsCompactRoot(), pBackground, 1, 0);
    }

private:
    // Rows come after the items they hold, and inner rows before outer ones in the table.
    void BuildLeavesAndRows(int32_t iFirstItem, int32_t iEndItem, int32_t iFirstRow, int32_t iEndRow)
    {
        for (int32_t i = iFirstItem; i < iEndItem; ++i)
            m_set.apLeaves[size_t(i)] = Leaf(NavItem(EvxNavItem(i)));
        for (int32_t i = iFirstRow; i < iEndRow; ++i)
            m_set.apRows[size_t(i)] = Row(NavRow(EvxNavRow(i)));
    }

    template <typename T>
    T* Keep(std::vector<std::unique_ptr<T>>& ap, std::unique_ptr<T> p)
    {
        ap.push_back(std::move(p));
        return ap.back().get();
    }

    CNavImage* Plain(uint16_t wBitmap)
    {
        CNavImage* p =
            Keep(m_set.apImages, std::make_unique<CNavImage>(wBitmap, m_background.dHue,
                                                             m_background.dGammaSat, m_background.dGammaVal));
        m_set.apPlain.push_back(p);
        return p;
    }

    CNavImage* Masked(uint16_t wForeground, uint16_t wMask, CNavImage* pBase, const SvxNavColours& colours,
                      std::vector<CNavImage*>& apSource)
    {
        CNavImage* p =
            Keep(m_set.apImages,
                 std::unique_ptr<CNavImage>(std::make_unique<CNavMaskedImage>(
                     wForeground, wMask, pBase, colours.dHue, colours.dGammaSat, colours.dGammaVal)));
        apSource.push_back(p);
        return p;
    }

    // The item's image of the picture: a plain image, a masked one over its own plain base, or a layered one
    // (two masked layers of fixed colours over a plain base).
    CNavImage* Picture(const SvxNavPicture& picture)
    {
        return MadeOnce(m_pictures, picture,
                        [&]
                        {
                            CNavImage* pImage = Plain(picture.wForeground);
                            if (picture.IsLayered())
                            {
                                CNavImage* pMiddle = Masked(picture.wForeground, picture.wMask, pImage,
                                                            kNavMiddleLayerColours, m_set.apFixed);
                                return Masked(picture.wForeground, picture.wTopMask, pMiddle,
                                              kNavTopLayerColours, m_set.apFixed);
                            }
                            if (!picture.IsPlain())
                                return Masked(picture.wForeground, picture.wMask, pImage, m_foreground,
                                              m_set.apForeground);
                            return pImage;
                        });
    }

    CNavAnimation* Animation(std::initializer_list<CNavImage*> apFrames)
    {
        return Keep(m_set.apAnimations, std::make_unique<CNavAnimation>(&m_window, apFrames));
    }

    // The item's one-frame animation of a direction's picture.
    CNavAnimation* Direction(const SvxNavPicture& picture)
    {
        return MadeOnce(m_directions, picture, [&] { return Animation({Picture(picture)}); });
    }

    CNavDirectionSet* DirectionSet(const SvxNavDirectionSet& entry)
    {
        return MadeOnce(m_directionSets, entry,
                        [&]
                        {
                            CNavImage* pCentre = Picture(entry.centre);
                            std::array<CNavAnimation*, kcNavDirections> apDirections{};
                            for (size_t i = 0; i < apDirections.size(); ++i)
                                apDirections[i] = Direction(entry.aDirections[i]);
                            return Keep(m_set.apDirectionSets,
                                        std::make_unique<CNavDirectionSet>(pCentre, apDirections));
                        });
    }

    // The two-frame animation of a button's frames.
    CNavAnimation* Frames(const SvxNavItemBitmaps& b)
    {
        return Animation({Picture(b.aFrames[0]), Picture(b.aFrames[1])});
    }

    std::unique_ptr<CNavItem> MakeLeaf(const SvxNavItemEntry& item, const SvxNavItemBitmaps& b)
    {
        CvxWindow* pWindow = &m_window;
        switch (item.eClass)
        {
        case EvxNavItemClass::DragArea:
        {
            ++m_set.cPads;
            std::array<CNavImage*, 4> apStates{};
            for (size_t i = 0; i < apStates.size(); ++i)
                apStates[i] = Picture(b.aStates[i]);
            std::array<CNavDirectionSet*, 3> apSets{};
            for (size_t i = 0; i < apSets.size(); ++i)
                apSets[i] = DirectionSet(b.aDirectionSets[i]);
            return std::make_unique<CNavDragArea>(item.iId, item.iHorizontalAxis, item.iVerticalAxis,
                                                  b.wHitMask, pWindow, apStates[0], apStates[1], apStates[2],
                                                  apStates[3], apSets[0], apSets[1], apSets[2]);
        }
        case EvxNavItemClass::AnimatedButton:
        {
            ++m_set.cButtons;
            std::vector<CNavImage*> apClick;
            for (const SvxNavPicture& picture : b.aClick)
                apClick.push_back(Picture(picture));
            CNavAnimation* pClick = Animation(
                {apClick[0], apClick[1], apClick[2], apClick[3], apClick[4], apClick[5], apClick[6]});
            return std::make_unique<CNavAnimatedButton>(item.iId, b.wHitMask, pWindow, Frames(b), pClick);
        }
        case EvxNavItemClass::MenuButton:
            ++m_set.cButtons;
            return std::make_unique<CNavMenuButton>(item.iId, b.wHitMask, pWindow, Frames(b));
        case EvxNavItemClass::ToggleButton:
            ++m_set.cButtons;
            return std::make_unique<CNavToggleButton>(item.iId, b.wHitMask, pWindow, Frames(b));
        case EvxNavItemClass::RadioButton:
            ++m_set.cButtons;
            return std::make_unique<CNavRadioButton>(item.iId, b.wHitMask, pWindow, Frames(b),
                                                     Picture(b.selected));
        case EvxNavItemClass::OptionsButton:
            ++m_set.cButtons;
            return std::make_unique<CNavOptionsButton>(item.iId, pWindow, b.wHitMask, Picture(b.aFrames[0]),
                                                       Frames(b));
        default:
            ++m_set.cButtons;
            return std::make_unique<CNavButton>(item.iId, b.wHitMask, pWindow, Frames(b));
        }
    }

    CNavItem* Leaf(const SvxNavItemEntry& item)
    {
        m_pictures.clear();
        m_directions.clear();
        m_directionSets.clear();
        return Keep(m_set.apItems, MakeLeaf(item, item.aBitmaps[size_t(m_eSet)]));
    }

    CNavItem* Node(const SvxNavNode& node, int32_t iBarType, int32_t iMode) const
    {
        switch (node.eKind)
        {
        case EvxNavNodeKind::Item:
            return m_set.apLeaves[size_t(node.iIndex)];
        case EvxNavNodeKind::Row:
            return m_set.apRows[size_t(node.iIndex)];
        case EvxNavNodeKind::PadRowOfMode:
            return m_set.apRows[size_t(NavPadRowOfMode(iMode))];
        case EvxNavNodeKind::RightRowOfBarType:
            return m_set.apRows[size_t(NavRightRowOfBarType(iBarType))];
        }
        return nullptr;
    }

    CNavItem* Row(const SvxNavRowEntry& row)
    {
        std::array<CNavItem*, kcNavMaxChildren> ap{};
        for (size_t i = 0; i < row.aChildren.size() && i < ap.size(); ++i)
            ap[i] = Node(row.aChildren[i], 0, 0);
        if (row.fRadioGroup)
        {
            ++m_set.cRadioGroups;
            std::array<CNavRadioButton*, kcNavMaxChildren> apButtons{};
            for (size_t i = 0; i < ap.size(); ++i)
                apButtons[i] = dynamic_cast<CNavRadioButton*>(ap[i]);
            return Keep(m_set.apItems, std::unique_ptr<CNavItem>(std::make_unique<CNavRadioGroup>(
                                           row.iId, &m_window,
                                           std::initializer_list<CNavRadioButton*>{
                                               apButtons[0], apButtons[1], apButtons[2], apButtons[3],
                                               apButtons[4], apButtons[5], apButtons[6], apButtons[7]})));
        }
        ++m_set.cRows;
        return Keep(m_set.apItems,
                    std::unique_ptr<CNavItem>(std::make_unique<CNavItemRow>(std::initializer_list<CNavItem*>{
                        ap[0], ap[1], ap[2], ap[3], ap[4], ap[5], ap[6], ap[7]})));
    }

    CNavItemGroup* Root(const SvxNavRootEntry& root, CNavImage* pBackground, int32_t iBarType, int32_t iMode)
    {
        ++m_set.cRoots;
        std::array<SvxNavGroupChild, kcNavMaxChildren> aChildren{};
        size_t c = 0;
        for (const SvxNavRootChild& child : root.aChildren)
            if ((child.fBarTypes >> iBarType & 1) != 0 && c < aChildren.size())
                aChildren[c++] = {Node(child.node, iBarType, iMode), child.uPriority, child.iAlignment};
        auto pGroup = std::make_unique<CNavItemGroup>(
            root.aSize[size_t(m_eSet)], pBackground,
            std::initializer_list<SvxNavGroupChild>{aChildren[0], aChildren[1], aChildren[2], aChildren[3],
                                                    aChildren[4], aChildren[5], aChildren[6], aChildren[7]});
        CNavItemGroup* p = pGroup.get();
        Keep(m_set.apItems, std::unique_ptr<CNavItem>(std::move(pGroup)));
        return p;
    }

    SvxSizeSet& m_set;
    EvxNavSizeSet m_eSet;
    CvxWindow& m_window;
    SvxNavColours m_background;
    SvxNavColours m_foreground;
    // What the item being built has made already.
    std::vector<std::pair<SvxNavPicture, CNavImage*>> m_pictures;
    std::vector<std::pair<SvxNavPicture, CNavAnimation*>> m_directions;
    std::vector<std::pair<SvxNavDirectionSet, CNavDirectionSet*>> m_directionSets;
};

CNavLayoutStore::CNavLayoutStore(CvxWindow& window, const SvxNavColours& background,
                                 const SvxNavColours& foreground, EvxNavTrees eTrees)
    : m_eTrees(eTrees), m_lastBackground(background), m_lastForeground(foreground)
{
    for (int32_t i = 0; i < kcNavSizeSets; ++i)
    {
        m_apSets[size_t(i)] = std::make_unique<SvxSizeSet>();
        CvxSetBuilder builder(*m_apSets[size_t(i)], EvxNavSizeSet(i), window, background, foreground);
        eTrees == EvxNavTrees::Bar ? builder.BuildBar() : builder.BuildOptionsBar();
    }
}

CNavLayoutStore::~CNavLayoutStore()
{
    for (auto it = m_apSets.rbegin(); it != m_apSets.rend(); ++it)
        it->reset();
}

CNavItemGroup& CNavLayoutStore::Root(EvxNavSizeSet eSet, int32_t iBarType, int32_t iMode) noexcept
{
    return *m_apSets[size_t(eSet)]->apRoots[size_t(iBarType * kcNavModes + iMode)];
}

const TvxNavMovementAreas& CNavLayoutStore::MovementAreas(EvxNavSizeSet eSet) const noexcept
{
    return m_apSets[size_t(eSet)]->apMovementAreas;
}

CNavItemGroup& CNavLayoutStore::OptionsRoot(EvxNavSizeSet eSet, bool fFull) noexcept
{
    return *m_apSets[size_t(eSet)]->apRoots[fFull ? kOptionsFullRoot : kOptionsCompactRoot];
}

CNavItem& CNavLayoutStore::Item(EvxNavSizeSet eSet, EvxNavItem eItem) const noexcept
{
    return *m_apSets[size_t(eSet)]->apLeaves[size_t(eItem)];
}

CNavItem& CNavLayoutStore::Row(EvxNavSizeSet eSet, EvxNavRow eRow) const noexcept
{
    return *m_apSets[size_t(eSet)]->apRows[size_t(eRow)];
}

void CNavLayoutStore::ApplyColours(const SvxNavColours& background, const SvxNavColours& foreground)
{
    auto apply = [this](std::span<CNavImage* const> apImages, const SvxNavColours& colours)
    {
        for (CNavImage* pImage : apImages)
            pImage->SetColours(colours.dHue, colours.dGammaSat, colours.dGammaVal);
        m_cColourApplications += int64_t(apImages.size());
    };
    const bool fBackground = !SameColours(background, m_lastBackground);
    const bool fForeground = !SameColours(foreground, m_lastForeground);
    for (const auto& pSet : m_apSets)
    {
        if (fBackground)
            apply(pSet->apPlain, background);
        if (fForeground)
            apply(pSet->apForeground, foreground);
    }
    m_lastBackground = background;
    m_lastForeground = foreground;
}

SvxNavLayoutCounts CNavLayoutStore::Counts(EvxNavSizeSet eSet) const noexcept
{
    const SvxSizeSet& set = *m_apSets[size_t(eSet)];
    return {int32_t(set.apPlain.size()),
            int32_t(set.apForeground.size() + set.apFixed.size()),
            int32_t(set.apAnimations.size()),
            int32_t(set.apDirectionSets.size()),
            set.cPads,
            set.cButtons,
            set.cRows,
            set.cRoots,
            set.cRadioGroups};
}

std::span<CNavImage* const> CNavLayoutStore::PlainImages(EvxNavSizeSet eSet) const noexcept
{
    return m_apSets[size_t(eSet)]->apPlain;
}

std::span<CNavImage* const> CNavLayoutStore::ForegroundImages(EvxNavSizeSet eSet) const noexcept
{
    return m_apSets[size_t(eSet)]->apForeground;
}

std::span<CNavImage* const> CNavLayoutStore::FixedLayerImages(EvxNavSizeSet eSet) const noexcept
{
    return m_apSets[size_t(eSet)]->apFixed;
}

} // namespace Quillomere
