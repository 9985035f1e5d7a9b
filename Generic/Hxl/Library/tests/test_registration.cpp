#include "Library/libraryfunctions.h"

#include <gtest/gtest.h>

TEST(Placeholder, Builds)
{
    EXPECT_EQ(Quillomere::LibraryFunctions().size(), 549u);
}
