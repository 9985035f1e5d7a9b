// Named mappings: our stand-in for page-file backed file mappings shared by name between processes. A name
// becomes a POSIX shared-memory object whose name carries the user's id, so two users never meet; it is
// created with mode 0600 and opened with O_NOFOLLOW, and an object that another user owns, that others may
// open, or that is smaller than asked for is refused rather than written.
#pragma once

#include <cstdint>
#include <string>

namespace Quillomere
{

class CvxNamedMapping
{
public:
    CvxNamedMapping() = default;
    ~CvxNamedMapping();
    CvxNamedMapping(CvxNamedMapping&& other) noexcept;
    CvxNamedMapping& operator=(CvxNamedMapping&& other) noexcept;
    CvxNamedMapping(const CvxNamedMapping&) = delete;
    CvxNamedMapping& operator=(const CvxNamedMapping&) = delete;

    // Opens the mapping of that name, creating it with cb zero bytes when it does not exist; an existing
    // one must hold at least cb bytes. false (and errno set) when it cannot be used.
    bool OpenOrCreate(const std::string& strName, uint32_t cb);
    // Opens an existing mapping of at least cb bytes.
    bool Open(const std::string& strName, uint32_t cb);
    // Removes the name (the memory lives on while mapped).
    static bool Remove(const std::string& strName);
    // The object's name in the system: "/" then the user's id, a dot and the name with '/' replaced.
    static std::string SystemName(const std::string& strName);

    uint8_t* Data() const { return m_pb; }
    uint32_t Size() const { return m_cb; }
    // Whether the last OpenOrCreate made the object (and so holds zero bytes nobody has written).
    bool Created() const { return m_bCreated; }
    void Close();

private:
    bool Map(const std::string& strName, uint32_t cb, bool bCreate);
    uint8_t* m_pb = nullptr;
    uint32_t m_cb = 0;
    bool m_bCreated = false;
};

} // namespace Quillomere
