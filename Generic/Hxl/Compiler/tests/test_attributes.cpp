// The source and debug attributes: reading the text, their properties, the debug look-ups and duplication.
#include "Hxl/Compiler/tests/compiler_fixture.h"

#include "Core/model/propvalue.h"
#include "Core/model/renumber.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace Quillomere::Test
{
namespace
{

// Checks that the source attribute hands out its text from a movable read position, and that the
// debug attribute maps code offsets to lines and finds symbols. Both are driven through their
// direct methods and through property paths, and both are duplicated. ReadAll collects single
// reads until a 0 character; cMore is the number of 0 characters it accepts as text before the
// next one ends it, which lets a test look past the end.
std::u16string ReadAll(CvxSourceInterface& source, int cMore = 0)
{
    std::u16string text;
    for (char16_t ch = 0;;)
    {
        source >> ch;
        // The count goes down only when a 0 arrives, because && evaluates its right side only
        // then. With cMore at 2, two zeros are appended and the third ends the loop.
        if (ch == 0 && cMore-- <= 0)
            break;
        text += ch;
    }
    return text;
}

using SourceAttribute = CompilerTest;
using DebugAttribute = CompilerTest;

TEST_F(SourceAttribute, ReadsFromTheStartOnlyAfterARewind)
{
    CvxWorldPtr pWorld(new CvxWorld(CvxString(u"Sources")));
    CvxAttrHXLSource* pSource = NewSource(*pWorld, u"ab");
    // A source fresh from NewSource is expected to read as empty although it holds "ab"; the text
    // comes only after Rewind.
    EXPECT_EQ(ReadAll(*pSource), u"");
    pSource->Rewind(nullptr);
    // Reads past the end go on giving 0, so the result is "ab" and the two accepted zeros. The
    // length 4 is passed because a string built from the bare literal would stop at its first 0.
    EXPECT_EQ(ReadAll(*pSource, 2), std::u16string(u"ab\0\0", 4));
    EXPECT_EQ(pSource->Text(nullptr), CvxString(u"ab"));

    CvxPropertyValueString value(CvxString(u"int y;"));
    // A property path is a list of ids closed by a 0. This one reaches the text as a string, the
    // one below as a pointer to its characters.
    const int32_t aSource[] = {CvxAttrHXLSource::kPropSource, 0};
    pSource->SetPropertyValue(aSource, value);
    CvxPropertyValueString read;
    pSource->GetPropertyValue(aSource, &read);
    EXPECT_EQ(read.String(), CvxString(u"int y;"));
    CvxPropertyValuePointer pointer;
    const int32_t aText[] = {CvxAttrHXLSource::kPropText, 0};
    pSource->GetPropertyValue(aText, &pointer);
    EXPECT_EQ(CvxString(static_cast<const char16_t*>(pointer.Pointer())), CvxString(u"int y;"));

    CvxRenumber renumber;
    std::unique_ptr<CvxAttribute> pCopy(pSource->Duplicate(renumber));
    auto* pSourceCopy = dynamic_cast<CvxAttrHXLSource*>(pCopy.get());
    ASSERT_NE(pSourceCopy, nullptr);
    EXPECT_EQ(ReadAll(*pSourceCopy), u"int y;") << "a copy reads from the start";
}

// A block read gives what as many single reads would, and leaves the position where they would: in pieces
// across the text, at its end, and before a 0 character the text holds.
TEST_F(SourceAttribute, ReadsABlockAsSingleReadsWould)
{
    CvxWorldPtr pWorld(new CvxWorld(CvxString(u"Sources")));
    // Six characters, a 0 and a "b" make 8. The explicit length carries the part behind the 0 into
    // the source, so a read that ran over the 0 would show.
    const std::u16string strText(u"int a;\0b", 8);
    CvxAttrHXLSource* pSource = NewSource(*pWorld, u"");
    pSource->SetText(CvxString(CvxConstantString(strText.data(), static_cast<int32_t>(strText.size()))),
                     nullptr);
    ASSERT_EQ(pSource->Text(nullptr).Length(), 8);
    struct SvxCase
    {
        int32_t cAtOnce;
        std::u16string_view strExpected;
    };
    // The sizes cover one character at a time, a last piece that is shorter than asked (4, then
    // 2), exactly the text before the 0, and more than there is. None may exceed the buffer of
    // 128.
    for (const SvxCase& c :
         {SvxCase{1, u"int a;"}, SvxCase{4, u"int a;"}, SvxCase{6, u"int a;"}, SvxCase{100, u"int a;"}})
    {
        pSource->Rewind(nullptr);
        std::u16string strRead;
        std::array<char16_t, 128> ach{};
        for (int32_t cRead = 0; (cRead = pSource->Read(ach.data(), c.cAtOnce)) > 0;)
        {
            ASSERT_LE(cRead, c.cAtOnce);
            strRead.append(ach.data(), static_cast<size_t>(cRead));
        }
        EXPECT_EQ(strRead, c.strExpected) << c.cAtOnce << " at once";
        // Starting from "x" shows that the read really stored a 0.
        char16_t ch = u'x';
        *pSource >> ch;
        EXPECT_EQ(ch, u'\0') << "single reads go on where the block stopped";
    }
    pSource->Rewind(nullptr);
    std::array<char16_t, 4> ach{};
    ASSERT_EQ(pSource->Read(ach.data(), 2), 2);
    EXPECT_EQ(ReadAll(*pSource), u"t a;");
    // ReadAll has just been given this 0 by a single read. Had that read moved past it, the block
    // would now give the "b".
    EXPECT_EQ(pSource->Read(ach.data(), 4), 0) << "at a 0 character, as at the end";
}

TEST_F(DebugAttribute, KeepsTheFirstOffsetOfEachLine)
{
    CvxAttrHXLDebug debug;
    for (auto [iOffset, iLine] : {std::pair{0, 3}, {4, 3}, {9, 5}, {12, 0}})
    {
        SvxDebugPosition position{iOffset, iLine};
        debug.AddPosition(position, nullptr);
    }
    ASSERT_EQ(debug.cPositions(), 2);
    EXPECT_EQ(debug.GetPosition(0, nullptr), 3);
    EXPECT_EQ(debug.GetPosition(8, nullptr), 3);
    EXPECT_EQ(debug.GetPosition(9, nullptr), 5);
    EXPECT_EQ(debug.GetPosition(1000, nullptr), 5);
    EXPECT_EQ(debug.GetPosition(-5, nullptr), 3);

    SvxDebugSymbol symbol;
    symbol.Name = CvxString(u"x");
    symbol.Storage = SvxDebugSymbol::evxAutomatic;
    symbol.Offset = 8;
    symbol.Start = 2;
    symbol.End = 4;
    debug.AddSymbol(symbol, nullptr);
    EXPECT_NE(debug.GetpSymbol(8, 3, SvxDebugSymbol::evxAutomatic, nullptr), nullptr);
    EXPECT_EQ(debug.GetpSymbol(8, 5, SvxDebugSymbol::evxAutomatic, nullptr), nullptr);
    EXPECT_EQ(debug.GetpSymbol(8, 3, SvxDebugSymbol::evxStatic, nullptr), nullptr);
    debug.Rewind(nullptr);
    EXPECT_EQ(debug.GetPosition(0, nullptr), 0);
    EXPECT_EQ(debug.cSymbols(), 0);
}

TEST_F(DebugAttribute, PropertyPathsReadAndWriteTheLists)
{
    CvxAttrHXLDebug debug;
    CvxPropertyValueInt count(2);
    // Index -1 addresses the length of the list, so writing 2 there makes two entries. An index
    // from 0 up, followed by a field id, addresses one field of an entry.
    const int32_t aCount[] = {CvxAttrHXLDebug::kPropPosition, -1, 0};
    debug.SetPropertyValue(aCount, count);
    CvxPropertyValueInt line(7);
    const int32_t aLine[] = {CvxAttrHXLDebug::kPropPosition, 1, CvxAttrHXLDebug::kPropLine, 0};
    debug.SetPropertyValue(aLine, line);
    EXPECT_EQ(debug.cPositions(), 2);
    CvxPropertyValueInt read;
    debug.GetPropertyValue(aLine, &read);
    EXPECT_EQ(read.Int(), 7);
    // Outside the list nothing is read or written.
    const int32_t aOutside[] = {CvxAttrHXLDebug::kPropPosition, 5, CvxAttrHXLDebug::kPropLine, 0};
    debug.SetPropertyValue(aOutside, line);
    EXPECT_EQ(debug.cPositions(), 2);

    CvxPropertyValueString name(CvxString(u"counter"));
    const int32_t aSymbols[] = {CvxAttrHXLDebug::kPropSymbol, -1, 0};
    const int32_t aName[] = {CvxAttrHXLDebug::kPropSymbol, 0, CvxAttrHXLDebug::kPropName, 0};
    // The count is written before the name, since entry 0 has to exist for its name to be set.
    debug.SetPropertyValue(aSymbols, CvxPropertyValueInt(1));
    debug.SetPropertyValue(aName, name);
    CvxPropertyValueString readName;
    debug.GetPropertyValue(aName, &readName);
    EXPECT_EQ(readName.String(), CvxString(u"counter"));
    // A count from a file is bounded before anything is allocated.
    EXPECT_THROW(debug.SetPropertyValue(aSymbols, CvxPropertyValueInt(INT32_MAX)), XvxPropertyValueIndex);

    CvxRenumber renumber;
    std::unique_ptr<CvxAttribute> pCopy(debug.Duplicate(renumber));
    auto* pDebugCopy = dynamic_cast<CvxAttrHXLDebug*>(pCopy.get());
    ASSERT_NE(pDebugCopy, nullptr);
    EXPECT_EQ(pDebugCopy->cPositions(), 2);
    EXPECT_EQ(pDebugCopy->cSymbols(), 1);
}

} // namespace
} // namespace Quillomere::Test
