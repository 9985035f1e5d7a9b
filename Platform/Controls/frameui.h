// The user-interface layer a program's shell runs on: one frame window with its title, style, placement and
// show state, its menu, bars and status panes, the view inside it that shows a picture, message boxes,
// cursors, and the input that reaches the view. CvxHeadlessFrameUi records everything and takes its input
// from the caller; the X11 backend (x11frameui.h) shows a real window.
#pragma once

#include "Controls/geometry.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quillomere
{

// Frame styles, with the system's bit values.
namespace FrameStyle
{
inline constexpr uint32_t kMaximizeBox = 0x00010000;
inline constexpr uint32_t kMinimizeBox = 0x00020000;
inline constexpr uint32_t kThickFrame = 0x00040000;
inline constexpr uint32_t kSysMenu = 0x00080000;
inline constexpr uint32_t kDialogFrame = 0x00400000;
inline constexpr uint32_t kBorder = 0x00800000;
inline constexpr uint32_t kCaption = kBorder | kDialogFrame;
inline constexpr uint32_t kClipChildren = 0x02000000;
inline constexpr uint32_t kChild = 0x40000000;
inline constexpr uint32_t kOverlapped = kCaption | kSysMenu | kThickFrame | kMinimizeBox | kMaximizeBox;
} // namespace FrameStyle

enum class EvxShowState : uint8_t
{
    Normal,
    Maximised,
    Minimised,
};

// Message-box buttons and answers, with the system's values.
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr int32_t IDOK = 1;
inline constexpr int32_t IDCANCEL = 2;
inline constexpr int32_t IDYES = 6;
inline constexpr int32_t IDNO = 7;

// The cursors a frame shows over its view: the system's arrow and wait cursors, and cursors of the program's
// own (a resource number, or a picture made of AND and XOR planes).
enum class EvxCursorKind : uint8_t
{
    Arrow,
    Wait,
    Resource,
    Custom,
};
struct SvxCursor
{
    EvxCursorKind eKind = EvxCursorKind::Arrow;
    int32_t iResource = 0;
    // A custom cursor: one bit per pixel, rows of cWidth, top to bottom; AND 1 keeps the screen, XOR 1 turns
    // it white where AND is 0.
    int32_t cWidth = 0;
    int32_t cHeight = 0;
    SvxPoint ptHotSpot;
    std::vector<uint8_t> abAnd;
    std::vector<uint8_t> abXor;

    friend bool operator==(const SvxCursor&, const SvxCursor&) = default;
};

// What reaches the view, in the order it happened.
struct SvxUiEvent
{
    enum class Kind : uint8_t
    {
        KeyDown,   // uKeySym: an X key symbol
        KeyUp,     // uKeySym
        Mouse,     // iButton (0 a move, 1 left, 2 middle, 3 right, 4/5 the wheel), fDown, pt, uButtons
        Close,     // the user asked the frame to close
        Resize,    // size: the view's new client size
        Expose,    // the view must be shown again
        FocusLost, // the frame lost the keyboard focus
        BarMouse,  // as Mouse, over the bar iBar, pt in the bar's own coordinates
        // Input to the pop-up window iPopup: a key (uKeySym), the mouse (as Mouse, pt in the pop-up's own
        // coordinates), the user closing it, or its picture to be shown again.
        PopupKey,
        PopupMouse,
        PopupClose,
        PopupExpose,
    };
    Kind eKind = Kind::Expose;
    uint32_t uKeySym = 0;
    int32_t iButton = 0;
    bool fDown = false;
    SvxPoint pt;
    uint32_t uButtons = 0; // bit 0 left, bit 1 right, bit 2 middle
    SvxSize size;
    int32_t iBar = 0;
    int32_t iPopup = 0;
};

// An item of a pop-up menu: a separator has id 0 and no text; an item with sub-items opens them.
struct SvxMenuItem
{
    std::string strText;
    int32_t iId = 0;
    bool fChecked = false;
    bool fGrayed = false;
    std::vector<SvxMenuItem> aSubItems;
    friend bool operator==(const SvxMenuItem&, const SvxMenuItem&) = default;
};
inline SvxMenuItem MenuItem(std::string strText, int32_t iId, bool fChecked = false, bool fGrayed = false)
{
    SvxMenuItem item;
    item.strText = std::move(strText);
    item.iId = iId;
    item.fChecked = fChecked;
    item.fGrayed = fGrayed;
    return item;
}
inline SvxMenuItem MenuPopup(std::string strText, std::vector<SvxMenuItem> aSubItems)
{
    SvxMenuItem item = MenuItem(std::move(strText), 0);
    item.aSubItems = std::move(aSubItems);
    return item;
}
// Where a pop-up menu opens against its point.
inline constexpr uint32_t TPM_BOTTOMALIGN = 0x0020;
inline constexpr uint32_t TPM_RIGHTBUTTON = 0x0002;

// A message box as it was asked for.
struct SvxMessageBoxCall
{
    std::string strText;
    std::string strCaption;
    uint32_t uType = MB_OK;
};

class CvxFrameUi
{
public:
    virtual ~CvxFrameUi() = default;

    // Makes the frame with its view filling the client area: a top-level window at the rectangle, or, with
    // a parent window of the window system, a child of it. False with the reason when it cannot be made.
    virtual bool CreateFrame(const SvxRect& rcFrame, uint32_t uStyle, const std::string& strTitle,
                             uint64_t uParentNative, std::string& strProblem) = 0;
    virtual bool FrameExists() const = 0;
    virtual void DestroyFrame() = 0;

    virtual void SetTitle(const std::string& strTitle) = 0;
    virtual std::string Title() const = 0;
    virtual void SetStyle(uint32_t uStyle) = 0;
    virtual uint32_t Style() const = 0;
    virtual void SetShowState(EvxShowState eState) = 0;
    virtual EvxShowState ShowState() const = 0;
    // The frame's normal (restored) rectangle in screen coordinates.
    virtual void SetFrameRect(const SvxRect& rc) = 0;
    virtual SvxRect FrameRect() const = 0;
    // The view's client size.
    virtual SvxSize ViewSize() const = 0;

    // The menu bar: a menu by name, or none (empty).
    virtual void SetMenu(const std::string& strMenu) = 0;
    virtual std::string Menu() const = 0;
    // A bar by its id (status bar, toolbar, view bar, movement bar, dialog bar) shown or hidden.
    virtual void ShowBar(int32_t iBar, bool fShow) = 0;
    virtual bool IsBarShown(int32_t iBar) const = 0;
    virtual void SetPaneText(int32_t iPane, const std::string& strText) = 0;
    virtual std::string PaneText(int32_t iPane) const = 0;

    // A modal message box; the answer.
    virtual int32_t MessageBox(const std::string& strText, const std::string& strCaption, uint32_t uType) = 0;
    // The program's own message box drawn on this layer's pop-ups, for a window system that has none to
    // offer (null: the layer's own behaviour). A frame that answers from elsewhere keeps to that.
    using TvxMessageBoxRunner =
        std::function<int32_t(const std::string& strText, const std::string& strCaption, uint32_t uType)>;
    virtual void SetMessageBoxRunner(TvxMessageBoxRunner) {}
    virtual void SetCursor(const SvxCursor& cursor) = 0;
    virtual SvxCursor Cursor() const = 0;

    // Shows the picture (RGB triples, rows of cWidth, top to bottom) at the view's top left; the rest of the
    // view is painted black.
    virtual void PresentView(const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight) = 0;
    // Whether the pointer is over the view now.
    virtual bool PointerOverView() const = 0;

    // A bar drawn by its own code (a hosted control) takes the strip of that height along the bottom of the
    // client area, below the view (0: none); its picture is shown there, and the mouse over it arrives as
    // BarMouse events.
    virtual void SetBarArea(int32_t iBar, int32_t cyHeight) = 0;
    virtual int32_t BarArea(int32_t iBar) const = 0;
    virtual void PresentBar(int32_t iBar, const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight) = 0;
    // The client area's width, which the bars span.
    virtual int32_t ClientWidth() const { return ViewSize().cx; }
    // Shows the pop-up menu at the screen point (TPM_ flags) and answers the chosen item's id, 0 for none.
    virtual int32_t TrackPopupMenu(const std::vector<SvxMenuItem>& aItems, SvxPoint ptScreen,
                                   uint32_t uFlags) = 0;
    // The clipboard's text (CF_TEXT).
    virtual void SetClipboardText(const std::string& strText) = 0;
    virtual std::string ClipboardText() const = 0;
    // Takes the next input event without waiting; false when none is pending.
    virtual bool NextEvent(SvxUiEvent& event) = 0;
    // Waits at most the time for input (or for the descriptor, when not negative, to become readable).
    virtual void WaitForInput(int32_t iMilliseconds, int iOtherDescriptor) = 0;
    // Whether input may still arrive once none is pending (a user is there to give it).
    virtual bool InputMayFollow() const { return true; }

    // Pop-up windows above the frame (the shell's dialogs), each drawn by its owner's code: opened with a
    // number of the caller's at the screen rectangle with a title (false when it cannot be made; a number
    // in use is closed first), shown the picture (RGB triples, rows of cWidth) at its top left, closed.
    // Their input arrives as the Popup events.
    virtual bool OpenPopup(int32_t iPopup, const SvxRect& rcScreen, const std::string& strTitle) = 0;
    virtual void PresentPopup(int32_t iPopup, const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight) = 0;
    virtual void ClosePopup(int32_t iPopup) = 0;
};

// The frame without a screen: every call is recorded, message boxes answer from a queue the test fills (OK,
// or the first button, when it is empty), and input comes from PushEvent.
class CvxHeadlessFrameUi : public CvxFrameUi
{
public:
    bool CreateFrame(const SvxRect& rcFrame, uint32_t uStyle, const std::string& strTitle,
                     uint64_t uParentNative, std::string& strProblem) override;
    bool FrameExists() const override { return m_fExists; }
    void DestroyFrame() override { m_fExists = false; }
    void SetTitle(const std::string& strTitle) override { m_strTitle = strTitle; }
    std::string Title() const override { return m_strTitle; }
    void SetStyle(uint32_t uStyle) override { m_uStyle = uStyle; }
    uint32_t Style() const override { return m_uStyle; }
    void SetShowState(EvxShowState eState) override { m_eShow = eState; }
    EvxShowState ShowState() const override { return m_eShow; }
    void SetFrameRect(const SvxRect& rc) override;
    SvxRect FrameRect() const override { return m_rcFrame; }
    SvxSize ViewSize() const override;
    void SetMenu(const std::string& strMenu) override { m_strMenu = strMenu; }
    std::string Menu() const override { return m_strMenu; }
    void ShowBar(int32_t iBar, bool fShow) override { m_mapBars[iBar] = fShow; }
    bool IsBarShown(int32_t iBar) const override;
    void SetPaneText(int32_t iPane, const std::string& strText) override { m_mapPanes[iPane] = strText; }
    std::string PaneText(int32_t iPane) const override;
    int32_t MessageBox(const std::string& strText, const std::string& strCaption, uint32_t uType) override;
    void SetCursor(const SvxCursor& cursor) override { m_cursor = cursor; }
    SvxCursor Cursor() const override { return m_cursor; }
    void PresentView(const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight) override;
    bool PointerOverView() const override { return m_fPointerOver; }
    void SetBarArea(int32_t iBar, int32_t cyHeight) override;
    int32_t BarArea(int32_t iBar) const override;
    void PresentBar(int32_t iBar, const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight) override;
    int32_t TrackPopupMenu(const std::vector<SvxMenuItem>& aItems, SvxPoint ptScreen,
                           uint32_t uFlags) override;
    void SetClipboardText(const std::string& strText) override { m_strClipboard = strText; }
    std::string ClipboardText() const override { return m_strClipboard; }
    bool NextEvent(SvxUiEvent& event) override;
    void WaitForInput(int32_t iMilliseconds, int iOtherDescriptor) override;
    // Only what the test pushed arrives.
    bool InputMayFollow() const override { return false; }
    bool OpenPopup(int32_t iPopup, const SvxRect& rcScreen, const std::string& strTitle) override;
    void PresentPopup(int32_t iPopup, const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight) override;
    void ClosePopup(int32_t iPopup) override { m_mapPopups.erase(iPopup); }

    // The test's side.
    void PushEvent(const SvxUiEvent& event) { m_events.push_back(event); }
    void SetPointerOverView(bool fOver) { m_fPointerOver = fOver; }
    void QueueAnswer(int32_t iAnswer) { m_answers.push_back(iAnswer); }
    const std::vector<SvxMessageBoxCall>& MessageBoxes() const { return m_boxes; }
    uint64_t ParentNative() const { return m_uParent; }
    // The last picture presented (RGB) and its size; the number of presents.
    const std::vector<uint8_t>& Presented() const { return m_abPresented; }
    SvxSize PresentedSize() const { return m_presentedSize; }
    uint32_t Presents() const { return m_cPresents; }
    // The last picture of a bar (RGB) and its size.
    const std::vector<uint8_t>& BarPicture(int32_t iBar) const;
    SvxSize BarPictureSize(int32_t iBar) const;
    // Pop-up menus as they were shown (items, point, flags); each answers the next queued choice, else 0.
    struct SvxMenuCall
    {
        std::vector<SvxMenuItem> aItems;
        SvxPoint pt;
        uint32_t uFlags = 0;
    };
    const std::vector<SvxMenuCall>& Menus() const { return m_menus; }
    void QueueMenuChoice(int32_t iId) { m_menuChoices.push_back(iId); }
    // A pop-up window open now: where, its title, and the last picture it was shown (RGB) with its size.
    struct SvxPopup
    {
        SvxRect rc;
        std::string strTitle;
        std::vector<uint8_t> abPicture;
        SvxSize size;
        uint32_t cPresents = 0;
    };
    const SvxPopup* Popup(int32_t iPopup) const;
    // Every pop-up opened so far, in order: its title.
    const std::vector<std::string>& PopupsOpened() const { return m_aPopupsOpened; }
    // Calls the function with each pop-up picture just after it is shown (for input that depends on it).
    void OnPopupPresented(std::function<void(int32_t iPopup, const SvxPopup&)> fn)
    {
        m_onPresent = std::move(fn);
    }
    // The client border the frame's decoration takes around the view: the view is the frame rectangle less
    // this on each side (none with a child style or without a caption).
    static constexpr int32_t kDecoration = 4;

private:
    bool m_fExists = false;
    std::string m_strTitle;
    uint32_t m_uStyle = 0;
    EvxShowState m_eShow = EvxShowState::Normal;
    SvxRect m_rcFrame;
    uint64_t m_uParent = 0;
    std::string m_strMenu;
    std::map<int32_t, bool> m_mapBars;
    std::map<int32_t, std::string> m_mapPanes;
    SvxCursor m_cursor;
    std::deque<SvxUiEvent> m_events;
    std::deque<int32_t> m_answers;
    std::vector<SvxMessageBoxCall> m_boxes;
    bool m_fPointerOver = true;
    std::vector<uint8_t> m_abPresented;
    SvxSize m_presentedSize;
    uint32_t m_cPresents = 0;
    std::map<int32_t, int32_t> m_mapBarAreas;
    struct SvxBarPicture
    {
        std::vector<uint8_t> ab;
        SvxSize size;
    };
    std::map<int32_t, SvxBarPicture> m_mapBarPictures;
    std::vector<SvxMenuCall> m_menus;
    std::deque<int32_t> m_menuChoices;
    std::string m_strClipboard;
    std::map<int32_t, SvxPopup> m_mapPopups;
    std::vector<std::string> m_aPopupsOpened;
    std::function<void(int32_t, const SvxPopup&)> m_onPresent;
};

} // namespace Quillomere
