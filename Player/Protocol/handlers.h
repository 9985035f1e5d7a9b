// The player frame's handlers for the protocol operations that read or change the running world: objects
// by name (triggers and properties), counters and markers, viewpoints, the palette, the link base, the
// report switches, the viewpoint position, movement input from the page, the mouse switch and forwarded
// keys. They are plain functions of (message, wParam, lParam, payload) over the world and the atom table,
// independent of the bus that carries the messages; the frame's window procedure calls Handle.
//
// Everything the world supplies is outside data: the name table's record sizes, the property table's counts,
// offsets and sizes and the copies' sizes are checked against their blocks before anything is read or
// written.
#pragma once

#include "Bus/bus.h"
#include "Protocol/protocol.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace Quillomere
{

inline constexpr uint32_t kHighestObjectNumber = 32699;
inline constexpr uint32_t kObjectNameCompareLength = 32;
inline constexpr uint32_t kPropertyTableHeader = 8;
inline constexpr uint32_t kPropertyEntryLength = 46;
inline constexpr uint16_t kInputMouseOff = 0x8000;

// Property types.
inline constexpr int16_t kPropertyLong = 0;
inline constexpr int16_t kPropertyString = 1;
inline constexpr int16_t kPropertyFloat = 2;
inline constexpr int16_t kPropertyBool = 3;

// One movement axis of the proportional-device configuration.
struct SvxAxisSetting
{
    int32_t positiveWord = 0;
    int32_t negativeWord = 0;
    int8_t scaleExponent = 12;
};

// What the handlers reach of the running world.
class IvxPlayerWorld
{
public:
    virtual ~IvxPlayerWorld() = default;
    // The object-name table: lists of records {u16 tag (0xFFFF ends a list), u16 record size, u16 object
    // number, the name from 6}, one list after another, an empty list ending the table.
    virtual std::span<const uint8_t> ObjectNameTable() const = 0;
    // Whether the engine's object index holds an object of that number.
    virtual bool ObjectExists(uint32_t uObject) const = 0;
    virtual uint16_t TriggerWord(uint32_t uObject) const = 0;
    virtual void SetTriggerWord(uint32_t uObject, uint16_t uWord) = 0;
    // The object's property table, empty when it has none.
    virtual std::span<uint8_t> PropertyTable(uint32_t uObject) = 0;
    virtual int32_t Counter(uint32_t i) const = 0;
    virtual void SetCounter(uint32_t i, int32_t v) = 0;
    virtual int8_t Marker(uint32_t i) const = 0;
    virtual void SetMarker(uint32_t i, int8_t v) = 0;
    // The current palette: 256 RGB triples.
    virtual std::array<uint8_t, 768> Palette() const = 0;
    // Whether the view bar offers entry i, and the switch to it.
    virtual bool ViewAvailable(uint32_t i) const = 0;
    virtual void SelectViewByIndex(uint32_t i) = 0;
    virtual uint16_t InputWord() const = 0;
    virtual void SetInputWord(uint16_t u) = 0;
    // Axes 0..5: x, y, z, pitch, yaw, roll.
    virtual SvxAxisSetting Axis(uint32_t i) const = 0;
    virtual void QueueCommand(int32_t word, int16_t value) = 0;
    // The current viewpoint's position object takes x, y, z and its orientation object the angles (0, yaw,
    // 0); nothing when either object is missing.
    virtual void SetViewpointPlacement(int32_t x, int32_t y, int32_t z, int16_t yaw) = 0;
};

// What the frame does for the handlers that touch its windows.
struct SvxFrameHooks
{
    std::function<void()> repaintMovementBar; // not called while the bar is hidden
    std::function<void()> followAdapterWindow;
    std::function<void()> postQuit;
    std::function<void(uint32_t message, uint32_t wParam, uint32_t lParam)> repostKeyToView;
    bool bMovementBarHidden = false;
};

// The object number of a name: the first record after the first list whose name equals it (case ignored, at
// most 32 characters) and whose number has bit 15 clear; else the name read as a decimal number (0 when it
// does not begin with one). Records of size 0, below 6 or past the table stop the search.
int32_t FindObjectByName(std::span<const uint8_t> table, const std::string& strName);

// A property entry found in a table: its offset from the table's start.
struct SvxPropertyRef
{
    uint32_t offEntry = 0;
    int16_t type = 0;
};

class CvxWorldStateHandlers
{
public:
    CvxWorldStateHandlers(IvxPlayerWorld& world, IvxAtomTable& atoms, SvxFrameHooks hooks = {});

    // The result of a message these handlers serve, or nothing for messages that belong elsewhere (the
    // entity messages and WM_COPYDATA kind 2).
    std::optional<uint32_t> Handle(uint32_t message, uint32_t wParam, uint32_t lParam,
                                   const SvxCopyData* pCopy);

    // Called once per frame by the engine's input step: while enabled, sends GetMovementValues to the adapter
    // and returns when it has answered (its MovementInput arrives inside that send).
    void SendMovementValues(
        const std::function<uint32_t(uint32_t message, uint32_t wParam, uint32_t lParam)>& send);
    // The status-bar text in plug-in mode: a new atom sent as StatusText, deleted after the send.
    void StatusText(const std::string& strText,
                    const std::function<uint32_t(uint32_t message, uint32_t wParam, uint32_t lParam)>& send);

    // The object and property an atom pair names, or nothing.
    std::optional<SvxPropertyRef> FindObjectProperty(uint32_t wParam, std::span<uint8_t>& table);

    const std::string& LinkBase() const { return m_strLinkBase; }
    uint16_t ReportMask() const { return m_uReportMask; }
    bool ViewpointMoveOn() const { return m_bViewpointMove; }
    bool MovementValuesOn() const { return m_bMovementValues; }

private:
    int32_t ObjectOfAtom(uint16_t atom) const;
    bool Usable(int32_t iObject) const;
    uint32_t OnGetColourSet(uint32_t id);
    uint32_t OnProperty(uint32_t message, uint32_t wParam, uint32_t lParam);
    uint32_t OnCopyData(const SvxCopyData& copy);
    uint32_t OnMovementInput(const SvxMovementRecord& r);

    IvxPlayerWorld& m_world;
    IvxAtomTable& m_atoms;
    SvxFrameHooks m_hooks;
    std::string m_strLinkBase;
    uint16_t m_uReportMask = 0;
    bool m_bViewpointMove = false;
    bool m_bMovementValues = false;
};

} // namespace Quillomere
