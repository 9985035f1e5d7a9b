// The player's shared behaviour-language block and its private folders: stand-alone the block is the file
// "SHARE.VX" in the player's per-user folder, plug-in mode a named mapping of the adapter's top window; the
// temporary folder is per user too. Both folders are made with mode 0700 and refused when another user owns
// them, when others may enter them, or when they are symbolic links.
#pragma once

#include "Bus/mapping.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

inline constexpr const char* kShareFileName = "SHARE.VX";
// The mapping name the file is known by to other programs of the user.
inline constexpr const char* kShareMappingName = "QUILLOMERE_SHARE";
inline constexpr const char* kPluginShareFormat = "VXWatch:%lx";
inline constexpr uint32_t kShareBlockBytes = 4096;

// Makes (or checks) the folder as a private one of the user: owned by us, mode 0700, no symbolic link. False
// (errno set) when it cannot be used.
bool MakePrivateFolder(const std::string& strFolder);
// The player's per-user folder: "$XDG_RUNTIME_DIR/tembrax", else "$TMPDIR/tembrax-UID" ($TMPDIR defaulting to
// /tmp); made private on the way. Empty when it cannot be used.
std::string PlayerPrivateFolder();
// The process's own temporary folder inside it ("temp-PID"), made private; empty when it cannot be used.
std::string PlayerTempFolder();
// Removes the folder and everything in it (symbolic links are removed, never followed).
void RemoveFolderTree(const std::string& strFolder);

class CvxShareBlock
{
public:
    CvxShareBlock() = default;
    ~CvxShareBlock();
    CvxShareBlock(const CvxShareBlock&) = delete;
    CvxShareBlock& operator=(const CvxShareBlock&) = delete;

    // "SHARE.VX" in the folder, opened for reading and writing (O_NOFOLLOW), or made zero-filled; the
    // folder must be private. False when the block cannot be had.
    bool OpenFile(const std::string& strFolder);
    // The named mapping "VXWatch:%lx" of the adapter's top window.
    bool OpenPlugin(uint64_t uAdapterTop);
    // Writes the block back to its file (a file-backed block only), unmaps it and closes its handles.
    void Close();

    // The 1024 cells, or null without a block.
    uint8_t* Data() const { return m_pb; }
    bool Created() const { return m_bCreated; }

private:
    uint8_t* m_pb = nullptr;
    int m_fd = -1;
    bool m_bCreated = false;
    CvxNamedMapping m_mapping;
};

} // namespace Quillomere
