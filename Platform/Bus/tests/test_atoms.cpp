#include "Bus/bus.h"

#include <gtest/gtest.h>

using namespace Quillomere;

TEST(Atoms, CountedCaseBlindAndBounded)
{
    CvxMessageBus bus;
    const uint16_t a = bus.AddAtom("World/Name");
    ASSERT_GE(a, kAtomFirst);
    EXPECT_EQ(bus.AddAtom("world/NAME"), a);
    EXPECT_EQ(bus.FindAtom("WORLD/name"), a);
    std::string str;
    ASSERT_TRUE(bus.GetAtomName(a, str));
    EXPECT_EQ(str, "World/Name");
    // Two references: the first delete leaves it, the second removes it.
    EXPECT_TRUE(bus.DeleteAtom(a));
    EXPECT_EQ(bus.FindAtom("World/Name"), a);
    EXPECT_TRUE(bus.DeleteAtom(a));
    EXPECT_EQ(bus.FindAtom("World/Name"), 0);
    EXPECT_FALSE(bus.GetAtomName(a, str));
    EXPECT_FALSE(bus.DeleteAtom(a));

    EXPECT_EQ(bus.AddAtom(""), 0);
    EXPECT_NE(bus.AddAtom(std::string(255, 'x')), 0);
    EXPECT_EQ(bus.AddAtom(std::string(256, 'x')), 0);
}

TEST(Atoms, TableFullGivesZeroAndFreedNumbersAreReused)
{
    CvxMessageBus bus;
    uint16_t last = 0;
    for (uint32_t n = kAtomFirst; n <= kAtomLast; ++n)
    {
        last = bus.AddAtom("a" + std::to_string(n));
        ASSERT_EQ(last, n);
    }
    EXPECT_EQ(bus.AddAtom("one more"), 0);
    ASSERT_TRUE(bus.DeleteAtom(0xC123));
    EXPECT_EQ(bus.FindAtom("a" + std::to_string(0xC123)), 0);
    EXPECT_EQ(bus.AddAtom("one more"), 0xC123);
}

TEST(Atoms, RegisteredMessagesKeepTheirNumber)
{
    CvxMessageBus bus;
    const uint32_t m = bus.RegisterMessage("Tembrax GetCounter");
    ASSERT_GE(m, kAtomFirst);
    EXPECT_EQ(bus.RegisterMessage("TEMBRAX GETCOUNTER"), m);
    // Deleting the atom of the same name does not take the registered number away.
    bus.DeleteAtom(static_cast<uint16_t>(m));
    bus.DeleteAtom(static_cast<uint16_t>(m));
    EXPECT_EQ(bus.RegisterMessage("Tembrax GetCounter"), m);
    EXPECT_NE(bus.RegisterMessage("Tembrax SetCounter"), m);
    EXPECT_EQ(bus.RegisterMessage(""), 0u);
}
