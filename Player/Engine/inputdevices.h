// The open proportional input devices: opening and closing them through their drivers' slots, the active
// input-device table they are opened over, their settings in the preferences' device list, and reopening them
// with those settings.
#pragma once

#include "Engine/enginestate.h"

#include <cstdint>
#include <span>

namespace Quillomere
{

// An input-device table is active: a settings record has been loaded into it.
bool InputTableActive(const EngineState& state);

// Opens the device through its slot 0, with the parameter block naming the active input-device table and the
// device number, and appends it to the open devices; its answer becomes the device's status address. The
// device's index in the list, or -1 when the list is full, the driver is open already or the engine has no
// memory for the parameter block (nothing is opened then).
int32_t OpenProportionalDevice(EngineState& state, ProportionalDriver& driver, int16_t iDevice,
                               uint8_t uKind = 0);
// Opens the listed device i again through its slot 0, as OpenProportionalDevice does; false when there is no
// such device or no memory for the parameter block (its status address is then null).
bool OpenListedDevice(EngineState& state, uint32_t i);
// Closes every open device (slot 2 with 0), last opened first, and empties the list.
void CloseProportionalDevices(EngineState& state);
// The device has a driver and its status word reads 0.
bool ProportionalDeviceUsable(const EngineState& state, const OpenInputDevice& device);

// The setting bytes of the first device-list entry of the class and number, inside the preferences block (the
// first record of type 33); empty when the preferences hold no device list or no such entry, when the list is
// damaged before the class's record, or when an entry of that record does not fit it.
std::span<const uint8_t> DeviceListSettings(EngineState& state, int16_t iClass, int16_t iDevice);

// Closes every open device whose kind is not 6 (slot 2 with 0), then for each of them in order copies its
// setting bytes from the device list into the input-device table at byte 80 (at most the 44 bytes of room
// there) and opens it again (slot 0) with the parameter block naming the table; the answers become their
// status addresses. The number of devices reopened.
int32_t ReopenProportionalDevices(EngineState& state);

} // namespace Quillomere
