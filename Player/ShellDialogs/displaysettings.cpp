// The Display page of the setup sheet.
#include "ShellDialogs/displaysettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace Quillomere
{

namespace
{

using K = EvxControlKind;
using namespace DisplayControl;

// Copies the engine's display values into a setup page, lets the user change them, and writes them
// back on OK. Loading happens on the first activation and fills both the controls and the page's
// own numbers. After that, moving a slider rewrites its edit field, while a valid entry in a field
// moves its slider, and both update the same member. An invalid entry raises an error flag that
// keeps the user from leaving the page. Check boxes and the background list have no members here;
// OK reads their state straight from the controls.
constexpr SvxControlTemplate kDisplayControls[] = {
    {K::Static, kNoControlId, "Movement step", {8, 8, 110, 24}},
    {K::Edit, kMovementStep, "", {114, 8, 180, 24}},
    {K::Slider, kMovementBar, "", {184, 8, 380, 24}},
    {K::Static, kNoControlId, "Angular step", {8, 30, 110, 46}},
    {K::Edit, kAngle, "", {114, 30, 180, 46}},
    {K::Slider, kAngleBar, "", {184, 30, 380, 46}},
    {K::Static, kNoControlId, "Detail level", {8, 52, 110, 68}},
    {K::Edit, kDetail, "", {114, 52, 180, 68}},
    {K::Slider, kDetailBar, "", {184, 52, 380, 68}},
    {K::Static, kNoControlId, "Zoom ratio", {8, 74, 110, 90}},
    {K::Edit, kZoom, "", {114, 74, 180, 90}},
    {K::Slider, kZoomBar, "", {184, 74, 380, 90}},
    {K::Static, kNoControlId, "Background", {8, 96, 110, 112}},
    {K::ComboBox, kBackground, "", {114, 96, 260, 112}},
    {K::CheckBox, kLockX, "X axis", {8, 118, 80, 134}},
    {K::CheckBox, kLockY, "Y axis", {84, 118, 156, 134}},
    {K::CheckBox, kLockZ, "Z axis", {160, 118, 232, 134}},
    {K::CheckBox, kCrosshair, "Crosshair visible", {8, 140, 150, 156}},
    {K::CheckBox, kPointerMouse, "Mouse", {160, 140, 230, 156}},
    {K::CheckBox, kPointerCrosshair, "Crosshair", {234, 140, 320, 156}},
    {K::CheckBox, SetupControl::kSaveSettings, "&Save settings", {8, 230, 160, 246}},
};
constexpr SvxShellDialogTemplate kDisplayTemplate{252, "Display", {0, 0, 400, 250}, kDisplayControls};

// The index is the engine's background mode as well as the line's place in the list, so reordering
// these names changes what gets stored.
constexpr const char* kBackgrounds[] = {"Horizon", "Horizon - No redraw", "Solid", "Solid - No Redraw"};
// Runs parallel to kLockBits and kLockCommands: one index must mean the same axis in all three.
// Locks of 0x05, for example, check X and Z.
constexpr uint16_t kLockBoxes[] = {kLockX, kLockY, kLockZ};
constexpr uint8_t kLockBits[] = {0x04, 0x02, 0x01};
constexpr int32_t kMaxMovementStep = 100000;
// The movement slider counts in thousands, giving positions 0 to 100. A typed 2500 is kept exactly
// but puts the slider at 2.
constexpr int32_t kMovementPerPosition = 1000;
constexpr int32_t kMaxAngle = 90;
constexpr int32_t kDetailRange = 10;
constexpr int32_t kMinZoom = 256;
constexpr int32_t kMaxZoom = 16384;
// Angles are held in units of 65536 to the full circle, so 90 degrees is 16384 and the largest
// step allowed still fits in int16_t.
constexpr int32_t kQuarterTurn = 16384;
// These four index m_afError, whose size in the class must grow with any new checked field.
constexpr size_t kErrorMovement = 0;
constexpr size_t kErrorAngle = 1;
constexpr size_t kErrorDetail = 2;
constexpr size_t kErrorZoom = 3;

// Pads to at least five characters with two decimals: 45 gives "45.00", and 1 gives " 1.00" with a
// leading space.
std::string DegreesText(double dDegrees)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%5.2f", dDegrees);
    return sz;
}

void SetBar(CvxDialogControl& bar, int32_t iMin, int32_t iMax, int32_t iPage, int32_t iPos)
{
    bar.SetRange(iMin, iMax);
    bar.SetLineSize(1);
    bar.SetPageSize(iPage);
    bar.SetPos(iPos);
}

} // namespace

CDisplayPage::CDisplayPage(IvxSetupEngine& engine) : CSetupPage(engine, kDisplayTemplate, "Display") {}

bool CDisplayPage::OnSetActive()
{
    if (CSetup* pSetup = SetupSheet())
        pSetup->SetCurrentPage(1);
    // Loads once per window, so returning from another page keeps edits not yet confirmed instead
    // of overwriting them with the engine's values.
    if (!m_fLoaded)
    {
        m_fLoaded = true;
        Load();
    }
    return true;
}

void CDisplayPage::Load()
{
    IvxSetupEngine& engine = Engine();
    LoadSaveSettings();
    // The fields are about to be refilled, so errors from earlier entries no longer apply.
    m_afError = {};
    m_iMovementStep = engine.iMovementStep;
    m_iAngularStep = engine.iAngularStep;
    m_iDetailLevel = engine.iDetailLevel;
    m_iZoomRatio = engine.iZoomRatio;
    Item(kMovementStep)->SetText(std::to_string(m_iMovementStep));
    SetBar(*Item(kMovementBar), 0, kMaxMovementStep / kMovementPerPosition, 10,
           m_iMovementStep / kMovementPerPosition);
    ShowAngle();
    SetBar(*Item(kAngleBar), 0, kMaxAngle, 10, m_iAngularStep * kMaxAngle / kQuarterTurn);
    Item(kDetail)->SetText(std::to_string(m_iDetailLevel));
    // A slider position starts at 0, so the level is shifted by 10: level -3 sits at position 7 of
    // 0 to 20.
    SetBar(*Item(kDetailBar), 0, 2 * kDetailRange, 5, m_iDetailLevel + kDetailRange);
    // The ratio is stored signed but read as unsigned here, so a value with the top bit set shows
    // as a large positive number rather than a negative one.
    Item(kZoom)->SetText(std::to_string(uint16_t(m_iZoomRatio)));
    SetBar(*Item(kZoomBar), kMinZoom, kMaxZoom, 16, uint16_t(m_iZoomRatio));
    CvxDialogControl& background = *Item(kBackground);
    for (size_t i = 0; i < std::size(kBackgrounds); ++i)
        background.AddLine(kBackgrounds[i], uint32_t(i));
    // A mode beyond the list selects nothing, and OnOK then leaves the engine's mode as it was.
    background.SetCurrent(engine.bBackgroundMode < std::size(kBackgrounds) ? engine.bBackgroundMode : -1);
    for (size_t i = 0; i < std::size(kLockBoxes); ++i)
        Item(kLockBoxes[i])->SetCheck(engine.bViewpointLocks & kLockBits[i]);
    Item(kCrosshair)->SetCheck(engine.uDisplayFlags & kDisplayCrosshairVisible);
    const bool fCrosshairPointer = engine.uDisplayFlags & kDisplayCrosshairPointer;
    Item(kPointerCrosshair)->SetCheck(fCrosshairPointer);
    Item(kPointerMouse)->SetCheck(!fCrosshairPointer);
}

// Converts the stored units back to degrees, for example 8192 * 90 / 16384 = 45.00.
void CDisplayPage::ShowAngle()
{
    Item(kAngle)->SetText(DegreesText(double(m_iAngularStep) * 90.0 / kQuarterTurn));
}

void CDisplayPage::OnPaint(CvxDC& dc)
{
    // From here on OnEditChange accepts input.
    m_fPainted = true;
    CSetupPage::OnPaint(dc);
}

void CDisplayPage::OnDestroy()
{
    m_fPainted = false;
    // Makes the next activation load afresh from the engine, dropping values that were not
    // confirmed.
    m_fLoaded = false;
    CSetupPage::OnDestroy();
}

void CDisplayPage::Scroll(uint16_t wId, EvxScrollCode eCode, int32_t iTrack)
{
    CvxDialogControl* pBar = Item(wId);
    if (!pBar || pBar->Kind() != EvxControlKind::Slider)
        return;
    // Taken before SetPos, because the comparison at the end needs the position from before the
    // move.
    const int32_t iOld = pBar->Pos();
    const int32_t iPos = ScrolledPosition(*pBar, eCode, iTrack);
    pBar->SetPos(iPos);
    switch (wId)
    {
    case kMovementBar:
        m_iMovementStep = iPos * kMovementPerPosition;
        Item(kMovementStep)->SetText(std::to_string(m_iMovementStep));
        break;
    case kAngleBar:
        // Integer division drops the fraction: 1 degree becomes 182 units, and 90 becomes 16384.
        m_iAngularStep = int16_t(iPos * 65536 / 360);
        // The field shows the bar's whole degrees, not the truncated units they became.
        Item(kAngle)->SetText(DegreesText(iPos));
        break;
    case kDetailBar:
        m_iDetailLevel = int16_t(iPos - kDetailRange);
        Item(kDetail)->SetText(std::to_string(m_iDetailLevel));
        break;
    case kZoomBar:
        m_iZoomRatio = int16_t(iPos);
        Item(kZoom)->SetText(std::to_string(iPos));
        break;
    default:
        return;
    }
    if (iPos != iOld)
        SetModified();
}

void CDisplayPage::OnEditChange(uint16_t wId)
{
    // Changes reported before the first paint, such as any caused by Load filling the fields, are
    // not taken as the user's input.
    if (!m_fPainted)
        return;
    // Each field: its range, its bar and error flag, and how a valid entry is stored and moves the bar.
    struct SvxField
    {
        uint16_t wField;
        uint16_t wBar;
        size_t iError;
        double dMin;
        double dMax;
        bool fReal;
    };
    static constexpr SvxField kFields[] = {
        {kMovementStep, kMovementBar, kErrorMovement, 0, kMaxMovementStep, false},
        {kAngle, kAngleBar, kErrorAngle, 0, kMaxAngle, true},
        {kDetail, kDetailBar, kErrorDetail, -kDetailRange, kDetailRange, false},
        {kZoom, kZoomBar, kErrorZoom, kMinZoom, kMaxZoom, false},
    };
    const auto it = std::find_if(std::begin(kFields), std::end(kFields),
                                 [wId](const SvxField& field) { return field.wField == wId; });
    if (it == std::end(kFields))
        return;
    const std::string& strText = Item(wId)->Text();
    std::optional<double> value;
    if (it->fReal)
        value = FieldNumber(strText);
    else if (const auto whole = FieldWholeNumber(strText))
        value = double(*whole);
    // Both limits are inclusive: detail 10 is accepted, 11 is not. On failure the member and the
    // slider keep their last valid values and only the flag records the problem.
    if (!value || *value < it->dMin || *value > it->dMax)
    {
        m_afError[it->iError] = true;
        return;
    }
    const int32_t iWhole = int32_t(*value);
    int32_t iBar = iWhole;
    switch (wId)
    {
    case kMovementStep:
        m_iMovementStep = iWhole;
        iBar = iWhole / kMovementPerPosition;
        break;
    case kAngle:
        // Uses the unrounded entry, while the slider gets whole degrees: 12.5 stores 2275 units
        // and puts the slider at 12.
        m_iAngularStep = int16_t(*value * kAngleUnitsPerDegree);
        break;
    case kDetail:
        m_iDetailLevel = int16_t(iWhole);
        iBar = iWhole + kDetailRange;
        break;
    default:
        m_iZoomRatio = int16_t(iWhole);
        break;
    }
    Item(it->wBar)->SetPos(iBar);
    m_afError[it->iError] = false;
    SetModified();
}

bool CDisplayPage::OnKillActive()
{
    // One message covers any number of bad fields, and returning false refuses to leave the page.
    for (const bool fError : m_afError)
        if (fError)
        {
            Engine().MessageBox(std::string(kOutOfRangeText), true);
            return false;
        }
    return true;
}

void CDisplayPage::OnCommand(uint16_t wId)
{
    CvxDialogControl* pControl = Item(wId);
    switch (wId)
    {
    case kLockX:
    case kLockY:
    case kLockZ:
    case kCrosshair:
        // The check boxes only change their own state; the engine hears of them on OK.
        pControl->SetCheck(!pControl->IsChecked());
        break;
    case kPointerMouse:
    case kPointerCrosshair:
        // The two boxes act as a pair: the clicked one is set and the other cleared, so clicking
        // the one already set changes nothing.
        Item(kPointerMouse)->SetCheck(wId == kPointerMouse);
        Item(kPointerCrosshair)->SetCheck(wId == kPointerCrosshair);
        break;
    case SetupControl::kSaveSettings:
        // The box is switched before the handler runs, so the handler finds the new state.
        pControl->SetCheck(!pControl->IsChecked());
        OnSaveSettings();
        break;
    default:
        break;
    }
}

void CDisplayPage::OnOK()
{
    IvxSetupEngine& engine = Engine();
    // The lock commands toggle, so one is queued only where the box differs from the engine's bit.
    // With locks 0x04, clearing X and checking Y queues the first two commands; sending one for an
    // unchanged axis would flip it.
    for (size_t i = 0; i < std::size(kLockBoxes); ++i)
        if (Item(kLockBoxes[i])->IsChecked() != bool(engine.bViewpointLocks & kLockBits[i]))
            engine.QueueCommand(kLockCommands[i], 0);
    // Only the crosshair bits are set or cleared, which preserves the other display flags.
    engine.uDisplayFlags = Item(kCrosshair)->IsChecked() ? engine.uDisplayFlags | kDisplayCrosshairVisible
                                                         : engine.uDisplayFlags & ~kDisplayCrosshairVisible;
    engine.uDisplayFlags = Item(kPointerCrosshair)->IsChecked()
                               ? engine.uDisplayFlags | kDisplayCrosshairPointer
                               : engine.uDisplayFlags & ~kDisplayCrosshairPointer;
    engine.iMovementStep = m_iMovementStep;
    engine.iAngularStep = m_iAngularStep;
    engine.iDetailLevel = m_iDetailLevel;
    engine.iZoomRatio = m_iZoomRatio;
    // Without a selected line the engine keeps its current mode.
    if (const int32_t i = Item(kBackground)->Current(); i >= 0)
        engine.bBackgroundMode = uint8_t(i);
    engine.preferences.fModified = true;
}

} // namespace Quillomere
