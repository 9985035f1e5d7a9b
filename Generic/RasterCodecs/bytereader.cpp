// Bounded reading of bytes: the reader's checked reads and whole-file reading.
#include "RasterCodecs/bytereader.h"

#include <cstdio>
#include <memory>
#include <new>

#include <sys/stat.h>

namespace Quillomere
{

// Each read compares the request with what is left before moving m_iPos, so a failed one leaves
// the position alone and m_iPos never passes the end. U16LE and U32LE go through Take, whose
// pointers lead into the caller's block and last only as long as it does. ReadFileBytes works
// apart from the reader and leaves its vector empty on each failure it returns.
bool CvxByteReader::U8(uint8_t& v) noexcept
{
    if (m_iPos >= m_data.size())
        return false;
    v = m_data[m_iPos++];
    return true;
}

bool CvxByteReader::U16LE(uint16_t& v) noexcept
{
    const uint8_t* p = Take(2);
    if (p == nullptr)
        return false;
    v = GetU16LE(p);
    return true;
}

bool CvxByteReader::U32LE(uint32_t& v) noexcept
{
    const uint8_t* p = Take(4);
    if (p == nullptr)
        return false;
    v = GetU32LE(p);
    return true;
}

const uint8_t* CvxByteReader::Take(size_t n) noexcept
{
    // Comparing n with the remainder, not m_iPos + n with the size, keeps a huge n from wrapping
    // round.
    if (n > Remaining())
        return nullptr;
    const uint8_t* p = m_data.data() + m_iPos;
    m_iPos += n;
    return p;
}

const uint8_t* CvxByteReader::TakeUpTo(size_t& n) noexcept
{
    // With 3 bytes left, n = 10 becomes 3; at the end n becomes 0 and the pointer must not be
    // read.
    if (n > Remaining())
        n = Remaining();
    const uint8_t* p = m_data.data() + m_iPos;
    m_iPos += n;
    return p;
}

bool CvxByteReader::Skip(size_t n) noexcept
{
    if (n > Remaining())
        return false;
    m_iPos += n;
    return true;
}

bool CvxByteReader::Seek(size_t iPos) noexcept
{
    if (iPos > m_data.size())
        return false;
    m_iPos = iPos;
    return true;
}

EvxDecodeResult ReadFileBytes(const char* pszFileName, std::vector<uint8_t>& bytes,
                              const SvxDecodeLimits& limits)
{
    bytes.clear();
    struct FileCloser
    {
        void operator()(std::FILE* p) const noexcept { std::fclose(p); }
    };
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(pszFileName, "rb"));
    if (!file)
        return evxDecodeFileFailed;
    struct stat info;
    // A folder opens but cannot be read as a picture.
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        return evxDecodeFileFailed;
    // Tested before the resize, so an oversized file costs no memory.
    if (info.st_size > limits.cMaxFileBytes)
        return evxDecodeTooLarge;
    try
    {
        bytes.resize(size_t(info.st_size));
        size_t cRead = std::fread(bytes.data(), 1, bytes.size(), file.get());
        if (std::ferror(file.get()))
        {
            bytes.clear();
            return evxDecodeFileFailed;
        }
        // A file that shrank while it was read keeps what was there; one that grew is read to the limit.
        bytes.resize(cRead);
        // A short first read already met the end. A file reporting size 0 still gets here (0 ==
        // 0), so any bytes it yields are read.
        if (cRead == size_t(info.st_size))
        {
            uint8_t buffer[65536];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
            {
                // Tested before the insert, so bytes never outgrows the limit; exactly the limit
                // is accepted.
                if (int64_t(bytes.size() + n) > limits.cMaxFileBytes)
                {
                    bytes.clear();
                    return evxDecodeTooLarge;
                }
                bytes.insert(bytes.end(), buffer, buffer + n);
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        bytes.clear();
        return evxDecodeConversionFailed;
    }
    return evxDecodeOK;
}

} // namespace Quillomere
