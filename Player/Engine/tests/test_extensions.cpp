// Add-in functions: registration results and the APP records they fill and restore.
#include "Engine/bytes.h"
#include "Engine/extensions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Quillomere
{
namespace
{

std::vector<uint8_t> Record(const char* pszName, uint16_t uId, int8_t iClass, uint16_t uFlags)
{
    std::vector<uint8_t> ab(kKeywordRecordLength, 0);
    std::memcpy(ab.data(), pszName, std::min<size_t>(std::strlen(pszName), 10));
    StoreU16(&ab[10], uId);
    ab[12] = 0x21;
    ab[13] = static_cast<uint8_t>(iClass);
    StoreU16(&ab[14], uFlags);
    ab[16] = 3;
    ab[17] = 1;
    return ab;
}

const uint8_t* AppRecord(const EngineState& state, uint32_t n)
{
    return state.arena.Host(state.cells.keywordsApp) + n * kKeywordRecordLength;
}

TEST(RegisterRxlFunction, ResultsFollowTheRecordsRules)
{
    EngineState state(64 * 1024 * 1024);
    state.keywordNameInUse = [](const char* psz) { return std::strcmp(psz, "print") == 0; };
    ASSERT_EQ(RegisterRxlFunction(state, Record("taken", 1024 + 9, 0, 0x0100).data(), [] {}), 1024 + 9);
    struct Case
    {
        const char* pszName;
        uint16_t uId;
        int8_t iClass;
        uint16_t uFlags;
        int16_t iResult;
    };
    const Case cases[] = {
        {"myfunc", 1024 + 5, 0, 0x0000, 1024 + 5}, // takes the record of its own id
        {"other", 1024 + 9, 0, 0x0101, 1024 + 0},  // its id is taken: the first free one
        {"third", 77, 0, 0x2100, 1024 + 1},        // an id outside the APP range: the first free one
        {"klass", 1024 + 20, 3, 0x0000, -2},
        {"flags", 1024 + 20, 0, 0x0800, -3},
        {"flagz", 1024 + 20, 0, 0x0001, -3},
        {"print", 1024 + 20, 0, 0x0000, -4},  // a keyword of the table
        {"taken", 1024 + 20, 0, 0x0000, -4},  // a registered function
        {"myfunc", 1024 + 21, 0, 0x0000, -4}, // registered above
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegisterRxlFunction(state, Record(c.pszName, c.uId, c.iClass, c.uFlags).data(), [] {}),
                  c.iResult)
            << c.pszName;
    // The record holds the given name, arity, class, flags and types, and keeps its own id.
    const uint8_t* pb = AppRecord(state, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(pb), "third");
    EXPECT_EQ(LoadU16(pb + 10), 1024 + 1);
    EXPECT_EQ(pb[12], 0x21);
    EXPECT_EQ(LoadU16(pb + 14), 0x2100);
    EXPECT_EQ(pb[17], 1);
    EXPECT_TRUE(state.extensions[1]);
    EXPECT_FALSE(state.extensions[2]);
}

TEST(RegisterRxlFunction, NoneLeftGivesMinusOne)
{
    EngineState state(64 * 1024 * 1024);
    for (int n = 0; n < 256; ++n)
        ASSERT_EQ(
            RegisterRxlFunction(state, Record(("f" + std::to_string(n)).c_str(), 0, 0, 0).data(), [] {}),
            1024 + n);
    EXPECT_EQ(RegisterRxlFunction(state, Record("late", 0, 0, 0).data(), [] {}), -1);
}

TEST(UnregisterRxlFunction, RestoresTheAppRecordAndClearsTheSlot)
{
    EngineState state(64 * 1024 * 1024);
    ASSERT_EQ(RegisterRxlFunction(state, Record("gone", 1024 + 3, 0, 0x0100).data(), [] {}), 1024 + 3);
    EXPECT_EQ(UnregisterRxlFunction(state, 3 + 256), 0); // only the low byte counts
    const uint8_t* pb = AppRecord(state, 3);
    std::vector<uint8_t> expected(kKeywordRecordLength, 0);
    std::memcpy(expected.data(), "APP", 3);
    StoreU16(&expected[10], 1024 + 3);
    StoreU16(&expected[14], 0x0800);
    EXPECT_EQ(std::vector<uint8_t>(pb, pb + kKeywordRecordLength), expected);
    EXPECT_FALSE(state.extensions[3]);
    // The name is free again.
    EXPECT_EQ(RegisterRxlFunction(state, Record("gone", 0, 0, 0).data(), [] {}), 1024 + 0);
    // A record whose id was overwritten is not found.
    StoreU16(state.arena.Host(state.cells.keywordsApp) + 7 * kKeywordRecordLength + 10, 5);
    EXPECT_EQ(UnregisterRxlFunction(state, 7), -1);
}

} // namespace
} // namespace Quillomere
