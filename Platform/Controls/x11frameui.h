// The frame of the user-interface layer on an X server: one top-level window (or a child of an X window of
// another program) whose client area is the view; the title, placement, show state and frame decoration go to
// the window manager, and the bars, panes, menu and cursor are kept as the layer's state.
#pragma once

#include "Controls/frameui.h"

#include <memory>
#include <string>

namespace Quillomere
{

class CvxX11FrameUi : public CvxFrameUi
{
public:
    ~CvxX11FrameUi() override;
    // The frame's connection to the display named (null or empty: $DISPLAY); null with the one-line reason
    // when there is none.
    static std::unique_ptr<CvxX11FrameUi> Open(const char* pszDisplay, std::string& strProblem);

    bool CreateFrame(const SvxRect& rcFrame, uint32_t uStyle, const std::string& strTitle,
                     uint64_t uParentNative, std::string& strProblem) override;
    bool FrameExists() const override;
    void DestroyFrame() override;
    void SetTitle(const std::string& strTitle) override;
    std::string Title() const override;
    void SetStyle(uint32_t uStyle) override;
    uint32_t Style() const override;
    void SetShowState(EvxShowState eState) override;
    EvxShowState ShowState() const override;
    void SetFrameRect(const SvxRect& rc) override;
    SvxRect FrameRect() const override;
    SvxSize ViewSize() const override;
    void SetMenu(const std::string& strMenu) override;
    std::string Menu() const override;
    void ShowBar(int32_t iBar, bool fShow) override;
    bool IsBarShown(int32_t iBar) const override;
    void SetPaneText(int32_t iPane, const std::string& strText) override;
    std::string PaneText(int32_t iPane) const override;
    // Asked through the runner the program set; without one it is shown as one line on standard error
    // and answers OK, or Cancel (No when there is no Cancel) for a question, so that nothing is done that
    // the user was not asked about.
    int32_t MessageBox(const std::string& strText, const std::string& strCaption, uint32_t uType) override;
    void SetMessageBoxRunner(TvxMessageBoxRunner fn) override;
    void SetCursor(const SvxCursor& cursor) override;
    SvxCursor Cursor() const override;
    void PresentView(const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight) override;
    bool PointerOverView() const override;
    void SetBarArea(int32_t iBar, int32_t cyHeight) override;
    int32_t BarArea(int32_t iBar) const override;
    void PresentBar(int32_t iBar, const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight) override;
    int32_t ClientWidth() const override;
    // No menu is drawn: nothing is chosen.
    int32_t TrackPopupMenu(const std::vector<SvxMenuItem>& aItems, SvxPoint ptScreen,
                           uint32_t uFlags) override;
    void SetClipboardText(const std::string& strText) override;
    std::string ClipboardText() const override;
    bool NextEvent(SvxUiEvent& event) override;
    void WaitForInput(int32_t iMilliseconds, int iOtherDescriptor) override;
    // Each pop-up is a top-level window of its own, on a connection of its own.
    bool OpenPopup(int32_t iPopup, const SvxRect& rcScreen, const std::string& strTitle) override;
    void PresentPopup(int32_t iPopup, const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight) override;
    void ClosePopup(int32_t iPopup) override;

    // The X window of the frame (0 before it is made).
    unsigned long XWindow() const;

private:
    CvxX11FrameUi();
    struct SvxState;
    std::unique_ptr<SvxState> m_p;
};

} // namespace Quillomere
