// The host's answer to "POI/BootStrap/Container/GetFile": which local file a URL names, and the handler.
#pragma once

#include "Core/attribute.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillomere
{

class CvxURL;

// The local file a URL can be read from in place: a plain path (absolute, or relative to the current folder),
// or a file: URL ("file:///p", "file://localhost/p", "file:/p") with its %XX escapes decoded and its query
// and fragment dropped. Empty for other schemes, other hosts, a Windows drive and a malformed or NUL escape.
std::string LocalPathForURL(std::string_view strURL);

// Whether the path names a regular file that can be opened for reading.
bool IsReadableFile(const std::string& strPath);

// The handler of "POI/BootStrap/Container/GetFile": the one place where the host fetches files for the core.
EvxFunctor AnswerGetFile(CvxURL*& pURL, int32_t& iTime);

} // namespace Quillomere
