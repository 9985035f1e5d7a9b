// Opening a system library by soname and finding its entries: a library that is there and one that is not,
// an entry that is there and one that is not.
#include "Platform/systemlibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Quillomere::Test
{
namespace
{

TEST(SystemLibrary, OpensByNameAndFindsWhatTheLibraryHas)
{
    std::string strError;
    void* hLibrary = OpenSystemLibrary("libc.so.6", strError);
    ASSERT_NE(hLibrary, nullptr) << strError;
    decltype(&std::strlen) pfnLength = nullptr;
    ASSERT_TRUE(FindSystemEntry(hLibrary, "strlen", pfnLength));
    EXPECT_EQ(pfnLength("four"), 4u);
    // A missing entry leaves the pointer null rather than what it held.
    EXPECT_FALSE(FindSystemEntry(hLibrary, "nivrel_no_such_entry", pfnLength));
    EXPECT_EQ(pfnLength, nullptr);
}

TEST(SystemLibrary, AMissingLibraryIsNullWithTheReason)
{
    std::string strError;
    EXPECT_EQ(OpenSystemLibrary("libnivrel-no-such-library.so.1", strError), nullptr);
    EXPECT_NE(strError.find("libnivrel-no-such-library.so.1"), std::string::npos) << strError;
}

} // namespace
} // namespace Quillomere::Test
