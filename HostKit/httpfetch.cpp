// The host's http and https fetching over libcurl: one bounded transfer into a new file of the private
// download cache, with progress reported to the URL and on "POI/BootStrap/Progress".
#include "HostKit/httpfetch.h"

#include "HostKit/diagnostics.h"

#include "Core/base/numfmt.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"

#include "Platform/systemlibrary.h"

#include <curl/curl.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <unistd.h>

namespace Quillomere
{

namespace
{

// Only these ever go through the transfer library, for the first request and for every redirect: a page
// on the web must not make the host read local files or speak other protocols on its behalf.
constexpr const char* kProtocols = "http,https";
// Loopback is never reached through a proxy, whatever the environment says.
constexpr const char* kNoProxy = "localhost,127.0.0.1,::1";

// The transfer library is opened on the first http or https fetch, not linked: linked, it and the
// libraries it needs (TLS, LDAP, SSH, Kerberos, ...) were loaded and bound at every start of the host, which
// was more than half of the start-up of a program that reads a local file. Its soname has been
// "libcurl.so.4" since its last ABI break; it is never closed again.
constexpr const char* kLibraryName = "libcurl.so.4";

struct SvxCurl
{
    decltype(&curl_global_init) pfnGlobalInit = nullptr;
    decltype(&curl_easy_init) pfnInit = nullptr;
    decltype(&curl_easy_cleanup) pfnCleanup = nullptr;
    decltype(&curl_easy_setopt) pfnSetOpt = nullptr;
    decltype(&curl_easy_perform) pfnPerform = nullptr;
    decltype(&curl_easy_getinfo) pfnGetInfo = nullptr;
    decltype(&curl_easy_strerror) pfnStrError = nullptr;
    // Empty once every entry above is found and the library is initialised.
    std::string strFailure;
};

// The library, opened and initialised once for the process; strFailure says why it cannot be used.
const SvxCurl& Library()
{
    static const SvxCurl curl = []
    {
        SvxCurl lib;
        std::string strWhy;
        void* pLibrary = OpenSystemLibrary(kLibraryName, strWhy);
        if (pLibrary == nullptr)
        {
            lib.strFailure = "the transfer library could not be loaded: " + strWhy;
            return lib;
        }
        if (!FindSystemEntry(pLibrary, "curl_global_init", lib.pfnGlobalInit) ||
            !FindSystemEntry(pLibrary, "curl_easy_init", lib.pfnInit) ||
            !FindSystemEntry(pLibrary, "curl_easy_cleanup", lib.pfnCleanup) ||
            !FindSystemEntry(pLibrary, "curl_easy_setopt", lib.pfnSetOpt) ||
            !FindSystemEntry(pLibrary, "curl_easy_perform", lib.pfnPerform) ||
            !FindSystemEntry(pLibrary, "curl_easy_getinfo", lib.pfnGetInfo) ||
            !FindSystemEntry(pLibrary, "curl_easy_strerror", lib.pfnStrError))
        {
            lib.strFailure = std::string("the transfer library ") + kLibraryName + " lacks an entry it needs";
            return lib;
        }
        if (lib.pfnGlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            lib.strFailure = "the transfer library could not be initialised";
        return lib;
    }();
    return curl;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char ca = a[i];
        char cb = b[i];
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
    }
    return true;
}

bool NeedsEscape(unsigned char c)
{
    if (c <= 0x20 || c >= 0x7F)
        return true;
    switch (c)
    {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    default:
        return false;
    }
}

// The state one transfer's callbacks share. The callbacks run inside the library's C code, so nothing may
// leave them by an exception: a failure is kept and the transfer aborted, and the caller rethrows it.
struct SvxTransfer
{
    CvxURL* pURL = nullptr;
    int fd = -1;
    int64_t cBytes = 0;
    int64_t cMaxBytes = 0;
    bool fTooLarge = false;
    bool fWriteFailed = false;
    // Nobody waits for the file any more (CvxURL::CancelFetch): the transfer was abandoned.
    bool fCancelled = false;
    int32_t iLastPercent = -1;
    std::exception_ptr pFailure;
    // The progress line, for a transfer that takes longer than a second, is rewritten at most ten times a
    // second.
    std::string strShownURL;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastShown;
    bool fShown = false;
};

constexpr std::chrono::milliseconds kProgressAfter(1000);
constexpr std::chrono::milliseconds kProgressEvery(100);

void ShowTransfer(SvxTransfer& transfer, curl_off_t cTotal, curl_off_t cNow)
{
    if (!ShowsProgress())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - transfer.start < kProgressAfter ||
        (transfer.fShown && now - transfer.lastShown < kProgressEvery))
        return;
    ShowProgress(transfer.strShownURL, static_cast<int64_t>(cNow), static_cast<int64_t>(cTotal));
    transfer.fShown = true;
    transfer.lastShown = now;
}

bool WriteAll(int fd, const char* p, size_t c)
{
    while (c > 0)
    {
        const ssize_t n = ::write(fd, p, c);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        c -= static_cast<size_t>(n);
    }
    return true;
}

bool Cancelled(SvxTransfer& transfer)
{
    if (transfer.pURL->fFetchCancelled())
        transfer.fCancelled = true;
    return transfer.fCancelled;
}

size_t OnBody(char* pData, size_t cSize, size_t cItems, void* pUser)
{
    SvxTransfer& transfer = *static_cast<SvxTransfer*>(pUser);
    const size_t c = cSize * cItems;
    if (Cancelled(transfer))
        return 0;
    if (static_cast<int64_t>(c) > transfer.cMaxBytes - transfer.cBytes)
    {
        transfer.fTooLarge = true;
        return 0;
    }
    if (!WriteAll(transfer.fd, pData, c))
    {
        transfer.fWriteFailed = true;
        return 0;
    }
    transfer.cBytes += static_cast<int64_t>(c);
    try
    {
        // A piece is at most the library's write size (16 KiB), far inside the count's range.
        transfer.pURL->OnDataReady(pData, static_cast<int32_t>(c));
    }
    catch (...)
    {
        transfer.pFailure = std::current_exception();
        return 0;
    }
    return c;
}

void RaiseProgress(int32_t iPercent)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    // Looked up at each raise: the host may take its points away while a transfer runs.
    auto* pPoint = pRegistry->FindAs<BootStrap::CvxProgressPoint>(CvxString(BootStrap::kProgress));
    if (pPoint == nullptr)
        return;
    int32_t iResult = 0;
    pPoint->Raise(iPercent, iResult);
}

int OnProgress(void* pUser, curl_off_t cTotal, curl_off_t cNow, curl_off_t, curl_off_t)
{
    SvxTransfer& transfer = *static_cast<SvxTransfer*>(pUser);
    // The library calls this at least once a second, also while nothing arrives: a transfer nobody waits
    // for ends within that.
    if (Cancelled(transfer))
        return 1;
    ShowTransfer(transfer, cTotal, cNow);
    if (cTotal <= 0)
        return 0;
    const curl_off_t cDone = cNow < cTotal ? cNow : cTotal;
    const int32_t iPercent = static_cast<int32_t>(cDone * 100 / cTotal);
    if (iPercent == transfer.iLastPercent)
        return 0;
    transfer.iLastPercent = iPercent;
    try
    {
        RaiseProgress(iPercent);
    }
    catch (...)
    {
        transfer.pFailure = std::current_exception();
        return 1;
    }
    return 0;
}

int32_t ErrorForCode(CURLcode code)
{
    switch (code)
    {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return evxAsyncUnknownProtocol;
    case CURLE_URL_MALFORMAT:
        return evxAsyncCannotOpenFile;
    case CURLE_HTTP_RETURNED_ERROR:
        return evxAsyncCannotOpenFile;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_GOT_NOTHING:
        return evxAsyncNoHTTP;
    default:
        return evxAsyncTransferAborted;
    }
}

} // namespace

bool IsHTTPURL(std::string_view strURL)
{
    const size_t iColon = strURL.find(':');
    if (iColon == std::string_view::npos)
        return false;
    const std::string_view scheme = strURL.substr(0, iColon);
    return EqualsNoCase(scheme, "http") || EqualsNoCase(scheme, "https");
}

std::string RequestURL(std::string_view strURL)
{
    const size_t iFragment = strURL.find('#');
    if (iFragment != std::string_view::npos)
        strURL = strURL.substr(0, iFragment);
    std::string s;
    s.reserve(strURL.size());
    for (const char ch : strURL)
    {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!NeedsEscape(c))
        {
            s.push_back(ch);
            continue;
        }
        s.push_back('%');
        s.push_back(HexDigitUpper(c >> 4));
        s.push_back(HexDigitUpper(c));
    }
    return s;
}

SvxHTTPResult FetchHTTP(CvxURL& url, const SvxHTTPLimits& limits)
{
    SvxHTTPResult result;
    const std::string strURL = RequestURL(url.strAbsoluteURL().UTF8());
    if (!IsHTTPURL(strURL))
    {
        result.iError = evxAsyncUnknownProtocol;
        result.strReason = "only http and https are fetched";
        return result;
    }

    const SvxCurl& lib = Library();
    if (!lib.strFailure.empty())
    {
        result.iError = evxAsyncNoSession;
        result.strReason = lib.strFailure;
        return result;
    }
    CURL* pCurl = lib.pfnInit();
    if (pCurl == nullptr)
    {
        result.iError = evxAsyncNoSession;
        result.strReason = "no transfer session could be made";
        return result;
    }

    const std::string strFile = CvxURL::strTempFileName(url.strFileExtension()).UTF8();
    const int fd =
        strFile.empty() ? -1 : ::open(strFile.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
    {
        lib.pfnCleanup(pCurl);
        if (!strFile.empty())
            ::unlink(strFile.c_str());
        result.iError = evxAsyncCannotOpenFile;
        result.strReason = "no file could be made in the download cache";
        return result;
    }

    SvxTransfer transfer;
    transfer.pURL = &url;
    transfer.fd = fd;
    transfer.strShownURL = strURL;
    transfer.cMaxBytes = limits.cMaxBytes > 0 ? limits.cMaxBytes : 0;

    char szError[CURL_ERROR_SIZE] = {};
    lib.pfnSetOpt(pCurl, CURLOPT_ERRORBUFFER, szError);
    lib.pfnSetOpt(pCurl, CURLOPT_URL, strURL.c_str());
    lib.pfnSetOpt(pCurl, CURLOPT_PROTOCOLS_STR, kProtocols);
    lib.pfnSetOpt(pCurl, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    lib.pfnSetOpt(pCurl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.pfnSetOpt(pCurl, CURLOPT_MAXREDIRS, static_cast<long>(limits.cMaxRedirects));
    lib.pfnSetOpt(pCurl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.iConnectTimeoutMs));
    lib.pfnSetOpt(pCurl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.iTotalTimeoutMs));
    lib.pfnSetOpt(pCurl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.cLowSpeedBytes));
    lib.pfnSetOpt(pCurl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.iLowSpeedSeconds));
    lib.pfnSetOpt(pCurl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.cMaxBytes));
    // Loader threads run transfers side by side; the library must not use signals for its time-outs.
    lib.pfnSetOpt(pCurl, CURLOPT_NOSIGNAL, 1L);
    // Error pages are not files: a status of 400 or above fails the transfer before any body is written.
    lib.pfnSetOpt(pCurl, CURLOPT_FAILONERROR, 1L);
    // Any encoding the library decodes; the byte cap counts the decoded bytes.
    lib.pfnSetOpt(pCurl, CURLOPT_ACCEPT_ENCODING, "");
    lib.pfnSetOpt(pCurl, CURLOPT_NOPROXY, kNoProxy);
    lib.pfnSetOpt(pCurl, CURLOPT_USERAGENT, "nivrel/1");
    lib.pfnSetOpt(pCurl, CURLOPT_WRITEFUNCTION, &OnBody);
    lib.pfnSetOpt(pCurl, CURLOPT_WRITEDATA, &transfer);
    lib.pfnSetOpt(pCurl, CURLOPT_NOPROGRESS, 0L);
    lib.pfnSetOpt(pCurl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    lib.pfnSetOpt(pCurl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = lib.pfnPerform(pCurl);
    if (transfer.fShown)
        EndProgress();
    long iStatus = 0;
    lib.pfnGetInfo(pCurl, CURLINFO_RESPONSE_CODE, &iStatus);
    lib.pfnCleanup(pCurl);
    const bool fClosed = ::close(fd) == 0;

    result.iStatus = static_cast<int32_t>(iStatus);
    result.cBytes = transfer.cBytes;
    if (transfer.pFailure)
    {
        ::unlink(strFile.c_str());
        std::rethrow_exception(transfer.pFailure);
    }
    if (code == CURLE_OK && iStatus >= 200 && iStatus < 300 && fClosed)
    {
        result.strFile = strFile;
        return result;
    }

    ::unlink(strFile.c_str());
    if (transfer.fCancelled)
    {
        result.iError = evxAsyncTransferAborted;
        result.strReason = "given up: nobody waits for the file any more";
    }
    else if (transfer.fTooLarge || code == CURLE_FILESIZE_EXCEEDED)
    {
        result.iError = evxAsyncTransferAborted;
        result.strReason = "larger than " + std::to_string(transfer.cMaxBytes) + " bytes";
    }
    else if (transfer.fWriteFailed || !fClosed)
    {
        result.iError = evxAsyncCannotOpenFile;
        result.strReason = "the download cache could not be written";
    }
    else if (code == CURLE_OK || code == CURLE_HTTP_RETURNED_ERROR)
    {
        result.iError = evxAsyncCannotOpenFile;
        result.strReason = "HTTP status " + std::to_string(iStatus);
    }
    else
    {
        result.iError = ErrorForCode(code);
        result.strReason = szError[0] != '\0' ? std::string(szError) : std::string(lib.pfnStrError(code));
    }
    return result;
}

} // namespace Quillomere
