// The shell's substitutes for engine dialogs and the table that names them.
#include "ShellDialogs/shelldialogs.h"

#include "ShellDialogs/timings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Quillomere
{

namespace
{

constexpr char kCR = '\r';
constexpr char kLF = '\n';

// Control ids.
constexpr uint16_t kWorldText = 1695;
constexpr uint16_t kWorldPrevious = 1897;
constexpr uint16_t kWorldNext = 1898;
constexpr uint16_t kWorldDelete = 1899;
constexpr uint16_t kWorldInsert = 1900;
constexpr uint16_t kInsertChoices[] = {1007, 1032, 1304, 1404};
constexpr int32_t kInsertAnswers[] = {ShellAnswer::kInsertFirst, ShellAnswer::kInsertSecond,
                                      ShellAnswer::kInsertThird, ShellAnswer::kInsertFourth};
constexpr uint16_t kPrintLines[] = {1421, 1423, 1424, 1425, 1426, 1427, 1428, 1429, 1430, 1422};
constexpr uint16_t kErrorText = 1434;
constexpr uint16_t kErrorCheck = 1493;
constexpr uint16_t kErrorFirst = 1809;
constexpr uint16_t kErrorSecond = 1810;
constexpr uint16_t kScreenName = 2926;
constexpr uint16_t kScreenBrowse = 2925;
constexpr uint16_t kScreenFormat = 2927;
constexpr uint16_t kScreenLast = 2928;
constexpr uint16_t kRateMax = 2484;
constexpr uint16_t kRateScale = 2486;
constexpr uint16_t kRateEnabled = 2482;

using K = EvxControlKind;

constexpr SvxControlTemplate kWorldControls[] = {
    {K::Edit, kWorldText, "", {8, 8, 392, 208}},
    {K::Button, kWorldPrevious, "Previous", {8, 216, 80, 238}},
    {K::Button, kWorldNext, "Next", {88, 216, 160, 238}},
    {K::Button, kWorldDelete, "Delete", {168, 216, 240, 238}},
    {K::Button, kWorldInsert, "Insert", {248, 216, 320, 238}},
    {K::Button, IDCANCEL, "Cancel", {248, 246, 320, 268}},
    {K::Button, IDOK, "OK", {328, 246, 392, 268}},
};
constexpr SvxShellDialogTemplate kWorldTemplate{
    246, "Edit World Information", {80, 60, 480, 336}, kWorldControls};

constexpr SvxControlTemplate kInsertControls[] = {
    {K::Button, 1007, "Insert Before", {8, 8, 128, 30}}, {K::Button, 1032, "Insert After", {8, 36, 128, 58}},
    {K::Button, 1304, "Insert First", {8, 64, 128, 86}}, {K::Button, 1404, "Insert Last", {8, 92, 128, 114}},
    {K::Button, IDCANCEL, "Cancel", {8, 124, 128, 146}},
};
constexpr SvxShellDialogTemplate kInsertTemplate{255, "Insert", {160, 120, 296, 274}, kInsertControls};

constexpr SvxControlTemplate kPrintControls[] = {
    {K::Static, 1421, "", {8, 8, 392, 22}},           {K::Static, 1423, "", {8, 24, 392, 38}},
    {K::Static, 1424, "", {8, 40, 392, 54}},          {K::Static, 1425, "", {8, 56, 392, 70}},
    {K::Static, 1426, "", {8, 72, 392, 86}},          {K::Static, 1427, "", {8, 88, 392, 102}},
    {K::Static, 1428, "", {8, 104, 392, 118}},        {K::Static, 1429, "", {8, 120, 392, 134}},
    {K::Static, 1430, "", {8, 136, 392, 150}},        {K::Static, 1422, "", {8, 152, 392, 166}},
    {K::Button, IDOK, "Close", {320, 176, 392, 198}},
};
constexpr SvxShellDialogTemplate kPrintTemplate{
    267, "RXL Program Output", {100, 100, 500, 306}, kPrintControls};

constexpr SvxControlTemplate kErrorControls[] = {
    {K::Edit, kErrorText, "", {8, 8, 392, 160}},
    {K::CheckBox, kErrorCheck, "Do not stop on this error again", {8, 168, 240, 184}},
    {K::Button, kErrorFirst, "Debug", {8, 192, 88, 214}},
    {K::Button, kErrorSecond, "Edit", {96, 192, 176, 214}},
    {K::Button, IDCANCEL, "Continue", {312, 192, 392, 214}},
};
constexpr SvxShellDialogTemplate kErrorTemplate{295, "RXL Error", {120, 120, 520, 342}, kErrorControls};

constexpr SvxControlTemplate kScreenControls[] = {
    {K::Edit, kScreenName, "", {8, 8, 240, 28}},
    {K::Button, kScreenBrowse, "Browse...", {248, 8, 320, 28}},
    {K::ComboBox, kScreenFormat, "", {8, 36, 120, 56}},
    {K::Static, kScreenLast, "", {8, 64, 320, 80}},
    {K::Button, IDOK, "OK", {168, 88, 240, 110}},
    {K::Button, IDCANCEL, "Cancel", {248, 88, 320, 110}},
};
constexpr SvxShellDialogTemplate kScreenTemplate{584, "Save Screen", {120, 120, 448, 238}, kScreenControls};
constexpr const char* kScreenFormats[] = {"BMP", "GIF", "JPG", "PCX", "TGA", "TIF"};
constexpr uint32_t kScreenFilters[] = {0x200000, 0x20000, 0x100000, 0x10000, 0x80000, 0x40000};
constexpr uint32_t kFilterBase = 0x80000000;
constexpr size_t kScreenNameBytes = 128;

constexpr SvxControlTemplate kRateControls[] = {
    {K::Static, kNoControlId, "Max Frame Rate", {8, 8, 120, 24}},
    {K::Edit, kRateMax, "", {128, 8, 200, 24}},
    {K::Static, kNoControlId, "Time Scale", {8, 32, 120, 48}},
    {K::Edit, kRateScale, "", {128, 32, 200, 48}},
    {K::CheckBox, kRateEnabled, "Enabled", {8, 56, 120, 72}},
    {K::Button, IDOK, "OK", {48, 80, 120, 102}},
    {K::Button, IDCANCEL, "Cancel", {128, 80, 200, 102}},
};
constexpr SvxShellDialogTemplate kRateTemplate{447, "Frame Rates", {140, 140, 348, 250}, kRateControls};

// The text from the block's pointer up to its NUL or the block's end, at most the limit.
std::string TextOf(std::span<const uint8_t> ab, size_t cLimit)
{
    size_t c = 0;
    while (c < ab.size() && c < cLimit && ab[c] != 0)
        ++c;
    return std::string(reinterpret_cast<const char*>(ab.data()), c);
}

// Writes the text and its NUL from the block's pointer, growing the block when it is too small, and
// cutting the text when it cannot grow.
void WriteText(IvxShellDialogEngine& engine, std::string_view str)
{
    if (engine.DataBlock().Data().size() < str.size() + 1)
        engine.ResizeDataBlock(str.size() + 1);
    const std::span<uint8_t> ab = engine.DataBlock().Data();
    if (ab.empty())
        return;
    const size_t c = std::min(str.size(), ab.size() - 1);
    std::memcpy(ab.data(), str.data(), c);
    ab[c] = 0;
}

std::string FormatFixed2(double d)
{
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.2f", d);
    return sz;
}

std::string_view Trimmed(std::string_view str)
{
    while (!str.empty() && str.front() == ' ')
        str.remove_prefix(1);
    while (!str.empty() && str.back() == ' ')
        str.remove_suffix(1);
    return str;
}

template <class T>
std::optional<T> ParseField(std::string_view str)
{
    str = Trimmed(str);
    T value{};
    const auto [p, ec] = std::from_chars(str.data(), str.data() + str.size(), value);
    if (str.empty() || ec != std::errc() || p != str.data() + str.size())
        return std::nullopt;
    return value;
}

uint16_t Rounded16(double d)
{
    return uint16_t(std::clamp(std::lround(d), 0L, 65535L));
}

} // namespace

std::optional<double> FieldNumber(std::string_view str)
{
    const auto value = ParseField<double>(str);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

std::optional<int32_t> FieldWholeNumber(std::string_view str)
{
    return ParseField<int32_t>(str);
}

std::string RangeMessageText(int32_t iMin, int32_t iMax)
{
    return "Please enter a number between " + std::to_string(iMin) + " and " + std::to_string(iMax) + ".";
}

std::string WithLineFeeds(std::string_view str, size_t cLimit)
{
    std::string strOut;
    strOut.reserve(std::min(cLimit, str.size() * 2));
    for (size_t i = 0; i < str.size(); ++i)
    {
        strOut += str[i];
        // A line feed goes in only where the rest of the text still fits after it.
        if (str[i] == kCR && (i + 1 == str.size() || str[i + 1] != kLF) &&
            strOut.size() + 1 + (str.size() - i - 1) <= cLimit)
            strOut += kLF;
    }
    return strOut;
}

std::string WithoutLineFeeds(std::string_view str)
{
    std::string strOut;
    strOut.reserve(str.size());
    for (size_t i = 0; i < str.size(); ++i)
        if (!(str[i] == kLF && i > 0 && str[i - 1] == kCR))
            strOut += str[i];
    return strOut;
}

std::string ScreenNameStem(std::string_view strPath)
{
    const size_t iSep = strPath.find_last_of(":\\/");
    const size_t iStart = iSep == std::string_view::npos ? 0 : iSep + 1;
    const size_t cKeep = iSep == std::string_view::npos ? 6 : 5;
    std::string_view str = strPath.substr(0, std::min(strPath.size(), iStart + cKeep));
    if (const size_t iDot = str.find('.', iStart); iDot != std::string_view::npos)
        str = str.substr(0, iDot);
    return std::string(str);
}

// The table.

CvxShellDialogs::CvxShellDialogs(IvxShellDialogEngine& engine) : m_engine(engine) {}

CvxShellDialogs::~CvxShellDialogs() = default;

int32_t CvxShellDialogs::FindShellDialog(const std::string& strName, int32_t& iAnswer)
{
    using TvxSubstitute = void (CvxShellDialogs::*)(const std::string&);
    struct SvxEntry
    {
        const char* pszName;
        TvxSubstitute pSubstitute;
    };
    static constexpr SvxEntry kTable[] = {
        {"EDIT_W_HELP", &CvxShellDialogs::WorldInformation},
        {"ALERT_HELP", &CvxShellDialogs::WorldInformation},
        {"EDIT_SCREENNAME", &CvxShellDialogs::ScreenName},
        {"RXL_PRINT", &CvxShellDialogs::RxlPrint},
        {"~RXL_PRINT", &CvxShellDialogs::RxlPrintClose},
        {"RXL_ERROR", &CvxShellDialogs::RxlError},
        {"~RXL_ERROR", &CvxShellDialogs::RxlErrorClose},
        {"MENU_V_TIMES", &CvxShellDialogs::Timings},
        {"~MENU_V_TIMES", &CvxShellDialogs::TimingsClose},
        {"EDIT_RATES", &CvxShellDialogs::FrameRates},
    };
    for (const SvxEntry& entry : kTable)
        if (strName == entry.pszName)
        {
            (this->*entry.pSubstitute)(strName);
            if (m_engine.hPendingDialog == 0 && !(m_engine.uDisplayFlags & kDisplayKeepInput))
                m_engine.DiscardInputMessages();
            iAnswer = m_engine.iAnswer;
            m_engine.iAnswer = 0;
            return 1;
        }
    return 0;
}

void CvxShellDialogs::WorldInformation(const std::string& strName)
{
    if (strName == "ALERT_HELP")
    {
        // The viewer works on a copy: what it writes back never reaches the world.
        std::string strCopy = TextOf(m_engine.DataBlock().Data(), kWorldTextLimit);
        CPersistentDialog(*this, strName, strCopy).DoModal();
        return;
    }
    std::string strText = TextOf(m_engine.DataBlock().Data(), kWorldTextLimit);
    const std::string strBefore = strText;
    CPersistentDialog(*this, strName, strText).DoModal();
    if (strText != strBefore)
        WriteText(m_engine, strText);
}

void CvxShellDialogs::RxlPrint(const std::string&)
{
    if (!m_pPrint)
    {
        m_pPrint = std::make_unique<CRXLPrintDlg>(m_engine.Host(), m_engine.MainFrame());
        if (!m_pPrint->CreateModeless())
        {
            m_pPrint.reset();
            return;
        }
    }
    m_pPrint->SetLines(m_engine.astrPrintLines);
    if (!m_engine.MainFrameMinimised())
        m_pPrint->Show(true);
    if (m_engine.iAnswer == 0)
        m_engine.PumpAppMessages();
}

void CvxShellDialogs::RxlPrintClose(const std::string&)
{
    if (m_pPrint)
    {
        m_pPrint->Show(false);
        m_pPrint.reset();
    }
    m_engine.fPrintWindow = false;
    m_engine.iAnswer = ShellAnswer::kCancel;
}

void CvxShellDialogs::RxlError(const std::string&)
{
    if (!m_pError)
    {
        if (m_engine.iAnswer == 0)
            m_engine.PumpAppMessages();
        m_pError = std::make_unique<CRXLErrorDlg>(m_engine.Host(), m_engine.MainFrame());
        if (!m_pError->CreateModeless())
        {
            m_pError.reset();
            return;
        }
        m_pError->Show(!m_engine.MainFrameMinimised());
        m_engine.hPendingDialog = reinterpret_cast<uintptr_t>(m_pError.get());
        const SvxDataBlock block = m_engine.DataBlock();
        if (const uint8_t* pbFlag = block.At(-1))
            m_pError->Item(kErrorCheck)->SetCheck(*pbFlag & 1);
        CvxDialogControl* pText = m_pError->Item(kErrorText);
        const std::string strText = TextOf(block.Data(), block.Data().size());
        pText->SetText(WithLineFeeds(strText, strText.size() * 2));
        pText->SetFixedPitch(true);
        return;
    }
    const uint16_t wPressed = m_pError->Pressed();
    if (wPressed == 0)
        return;
    m_engine.iAnswer = wPressed == kErrorFirst    ? ShellAnswer::kErrorFirst
                       : wPressed == kErrorSecond ? ShellAnswer::kErrorSecond
                                                  : ShellAnswer::kErrorContinue;
    if (uint8_t* pbFlag = m_engine.DataBlock().At(-1))
        *pbFlag = m_pError->Item(kErrorCheck)->IsChecked() ? 1 : 0;
    m_pError.reset();
    m_engine.fErrorWindow = false;
    m_engine.hPendingDialog = 0;
}

void CvxShellDialogs::RxlErrorClose(const std::string&)
{
    if (!m_pError)
        return;
    m_pError.reset();
    m_engine.fErrorWindow = false;
    m_engine.hPendingDialog = 0;
    m_engine.iAnswer = ShellAnswer::kCancel;
}

void CvxShellDialogs::ScreenName(const std::string&)
{
    CScreenNameDlg(*this).DoModal();
}

void CvxShellDialogs::FrameRates(const std::string&)
{
    CEditFrameRates(m_engine).DoModal();
}

// World information.

CPersistentDialog::CPersistentDialog(CvxShellDialogs& dialogs, const std::string& strName,
                                     std::string& strText)
    : CDialogWithHelp(dialogs.Engine().Host(), kWorldTemplate, nullptr), m_dialogs(dialogs),
      m_fViewer(strName == "ALERT_HELP"), m_strText(strText)
{
}

bool CPersistentDialog::OnInitDialog()
{
    const bool fResult = CDialogWithHelp::OnInitDialog();
    if (const auto pt = m_dialogs.SharedPosition())
        MoveTo(*pt);
    IvxShellDialogEngine& engine = m_dialogs.Engine();
    const std::string strEngineDialog = m_fViewer ? "ALERT_HELP" : "EDIT_W_HELP";
    Item(kWorldPrevious)->Enable(!(engine.ItemFlagsOf(strEngineDialog, 3) & kItemDisabledFlag));
    Item(kWorldNext)->Enable(!(engine.ItemFlagsOf(strEngineDialog, 4) & kItemDisabledFlag));
    CvxDialogControl* pText = Item(kWorldText);
    if (m_fViewer)
    {
        CvxDialogControl* pOK = Item(IDOK);
        const SvxRect rcPrevious = Item(kWorldPrevious)->WindowRect();
        const SvxRect rcOK = pOK->WindowRect();
        const int32_t dy = rcOK.top - rcPrevious.top;
        pOK->Move(SvxRect::FromSize(ScreenToClient(rcPrevious.TopLeft()), rcOK.Size()));
        const SvxRect rc = WindowRect();
        Move({rc.left, rc.top, rc.right, rc.bottom - dy});
        SetCaption("World Information");
        Item(kWorldDelete)->Show(false);
        Item(kWorldInsert)->Show(false);
        Item(IDCANCEL)->Show(false);
        Invalidate(true);
    }
    pText->SetText(WithLineFeeds(m_strText, kWorldTextLimit));
    pText->SetFixedPitch(true);
    if (m_fViewer)
        GiveFocus(IDOK);
    else
        pText->SetCaret(pText->Text().size());
    return fResult;
}

void CPersistentDialog::OnFocus(uint16_t wId)
{
    if (wId == kWorldText && !m_fViewer)
        Item(kWorldText)->SetCaret(Item(kWorldText)->Text().size());
}

void CPersistentDialog::CopyBack()
{
    const std::string& strEdit = Item(kWorldText)->Text();
    m_strText =
        WithoutLineFeeds(std::string_view(strEdit).substr(0, std::min(strEdit.size(), kWorldTextLimit)));
}

void CPersistentDialog::Remember()
{
    m_dialogs.SetSharedPosition(WindowRect().TopLeft());
}

void CPersistentDialog::OnCommand(uint16_t wId)
{
    IvxShellDialogEngine& engine = m_dialogs.Engine();
    if (wId == IDCANCEL)
    {
        CopyBack();
        EndDialog(IDCANCEL);
        return;
    }
    CopyBack();
    switch (wId)
    {
    case IDOK:
        engine.iAnswer = ShellAnswer::kOK;
        m_dialogs.SetSharedPosition(std::nullopt);
        EndDialog(IDOK);
        break;
    case kWorldDelete:
        Remember();
        engine.iAnswer = ShellAnswer::kDelete;
        EndDialog(wId);
        break;
    case kWorldNext:
        Remember();
        engine.iAnswer = ShellAnswer::kNext;
        EndDialog(wId);
        break;
    case kWorldPrevious:
        Remember();
        engine.iAnswer = ShellAnswer::kPrevious;
        EndDialog(wId);
        break;
    case kWorldInsert:
    {
        Remember();
        const int32_t iChoice = CInsertItem(Host(), this).DoModal();
        for (size_t i = 0; i < std::size(kInsertChoices); ++i)
            if (iChoice == kInsertChoices[i])
            {
                engine.iAnswer = kInsertAnswers[i];
                EndDialog(wId);
            }
        break;
    }
    default:
        break;
    }
}

CInsertItem::CInsertItem(CvxControlHost& host, CvxWindow* pParent)
    : CDialogWithHelp(host, kInsertTemplate, pParent)
{
}

void CInsertItem::OnCommand(uint16_t wId)
{
    for (uint16_t wChoice : kInsertChoices)
        if (wId == wChoice)
            EndDialog(wId);
    if (wId == IDCANCEL)
        EndDialog(IDCANCEL);
}

// Behaviour-language windows.

CRXLPrintDlg::CRXLPrintDlg(CvxControlHost& host, CvxWindow* pOwner)
    : CDialogWithHelp(host, kPrintTemplate, pOwner)
{
}

void CRXLPrintDlg::SetLines(const std::array<std::string, 10>& astrLines)
{
    for (size_t i = 0; i < astrLines.size(); ++i)
        Item(kPrintLines[i])->SetText(astrLines[i]);
}

CRXLErrorDlg::CRXLErrorDlg(CvxControlHost& host, CvxWindow* pOwner)
    : CDialogWithHelp(host, kErrorTemplate, pOwner)
{
}

namespace
{
// The smallest the error window may become: its first size in the run.
std::optional<SvxSize> g_errorMinimum;
} // namespace

bool CRXLErrorDlg::OnInitDialog()
{
    const bool fResult = CDialogWithHelp::OnInitDialog();
    m_sizeInitial = WindowRect().Size();
    if (!g_errorMinimum)
        g_errorMinimum = m_sizeInitial;
    return fResult;
}

void CRXLErrorDlg::OnCommand(uint16_t wId)
{
    if (wId == kErrorFirst || wId == kErrorSecond || wId == kErrorCheck || wId == IDCANCEL)
        m_wPressed = wId;
}

void CRXLErrorDlg::OnSize(SvxSize size)
{
    if (!Item(kErrorText) || m_sizeInitial.cx == 0)
        return;
    if (g_errorMinimum && (size.cx < g_errorMinimum->cx || size.cy < g_errorMinimum->cy))
    {
        const SvxRect rc = WindowRect();
        Move(SvxRect::FromSize(
            rc.TopLeft(), {std::max(size.cx, g_errorMinimum->cx), std::max(size.cy, g_errorMinimum->cy)}));
        return;
    }
    // Every control moves from its template place by the growth since the window opened.
    const int32_t dx = size.cx - m_sizeInitial.cx;
    const int32_t dy = size.cy - m_sizeInitial.cy;
    for (const SvxControlTemplate& control : kErrorControls)
    {
        SvxRect rc = control.rc;
        if (control.wId == kErrorText)
            rc = {rc.left, rc.top, rc.right + dx, rc.bottom + dy};
        else if (control.wId == IDCANCEL)
            rc = rc.Offset(dx, dy);
        else
            rc = rc.Offset(0, dy);
        Item(control.wId)->Move(rc);
    }
}

// Screen file name.

CScreenNameDlg::CScreenNameDlg(CvxShellDialogs& dialogs)
    : CDialogWithHelp(dialogs.Engine().Host(), kScreenTemplate, nullptr), m_engine(dialogs.Engine())
{
}

bool CScreenNameDlg::OnInitDialog()
{
    const bool fResult = CDialogWithHelp::OnInitDialog();
    m_engine.iAnswer = ShellAnswer::kCancel;
    const std::span<uint8_t> ab = m_engine.DataBlock().Data();
    Item(kScreenName)->SetText(TextOf(ab, kScreenNameBytes - 1));
    if (ab.size() > kScreenNameBytes)
        Item(kScreenLast)->SetText(TextOf(ab.subspan(kScreenNameBytes), kScreenNameBytes - 1));
    CvxDialogControl* pFormat = Item(kScreenFormat);
    for (size_t i = 0; i < std::size(kScreenFormats); ++i)
        pFormat->AddLine(kScreenFormats[i], uint32_t(i));
    pFormat->SetCurrent(m_engine.iScreenFormat);
    return fResult;
}

std::string_view ScreenFormatOfFilter(uint32_t uFilter)
{
    for (size_t i = 0; i < std::size(kScreenFilters); ++i)
        if (uFilter == (kFilterBase | kScreenFilters[i]))
            return kScreenFormats[i];
    return {};
}

void CScreenNameDlg::OnCommand(uint16_t wId)
{
    if (wId != kScreenBrowse)
    {
        CDialogWithHelp::OnCommand(wId);
        return;
    }
    const int32_t iFormat = Item(kScreenFormat)->Current();
    const uint32_t uFilter =
        kFilterBase |
        (iFormat >= 0 && size_t(iFormat) < std::size(kScreenFilters) ? kScreenFilters[iFormat] : 0);
    if (const auto strPath = m_engine.SelectFileName("Save Screen", uFilter))
        Item(kScreenName)->SetText(ScreenNameStem(*strPath));
}

void CScreenNameDlg::OnOK()
{
    const std::span<uint8_t> ab = m_engine.DataBlock().Data();
    if (!ab.empty())
    {
        const std::string& strName = Item(kScreenName)->Text();
        const size_t c = std::min({strName.size(), kScreenNameBytes - 1, ab.size() - 1});
        std::memcpy(ab.data(), strName.data(), c);
        ab[c] = 0;
    }
    m_engine.iScreenFormat = Item(kScreenFormat)->Current();
    m_engine.iAnswer = ShellAnswer::kOK;
    EndDialog(IDOK);
}

// Frame rates.

CEditFrameRates::CEditFrameRates(IvxShellDialogEngine& engine)
    : CDialogWithHelp(engine.Host(), kRateTemplate, nullptr), m_engine(engine)
{
}

bool CEditFrameRates::OnInitDialog()
{
    const bool fResult = CDialogWithHelp::OnInitDialog();
    m_engine.iAnswer = ShellAnswer::kCancel;
    // A frame time of 0 (no limit) shows as a rate of 0, as a rate of 0 stores it.
    Item(kRateMax)->SetText(FormatFixed2(m_engine.wMinFrameTime ? 1000.0 / m_engine.wMinFrameTime : 0.0));
    Item(kRateScale)->SetText(FormatFixed2(m_engine.wTimeScale / 256.0));
    Item(kRateEnabled)->SetCheck(m_engine.uDisplayFlags & kDisplayFrameLimit);
    return fResult;
}

void CEditFrameRates::OnOK()
{
    const auto rate = FieldNumber(Item(kRateMax)->Text());
    const auto scale = FieldNumber(Item(kRateScale)->Text());
    for (const auto& value : {rate, scale})
        if (!value || *value < 0 || *value > 256)
        {
            m_engine.RangeMessage(RangeMessageText(0, 256));
            return;
        }
    m_engine.wMinFrameTime = *rate == 0 ? 0 : Rounded16(1000.0 / *rate);
    m_engine.wTimeScale = Rounded16(*scale * 256.0);
    m_engine.uDisplayFlags &= ~(kDisplayFrameLimit | kDisplayFrameLimitOff);
    if (Item(kRateEnabled)->IsChecked())
        m_engine.uDisplayFlags |= kDisplayFrameLimit;
    m_engine.iAnswer = ShellAnswer::kOK;
    EndDialog(IDOK);
}

} // namespace Quillomere
