// Fetching for the host: local paths and file: URLs are read in place, http and https URLs are downloaded
// into the private cache, and every other scheme is refused.
#include "HostKit/filefetch.h"

#include "HostKit/bootstrap.h"
#include "HostKit/diagnostics.h"
#include "HostKit/httpfetch.h"

#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/world.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Quillomere
{

EvxFunctor AnswerGetFile(CvxURL*& pURL, int32_t& iTime)
{
    (void)iTime;
    if (pURL == nullptr)
        return evxFunctorContinue;
    CvxURL& url = *pURL;
    const std::string strAbsolute = url.strAbsoluteURL().UTF8();

    if (IsHTTPURL(strAbsolute))
    {
        const SvxHTTPResult result = FetchHTTP(url);
        if (result.iError == evxAsyncOK)
            url.SetstrCacheFile(CvxString::FromUTF8(result.strFile));
        else
        {
            url.SetErrorCode(result.iError);
            RememberFetchFailure(strAbsolute, result.strReason);
            CvxCore::Diagnostic(CvxString::FromUTF8("-- " + strAbsolute + ": " + result.strReason));
        }
        return evxFunctorStop;
    }

    if (!url.fLocalFile())
    {
        url.SetErrorCode(evxAsyncUnknownProtocol);
        return evxFunctorStop;
    }
    // The core refuses these before it asks; the host keeps the rule on its own as well.
    if (url.fRemoteBase())
    {
        url.SetErrorCode(evxAsyncCannotOpenFile);
        RememberFetchFailure(strAbsolute, "a world from a remote location may not read local files");
        CvxCore::Diagnostic(CvxString::FromUTF8("-- " + strAbsolute +
                                                ": a world from a remote location may not read local files"));
        return evxFunctorStop;
    }
    const std::string strPath = url.strLocalPath().UTF8();
    const std::string strProblem =
        strPath.empty() ? "not a file of this machine" : ReadableFileProblem(strPath);
    if (!strProblem.empty())
    {
        url.SetErrorCode(evxAsyncCannotOpenFile);
        // The error list's entry names the URL or the path: either finds the reason.
        RememberFetchFailure(strAbsolute, strProblem);
        RememberFetchFailure(strPath, strProblem);
        CvxCore::Diagnostic(CvxString::FromUTF8("-- " + strAbsolute + ": " + strProblem));
        return evxFunctorStop;
    }
    // Local files are read in place: the name is the file's own, so it keeps its extension.
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(strPath, error);
    url.SetstrCacheFile(CvxString::FromUTF8(error ? strPath : path.lexically_normal().string()));
    return evxFunctorStop;
}

void WaitForWorldLoads(CvxWorld& world)
{
    // The count is read again after each wait: a load that ends may have started others.
    for (int32_t i = 0; i < world.cModifiers(); ++i)
        world.sModifiers().Down();
}

std::string ReadableFileProblem(const std::string& strPath)
{
    struct stat info;
    if (stat(strPath.c_str(), &info) != 0)
        return SystemErrorText(errno);
    if (S_ISDIR(info.st_mode))
        return SystemErrorText(EISDIR);
    if (!S_ISREG(info.st_mode))
        return "not a regular file";
    if (access(strPath.c_str(), R_OK) != 0)
        return SystemErrorText(errno);
    return std::string();
}

} // namespace Quillomere
