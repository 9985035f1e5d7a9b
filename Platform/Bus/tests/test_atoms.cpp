#include "Bus/bus.h"
#include "Bus/sharedatoms.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quillomere;

// The bus's own table and the user's shared one keep the same rules.
template <class T>
class Atoms : public ::testing::Test
{
};

namespace
{
// A shared table of its own for each test, removed when it ends.
class TestSharedTable : public CvxSharedAtomTable
{
public:
    TestSharedTable() : CvxSharedAtomTable(Name()) {}
    ~TestSharedTable() override { CvxNamedMapping::Remove(Name()); }
    static std::string Name() { return "atoms-test:" + std::to_string(getpid()); }
};
} // namespace

using AtomTables = ::testing::Types<CvxMessageBus, TestSharedTable>;
TYPED_TEST_SUITE(Atoms, AtomTables);

TYPED_TEST(Atoms, CountedCaseBlindAndBounded)
{
    TypeParam bus;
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

TYPED_TEST(Atoms, TableFullGivesZeroAndFreedNumbersAreReused)
{
    TypeParam bus;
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

TYPED_TEST(Atoms, RegisteredMessagesKeepTheirNumber)
{
    TypeParam bus;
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

TEST(SharedAtoms, AProcessThatDiesHoldingTheLockLeavesTheTableUsable)
{
    TestSharedTable table;
    ASSERT_TRUE(table.Usable());
    const uint16_t before = table.AddAtom("kept");
    const std::string name = TestSharedTable::Name(); // the child's pid would name another table
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // The mutex lies at offset 64 of the table's mapping; the child takes it and ends without a word.
        CvxNamedMapping m;
        if (!m.Open(name, 128) || pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(m.Data() + 64)) != 0)
            _exit(1);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(table.FindAtom("kept"), before);
    EXPECT_NE(table.AddAtom("after"), 0);
    EXPECT_EQ(table.AtomCount(), 2u);
}
