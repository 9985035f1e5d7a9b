/*
 * Checks named shared memory from three sides: two handles on one name see the same bytes,
 * unsuitable objects are refused, and arbitrary names map to a single path component. The tests
 * work on real system objects, so the two that create one also remove it by name.
 */
#include "Bus/mapping.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace Quillomere;

namespace
{
std::string UniqueName(const char* psz)
{
    // The pid keeps test processes running at the same time off each other's objects.
    return std::string(psz) + ":" + std::to_string(getpid());
}
} // namespace

TEST(NamedMapping, SharedByNameAndPrivateToTheUser)
{
    const std::string name = UniqueName("ZEMGetColSet");
    CvxNamedMapping a, b;
    ASSERT_TRUE(a.OpenOrCreate(name, 1028));
    ASSERT_TRUE(b.Open(name, 1028));
    // Index 1027 is the last of the 1028 bytes, so the whole requested range must be shared.
    a.Data()[1027] = 0x5A;
    EXPECT_EQ(b.Data()[1027], 0x5A);
    EXPECT_NE(CvxNamedMapping::SystemName(name).find("." + std::to_string(getuid()) + "."),
              std::string::npos);

    // Created 0600.
    const int fd = shm_open(CvxNamedMapping::SystemName(name).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st
    {
    };
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    close(fd);
    EXPECT_TRUE(CvxNamedMapping::Remove(name));
}

TEST(NamedMapping, RefusesSmallOpenAndMissingObjects)
{
    const std::string name = UniqueName("small");
    CvxNamedMapping m;
    EXPECT_FALSE(m.Open(name, 16)); // none yet
    ASSERT_TRUE(m.OpenOrCreate(name, 16));
    m.Close();
    // A mapping smaller than asked for is not written past its end.
    CvxNamedMapping big;
    // Closing kept the 16-byte object under its name, so this call meets it instead of creating a
    // larger one.
    EXPECT_FALSE(big.OpenOrCreate(name, 4096));
    EXPECT_EQ(big.Data(), nullptr);
    // An object others may open is not trusted.
    fchmod(shm_open(CvxNamedMapping::SystemName(name).c_str(), O_RDWR, 0), 0666);
    EXPECT_FALSE(m.Open(name, 16));
    EXPECT_TRUE(CvxNamedMapping::Remove(name));
    EXPECT_FALSE(m.OpenOrCreate("", 16));
    EXPECT_FALSE(m.OpenOrCreate(name, 0));
}

TEST(NamedMapping, NamesFromOutsideStayOneObjectOfTheUser)
{
    const std::string prefix = "/Quillomere." + std::to_string(getuid()) + ".";
    const struct
    {
        // In the second case a dot is escaped wherever the output already ends in one, the
        // prefix's included, so ".." never appears.
        const char* name;
        const char* expected;
    } cases[] = {
        {"VXWatch:1f", "VXWatch:1f"},
        {"../../etc/passwd", "%2E.%2F.%2E%2Fetc%2Fpasswd"},
        {"a/b", "a%2Fb"},
        {"tab\there", "tab%09here"},
        {"\xff", "%FF"},
    };
    for (const auto& c : cases)
    {
        const std::string sys = CvxNamedMapping::SystemName(c.name);
        EXPECT_EQ(sys, prefix + c.expected) << c.name;
        EXPECT_EQ(sys.find('/', 1), std::string::npos) << c.name;
    }
    // A name that would pass the system's length limit once written out is refused, not cut.
    CvxNamedMapping m;
    // Each slash becomes three characters, so 100 of them need 300, above the usual limit of 255.
    EXPECT_FALSE(m.OpenOrCreate(std::string(100, '/'), 16));
    EXPECT_FALSE(m.OpenOrCreate("", 16));
}
