// The host's answer to "POI/BootStrap/Container/GetFile", whether a local file can be read, and the wait for
// a world's background loads.
#pragma once

#include "Core/model/attribute.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

class CvxURL;
class CvxWorld;

// Why the path cannot be read as a file, in the system's words ("No such file or directory", "Is a
// directory", "Permission denied", or "not a regular file" for a FIFO or a device); empty when it names a
// regular file that this process may read.
std::string ReadableFileProblem(const std::string& strPath);

// The handler of "POI/BootStrap/Container/GetFile": the one place where the host fetches files for the core.
// http and https URLs are downloaded into the private cache (FetchHTTP); a local path or file: URL names
// its file in place, made absolute, unless the URL's base is remote (a world that came from the web may not
// read local files); any other scheme is refused (code 9). A failure leaves the URL's error code set and the
// reason on the diagnostic stream; the handler never throws for a failed transfer.
EvxFunctor AnswerGetFile(CvxURL*& pURL, int32_t& iTime);

// Waits until every background load registered with the world has ended: each CvxWorld::RegisterModifier
// is matched by one count of the world's semaphore when its load ends (or fails, or is cancelled). The counts
// are taken, so one caller waits once for a world (a host before it writes a world it has read).
void WaitForWorldLoads(CvxWorld& world);

} // namespace Quillomere
