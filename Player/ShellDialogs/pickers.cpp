// The object pickers that stand in for the engine's pick list.
#include "ShellDialogs/pickers.h"

namespace Quillomere
{

namespace
{

constexpr uint16_t kSingleList = 1831;
constexpr uint16_t kSingleFilter = 1830;
constexpr uint16_t kSingleSelect = 2539;
constexpr uint16_t kMultiList = 2096;
constexpr uint16_t kMultiAll = 2094;
constexpr uint16_t kMultiNone = 2095;
constexpr uint16_t kMultiFilter = 2097;
constexpr const char* kAdoptChild = "Adopt Child";

using K = EvxControlKind;

// Filter and Select fill the same rectangle, so no more than one of them may be visible at a time;
// OnInitDialog hides both and then settles which one shows.
constexpr SvxControlTemplate kSingleControls[] = {
    {K::ListBox, kSingleList, "", {8, 8, 232, 208}, true, false},
    {K::Button, kSingleFilter, "Filter...", {8, 216, 80, 238}},
    {K::Button, kSingleSelect, "Select", {8, 216, 80, 238}},
    {K::Button, IDCANCEL, "Cancel", {88, 216, 160, 238}},
    {K::Button, IDOK, "OK", {168, 216, 232, 238}},
};
constexpr SvxShellDialogTemplate kSingleTemplate{186, "Select Object", {200, 120, 440, 366}, kSingleControls};

constexpr SvxControlTemplate kMultiControls[] = {
    {K::ListBox, kMultiList, "", {8, 8, 232, 208}, true, true},
    {K::Button, kMultiAll, "All", {8, 216, 56, 238}},
    {K::Button, kMultiNone, "None", {60, 216, 108, 238}},
    {K::Button, kMultiFilter, "Filter...", {112, 216, 160, 238}},
    {K::Button, IDCANCEL, "Cancel", {8, 246, 80, 268}},
    {K::Button, IDOK, "OK", {168, 246, 232, 268}},
};
constexpr SvxShellDialogTemplate kMultiTemplate{377, "Select Objects", {200, 120, 440, 396}, kMultiControls};

// Puts the number together byte by byte, lowest byte first, because 9-byte entries leave it at odd
// offsets: 10 20 00 00 (hex) gives 0x2010. There is no range check, so the caller must make sure
// that i + 3 lies inside the span.
uint32_t Le32(std::span<const uint8_t> ab, size_t i)
{
    return uint32_t(ab[i]) | uint32_t(ab[i + 1]) << 8 | uint32_t(ab[i + 2]) << 16 | uint32_t(ab[i + 3]) << 24;
}

// Each line carries its item number, counted from 1, as its data. Entry 0 of the block is the
// header, so the same number goes straight into MarkPickItem, whatever the line's place in the
// list.
void AddItems(CvxDialogControl& list, const SvxPickList& pickList)
{
    for (size_t i = 0; i < pickList.aItems.size(); ++i)
        list.AddLine(pickList.aItems[i].strText, uint32_t(i + 1));
}

} // namespace

SvxPickList ReadPickList(IvxShellDialogEngine& engine)
{
    SvxPickList list;
    const SvxDataBlock block = engine.DataBlock();
    const std::span<const uint8_t> ab = block.Data();
    // Entry 0 is the header. Without all of it the list stays empty with flags 0, which
    // PickListSubstitute takes for a multiple choice.
    if (ab.size() < kPickEntryBytes)
        return list;
    list.bHeaderFlags = ab[8];
    // The title's address takes the four bytes from 8 to 5 before the block's pointer, so both
    // ends must exist before it is read. An address of 0 leaves strTitle unset, and the dialog
    // keeps its template's caption.
    if (block.At(-8) && block.At(-5))
        if (const uint32_t uTitle = Le32(block.abBytes, block.iOrigin - 8))
            list.strTitle = engine.EngineText(uTitle);
    // Items run to the entry with a null text; a list cut short by the block's end stops there.
    for (size_t iOffset = kPickEntryBytes; iOffset + kPickEntryBytes <= ab.size(); iOffset += kPickEntryBytes)
    {
        const uint32_t uText = Le32(ab, iOffset);
        if (uText == 0)
            break;
        // Entry n of the block becomes aItems[n - 1], since the header is not stored among the
        // items.
        list.aItems.push_back({engine.EngineText(uText), ab[iOffset + 8]});
    }
    return list;
}

// The flags are the last byte of an entry, so item 2 has them at 2 * 9 + 8 = 26. Only the chosen
// bit changes, and an offset outside the block changes nothing.
void MarkPickItem(IvxShellDialogEngine& engine, size_t iItem, bool fChosen)
{
    if (uint8_t* pb = engine.DataBlock().At(std::ptrdiff_t(iItem * kPickEntryBytes + 8)))
        *pb = fChosen ? uint8_t(*pb | PickFlag::kChosen) : uint8_t(*pb & ~PickFlag::kChosen);
}

void CvxShellDialogs::PickListSubstitute(const std::string&)
{
    // Both dialogs keep a reference to this list, so it must live until DoModal has returned.
    const SvxPickList list = ReadPickList(m_engine);
    if (list.bHeaderFlags & PickFlag::kSingle)
    {
        // The result of DoModal is not needed: the dialog leaves its answer in the engine's
        // iAnswer, which is tested next.
        CEditWPickObjDlg(*this, list).DoModal();
        if (m_engine.iAnswer == ShellAnswer::kThird)
        {
            // Tells the engine's routing to keep the dialog and offer it again.
            CvxWindow* pFrame = m_engine.MainFrame();
            m_engine.hPendingDialog = pFrame ? reinterpret_cast<uintptr_t>(pFrame) : 1;
        }
    }
    else
        CEditWPickMultiDlg(*this, list).DoModal();
}

// The single picker.

CEditWPickObjDlg::CEditWPickObjDlg(CvxShellDialogs& dialogs, const SvxPickList& list)
    : CDialogWithHelp(dialogs.Engine().Host(), kSingleTemplate, nullptr), m_dialogs(dialogs), m_list(list)
{
}

bool CEditWPickObjDlg::OnInitDialog()
{
    const bool fResult = CDialogWithHelp::OnInitDialog();
    if (const auto pt = m_dialogs.SharedPosition())
        MoveTo(*pt);
    Item(kSingleFilter)->Show(false);
    Item(kSingleSelect)->Show(false);
    if (m_list.bHeaderFlags & PickFlag::kFilter)
        Item(kSingleFilter)->Show(true);
    if (m_list.strTitle)
    {
        SetCaption(*m_list.strTitle);
        // The exact title text decides here. Select takes the place of Filter even when the header
        // asks for a filter.
        if (*m_list.strTitle == kAdoptChild)
        {
            Item(kSingleSelect)->Show(true);
            Item(kSingleFilter)->Show(false);
        }
    }
    CvxDialogControl& list = *Item(kSingleList);
    AddItems(list, m_list);
    // Without a current item the first line is chosen; an empty list has no line to choose and
    // gets -1.
    int32_t iLine = list.Lines().empty() ? -1 : 0;
    for (const SvxPickList::SvxItem& item : m_list.aItems)
        if (item.bFlags & PickFlag::kCurrent)
        {
            for (size_t i = 0; i < list.Lines().size(); ++i)
                if (list.Lines()[i].strText == item.strText)
                {
                    iLine = int32_t(i);
                    break;
                }
            break;
        }
    list.SetCurrent(iLine);
    GiveFocus(kSingleList);
    return fResult;
}

void CEditWPickObjDlg::Remember()
{
    m_dialogs.SetSharedPosition(WindowRect().TopLeft());
}

// Writes the mark of every line, set or cleared, so a mark left from an earlier choice does not
// survive. The shared position is dropped, and the next picker is not moved from where it opens.
void CEditWPickObjDlg::OnOK()
{
    for (const SvxListLine& line : Item(kSingleList)->Lines())
        MarkPickItem(m_dialogs.Engine(), line.uData, line.fSelected);
    m_dialogs.Engine().iAnswer = ShellAnswer::kOK;
    m_dialogs.SetSharedPosition(std::nullopt);
    EndDialog(IDOK);
}

void CEditWPickObjDlg::OnDoubleClick(uint16_t wId)
{
    if (wId == kSingleList)
        OnOK();
}

// The block's flags stay as they were; only the answer tells the engine that nothing was chosen.
void CEditWPickObjDlg::OnCancel()
{
    m_dialogs.Engine().iAnswer = ShellAnswer::kCancel;
    EndDialog(IDCANCEL);
}

void CEditWPickObjDlg::OnCommand(uint16_t wId)
{
    // Filter leaves without marking anything, and its position is kept so that the next single
    // picker opens in the same place.
    if (wId == kSingleFilter)
    {
        m_dialogs.Engine().iAnswer = ShellAnswer::kNext;
        EndDialog(wId);
        Remember();
    }
    else if (wId == kSingleSelect)
    {
        // Select answers without an object: every mark is cleared first, and kThird then makes
        // PickListSubstitute set the pending dialog.
        for (size_t i = 1; i <= m_list.aItems.size(); ++i)
            MarkPickItem(m_dialogs.Engine(), i, false);
        Item(kSingleList)->SetCurrent(-1);
        m_dialogs.Engine().iAnswer = ShellAnswer::kThird;
        EndDialog(wId);
        Remember();
    }
    else
        CDialogWithHelp::OnCommand(wId);
}

// The multiple picker.

CEditWPickMultiDlg::CEditWPickMultiDlg(CvxShellDialogs& dialogs, const SvxPickList& list)
    : CDialogWithHelp(dialogs.Engine().Host(), kMultiTemplate, nullptr), m_dialogs(dialogs), m_list(list)
{
}

bool CEditWPickMultiDlg::OnInitDialog()
{
    const bool fResult = CDialogWithHelp::OnInitDialog();
    Item(kMultiFilter)->Show(m_list.bHeaderFlags & PickFlag::kFilter);
    if (m_list.strTitle)
        SetCaption(*m_list.strTitle);
    CvxDialogControl& list = *Item(kMultiList);
    AddItems(list, m_list);
    // Several items may be flagged as current here, and each one starts selected. The line data
    // counts from 1, hence the - 1.
    for (SvxListLine& line : list.Lines())
        line.fSelected = m_list.aItems[line.uData - 1].bFlags & PickFlag::kCurrent;
    return fResult;
}

void CEditWPickMultiDlg::OnCommand(uint16_t wId)
{
    // This changes only the selection in the list; the block is not written before OK.
    if (wId == kMultiAll || wId == kMultiNone)
        Item(kMultiList)->SelectAll(wId == kMultiAll);
    else if (wId == kMultiFilter)
    {
        m_dialogs.Engine().iAnswer = ShellAnswer::kNext;
        EndDialog(wId);
        m_dialogs.SetSharedPosition(WindowRect().TopLeft());
    }
    else
        CDialogWithHelp::OnCommand(wId);
}

void CEditWPickMultiDlg::OnOK()
{
    // Only sets marks: the flags of lines that are not selected are left as they came in the
    // block.
    for (const SvxListLine& line : Item(kMultiList)->Lines())
        if (line.fSelected)
            MarkPickItem(m_dialogs.Engine(), line.uData, true);
    m_dialogs.Engine().iAnswer = ShellAnswer::kOK;
    EndDialog(IDOK);
}

void CEditWPickMultiDlg::OnCancel()
{
    m_dialogs.Engine().iAnswer = ShellAnswer::kCancel;
    EndDialog(IDCANCEL);
}

} // namespace Quillomere
