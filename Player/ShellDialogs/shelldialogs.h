// The native dialogs the shell shows in place of engine dialogs: the table FindShellDialog searches, the
// answers it hands back, the world information editor and viewer, the behaviour-language output and error
// windows, the screen-file name and the frame rates; and what they need of the engine.
#pragma once

#include "ShellDialogs/dialogbases.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace Quillomere
{

// The answers of the substitutes.
namespace ShellAnswer
{
inline constexpr int32_t kOK = 0x58000001;
inline constexpr int32_t kCancel = 0x58000002;
inline constexpr int32_t kThird = 0x58000003;
inline constexpr int32_t kDelete = 0x54000001;
inline constexpr int32_t kPrevious = 0x54000002;
inline constexpr int32_t kNext = 0x54000003;
inline constexpr int32_t kInsertSecond = 0x54000006;
inline constexpr int32_t kInsertFirst = 0x54000007;
inline constexpr int32_t kInsertThird = 0x54000008;
inline constexpr int32_t kInsertFourth = 0x54000009;
// Command words of the error window that the engine carries out.
inline constexpr int32_t kErrorContinue = 0x46000158;
inline constexpr int32_t kErrorFirst = 0x4600015a;
inline constexpr int32_t kErrorSecond = 0x4d020026;
} // namespace ShellAnswer

// The longest world text the world information dialogs show and write back.
inline constexpr size_t kWorldTextLimit = 32000;
// The item flag of an engine dialog item that disables it.
inline constexpr uint32_t kItemDisabledFlag = 0x4000;
// Display-option flags the dialogs read and write.
inline constexpr uint32_t kDisplayKeepInput = 0x00000001;
inline constexpr uint32_t kDisplayFrameLimitOff = 0x00000040;
inline constexpr uint32_t kDisplayFrameLimit = 0x00010000;

// The engine's dialog data block: every byte of its allocation, and where the engine's pointer points in it
// (blocks keep flags just before the data they hold).
struct SvxDataBlock
{
    std::span<uint8_t> abBytes;
    size_t iOrigin = 0;

    // The byte at the offset from the pointer, or null outside the block.
    uint8_t* At(std::ptrdiff_t iOffset) const noexcept
    {
        const std::ptrdiff_t i = std::ptrdiff_t(iOrigin) + iOffset;
        return i < 0 || size_t(i) >= abBytes.size() ? nullptr : &abBytes[size_t(i)];
    }
    // The bytes from the pointer on.
    std::span<uint8_t> Data() const noexcept
    {
        return iOrigin > abBytes.size() ? std::span<uint8_t>() : abBytes.subspan(iOrigin);
    }
};

// What the substitutes use of the engine and the frame.
class IvxShellDialogEngine
{
public:
    virtual ~IvxShellDialogEngine() = default;
    virtual CvxControlHost& Host() = 0;
    // The main frame's window (the modeless windows' owner), and whether it is minimised.
    virtual CvxWindow* MainFrame() = 0;
    virtual bool MainFrameMinimised() = 0;
    virtual SvxDataBlock DataBlock() = 0;
    // Grows or shrinks the data block to cb bytes from its pointer on; false when it cannot.
    virtual bool ResizeDataBlock(size_t cb) = 0;
    // The flags of an item of an engine dialog by name.
    virtual uint32_t ItemFlagsOf(const std::string& strDialog, int32_t iItem) = 0;
    virtual void DiscardInputMessages() = 0;
    virtual void PumpAppMessages() = 0;
    // A file name asked of the user with the engine's file dialog; none when cancelled.
    virtual std::optional<std::string> SelectFileName(const std::string& strCaption, uint32_t uFilter) = 0;
    // The standard message of a field whose number is out of range.
    virtual void RangeMessage(const std::string& strText) = 0;
    // The NUL-terminated text at an engine address (empty when the address is null or not the engine's).
    virtual std::string EngineText(uint32_t uAddress) = 0;

    // The words shared with the engine's dialog routing.
    int32_t iAnswer = 0;
    uintptr_t hPendingDialog = 0;
    uint32_t uDisplayFlags = 0;
    std::array<std::string, 10> astrPrintLines;
    bool fPrintWindow = false;
    bool fErrorWindow = false;
    int32_t iScreenFormat = 0;
    uint16_t wMinFrameTime = 0;
    uint16_t wTimeScale = 256;
};

// The standard range message's text.
std::string RangeMessageText(int32_t iMin, int32_t iMax);

// An edit field's whole text (spaces around it allowed) as a number or a whole number; none when it is not
// one.
std::optional<double> FieldNumber(std::string_view str);
std::optional<int32_t> FieldWholeNumber(std::string_view str);

// CR line ends as CR LF, as far as the limit allows without cutting the text; and back.
std::string WithLineFeeds(std::string_view str, size_t cLimit);
std::string WithoutLineFeeds(std::string_view str);

class CRXLPrintDlg;
class CRXLErrorDlg;
class CTimingsDlg;

// The shell's substitutes and what they keep between runs: the shared position of the world information
// dialog and the single picker, and the modeless windows.
class CvxShellDialogs
{
public:
    explicit CvxShellDialogs(IvxShellDialogEngine& engine);
    ~CvxShellDialogs();

    // 1 and the answer when the name is in the table (and its substitute ran), else 0.
    int32_t FindShellDialog(const std::string& strName, int32_t& iAnswer);
    // The substitutes of "EDIT_PICKLIST" and "EDIT_D_SBALL" that the engine's own table names.
    void PickListSubstitute(const std::string& strName);
    void DeviceResponseSubstitute(const std::string& strName);

    IvxShellDialogEngine& Engine() noexcept { return m_engine; }
    std::optional<SvxPoint> SharedPosition() const noexcept { return m_sharedPosition; }
    void SetSharedPosition(std::optional<SvxPoint> pt) noexcept { m_sharedPosition = pt; }
    CRXLPrintDlg* PrintWindow() const noexcept { return m_pPrint.get(); }
    CRXLErrorDlg* ErrorWindow() const noexcept { return m_pError.get(); }
    CTimingsDlg* TimingsWindow() const noexcept { return m_pTimings.get(); }

    void WorldInformation(const std::string& strName);
    void RxlPrint(const std::string& strName);
    void RxlPrintClose(const std::string& strName);
    void RxlError(const std::string& strName);
    void RxlErrorClose(const std::string& strName);
    void ScreenName(const std::string& strName);
    void FrameRates(const std::string& strName);
    void Timings(const std::string& strName);
    void TimingsClose(const std::string& strName);

private:
    IvxShellDialogEngine& m_engine;
    std::optional<SvxPoint> m_sharedPosition;
    std::unique_ptr<CRXLPrintDlg> m_pPrint;
    std::unique_ptr<CRXLErrorDlg> m_pError;
    std::unique_ptr<CTimingsDlg> m_pTimings;
};

// The world information editor and viewer.
class CPersistentDialog : public CDialogWithHelp
{
public:
    CPersistentDialog(CvxShellDialogs& dialogs, const std::string& strName, std::string& strText);
    ~CPersistentDialog() override { Destroy(); }
    const char* ClassName() const override { return "CPersistentDialog"; }
    bool IsViewer() const noexcept { return m_fViewer; }

protected:
    bool OnInitDialog() override;
    void OnCommand(uint16_t wId) override;
    void OnFocus(uint16_t wId) override;

private:
    void CopyBack();
    void Remember();

    CvxShellDialogs& m_dialogs;
    bool m_fViewer;
    std::string& m_strText;
};

// The insert dialog the editor's Insert runs: four choices and Cancel.
class CInsertItem : public CDialogWithHelp
{
public:
    explicit CInsertItem(CvxControlHost& host, CvxWindow* pParent);
    ~CInsertItem() override { Destroy(); }
    const char* ClassName() const override { return "CInsertItem"; }

protected:
    void OnCommand(uint16_t wId) override;
};

class CRXLPrintDlg : public CDialogWithHelp
{
public:
    CRXLPrintDlg(CvxControlHost& host, CvxWindow* pOwner);
    ~CRXLPrintDlg() override { Destroy(); }
    const char* ClassName() const override { return "CRXLPrintDlg"; }
    void SetLines(const std::array<std::string, 10>& astrLines);

protected:
    void OnOK() override { Show(false); }
    void OnCancel() override { Show(false); }
};

class CRXLErrorDlg : public CDialogWithHelp
{
public:
    CRXLErrorDlg(CvxControlHost& host, CvxWindow* pOwner);
    ~CRXLErrorDlg() override { Destroy(); }
    const char* ClassName() const override { return "CRXLErrorDlg"; }
    // The button pressed, 0 while none was.
    uint16_t Pressed() const noexcept { return m_wPressed; }

protected:
    bool OnInitDialog() override;
    void OnCommand(uint16_t wId) override;
    void OnSize(SvxSize size) override;

private:
    uint16_t m_wPressed = 0;
    SvxSize m_sizeInitial;
};

class CScreenNameDlg : public CDialogWithHelp
{
public:
    CScreenNameDlg(CvxShellDialogs& dialogs);
    ~CScreenNameDlg() override { Destroy(); }
    const char* ClassName() const override { return "CScreenNameDlg"; }

protected:
    bool OnInitDialog() override;
    void OnCommand(uint16_t wId) override;
    void OnOK() override;

private:
    IvxShellDialogEngine& m_engine;
};

class CEditFrameRates : public CDialogWithHelp
{
public:
    explicit CEditFrameRates(IvxShellDialogEngine& engine);
    ~CEditFrameRates() override { Destroy(); }
    const char* ClassName() const override { return "CEditFrameRates"; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    IvxShellDialogEngine& m_engine;
};

// The path the screen-file name keeps of a chosen file: a short stem, without its extension.
std::string ScreenNameStem(std::string_view strPath);
// The extension (upper case, without the dot) a Save Screen filter asks for; empty for none of the formats.
std::string_view ScreenFormatOfFilter(uint32_t uFilter);

} // namespace Quillomere
