// Device information files: the number forms, the lines a file is read from, the setting count's limit,
// and the names that may be joined to a folder.
#include "ShellDialogs/deviceinf.h"

#include <gtest/gtest.h>

namespace Quillomere
{
namespace
{

TEST(DeviceInfNumbers, DecimalDollarAndZeroXReadAlikeAndAnythingElseReadsMinusOne)
{
    const struct
    {
        std::string_view str;
        int32_t iExpected;
    } cases[] = {
        {"31", 31},
        {"$1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"31\t", 31},
        {"31;note", 31},
        {"31 ", 31},
        {"31\r\n", 31},
        {"0", 0},
        {"$ff", 255},
        {"31a", -1},
        {"$1G", -1},
        {"0x", -1},
        {"$", -1},
        {"", -1},
        {"-5", -1},
        {"3,1", -1},
        {"2147483647", 2147483647},
        {"2147483648", -1},
        {"0x7FFFFFFF", 2147483647},
        {"0x100000000", -1},
        {"99999999999999999999", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDeviceNumber(c.str), c.iExpected) << '"' << c.str << '"';
}

TEST(DeviceInfFiles, ReadsDriverResourceClassNumberAndSettings)
{
    const auto info =
        ParseDeviceInformation("bird.drv, comment\nbird.res\n5\n$3\n4 1 0x10 $20 300\n", " \t,");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->strDriver, "bird.drv");
    EXPECT_EQ(info->strResource, "bird.res");
    EXPECT_EQ(info->iClass, 5);
    EXPECT_EQ(info->iDevice, 3);
    ASSERT_EQ(info->cSettings, 4u);
    // Each value keeps its low 8 bits.
    EXPECT_EQ(info->abSettings[0], 1);
    EXPECT_EQ(info->abSettings[1], 0x10);
    EXPECT_EQ(info->abSettings[2], 0x20);
    EXPECT_EQ(info->abSettings[3], 300 & 0xFF);
    EXPECT_EQ(info->abSettings[4], 0);
}

TEST(DeviceInfFiles, LinesEdgesAndLimits)
{
    // A second line starting with white space names no resource file; CR LF line ends read as LF ones.
    auto info = ParseDeviceInformation("a.drv\r\n b.res\r\n9\r\n0\r\n1\r\n7", " ");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->strDriver, "a.drv");
    EXPECT_EQ(info->strResource, "");
    EXPECT_EQ(info->iClass, 9);
    ASSERT_EQ(info->cSettings, 1u);
    // A value that ends the file is taken.
    EXPECT_EQ(info->abSettings[0], 7);

    // A count of 50 installs 44 bytes; values the file lacks stay 0.
    std::string str = "m.drv\n\n5\n6\n50";
    for (int i = 1; i <= 50; ++i)
        str += " " + std::to_string(i);
    info = ParseDeviceInformation(str, " ");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->cSettings, 44u);
    EXPECT_EQ(info->abSettings[43], 44);
    info = ParseDeviceInformation("m.drv\n\n5\n6\n3 9", " ");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->cSettings, 3u);
    EXPECT_EQ(info->abSettings[0], 9);
    EXPECT_EQ(info->abSettings[1], 0);

    // A number directly followed by a letter reads -1: its byte is 0xFF.
    info = ParseDeviceInformation("m.drv\n\n5x\n6\n1 31a", " ");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->iClass, -1);
    EXPECT_EQ(info->abSettings[0], 0xFF);

    // Lines are read up to 80 characters: a token past them is not part of the line.
    info = ParseDeviceInformation("m.drv\n\n" + std::string(80, ' ') + "5\n6\n", " ");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->iClass, -1);

    // Without a driver name, or with one longer than 13 characters, there is no device.
    EXPECT_FALSE(ParseDeviceInformation("", " "));
    EXPECT_FALSE(ParseDeviceInformation("\n\n5\n6\n", " "));
    EXPECT_FALSE(ParseDeviceInformation("averylongname.drv\n", " "));
    EXPECT_TRUE(ParseDeviceInformation("thirteen1.drv\n", " "));
}

TEST(DeviceInfNames, OnlyPlainNamesStayInTheirFolder)
{
    const struct
    {
        std::string_view str;
        bool fPlain;
    } cases[] = {
        {"bird.drv", true},   {"BIRD_2.DLL", true}, {"", false},        {".", false},
        {"..", false},        {"../x.drv", false},  {"a/b.drv", false}, {"..\\x.drv", false},
        {"c:x.drv", false},   {"x..drv", false},    {"/etc/x", false},  {std::string_view("a\0b", 3), false},
        {"tab\tname", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainFileName(c.str), c.fPlain) << '"' << c.str << '"';
}

} // namespace
} // namespace Quillomere
