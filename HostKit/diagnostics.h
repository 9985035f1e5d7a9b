// nivrel's one form of diagnostics: "nivrel: FILE:LINE: error: text (reason) [code]", on standard error, for
// the host's own problems and for every entry of the core's error list alike.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Quillomere
{

enum class EvxDiagnosticLevel
{
    Warning,
    Error,
};

// One problem. Line 0 is no LINE; without a file (the command line, or one of several files) the line, if
// any, reads "line N: ".
// The reason is the system's or the server's ("Permission denied", "HTTP status 404"); the code is the error
// list's, 0 for the host's own problems.
struct SvxDiagnostic
{
    EvxDiagnosticLevel level = EvxDiagnosticLevel::Error;
    std::string strFile;
    int32_t iLine = 0;
    std::string strText;
    std::string strReason;
    int32_t iCode = 0;
};

// The diagnostic as one line, without its line end: line breaks in its texts become spaces.
std::string DiagnosticLine(const SvxDiagnostic& diagnostic);

// -q: warnings and the progress of downloads are not shown; errors always are.
void SetQuietDiagnostics(bool fQuiet);
bool QuietDiagnostics();

// Prints the diagnostic on standard error (a warning not when quiet) and counts an error.
void Diagnose(const SvxDiagnostic& diagnostic);
// The shorthands: an error or a warning about a file (empty: about the command as a whole).
void ReportError(const std::string& strFile, const std::string& strText, const std::string& strReason = "");
void ReportWarning(const std::string& strFile, const std::string& strText, const std::string& strReason = "");
// The errors the host reported itself since the program started.
int32_t HostErrorCount();

// Every entry of the core's error list as a diagnostic about the file, its position as the line, the
// reason of a failed fetch found by the URL the entry names. Warnings are left out when quiet, unless
// fAlways (check prints them as its result).
void PrintErrorList(const std::string& strFile, std::ostream& os, bool fAlways = false);

// Download progress: shown on standard error only when it is a terminal and not quiet. A fetch shows one
// line ("nivrel: fetching URL: 12345 bytes (40%)"; the percentage when the length is known), rewritten in
// place, and clears it when it ends.
bool ShowsProgress();
void ShowProgress(const std::string& strURL, int64_t cBytes, int64_t cTotal);
void EndProgress();

// What the host's fetching remembers of a failed fetch, so that the error list's entry about it, which
// names only the URL, can say why ("HTTP status 404", "No such file or directory"). Safe from every thread.
void RememberFetchFailure(const std::string& strURL, const std::string& strReason);
// The reason remembered for the longest URL the text names, or empty.
std::string FetchFailureIn(const std::string& strText);

} // namespace Quillomere
