// Item records made byte by byte for the tests, and a dialog system over a memory display.
#pragma once

#include "Dialogs/drawing.h"
#include "Dialogs/driversurface.h"
#include "Dialogs/resourcetext.h"
#include "Engine/bytes.h"
#include "Engine/clock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace Quillomere::Test
{

struct Field
{
    uint16_t uFlags;
    uint32_t uValue;
};

// Storage kinds in the descriptor flags.
inline constexpr uint16_t kInline = 0x1000, kBound = 0x2000, kViaPointer = 0x5000, kReadOnly = 0x8000;

// A location word of a bound field: byte offset, width and bit offset.
constexpr uint32_t Location(int32_t iOffset, int32_t cBits, int32_t iBit)
{
    return (static_cast<uint32_t>(iOffset) & 0xFFFFFF) | (static_cast<uint32_t>(cBits - 1) << 24) |
           (static_cast<uint32_t>(iBit) << 29);
}

// One item record: header, the given fields, then the given bytes (inline strings).
inline std::vector<uint8_t> ItemBytes(int16_t iType, int16_t iNumber, const std::vector<Field>& fields,
                                      const std::vector<uint8_t>& tail = {})
{
    std::vector<uint8_t> ab(kItemHeaderLength + kItemFieldLength * fields.size(), 0);
    StoreI16(ab.data(), iType);
    StoreI16(ab.data() + 4, iNumber);
    for (int32_t i = 0; i < 4; ++i)
        StoreI16(ab.data() + 6 + 2 * i, -1);
    StoreU16(ab.data() + 14, static_cast<uint16_t>(iNumber));
    for (size_t i = 0; i < fields.size(); ++i)
    {
        StoreU16(ab.data() + 18 + 6 * i, fields[i].uFlags);
        StoreU32(ab.data() + 20 + 6 * i, fields[i].uValue);
    }
    ab.insert(ab.end(), tail.begin(), tail.end());
    if (ab.size() % 2)
        ab.push_back(0);
    StoreU16(ab.data() + 2, static_cast<uint16_t>(ab.size()));
    return ab;
}

// A block from the resource text, failing the test on an error.
inline ResourceBlock BlockOfText(const std::string& strText)
{
    std::string strError;
    std::vector<uint8_t> ab = BuildResourceBlock(strText, strError);
    EXPECT_EQ(strError, "");
    return ResourceBlock(std::move(ab));
}

// Records the texts a drawing queues.
struct RecordingSurface : DialogSurface
{
    struct Text
    {
        int32_t x, y;
        std::string str;
    };
    std::vector<Text> texts;
    std::vector<std::array<int32_t, 5>> rects;
    int32_t Width() const override { return 640; }
    int32_t Height() const override { return 480; }
    void FillRect(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t c, int32_t) override
    {
        rects.push_back({l, t, r, b, c});
    }
    void Text(int32_t x, int32_t y, uint8_t, uint8_t, int16_t, const char* pch, int32_t cch) override
    {
        texts.push_back({x, y, std::string(pch, static_cast<size_t>(cch))});
    }
    void FontMetrics(int16_t, int32_t& cx, int32_t& cy) override { cx = 0, cy = 0; } // the 6 x 8 fallback
    void Image(int32_t, int32_t, int32_t, int32_t, const uint8_t*) override {}
};

// A dialog system drawing into a 320 x 200 memory display with a plain system colour table (system colour n
// is palette index 16 + n).
struct DialogBench
{
    EngineArena arena;
    MemoryDisplayDriver driver{arena, 320, 200};
    DriverSurface surface{arena, driver};
    DialogSystem system;
    DialogBench()
    {
        system.pSurface = &surface;
        for (int32_t i = 0; i < 64; ++i)
            system.abSystemColours[i] = static_cast<uint8_t>(16 + i);
        InstallBasicItemHandlers(system);
    }
    uint8_t Pixel(int32_t x, int32_t y) const { return driver.Working()[static_cast<size_t>(y) * 320 + x]; }
    // A background with a pattern, so that a pixel put back in the wrong place shows.
    void FillPattern()
    {
        for (int32_t y = 0; y < 200; y += 4)
            for (int32_t x = 0; x < 320; x += 8)
                surface.FillRect(x, y, x + 7, y + 3, static_cast<uint8_t>(1 + (x / 8 + y / 4) % 200), 6);
    }
};

// A user who acts at given times on the engine's clock: where the pointer is, the buttons held, a key typed
// (0 none). Apply moves the input on to what the user did up to now.
struct ScriptedUser
{
    struct Step
    {
        uint32_t uAt;
        int16_t x, y, iButtons;
        int16_t iKey;
    };
    std::vector<Step> steps;
    size_t iNext = 0;
    void Apply(ScriptedDialogInput& input, uint32_t uNow)
    {
        for (; iNext < steps.size() && steps[iNext].uAt <= uNow; ++iNext)
        {
            const Step& s = steps[iNext];
            input.x = s.x;
            input.y = s.y;
            input.iButtons = s.iButtons;
            if (s.iKey)
                input.keys.push_back({s.iKey, 0, 0});
        }
    }
};

// A dialog system over a resource text, with the engine's clock and a scripted user: the shell's pump
// plays the user's steps, and cuts the loop short as a cancel after 10 s.
struct UserBench : DialogBench
{
    ResourceBlock block;
    ManualClock clock;
    ScriptedDialogInput input;
    ScriptedUser user;
    std::vector<ScriptedUser::Step>& steps = user.steps;
    size_t& iNext = user.iNext;
    int cPumps = 0;
    explicit UserBench(const char* pszDialogs) : block(BlockOfText(pszDialogs))
    {
        system.pUserBlock = &block;
        system.pClock = &clock;
        system.pInput = &input;
        system.pumpMessages = [this]
        {
            ++cPumps;
            user.Apply(input, clock.Milliseconds());
            return clock.Milliseconds() < 10000;
        };
    }
};

} // namespace Quillomere::Test
