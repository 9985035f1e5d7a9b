// The shell's dialogs shown on the frame layer: each top-level dialog or sheet of the host that is shown
// gets a pop-up window of the frame with its picture, the user's keys and clicks in it reach its controls,
// and modal dialogs run here until they end.
#pragma once

#include "ShellDialogs/dialogbases.h"

#include "Controls/frameui.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Quillomere
{

class CvxFramePopups : public IvxDialogRunner
{
public:
    CvxFramePopups(CvxFrameUi& ui, CvxControlHost& host);
    ~CvxFramePopups() override;
    CvxFramePopups(const CvxFramePopups&) = delete;
    CvxFramePopups& operator=(const CvxFramePopups&) = delete;

    // Runs the frame's input for the dialog until it ends; the user closing the frame, or the input
    // running out, cancels it.
    void RunModal(CvxWindow& dialog) override;
    // Opens, shows again and closes the pop-ups to match the host's shown dialogs.
    void Refresh();
    // The input of a pop-up (the Popup events); false for any other event.
    bool HandleEvent(const SvxUiEvent& event);
    // The pop-up number of the window, 0 when it has none.
    int32_t PopupOf(const CvxWindow& window) const;
    // How many pictures of its windows it has painted.
    uint64_t PaintCount() const { return m_cPaints; }

private:
    struct SvxShown
    {
        int32_t iPopup = 0;
        uint16_t wFocus = 0;
        CvxDialogControl* pFocus = nullptr;
        std::vector<uint8_t> abLast;
        // Where the left button went down, for the release to act on the same part.
        bool fDown = false;
        SvxPoint ptDown;
        // The list line last clicked and when, for a double click.
        CvxDialogControl* pLastList = nullptr;
        int32_t iLastLine = -1;
        uint64_t uLastClickMs = 0;
    };
    void Present(CvxWindow& window, SvxShown& shown, bool fAlways);
    void OnClick(CvxWindow& window, SvxShown& shown, SvxPoint pt);
    void OnKey(CvxWindow& window, SvxShown& shown, uint32_t uKeySym);
    CvxWindow* WindowOf(int32_t iPopup) const;

    CvxFrameUi& m_ui;
    CvxControlHost& m_host;
    std::map<CvxWindow*, SvxShown> m_mapShown;
    int32_t m_iNextPopup = 1;
    uint64_t m_cPaints = 0;
    // The modal dialogs running, innermost last: only the innermost takes input.
    std::vector<CvxWindow*> m_apModal;
};

} // namespace Quillomere
