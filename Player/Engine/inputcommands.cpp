// The input-device system commands: reopening the proportional devices with their settings (122, 271) and
// the input-device settings dialog over the active input-device table (121).
#include "Engine/systemcommands.h"

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/configrecords.h"
#include "Engine/inputdevices.h"
#include "Engine/tables.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

namespace
{
// A NUL-ended text of at most cb bytes.
std::string BoundedText(const uint8_t* pb, size_t cb)
{
    const uint8_t* pbEnd = std::find(pb, pb + cb, uint8_t{0});
    return std::string(reinterpret_cast<const char*>(pb), reinterpret_cast<const char*>(pbEnd));
}
} // namespace

void SystemCommands::ReopenInputDevices()
{
    if (Local() && m_state.drivers.cProportional > 0 && InputTableActive(m_state))
        ReopenProportionalDevices(m_state);
}

bool SystemCommands::ActivateInputSettings(int16_t n)
{
    // The loader passes over the record that is current already: it is forgotten first, and remembered
    // again when the record is not there.
    const int16_t iWas = m_state.input.iInputLayout;
    m_state.input.iInputLayout = -1;
    if (LoadInputLayout(m_state, n) == 0)
        return true;
    m_state.input.iInputLayout = iWas;
    return false;
}

void SystemCommands::StoreInputSettings(const uint8_t* pbEdited)
{
    uint8_t* pbTable = m_state.arena.Span(m_state.input.inputLayout, kInputLayoutLength);
    if (!pbTable)
        return;
    ArenaConfigBlock store = ConfigurationBlock(m_state);
    ConfigRecords records(store);
    const std::optional<ConfigRecord> record = records.Nth(
        kConfigInputLayout, static_cast<uint32_t>(std::max<int16_t>(m_state.input.iInputLayout, 0)));
    // The table is a copy of the record's data: a byte the record is too short for is the table's alone.
    const std::span<uint8_t> data = record ? records.Data(*record) : std::span<uint8_t>();
    bool bChanged = false;
    for (uint32_t i = 0; i < kInputSettingsEdited; ++i)
    {
        if (pbEdited[i] == pbTable[i])
            continue;
        pbTable[i] = pbEdited[i];
        if (i < data.size())
            data[i] = pbEdited[i];
        bChanged = true;
    }
    if (bChanged && record)
        store.MarkChanged();
}

void SystemCommands::EditInputSettings()
{
    if (m_state.input.cUsers > 1 || m_state.drivers.cProportional == 0 || !InputTableActive(m_state) ||
        m_commands.ClickRegionLocked() || !dialogs.edit)
        return;
    const int16_t iStart = m_state.input.iInputLayout;
    EAddr block = EngineAlloc(m_state.arena, kInputSettingsPrefix + kInputSettingsEdited);
    if (block == kNullAddr)
    {
        if (dialogs.outOfMemory)
            dialogs.outOfMemory();
        return;
    }
    int32_t answer = 0;
    for (;;)
    {
        const uint8_t* pbTable = m_state.arena.Span(m_state.input.inputLayout, kInputLayoutLength);
        uint8_t* pbBlock = m_state.arena.Span(block, kInputSettingsPrefix + kInputSettingsEdited);
        if (!pbTable || !pbBlock)
            break;
        // The prefix (the page shown) stays from pass to pass; the table's bytes are copied afresh.
        std::memcpy(pbBlock + kInputSettingsPrefix, pbTable, kInputSettingsEdited);
        const std::string strDialog = BoundedText(pbTable, kInputSettingsDialogName);
        EAddr data = block + kInputSettingsPrefix;
        answer = dialogs.edit(strDialog, data, kInputSettingsEdited);
        // The dialog may have moved the data (with the prefix before it); it is read where it is now.
        const uint8_t* pbEdited = m_state.arena.Span(data, kInputSettingsEdited);
        ArenaBlock moved;
        if (pbEdited && m_state.arena.Find(data, moved) && data - moved.addr >= kInputSettingsPrefix)
            block = data - kInputSettingsPrefix;
        else
            pbEdited = nullptr;
        if (pbEdited && (answer == kDialogAnswerOk || answer == kAnswerInputSettingsPick))
            StoreInputSettings(pbEdited);
        // Without a pick list to offer the answer cannot be followed, and without the data nothing more can.
        if (answer != kAnswerInputSettingsPick || !pbEdited || !dialogs.pickList)
            break;
        // The configuration's settings records by their device types; the chosen one becomes the table.
        ArenaConfigBlock store = ConfigurationBlock(m_state);
        ConfigRecords records(store);
        std::vector<std::string> astrNames;
        for (uint32_t n = 0;; ++n)
        {
            const std::optional<ConfigRecord> record = records.Nth(kConfigInputLayout, n);
            if (!record)
                break;
            const std::span<uint8_t> bytes = records.Data(*record);
            astrNames.push_back(bytes.size() > kInputSettingsTypeName
                                    ? BoundedText(bytes.data() + kInputSettingsTypeName,
                                                  std::min<size_t>(bytes.size() - kInputSettingsTypeName,
                                                                   kInputSettingsTypeNameLength))
                                    : std::string());
        }
        const int32_t iChosen =
            dialogs.pickList(kInputSettingsPickTitle, astrNames, m_state.input.iInputLayout);
        if (iChosen >= 0 && static_cast<size_t>(iChosen) < astrNames.size())
            ActivateInputSettings(static_cast<int16_t>(iChosen));
    }
    ActivateInputSettings(answer == kDialogAnswerOk ? m_state.input.iInputLayout : iStart);
    EngineFree(m_state.arena, block);
}

} // namespace Quillomere
