// The object property viewer and the shell's remaining native dialogs: the active views list, the question
// the user can silence for good, the page about further worlds, the end-of-load hook, and the text metrics
// that rows built at run time are laid out with.
#pragma once

#include "ShellDialogs/setupengine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Quillomere
{

// A font as the metrics see it: its average character width and its height, in pixels.
struct SvxFontMetrics
{
    std::string strFace;
    int32_t iAverageWidth = 0;
    int32_t iHeight = 0;
};

// The measures rows are built with, derived from the metrics font.
enum class EvxMeasure : uint8_t
{
    CharWidth,    // w
    CharHeight,   // h
    LeftMargin,   // w
    TopMargin,    // h * 4 / 8
    ValueWidth,   // w * 50 / 4
    RowHeight,    // h * 12 / 8
    DropDownRow,  // h * 14 / 8
    LabelHeight,  // h
    LabelOffset,  // (h * 12 / 8 - h) / 2
    ListExtra,    // h * 100 / 8
    RowGap,       // h * 2 / 8
    ColumnGap,    // w * 7 / 4
    BottomMargin, // h * 7 / 8
    Count,
};

class CvxTextMetrics
{
public:
    void SetMetricsFont(const SvxFontMetrics& font);
    const SvxFontMetrics& Font() const noexcept { return m_font; }
    int32_t Measure(EvxMeasure e) const noexcept { return m_aiMeasures[size_t(e)]; }
    // The width of a text in the metrics font.
    int32_t TextWidth(std::string_view str) const noexcept;

private:
    SvxFontMetrics m_font;
    std::array<int32_t, size_t(EvxMeasure::Count)> m_aiMeasures{};
};
// The process-wide metrics.
CvxTextMetrics& TextMetrics();
void SetMetricsFont(const SvxFontMetrics& font);

inline constexpr uint32_t kLastObjectNumber = 32699;
inline constexpr int32_t kFirstKindWithProperties = 31;
inline constexpr uint16_t kFirstPropertyId = 256;
inline constexpr uint16_t kPropertyHelpLimit = 512;
inline constexpr uint32_t kPropertyHelpContext = 330467;
inline constexpr std::string_view kNoPropertiesText = "This object does not have any properties";
inline constexpr std::string_view kNoPropertiesSetting = "NoPropertiesDlg";

// The property viewer: one row per property, laid out in the metrics font.
class CPropertyViewerDlg : public CDialogWithHelp
{
public:
    CPropertyViewerDlg(CvxControlHost& host, CvxWindow* pParent, std::vector<SvxObjectProperty> aProperties);
    ~CPropertyViewerDlg() override { Destroy(); }
    const char* ClassName() const override { return "CPropertyViewerDlg"; }
    // A control made for a property row, by id.
    CvxDialogControl* RowControl(uint16_t wId) const noexcept;
    size_t RowControlCount() const noexcept { return m_apRows.size(); }

protected:
    bool OnInitDialog() override;
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override;
    void OnDestroy() override;

private:
    CvxDialogControl& MakeControl(EvxControlKind eKind, std::string strText);

    std::vector<SvxObjectProperty> m_aProperties;
    std::vector<std::unique_ptr<CvxDialogControl>> m_apRows;
    uint16_t m_wNextId = kFirstPropertyId;
};

// Shows the object's properties, or says it has none (unless quiet).
void ShowObjectProperties(IvxSetupEngine& engine, uint32_t iObject, bool fQuiet);

// The end-of-load hook: closes the status dialog after a load that the record says happened, unless bit
// 0x10 of the flags is set; answers 0.
int32_t StartFileImport(IvxSetupEngine& engine, const char* pszPath, std::span<const uint8_t> abFileInfo,
                        uint32_t uFlags);

inline constexpr uint32_t kViewSlots = 100;

class CActiveViews : public CDialogWithHelp
{
public:
    CActiveViews(IvxSetupEngine& engine, CvxWindow* pParent);
    ~CActiveViews() override { Destroy(); }
    const char* ClassName() const override { return "CActiveViews"; }
    // Opens the window, or refills the list and gives it the focus when it is open.
    void Open();
    void Fill();
    // The user's side: a line chosen.
    void SelectLine(int32_t iLine);

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnDestroy() override;

private:
    IvxSetupEngine& m_engine;
};

// A yes/no question the user can silence; silenced, it answers at once with the answer given.
class CDoNotShowAgainDlg : public CvxShellDialog
{
public:
    CDoNotShowAgainDlg(CvxControlHost& host, CvxWindow* pParent, std::string strText, std::string strSetting,
                       int32_t iSilencedAnswer);
    ~CDoNotShowAgainDlg() override { Destroy(); }
    int32_t DoModal();

protected:
    bool OnInitDialog() override;
    void OnCommand(uint16_t wId) override;

private:
    void Answer(int32_t iAnswer);

    std::string m_strText;
    std::string m_strSetting;
    int32_t m_iSilencedAnswer;
    bool m_fSilenced;
};

class CMoreVirtual : public CDialogWithHelp
{
public:
    CMoreVirtual(CvxControlHost& host, CvxWindow* pParent);
    ~CMoreVirtual() override { Destroy(); }
    const char* ClassName() const override { return "CMoreVirtual"; }
};

} // namespace Quillomere
