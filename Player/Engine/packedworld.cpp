// Packed worlds: the reader, the writer and UnpackWorld.
#include "Engine/packedworld.h"

#include "Engine/bytes.h"
#include "Engine/files.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillomere
{

namespace
{

// The output grows in steps as the stream gives bytes, so that a header's large size alone allocates nothing.
constexpr size_t kInflateStep = 256 * 1024;

bool ReadWholeFile(const std::string& strPath, std::vector<uint8_t>& ab)
{
    const int fd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool fOk = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= int64_t{kMaxBlockFile};
    if (fOk)
    {
        ab.resize(size_t(st.st_size));
        size_t cbRead = 0;
        while (cbRead < ab.size())
        {
            const ssize_t n = read(fd, ab.data() + cbRead, ab.size() - cbRead);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            cbRead += size_t(n);
        }
        fOk = cbRead == ab.size();
    }
    close(fd);
    return fOk;
}

// Whether the file begins as a packed world does; most files handed over are plain world blocks, which are
// then not read twice (here and by their load).
bool BeginsPacked(const std::string& strPath)
{
    const int fd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    uint8_t ab[sizeof kPackedMagic];
    size_t cbRead = 0;
    while (cbRead < sizeof ab)
    {
        const ssize_t n = read(fd, ab + cbRead, sizeof ab - cbRead);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        cbRead += size_t(n);
    }
    close(fd);
    return cbRead == sizeof ab && std::memcmp(ab, kPackedMagic, sizeof ab) == 0;
}

bool WriteAll(int fd, const std::vector<uint8_t>& ab)
{
    size_t cbDone = 0;
    while (cbDone < ab.size())
    {
        const ssize_t n = write(fd, ab.data() + cbDone, ab.size() - cbDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        cbDone += size_t(n);
    }
    return true;
}

} // namespace

int32_t UnpackWorldBytes(const uint8_t* pb, size_t cb, std::vector<uint8_t>& abOut, std::string& strError)
{
    abOut.clear();
    if (cb < sizeof kPackedMagic || std::memcmp(pb, kPackedMagic, sizeof kPackedMagic) != 0)
        return kWorldNotPacked;
    auto corrupt = [&](const char* pszWhat)
    {
        abOut.clear();
        strError = std::string("packed world is damaged: ") + pszWhat;
        return kWorldPackedCorrupt;
    };
    if (cb < kPackedHeaderSize)
        return corrupt("its header is cut short");
    if (LoadU16(pb + 4) != kPackedVersion || LoadU16(pb + 6) != 0)
        return corrupt("unknown version or flags");
    const uint32_t cbUnpacked = LoadU32(pb + 8);
    const uint32_t uCrc = LoadU32(pb + 12);
    const uint32_t cbPacked = LoadU32(pb + 16);
    if (cbUnpacked > kMaxBlockFile)
        return corrupt("its unpacked size passes the largest block file");
    if (cbPacked != cb - kPackedHeaderSize)
        return corrupt("the deflated size does not match the file");

    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return corrupt("the inflater could not start");
    z.next_in = const_cast<Bytef*>(pb + kPackedHeaderSize);
    z.avail_in = cbPacked;
    int r = Z_OK;
    while (r == Z_OK)
    {
        const size_t cbHave = abOut.size();
        if (cbHave >= cbUnpacked)
        {
            // The stream must end exactly at the size given: one more byte of room shows whether it would go
            // on.
            uint8_t uExtra = 0;
            z.next_out = &uExtra;
            z.avail_out = 1;
            r = inflate(&z, Z_FINISH);
            if (z.avail_out == 0)
                r = Z_DATA_ERROR;
            break;
        }
        abOut.resize(std::min<size_t>(cbUnpacked, cbHave + kInflateStep));
        z.next_out = abOut.data() + cbHave;
        z.avail_out = uInt(abOut.size() - cbHave);
        r = inflate(&z, Z_NO_FLUSH);
        abOut.resize(abOut.size() - z.avail_out);
        // No progress with room to write: the stream ends before its end block.
        if (r == Z_BUF_ERROR)
            break;
    }
    const bool fWhole = r == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!fWhole)
        return corrupt("its deflated stream is broken or ends early");
    if (abOut.size() != cbUnpacked)
        return corrupt("its unpacked size differs from the header's");
    const uLong uActual = crc32(crc32(0, nullptr, 0), abOut.data(), uInt(abOut.size()));
    if (uint32_t(uActual) != uCrc)
        return corrupt("its checksum does not match");
    return kWorldUnpacked;
}

std::vector<uint8_t> PackWorldBytes(const uint8_t* pb, size_t cb)
{
    std::vector<uint8_t> ab(kPackedHeaderSize);
    std::memcpy(ab.data(), kPackedMagic, sizeof kPackedMagic);
    StoreU16(ab.data() + 4, kPackedVersion);
    StoreU16(ab.data() + 6, 0);
    StoreU32(ab.data() + 8, uint32_t(cb));
    StoreU32(ab.data() + 12, uint32_t(crc32(crc32(0, nullptr, 0), pb, uInt(cb))));
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    ab.resize(kPackedHeaderSize + deflateBound(&z, uLong(cb)));
    z.next_in = const_cast<Bytef*>(pb);
    z.avail_in = uInt(cb);
    z.next_out = ab.data() + kPackedHeaderSize;
    z.avail_out = uInt(ab.size() - kPackedHeaderSize);
    deflate(&z, Z_FINISH);
    ab.resize(kPackedHeaderSize + z.total_out);
    deflateEnd(&z);
    StoreU32(ab.data() + 16, uint32_t(ab.size() - kPackedHeaderSize));
    return ab;
}

int32_t UnpackWorld(EngineState& state, std::string& strPath, std::string& strPacked)
{
    std::vector<uint8_t> abFile;
    // A file that cannot be read is no packed world; its load reports the fault.
    if (!BeginsPacked(strPath) || !ReadWholeFile(strPath, abFile))
        return kWorldNotPacked;
    std::vector<uint8_t> abWorld;
    std::string strError;
    const int32_t r = UnpackWorldBytes(abFile.data(), abFile.size(), abWorld, strError);
    if (r == kWorldNotPacked)
        return r;
    if (r == kWorldPackedCorrupt)
    {
        state.strError = strPath + ": " + strError;
        return r;
    }
    // A world that cannot be written out is not the file's fault: the packed file is then used as it is,
    // and its load fails and is reported like any other.
    TemporaryFile temp(state, "unpacked-");
    if (!temp.IsOpen() || !WriteAll(temp.Descriptor(), abWorld))
    {
        state.strError = strPath + ": the unpacked world could not be written";
        return kWorldNotPacked;
    }
    strPacked = strPath;
    strPath = temp.Release();
    return kWorldUnpacked;
}

} // namespace Quillomere
