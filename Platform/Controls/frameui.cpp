// The headless frame: state kept in members, message boxes answered from the test's queue.
#include "Controls/frameui.h"

#include <poll.h>

#include <thread>

namespace Quillomere
{

bool CvxHeadlessFrameUi::CreateFrame(const SvxRect& rcFrame, uint32_t uStyle, const std::string& strTitle,
                                     uint64_t uParentNative, std::string& strProblem)
{
    if (rcFrame.IsEmpty())
    {
        strProblem = "a frame needs a size";
        return false;
    }
    m_fExists = true;
    m_rcFrame = rcFrame;
    m_uStyle = uStyle;
    m_strTitle = strTitle;
    m_uParent = uParentNative;
    return true;
}

void CvxHeadlessFrameUi::SetFrameRect(const SvxRect& rc)
{
    if (rc.IsEmpty())
        return;
    const bool fResized = rc.Size() != m_rcFrame.Size();
    m_rcFrame = rc;
    if (fResized)
    {
        SvxUiEvent e;
        e.eKind = SvxUiEvent::Kind::Resize;
        e.size = ViewSize();
        m_events.push_back(e);
    }
}

SvxSize CvxHeadlessFrameUi::ViewSize() const
{
    const bool fDecorated = !(m_uStyle & FrameStyle::kChild) && (m_uStyle & FrameStyle::kCaption);
    const int32_t d = fDecorated ? kDecoration : 0;
    int32_t cyBars = 0;
    for (const auto& [iBar, cy] : m_mapBarAreas)
        cyBars += cy;
    return {std::max(0, m_rcFrame.Width() - 2 * d), std::max(0, m_rcFrame.Height() - 2 * d - cyBars)};
}

void CvxHeadlessFrameUi::SetBarArea(int32_t iBar, int32_t cyHeight)
{
    if (cyHeight > 0)
        m_mapBarAreas[iBar] = cyHeight;
    else
        m_mapBarAreas.erase(iBar);
}

int32_t CvxHeadlessFrameUi::BarArea(int32_t iBar) const
{
    auto it = m_mapBarAreas.find(iBar);
    return it != m_mapBarAreas.end() ? it->second : 0;
}

void CvxHeadlessFrameUi::PresentBar(int32_t iBar, const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight)
{
    if (pbRGB == nullptr || cWidth <= 0 || cHeight <= 0)
        return;
    SvxBarPicture& p = m_mapBarPictures[iBar];
    p.ab.assign(pbRGB, pbRGB + size_t(cWidth) * size_t(cHeight) * 3);
    p.size = {cWidth, cHeight};
}

const std::vector<uint8_t>& CvxHeadlessFrameUi::BarPicture(int32_t iBar) const
{
    static const std::vector<uint8_t> kNone;
    auto it = m_mapBarPictures.find(iBar);
    return it != m_mapBarPictures.end() ? it->second.ab : kNone;
}

SvxSize CvxHeadlessFrameUi::BarPictureSize(int32_t iBar) const
{
    auto it = m_mapBarPictures.find(iBar);
    return it != m_mapBarPictures.end() ? it->second.size : SvxSize{};
}

int32_t CvxHeadlessFrameUi::TrackPopupMenu(const std::vector<SvxMenuItem>& aItems, SvxPoint ptScreen,
                                           uint32_t uFlags)
{
    m_menus.push_back({aItems, ptScreen, uFlags});
    if (m_menuChoices.empty())
        return 0;
    const int32_t iId = m_menuChoices.front();
    m_menuChoices.pop_front();
    return iId;
}

bool CvxHeadlessFrameUi::IsBarShown(int32_t iBar) const
{
    auto it = m_mapBars.find(iBar);
    return it != m_mapBars.end() && it->second;
}

std::string CvxHeadlessFrameUi::PaneText(int32_t iPane) const
{
    auto it = m_mapPanes.find(iPane);
    return it != m_mapPanes.end() ? it->second : std::string();
}

int32_t CvxHeadlessFrameUi::MessageBox(const std::string& strText, const std::string& strCaption,
                                       uint32_t uType)
{
    m_boxes.push_back({strText, strCaption, uType});
    if (!m_answers.empty())
    {
        const int32_t i = m_answers.front();
        m_answers.pop_front();
        return i;
    }
    const uint32_t uButtons = uType & 0xF;
    return uButtons == MB_YESNO || uButtons == MB_YESNOCANCEL ? IDYES : IDOK;
}

void CvxHeadlessFrameUi::PresentView(const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight)
{
    if (pbRGB == nullptr || cWidth <= 0 || cHeight <= 0)
        return;
    m_abPresented.assign(pbRGB, pbRGB + size_t(cWidth) * size_t(cHeight) * 3);
    m_presentedSize = {cWidth, cHeight};
    ++m_cPresents;
}

bool CvxHeadlessFrameUi::OpenPopup(int32_t iPopup, const SvxRect& rcScreen, const std::string& strTitle)
{
    if (rcScreen.IsEmpty())
        return false;
    SvxPopup& popup = m_mapPopups[iPopup];
    popup = SvxPopup{};
    popup.rc = rcScreen;
    popup.strTitle = strTitle;
    m_aPopupsOpened.push_back(strTitle);
    return true;
}

void CvxHeadlessFrameUi::PresentPopup(int32_t iPopup, const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight)
{
    auto it = m_mapPopups.find(iPopup);
    if (it == m_mapPopups.end() || pbRGB == nullptr || cWidth <= 0 || cHeight <= 0)
        return;
    it->second.abPicture.assign(pbRGB, pbRGB + size_t(cWidth) * size_t(cHeight) * 3);
    it->second.size = {cWidth, cHeight};
    ++it->second.cPresents;
    if (m_onPresent)
        m_onPresent(iPopup, it->second);
}

const CvxHeadlessFrameUi::SvxPopup* CvxHeadlessFrameUi::Popup(int32_t iPopup) const
{
    auto it = m_mapPopups.find(iPopup);
    return it != m_mapPopups.end() ? &it->second : nullptr;
}

bool CvxHeadlessFrameUi::NextEvent(SvxUiEvent& event)
{
    if (m_events.empty())
        return false;
    event = m_events.front();
    m_events.pop_front();
    return true;
}

void CvxHeadlessFrameUi::WaitForInput(int32_t iMilliseconds, int iOtherDescriptor)
{
    if (!m_events.empty() || iMilliseconds <= 0)
        return;
    if (iOtherDescriptor >= 0)
    {
        pollfd wait{iOtherDescriptor, POLLIN, 0};
        poll(&wait, 1, iMilliseconds);
    }
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(iMilliseconds));
}

} // namespace Quillomere
