// VRML97 value text: what each type reads and how it is written back, and the texts that are refused without
// touching the event.
#include "VRMLProtos/tests/protos_fixture.h"

#include <memory>

namespace Quillomere::Test
{
namespace
{

struct SvxTextCase
{
    EvxEventType type;
    const char16_t* pszText;
    const char* pszWritten;
};

std::unique_ptr<CvxVRMLEvent> FieldOf(EvxEventType type)
{
    return std::unique_ptr<CvxVRMLEvent>(NewVRMLEvent(evxVRMLField, type));
}

TEST(VRMLText, EachTypeReadsAndIsWrittenBack)
{
    const SvxTextCase kCases[] = {
        {evxSFBool, u"TRUE", "TRUE"},
        {evxSFBool, u" FALSE ", "FALSE"},
        {evxSFInt32, u"-1", "-1"},
        {evxSFInt32, u"0x1F", "31"},
        {evxSFInt32, u"0xFFFFFFFF", "-1"},
        {evxSFInt32, u"+7", "7"},
        {evxSFFloat, u"0.785398", "0.785398"},
        {evxSFFloat, u"1.570796", "1.570796"},
        {evxSFFloat, u"+1.5e2", "150"},
        {evxSFFloat, u".5", "0.5"},
        {evxSFTime, u"1000000.1", "1000000.1"},
        {evxSFTime, u"1", "1"},
        {evxSFString, u"\"\"", "\"\""},
        {evxSFString, u"\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
        {evxSFString, u"\"Grüße\"", "\"Grüße\""},
        {evxSFColor, u"0.8 0.8 0.8", "0.8 0.8 0.8"},
        {evxSFVec2f, u"-1 -1", "-1 -1"},
        {evxSFVec3f, u"0 0 -1", "0 0 -1"},
        {evxSFRotation, u"0 1 0 0", "0 1 0 0"},
        {evxSFNode, u"NULL", "NULL"},
        {evxSFImage, u"0 0 0", "0 0 0"},
        {evxSFImage, u"2 1 3 0xFF0000 0x00FF00", "2 1 3 0xff0000 0xff00"},
        {evxMFFloat, u"[ 0.25, 1.6, 0.75 ]", "[ 0.25, 1.6, 0.75 ]"},
        {evxMFFloat, u"[]", "[]"},
        {evxMFString, u"\"SERIF\"", "[ \"SERIF\" ]"},
        {evxMFString, u"[ \"WALK\", \"ANY\" ]", "[ \"WALK\", \"ANY\" ]"},
        {evxMFColor, u"0 0 0", "[ 0 0 0 ]"},
        {evxMFVec2f, u"[ 1 1, 1 -1, -1 -1, -1 1, 1 1 ]", "[ 1 1, 1 -1, -1 -1, -1 1, 1 1 ]"},
        {evxMFVec3f, u"[ 0 0 0, 0 1 0 ]", "[ 0 0 0, 0 1 0 ]"},
        {evxMFRotation, u"0 0 1 0", "[ 0 0 1 0 ]"},
        {evxMFInt32, u"[ 0 1 2 -1 ]", "[ 0, 1, 2, -1 ]"},
        {evxMFNode, u"[]", "[]"},
        {evxMFTime, u"[ 1 2.5 ]", "[ 1, 2.5 ]"},
    };
    for (const SvxTextCase& c : kCases)
    {
        std::unique_ptr<CvxVRMLEvent> pEvent = FieldOf(c.type);
        ASSERT_TRUE(SetVRMLEventFromText(*pEvent, CvxString(c.pszText), 0.0, nullptr))
            << Text(CvxString(c.pszText));
        EXPECT_EQ(Text(VRMLEventValueText(*pEvent)), c.pszWritten) << Text(CvxString(c.pszText));
    }
}

TEST(VRMLText, NumbersKeepTheirExactValues)
{
    std::unique_ptr<CvxVRMLEvent> pFloat = FieldOf(evxSFFloat);
    ASSERT_TRUE(SetVRMLEventFromText(*pFloat, CvxString(u"0.785398"), 0.0, nullptr));
    SvxVRMLSFFloat f;
    pFloat->GetValue(&f, 4);
    EXPECT_EQ(f.m_value, 0.785398f);
    std::unique_ptr<CvxVRMLEvent> pTime = FieldOf(evxSFTime);
    ASSERT_TRUE(SetVRMLEventFromText(*pTime, CvxString(u"1000000.1"), 0.0, nullptr));
    SvxVRMLSFTime t;
    pTime->GetValue(&t, 8);
    EXPECT_EQ(t.m_value, 1000000.1);
}

TEST(VRMLText, ATextThatIsNotOneWholeValueLeavesTheEventAlone)
{
    const SvxTextCase kRefused[] = {
        {evxSFBool, u"true", nullptr},
        {evxSFBool, u"1", nullptr},
        {evxSFInt32, u"99999999999", nullptr},
        {evxSFInt32, u"1.5", nullptr},
        {evxSFInt32, u"0x", nullptr},
        {evxSFFloat, u"", nullptr},
        {evxSFFloat, u"1 2", nullptr},
        {evxSFFloat, u"1e50", nullptr},
        {evxSFFloat, u"nan", nullptr},
        {evxSFFloat, u"1f", nullptr},
        {evxSFVec3f, u"1 2", nullptr},
        {evxSFString, u"abc", nullptr},
        {evxSFString, u"\"open", nullptr},
        {evxSFString, u"\"a\" \"b\"", nullptr},
        {evxSFNode, u"Group { }", nullptr},
        {evxSFImage, u"1 1 1", nullptr},
        {evxSFImage, u"-1 1 1", nullptr},
        {evxSFImage, u"1 1 5 0", nullptr},
        {evxSFImage, u"100000 100000 1", nullptr},
        {evxMFFloat, u"[ 1 2", nullptr},
        {evxMFFloat, u"1 2", nullptr},
        {evxMFFloat, u"[ 1 ] 2", nullptr},
        {evxMFString, u"[ \"a\" b ]", nullptr},
        {evxMFNode, u"[ NULL", nullptr},
    };
    for (const SvxTextCase& c : kRefused)
    {
        std::unique_ptr<CvxVRMLEvent> pEvent = FieldOf(c.type);
        const std::string strBefore = Text(VRMLEventValueText(*pEvent));
        EXPECT_FALSE(SetVRMLEventFromText(*pEvent, CvxString(c.pszText), 0.0, nullptr))
            << Text(CvxString(c.pszText));
        EXPECT_EQ(Text(VRMLEventValueText(*pEvent)), strBefore) << Text(CvxString(c.pszText));
    }
}

TEST(VRMLText, CommentsAndCommasAreWhiteSpace)
{
    std::unique_ptr<CvxVRMLEvent> pEvent = FieldOf(evxMFVec3f);
    ASSERT_TRUE(SetVRMLEventFromText(*pEvent, CvxString(u"[ 1,2,3 # the first\n 4 5 6 ]"), 0.0, nullptr));
    EXPECT_EQ(Text(VRMLEventValueText(*pEvent)), "[ 1 2 3, 4 5 6 ]");
}

} // namespace
} // namespace Quillomere::Test
