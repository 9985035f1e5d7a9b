// The open proportional input devices and the device list's settings they are reopened with.
#include "Engine/inputdevices.h"

#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/configrecords.h"
#include "Engine/deviceinstall.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

bool InputTableActive(const EngineState& state)
{
    return state.input.iInputLayout >= 0 && state.arena.Span(state.input.inputLayout, kInputLayoutLength);
}

namespace
{
// Fills the engine's parameter block for one open call: the input-device table and the device. The table is
// made here when no settings record has made it yet, so that a driver opened before any world keeps an
// address that the records loaded later fill.
EAddr DeviceParameterBlock(EngineState& state, int16_t iDevice)
{
    DriverSet& d = state.drivers;
    if (state.input.inputLayout == kNullAddr)
        state.input.inputLayout = EngineAlloc(state.arena, kInputLayoutLength);
    if (d.deviceParameters == kNullAddr)
        d.deviceParameters = EngineAlloc(state.arena, DeviceParameters::kLength);
    uint8_t* pb = state.arena.Span(d.deviceParameters, DeviceParameters::kLength);
    if (!pb || state.input.inputLayout == kNullAddr)
        return kNullAddr;
    StoreU32(pb + DeviceParameters::kInputTable, state.input.inputLayout);
    StoreI16(pb + DeviceParameters::kDevice, iDevice);
    return d.deviceParameters;
}
} // namespace

int32_t OpenProportionalDevice(EngineState& state, ProportionalDriver& driver, int16_t iDevice, uint8_t uKind)
{
    DriverSet& d = state.drivers;
    const auto begin = d.aProportional.begin(), end = begin + d.cProportional;
    if (d.cProportional >= kProportionalSlots ||
        std::any_of(begin, end, [&](const OpenInputDevice& o) { return o.pDriver == &driver; }))
        return -1;
    const EAddr params = DeviceParameterBlock(state, iDevice);
    if (params == kNullAddr)
        return -1;
    OpenInputDevice& device = d.aProportional[d.cProportional];
    device = {&driver, kDeviceClassProportional, iDevice, uKind, driver.Open(params)};
    return static_cast<int32_t>(d.cProportional++);
}

void CloseProportionalDevices(EngineState& state)
{
    DriverSet& d = state.drivers;
    while (d.cProportional > 0)
    {
        OpenInputDevice& device = d.aProportional[--d.cProportional];
        if (device.pDriver)
            device.pDriver->Close(0);
        device = {};
    }
    EngineFree(state.arena, d.deviceParameters);
    d.deviceParameters = kNullAddr;
}

bool OpenListedDevice(EngineState& state, uint32_t i)
{
    DriverSet& d = state.drivers;
    if (i >= d.cProportional || !d.aProportional[i].pDriver)
        return false;
    OpenInputDevice& device = d.aProportional[i];
    const EAddr params = DeviceParameterBlock(state, device.iDevice);
    device.status = params ? device.pDriver->Open(params) : kNullAddr;
    return params != kNullAddr;
}

bool ProportionalDeviceUsable(const EngineState& state, const OpenInputDevice& device)
{
    // The status word is the driver's: it is read through the oracle like any address a driver hands back.
    const uint8_t* pb = device.pDriver ? state.arena.Span(device.status, 2) : nullptr;
    return pb && LoadU16(pb) == 0;
}

std::span<const uint8_t> DeviceListSettings(EngineState& state, int16_t iClass, int16_t iDevice)
{
    ArenaConfigBlock store = PreferencesBlock(state);
    ConfigRecords records(store);
    const std::optional<ConfigRecord> record = records.First(kPrefsDeviceList);
    if (!record)
        return {};
    const std::span<const uint8_t> list = records.Data(*record);
    DeviceClassRecord found;
    bool bListed = false;
    if (!FindDeviceClass(list, static_cast<uint16_t>(iClass), iDevice, found, bListed) || !bListed)
        return {};
    bool bWhole = false;
    for (const DeviceListEntry& entry : ClassEntries(list, found, bWhole))
        if (entry.iDevice == iDevice)
            return list.subspan(entry.offSettings, entry.cbSettings);
    return {};
}

int32_t ReopenProportionalDevices(EngineState& state)
{
    DriverSet& d = state.drivers;
    const auto reopened = [](const OpenInputDevice& device)
    { return device.pDriver && device.uKind != kDeviceKindShared; };
    for (uint32_t i = 0; i < d.cProportional; ++i)
        if (reopened(d.aProportional[i]))
            d.aProportional[i].pDriver->Close(0);
    int32_t c = 0;
    for (uint32_t i = 0; i < d.cProportional; ++i)
    {
        OpenInputDevice& device = d.aProportional[i];
        if (!reopened(device))
            continue;
        // The settings go where the driver reads them at open; a longer entry is cut to the room there.
        const std::span<const uint8_t> settings = DeviceListSettings(state, device.iClass, device.iDevice);
        uint8_t* pbTable = state.arena.Span(state.input.inputLayout, kInputLayoutLength);
        if (pbTable && !settings.empty())
            std::memcpy(pbTable + kInputTableDeviceSettings, settings.data(),
                        std::min<size_t>(settings.size(), kDeviceSettingsLength));
        OpenListedDevice(state, i);
        ++c;
    }
    return c;
}

} // namespace Quillomere
