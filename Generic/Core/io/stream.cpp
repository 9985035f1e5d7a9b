// Byte streams for readers and writers: buffered input from a file (gzip-compressed or plain, read alike) or
// a memory block, and buffered output to a file (plain or gzip-compressed) or to memory.
#include "Core/io/stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace Quillomere
{

namespace
{

// Pieces of this size are a good match for zlib's own buffers and keep refills rare.
constexpr size_t kPieceBytes = 64 * 1024;
// zlib counts in unsigned int; one call never asks for more than this.
constexpr size_t kMaxCall = 1u << 30;

std::string SystemError(int iError)
{
    return std::error_code(iError, std::generic_category()).message();
}

// zlib's account of its last failure: the kind and the reason in its own (or the system's) words.
EvxStreamFailure GzipError(gzFile_s* pFile, EvxStreamFailure eSystem, std::string& strReason)
{
    int iCode = Z_OK;
    const char* pszText = gzerror(pFile, &iCode);
    if (iCode == Z_ERRNO)
    {
        strReason = SystemError(errno);
        return eSystem;
    }
    if (iCode == Z_MEM_ERROR)
    {
        strReason = "out of memory";
        return eSystem;
    }
    strReason =
        pszText != nullptr && *pszText != 0 ? std::string(pszText) : std::string("compressed data error");
    // zlib puts the name it was opened with in front, "<fd:3>: " for a descriptor: the stream names the file.
    const size_t iName = strReason.find(">: ");
    if (strReason.compare(0, 4, "<fd:") == 0 && iName != std::string::npos)
        strReason.erase(0, iName + 3);
    // Z_BUF_ERROR is zlib's "unexpected end of file": the compressed data stops before its end.
    return iCode == Z_BUF_ERROR ? evxStreamCutShort : iCode == Z_DATA_ERROR ? evxStreamDamaged : eSystem;
}

// The sentence of a failure: what was done to which file, and why. A stream without a name passes the
// reason on as it is (it is usually another stream's sentence).
std::string FailureText(EvxStreamFailure eFailure, const std::string& strName, const std::string& strReason,
                        bool fWriting)
{
    if (eFailure == evxStreamTooLarge)
        return (strName.empty() ? "The data" : "File '" + strName + "'") + " is " + strReason;
    if (strName.empty())
        return strReason;
    const std::string strFile = "file '" + strName + "'";
    switch (eFailure)
    {
    case evxStreamCannotOpen:
        return "Cannot open " + strFile + (fWriting ? " for writing: " : " for reading: ") + strReason;
    case evxStreamReadFailed:
        return "Cannot read " + strFile + ": " + strReason;
    case evxStreamWriteFailed:
        return "Cannot write " + strFile + ": " + strReason;
    case evxStreamDamaged:
        return "Damaged compressed " + strFile + ": " + strReason;
    case evxStreamCutShort:
        return "Compressed " + strFile + " is cut short: " + strReason;
    default:
        return strReason;
    }
}

// Whether the file starts with gzip's two magic bytes, as zlib tells gzip data from a file it passes through
// unchanged. The file's offset stays where it was. A file that cannot be read here counts as gzip: zlib then
// reads it and reports its failure as it always does.
bool BeginsAsGzip(int fd)
{
    uint8_t abMagic[2];
    ssize_t cGot;
    do
    {
        cGot = ::pread(fd, abMagic, sizeof abMagic, 0);
    } while (cGot < 0 && errno == EINTR);
    if (cGot < 0)
        return true;
    return cGot == 2 && abMagic[0] == 0x1F && abMagic[1] == 0x8B;
}

// open() that retries when a signal interrupts it.
int OpenFile(const std::string& strFileName, int iFlags, mode_t mode = 0)
{
    int fd;
    do
    {
        fd = ::open(strFileName.c_str(), iFlags | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

// -----------------------------------------------------------------------------------------------------------
// CvxInputStream

void CvxInputStream::SetWindow(const uint8_t* pBegin, const uint8_t* pEnd) noexcept
{
    m_pBegin = pBegin;
    m_pNext = pBegin;
    m_pEnd = pEnd;
}

void CvxInputStream::AllocateBuffer(size_t cBytes)
{
    // Not cleared: only bytes the source delivered are ever read, and untouched pages of a large buffer
    // then cost nothing.
    m_pBuffer = std::make_unique_for_overwrite<uint8_t[]>(cBytes);
    m_cBuffer = cBytes;
}

size_t CvxInputStream::Underflow(uint8_t*, size_t)
{
    return 0;
}

void CvxInputStream::SetFailure(EvxStreamFailure eFailure, std::string strReason)
{
    m_fFail = true;
    if (m_eFailure != evxStreamOK)
        return;
    m_eFailure = eFailure;
    m_strError = FailureText(eFailure, m_strName, strReason, false);
    m_strReason = std::move(strReason);
}

void CvxInputStream::SetBad(EvxStreamFailure eFailure, std::string strReason)
{
    m_fBad = true;
    SetFailure(eFailure, std::move(strReason));
}

void CvxInputStream::SetOpenFailure(std::string strReason)
{
    m_fEof = true;
    SetFailure(evxStreamCannotOpen, std::move(strReason));
}

void CvxInputStream::SetByteLimit(int64_t cMaxBytes) noexcept
{
    m_cLimit = cMaxBytes < 0 ? -1 : std::max(cMaxBytes, Position());
    if (m_pClipped != nullptr)
    {
        // A window cut by an earlier limit is whole again before the new one cuts it.
        m_pEnd = m_pClipped;
        m_pClipped = nullptr;
    }
    ClipWindow();
}

size_t CvxInputStream::Allowance() const noexcept
{
    if (m_cLimit < 0)
        return SIZE_MAX;
    const int64_t iEnd = m_iBase + (m_pEnd - m_pBegin);
    return iEnd < m_cLimit ? static_cast<size_t>(m_cLimit - iEnd) : 0;
}

void CvxInputStream::ClipWindow() noexcept
{
    if (m_cLimit < 0 || m_iBase + (m_pEnd - m_pBegin) <= m_cLimit)
        return;
    m_pClipped = m_pEnd;
    m_pEnd = m_pBegin + (m_cLimit - m_iBase);
}

bool CvxInputStream::RefuseBeyondLimit()
{
    bool fMore = m_pClipped != nullptr;
    if (!fMore && !m_fEof && !m_fBad && m_cBuffer != 0)
    {
        // One byte more tells a source that ends exactly at the limit from one that goes on.
        uint8_t uProbe = 0;
        fMore = Underflow(&uProbe, 1) > 0;
    }
    m_pClipped = nullptr;
    m_fEof = true;
    if (fMore)
        SetBad(evxStreamTooLarge, "larger than the limit of " + std::to_string(m_cLimit) + " bytes");
    return false;
}

bool CvxInputStream::Refill()
{
    m_iBase += m_pEnd - m_pBegin;
    SetWindow(m_pBuffer.get(), m_pBuffer.get());
    if (m_fEof || m_fBad || m_cBuffer == 0)
    {
        if (m_pClipped != nullptr)
            return RefuseBeyondLimit();
        m_fEof = true;
        return false;
    }
    const size_t cAllowed = std::min(m_cBuffer, Allowance());
    if (cAllowed == 0)
        return RefuseBeyondLimit();
    const size_t cGot = Underflow(m_pBuffer.get(), cAllowed);
    if (cGot == 0 || m_fBad)
    {
        m_fEof = true;
        return false;
    }
    m_pEnd = m_pBegin + std::min(cGot, cAllowed);
    return true;
}

int CvxInputStream::GetSlow()
{
    if (!Refill())
    {
        m_fFail = true;
        return kEnd;
    }
    return *m_pNext++;
}

int CvxInputStream::PeekSlow()
{
    return Refill() ? *m_pNext : kEnd;
}

size_t CvxInputStream::Read(void* pBuffer, size_t cBytes)
{
    uint8_t* pOut = static_cast<uint8_t*>(pBuffer);
    size_t cDone = 0;
    while (cDone < cBytes)
    {
        if (m_pNext < m_pEnd)
        {
            const size_t cCopy = std::min(cBytes - cDone, static_cast<size_t>(m_pEnd - m_pNext));
            std::memcpy(pOut + cDone, m_pNext, cCopy);
            m_pNext += cCopy;
            cDone += cCopy;
            continue;
        }
        const size_t cLeft = std::min(cBytes - cDone, Allowance());
        if (cLeft >= m_cBuffer && m_cBuffer != 0 && !m_fEof && !m_fBad)
        {
            // A large request goes straight into the caller's memory instead of through the buffer.
            m_iBase += m_pEnd - m_pBegin;
            SetWindow(m_pBuffer.get(), m_pBuffer.get());
            const size_t cGot = Underflow(pOut + cDone, std::min(cLeft, kMaxCall));
            if (cGot == 0 || m_fBad)
            {
                m_fEof = true;
                break;
            }
            m_iBase += static_cast<int64_t>(cGot);
            cDone += cGot;
            continue;
        }
        if (!Refill())
            break;
    }
    if (cDone < cBytes)
        m_fFail = true;
    return cDone;
}

// -----------------------------------------------------------------------------------------------------------
// CvxFileInputStream

CvxFileInputStream::CvxFileInputStream(const std::string& strFileName)
{
    if (strFileName.empty() || strFileName.find('\0') != std::string::npos)
    {
        SetOpenFailure("no file name");
        return;
    }
    SetName(strFileName);
    // Before the file is opened: a constructor that throws runs no destructor to close it.
    AllocateBuffer(kPieceBytes);
    const int fd = OpenFile(strFileName, O_RDONLY);
    if (fd < 0)
    {
        SetOpenFailure(SystemError(errno));
        return;
    }
    struct stat info;
    const bool fStat = fstat(fd, &info) == 0;
    if (!fStat || S_ISDIR(info.st_mode))
    {
        const int iError = fStat ? EISDIR : errno;
        ::close(fd);
        SetOpenFailure(SystemError(iError));
        return;
    }
    if (S_ISREG(info.st_mode))
    {
        m_cFileBytes = static_cast<int64_t>(info.st_size);
        if (!BeginsAsGzip(fd))
        {
            m_fdPlain = fd;
            return;
        }
    }
    m_pFile = gzdopen(fd, "rb");
    if (m_pFile == nullptr)
    {
        ::close(fd);
        SetOpenFailure("cannot read the file through zlib");
        return;
    }
    // zlib's own input buffer; it is allocated at the first read, so this must come first.
    gzbuffer(m_pFile, static_cast<unsigned>(kPieceBytes));
}

CvxFileInputStream::~CvxFileInputStream()
{
    if (m_pFile != nullptr)
        gzclose_r(m_pFile);
    if (m_fdPlain >= 0)
        ::close(m_fdPlain);
}

int64_t CvxFileInputStream::SourcePosition() const
{
    if (m_fdPlain >= 0)
        return m_cPlainTaken;
    if (m_pFile == nullptr)
        return 0;
    const z_off_t iOffset = gzoffset(m_pFile);
    return iOffset >= 0 ? static_cast<int64_t>(iOffset) : Position();
}

size_t CvxFileInputStream::Underflow(uint8_t* pBuffer, size_t cCapacity)
{
    if (m_fdPlain >= 0)
    {
        ssize_t cGot;
        do
        {
            cGot = ::read(m_fdPlain, pBuffer, std::min(cCapacity, kMaxCall));
        } while (cGot < 0 && errno == EINTR);
        if (cGot > 0)
        {
            m_cPlainTaken += cGot;
            return static_cast<size_t>(cGot);
        }
        if (cGot < 0)
            SetBad(evxStreamReadFailed, SystemError(errno));
        return 0;
    }
    if (m_pFile == nullptr)
        return 0;
    const int cGot = gzread(m_pFile, pBuffer, static_cast<unsigned>(std::min(cCapacity, kMaxCall)));
    if (cGot > 0)
        return static_cast<size_t>(cGot);
    // zlib ends a truncated compressed file as if it had ended normally, and keeps the reason.
    int iCode = Z_OK;
    gzerror(m_pFile, &iCode);
    if (cGot < 0 || iCode != Z_OK)
    {
        std::string strReason;
        const EvxStreamFailure eFailure = GzipError(m_pFile, evxStreamReadFailed, strReason);
        SetBad(eFailure, std::move(strReason));
    }
    return 0;
}

// -----------------------------------------------------------------------------------------------------------
// CvxMemoryInputStream

CvxMemoryInputStream::CvxMemoryInputStream(const void* pData, size_t cBytes)
    : m_cSourceBytes(pData != nullptr ? static_cast<int64_t>(cBytes) : 0)
{
    const uint8_t* pBegin = static_cast<const uint8_t*>(pData);
    SetWindow(pBegin, pBegin == nullptr ? pBegin : pBegin + cBytes);
}

CvxMemoryInputStream::CvxMemoryInputStream(std::vector<uint8_t> data)
    : m_data(std::move(data)), m_cSourceBytes(static_cast<int64_t>(m_data.size()))
{
    SetWindow(m_data.data(), m_data.data() + m_data.size());
}

// -----------------------------------------------------------------------------------------------------------
// CvxOutputStream

CvxOutputStream::CvxOutputStream(size_t cBuffer)
    : m_pBuffer(std::make_unique_for_overwrite<uint8_t[]>(cBuffer)), m_pNext(m_pBuffer.get()),
      m_pEnd(m_pBuffer.get() + cBuffer)
{
}

void CvxOutputStream::SetFail(EvxStreamFailure eFailure, std::string strReason)
{
    if (!m_fFail)
    {
        m_eFailure = eFailure;
        m_strError = FailureText(eFailure, m_strName, strReason, true);
        m_strReason = std::move(strReason);
    }
    m_fFail = true;
}

bool CvxOutputStream::Flush()
{
    const size_t cBuffered = static_cast<size_t>(m_pNext - m_pBuffer.get());
    m_pNext = m_pBuffer.get();
    m_iBase += static_cast<int64_t>(cBuffered);
    if (cBuffered > 0 && !m_fFail)
        Drain(m_pBuffer.get(), cBuffered);
    return !m_fFail;
}

void CvxOutputStream::PutSlow(uint8_t c)
{
    Flush();
    *m_pNext++ = c;
}

void CvxOutputStream::Write(const void* pData, size_t cBytes)
{
    const uint8_t* pIn = static_cast<const uint8_t*>(pData);
    const size_t cRoom = static_cast<size_t>(m_pEnd - m_pNext);
    if (cBytes <= cRoom)
    {
        if (cBytes > 0)
            std::memcpy(m_pNext, pIn, cBytes);
        m_pNext += cBytes;
        return;
    }
    Flush();
    if (cBytes < static_cast<size_t>(m_pEnd - m_pNext))
    {
        std::memcpy(m_pNext, pIn, cBytes);
        m_pNext += cBytes;
        return;
    }
    m_iBase += static_cast<int64_t>(cBytes);
    if (!m_fFail)
        Drain(pIn, cBytes);
}

// -----------------------------------------------------------------------------------------------------------
// CvxFileOutputStream

CvxFileOutputStream::CvxFileOutputStream(const std::string& strFileName, EvxCompression eCompression)
    : CvxOutputStream(kPieceBytes)
{
    if (strFileName.empty() || strFileName.find('\0') != std::string::npos)
    {
        SetFail(evxStreamCannotOpen, "no file name");
        return;
    }
    SetName(strFileName);
    m_fd = OpenFile(strFileName, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (m_fd < 0)
    {
        SetFail(evxStreamCannotOpen, SystemError(errno));
        return;
    }
    if (eCompression == evxGzip)
    {
        m_pFile = gzdopen(m_fd, "wb");
        if (m_pFile == nullptr)
        {
            ::close(m_fd);
            m_fd = -1;
            SetFail(evxStreamCannotOpen, "zlib cannot write it");
        }
    }
}

CvxFileOutputStream::~CvxFileOutputStream()
{
    Close();
}

bool CvxFileOutputStream::Drain(const uint8_t* pData, size_t cBytes)
{
    if (m_pFile != nullptr)
    {
        while (cBytes > 0)
        {
            const size_t cPiece = std::min(cBytes, kMaxCall);
            if (gzwrite(m_pFile, pData, static_cast<unsigned>(cPiece)) != static_cast<int>(cPiece))
            {
                std::string strReason;
                GzipError(m_pFile, evxStreamWriteFailed, strReason);
                SetFail(std::move(strReason));
                return false;
            }
            pData += cPiece;
            cBytes -= cPiece;
        }
        return true;
    }
    if (m_fd < 0)
    {
        SetFail("the file is closed");
        return false;
    }
    while (cBytes > 0)
    {
        const ssize_t cWritten = ::write(m_fd, pData, std::min(cBytes, kMaxCall));
        if (cWritten < 0)
        {
            if (errno == EINTR)
                continue;
            SetFail(SystemError(errno));
            return false;
        }
        pData += cWritten;
        cBytes -= static_cast<size_t>(cWritten);
    }
    return true;
}

bool CvxFileOutputStream::Close()
{
    if (m_fd < 0 && m_pFile == nullptr)
        return !Fail();
    Flush();
    if (m_pFile != nullptr)
    {
        // gzclose closes the descriptor too.
        const int iResult = gzclose_w(m_pFile);
        m_pFile = nullptr;
        m_fd = -1;
        if (iResult != Z_OK)
            SetFail(iResult == Z_ERRNO ? SystemError(errno) : std::string("compressed write error"));
    }
    else
    {
        const int iResult = ::close(m_fd);
        m_fd = -1;
        if (iResult != 0 && errno != EINTR)
            SetFail(SystemError(errno));
    }
    return !Fail();
}

// -----------------------------------------------------------------------------------------------------------
// CvxMemoryOutputStream

CvxMemoryOutputStream::CvxMemoryOutputStream() : CvxOutputStream(4096) {}

const std::string& CvxMemoryOutputStream::Data()
{
    Flush();
    return m_data;
}

bool CvxMemoryOutputStream::Drain(const uint8_t* pData, size_t cBytes)
{
    m_data.append(reinterpret_cast<const char*>(pData), cBytes);
    return true;
}

} // namespace Quillomere
