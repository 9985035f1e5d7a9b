// The object pickers that stand in for the engine's pick list: a single choice and several, over the list's
// 9-byte entries (text address, value, flags), whose flags they mark with the choice.
#pragma once

#include "ShellDialogs/shelldialogs.h"

#include "Engine/picklist.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{

// The pick list as read from the data block: the header's flags, the title, and the items 1 to n.
struct SvxPickList
{
    struct SvxItem
    {
        std::string strText;
        uint8_t bFlags = 0;
    };
    uint8_t bHeaderFlags = 0;
    std::optional<std::string> strTitle;
    std::vector<SvxItem> aItems;
};
// Reads the list up to its terminating entry or the block's end.
SvxPickList ReadPickList(IvxShellDialogEngine& engine);
// Sets or clears the chosen bit of item i (1 to n).
void MarkPickItem(IvxShellDialogEngine& engine, size_t iItem, bool fChosen);

class CEditWPickObjDlg : public CDialogWithHelp
{
public:
    CEditWPickObjDlg(CvxShellDialogs& dialogs, const SvxPickList& list);
    ~CEditWPickObjDlg() override { Destroy(); }
    const char* ClassName() const override { return "CEditWPickObjDlg"; }

protected:
    bool OnInitDialog() override;
    void OnCommand(uint16_t wId) override;
    void OnDoubleClick(uint16_t wId) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void Remember();

    CvxShellDialogs& m_dialogs;
    const SvxPickList& m_list;
};

class CEditWPickMultiDlg : public CDialogWithHelp
{
public:
    CEditWPickMultiDlg(CvxShellDialogs& dialogs, const SvxPickList& list);
    ~CEditWPickMultiDlg() override { Destroy(); }
    const char* ClassName() const override { return "CEditWPickMultiDlg"; }

protected:
    bool OnInitDialog() override;
    void OnCommand(uint16_t wId) override;
    void OnOK() override;
    void OnCancel() override;

private:
    CvxShellDialogs& m_dialogs;
    const SvxPickList& m_list;
};

} // namespace Quillomere
