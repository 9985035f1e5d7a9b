// The system's folder for temporary files.
#pragma once

#include <cstdlib>
#include <string>

namespace Quillomere
{

// $TMPDIR when it names a folder by an absolute path, else /tmp: a relative or empty $TMPDIR would put
// private files wherever the process happens to run.
inline std::string SystemTempFolder()
{
    const char* psz = std::getenv("TMPDIR");
    return psz != nullptr && psz[0] == '/' ? std::string(psz) : std::string("/tmp");
}

} // namespace Quillomere
