// The data root of world programs and the file slots' closing.
#include "Engine/shellservices.h"
#include "Rxl/iocontext.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Quillomere
{

namespace fs = std::filesystem;

namespace
{

// The path with every link of the part that exists followed, and "." removed; empty when it cannot be
// made.
fs::path Real(const fs::path& p)
{
    std::error_code ec;
    fs::path r = fs::weakly_canonical(p, ec);
    return ec ? fs::path() : r;
}

bool Inside(const fs::path& path, const fs::path& root)
{
    if (root.empty() || path.empty())
        return false;
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p)
    {
        if (r->empty()) // the trailing separator of a folder path
            continue;
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

bool IsAbsolute(const std::string& path)
{
    return (!path.empty() && path[0] == '/') ||
           (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])));
}

} // namespace

void RxlDataRoot::SetFolders(std::string worldFolder, std::string tempFolder)
{
    m_world = std::move(worldFolder);
    m_temp = std::move(tempFolder);
}

std::optional<std::string> RxlDataRoot::Resolve(const std::string& named, bool rootAllowed) const
{
    std::string path = named;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty())
        return std::nullopt;
    if (!m_trusted)
        for (const fs::path& part : fs::path(path))
            if (part == "..")
                return std::nullopt;
    if (!IsAbsolute(path) && !m_world.empty())
        path = m_world + "/" + path;
    if (match)
        path = match(path);
    if (m_trusted)
        return path;
    // Inside a root after every link is followed.
    const fs::path real = Real(path);
    for (const std::string* root : {&m_world, &m_temp})
        if (!root->empty())
            if (const fs::path top = Real(*root); Inside(real, top) && (rootAllowed || real != top))
                return real.string();
    return std::nullopt;
}

void RxlIoContext::CloseFiles()
{
    for (RxlFileSlot& slot : slots)
    {
        if (slot.file)
            std::fclose(slot.file);
        else if (slot.url >= 0 && shell)
            shell->UrlStreamClose(slot.url);
        slot = RxlFileSlot{};
    }
}

} // namespace Quillomere
