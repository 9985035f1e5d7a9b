// The compiler's error archive: messages sorted by position, the counts, the summary and the message lines.
#include "Hxl/Compiler/compileerrors.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace Quillomere
{
namespace
{

// Sends one message through the archive in the order it expects: open, position, code, text,
// close. The first number is taken as the position and the second as the code, and the message is
// recorded at CloseList.
void Write(CvxErrorInterface& archive, int32_t iPosition, int32_t iCode, const char* pszText)
{
    archive << OpenList << iPosition << iCode << pszText << CloseList;
}

std::string Printed(CvxErrorInterface& archive)
{
    std::ostringstream os;
    archive.Print(os);
    return os.str();
}

TEST(CompileErrorArchive, ListsByPositionKeepingTheOrderOfEqualOnes)
{
    // Written at positions 5, 2, 5, the messages must read back as 2, 5, 5, with "first five"
    // still ahead of "second five". The code decides the count: 20001 and 20002 are errors, 10003
    // is a warning.
    CvxHXLCompileErrorArchive archive;
    Write(archive, 5, 20001, "first five");
    Write(archive, 2, 20002, "two");
    Write(archive, 5, 10003, "second five");
    EXPECT_EQ(archive.Position(0), 2);
    EXPECT_EQ(archive.Position(1), 5);
    EXPECT_EQ(archive.strDescription(1).UTF8(), "first five");
    EXPECT_EQ(archive.strDescription(2).UTF8(), "second five");
    // Indices outside the list give its first and its last message.
    EXPECT_EQ(archive.ErrorCode(-3), 20002);
    EXPECT_EQ(archive.ErrorCode(99), 10003);
    EXPECT_EQ(archive.cErrors(), 2);
    EXPECT_EQ(archive.cWarnings(), 1);
}

TEST(CompileErrorArchive, PrintsTheSummaryAndEachMessage)
{
    CvxHXLCompileErrorArchive archive;
    EXPECT_EQ(Printed(archive), "No errors.\n");
    Write(archive, 7, 10005, "a warning");
    EXPECT_EQ(Printed(archive), "1 warning(s)\nWarning 10005 ( 7): a warning\n");
    archive.Reset();
    Write(archive, 12, 30004, "fatal");
    EXPECT_EQ(Printed(archive), "1 error(s)\nError   30004 (12): fatal\n");
    Write(archive, 1, 20001, "e");
    // The first 26 characters are the summary, its line break and one letter. That "E" shows the
    // error at position 1 listed ahead of the warnings at 3.
    for (int i = 0; i < 3; ++i)
        Write(archive, 3, 10001, "w");
    EXPECT_EQ(Printed(archive).substr(0, 26), "2 error(s), 3 warning(s)\nE");
}

TEST(CompileErrorArchive, WritesFollowTheOpenPositionCodeTextCloseOrder)
{
    CvxHXLCompileErrorArchive archive;
    // Text pieces are joined, and the third number, 99, changes neither the position nor the text.
    archive << OpenList << 4 << 20010 << "one "
            << "text" << 99 << CloseList;
    EXPECT_EQ(archive.strDescription(0).UTF8(), "one text");
    EXPECT_EQ(archive.Position(0), 4);
    // A second close records the same message again.
    archive.WriteCloseList();
    EXPECT_EQ(archive.cErrors(), 2);
    archive.WriteError(8, 10002, CvxString(u"by WriteError"));
    EXPECT_EQ(archive.Position(2), 8);
    EXPECT_EQ(archive.ErrorCode(2), 10002);

    testing::internal::CaptureStdout();
    // Closing with only a position given prints the complaint to stdout and records nothing, so
    // the total stays at 3: two from the repeated close and one from WriteError.
    archive << OpenList << 3 << CloseList;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Internal error: Malformed error condition");
    EXPECT_EQ(archive.cErrors() + archive.cWarnings(), 3);
}

TEST(CompileErrorArchive, NewErrorsAnswersOnceForEachChange)
{
    CvxHXLCompileErrorArchive archive;
    EXPECT_EQ(archive.NewErrors(), 0);
    Write(archive, 1, 20001, "x");
    // Asking clears the answer, so the second call gives 0 until another message is written.
    EXPECT_EQ(archive.NewErrors(), 1);
    EXPECT_EQ(archive.NewErrors(), 0);
    archive.Reset();
    EXPECT_EQ(archive.NewErrors(), 0);
}

TEST(CompileErrorArchive, AnEmptyArchiveGivesZerosAndAnEmptyText)
{
    CvxHXLCompileErrorArchive archive;
    EXPECT_EQ(archive.Position(0), 0);
    EXPECT_EQ(archive.ErrorCode(0), 0);
    EXPECT_EQ(archive.strDescription(0).UTF8(), "");
}

} // namespace
} // namespace Quillomere
