// The byte layout of the link add-in's service records, written by the player and read by the add-in.
#include "LinkHook/linkservice.h"

#include "Engine/bytes.h"

#include <cstring>

namespace Quillomere
{

void CvxLinkRecord::Field(uint32_t iField, uint32_t u)
{
    if (4 * size_t(iField) + 4 <= m_ab.size())
        StoreU32(m_ab.data() + 4 * size_t(iField), u);
}

void CvxLinkRecord::Text(uint32_t iField, std::string_view str)
{
    const uint32_t off = Size();
    m_ab.insert(m_ab.end(), str.begin(), str.end());
    m_ab.push_back(0);
    Field(iField, off);
}

uint32_t CvxLinkRecord::Buffer(uint32_t iField, uint32_t cb, const uint8_t* pbData)
{
    const uint32_t off = Size();
    if (pbData != nullptr)
        m_ab.insert(m_ab.end(), pbData, pbData + cb);
    else
        m_ab.resize(m_ab.size() + cb, 0);
    Field(iField, off);
    return off;
}

CvxLinkRecord CvxLinkRecord::Putc(uint8_t uChar, uint32_t hStream)
{
    CvxLinkRecord r;
    r.m_ab.resize(5);
    r.m_ab[0] = uChar;
    StoreU32(r.m_ab.data() + 1, hStream);
    return r;
}

CvxLinkRecord CvxLinkRecord::Handle(uint32_t hStream)
{
    CvxLinkRecord r(1);
    r.Field(0, hStream);
    return r;
}

std::optional<uint32_t> CvxLinkRecordReader::Field(uint32_t iField) const
{
    if (4 * uint64_t(iField) + 4 > m_cb)
        return std::nullopt;
    return LoadU32(m_pb + 4 * size_t(iField));
}

std::optional<std::string> CvxLinkRecordReader::Text(uint32_t iField) const
{
    const std::optional<uint32_t> off = Field(iField);
    if (!off || *off >= m_cb)
        return std::nullopt;
    const void* pEnd = std::memchr(m_pb + *off, 0, m_cb - *off);
    if (pEnd == nullptr)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(m_pb + *off),
                       size_t(static_cast<const uint8_t*>(pEnd) - (m_pb + *off)));
}

std::optional<std::span<uint8_t>> CvxLinkRecordReader::Bytes(uint32_t iField, uint64_t cb) const
{
    const std::optional<uint32_t> off = Field(iField);
    if (!off || *off > m_cb || cb > uint64_t(m_cb - *off))
        return std::nullopt;
    return std::span<uint8_t>(m_pb + *off, size_t(cb));
}

std::optional<std::pair<uint8_t, uint32_t>> CvxLinkRecordReader::Putc() const
{
    if (m_cb < 5)
        return std::nullopt;
    return std::pair<uint8_t, uint32_t>{m_pb[0], LoadU32(m_pb + 1)};
}

} // namespace Quillomere
