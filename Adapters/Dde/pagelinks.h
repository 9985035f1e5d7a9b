// Page links: a link on a page whose URL begins "quillomere:" holds commands for named player embeddings,
// "name.Command(arguments)" separated by ';', which the plug-in posts to the players it launched.
#pragma once

#include "Bus/bus.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillomere
{

inline constexpr const char* kPageLinkScheme = "quillomere";
inline constexpr const char* kPageLinkPrefix = "quillomere:";

// One command of a link as it parses: the embedding, the message and the arguments' text.
struct SvxPageCommand
{
    std::string strEmbedding;
    uint32_t uMessage = 0;
    std::string strArguments;
};

// The command of one token; none when it does not parse or names no command of the table (compared
// without regard to case): SetTrigger, SetCounter, ModCounter, SetMarker, ModMarker, SetViewpoint.
std::optional<SvxPageCommand> ParsePageCommand(std::string_view strToken);

// What a parsed command posts: wParam and lParam, and for SetTrigger the object whose atom lParam becomes.
struct SvxPagePost
{
    uint32_t uMessage = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
    std::optional<std::string> strObject;
};
// The arguments scanned as their command's signature, single-quoted texts allowed.
SvxPagePost PagePostOf(const SvxPageCommand& cmd);

// The players an adapter launched, by the title of their frame ("/name:" and the embedding's name), and
// the relay of page links to them. Links reach no other window.
class CvxPageLinkRelay
{
public:
    using TvxPost = std::function<bool(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam)>;
    CvxPageLinkRelay(IvxAtomTable& atoms, TvxPost post);
    ~CvxPageLinkRelay();
    CvxPageLinkRelay(const CvxPageLinkRelay&) = delete;
    CvxPageLinkRelay& operator=(const CvxPageLinkRelay&) = delete;

    // A player's frame once it reported ready, under the embedding name it was launched with.
    void AddFrame(uint32_t hwndFrame, const std::string& strEmbedding);
    // The frame is gone: the atoms posted to it are freed.
    void RemoveFrame(uint32_t hwndFrame);

    // The frame titled exactly the name, else exactly "/name:" and the name, without regard to case;
    // 0 when no launched frame is.
    uint32_t FindPlayerWindow(std::string_view strName) const;

    // Runs the commands of a "quillomere:" URL; the number of messages posted. Other URLs run nothing.
    size_t RunPageCommands(std::string_view strUrl);

private:
    struct Frame
    {
        std::string strTitle;
        // The objects named in SetTrigger posts, with the atom each holds until the frame goes.
        std::map<std::string, uint16_t> aAtoms;
    };
    uint16_t TriggerAtom(Frame& frame, const std::string& strObject);

    IvxAtomTable& m_atoms;
    TvxPost m_post;
    std::map<uint32_t, Frame> m_frames;
};

} // namespace Quillomere
