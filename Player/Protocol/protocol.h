// The protocol between the player and the browser adapters: message numbers in both directions, the records
// of WM_COPYDATA, the named mappings and the texts the adapters show. The player and both adapters include
// this one header. The same number means different things in the two directions, so each direction has its
// own namespace. Every value is 32-bit; records are little-endian without padding and are read and written
// byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace Quillomere
{

// Messages to the player frame window.
namespace ToPlayer
{
inline constexpr uint32_t kRepaintView = 0x400;
inline constexpr uint32_t kFollowAdapterWindow = 0x401;
inline constexpr uint32_t kQuitPlayer = 0x402;
inline constexpr uint32_t kSetTrigger = 0x404;
inline constexpr uint32_t kSetCounter = 0x405;
inline constexpr uint32_t kModCounter = 0x406;
inline constexpr uint32_t kSetMarker = 0x407;
inline constexpr uint32_t kModMarker = 0x408;
inline constexpr uint32_t kSetViewpoint = 0x40a;
inline constexpr uint32_t kGetColourSet = 0x40b;
inline constexpr uint32_t kGetTrigger = 0x40c;
inline constexpr uint32_t kGetMarker = 0x40d;
inline constexpr uint32_t kGetCounter = 0x40e;
inline constexpr uint32_t kSetLinkBase = 0x411;
inline constexpr uint32_t kEnableOnActivateEntity = 0x412;
inline constexpr uint32_t kEnableOnViewpointMove = 0x413;
inline constexpr uint32_t kCreateEntity = 0x414;
inline constexpr uint32_t kEntityFileReady = 0x415;
inline constexpr uint32_t kDeleteEntity = 0x416;
inline constexpr uint32_t kSetEntityShowState = 0x417;
inline constexpr uint32_t kGetEntityShowState = 0x418;
inline constexpr uint32_t kGetEntityPosition = 0x41a;
inline constexpr uint32_t kSetEntityName = 0x41b;
inline constexpr uint32_t kEntityFetchFailed = 0x41c;
inline constexpr uint32_t kSetWorldName = 0x41f;
inline constexpr uint32_t kDoEntityGesture = 0x420;
inline constexpr uint32_t kGetLongProperty = 0x421;
inline constexpr uint32_t kSetLongProperty = 0x422;
inline constexpr uint32_t kGetFloatProperty = 0x423;
inline constexpr uint32_t kSetFloatProperty = 0x424;
inline constexpr uint32_t kGetStringProperty = 0x425;
inline constexpr uint32_t kSetStringProperty = 0x426;
inline constexpr uint32_t kGetBoolProperty = 0x427;
inline constexpr uint32_t kSetBoolProperty = 0x428;
inline constexpr uint32_t kEnableGetMovementValues = 0x42a;
inline constexpr uint32_t kEnableMouse = 0x42b;
} // namespace ToPlayer

// Messages from the player to the adapter window.
namespace ToAdapter
{
inline constexpr uint32_t kStatusText = 0x400;
inline constexpr uint32_t kPlayerReady = 0x402;
inline constexpr uint32_t kPaletteChanged = 0x412;
inline constexpr uint32_t kFetchEntity = 0x413;
inline constexpr uint32_t kCreateEntityComplete = 0x414;
inline constexpr uint32_t kActivateEntity = 0x415;
inline constexpr uint32_t kReleaseEntityFile = 0x416;
inline constexpr uint32_t kGetMovementValues = 0x418;
inline constexpr uint32_t kMouseEnter = 0x419;
inline constexpr uint32_t kMouseLeave = 0x41a;
} // namespace ToAdapter

// Requests that add-ins inside the player send to the adapter window.
namespace AddInToAdapter
{
inline constexpr uint32_t kNavigateLink = 0x401;
inline constexpr uint32_t kUrlStreamOpenRequest = 0x405;
inline constexpr uint32_t kUrlStreamCloseRequest = 0x406;
inline constexpr uint32_t kUrlStreamReadRequest = 0x407;
inline constexpr uint32_t kUrlStreamPollRequest = 0x408;
inline constexpr uint32_t kBrowserQueryRequest = 0x409;
// Open, close, write, put character and put string of a browser write stream.
inline constexpr uint32_t kUrlWriteStreamFirst = 0x40a;
inline constexpr uint32_t kUrlWriteStreamLast = 0x40e;
inline constexpr uint32_t kVideoMemoryWarning = 0x411;
inline constexpr uint32_t kRXLEvent = 0x417;
} // namespace AddInToAdapter

// What the adapter shows on kVideoMemoryWarning.
inline constexpr const char* kVideoMemoryWarningText =
    "Direct3D has run out of video memory. Close any Direct3D applications running and reload the page.";

// The prefix of the adapter window handle on the player's command line.
inline constexpr const char* kPluginSwitch = "/plugin:";

// WM_COPYDATA kinds and their sizes (kind 5 is the text's length + 1).
namespace CopyKind
{
inline constexpr uint32_t kViewpointMove = 1;
inline constexpr uint32_t kSetEntityPosition = 2;
inline constexpr uint32_t kEntityPosition = 3;
inline constexpr uint32_t kSetViewpointPosition = 4;
inline constexpr uint32_t kWorldName = 5;
inline constexpr uint32_t kMovementInput = 6;
} // namespace CopyKind
inline constexpr uint32_t kViewpointRecordSize = 24;
inline constexpr uint32_t kEntityPositionRecordSize = 28;
inline constexpr uint32_t kMovementInputRecordSize = 12;

// Kinds 1 and 4: the camera position in world units, then three floats (0, the yaw in degrees, 0).
struct SvxViewpointRecord
{
    int32_t x = 0, y = 0, z = 0;
    float a = 0, yaw = 0, c = 0;
};
// Kinds 2 and 3: the entity handle, its position and three rotations in degrees.
struct SvxEntityPositionRecord
{
    uint32_t hEntity = 0;
    int32_t x = 0, y = 0, z = 0;
    float rx = 0, ry = 0, rz = 0;
};
// Kind 6: six movement values in the order x, y, z, pitch, yaw, roll.
struct SvxMovementRecord
{
    std::array<int16_t, 6> values{};
};

std::array<uint8_t, kViewpointRecordSize> EncodeViewpointRecord(const SvxViewpointRecord& r);
std::array<uint8_t, kEntityPositionRecordSize> EncodeEntityPositionRecord(const SvxEntityPositionRecord& r);
std::array<uint8_t, kMovementInputRecordSize> EncodeMovementRecord(const SvxMovementRecord& r);
// Decoding refuses a record shorter than its kind's size (longer records are read for their known fields).
std::optional<SvxViewpointRecord> DecodeViewpointRecord(const uint8_t* pb, uint32_t cb);
std::optional<SvxEntityPositionRecord> DecodeEntityPositionRecord(const uint8_t* pb, uint32_t cb);
std::optional<SvxMovementRecord> DecodeMovementRecord(const uint8_t* pb, uint32_t cb);

// Angles: degrees from a 16-bit binary angle read as signed, and back, truncated toward zero.
float DegreesFromAngle(uint16_t angle);
int16_t AngleFromDegrees(float degrees);

// Named mappings: the name of the colour set, the share block and a URL stream's data for an id.
inline constexpr uint32_t kColourSetBlockSize = 1028;
inline constexpr uint32_t kShareBlockSize = 4096;
inline constexpr uint16_t kColourSetVersion = 768;
inline constexpr uint16_t kColourSetCount = 256;
std::string ColourSetMappingName(uint32_t id); // "ZEMGetColSet:%lx"
std::string ShareMappingName(uint32_t id);     // "VXWatch:%lx"
std::string UrlReadMappingName(uint32_t id);   // "URLRead:%lx": the bytes of a stream's read or write request

} // namespace Quillomere
