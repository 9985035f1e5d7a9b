// Tests of the byte streams: Get, Peek and Read with their end and failure states, reads that cross refills
// or bypass the buffer, gzip data written by another program, compressed and plain output, failing writes.
#include "Core/io/stream.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace Quillomere;

namespace
{

// 20 lines of "The quick brown fox jumps over the lazy dog.\n", compressed by the gzip program (-9n).
const uint8_t kFoxGzip[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x0b, 0xc9, 0x48,
                            0x55, 0x28, 0x2c, 0xcd, 0x4c, 0xce, 0x56, 0x48, 0x2a, 0xca, 0x2f, 0xcf, 0x53,
                            0x48, 0xcb, 0xaf, 0x50, 0xc8, 0x2a, 0xcd, 0x2d, 0x28, 0x56, 0xc8, 0x2f, 0x4b,
                            0x2d, 0x52, 0x28, 0x01, 0x4a, 0xe7, 0x24, 0x56, 0x55, 0x2a, 0xa4, 0xe4, 0xa7,
                            0xeb, 0x71, 0x85, 0x8c, 0x2a, 0x1e, 0x55, 0x3c, 0xaa, 0x98, 0xda, 0x8a, 0x01,
                            0xc5, 0x0d, 0xd0, 0x56, 0x84, 0x03, 0x00, 0x00};

// The text must stay byte for byte what kFoxGzip holds, since the gzip tests compare against it:
// 20 lines of 45 bytes, 900 bytes in all.
std::string FoxText()
{
    std::string s;
    for (int i = 0; i < 20; ++i)
        s += "The quick brown fox jumps over the lazy dog.\n";
    return s;
}

// Bytes that do not compress, so that a file of them is much larger than one buffer.
std::string NoiseBytes(size_t cBytes, uint32_t uSeed)
{
    // The C++ standard fixes the sequence of mt19937 for a given seed, so the same size and seed
    // give the same bytes on each run and a failure can be repeated.
    std::mt19937 random(uSeed);
    std::string s(cBytes, '\0');
    for (char& c : s)
        c = static_cast<char>(random() & 0xFF);
    return s;
}

// GoogleTest builds a new fixture object for each test, so each one works in an m_folder of its
// own and the short file names used here cannot clash between tests.
class StreamFiles : public ::testing::Test
{
protected:
    // Names a file without making it. Some tests rely on that: they pass the result to a stream as
    // a file that does not exist.
    std::string Path(const char* pszName) const { return m_folder.File(pszName); }

    // Returns the full path, so a call can stand directly in a stream's constructor and its result
    // can be compared with the path in an error text.
    std::string WritePlain(const char* pszName, const std::string& strData) const
    {
        return m_folder.Write(pszName, strData);
    }

    // Reads the bytes as stored, without CvxInputStream, so gzip output shows up here still
    // compressed.
    std::string ReadPlain(const std::string& strPath) const { return Quillomere::Test::ReadFile(strPath); }

    // Stops at kEnd, which Get returns at the true end and after a failure alike. A caller that
    // cares which it was has to ask Bad() or Failure() afterwards.
    static std::string ReadAllByGet(CvxInputStream& stream)
    {
        std::string s;
        // The result stays an int until it has been compared with kEnd. Narrowed to char first, a
        // data byte could be mistaken for the end.
        for (int c = stream.Get(); c != CvxInputStream::kEnd; c = stream.Get())
            s.push_back(static_cast<char>(c));
        return s;
    }

    Quillomere::Test::CvxTempFolder m_folder{"stream-test"};
};

// ---------------------------------------------------------------------------------------------------------
// Input states

TEST(InputStream, GetPeekAndReadAtTheEnd)
{
    const char szData[] = "abc";
    // The length 3 leaves out the terminating zero of szData, so the end lies right behind 'c'.
    CvxMemoryInputStream stream(szData, 3);
    EXPECT_TRUE(stream.Good());
    EXPECT_EQ(stream.Peek(), 'a');
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.Get(), 'a');
    char acTwo[2];
    EXPECT_EQ(stream.Read(acTwo, 2), 2u);
    EXPECT_EQ(std::string(acTwo, 2), "bc");
    EXPECT_EQ(stream.Position(), 3);
    // All three bytes are taken, yet the stream is still good: a read that gets exactly what it
    // asked for does not look beyond it. The end is found by the Peek that follows.
    EXPECT_TRUE(stream.Good());

    // Peeking at the end sets only the end state; taking a byte there fails.
    EXPECT_EQ(stream.Peek(), CvxInputStream::kEnd);
    EXPECT_TRUE(stream.Eof());
    EXPECT_FALSE(stream.Fail());
    EXPECT_EQ(stream.Get(), CvxInputStream::kEnd);
    EXPECT_TRUE(stream.Fail());
    EXPECT_FALSE(stream.Bad());
    // The failed Get did not move the position.
    EXPECT_EQ(stream.Position(), 3);
}

// A read that wants 8 bytes where 5 are left delivers the 5, returns that count and sets both the
// end and the failure state. Callers therefore have to use the count, not the state alone, or they
// lose the last piece.
TEST(InputStream, ShortReadReportsWhatItGot)
{
    std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    CvxMemoryInputStream stream(std::move(data));
    uint8_t abOut[8] = {};
    EXPECT_EQ(stream.Read(abOut, 8), 5u);
    EXPECT_EQ(abOut[4], 5);
    EXPECT_TRUE(stream.Eof());
    EXPECT_TRUE(stream.Fail());
    EXPECT_FALSE(static_cast<bool>(stream));
    // Once the stream has failed, a further read gives nothing.
    EXPECT_EQ(stream.Read(abOut, 1), 0u);
}

// Get and Peek give bytes as 0 to 255. With sign extension 0xFF would come out as -1 and 0x80 as
// -128, which could collide with an end marker. The zero byte is plain data as well and ends
// nothing.
TEST(InputStream, BytesAboveTheSignedRangeAreNotTheEnd)
{
    const uint8_t abData[] = {0xFF, 0x80, 0x00};
    CvxMemoryInputStream stream(abData, sizeof(abData));
    EXPECT_EQ(stream.Get(), 0xFF);
    EXPECT_EQ(stream.Peek(), 0x80);
    EXPECT_EQ(stream.Get(), 0x80);
    EXPECT_EQ(stream.Get(), 0x00);
    EXPECT_EQ(stream.Get(), CvxInputStream::kEnd);
}

TEST(InputStream, EmptyMemoryIsAtItsEnd)
{
    // A null pointer counts as no data, whatever size comes with it: the 10 must not lead to a
    // read through the pointer.
    CvxMemoryInputStream stream(nullptr, 10);
    EXPECT_EQ(stream.Peek(), CvxInputStream::kEnd);
    EXPECT_EQ(stream.Position(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Byte limits

// Everything the stream gives by Get, or by Read in pieces of cPiece bytes.
std::string ReadAll(CvxInputStream& stream, size_t cPiece)
{
    std::string s;
    if (cPiece == 0)
    {
        for (int c = stream.Get(); c != CvxInputStream::kEnd; c = stream.Get())
            s.push_back(static_cast<char>(c));
        return s;
    }
    std::vector<char> buffer(cPiece);
    // cGot starts at cPiece only to enter the loop; the first short read ends it. 1000 bytes in
    // pieces of 300 come as 300, 300, 300 and 100. When the size is a multiple of the piece, as
    // with pieces of 1, a last read of 0 bytes ends it.
    for (size_t cGot = cPiece; cGot == cPiece;)
    {
        cGot = stream.Read(buffer.data(), cPiece);
        // Only the first cGot bytes are new; behind them the buffer still holds bytes of the piece
        // before.
        s.append(buffer.data(), cGot);
    }
    return s;
}

// One block of 1000 bytes is read twice for each piece size: with a limit of 999, where a single
// byte is too many, and with a limit of 1000, where the data just fits. Together they pin the
// boundary: reaching the limit is fine, having a byte beyond it is the failure.
TEST(InputStream, AByteLimitStopsTheStreamAtTheLimitAndSaysSo)
{
    const std::string strData = NoiseBytes(1000, 5);
    // Whatever the way of reading, the limit's bytes arrive and no more; a stream that ends at the limit is
    // no failure.
    for (size_t cPiece : {size_t(0), size_t(1), size_t(300), size_t(5000)})
    {
        SCOPED_TRACE(cPiece);
        CvxMemoryInputStream over(strData.data(), strData.size());
        over.SetByteLimit(999);
        EXPECT_EQ(ReadAll(over, cPiece), strData.substr(0, 999));
        // ReadAll ends the same way for a limit as for the true end, so these states are what
        // tells cut data from complete data.
        EXPECT_TRUE(over.Bad());
        EXPECT_EQ(over.Failure(), evxStreamTooLarge);
        EXPECT_EQ(over.strError(), "The data is larger than the limit of 999 bytes");

        CvxMemoryInputStream exact(strData.data(), strData.size());
        exact.SetByteLimit(1000);
        EXPECT_EQ(ReadAll(exact, cPiece), strData);
        EXPECT_FALSE(exact.Bad());
        EXPECT_EQ(exact.Failure(), evxStreamOK);
    }
    // A limit set part of the way through counts from the start; lifted, it lets the rest through.
    CvxMemoryInputStream stream(strData.data(), strData.size());
    char acFirst[10];
    stream.Read(acFirst, 10);
    stream.SetByteLimit(5);
    // Ten bytes are already out, so the limit of 5 is raised to 10, the current position. The next
    // Peek then reports the end although 990 bytes remain.
    EXPECT_EQ(stream.ByteLimit(), 10);
    EXPECT_EQ(stream.Peek(), CvxInputStream::kEnd);
    CvxMemoryInputStream lifted(strData.data(), strData.size());
    lifted.SetByteLimit(10);
    // A negative limit means none. It is lifted here before anything was read, so the stream has
    // not yet failed at the old limit.
    lifted.SetByteLimit(-1);
    EXPECT_EQ(ReadAll(lifted, 0), strData);
}

// ---------------------------------------------------------------------------------------------------------
// Files

TEST_F(StreamFiles, ReadsInAnyPiecesGiveTheWholeFile)
{
    // Three buffers and a bit, so reads cross refills, and large reads bypass the buffer.
    const std::string strData = NoiseBytes(3 * 65536 + 17, 7);
    const std::string strPath = WritePlain("noise.bin", strData);
    // The sizes lie just below, at and just above the buffer's 65536 bytes, and the last two
    // exceed the whole file of 196625 bytes. With 65535, one Get and one Read together take
    // exactly 65536, so each full round ends on a refill boundary, and the fourth gets the last 17
    // bytes as 1 and 16.
    const size_t acPieces[] = {1, 7, 4096, 65535, 65536, 65537, 200000, strData.size() + 10};
    for (size_t cPiece : acPieces)
    {
        CvxFileInputStream stream(strPath);
        ASSERT_TRUE(stream.Good()) << stream.strError();
        std::string strRead;
        std::vector<char> buffer(cPiece);
        // Alternate single bytes with pieces so the buffered and the direct paths mix.
        while (true)
        {
            // The single byte leaves the buffer partly used, so the Read after it has to hand out
            // the buffered rest before it takes more from the file.
            const int c = stream.Get();
            if (c == CvxInputStream::kEnd)
                break;
            strRead.push_back(static_cast<char>(c));
            const size_t cGot = stream.Read(buffer.data(), cPiece);
            strRead.append(buffer.data(), cGot);
            // The position has to count bytes from both paths. Checking it in each round shows the
            // first piece where the count goes wrong.
            ASSERT_EQ(stream.Position(), static_cast<int64_t>(strRead.size()));
            if (cGot < cPiece)
                break;
        }
        EXPECT_EQ(strRead.size(), strData.size()) << cPiece;
        // Compared inside EXPECT_TRUE, a mismatch does not print the whole noise; the size check
        // above gives the first hint.
        EXPECT_TRUE(strRead == strData) << cPiece;
        // Both ways out of the loop, a Get at the end and a short Read, have run into the end, so
        // this holds for each piece size.
        EXPECT_TRUE(stream.Eof());
        EXPECT_FALSE(stream.Bad());
    }
}

TEST_F(StreamFiles, TheByteLimitCountsDecompressedBytes)
{
    const std::string strPlain = WritePlain("plain.bin", NoiseBytes(3 * 65536 + 17, 9));
    const std::string strGzip = Path("zeros.gz");
    {
        // A megabyte of zeros takes about a kilobyte compressed.
        CvxFileOutputStream out(strGzip, CvxFileOutputStream::evxGzip);
        out.Write(std::string(1 << 20, '\0'));
        // Close completes the gzip data; the file is opened for reading only after that.
        ASSERT_TRUE(out.Close());
    }
    for (const std::string& strPath : {strPlain, strGzip})
    {
        for (size_t cPiece : {size_t(0), size_t(70000)})
        {
            SCOPED_TRACE(strPath + " " + std::to_string(cPiece));
            CvxFileInputStream stream(strPath);
            // The gzip file itself is far smaller than 100000 bytes, so a limit counted in stored
            // bytes would not stop it. With pieces of 70000 the second read is the one cut, to
            // 30000.
            stream.SetByteLimit(100000);
            EXPECT_EQ(ReadAll(stream, cPiece).size(), 100000u);
            EXPECT_EQ(stream.Failure(), evxStreamTooLarge);
            EXPECT_EQ(stream.strError(), "File '" + strPath + "' is larger than the limit of 100000 bytes");
        }
    }
}

// Progress is shown against the file as stored: a compressed file's size and the compressed bytes taken.
TEST_F(StreamFiles, TheSourceSizeAndPositionAreTheStoredFiles)
{
    const std::string strData = NoiseBytes(3 * 65536 + 17, 11);
    const std::string strPlain = WritePlain("plain.bin", strData);
    const std::string strGzip = Path("zeros.gz");
    {
        CvxFileOutputStream out(strGzip, CvxFileOutputStream::evxGzip);
        out.Write(std::string(1 << 20, '\0'));
        ASSERT_TRUE(out.Close());
    }
    for (const std::string& strPath : {strPlain, strGzip})
    {
        SCOPED_TRACE(strPath);
        CvxFileInputStream stream(strPath);
        const int64_t cStored = static_cast<int64_t>(std::filesystem::file_size(strPath));
        EXPECT_EQ(stream.SourceSize(), cStored);
        EXPECT_EQ(stream.SourcePosition(), 0);
        char acHalf[1000];
        stream.Read(acHalf, sizeof acHalf);
        // Only bounds are checked: how much of the source 1000 bytes use up depends on buffering
        // and, for gzip, on the compression. Exact equality is asked for once ReadAll has drained
        // the stream.
        EXPECT_GT(stream.SourcePosition(), 0);
        EXPECT_LE(stream.SourcePosition(), cStored);
        const int64_t cRead = static_cast<int64_t>(sizeof acHalf + ReadAll(stream, 4096).size());
        EXPECT_EQ(stream.SourcePosition(), cStored);
        // The plain file gives as many bytes as it stores, 196625; the gzip file gives 1048576,
        // far more than its stored size.
        EXPECT_EQ(cRead, strPath == strPlain ? cStored : int64_t(1) << 20);
    }
    CvxFileInputStream missing(Path("missing.bin"));
    // A file that cannot be opened has size -1, which keeps it apart from an empty one with size
    // 0.
    EXPECT_EQ(missing.SourceSize(), -1);
    CvxMemoryInputStream memory(strData.data(), 100);
    EXPECT_EQ(memory.SourceSize(), 100);
    memory.Get();
    EXPECT_EQ(memory.SourcePosition(), 1);
}

TEST_F(StreamFiles, GzipFromAnotherProgramIsDecompressed)
{
    const std::string strPath = Path("fox.txt.gz");
    {
        // The inner block closes the file, and so writes out its buffer, before the stream opens
        // it.
        std::ofstream file(strPath, std::ios::binary);
        file.write(reinterpret_cast<const char*>(kFoxGzip), sizeof(kFoxGzip));
    }
    CvxFileInputStream stream(strPath);
    EXPECT_EQ(ReadAllByGet(stream), FoxText());
    EXPECT_FALSE(stream.Bad()) << stream.strError();
    // Position counts decompressed bytes, here 900, unlike SourcePosition.
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(FoxText().size()));
}

// The gzip format allows several members in a row. The reader has to go on after the first
// member's trailer; stopping there would give 900 bytes instead of 1800 and look like a normal
// end.
TEST_F(StreamFiles, ConcatenatedGzipMembersReadAsOne)
{
    std::string strTwice(reinterpret_cast<const char*>(kFoxGzip), sizeof(kFoxGzip));
    strTwice += strTwice;
    CvxFileInputStream stream(WritePlain("twice.gz", strTwice));
    EXPECT_EQ(ReadAllByGet(stream), FoxText() + FoxText());
    EXPECT_FALSE(stream.Bad());
}

// The fox's compressed bytes with a change: its check value altered, or cut after cKeep bytes.
std::string DamagedFox()
{
    // An exclusive or with a nonzero value changes the byte whatever it was. The compressed data
    // and the length stay intact, so the check value alone is wrong.
    std::string strBytes(reinterpret_cast<const char*>(kFoxGzip), sizeof(kFoxGzip));
    // The member ends with the CRC-32 of the data and its length, four bytes each.
    strBytes[strBytes.size() - 8] ^= 0x55;
    return strBytes;
}

// cKeep must not exceed sizeof(kFoxGzip), as nothing here checks it and the constructor copies
// that many bytes.
std::string CutFox(size_t cKeep)
{
    return std::string(reinterpret_cast<const char*>(kFoxGzip), cKeep);
}

// Only a file that begins with both magic bytes is gzip data; anything else, also one that holds a gzip
// member further on, passes through byte for byte, to its end.
TEST_F(StreamFiles, FilesThatAreNotGzipDataPassThroughUnchanged)
{
    // Built from pointer and size, because the data contains zero bytes, at which a constructor
    // taking the pointer alone would stop.
    const std::string strFox(reinterpret_cast<const char*>(kFoxGzip), sizeof(kFoxGzip));
    // The first two files are too short for the two magic bytes, the third has only the first of
    // them right, and the fourth has both in the wrong order. The last two carry a whole gzip
    // member behind other data; in large.bin it begins at byte 131077, beyond the second buffer.
    const struct
    {
        const char* pszName;
        std::string strBytes;
    } cases[] = {
        {"empty.bin", ""},
        {"one.bin", "\x1F"},
        {"half.bin", std::string("\x1F\x8A") + strFox.substr(2)},
        {"swapped.bin", "\x8B\x1F rest"},
        {"later.bin", "#VRML V2.0 utf8\n" + strFox},
        {"large.bin", NoiseBytes(2 * 65536 + 5, 13) + strFox},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CvxFileInputStream stream(WritePlain(c.pszName, c.strBytes));
        // This holds for the empty file too: its end is found by the first read, not by opening
        // it.
        ASSERT_TRUE(stream.Good()) << stream.strError();
        EXPECT_TRUE(ReadAllByGet(stream) == c.strBytes);
        EXPECT_TRUE(stream.Eof());
        EXPECT_FALSE(stream.Bad()) << stream.strError();
        EXPECT_EQ(stream.Position(), static_cast<int64_t>(c.strBytes.size()));
        // Nothing is decompressed, so the position in the data and the position in the stored file
        // end at the same number.
        EXPECT_EQ(stream.SourcePosition(), static_cast<int64_t>(c.strBytes.size()));
    }
}

TEST_F(StreamFiles, DamagedAndCutCompressedDataAreToldApart)
{
    const struct
    {
        const char* pszName;
        std::string strBytes;
        EvxStreamFailure eFailure;
        const char* pszReason;
        const char* pszSentence; // after the file's name
        // In trailer.gz only the 4 bytes of the length are missing, so the full text arrives and
        // the stream still ends as bad. Having all the data is thus no proof of an intact file. In
        // the other two cases the text read is not the full one.
        bool fAllData;           // whether every byte of the data arrived before the failure
    } cases[] = {
        {"crc.gz", DamagedFox(), evxStreamDamaged, "incorrect data check", "Damaged compressed file '",
         false},
        {"trailer.gz", CutFox(sizeof(kFoxGzip) - 4), evxStreamCutShort, "unexpected end of file",
         "Compressed file '", true},
        {"data.gz", CutFox(40), evxStreamCutShort, "unexpected end of file", "Compressed file '", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const std::string strPath = WritePlain(c.pszName, c.strBytes);
        CvxFileInputStream stream(strPath);
        // The damage shows only while reading, so the stream has to be drained before its failure
        // is asked for.
        const std::string strRead = ReadAllByGet(stream);
        EXPECT_EQ(strRead == FoxText(), c.fAllData);
        EXPECT_TRUE(stream.Bad());
        EXPECT_EQ(stream.Failure(), c.eFailure);
        EXPECT_EQ(stream.strReason(), c.pszReason);
        // The two failures are worded differently: "Damaged compressed file 'x': incorrect data
        // check" against "Compressed file 'x' is cut short: unexpected end of file".
        const std::string strSentence = std::string(c.pszSentence) + strPath +
                                        (c.eFailure == evxStreamDamaged ? "': " : "' is cut short: ") +
                                        c.pszReason;
        EXPECT_EQ(stream.strError(), strSentence);
    }
}

TEST_F(StreamFiles, AFailureNamesTheFileTheDirectionAndTheSystemsReason)
{
    const std::string strMissing = Path("missing.wrl");
    // The reasons are the system's own error texts in English, so these cases depend on a platform
    // and locale that word them this way.
    const struct
    {
        std::string strFile;
        bool fWriting;
        const char* pszReason;
    } cases[] = {
        {strMissing, false, "No such file or directory"},
        {Path("no/such/folder/x.qws"), true, "No such file or directory"},
        {m_folder.Path(), false, "Is a directory"},
        {m_folder.Path(), true, "Is a directory"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.strFile);
        const std::string strSentence = "Cannot open file '" + c.strFile + "' for " +
                                        (c.fWriting ? "writing: " : "reading: ") + c.pszReason;
        if (c.fWriting)
        {
            CvxFileOutputStream stream(c.strFile);
            EXPECT_EQ(stream.Failure(), evxStreamCannotOpen);
            EXPECT_EQ(stream.strError(), strSentence);
            EXPECT_EQ(stream.strReason(), c.pszReason);
        }
        else
        {
            // On Linux a folder can be opened for reading and fails only when it is read. The
            // stream has to find that out while opening, since the failure is expected here before
            // any read.
            CvxFileInputStream stream(c.strFile);
            EXPECT_EQ(stream.Failure(), evxStreamCannotOpen);
            EXPECT_EQ(stream.strError(), strSentence);
            EXPECT_EQ(stream.strReason(), c.pszReason);
        }
    }
    if (std::filesystem::exists("/dev/full"))
    {
        // Opening this device succeeds and writing to it fails, so the failure is
        // evxStreamWriteFailed and not evxStreamCannotOpen.
        CvxFileOutputStream full("/dev/full");
        full.Write(std::string(10, 'a'));
        EXPECT_FALSE(full.Close());
        EXPECT_EQ(full.Failure(), evxStreamWriteFailed);
        EXPECT_EQ(full.strError(), "Cannot write file '/dev/full': No space left on device");
    }
}

TEST_F(StreamFiles, MissingFilesAndFoldersFailAtOnce)
{
    // The last name has a zero byte inside, kept by giving the length 3. A system call would see
    // only "a", so such a name has to fail rather than reach another file.
    const std::string astrNames[] = {Path("missing.wrl"), m_folder.Path(), "", std::string("a\0b", 3)};
    for (const std::string& strName : astrNames)
    {
        CvxFileInputStream stream(strName);
        EXPECT_TRUE(stream.Fail()) << strName;
        EXPECT_FALSE(stream.strError().empty()) << strName;
        // Reading from a stream that did not open has to be harmless: Get reports the end and Read
        // gives 0 bytes.
        EXPECT_EQ(stream.Get(), CvxInputStream::kEnd);
        char c;
        EXPECT_EQ(stream.Read(&c, 1), 0u);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Output

TEST_F(StreamFiles, PlainAndGzipOutputReadBackAlike)
{
    // 250900 bytes in all: the noise hardly compresses, while the long run of one letter shrinks
    // to very little, which keeps the gzip file smaller than the data.
    const std::string strData = NoiseBytes(150000, 11) + FoxText() + std::string(100000, 'z');
    const struct
    {
        const char* pszName;
        CvxFileOutputStream::EvxCompression eCompression;
    } aCases[] = {{"out.bin", CvxFileOutputStream::evxPlain}, {"out.bin.gz", CvxFileOutputStream::evxGzip}};
    for (const auto& c : aCases)
    {
        const std::string strPath = Path(c.pszName);
        {
            CvxFileOutputStream out(strPath, c.eCompression);
            ASSERT_FALSE(out.Fail()) << out.strError();
            // Byte by byte, small pieces and one piece larger than the buffer.
            for (size_t i = 0; i < 1000; ++i)
                out.Put(strData[i]);
            // The pieces have to join without gap or overlap: 1000 bytes by Put, 10 here up to
            // 1010, 100000 up to 101010, then the remaining 149890.
            out.Write(strData.data() + 1000, 10);
            out.Write(std::string_view(strData).substr(1010, 100000));
            out.Write(std::string_view(strData).substr(101010));
            // Position counts the bytes handed in, before compression, so both cases expect the
            // same number.
            EXPECT_EQ(out.Position(), static_cast<int64_t>(strData.size()));
            EXPECT_TRUE(out.Close()) << out.strError();
        }
        const std::string strStored = ReadPlain(strPath);
        if (c.eCompression == CvxFileOutputStream::evxGzip)
        {
            // An assertion that stops the test, because the next two lines index these bytes.
            ASSERT_GE(strStored.size(), 2u);
            EXPECT_EQ(static_cast<uint8_t>(strStored[0]), 0x1F);
            EXPECT_EQ(static_cast<uint8_t>(strStored[1]), 0x8B);
            EXPECT_LT(strStored.size(), strData.size());
        }
        else
        {
            EXPECT_TRUE(strStored == strData);
        }
        // The reader is not told the format; it finds out from the first bytes of the file.
        CvxFileInputStream in(strPath);
        EXPECT_TRUE(ReadAllByGet(in) == strData) << c.pszName;
    }
}

TEST_F(StreamFiles, OutputTruncatesAnExistingFile)
{
    const std::string strPath = WritePlain("old.qws", std::string(5000, 'x'));
    {
        // There is no Close here: the stream's destructor at the end of the block has to write the
        // text out before the file is read. Without truncation, "new" would be followed by 4997
        // old bytes.
        CvxFileOutputStream out(strPath);
        out.Write("new");
    }
    EXPECT_EQ(ReadPlain(strPath), "new");
}

TEST_F(StreamFiles, FailedWritesAreReportedNotLost)
{
    // A folder that does not exist: the stream fails from the start and drops what it is given.
    CvxFileOutputStream missing(Path("no/such/folder/x.qws"));
    EXPECT_TRUE(missing.Fail());
    missing.Write("data");
    // The first failure stays: Flush and Close both report it, so a caller who checks only Close
    // still learns of it.
    EXPECT_FALSE(missing.Flush());
    EXPECT_FALSE(missing.Close());

    // A device that is always full: the failure shows once the bytes reach it.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    CvxFileOutputStream full("/dev/full");
    ASSERT_FALSE(full.Fail()) << full.strError();
    full.Write(std::string(10, 'a'));
    EXPECT_FALSE(full.Close());
    EXPECT_FALSE(full.strError().empty());

    CvxFileOutputStream fullGzip("/dev/full", CvxFileOutputStream::evxGzip);
    // Noise keeps the compressed output large, so bytes may reach the device during Write already.
    // Wherever the failure occurs, Close has to return it.
    fullGzip.Write(NoiseBytes(300000, 3));
    EXPECT_FALSE(fullGzip.Close());
}

TEST(OutputStream, MemoryCollectsEverything)
{
    CvxMemoryOutputStream out;
    std::string strExpected;
    for (int i = 0; i < 10000; ++i)
    {
        // The letters repeat every 26 bytes, so a byte lost or doubled where the storage grows
        // shifts all that follows and the comparison fails.
        out.Put(static_cast<char>('a' + i % 26));
        strExpected.push_back(static_cast<char>('a' + i % 26));
    }
    out.Write("tail");
    strExpected += "tail";
    EXPECT_EQ(out.Position(), static_cast<int64_t>(strExpected.size()));
    // Data is complete without a Flush or Close before it.
    EXPECT_EQ(out.Data(), strExpected);
}

} // namespace
