// nivrel's diagnostics: the one line form, quiet mode, the host's error count, the error list printed in the
// same form, and the reasons of failed fetches that the list's entries are told with.
#include "HostKit/diagnostics.h"

#include "HostKit/bootstrap.h"

#include "Core/model/core.h"
#include "Core/model/errorlist.h"

#include <atomic>
#include <iostream>
#include <map>
#include <mutex>
#include <unistd.h>

namespace Quillomere
{

namespace
{

// Turns problems into single "nivrel: ..." lines and writes them out, sharing one stream with the
// rewritten progress line. Diagnose and PrintErrorList both format through DiagnosticLine, and
// both clear a progress line on show before they write to standard error. Fetch failures are kept
// in a map, from which PrintErrorList adds a reason to entries that name the URL or path.
// PrintErrorList takes the fetch lock while holding s_errorLock, so code holding the fetch lock
// must not go on to take s_errorLock.
std::atomic<bool> s_fQuiet{false};
// Raised only in Diagnose; entries that PrintErrorList prints are not added.
std::atomic<int32_t> s_cHostErrors{0};

// Failed fetches by URL (and local path); loader threads write while the main thread prints.
std::mutex s_fetchLock;

// Standard error has one writer at a time: loader threads show progress while the main thread reports. A
// progress line on show is cleared before a diagnostic takes its place.
std::mutex s_errorLock;
// Read and written only with s_errorLock held.
bool s_fProgressShown = false;

// The caller holds s_errorLock; std::mutex is not recursive, so taking it here again would be an
// error.
void ClearProgressLine()
{
    if (!s_fProgressShown)
        return;
    std::cerr << "\r\x1b[K";
    s_fProgressShown = false;
}
// Callers hold s_fetchLock for as long as they use the map or a pointer into it.
std::map<std::string, std::string>& FetchFailures()
{
    static std::map<std::string, std::string> failures;
    return failures;
}

} // namespace

std::string DiagnosticLine(const SvxDiagnostic& d)
{
    std::string s = "nivrel: ";
    if (!d.strFile.empty())
    {
        s += d.strFile;
        if (d.iLine > 0)
            s += ":" + std::to_string(d.iLine);
        s += ": ";
    }
    else if (d.iLine > 0)
        s += "line " + std::to_string(d.iLine) + ": ";
    s += d.level == EvxDiagnosticLevel::Warning ? "warning: " : "error: ";
    s += d.strText;
    if (!d.strReason.empty())
        s += " (" + d.strReason + ")";
    if (d.iCode != 0)
        s += " [" + std::to_string(d.iCode) + "]";
    // Applied to the finished string, so a line break in a file name or reason is covered too.
    return OneLine(s);
}

void SetQuietDiagnostics(bool fQuiet)
{
    s_fQuiet.store(fQuiet, std::memory_order_relaxed);
}

bool QuietDiagnostics()
{
    return s_fQuiet.load(std::memory_order_relaxed);
}

void Diagnose(const SvxDiagnostic& diagnostic)
{
    // Errors are counted and go on to be printed; only warnings reach the quiet test.
    if (diagnostic.level == EvxDiagnosticLevel::Error)
        s_cHostErrors.fetch_add(1, std::memory_order_relaxed);
    else if (QuietDiagnostics())
        return;
    // Formatted before the lock is taken, which keeps other threads waiting only for the output
    // itself.
    const std::string strLine = DiagnosticLine(diagnostic) + '\n';
    std::lock_guard<std::mutex> hold(s_errorLock);
    ClearProgressLine();
    std::cerr << strLine << std::flush;
}

void ReportError(const std::string& strFile, const std::string& strText, const std::string& strReason)
{
    Diagnose({EvxDiagnosticLevel::Error, strFile, 0, strText, strReason, 0});
}

void ReportWarning(const std::string& strFile, const std::string& strText, const std::string& strReason)
{
    Diagnose({EvxDiagnosticLevel::Warning, strFile, 0, strText, strReason, 0});
}

int32_t HostErrorCount()
{
    return s_cHostErrors.load(std::memory_order_relaxed);
}

void PrintErrorList(const std::string& strFile, std::ostream& os, bool fAlways)
{
    CvxErrorInterface* pErrors = CvxCore::parcError();
    if (pErrors == nullptr)
        return;
    // Held for the whole list, so nothing in the loop may call Diagnose or ShowProgress, which
    // lock the same mutex.
    std::lock_guard<std::mutex> hold(s_errorLock);
    if (&os == &std::cerr)
        ClearProgressLine();
    const int32_t cEntries = pErrors->cErrors() + pErrors->cWarnings();
    for (int32_t i = 0; i < cEntries; ++i)
    {
        SvxDiagnostic d;
        d.iCode = pErrors->ErrorCode(i);
        // The code alone decides the level: 19999 is a warning, 20000 an error.
        d.level = d.iCode < 20000 ? EvxDiagnosticLevel::Warning : EvxDiagnosticLevel::Error;
        if (d.level == EvxDiagnosticLevel::Warning && QuietDiagnostics() && !fAlways)
            continue;
        d.strFile = strFile;
        d.iLine = pErrors->Position(i);
        d.strText = pErrors->strDescription(i).UTF8();
        d.strReason = FetchFailureIn(d.strText);
        os << DiagnosticLine(d) << '\n';
    }
    os.flush();
}

bool ShowsProgress()
{
    // The terminal is asked about once per process, while quiet mode is read at each call.
    static const bool fTerminal = ::isatty(STDERR_FILENO) == 1;
    return fTerminal && !QuietDiagnostics();
}

void ShowProgress(const std::string& strURL, int64_t cBytes, int64_t cTotal)
{
    std::string s = "\rnivrel: fetching " + strURL + ": " + std::to_string(cBytes) + " bytes";
    // A total of 0 or less means the length is unknown, and the test also prevents a division by
    // zero. 12345 of 30862 bytes gives 40%.
    if (cTotal > 0)
        s += " (" + std::to_string(cBytes * 100 / cTotal) + "%)";
    // The rest of a longer line shown before is cleared.
    s += "\x1b[K";
    std::lock_guard<std::mutex> hold(s_errorLock);
    std::cerr << s << std::flush;
    s_fProgressShown = true;
}

void EndProgress()
{
    std::lock_guard<std::mutex> hold(s_errorLock);
    ClearProgressLine();
    std::cerr << std::flush;
}

void RememberFetchFailure(const std::string& strURL, const std::string& strReason)
{
    // AnswerGetFile may pass an empty path, which names nothing that could be looked up.
    if (strURL.empty() || strReason.empty())
        return;
    std::lock_guard<std::mutex> hold(s_fetchLock);
    FetchFailures()[strURL] = strReason;
}

std::string FetchFailureIn(const std::string& strText)
{
    std::lock_guard<std::mutex> hold(s_fetchLock);
    const std::string* pstrReason = nullptr;
    size_t cLongest = 0;
    for (const auto& [strURL, strReason] : FetchFailures())
    {
        // With "/w/a" and "/w/a.wrl" both remembered, a text naming "/w/a.wrl" contains both, and
        // the longer one supplies the reason.
        if (strURL.size() > cLongest && strText.find(strURL) != std::string::npos)
        {
            cLongest = strURL.size();
            pstrReason = &strReason;
        }
    }
    // The copy is made before the lock is released; afterwards another thread could overwrite the
    // string pointed to.
    return pstrReason != nullptr ? *pstrReason : std::string();
}

} // namespace Quillomere
