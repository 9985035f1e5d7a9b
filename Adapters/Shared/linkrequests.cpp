#include "Shared/linkrequests.h"

#include "Bus/bus.h"
#include "Bus/mapping.h"
#include "Protocol/protocol.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <strings.h>

namespace Quillomere
{

uint32_t SvxTransferRequest::Bytes() const noexcept
{
    const uint64_t cb = uint64_t(cbItem) * uint64_t(cItems);
    return cb > kMaxTransferBytes ? kMaxTransferBytes : static_cast<uint32_t>(cb);
}

SvxTransferRequest ParseTransferRequest(const std::string& strText)
{
    uint32_t a[3] = {0, 0, 0};
    const char* p = strText.c_str();
    for (uint32_t& u : a)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        // Signs are not numbers here: "-1" would read as a huge count.
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            break;
        char* pEnd = nullptr;
        errno = 0;
        const unsigned long long v = std::strtoull(p, &pEnd, 0);
        if (pEnd == p)
            break;
        u = errno == ERANGE || v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
        p = pEnd;
    }
    return {a[0], a[1], a[2]};
}

bool PutReadTransfer(uint32_t hStream, uint32_t cb, const std::function<uint32_t(uint8_t*, uint32_t)>& fill,
                     uint32_t* pcbWritten)
{
    if (pcbWritten != nullptr)
        *pcbWritten = 0;
    const std::string strName = UrlReadMappingName(hStream);
    // Each request gets a mapping of its own size: what an earlier one left is never reused at a size it
    // does not have.
    CvxNamedMapping::Remove(strName);
    CvxNamedMapping mapping;
    if (cb == 0 || !mapping.OpenOrCreate(strName, cb))
        return false;
    const uint32_t cbWritten = fill(mapping.Data(), mapping.Size());
    if (pcbWritten != nullptr)
        *pcbWritten = cbWritten > cb ? cb : cbWritten;
    return true;
}

void RemoveReadTransfer(uint32_t hStream)
{
    CvxNamedMapping::Remove(UrlReadMappingName(hStream));
}

bool TakeWriteTransfer(uint32_t hStream, uint32_t cb,
                       const std::function<void(const uint8_t*, uint32_t)>& use)
{
    CvxNamedMapping mapping;
    // Open checks the object's real size against cb before anything is mapped.
    if (cb == 0 || !mapping.Open(UrlReadMappingName(hStream), cb))
        return false;
    use(mapping.Data(), cb);
    return true;
}

bool AtomText(const IvxAtomTable& atoms, uint16_t atom, size_t cchMax, std::string& str)
{
    str.clear();
    if (atom == 0)
        return true;
    if (!atoms.GetAtomName(atom, str))
        return false;
    if (str.size() > cchMax)
        str.resize(cchMax);
    return true;
}

bool TakeLinkAtoms(IvxAtomTable& atoms, uint32_t lParam, std::string& strUrl, std::string& strTarget)
{
    const auto atomUrl = static_cast<uint16_t>(lParam & 0xFFFF);
    const auto atomTarget = static_cast<uint16_t>(lParam >> 16);
    const bool bRead = atomUrl != 0 && AtomText(atoms, atomUrl, kLinkTextMax, strUrl) &&
                       AtomText(atoms, atomTarget, kLinkTextMax, strTarget);
    if (atomUrl != 0)
        atoms.DeleteAtom(atomUrl);
    if (atomTarget != 0)
        atoms.DeleteAtom(atomTarget);
    return bRead;
}

bool IsNavigableLink(const std::string& strUrl)
{
    if (strUrl.empty())
        return false;
    for (const char c : strUrl)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    // A scheme is letters, digits, '+', '-' and '.' after a first letter, ended by ':' before any '/', '?'
    // or '#'; a colon later on belongs to a relative link's path or query.
    const size_t iColon = strUrl.find(':');
    const size_t iDelimiter = strUrl.find_first_of("/?#");
    if (iColon == std::string::npos || (iDelimiter != std::string::npos && iDelimiter < iColon))
        return true;
    const std::string strScheme = strUrl.substr(0, iColon);
    return strcasecmp(strScheme.c_str(), "http") == 0 || strcasecmp(strScheme.c_str(), "https") == 0;
}

uint32_t NewLinkHandle()
{
    static std::atomic<uint32_t> s_uNext{std::random_device{}()};
    uint32_t u = 0;
    while (u == 0)
        u = s_uNext.fetch_add(1, std::memory_order_relaxed);
    return u;
}

} // namespace Quillomere
