// A small player for the DDE tests and fuzzer: named objects with trigger words, counters, markers,
// viewpoints, and what was done to the frame window.
#pragma once

#include "Dde/ddecommands.h"

#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Quillomere
{

// Keeps a player's state in public containers that a test can preset and inspect. FindObject turns
// a name into a number for the trigger calls, counters and markers are reached by index, and calls
// meant for the frame only append a line to done, in call order. There is no locking, so a test
// that shares an instance between threads must order the accesses itself.
class DdeWorld : public IvxDdeWorld
{
public:
    std::map<std::string, int32_t> names{{"door", 5}, {"lamp", 9}};
    // Each number in names needs an entry here, because the trigger calls use at(), which throws
    // for a missing key.
    std::map<int32_t, uint16_t> triggers{{5, 0}, {9, 0}};
    std::array<int32_t, 64> counters{};
    std::array<int8_t, 256> markers{};
    int32_t viewpoints = 3;
    // These numbers count from 1, while current counts from 0.
    std::vector<int32_t> viewpointsWithoutObject{2};
    int32_t current = 0;
    std::vector<std::string> done; // what reached the frame

    int32_t FindObject(const std::string& s) const override
    {
        if (const auto it = names.find(s); it != names.end())
            return it->second;
        // A number names the object of that number, when there is one.
        char* end = nullptr;
        const long n = std::strtol(s.c_str(), &end, 10);
        // end moves only when digits were read. "9" gives 9, "7" gives 0 because triggers has no
        // such key, and "bell" gives 0 because nothing was converted.
        return end != s.c_str() && triggers.count(int32_t(n)) ? int32_t(n) : 0;
    }
    uint16_t TriggerWord(int32_t i) const override { return triggers.at(i); }
    void SetTriggerWord(int32_t i, uint16_t u) override { triggers.at(i) = u; }
    // at() throws for an index above 63, so a command that let one through would show up as an
    // exception.
    int32_t Counter(uint32_t i) const override { return counters.at(i); }
    void SetCounter(uint32_t i, int32_t v) override { counters.at(i) = v; }
    int8_t Marker(uint32_t i) const override { return markers.at(i); }
    void SetMarker(uint32_t i, int8_t v) override { markers.at(i) = v; }
    int32_t ViewpointCount() const override { return viewpoints; }
    bool ViewpointHasObject(int32_t n) const override
    {
        for (int32_t k : viewpointsWithoutObject)
            if (k == n)
                return false;
        return true;
    }
    void SelectViewByIndex(int32_t i) override { current = i; }
    int32_t CurrentViewpoint() const override { return current; }
    void ShowWindow(int32_t c) override { done.push_back("show " + std::to_string(c)); }
    void MoveWindow(int32_t x, int32_t y, int32_t cx, int32_t cy) override
    {
        done.push_back("move " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) +
                       "," + std::to_string(cy));
    }
    void PostFrameCommand(int32_t c) override { done.push_back("command " + std::to_string(c)); }
    void PostClose() override { done.push_back("close"); }
};

} // namespace Quillomere
