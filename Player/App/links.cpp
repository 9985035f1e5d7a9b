// Links and URL streams through the link add-in, links read from objects, and the view's link handling.
#include "App/links.h"

#include "App/app.h"
#include "App/mainframe.h"

#include "Bus/bus.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/enginestate.h"
#include "Platform/systemlibrary.h"
#include "Shell/profile.h"

#include <algorithm>

namespace Quillomere
{

namespace
{

// Turns the property texts of the engine's objects into web links and hands these, like the URL
// stream calls, to the link add-in. Each frame FollowObjectLink lets ReadObjectLink search the
// object and its parents, keeps the result in m_link and acts on the object's trigger bits, which
// it writes back to the engine's memory. The link menu's commands use the same m_link, so they
// concern the object read last. CvxLinkServices packs arguments into a record, and Call passes it
// to the service function.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The position after the keyword and the blanks that follow it, or npos without the keyword.
size_t AfterKeyword(std::string_view str, std::string_view strKeyword)
{
    const size_t i = str.find(strKeyword);
    if (i == std::string_view::npos)
        return i;
    // A keyword at the very end of the text gives the text's size, which Word and the quote test
    // both accept as a position.
    size_t j = i + strKeyword.size();
    while (j < str.size() && IsBlank(str[j]))
        ++j;
    return j;
}

// The run of non-blank characters from i, cut to 255; empty when i is at the end of the text.
std::string Word(std::string_view str, size_t i)
{
    size_t j = i;
    while (j < str.size() && !IsBlank(str[j]))
        ++j;
    return std::string(str.substr(i, std::min(j - i, kLinkTextChars)));
}

// The four-iterator form of equal makes texts of different length unequal; only the letters A to Z
// are folded.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y)
                      {
                          auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
                          return lower(x) == lower(y);
                      });
}

// The object's property text (sub-record 13 from its offset 4, up to its NUL), or none.
std::optional<std::string_view> PropertyText(const EngineState& state, uint32_t uObject)
{
    const EAddr addr = state.SubRecord(uObject, kSubText);
    const uint8_t* pbHead = addr != kNullAddr ? state.arena.Span(addr, 4) : nullptr;
    if (pbHead == nullptr)
        return std::nullopt;
    // The length at offset 2 counts the 4 head bytes too: a length of 10 leaves 6 characters of
    // text, and 4 or less means no text. The span is then taken again for the whole length, since
    // the first one covered the head alone.
    const uint32_t cb = LoadU16(pbHead + 2);
    const uint8_t* pb = cb > 4 ? state.arena.Span(addr, cb) : nullptr;
    if (pb == nullptr)
        return std::nullopt;
    std::string_view str(reinterpret_cast<const char*>(pb + 4), cb - 4);
    return str.substr(0, str.find('\0'));
}

// The number of the object's parent, or none at the root.
std::optional<uint32_t> ParentOf(const EngineState& state, uint32_t uObject)
{
    const EAddr head = state.ObjectHead(uObject);
    const uint8_t* pb = head != kNullAddr ? state.arena.Span(head, ObjectHead::kMinLength) : nullptr;
    if (pb == nullptr)
        return std::nullopt;
    // The head holds the parent's address, not its number, so the number is read from the parent's
    // own head.
    const EAddr parent = LoadU32(pb + ObjectHead::kParent);
    const uint8_t* pbParent =
        parent != kNullAddr ? state.arena.Span(parent, ObjectHead::kMinLength) : nullptr;
    if (pbParent == nullptr)
        return std::nullopt;
    return LoadU16(pbParent + ObjectHead::kNumber);
}

// Points at the two trigger bytes inside the engine's memory, so that storing through it changes
// the object; null when the object has no head.
uint8_t* TriggerOf(EngineState& state, uint32_t uObject)
{
    const EAddr head = state.ObjectHead(uObject);
    return head != kNullAddr ? state.arena.Span(head + ObjectHead::kTrigger, 2) : nullptr;
}

} // namespace

// Looks for each keyword on its own, so their order in the text does not matter. From WWWAnchor
// /a.htm WWWDesc "Go on" come the anchor /a.htm and the description Go on, while fTarget stays
// false.
SvxLinkProperties ParseLinkProperties(std::string_view strText)
{
    SvxLinkProperties p;
    if (const size_t i = AfterKeyword(strText, "WWWAnchor"); i != std::string_view::npos)
    {
        p.fAnchor = true;
        p.strAnchor = Word(strText, i);
    }
    if (const size_t i = AfterKeyword(strText, "WWWTarget"); i != std::string_view::npos)
    {
        p.fTarget = true;
        p.strTarget = Word(strText, i);
    }
    if (const size_t i = AfterKeyword(strText, "WWWDesc"); i != std::string_view::npos)
    {
        p.fDescription = true;
        // The text between double quotes; without an opening quote the description is empty.
        if (i < strText.size() && strText[i] == '"')
        {
            // Without a closing quote the description runs to the end of the text.
            const size_t iEnd = strText.find('"', i + 1);
            const std::string_view str =
                strText.substr(i + 1, iEnd == std::string_view::npos ? std::string_view::npos : iEnd - i - 1);
            p.strDescription = std::string(str.substr(0, kLinkTextChars));
        }
    }
    return p;
}

// The cut to 255 characters comes after joining, so a long base uses up room for the link: a base
// of 250 characters leaves 5.
std::string MakeLinkUrl(const std::string& strLink, const std::string& strBase)
{
    std::string str =
        !strLink.empty() && (strLink[0] == '\\' || strLink[0] == '/') ? strBase + strLink : strLink;
    str.resize(std::min(str.size(), kLinkTextChars));
    return str;
}

// Walks upward one object at a time and stops at the first anchor, at an object without property
// text, or after object 0. A result of 0 can still come with a description, which FollowObjectLink
// shows as plain hover text.
int32_t ReadObjectLink(const EngineState& state, uint32_t uObject, const std::string& strBase,
                       SvxObjectLink& link)
{
    link = {};
    // The parent chain is the world's: its depth is bounded so that a damaged chain ends.
    std::optional<uint32_t> uCurrent = uObject;
    for (uint32_t cDepth = 0; uCurrent && cDepth <= kObjectLimit; ++cDepth)
    {
        const std::optional<std::string_view> strText = PropertyText(state, *uCurrent);
        if (!strText)
            break;
        const SvxLinkProperties p = ParseLinkProperties(*strText);
        // Taken before the anchor is tested, so a description beside the anchor replaces those
        // found lower down.
        if (p.fDescription)
            link.strDescription = p.strDescription;
        if (p.fAnchor)
        {
            link.strLink = MakeLinkUrl(p.strAnchor, strBase);
            // The target counts only from the text that holds the anchor; a target lower down
            // without an anchor is passed over.
            if (p.fTarget)
                link.strTarget = p.strTarget;
            return 1;
        }
        if (*uCurrent == 0)
            break;
        uCurrent = ParentOf(state, *uCurrent);
    }
    return 0;
}

// The stop function lies in the library's code, so it must run before dlclose. It is called only
// when the add-in has left an instance.
CvxLinkAddInLibrary::~CvxLinkAddInLibrary()
{
    if (m_pfnStop != nullptr && m_addIn.pInstance != nullptr)
        m_pfnStop(&m_addIn);
    if (m_hLibrary != nullptr)
        dlclose(m_hLibrary);
}

// Opens the library, finds both entry points and starts the add-in. After a failure the handle
// stays in m_hLibrary, and the destructor closes it.
bool CvxLinkAddInLibrary::Load(const std::string& strPath, const SvxLinkHost& host, std::string& strError)
{
    m_hLibrary = OpenSystemLibrary(strPath.c_str(), strError);
    if (m_hLibrary == nullptr)
        return false;
    PfnLinkAddInStart pfnStart = nullptr;
    if (!FindSystemEntry(m_hLibrary, kLinkAddInEntry, pfnStart) ||
        !FindSystemEntry(m_hLibrary, kLinkAddInExit, m_pfnStop))
    {
        strError = strPath + ": not the link add-in";
        return false;
    }
    // The add-in is given the address of this member copy, so the host record does not depend on
    // the caller's variable.
    m_host = host;
    if (pfnStart(&m_host, &m_addIn) == 0 || m_addIn.pfnService == nullptr)
    {
        strError = strPath + ": the add-in did not start";
        return false;
    }
    return true;
}

// Answers 0 without a call while no service function is set.
int32_t CvxLinkAddInLibrary::Service(int32_t iCode, uint8_t* pbRecord, uint32_t cbRecord)
{
    return Loaded() ? m_addIn.pfnService(m_addIn.pInstance, iCode, pbRecord, cbRecord) : 0;
}

// Looks the add-in up by name at each call and keeps no pointer to it between calls. A call
// without a record passes null and size 0.
int32_t CvxLinkServices::Call(int32_t iCode, CvxLinkRecord* pRecord)
{
    const SvxAddIn* pAddIn = m_app.FindAddIn(kLinkAddInName);
    if (pAddIn == nullptr || !pAddIn->service)
        return 0;
    return pAddIn->service(iCode, pRecord ? pRecord->Data() : nullptr, pRecord ? pRecord->Size() : 0);
}

// An empty target becomes the current frame, and the add-in's answer is dropped.
void CvxLinkServices::LinkFollow(const std::string& strLink, const std::string& strTarget, int32_t)
{
    CvxLinkRecord r(2);
    r.Text(0, strLink);
    r.Text(1, strTarget.empty() ? std::string(kCurrentFrame) : strTarget);
    Call(LinkCode::kFollowLink, &r);
}

// Field 0 is the address and field 1 the mode; the add-in's answer is returned unchanged.
int32_t CvxLinkServices::UrlStreamOpen(const std::string& strUrl, const std::string& strMode)
{
    CvxLinkRecord r(2);
    r.Text(0, strUrl);
    r.Text(1, strMode);
    return Call(LinkCode::kOpenStream, &r);
}

int32_t CvxLinkServices::UrlStreamClose(uint32_t hStream)
{
    CvxLinkRecord r = CvxLinkRecord::Handle(hStream);
    return Call(LinkCode::kCloseReadStream, &r);
}

int32_t CvxLinkServices::UrlStreamRead(uint8_t* pb, uint32_t cbItem, uint32_t cItems, uint32_t hStream)
{
    // Multiplied in 64 bits, because 0x10000 items of 0x10000 bytes would wrap to 0 in 32 bits and
    // slip past the size limit.
    const uint64_t cb = uint64_t(cbItem) * cItems;
    // The record carries the buffer: a read larger than a record can hold is refused.
    if (pb == nullptr || cb == 0 || cb > 0x1000000)
        return 0;
    CvxLinkRecord r(4);
    const uint32_t off = r.Buffer(0, uint32_t(cb));
    r.Field(1, cbItem);
    r.Field(2, cItems);
    r.Field(3, hStream);
    const int32_t cRead = Call(LinkCode::kRead, &r);
    // The answer counts items, not bytes: 3 items of 4 bytes copy 12 bytes. The minimum keeps a
    // larger answer from running past the caller's buffer.
    if (cRead > 0)
        std::copy(r.Data() + off, r.Data() + off + std::min<uint64_t>(uint64_t(cRead) * cbItem, cb), pb);
    return cRead;
}

int32_t CvxLinkServices::UrlStreamGetc(uint32_t hStream)
{
    CvxLinkRecord r = CvxLinkRecord::Handle(hStream);
    return Call(LinkCode::kGetc, &r);
}

int32_t CvxLinkServices::UrlStreamCloseWrite(uint32_t hStream)
{
    CvxLinkRecord r = CvxLinkRecord::Handle(hStream);
    return Call(LinkCode::kCloseWriteStream, &r);
}

// Mirrors UrlStreamRead with the same field order and limit, but the buffer is filled from pb
// before the call.
int32_t CvxLinkServices::UrlStreamWrite(const uint8_t* pb, uint32_t cbItem, uint32_t cItems, uint32_t hStream)
{
    const uint64_t cb = uint64_t(cbItem) * cItems;
    if (pb == nullptr || cb == 0 || cb > 0x1000000)
        return 0;
    CvxLinkRecord r(4);
    r.Buffer(0, uint32_t(cb), pb);
    r.Field(1, cbItem);
    r.Field(2, cItems);
    r.Field(3, hStream);
    return Call(LinkCode::kWrite, &r);
}

int32_t CvxLinkServices::UrlStreamPutc(uint8_t uChar, uint32_t hStream)
{
    CvxLinkRecord r = CvxLinkRecord::Putc(uChar, hStream);
    return Call(LinkCode::kPutc, &r);
}

// Here the text comes first and the stream second.
int32_t CvxLinkServices::UrlStreamPuts(const std::string& str, uint32_t hStream)
{
    CvxLinkRecord r(2);
    r.Text(0, str);
    r.Field(1, hStream);
    return Call(LinkCode::kPuts, &r);
}

// Searches the control table for the hover command: a 16-bit count, then records of
// kClickRegionLength bytes with four command words from offset 8. Without a readable table, or
// without the command in it, feedback applies to every object.
bool CvxViewLinks::HoverApplies(uint16_t uTrigger) const
{
    // A world whose control table binds the hover command shows feedback only where it marked the object.
    const EngineState& state = m_app.Engine().State();
    const uint8_t* pbHead = state.arena.Span(state.input.controlTable, 2);
    if (pbHead == nullptr)
        return true;
    const uint32_t c = LoadU16(pbHead);
    const uint8_t* pb = state.arena.Span(state.input.controlTable, 2 + kClickRegionLength * c);
    if (pb == nullptr)
        return true;
    for (uint32_t i = 0; i < c; ++i)
        for (uint32_t b = 0; b < 4; ++b)
            if (int32_t(LoadU32(pb + 2 + kClickRegionLength * i + 8 + 4 * b)) == kHoverOnlyMarkedWord)
                return (uTrigger & kTriggerHover) != 0;
    return true;
}

// The cursor is set on each call, but the status line and tooltip change only when the text
// differs by more than letter case.
void CvxViewLinks::ShowFeedback(const std::string& strText)
{
    SvxCursor cursor;
    cursor.eKind = EvxCursorKind::Resource;
    cursor.iResource = kLinkCursorResource;
    m_app.Ui().SetCursor(cursor);
    if (SameIgnoringCase(strText, m_strStatus) && SameIgnoringCase(strText, m_strToolTip))
        return;
    m_strStatus = strText;
    m_strToolTip = strText;
    m_app.Ui().SetPaneText(0, strText);
    m_fToolTipActive = !strText.empty();
}

void CvxViewLinks::OpenLinkMenu(SvxPoint ptPointer)
{
    const std::string& strShown = m_link.strDescription.empty() ? m_link.strLink : m_link.strDescription;
    std::vector<SvxMenuItem> aItems(3);
    aItems[0] = MenuItem(std::string(kLinkMenuOpen) + strShown + ")", kLinkCommandOpen);
    // A browser that cannot open windows of its own has no second entry to offer.
    aItems[1] = MenuItem(kLinkMenuOpenNew, kLinkCommandOpenNew, false, m_app.CommandLine().f16BitBrowser);
    aItems[2] = MenuItem(kLinkMenuCopy, kLinkCommandCopy);
    // A choice of 0 means that nothing was picked. The grayed entry is refused here as well,
    // whatever the menu returns.
    const int32_t iChoice = m_app.Ui().TrackPopupMenu(aItems, ptPointer, TPM_RIGHTBUTTON);
    if (iChoice != 0 && !(iChoice == kLinkCommandOpenNew && aItems[1].fGrayed))
        OnCommand(iChoice);
}

void CvxViewLinks::FollowObjectLink(int32_t iObject, bool fLeftDown, SvxPoint ptPointer)
{
    if (iObject < 0 || !m_app.HasEngine())
        return;
    EngineState& state = m_app.Engine().State();
    uint8_t* pbTrigger = TriggerOf(state, uint32_t(iObject));
    uint16_t uTrigger = pbTrigger ? LoadU16(pbTrigger) : 0;
    auto store = [&]
    {
        if (pbTrigger != nullptr)
            StoreU16(pbTrigger, uTrigger);
    };
    // The base set through the frame's handlers goes before the one from the command line.
    std::string strBase = m_app.HasFrame() ? m_app.Frame().Handlers().LinkBase() : std::string();
    if (strBase.empty())
        strBase = m_app.CommandLine().strBaseUrl;
    if (ReadObjectLink(state, uint32_t(iObject), strBase, m_link) != 0)
    {
        // The click bit is acted on only once the left button is up. Until then it is stored back
        // unchanged for a later frame; clearing it afterwards keeps one click from following the
        // link twice.
        if ((uTrigger & kTriggerClicked) && !fLeftDown)
        {
            CvxLinkServices(m_app).LinkFollow(m_link.strLink, m_link.strTarget);
            uTrigger &= ~kTriggerClicked;
        }
        if (uTrigger & kTriggerLinkMenu)
        {
            uTrigger &= ~kTriggerLinkMenu;
            // Stored before the menu opens, so the request is already gone from the object while
            // the menu is up.
            store();
            if (!m_link.strLink.empty())
                OpenLinkMenu(ptPointer);
        }
        // HoverApplies reads the hover bit, so this test must come before the bit is cleared
        // below.
        if (HoverApplies(uTrigger))
            ShowFeedback(m_link.strDescription.empty() ? m_link.strLink : m_link.strDescription);
        uTrigger &= ~kTriggerHover;
        store();
        return;
    }
    if (HoverApplies(uTrigger) && !m_link.strDescription.empty())
        ShowFeedback(m_link.strDescription);
    else
    {
        if (!fEntityCursor)
            m_app.Ui().SetCursor(SvxCursor{});
        m_app.Ui().SetPaneText(0, kIdleMessage);
        m_strStatus.clear();
        m_strToolTip.clear();
        m_fToolTipActive = false;
    }
    // The click bit is left alone here, as no link was found to follow.
    uTrigger &= ~(kTriggerHover | kTriggerLinkMenu);
    store();
}

// The new-window command replaces the link's own target with the blank frame.
bool CvxViewLinks::OnCommand(int32_t iCommand)
{
    switch (iCommand)
    {
    case kLinkCommandOpen:
        CvxLinkServices(m_app).LinkFollow(m_link.strLink, m_link.strTarget);
        return true;
    case kLinkCommandOpenNew:
        CvxLinkServices(m_app).LinkFollow(m_link.strLink, kBlankFrame);
        return true;
    case kLinkCommandCopy:
        m_app.Ui().SetClipboardText(m_link.strLink);
        return true;
    default:
        return false;
    }
}

// For x 100 and y 50 the result is 0x80320064. It is built unsigned and then widened, so bit 31
// does not make it negative and it cannot be mistaken for -1.
int64_t CvxViewLinks::ToolHitTest(SvxPoint pt) const
{
    if (m_strToolTip.empty())
        return -1;
    return int64_t((uint32_t(uint16_t(pt.y)) | 0x8000u) << 16 | uint16_t(pt.x));
}

} // namespace Quillomere
