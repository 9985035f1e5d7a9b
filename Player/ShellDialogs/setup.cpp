// The setup sheet and its Devices page.
#include "ShellDialogs/setup.h"

#include "ShellDialogs/deviceinf.h"
#include "ShellDialogs/devicepanels.h"
#include "ShellDialogs/displaysettings.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillomere
{

namespace
{

using K = EvxControlKind;
using namespace SetupControl;

constexpr SvxControlTemplate kDevicesControls[] = {
    {K::ListBox, kDeviceList, "", {8, 8, 392, 96}},
    {K::Button, kEnable, "&Enable", {8, 100, 80, 120}},
    {K::Button, kDisable, "&Disable", {88, 100, 160, 120}},
    {K::Button, kReset, "&Reset", {168, 100, 240, 120}},
    {K::Button, kAdd, "&Add...", {248, 100, 320, 120}},
    {K::Static, kPanelFrame, "", {8, 126, 392, 226}},
    {K::CheckBox, kSaveSettings, "&Save settings", {8, 230, 160, 246}},
};
constexpr SvxShellDialogTemplate kDevicesTemplate{179, "Devices", {0, 0, 400, 250}, kDevicesControls};

// Indexed by device class. Each label is padded to 13 characters before its tab, so the driver
// names line up in a fixed-pitch font.
constexpr const char* kClassLabels[DeviceClass::kCount] = {
    "Keyboard:    \t", "Pointing:    \t", "Unknown:     \t", "Display:     \t", "Timing:      \t",
    "Proportional:\t", "Sound:       \t", "Unknown:     \t", "Network:     \t", "Serial:      \t"};
constexpr size_t kDriverNameShown = 15;
// The largest device information file and driver file the page reads.
constexpr size_t kMaxInfBytes = 64 * 1024;
// CopyDriver holds the whole driver in memory; a file above this limit is reported there with the
// engine's out-of-memory message.
constexpr size_t kMaxDriverBytes = 64 * 1024 * 1024;
// Where Reset puts the device's data in the active input settings.
constexpr size_t kDeviceSettingsOffset = 80;
// Where the per-device settings blocks start in the input settings.
constexpr size_t kDeviceBlocksOffset = 34;
// The first two bytes of this block come before the device's data, which leaves room for 4094
// bytes of it.
constexpr size_t kEngineDialogBlock = 4096;

// Outlives the page and the sheet, so the next setup sheet opens on the row where the last one was
// closed. -1 means no row.
int32_t g_iRememberedRow = -1;

// The file's bytes when it is a regular file no larger than the limit; errno is left set otherwise (EFBIG
// for a file too large, EINVAL for one that is not a regular file).
std::optional<std::vector<uint8_t>> ReadRegularFile(const std::string& strPath, size_t cbMax)
{
    // O_NONBLOCK keeps the open from waiting on something like a named pipe. The type is then
    // checked on the open descriptor, so the file that was checked is the file that is read.
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        errno = EINVAL;
        return std::nullopt;
    }
    if (uint64_t(st.st_size) > cbMax)
    {
        ::close(fd);
        errno = EFBIG;
        return std::nullopt;
    }
    std::vector<uint8_t> ab;
    uint8_t abChunk[65536];
    for (;;)
    {
        const ssize_t cb = ::read(fd, abChunk, sizeof abChunk);
        if (cb < 0)
        {
            // A read interrupted by a signal has delivered nothing and is simply repeated.
            if (errno == EINTR)
                continue;
            // close may change errno, so the error of the read is saved around it for the caller.
            const int iError = errno;
            ::close(fd);
            errno = iError;
            return std::nullopt;
        }
        if (cb == 0)
            break;
        // The size is checked again while reading, because the file may grow after fstat has
        // reported it.
        if (ab.size() + size_t(cb) > cbMax)
        {
            ::close(fd);
            errno = EFBIG;
            return std::nullopt;
        }
        ab.insert(ab.end(), abChunk, abChunk + cb);
    }
    ::close(fd);
    return ab;
}

// Writes the bytes to a regular file (made when missing, never through a link); errno set on failure.
bool WriteRegularFile(const std::string& strPath, std::span<const uint8_t> ab)
{
    // O_TRUNC is left out on purpose of order: the file is emptied by ftruncate only after it has
    // proved to be a regular one.
    const int fd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    bool fDone = ::ftruncate(fd, 0) == 0;
    size_t i = 0;
    while (fDone && i < ab.size())
    {
        // write may take only part of the bytes: if 4096 of 10000 are taken, the next round goes
        // on at 4096 with the remaining 5904. A result of 0 counts as failure, so the loop cannot
        // spin without progress.
        const ssize_t cb = ::write(fd, ab.data() + i, ab.size() - i);
        if (cb < 0 && errno == EINTR)
            continue;
        if (cb <= 0)
            fDone = false;
        else
            i += size_t(cb);
    }
    // An error from ftruncate or write is put back after a successful close; when close itself
    // fails, its own errno is the one reported.
    const int iError = errno;
    if (::close(fd) != 0)
        fDone = false;
    else
        errno = iError;
    return fDone;
}

// The folder part of a path, with its trailing separator.
std::string FolderOf(const std::string& strPath)
{
    // The result can be put directly before a file name: "/a/b.inf" gives "/a/", and a bare
    // "b.inf" gives "./".
    const size_t i = strPath.find_last_of('/');
    return i == std::string::npos ? std::string("./") : strPath.substr(0, i + 1);
}

std::string WithTrailingSeparator(std::string str)
{
    if (str.empty() || str.back() != '/')
        str += '/';
    return str;
}

// The engine's file-error format: its first "%s" takes the name, its second the error text.
std::string FileErrorMessage(std::string strFormat, const std::string& strName, const std::string& strError)
{
    // The text is replaced by hand, not passed to printf, so other percent signs in the format
    // stay as they are. "%s: %s" with "a.drv" and "No data" gives "a.drv: No data"; a format with
    // a single "%s" takes the name only.
    for (const std::string* pstr : {&strName, &strError})
    {
        const size_t i = strFormat.find("%s");
        if (i == std::string::npos)
            break;
        strFormat.replace(i, 2, *pstr);
    }
    return strFormat;
}

} // namespace

// Works out where a scroll request leads without moving the bar. Line and page steps start from
// the present position, while Track takes the caller's iTrack.
int32_t ScrolledPosition(const CvxDialogControl& bar, EvxScrollCode eCode, int32_t iTrack)
{
    const int32_t iMin = bar.RangeMin();
    const int32_t iMax = bar.RangeMax();
    const int32_t iPos = bar.Pos();
    int32_t iNew = iPos;
    switch (eCode)
    {
    case EvxScrollCode::LineLeft:
        iNew = iPos - bar.LineSize();
        break;
    case EvxScrollCode::LineRight:
        iNew = iPos + bar.LineSize();
        break;
    case EvxScrollCode::PageLeft:
        iNew = iPos - bar.PageSize();
        break;
    case EvxScrollCode::PageRight:
        iNew = iPos + bar.PageSize();
        break;
    case EvxScrollCode::Left:
        return iMin;
    case EvxScrollCode::Right:
        return iMax;
    case EvxScrollCode::Track:
        iNew = iTrack;
        break;
    }
    // Steps past an end stop at it: in a range of 0 to 10, a page of 5 from position 9 gives 14
    // and so 10. The inner max is needed because std::clamp is undefined when the upper bound is
    // below the lower one.
    return std::clamp(iNew, iMin, std::max(iMin, iMax));
}

// Maps a device to the kind of panel OpenPanel shows for it. Numbers a class does not list give
// None, and so do negative ones.
EvxDevicePanel DevicePanelFor(int32_t iClass, int32_t iDevice) noexcept
{
    using P = EvxDevicePanel;
    switch (iClass)
    {
    case DeviceClass::kKeyboard:
    case DeviceClass::kPointing:
    case DeviceClass::kTiming:
        return iDevice == 0 || iDevice == 1 ? P::WindowsNote : P::None;
    case DeviceClass::kDisplay:
        if (iDevice >= 0 && iDevice <= 3)
            return P::WindowsNote;
        return iDevice == 4 ? P::DisplayDriver : P::None;
    case DeviceClass::kProportional:
        switch (iDevice)
        {
        case 1:
        case 5:
        case 10:
            return P::SerialPort;
        case 2:
        case 8:
            return P::ButtonMapping;
        case 3:
        case 4:
            return P::Tracker;
        case 6:
            return P::Pointer;
        case 0:
        case 7:
        case 9:
            return P::WindowsNote;
        default:
            // The cases above cover 0 to 10 completely, so only higher and negative numbers arrive
            // here; the higher ones use the dialog named in their driver slot.
            return iDevice > 10 ? P::EngineDialog : P::None;
        }
    case DeviceClass::kSound:
        return iDevice >= 0 && iDevice <= 4 ? P::WindowsNote : P::None;
    case DeviceClass::kNetwork:
        if (iDevice == 0)
            return P::WindowsNote;
        return iDevice == 1 ? P::Network : P::None;
    case DeviceClass::kSerial:
        return iDevice == 0 || iDevice == 1 ? P::WindowsNote : P::None;
    default:
        return P::None;
    }
}

// The range check makes a class number from outside usable: one without a label gives an empty
// text instead of a read past the table.
std::string_view DeviceClassLabel(int32_t iClass) noexcept
{
    return iClass >= 0 && iClass < DeviceClass::kCount ? kClassLabels[iClass] : std::string_view();
}

// Insets the frame by 10 at the sides and bottom and 20 at the top, then centres the panel across.
// For the frame {8, 126, 392, 226} and a width of 300, the inner width is 364, so the left edge is
// 18 + 32 = 50. Right and bottom stay those of the inset frame.
SvxRect PanelPlacement(const SvxRect& rcFrame, int32_t cxPanel) noexcept
{
    const SvxRect rc{rcFrame.left + 10, rcFrame.top + 20, rcFrame.right - 10, rcFrame.bottom - 10};
    return {rc.left + (rc.Width() - cxPanel) / 2, rc.top, rc.right, rc.bottom};
}

// The sheet.

CSetup::CSetup(CvxControlHost& host, std::string strCaption, CvxWindow* pParent, uint32_t iStartPage)
    : CPropertySheetWithQuestionMark(host, std::move(strCaption), pParent, iStartPage)
{
    RemoveApplyAndHelp();
}

void CSetup::AddSetupPage(CSetupPage& page)
{
    // The page learns its sheet before AddPage runs, so it can already reach the shared setting
    // from there on. The sheet keeps plain pointers and does not own the pages.
    page.m_pSetup = this;
    m_apSetupPages.push_back(&page);
    AddPage(page);
}

// Keeps the check boxes of the pages in step. The page that reported the change is skipped, and
// one whose window does not exist yet takes the value in LoadSaveSettings.
void CSetup::SaveSettingsChanged(CSetupPage& from, bool f)
{
    m_fSaveSettings = f;
    for (CSetupPage* pPage : m_apSetupPages)
        if (pPage != &from && pPage->Exists())
            if (CvxDialogControl* pCheck = pPage->Item(kSaveSettings))
                pCheck->SetCheck(f);
}

CSetupPage::CSetupPage(IvxSetupEngine& engine, const SvxShellDialogTemplate& tmpl, std::string strCaption)
    : CPropertyPageWithHelp(engine.Host(), tmpl, std::move(strCaption)), m_engine(engine)
{
}

void CSetupPage::LoadSaveSettings()
{
    // A template may lack the check box and a page may have no sheet; in either case nothing is
    // done.
    if (CvxDialogControl* pCheck = Item(kSaveSettings); pCheck && m_pSetup)
        pCheck->SetCheck(m_pSetup->SaveSettings());
}

void CSetupPage::OnSaveSettings()
{
    if (CvxDialogControl* pCheck = Item(kSaveSettings); pCheck && m_pSetup)
        m_pSetup->SaveSettingsChanged(*this, pCheck->IsChecked());
}

// The Devices page.

CDevicesPage::CDevicesPage(IvxSetupEngine& engine) : CSetupPage(engine, kDevicesTemplate, "Devices") {}

CDevicesPage::~CDevicesPage()
{
    // Called here while the object is still a CDevicesPage, so that its own OnDestroy can run; in
    // a base destructor virtual calls no longer reach this class.
    Destroy();
}

int32_t CDevicesPage::RememberedRow() noexcept
{
    return g_iRememberedRow;
}

void CDevicesPage::ForgetRememberedRow() noexcept
{
    g_iRememberedRow = -1;
}

// Joins the engine's device list with its driver slots: every slot of the same class and device
// number makes a row. A device without a slot gets none, and one with two slots gets two.
void CDevicesPage::BuildRows()
{
    m_aRows.clear();
    IvxSetupEngine& engine = Engine();
    for (const DeviceListEntry& entry : DeviceEntries(engine.abDeviceList))
    {
        // The class indexes aDrivers, so a number outside the known classes is passed over.
        if (entry.uClass >= DeviceClass::kCount)
            continue;
        const auto& aSlots = engine.aDrivers[size_t(entry.uClass)];
        for (int32_t iSlot = 0; iSlot < kDriverSlots; ++iSlot)
        {
            const SvxDriverSlot& slot = aSlots[size_t(iSlot)];
            if (slot.iDevice != entry.iDevice)
                continue;
            if (m_aRows.size() == kMaxDeviceRows)
                return;
            // A slot with a nonzero status is stored as -1, offline. offState remembers where the
            // device's state byte lies, so that OnOK can write it back.
            m_aRows.push_back({entry.uClass, entry.iDevice, iSlot,
                               slot.wStatus != 0 ? -1 : int32_t(slot.bState), entry.offState});
        }
    }
}

void CDevicesPage::FillList()
{
    CvxDialogControl& list = *Item(kDeviceList);
    // The choice is kept by index across the refill, which works because the rows keep their
    // order.
    const int32_t iCurrent = list.Current();
    list.Lines().clear();
    for (size_t i = 0; i < m_aRows.size(); ++i)
    {
        const SvxDeviceRow& row = m_aRows[i];
        std::string strName = Engine().aDrivers[size_t(row.iClass)][size_t(row.iSlot)].strDriver;
        // Short names are filled with blanks to 15 characters, so a name of 5 gets 10 of them; the
        // max keeps a longer name whole.
        strName.resize(std::max(strName.size(), kDriverNameShown), ' ');
        std::string strLine(DeviceClassLabel(row.iClass));
        strLine += strName;
        // Offline must be tested first: -1 has all its bits set and would otherwise pass for
        // enabled.
        strLine += row.iState < 0 ? "\tOffline" : (row.iState & kDeviceEnabled) ? "\tEnabled" : "\tDisabled";
        list.AddLine(std::move(strLine), uint32_t(i));
    }
    list.SetCurrent(iCurrent);
}

// The pointer leads into m_aRows, so it holds only until the rows are rebuilt or cleared. It is
// null when no valid row is chosen.
const SvxDeviceRow* CDevicesPage::SelectedRow() const
{
    const int32_t i = Item(kDeviceList)->Current();
    return i >= 0 && size_t(i) < m_aRows.size() ? &m_aRows[size_t(i)] : nullptr;
}

void CDevicesPage::SetButtons()
{
    // Starts from all three disabled, which is also the final state without a chosen row. An
    // enabled device then gets Disable and Reset; a disabled or offline one gets Enable.
    Item(kEnable)->Enable(false);
    Item(kDisable)->Enable(false);
    Item(kReset)->Enable(false);
    const SvxDeviceRow* pRow = SelectedRow();
    if (!pRow)
        return;
    if (pRow->iState >= 0 && (pRow->iState & kDeviceEnabled))
    {
        Item(kDisable)->Enable(true);
        Item(kReset)->Enable(true);
    }
    else
        Item(kEnable)->Enable(true);
}

bool CDevicesPage::OnSetActive()
{
    if (CSetup* pSetup = SetupSheet())
        pSetup->SetCurrentPage(0);
    LoadSaveSettings();
    // The rows are read from the engine only on the first activation after the window is made.
    // Coming back from the other page must not rebuild them, or changes not yet confirmed with OK
    // would be lost.
    if (!m_fOpened)
    {
        m_fOpened = true;
        BuildRows();
        FillList();
        // The remembered row may be from an earlier sheet with more devices, so it is checked
        // against the present rows. Rows above kHighestOpeningRow are selected without opening
        // their panel.
        if (g_iRememberedRow >= 0 && size_t(g_iRememberedRow) < m_aRows.size())
        {
            Item(kDeviceList)->SetCurrent(g_iRememberedRow);
            if (g_iRememberedRow <= kHighestOpeningRow)
                OpenPanel();
        }
    }
    SetButtons();
    SetFocusTo(0);
    return true;
}

void CDevicesPage::SelectRow(int32_t iRow)
{
    Item(kDeviceList)->SetCurrent(iRow);
    // Apply mode must be set before ClosePanel, since the old panel stores its values while it is
    // destroyed. Only then is the new row's panel opened.
    m_iApplyMode = kApplyMode;
    ClosePanel();
    OpenPanel();
    SetButtons();
    SetModified();
}

void CDevicesPage::OpenPanel()
{
    const SvxDeviceRow* pRow = SelectedRow();
    if (!pRow)
        return;
    const EvxDevicePanel eKind = DevicePanelFor(pRow->iClass, pRow->iDevice);
    // These devices have no panel in the page: the engine's own dialog runs to its end here, and
    // m_pPanel stays empty.
    if (eKind == EvxDevicePanel::EngineDialog)
    {
        RunEngineDialog(*pRow);
        return;
    }
    std::unique_ptr<CDevicePanel> pPanel = MakeDevicePanel(*this, eKind, pRow->iDevice);
    if (!pPanel || !pPanel->CreateChild())
        return;
    const CvxDialogControl& frame = *Item(kPanelFrame);
    const SvxRect rcScreen = frame.WindowRect();
    // The frame's rectangle is in screen coordinates, but the panel is placed as a child of the
    // page, so the corner is converted and the size kept.
    const SvxRect rcFrame = SvxRect::FromSize(ScreenToClient(rcScreen.TopLeft()), rcScreen.Size());
    // Hidden while it is moved, so that it does not appear at its first position.
    pPanel->Show(false);
    pPanel->Move(PanelPlacement(rcFrame, pPanel->WindowRect().Width()));
    pPanel->Show(true);
    m_pPanel = std::move(pPanel);
}

// The caller must set m_iApplyMode beforehand, as it decides whether the panel's values are kept.
// Without an open panel nothing happens.
void CDevicesPage::ClosePanel()
{
    if (!m_pPanel)
        return;
    // The panel stores its values while it is destroyed, when the page is in apply mode.
    m_pPanel->Destroy();
    m_pPanel.reset();
}

void CDevicesPage::RunEngineDialog(const SvxDeviceRow& row)
{
    IvxSetupEngine& engine = Engine();
    // A device that the engine's list no longer holds has no data to edit, so no dialog is opened.
    const auto entry = engine.FindDevice(row.iClass, row.iDevice);
    if (!entry)
        return;
    const std::string strDialog = engine.aDrivers[size_t(row.iClass)][size_t(row.iSlot)].strDialog;
    CvxWindow* pSheet = SetupSheet();
    // The sheet is hidden while the engine's dialog is up and shown again below, whatever the
    // answer was.
    if (pSheet)
        pSheet->Show(false);
    engine.PumpAppMessages();
    engine.BringMainFrameToTop();
    std::vector<uint8_t> abBlock(kEngineDialogBlock, 0);
    std::span<uint8_t> abData = engine.DataOf(*entry);
    // The data goes in from byte 2 on; the rest of the block stays zero. Data longer than 4094
    // bytes is cut to fit.
    const size_t cb = std::min(abData.size(), kEngineDialogBlock - 2);
    std::copy_n(abData.begin(), cb, abBlock.begin() + 2);
    // Only OK copies the block back; any other answer drops the changes along with it.
    if (engine.OpenDialogAtPointer(strDialog, abBlock) == ShellAnswer::kOK)
    {
        // The engine may have changed the list meanwhile: find the entry again before writing.
        if (const auto after = engine.FindDevice(row.iClass, row.iDevice))
        {
            std::span<uint8_t> abAfter = engine.DataOf(*after);
            // The length is taken from the entry as it is now, so a size that changed meanwhile
            // does not lead to a write past its end.
            std::copy_n(abBlock.begin() + 2, std::min(abAfter.size(), abBlock.size() - 2), abAfter.begin());
        }
    }
    engine.DiscardInputMessages();
    if (pSheet)
        pSheet->Show(true);
}

void CDevicesPage::OnCommand(uint16_t wId)
{
    switch (wId)
    {
    case kEnable:
        Enable();
        break;
    case kDisable:
        Disable();
        break;
    case kReset:
        Reset();
        break;
    case kAdd:
        Add();
        break;
    case kSaveSettings:
        // The command handler flips the box itself, and OnSaveSettings then reads the new state
        // and passes it to the sheet, so this order matters.
        if (CvxDialogControl* pCheck = Item(kSaveSettings))
            pCheck->SetCheck(!pCheck->IsChecked());
        OnSaveSettings();
        break;
    default:
        break;
    }
}

void CDevicesPage::Enable()
{
    const int32_t iRow = Item(kDeviceList)->Current();
    // The button's state is checked as well, so a command that arrives while it is disabled
    // changes nothing.
    if (iRow < 0 || size_t(iRow) >= m_aRows.size() || !Item(kEnable)->IsEnabled())
        return;
    SvxDeviceRow& row = m_aRows[size_t(iRow)];
    // An offline row holds -1 with every bit set, so it is given a proper state before the bits
    // are changed.
    if (row.iState < 0)
        row.iState = kDeviceEnabled;
    // Only the row changes here; the engine's device list and driver slots are written in OnOK.
    row.iState = (row.iState | kDeviceEnabled) & ~int32_t(kDeviceDisabledByUser);
    FillList();
    Item(kDeviceList)->SetCurrent(iRow);
    SetButtons();
    SetModified();
    SetFocusTo(kDeviceList);
}

void CDevicesPage::Disable()
{
    const int32_t iRow = Item(kDeviceList)->Current();
    // Offline rows are left out, because their -1 is a marker and not a set of bits.
    if (iRow < 0 || size_t(iRow) >= m_aRows.size() || m_aRows[size_t(iRow)].iState < 0 ||
        !Item(kDisable)->IsEnabled())
        return;
    SvxDeviceRow& row = m_aRows[size_t(iRow)];
    // Besides clearing the enabled bit this records that the user did it; Enable removes that mark
    // again. The other bits are kept.
    row.iState = (row.iState & ~int32_t(kDeviceEnabled)) | kDeviceDisabledByUser;
    FillList();
    Item(kDeviceList)->SetCurrent(iRow);
    SetButtons();
    SetModified();
    SetFocusTo(kDeviceList);
}

// Loads the device's stored data into the active settings and restarts its driver. This applies
// only to an online Proportional device with a registered driver, and not to the pointer device;
// in other cases only the focus moves.
void CDevicesPage::Reset()
{
    const SvxDeviceRow* pRow = SelectedRow();
    if (pRow && pRow->iState >= 0 && pRow->iClass == DeviceClass::kProportional)
    {
        IvxSetupEngine& engine = Engine();
        const auto& aSlots = engine.aDrivers[size_t(DeviceClass::kProportional)];
        int32_t iSlot = -1;
        // Searches by device number without stopping, so the last matching slot is used.
        for (int32_t i = 0; i < kDriverSlots; ++i)
            if (aSlots[size_t(i)].iDevice == pRow->iDevice)
                iSlot = i;
        if (iSlot >= 0 && aSlots[size_t(iSlot)].fRegistered && pRow->iDevice != kPointerDevice)
        {
            // The driver is closed before the settings change and opened after, so it starts with
            // the new data and does not run while they are replaced.
            engine.DriverClose(DeviceClass::kProportional, iSlot);
            if (const auto entry = engine.FindDevice(DeviceClass::kProportional, pRow->iDevice))
            {
                std::span<const uint8_t> abData = engine.DataOf(*entry);
                // This test also keeps the subtraction below from wrapping around, since sizes are
                // unsigned.
                if (engine.abInputSettings.size() > kDeviceSettingsOffset)
                {
                    // The copy is limited by the data present, by kDeviceDataBytes and by the room
                    // after offset 80: settings of 100 bytes take at most 20.
                    const size_t cb = std::min({abData.size(), kDeviceDataBytes,
                                                engine.abInputSettings.size() - kDeviceSettingsOffset});
                    std::copy_n(abData.begin(), cb, engine.abInputSettings.begin() + kDeviceSettingsOffset);
                }
            }
            engine.DriverOpen(DeviceClass::kProportional, iSlot);
            SetModified();
        }
    }
    SetFocusTo(kDeviceList);
}

void CDevicesPage::Add()
{
    IvxSetupEngine& engine = Engine();
    const auto path = engine.AskOpenFile("INF", kDeviceInfFilter);
    SetModified();
    if (!path || path->empty())
        return;
    SetFocusTo(kDeviceList);
    const auto abFile = ReadRegularFile(*path, kMaxInfBytes);
    if (!abFile)
        return;
    // A view into abFile, not a copy, so the file's bytes must stay alive while it is used.
    const std::string_view strFile(reinterpret_cast<const char*>(abFile->data()), abFile->size());
    const auto info =
        ParseDeviceInformation(strFile, engine.SystemMessage(EvxSystemMessage::DeviceSeparators));
    if (!info)
        return;
    const std::string strFolder = FolderOf(*path);
    // The driver is copied next to the program and later loaded as code, and the resource file must lie
    // beside the information file: names that lead elsewhere are refused.
    if (!IsPlainFileName(info->strDriver) ||
        (!info->strResource.empty() && !IsPlainFileName(info->strResource)))
    {
        engine.ShowAlert(engine.SystemMessage(EvxSystemMessage::InstallFailed), EvxAlertCaption::Error);
        return;
    }
    SvxDeviceInstall install;
    install.strDriver = info->strDriver;
    // The resource file is optional; without one the path stays unset.
    if (!info->strResource.empty())
        install.resourcePath = strFolder + info->strResource;
    install.iClass = info->iClass;
    install.iDevice = info->iDevice;
    // Only the first cSettings bytes were given by the information file, so only those are handed
    // on.
    install.abSettings.assign(info->abSettings.begin(),
                              info->abSettings.begin() + std::ptrdiff_t(info->cSettings));
    if (engine.InstallDevice(install) == -1)
    {
        engine.ShowAlert(engine.SystemMessage(EvxSystemMessage::InstallFailed), EvxAlertCaption::Error);
        return;
    }
    // The flag is kept until OnOK, which then marks the driver block as modified.
    if (CopyDriver(strFolder, info->strDriver))
        m_fDriverCopied = true;
    engine.ShowAlert(engine.SystemMessage(EvxSystemMessage::InstallSucceeded), EvxAlertCaption::Application);
}

bool CDevicesPage::CopyDriver(const std::string& strFromFolder, const std::string& strDriver)
{
    IvxSetupEngine& engine = Engine();
    const std::string strFrom = strFromFolder + strDriver;
    const std::string strTo = WithTrailingSeparator(engine.strProgramFolder) + strDriver;
    // Reads errno, so it must be called right after the failed file operation, before anything
    // else can change it.
    auto fileError = [&](const std::string& strPath)
    {
        engine.ShowAlert(FileErrorMessage(engine.SystemMessage(EvxSystemMessage::FileError), strPath,
                                          engine.FileErrorText(errno)),
                         EvxAlertCaption::Error);
    };
    const auto abDriver = ReadRegularFile(strFrom, kMaxDriverBytes);
    if (!abDriver)
    {
        // EFBIG comes from the size limit in ReadRegularFile and gets a message of its own; other
        // errors are shown with the path and the system's reason.
        if (errno == EFBIG)
            engine.ShowAlert(engine.SystemMessage(EvxSystemMessage::OutOfMemory), EvxAlertCaption::Error);
        else
            fileError(strFrom);
        return false;
    }
    if (!WriteRegularFile(strTo, *abDriver))
    {
        fileError(strTo);
        return false;
    }
    return true;
}

void CDevicesPage::FillFurtherDeviceBlocks()
{
    // From offset 34 the settings hold one block per enabled Proportional device, 2n + 1 bytes each: n
    // sensitivities, n dead zones and the axis count. An empty block of a further device gets the first
    // device's settings, axis by axis, at the offset the layout gives it.
    IvxSetupEngine& engine = Engine();
    const auto& aSlots = engine.aDrivers[size_t(DeviceClass::kProportional)];
    const std::vector<int32_t>& aiEnabled = engine.aiEnabledProportional;
    // Turns the k-th enabled device into its driver slot, or null when the stored slot number is
    // out of range.
    auto slotOf = [&](size_t k) -> const SvxDriverSlot*
    {
        const int32_t i = aiEnabled[k];
        return i >= 0 && i < kDriverSlots ? &aSlots[size_t(i)] : nullptr;
    };
    if (aiEnabled.empty() || !slotOf(0))
        return;
    const size_t cFirst = size_t(std::clamp(slotOf(0)->cAxes, 0, 6));
    std::vector<uint8_t>& abRecord = engine.abInputRecord;
    const std::vector<uint8_t>& abTable = engine.abInputSettings;
    // The first block is the source of every copy, so the record must hold all of it: with six
    // axes that is 34 + 13 = 47 bytes.
    if (abRecord.size() < kDeviceBlocksOffset + 2 * cFirst + 1)
        return;
    size_t iBlock = kDeviceBlocksOffset + 2 * cFirst + 1;
    for (size_t k = 1; k < aiEnabled.size(); ++k)
    {
        const SvxDriverSlot* pSlot = slotOf(k);
        // Without the slot the length of this block is unknown, and with it the place of every
        // later one, so the work ends here.
        if (!pSlot)
            return;
        const size_t n = size_t(std::clamp(pSlot->cAxes, 0, 6));
        const size_t cb = 2 * n + 1;
        if (iBlock + cb > abRecord.size() || iBlock + cb > abTable.size())
            return;
        // Whether a block is empty is judged by the active settings, while the values are read
        // from and written to the input record; both must therefore reach the block's end.
        const bool fEmpty =
            std::all_of(abTable.begin() + std::ptrdiff_t(iBlock),
                        abTable.begin() + std::ptrdiff_t(iBlock + cb), [](uint8_t b) { return !b; });
        if (pSlot->wStatus == 0 && fEmpty && n != 0 && pSlot->iDevice != kPointerDevice)
        {
            for (size_t a = 0; a < n; ++a)
            {
                // Axes the first device does not have get 0: with three axes there and six here,
                // the last three are zero. The dead zones start after cFirst bytes in the source
                // but after n in the target, because the two counts may differ.
                abRecord[iBlock + a] = a < cFirst ? abRecord[kDeviceBlocksOffset + a] : 0;
                abRecord[iBlock + n + a] = a < cFirst ? abRecord[kDeviceBlocksOffset + cFirst + a] : 0;
            }
            // The number of axes at once cannot exceed the device's own: 5 becomes 3 for a device
            // with three axes.
            abRecord[iBlock + 2 * n] =
                uint8_t(std::min<size_t>(abRecord[kDeviceBlocksOffset + 2 * cFirst], n));
        }
        // Skipped devices also take up their block, so the offset moves on for them too.
        iBlock += cb;
    }
}

void CDevicesPage::OnOK()
{
    IvxSetupEngine& engine = Engine();
    if (m_pPanel)
    {
        // The order matters: the display mode is read from the panel's list while the panel still
        // exists, and closing it in apply mode then stores its values.
        m_iApplyMode = kApplyMode;
        if (m_pPanel->Kind() == EvxDevicePanel::DisplayDriver)
            if (const CvxDialogControl* pList = m_pPanel->Item(PanelControl::kDriverList);
                pList && pList->IsEnabled() && pList->Current() >= 0)
                engine.SelectDisplayMode(pList->Current());
        ClosePanel();
    }
    g_iRememberedRow = Item(kDeviceList)->Current();
    size_t cEnabledProportional = 0;
    for (const SvxDeviceRow& row : m_aRows)
    {
        // Offline rows are not written, since -1 is no state to store; the list and the slot keep
        // theirs.
        if (row.iState < 0)
            continue;
        // The state goes to two places, the device list and the driver slot, which have to agree.
        if (row.iEntryState < engine.abDeviceList.size())
            engine.abDeviceList[row.iEntryState] = uint8_t(row.iState);
        engine.aDrivers[size_t(row.iClass)][size_t(row.iSlot)].bState = uint8_t(row.iState);
        if (row.iClass == DeviceClass::kProportional && (row.iState & kDeviceEnabled))
            ++cEnabledProportional;
    }
    // With a single enabled device there is only the first block and nothing to fill.
    if (cEnabledProportional > 1)
        FillFurtherDeviceBlocks();
    m_iApplyMode = kKeepMode;
    // The devices are opened only now, after the new states and settings are in place.
    engine.OpenInputDevices();
    engine.ConfigureDevices();
    engine.LoadInputLayout(engine.iInputLayout);
    engine.preferences.fModified = true;
    if (m_fDriverCopied)
        engine.fDriverBlockModified = true;
}

void CDevicesPage::OnCancel()
{
    g_iRememberedRow = Item(kDeviceList)->Current();
    // Keep mode comes before ClosePanel, so the panel goes without storing. Changed rows are
    // dropped too, as they exist only in m_aRows; the chosen row is still remembered.
    m_iApplyMode = kKeepMode;
    ClosePanel();
}

intptr_t CDevicesPage::OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    // Answered here and not passed on: the focus goes to the Save settings box.
    if (uMessage == DialogMessage::kFocusNotify)
    {
        SetFocusTo(kSaveSettings);
        return 0;
    }
    return CSetupPage::OnMessage(uMessage, wParam, lParam);
}

void CDevicesPage::OnDestroy()
{
    // A panel still open goes without storing: only the page's OK stores.
    m_iApplyMode = kKeepMode;
    ClosePanel();
    m_aRows.clear();
    // Makes the next activation read the rows from the engine again if the window is created anew.
    m_fOpened = false;
    CSetupPage::OnDestroy();
}

int32_t RunSetupSheet(IvxSetupEngine& engine, std::string strCaption, uint32_t iStartPage,
                      int32_t* piLastPage)
{
    CSetup sheet(engine.Host(), std::move(strCaption), engine.MainFrame(), iStartPage);
    CDevicesPage devices(engine);
    CDisplayPage display(engine);
    // The order of adding fixes the page numbers: Devices is page 0, which is what its OnSetActive
    // reports to the sheet.
    sheet.AddSetupPage(devices);
    sheet.AddSetupPage(display);
    const int32_t iResult = sheet.DoModal();
    // The last page is read after the sheet has closed but while the object still exists; a caller
    // that does not need it passes null.
    if (piLastPage)
        *piLastPage = sheet.CurrentPage();
    return iResult;
}

} // namespace Quillomere
