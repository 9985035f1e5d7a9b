// What the I/O functions of the language reach outside the interpreter: the data root that confines every
// path a world's program names, the eight file slots, the shell's URL streams and file-name request, and the
// disk-access notices of the devices. The engine binding fills one in; tests make their own.
#pragma once

#include "Rxl/ddeclient.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quillomere
{

class ShellServices;

// The folders a world's programs may use: the world's folder (where relative paths start) and the player's
// temporary folder. Absolute paths outside them, "..", and links that lead out of them are refused, unless
// the world is trusted.
class RxlDataRoot
{
public:
    // worldFolder: where relative paths start; tempFolder: may be empty.
    void SetFolders(std::string worldFolder, std::string tempFolder);
    void SetTrusted(bool trusted) noexcept { m_trusted = trusted; }
    bool Trusted() const noexcept { return m_trusted; }
    const std::string& WorldFolder() const noexcept { return m_world; }
    // Matches the components of a path against the disk as the engine's resolver does (case aside); none
    // keeps the path as it is.
    std::function<std::string(const std::string&)> match;

    // The host path to use for a path a program named ("\" read as "/"), or nothing when it is refused;
    // the root folders themselves only when rootAllowed.
    std::optional<std::string> Resolve(const std::string& path, bool rootAllowed = false) const;

private:
    std::string m_world;
    std::string m_temp;
    bool m_trusted = false;
};

struct RxlFileSlot
{
    std::FILE* file = nullptr;
    int32_t url = -1; // the shell's URL stream handle, or -1 for a local file
    bool InUse() const noexcept { return file || url >= 0; }
};

// A request to open (0), print (1) or explore (2) a file with the application the desktop associates with it.
struct RxlShellRequest
{
    int32_t operation = 0;
    std::string file; // after the data root
    std::string parameters;
    std::string directory; // after the data root; may be empty
    int32_t show = 1;
};

struct RxlIoContext
{
    static constexpr int kFileSlots = 8;

    RxlIoContext() = default;
    ~RxlIoContext() { CloseFiles(); }
    RxlIoContext(const RxlIoContext&) = delete;
    RxlIoContext& operator=(const RxlIoContext&) = delete;

    // Closes every slot (at world start and when the context goes).
    void CloseFiles();

    static constexpr uint32_t kNameBytes = 1024;

    RxlDataRoot root;
    std::array<RxlFileSlot, kFileSlots> slots{};
    // URL streams; none opens no URL stream.
    ShellServices* shell = nullptr;
    // The engine's file-name request: pattern, default name, prompt, flags; nothing when cancelled.
    std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&,
                                             uint32_t)>
        selectFileName;
    // Run before every disk access: the sound devices' service, then the disk device's begin (true) and end
    // (false) notices.
    std::function<void()> serviceSound;
    std::function<void(bool)> diskAccess;
    // Shell execute: allowed at all (off in plug-in mode unless a setting allows it), the user's answer to
    // the question asked before anything is started (none: nothing is started), and what starts it (none:
    // the desktop's own opener). The starter answers a shell instance value: above 32 done, else the shell's
    // error value.
    bool shellExecuteAllowed = false;
    std::function<bool(const std::string&)> confirm;
    std::function<int32_t(const RxlShellRequest&)> shellExecute;
    // The arena buffer of the last chosen file name (the language's strings live in the arena); freed by
    // its owner with the arena.
    uint32_t nameBuffer = 0;
    // The DDE conversations and hot links, over the null transport until a server's transport is set.
    RxlDdeClient dde;
};

// Brackets one disk access with the devices' notices, the sound devices serviced first.
class RxlDiskAccess
{
public:
    explicit RxlDiskAccess(RxlIoContext& io, bool notify = true) : m_io(io), m_notify(notify)
    {
        if (m_io.serviceSound)
            m_io.serviceSound();
        if (m_notify && m_io.diskAccess)
            m_io.diskAccess(true);
    }
    ~RxlDiskAccess()
    {
        if (m_notify && m_io.diskAccess)
            m_io.diskAccess(false);
    }
    RxlDiskAccess(const RxlDiskAccess&) = delete;
    RxlDiskAccess& operator=(const RxlDiskAccess&) = delete;

private:
    RxlIoContext& m_io;
    bool m_notify;
};

} // namespace Quillomere
