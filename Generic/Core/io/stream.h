// Byte streams for readers and writers: buffered input from a file (gzip-compressed or plain, read alike) or
// a memory block, and buffered output to a file (plain or gzip-compressed) or to memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct gzFile_s;

namespace Quillomere
{

// Why a stream could not start or stopped short. The stream's error text says it in a sentence that names
// the file and whether it was being read or written; its reason is the system's (or zlib's) own words.
enum EvxStreamFailure : int32_t
{
    evxStreamOK = 0,
    evxStreamCannotOpen = 1, // the file could not be opened (it is missing, a folder, not permitted)
    evxStreamReadFailed = 2, // the system failed a read
    evxStreamWriteFailed = 3,
    evxStreamDamaged = 4,  // compressed data that does not decompress, or whose check value is wrong
    evxStreamCutShort = 5, // compressed data that ends before its end (in its data or its trailer)
    evxStreamTooLarge = 6, // more bytes than the stream's limit
};

// The readers' byte source. Get and Peek are inline and touch only the buffer; a derived stream refills it in
// pieces through Underflow, so a reader pays one virtual call per piece, never per byte.
//
// States: Eof once a Get, Peek or Read met the end; Fail once a Get or Read could not deliver what it was
// asked for (at the end, or because of an error) or the stream could not be opened; Bad after a read error
// (damaged or cut compressed data, a failing device, more bytes than the limit). After an error the stream
// delivers nothing more; Failure says which error it was.
class CvxInputStream
{
public:
    static constexpr int kEnd = -1;

    CvxInputStream(const CvxInputStream&) = delete;
    CvxInputStream& operator=(const CvxInputStream&) = delete;
    virtual ~CvxInputStream() = default;

    // The next byte as 0 .. 255, or kEnd.
    int Get() { return m_pNext < m_pEnd ? *m_pNext++ : GetSlow(); }
    // The next byte without taking it, or kEnd (which sets Eof, not Fail).
    int Peek() { return m_pNext < m_pEnd ? *m_pNext : PeekSlow(); }
    // Copies up to cBytes bytes and returns how many; fewer only at the end or after an error.
    size_t Read(void* pBuffer, size_t cBytes);

    bool Eof() const noexcept { return m_fEof; }
    bool Fail() const noexcept { return m_fFail || m_fBad; }
    bool Bad() const noexcept { return m_fBad; }
    bool Good() const noexcept { return !m_fEof && !m_fFail && !m_fBad; }
    explicit operator bool() const noexcept { return !Fail(); }
    // The bytes taken so far (of the decompressed data, for a compressed file).
    int64_t Position() const noexcept { return m_iBase + (m_pNext - m_pBegin); }
    // The size of the stream's source in bytes (of the file as stored, compressed or not), or -1 when the
    // source does not know it; and how far into the source the stream has read (for a compressed file the
    // compressed bytes taken, read-ahead included). Progress shown against a file uses these two.
    virtual int64_t SourceSize() const { return -1; }
    virtual int64_t SourcePosition() const { return Position(); }
    EvxStreamFailure Failure() const noexcept { return m_eFailure; }
    // Why the stream failed to open or to read, as a sentence that names the file ("Cannot open file 'a.qws'
    // for reading: No such file or directory"); empty otherwise.
    const std::string& strError() const noexcept { return m_strError; }
    // The system's (or zlib's) own words for the failure alone ("No such file or directory"); empty
    // otherwise.
    const std::string& strReason() const noexcept { return m_strReason; }

    // Bounds what the stream delivers (the decompressed bytes of a compressed file): reading past the first
    // cMaxBytes bytes fails with evxStreamTooLarge, so a small compressed file cannot unpack without end. A
    // negative count lifts the bound; a bound below the bytes already taken holds from where the stream is.
    void SetByteLimit(int64_t cMaxBytes) noexcept;
    int64_t ByteLimit() const noexcept { return m_cLimit; }

protected:
    CvxInputStream() = default;

    // The bytes [pBegin, pEnd) are the next ones to be read (a memory stream sets its whole block once).
    void SetWindow(const uint8_t* pBegin, const uint8_t* pEnd) noexcept;
    // Gives the stream a refill buffer of that many bytes.
    void AllocateBuffer(size_t cBytes);
    // Delivers up to cCapacity next bytes into pBuffer and returns how many: 0 at the end, and 0 after
    // SetBad on an error. The base has no source: it returns 0.
    virtual size_t Underflow(uint8_t* pBuffer, size_t cCapacity);
    // The name the error texts give the source; a stream without one is "the data".
    void SetName(std::string strName) { m_strName = std::move(strName); }
    // A read error (not evxStreamCannotOpen) with the reason in the system's words; the first one is kept.
    void SetBad(EvxStreamFailure eFailure, std::string strReason);
    // The stream could not be opened: it is at its end and has failed.
    void SetOpenFailure(std::string strReason);

private:
    int GetSlow();
    int PeekSlow();
    // Replaces the window by the next piece; false at the end or after an error.
    bool Refill();
    // The bytes the limit still lets through after those of the window; SIZE_MAX without a limit.
    size_t Allowance() const noexcept;
    // At the limit: any byte the source still has makes the stream too large; false either way.
    bool RefuseBeyondLimit();
    // Keeps the window inside the limit; the cut-off part counts as bytes the source still has.
    void ClipWindow() noexcept;
    void SetFailure(EvxStreamFailure eFailure, std::string strReason);

    const uint8_t* m_pBegin = nullptr;
    const uint8_t* m_pNext = nullptr;
    const uint8_t* m_pEnd = nullptr;
    // The position of m_pBegin in the stream.
    int64_t m_iBase = 0;
    std::unique_ptr<uint8_t[]> m_pBuffer;
    size_t m_cBuffer = 0;
    int64_t m_cLimit = -1;
    // The end of the window before ClipWindow cut it, or null.
    const uint8_t* m_pClipped = nullptr;
    bool m_fEof = false;
    bool m_fFail = false;
    bool m_fBad = false;
    EvxStreamFailure m_eFailure = evxStreamOK;
    std::string m_strName;
    std::string m_strError;
    std::string m_strReason;
};

// An existing file read as zlib's gzip reading reads it: gzip data (one member or several in a row) is
// decompressed, any other file passes through unchanged (a regular file that does not begin with gzip's
// magic bytes is read directly, as zlib would pass it through). A file that cannot be opened, or a folder,
// gives a stream that has failed from the start. Compressed data whose check value is wrong is damaged;
// compressed data that stops before its member's trailer is complete is cut short (once all data before the
// cut has been delivered).
class CvxFileInputStream : public CvxInputStream
{
public:
    // The name is handed to the system as it is (UTF-8).
    explicit CvxFileInputStream(const std::string& strFileName);
    ~CvxFileInputStream() override;

    int64_t SourceSize() const override { return m_cFileBytes; }
    int64_t SourcePosition() const override;

protected:
    size_t Underflow(uint8_t* pBuffer, size_t cCapacity) override;

private:
    gzFile_s* m_pFile = nullptr;
    // A regular file that does not begin as gzip data is read by the stream itself, without zlib's buffers
    // and copies: its descriptor, and the bytes taken from it so far.
    int m_fdPlain = -1;
    int64_t m_cPlainTaken = 0;
    int64_t m_cFileBytes = -1;
};

// A block of memory, either viewed (the caller keeps it alive and unchanged) or owned by the stream.
class CvxMemoryInputStream : public CvxInputStream
{
public:
    CvxMemoryInputStream(const void* pData, size_t cBytes);
    explicit CvxMemoryInputStream(std::vector<uint8_t> data);

    int64_t SourceSize() const override { return m_cSourceBytes; }

private:
    std::vector<uint8_t> m_data;
    int64_t m_cSourceBytes;
};

// The writers' byte sink, buffered like the input side: Put is inline; the target receives the bytes in
// pieces through Drain. Once a write failed the stream drops everything after it and reports Fail.
class CvxOutputStream
{
public:
    CvxOutputStream(const CvxOutputStream&) = delete;
    CvxOutputStream& operator=(const CvxOutputStream&) = delete;
    virtual ~CvxOutputStream() = default;

    void Put(char c)
    {
        if (m_pNext < m_pEnd)
            *m_pNext++ = static_cast<uint8_t>(c);
        else
            PutSlow(static_cast<uint8_t>(c));
    }
    void Write(const void* pData, size_t cBytes);
    void Write(std::string_view text) { Write(text.data(), text.size()); }
    // Hands what is buffered to the target; false once the stream has failed.
    bool Flush();

    bool Fail() const noexcept { return m_fFail; }
    explicit operator bool() const noexcept { return !m_fFail; }
    // The bytes written so far (before compression).
    int64_t Position() const noexcept { return m_iBase + (m_pNext - m_pBuffer.get()); }
    // evxStreamCannotOpen or evxStreamWriteFailed once the stream failed.
    EvxStreamFailure Failure() const noexcept { return m_eFailure; }
    // Why the stream failed, as a sentence that names the file ("Cannot open file 'a.qws' for writing:
    // Permission denied"); empty otherwise.
    const std::string& strError() const noexcept { return m_strError; }
    // The reason alone, in the system's words ("Permission denied").
    const std::string& strReason() const noexcept { return m_strReason; }

protected:
    explicit CvxOutputStream(size_t cBuffer);

    // Writes all cBytes bytes to the target, or calls SetFail and returns false.
    virtual bool Drain(const uint8_t* pData, size_t cBytes) = 0;
    // The name the error texts give the target; a stream without one is "the data".
    void SetName(std::string strName) { m_strName = std::move(strName); }
    // A failed write, with the reason in the system's words; the first failure is kept.
    void SetFail(std::string strReason) { SetFail(evxStreamWriteFailed, std::move(strReason)); }
    void SetFail(EvxStreamFailure eFailure, std::string strReason);

private:
    void PutSlow(uint8_t c);

    std::unique_ptr<uint8_t[]> m_pBuffer;
    uint8_t* m_pNext;
    uint8_t* m_pEnd;
    // The bytes drained before the buffer's start.
    int64_t m_iBase = 0;
    bool m_fFail = false;
    EvxStreamFailure m_eFailure = evxStreamOK;
    std::string m_strName;
    std::string m_strError;
    std::string m_strReason;
};

// A file created or truncated for writing, plain or gzip-compressed. The destructor closes it; Close reports
// whether everything reached the file.
class CvxFileOutputStream : public CvxOutputStream
{
public:
    enum EvxCompression : int32_t
    {
        evxPlain = 0,
        evxGzip = 1,
    };

    explicit CvxFileOutputStream(const std::string& strFileName, EvxCompression eCompression = evxPlain);
    ~CvxFileOutputStream() override;

    // Flushes and closes; false when anything failed. Writes after it fail.
    bool Close();

protected:
    bool Drain(const uint8_t* pData, size_t cBytes) override;

private:
    int m_fd = -1;
    gzFile_s* m_pFile = nullptr;
};

// Collects what is written in memory.
class CvxMemoryOutputStream : public CvxOutputStream
{
public:
    CvxMemoryOutputStream();

    // Everything written so far.
    const std::string& Data();

protected:
    bool Drain(const uint8_t* pData, size_t cBytes) override;

private:
    std::string m_data;
};

} // namespace Quillomere
