// A small world for the protocol's tests and fuzzer: named objects, property tables, counters, markers, a
// palette, view-bar entries, axes and the commands queued.
#pragma once

#include "Protocol/handlers.h"

#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace Quillomere
{

class FixtureWorld : public IvxPlayerWorld
{
public:
    std::vector<uint8_t> names;
    std::set<uint32_t> objects;
    std::map<uint32_t, uint16_t> triggers;
    std::map<uint32_t, std::vector<uint8_t>> properties;
    std::array<int32_t, 64> counters{};
    std::array<int8_t, 256> markers{};
    std::array<uint8_t, 768> palette{};
    std::set<uint32_t> views;
    std::vector<uint32_t> viewsSelected;
    uint16_t inputWord = 0;
    std::array<SvxAxisSetting, 6> axes{};
    std::vector<std::pair<int32_t, int16_t>> queued;
    struct Placement
    {
        int32_t x, y, z;
        int16_t yaw;
    };
    std::vector<Placement> placements;

    // Name lists: the first (skipped by look-ups) holds one record; each list ends with 0xFFFF, and an empty
    // list ends the table.
    void BeginList() {}
    void AddName(uint16_t uObject, const std::string& str)
    {
        const auto cb = static_cast<uint16_t>(6 + str.size() + 1);
        Put16(0);
        Put16(cb);
        Put16(uObject);
        names.insert(names.end(), str.begin(), str.end());
        names.push_back(0);
    }
    void EndList() { Put16(0xFFFF); }
    void Put16(uint16_t v)
    {
        names.push_back(static_cast<uint8_t>(v));
        names.push_back(static_cast<uint8_t>(v >> 8));
    }

    // A property table: entries {type, name, value} with string buffers placed after the entries.
    struct Prop
    {
        int16_t type;
        std::string name;
        uint32_t value;        // long, float bits or bool
        std::string text;      // strings
        uint32_t cbBuffer = 0; // strings
    };
    static std::vector<uint8_t> PropertyBlock(const std::vector<Prop>& props)
    {
        const size_t cbEntries = 8 + 46 * props.size();
        size_t cbStrings = 0;
        for (const Prop& p : props)
            cbStrings += p.cbBuffer;
        std::vector<uint8_t> t(cbEntries + cbStrings, 0);
        t[4] = static_cast<uint8_t>(props.size());
        size_t offString = cbEntries;
        for (size_t i = 0; i < props.size(); ++i)
        {
            uint8_t* pe = t.data() + 8 + 46 * i;
            pe[0] = static_cast<uint8_t>(props[i].type);
            std::memcpy(pe + 2, props[i].name.c_str(), props[i].name.size() + 1);
            uint32_t v = props[i].value;
            if (props[i].type == kPropertyString)
            {
                v = static_cast<uint32_t>(offString);
                std::memcpy(pe + 38, &props[i].cbBuffer, 4);
                std::memcpy(t.data() + offString, props[i].text.c_str(),
                            std::min(props[i].text.size() + 1, size_t(props[i].cbBuffer)));
                offString += props[i].cbBuffer;
            }
            std::memcpy(pe + 34, &v, 4);
        }
        return t;
    }

    std::span<const uint8_t> ObjectNameTable() const override { return names; }
    bool ObjectExists(uint32_t u) const override { return objects.count(u) != 0; }
    uint16_t TriggerWord(uint32_t u) const override
    {
        const auto it = triggers.find(u);
        return it == triggers.end() ? 0 : it->second;
    }
    void SetTriggerWord(uint32_t u, uint16_t w) override { triggers[u] = w; }
    std::span<uint8_t> PropertyTable(uint32_t u) override
    {
        const auto it = properties.find(u);
        return it == properties.end() ? std::span<uint8_t>() : std::span<uint8_t>(it->second);
    }
    int32_t Counter(uint32_t i) const override { return counters.at(i); }
    void SetCounter(uint32_t i, int32_t v) override { counters.at(i) = v; }
    int8_t Marker(uint32_t i) const override { return markers.at(i); }
    void SetMarker(uint32_t i, int8_t v) override { markers.at(i) = v; }
    std::array<uint8_t, 768> Palette() const override { return palette; }
    bool ViewAvailable(uint32_t i) const override { return views.count(i) != 0; }
    void SelectViewByIndex(uint32_t i) override { viewsSelected.push_back(i); }
    uint16_t InputWord() const override { return inputWord; }
    void SetInputWord(uint16_t u) override { inputWord = u; }
    SvxAxisSetting Axis(uint32_t i) const override { return axes.at(i); }
    void QueueCommand(int32_t word, int16_t value) override { queued.emplace_back(word, value); }
    void SetViewpointPlacement(int32_t x, int32_t y, int32_t z, int16_t yaw) override
    {
        placements.push_back({x, y, z, yaw});
    }
};

// The world the tests share: objects 3 "Door", 7 (unnamed), 9 with a 40-character name, 12 "Lamp" with
// properties, a bit-15 record "Ghost" and a first list whose name "Door" must be skipped.
inline void BuildStandardWorld(FixtureWorld& w)
{
    w.AddName(5, "Door"); // first list: skipped
    w.EndList();
    w.AddName(0x8000 | 4, "Ghost");
    w.AddName(3, "Door");
    w.AddName(4, "Ghost");
    w.AddName(9, std::string(40, 'q'));
    w.AddName(12, "Lamp");
    w.EndList();
    w.EndList(); // the empty list ends the table
    w.objects = {3, 4, 5, 7, 9, 12};
    w.properties[12] = FixtureWorld::PropertyBlock({{kPropertyLong, "power", 250, "", 0},
                                                    {kPropertyString, "label", 0, "on", 8},
                                                    {kPropertyFloat, "glow", 0x3F800000u, "", 0},
                                                    {kPropertyBool, "lit", 1, "", 0}});
    for (uint32_t i = 0; i < 768; ++i)
        w.palette[i] = static_cast<uint8_t>(i * 7);
    w.views = {0, 4};
    for (uint32_t i = 0; i < 6; ++i)
        w.axes[i] = {static_cast<int32_t>(0x100 + i), static_cast<int32_t>(0x200 + i), 12};
}

} // namespace Quillomere
