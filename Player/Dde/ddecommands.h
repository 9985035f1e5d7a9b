// The DDE server's command texts: the grammar ("[" name [ "(" parameter { "," parameter } ")" ] "]", any
// number of them, blanks between tokens), the table of 14 commands, and the reply text of one execute.
// Everything here comes from outside: names and parameters are bounded runs, at most 10 parameters are
// kept, and the reply never grows past kDdeReplyMax characters.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Quillomere
{

inline constexpr size_t kDdeTokenMax = 129;
inline constexpr size_t kDdeParametersMax = 10;
inline constexpr size_t kDdeReplyMax = 99;

// What the commands reach of the player.
class IvxDdeWorld
{
public:
    virtual ~IvxDdeWorld() = default;
    // As the protocol finds objects by name; 0 or below is no object.
    virtual int32_t FindObject(const std::string& strName) const = 0;
    virtual uint16_t TriggerWord(int32_t iObject) const = 0;
    virtual void SetTriggerWord(int32_t iObject, uint16_t uWord) = 0;
    virtual int32_t Counter(uint32_t i) const = 0;
    virtual void SetCounter(uint32_t i, int32_t v) = 0;
    virtual int8_t Marker(uint32_t i) const = 0;
    virtual void SetMarker(uint32_t i, int8_t v) = 0;
    // The number of viewpoints in the world's list, whether viewpoint n (from 1) has an object, the switch
    // to entry i (from 0), and the current viewpoint index (from 0).
    virtual int32_t ViewpointCount() const = 0;
    virtual bool ViewpointHasObject(int32_t n) const = 0;
    virtual void SelectViewByIndex(int32_t i) = 0;
    virtual int32_t CurrentViewpoint() const = 0;
    // The frame window.
    virtual void ShowWindow(int32_t iShowCode) = 0;
    virtual void MoveWindow(int32_t x, int32_t y, int32_t cx, int32_t cy) = 0;
    // Posted to the frame: the frameless toggle's command, and WM_CLOSE.
    virtual void PostFrameCommand(int32_t iCommand) = 0;
    virtual void PostClose() = 0;
};

// The token names of the syntax messages.
enum class EvxDdeToken
{
    kEOF,
    kOpen,
    kClose,
    kOpenParen,
    kCloseParen,
    kComma,
    kCommand,
    kParameter,
    kUnknown,
};
std::string_view DdeTokenName(EvxDdeToken t);

// The show names of "ShowWindow" and their codes (compared ignoring case); -1 for an unknown name.
int32_t DdeShowCode(std::string_view strName);

// Runs one execute's text against the world and keeps its reply text.
class CvxDdeCommands
{
public:
    explicit CvxDdeCommands(IvxDdeWorld& world) : m_world(world) {}

    // Clears the reply, runs every command up to the first error; true when the whole text was processed.
    bool Execute(std::string_view strText);
    const std::string& Reply() const { return m_strReply; }

    // One row of the command table.
    struct Command;

private:
    bool Run(const Command& c, const std::array<std::string, kDdeParametersMax>& args, size_t cArgs);
    void Append(const std::string& str);
    void AppendValue(int32_t v);

    IvxDdeWorld& m_world;
    std::string m_strReply;
};

} // namespace Quillomere
