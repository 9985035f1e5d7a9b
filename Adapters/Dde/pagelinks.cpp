// Page links and their relay to the players.
#include "Dde/pagelinks.h"

#include "Dde/ddeargs.h"
#include "Protocol/protocol.h"

#include <strings.h>

namespace Quillomere
{

namespace
{
// The sizes are compared first because a string_view need not end in a null: strncasecmp then
// stays within both texts, and "castle" does not match "castles".
bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// One command of a link: the name it has there, the message it posts and the types of its
// arguments. PagePostOf takes the values by position, so a signature must keep the order and
// number it expects: SetTrigger needs two, the others at least one.
struct CommandRow
{
    const char* pszName;
    uint32_t uMessage;
    const char* pszSignature;
};
constexpr CommandRow kCommands[] = {
    {"SetTrigger", ToPlayer::kSetTrigger, "QCS,DW"}, {"SetCounter", ToPlayer::kSetCounter, "DW,DW"},
    {"ModCounter", ToPlayer::kModCounter, "DW,DW"},  {"SetMarker", ToPlayer::kSetMarker, "DW,DW"},
    {"ModMarker", ToPlayer::kModMarker, "DW,DW"},    {"SetViewpoint", ToPlayer::kSetViewpoint, "DW"},
};

const CommandRow* RowOf(uint32_t uMessage)
{
    for (const CommandRow& r : kCommands)
        if (r.uMessage == uMessage)
            return &r;
    return nullptr;
}
} // namespace

// Splits at the first dot, then at the first '(' and ')' after it: "castle.SetCounter(1,10)" gives
// "castle", kSetCounter and "1,10". An embedding name therefore cannot hold a dot, and text after
// the ')' is ignored.
std::optional<SvxPageCommand> ParsePageCommand(std::string_view s)
{
    const size_t iDot = s.find('.');
    if (iDot == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = s.substr(iDot + 1);
    const size_t iOpen = rest.find('(');
    const size_t iClose = rest.find(')');
    // A ')' before the '(' is refused here, otherwise the length iClose - iOpen - 1 below would
    // wrap around. "()" passes and gives empty arguments.
    if (iOpen == std::string_view::npos || iClose == std::string_view::npos || iClose < iOpen)
        return std::nullopt;
    const std::string_view strCommand = rest.substr(0, iOpen);
    for (const CommandRow& r : kCommands)
        if (SameNoCase(strCommand, r.pszName))
            return SvxPageCommand{std::string(s.substr(0, iDot)), r.uMessage,
                                  std::string(rest.substr(iOpen + 1, iClose - iOpen - 1))};
    return std::nullopt;
}

SvxPagePost PagePostOf(const SvxPageCommand& cmd)
{
    SvxPagePost post;
    post.uMessage = cmd.uMessage;
    const CommandRow* pRow = RowOf(cmd.uMessage);
    if (pRow == nullptr)
        return post;
    // The object's name is read as a quoted text, so that a backslash and a quote inside it give a quote.
    const std::vector<SvxDdeValue> a = ScanArgumentText(pRow->pszSignature, cmd.strArguments, '\'');
    // "'front door',3" gives the object "front door" and wParam 3. lParam stays 0 here, since
    // RunPageCommands puts the atom there once it knows the frame that will own it.
    if (cmd.uMessage == ToPlayer::kSetTrigger)
    {
        // The object first, then its trigger bit.
        post.strObject = a[0].str;
        post.wParam = a[1].u;
        return post;
    }
    post.wParam = a[0].u;
    post.lParam = a.size() > 1 ? a[1].u : 0;
    return post;
}

CvxPageLinkRelay::CvxPageLinkRelay(IvxAtomTable& atoms, TvxPost post)
    : m_atoms(atoms), m_post(std::move(post))
{
}

CvxPageLinkRelay::~CvxPageLinkRelay()
{
    // RemoveFrame erases the entry, so the loop takes the first one again each time instead of
    // holding an iterator.
    while (!m_frames.empty())
        RemoveFrame(m_frames.begin()->first);
}

void CvxPageLinkRelay::AddFrame(uint32_t hwndFrame, const std::string& strEmbedding)
{
    // 0 is what FindPlayerWindow returns for no player, so it cannot be a frame's key.
    if (hwndFrame == 0)
        return;
    // A handle added again starts afresh: the atoms of its former entry are freed, not carried
    // over to the new title.
    RemoveFrame(hwndFrame);
    m_frames[hwndFrame].strTitle = "/name:" + strEmbedding;
}

void CvxPageLinkRelay::RemoveFrame(uint32_t hwndFrame)
{
    const auto it = m_frames.find(hwndFrame);
    if (it == m_frames.end())
        return;
    for (const auto& [strObject, atom] : it->second.aAtoms)
        m_atoms.DeleteAtom(atom);
    m_frames.erase(it);
}

uint32_t CvxPageLinkRelay::FindPlayerWindow(std::string_view strName) const
{
    // Without this, an empty name would match a frame whose embedding name is empty, titled just
    // "/name:".
    if (strName.empty())
        return 0;
    // The whole title is tried on all frames before the prefixed form, so a link may also say
    // "/name:castle". Among equal titles the lowest handle wins, as the map is ordered.
    for (const auto& [hwnd, frame] : m_frames)
        if (SameNoCase(frame.strTitle, strName))
            return hwnd;
    const std::string strTitle = "/name:" + std::string(strName);
    for (const auto& [hwnd, frame] : m_frames)
        if (SameNoCase(frame.strTitle, strTitle))
            return hwnd;
    return 0;
}

uint16_t CvxPageLinkRelay::TriggerAtom(Frame& frame, const std::string& strObject)
{
    // The player reads the atom when it handles the post, which may be long after: one atom per object and
    // frame stays until the frame goes, so a page that repeats a link does not fill the atom table.
    const auto it = frame.aAtoms.find(strObject);
    if (it != frame.aAtoms.end())
        return it->second;
    const uint16_t atom = m_atoms.AddAtom(strObject);
    // A failed atom (0) is not remembered, so the next link naming the object tries again.
    if (atom != 0)
        frame.aAtoms.emplace(strObject, atom);
    return atom;
}

size_t CvxPageLinkRelay::RunPageCommands(std::string_view strUrl)
{
    const size_t cchPrefix = std::string_view(kPageLinkPrefix).size();
    if (strUrl.size() < cchPrefix || !SameNoCase(strUrl.substr(0, cchPrefix), kPageLinkPrefix))
        return 0;
    std::string_view rest = strUrl.substr(cchPrefix);
    std::string strLastName;
    uint32_t hwndLast = 0;
    size_t cPosted = 0;
    while (!rest.empty())
    {
        const size_t iSemi = rest.find(';');
        const std::string_view token = rest.substr(0, iSemi);
        rest = iSemi == std::string_view::npos ? std::string_view() : rest.substr(iSemi + 1);
        if (token.empty())
            continue;
        const std::optional<SvxPageCommand> cmd = ParsePageCommand(token);
        if (!cmd)
            continue;
        // Successive commands for one player share a single search by title; only a change of name
        // searches again.
        if (hwndLast == 0 || !SameNoCase(cmd->strEmbedding, strLastName))
        {
            const uint32_t hwnd = FindPlayerWindow(cmd->strEmbedding);
            if (hwnd == 0)
                continue; // the previous player stays remembered
            strLastName = cmd->strEmbedding;
            hwndLast = hwnd;
        }
        // Looked up for each command, because m_post is the caller's function and may remove a
        // frame between two posts.
        const auto itFrame = m_frames.find(hwndLast);
        if (itFrame == m_frames.end())
            continue;
        SvxPagePost post = PagePostOf(*cmd);
        if (post.strObject)
        {
            post.lParam = TriggerAtom(itFrame->second, *post.strObject);
            if (post.lParam == 0)
                continue;
        }
        if (m_post && m_post(hwndLast, post.uMessage, post.wParam, post.lParam))
            ++cPosted;
    }
    return cPosted;
}

} // namespace Quillomere
