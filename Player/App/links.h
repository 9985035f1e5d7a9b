// Web links of the player: the link add-in loaded from the program's library folder, the service calls the
// shell makes of it (following links and the URL streams of the behaviour language), the links read from
// objects' property texts, and the view's link handling each frame: hover feedback, the link menu and the
// view's tooltip.
#pragma once

#include "Controls/frameui.h"
#include "LinkHook/linkservice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Quillomere
{

class CWinZEMApp;
struct EngineState;

// Each link text of the view holds at most 255 characters (a 256-byte buffer).
inline constexpr size_t kLinkTextChars = 255;
inline constexpr const char* kCurrentFrame = "_current";
inline constexpr const char* kTopFrame = "_top";
inline constexpr const char* kBlankFrame = "_blank";
// Trigger bits of an object that links answer to.
inline constexpr uint16_t kTriggerClicked = 0x0001;
inline constexpr uint16_t kTriggerHover = 0x1000;
inline constexpr uint16_t kTriggerLinkMenu = 0x2000;
// The system command whose binding in the control table limits hover feedback to marked objects.
inline constexpr int32_t kHoverOnlyMarkedWord = 0x4600011c;
// The link menu (menu resource 164) and its commands.
inline constexpr int32_t kLinkMenu = 164;
inline constexpr int32_t kLinkCommandCopy = 32912;
inline constexpr int32_t kLinkCommandOpen = 32914;
inline constexpr int32_t kLinkCommandOpenNew = 32915;
inline constexpr const char* kLinkMenuOpen = "Open (";
inline constexpr const char* kLinkMenuOpenNew = "Open in New Window";
inline constexpr const char* kLinkMenuCopy = "Copy Link";
// The framework's idle message of the status line.
inline constexpr const char* kIdleMessage = "Ready";
// The fixed links of the home command and the bar's link button: a preference, with our default.
inline constexpr const char* kHomeLinkSetting = "HomeLink";
inline constexpr const char* kDefaultHomeLink = "https://www.example.com/";
// The link cursor (the system's hand cursor).
inline constexpr int32_t kLinkCursorResource = 32649;

// The link properties of one property text, each found or not.
struct SvxLinkProperties
{
    bool fAnchor = false, fTarget = false, fDescription = false;
    std::string strAnchor, strTarget, strDescription;
};
SvxLinkProperties ParseLinkProperties(std::string_view strText);

// The link with the base in front when it begins with "\" or "/"; any other link unchanged.
std::string MakeLinkUrl(const std::string& strLink, const std::string& strBase);

struct SvxObjectLink
{
    std::string strLink, strTarget, strDescription;
};
// The object's link, from the object up through its parents while each has property text: descriptions on
// the way (a higher one replacing a lower one), the first anchor with its target. 1 when an anchor was
// found, else 0; the outputs start empty in any case.
int32_t ReadObjectLink(const EngineState& state, uint32_t uObject, const std::string& strBase,
                       SvxObjectLink& link);

// The add-in's library as the player holds it: loaded from a folder, started with the host record, stopped
// and unloaded when it goes.
class CvxLinkAddInLibrary
{
public:
    CvxLinkAddInLibrary() = default;
    ~CvxLinkAddInLibrary();
    CvxLinkAddInLibrary(const CvxLinkAddInLibrary&) = delete;
    CvxLinkAddInLibrary& operator=(const CvxLinkAddInLibrary&) = delete;

    // False with the reason when the library is missing or does not start.
    bool Load(const std::string& strPath, const SvxLinkHost& host, std::string& strError);
    bool Loaded() const { return m_addIn.pfnService != nullptr; }
    int32_t Service(int32_t iCode, uint8_t* pbRecord, uint32_t cbRecord);

private:
    void* m_hLibrary = nullptr;
    PfnLinkAddInStop m_pfnStop = nullptr;
    SvxLinkHost m_host{};
    std::string m_strOpener;
    SvxLinkAddIn m_addIn{};
};

// The service calls of the shell, each one call of the add-in's service entry with its record.
class CvxLinkServices
{
public:
    explicit CvxLinkServices(CWinZEMApp& app) : m_app(app) {}
    // The add-in's answer, 0 when there is no add-in.
    int32_t Call(int32_t iCode, CvxLinkRecord* pRecord);

    // The third argument is not used.
    void LinkFollow(const std::string& strLink, const std::string& strTarget, int32_t iUnused = 0);
    int32_t UrlStreamOpen(const std::string& strUrl, const std::string& strMode);
    int32_t UrlStreamClose(uint32_t hStream);
    int32_t UrlStreamRead(uint8_t* pb, uint32_t cbItem, uint32_t cItems, uint32_t hStream);
    int32_t UrlStreamGetc(uint32_t hStream);
    int32_t UrlStreamCloseWrite(uint32_t hStream);
    int32_t UrlStreamWrite(const uint8_t* pb, uint32_t cbItem, uint32_t cItems, uint32_t hStream);
    int32_t UrlStreamPutc(uint8_t uChar, uint32_t hStream);
    int32_t UrlStreamPuts(const std::string& str, uint32_t hStream);

private:
    CWinZEMApp& m_app;
};

// The view's link state and its per-frame handling.
class CvxViewLinks
{
public:
    explicit CvxViewLinks(CWinZEMApp& app) : m_app(app) {}

    // Once a frame for the object under the pointer (negative: none), with the left button's state.
    void FollowObjectLink(int32_t iObject, bool fLeftDown, SvxPoint ptPointer);
    // Commands of the link menu; false for any other command.
    bool OnCommand(int32_t iCommand);
    // The view's tooltip: the tool under the pointer (y with bit 15 set in the high word, x in the low
    // word) while a tooltip text is set, else none (-1); the tip's text at display time.
    int64_t ToolHitTest(SvxPoint pt) const;
    const std::string& ToolTipText() const { return m_strToolTip; }
    bool ToolTipActive() const { return m_fToolTipActive; }
    const std::string& StatusText() const { return m_strStatus; }
    const SvxObjectLink& Link() const { return m_link; }
    // The entity cursor is showing: leaving a link keeps the cursor.
    bool fEntityCursor = false;

private:
    bool HoverApplies(uint16_t uTrigger) const;
    void ShowFeedback(const std::string& strText);
    void OpenLinkMenu(SvxPoint ptPointer);

    CWinZEMApp& m_app;
    SvxObjectLink m_link;
    std::string m_strStatus;
    std::string m_strToolTip;
    bool m_fToolTipActive = false;
};

} // namespace Quillomere
