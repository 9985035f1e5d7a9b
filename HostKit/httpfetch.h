// The host's http and https fetching: one bounded transfer over libcurl into a new file of the private
// download cache, with progress reported to the URL and on "POI/BootStrap/Progress".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillomere
{

class CvxURL;

// The bounds of one transfer. Every transfer has all of them: no server can make the host wait or write
// without end.
struct SvxHTTPLimits
{
    // The most bytes a download may deliver (after any content decoding).
    int64_t cMaxBytes = int64_t(512) << 20;
    // Time to establish the connection, and for the whole transfer.
    int32_t iConnectTimeoutMs = 15000;
    int32_t iTotalTimeoutMs = 600000;
    // A transfer slower than cLowSpeedBytes per second for iLowSpeedSeconds seconds is abandoned.
    int32_t cLowSpeedBytes = 1;
    int32_t iLowSpeedSeconds = 30;
    // Redirects followed (to http and https only).
    int32_t cMaxRedirects = 5;
};

// What one transfer came to. On success the file exists and holds the body; on failure no file is left.
struct SvxHTTPResult
{
    // An EvxAsyncFileError code: 0 on success.
    int32_t iError = 0;
    // The final HTTP status (0 when none was received).
    int32_t iStatus = 0;
    int64_t cBytes = 0;
    // The local copy (UTF-8), empty on failure.
    std::string strFile;
    // One line saying why the transfer failed; empty on success.
    std::string strReason;
};

// Whether the text begins with the scheme http: or https: (in any case).
bool IsHTTPURL(std::string_view strURL);

// The text as a transfer sends it: the fragment dropped, and bytes that a request line cannot carry
// (controls, space, non-ASCII and the few characters that are never literal in a URL) percent-encoded. An
// existing %XX stays as it is.
std::string RequestURL(std::string_view strURL);

// Fetches the URL's absolute form (http or https, nothing else) into a new cache file named with the URL's
// extension. Each piece that arrives is passed to the URL's OnDataReady, and the percentage read, when the
// size is known, is raised on "POI/BootStrap/Progress". A transfer whose URL is asked to give up
// (CvxURL::CancelFetch) ends within about a second. Does not touch the URL's cache file or error code: the
// caller stores the result.
SvxHTTPResult FetchHTTP(CvxURL& url, const SvxHTTPLimits& limits = SvxHTTPLimits());

} // namespace Quillomere
