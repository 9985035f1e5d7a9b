// Scene files that are damaged, cut short, larger than the readers take, or that hold what a form cannot
// store: each is reported (which file, what went wrong), never passed as success, never an abort.
#include "SceneStore/tests/scene_fixture.h"

#include "Core/model/propvalue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include <unistd.h>

namespace Quillomere::Test
{
namespace
{

using namespace SceneTest;

// The world is tiny, so its gzip file is mostly header and trailer, and the offsets counted back
// from the end are easy to place.
const char kDemoText[] = "World: \n{ \n\tName: \"Demo\" \n\tTree: \n\t{ \n\t} \n} \n";

// A folder of files for one test, removed with it.
class SceneFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strTemplate = (std::filesystem::temp_directory_path() / "scenefailures-XXXXXX").string();
        // mkdtemp overwrites the six X's in the string's own buffer, so strTemplate holds the real
        // folder name only after this call. A failed assertion here makes gtest skip the test
        // body.
        ASSERT_NE(::mkdtemp(strTemplate.data()), nullptr);
        m_strFolder = strTemplate;
        // The error list outlives a single test. The tests count its errors and warnings, so each
        // must start from an empty one.
        CvxCore::arcError().Reset();
    }
    void TearDown() override
    {
        // What this test reported is dropped here, so that it is not counted by a test that
        // follows.
        CvxCore::arcError().Reset();
        std::filesystem::remove_all(m_strFolder);
    }

    std::string Path(const std::string& strName) const { return m_strFolder + "/" + strName; }

    // The bytes as a file of that name, compressed with gzip when asked.
    std::string Write(const std::string& strName, const std::string& strBytes, bool fGzip = false) const
    {
        const std::string strPath = Path(strName);
        CvxFileOutputStream out(strPath,
                                fGzip ? CvxFileOutputStream::evxGzip : CvxFileOutputStream::evxPlain);
        out.Write(strBytes);
        // Close is checked because a write can still fail while the stream is being finished. It
        // is EXPECT and not ASSERT because gtest's fatal assertions need a function returning
        // void.
        EXPECT_TRUE(out.Close()) << out.strError();
        return strPath;
    }

    // The file's bytes as stored (compressed, for a gzip file).
    static std::string Bytes(const std::string& strPath)
    {
        std::ifstream in(strPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The outcome of reading the local file into a new world through its own URL, as a host reads it.
    SvxFailure LoadFile(const std::string& strPath, bool fBinary, const SvxSceneLimits& limits = {})
    {
        // If nothing is thrown, this object comes back as it was constructed. The tests take an
        // iCode of -1 as success.
        SvxFailure failure;
        CvxURL url(CvxString::FromUTF8(strPath));
        // The cache file is the file itself, so the reader opens it directly and no host has to
        // fetch the URL.
        url.SetstrCacheFile(CvxString::FromUTF8(strPath));
        CvxWorldPtr pWorld = NewWorld();
        try
        {
            // The two branches give different pointer types. The conditional works because a
            // unique_ptr to the binary reader converts to one to its base class.
            std::unique_ptr<CvxArchiveStdIn> pReader =
                fBinary ? std::make_unique<CvxArchiveStdInBin>(url) : std::make_unique<CvxArchiveStdIn>(url);
            // The limits must be in place before Load, which is where the file's strings are read
            // and measured against them.
            pReader->SetLimits(limits);
            pReader->Load(*pWorld);
        }
        catch (const XvxArchive& x)
        {
            // Only XvxArchive is turned into a result. An exception of another type leaves this
            // function and fails the test, which is how an error that was not translated shows up.
            failure.iCode = x.Error();
            failure.strText = x.strDescription().UTF8();
        }
        return failure;
    }

    std::string m_strFolder;
};

// A world named Demo whose name is cLength characters long instead.
std::string LongNameWorld(size_t cLength, char16_t c = u'n')
{
    // Below 256 the character is written as a single byte. From 256 up, c only selects the other
    // shape, in which each character is the six-byte escape \x263a: 1001 characters then take 6006
    // bytes, while the string limit counts 1001.
    const std::string strName = c < 256 ? std::string(cLength, static_cast<char>(c)) : std::string();
    if (c < 256)
        return "World: { Name: \"" + strName + "\" } \n";
    std::string strEscaped;
    for (size_t i = 0; i < cLength; ++i)
        strEscaped += "\\x263a";
    return "World: { Name: \"" + strEscaped + "\" } \n";
}

// --- compressed files --------------------------------------------------------------------------------------

TEST_F(SceneFileTest, ADamagedCompressedFileIsReportedAsSuchAndACutTrailerAsAWarning)
{
    const std::string strWhole = Bytes(Write("whole.qws.gz", kDemoText, true));
    // XOR with 0x55 is bound to change the byte, whatever the checksum happens to be. A fixed
    // replacement could by chance equal the right value.
    std::string strDamaged = strWhole;
    // The member's last eight bytes are the data's CRC-32 and its length.
    strDamaged[strDamaged.size() - 8] ^= 0x55;
    // A world larger than zlib's pieces: its end has been delivered when the check fails.
    std::string strLargeDamaged = Bytes(Write("large.qws.gz", LongNameWorld(200000), true));
    strLargeDamaged[strLargeDamaged.size() - 6] ^= 0x55;
    // An iCode of -1 means the load succeeds, and the two text parts are then ignored. Cutting
    // three bytes leaves the packed data whole and only the eight-byte trailer short, which is a
    // warning. Cutting the file in half loses data, which is an error.
    const struct
    {
        const char* pszName;
        std::string strBytes;
        int32_t iCode;
        const char* pszBefore; // the text, before and after the file's path
        const char* pszAfter;
        int32_t cWarnings;
    } cases[] = {
        {"whole.qws.gz", strWhole, -1, "", "", 0},
        {"damaged.qws.gz", strDamaged, 5, "Damaged compressed file '", "': incorrect data check", 0},
        {"largedamaged.qws.gz", strLargeDamaged, 5, "Damaged compressed file '", "': incorrect data check",
         0},
        {"trailer.qws.gz", strWhole.substr(0, strWhole.size() - 3), -1, "", "", 1},
        {"data.qws.gz", strWhole.substr(0, strWhole.size() / 2), 7, "Compressed file '",
         "' is cut short: unexpected end of file", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CvxCore::arcError().Reset();
        // The bytes are stored as they are, because they are already compressed. Compressing them
        // again would wrap the damage in an intact gzip file.
        const std::string strPath = Write(c.pszName, c.strBytes);
        const SvxFailure failure = LoadFile(strPath, false);
        EXPECT_EQ(failure.iCode, c.iCode);
        EXPECT_EQ(failure.strText, c.iCode < 0 ? std::string() : c.pszBefore + strPath + c.pszAfter);
        // A refused file is reported by the exception alone. The shared error list stays free of
        // errors and receives only the warning about the trailer.
        EXPECT_EQ(CvxCore::arcError().cErrors(), 0);
        // This one is fatal on failure because the block below reads description 0, which needs at
        // least one entry.
        ASSERT_EQ(CvxCore::arcError().cWarnings(), c.cWarnings);
        if (c.cWarnings > 0)
        {
            EXPECT_EQ(
                CvxCore::arcError().strDescription(0).UTF8(),
                "Compressed file '" + strPath +
                    "' is cut short: unexpected end of file (its gzip trailer is missing; the world was read "
                    "whole)");
        }
    }
}

// --- limits ------------------------------------------------------------------------------------------------

TEST_F(SceneFileTest, AStringLongerThanTheLimitIsRefused)
{
    SvxSceneLimits limits;
    limits.cMaxStringLength = 1000;
    // Latin-1 strings and wider ones are held differently; both stop at the limit.
    for (char16_t c : {u'n', u'\u263a'})
    {
        for (bool fBinary : {false, true})
        {
            SCOPED_TRACE(std::to_string(c) + (fBinary ? " binary" : " text"));
            // The limit is inclusive: 1000 characters still read, and 1001 are refused with code
            // 16.
            for (size_t cLength : {size_t(1000), size_t(1001)})
            {
                std::string strFile = LongNameWorld(cLength, c);
                if (fBinary)
                {
                    // The binary file is made by reading the text without the test's limits and
                    // saving it again. The limit of 1000 therefore acts only in LoadFile below,
                    // even for 1001 characters.
                    CvxWorldPtr pWorld = Load(strFile, false);
                    strFile = Save(*pWorld, EvxForm::Binary);
                }
                const std::string strPath = Write(fBinary ? "long.qwb" : "long.qws", strFile);
                const SvxFailure failure = LoadFile(strPath, fBinary, limits);
                EXPECT_EQ(failure.iCode, cLength > 1000 ? 16 : -1) << cLength;
                EXPECT_EQ(failure.strText,
                          cLength > 1000 ? "String longer than the limit of 1000 characters." : "");
            }
        }
    }
}

TEST_F(SceneFileTest, AFileThatUnpacksBeyondTheLimitIsRefused)
{
    // A mebibyte of comment compresses to about a kilobyte.
    const std::string strBomb = "World: { } \n// " + std::string(1 << 20, 'x') + "\n";
    // The world is complete after ten characters and the rest is comment, so the limit has to
    // count what is unpacked and not what the world uses.
    const std::string strPath = Write("bomb.qws.gz", strBomb, true);
    // The stored file must lie well below the limit of 65536 set next. Otherwise its size on disk
    // could cause the refusal, and the test would prove nothing about unpacking.
    ASSERT_LT(Bytes(strPath).size(), 10000u);
    SvxSceneLimits limits;
    limits.cMaxFileBytes = 65536;
    const SvxFailure failure = LoadFile(strPath, false, limits);
    EXPECT_EQ(failure.iCode, 16);
    EXPECT_EQ(failure.strText, "File '" + strPath + "' is larger than the limit of 65536 bytes");
    // Within the default limit it reads.
    EXPECT_EQ(LoadFile(strPath, false).iCode, -1);
}

// --- memory ------------------------------------------------------------------------------------------------

// A stream whose source cannot get the memory for its next piece.
class CvxStarvedStream : public CvxInputStream
{
public:
    // Sixty-four bytes are more than either start used below, which are 6 and 18 bytes long.
    explicit CvxStarvedStream(std::string strStart) : m_strStart(std::move(strStart)) { AllocateBuffer(64); }

protected:
    // Hands out the start piece by piece and then throws. It does not signal an end of data, so
    // the reader cannot mistake the failure for a file that is cut short.
    size_t Underflow(uint8_t* pBuffer, size_t cCapacity) override
    {
        if (m_iNext >= m_strStart.size())
            throw std::bad_alloc();
        const size_t n = std::min(cCapacity, m_strStart.size() - m_iNext);
        std::copy_n(m_strStart.data() + m_iNext, n, pBuffer);
        m_iNext += n;
        return n;
    }

private:
    std::string m_strStart;
    size_t m_iNext = 0;
};

TEST(SceneMemory, AnAllocationThatFailsWhileReadingIsReportedAsOutOfMemory)
{
    // The length is passed because the bytes contain a zero, at which a plain character pointer
    // would end. Like the text start, these bytes break off inside the world's name.
    const std::string strBinary("\x4B\x00\x46\x05\x44\x65", 6);
    for (bool fBinary : {false, true})
    {
        SCOPED_TRACE(fBinary ? "binary" : "text");
        auto pStream =
            std::make_unique<CvxStarvedStream>(fBinary ? strBinary : std::string("World: { Name: \"De"));
        const CvxURL url(CvxString(u"starved.qws"));
        std::unique_ptr<CvxArchiveStdIn> pReader =
            fBinary ? std::make_unique<CvxArchiveStdInBin>(std::move(pStream), url)
                    : std::make_unique<CvxArchiveStdIn>(std::move(pStream), url);
        CvxWorldPtr pWorld = NewWorld();
        try
        {
            pReader->Load(*pWorld);
            // Reached only when Load returns normally, so a reader that swallowed the failure
            // would not pass.
            ADD_FAILURE() << "the world was read";
        }
        catch (const XvxArchive& x)
        {
            // The stream throws std::bad_alloc, but an XvxArchive has to arrive here. The reader
            // must translate it, since the raw exception would pass this handler and fail the
            // test.
            EXPECT_EQ(x.Error(), 19);
            EXPECT_EQ(x.strDescription().Latin1(), "out of memory");
        }
    }
}

// --- characters no form can hold ---------------------------------------------------------------------------

TEST(SceneCharacters, AnEscapeAboveFFFFIsAnErrorAtItsPosition)
{
    // Positions count from 0: in the second case the backslash is byte 19. Leading zeros show that
    // the value decides and not the number of digits. Octal 200000 is 65536, one above the largest
    // character, and its position counts through the break in the continued string.
    const SvxDamage cases[] = {
        {"the largest character", "World: { Name: \"ok \\xffff\" } \n", -1, ""},
        {"one above it", "World: { Name: \"ok \\x10000\" } \n", 17,
         "Invalid character in string: the escape at byte 19 is above \\xffff."},
        {"leading zeros", "World: { Name: \"\\x0000000000000000001\" } \n", -1, ""},
        {"digits beyond 32 bits", "World: { Name: \"\\xfffffffffffffffff1\" } \n", 17,
         "Invalid character in string: the escape at byte 16 is above \\xffff."},
        {"octal, in a continued string", "World: { Name: \"a\"+\n\t\"\\0200000\" } \n", 17,
         "Invalid character in string: the escape at byte 22 is above \\xffff."},
    };
    ExpectLoadFailures(cases, false);

    // The binary form: a character is an unsigned prefix integer, 0x10000 being C1 00 00.
    const std::string strBinary("\x4B\x00\x46\x05\x44\xC1\x00\x00\x00\x57\x00\x7E\x00\x7E\x00", 15);
    // The message names the position after the character: its three bytes are bytes 5 to 7, so the
    // reader stands before byte 8.
    const SvxFailure failure = LoadFailure(strBinary, true);
    EXPECT_EQ(failure.iCode, 17);
    EXPECT_EQ(failure.strText, "Invalid character in string: the code 65536 before byte 8 is above 65535.");
    // The starting value '#' shows afterwards that ReadChar stores nothing when it refuses a code.
    char16_t c = u'#';
    EXPECT_THROW(Reader(std::string("\xF0\x00\x01\x00\x00", 5), true)->ReadChar(c), XvxArchive);
    EXPECT_EQ(c, u'#');
    Reader(std::string("\xC0\xFF\xFF", 3), true)->ReadChar(c);
    EXPECT_EQ(c, u'\uffff');
}

TEST(SceneCharacters, TheBinaryWriterRefusesAStringHoldingCharacterZero)
{
    // The length of 3 is given explicitly, because a search for the terminator would stop after
    // the first letter.
    const CvxString strZero(CvxConstantString(u"a\0b", 3));
    std::string astrFiles[3];
    {
        CvxWorldPtr pWorld = NewWorld(u"Zero");
        CvxSceneEnvironment::AddTestModule(*pWorld);
        CvxEntity* pEntity = new CvxEntity(pWorld.get());
        pWorld->AddRoot(pEntity);
        NewAttribute(pEntity, kNotePath)
            ->SetImmediatePropertyValue(CvxPropertyValueString(strZero), {evxRemark});
        const EvxForm forms[] = {EvxForm::Text, EvxForm::Binary, EvxForm::Release};
        for (int i = 0; i < 3; ++i)
        {
            CvxCore::arcError().Reset();
            astrFiles[i] = Save(*pWorld, forms[i]);
            // Release files do not store notes at all.
            const bool fRefused = forms[i] == EvxForm::Binary;
            // The refusal concerns one string and not the file: Save still returns a binary file,
            // which is read back below.
            ASSERT_EQ(CvxCore::arcError().cErrors(), fRefused ? 1 : 0) << i;
            if (fRefused)
            {
                EXPECT_EQ(
                    CvxCore::arcError().strDescription(0).Latin1(),
                    "The string value of 'Remark' holds the character 0, which the binary form cannot store; "
                    "it was written empty.");
            }
        }
        // This test has no fixture to clear the error list after it, so it does so itself.
        CvxCore::arcError().Reset();
    }
    // The text form keeps the character; the binary file stays readable, with the string empty.
    for (int i = 0; i < 2; ++i)
    {
        CvxWorldPtr pWorld = Load(astrFiles[i], i == 1);
        CvxEntity* pEntity = pWorld->RootEntities().This();
        ASSERT_NE(pEntity, nullptr);
        CvxAttribute* pNote = pEntity->FindAttributeType(AttributeType(kNotePath).ID());
        ASSERT_NE(pNote, nullptr);
        CvxPropertyValueString value;
        pNote->GetImmediatePropertyValue(&value, {evxRemark});
        // Index 0 is the text file and 1 the binary one, in the order of the forms above. The
        // release file is not read, as it holds no note to compare.
        EXPECT_EQ(value.String(), i == 0 ? strZero : CvxString()) << i;
    }
}

} // namespace
} // namespace Quillomere::Test
