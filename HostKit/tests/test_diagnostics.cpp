// The one line form of nivrel's diagnostics, and the reasons of failed fetches found by the URL a text names.
#include "HostKit/diagnostics.h"

#include <gtest/gtest.h>

namespace Quillomere
{
namespace
{

TEST(Diagnostics, OneLineNamesTheFileTheLineTheLevelTheReasonAndTheCode)
{
    using L = EvxDiagnosticLevel;
    const struct
    {
        SvxDiagnostic diagnostic;
        const char* pszLine;
    } aCases[] = {
        {{L::Error, "a.wrl", 3, "Unrecognised node type \"Shap\"", "", 20000},
         "nivrel: a.wrl:3: error: Unrecognised node type \"Shap\" [20000]"},
        {{L::Warning, "a.wrl", 0, "Download failed for file b.png", "HTTP status 404", 10000},
         "nivrel: a.wrl: warning: Download failed for file b.png (HTTP status 404) [10000]"},
        {{L::Error, "out.qws", 0, "cannot be written", "File too large", 0},
         "nivrel: out.qws: error: cannot be written (File too large)"},
        {{L::Error, "", 0, "unknown option '--x'", "", 0}, "nivrel: error: unknown option '--x'"},
        // Of one of several files, the line alone.
        {{L::Error, "", 7, "Syntax error", "", 30001}, "nivrel: line 7: error: Syntax error [30001]"},
        // A text of several lines stays one line.
        {{L::Error, "a.qws", 2, "first\nsecond\r\n", "why\nnot", 0},
         "nivrel: a.qws:2: error: first second  (why not)"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(DiagnosticLine(c.diagnostic), c.pszLine);
}

TEST(Diagnostics, AFetchFailureIsFoundByTheLongestURLTheTextNames)
{
    EXPECT_EQ(FetchFailureIn("Download failed for file http://h/never.png"), "");
    RememberFetchFailure("http://h/a.png", "HTTP status 404");
    RememberFetchFailure("http://h/a.png.gz", "HTTP status 500");
    RememberFetchFailure("/srv/a.png", "Permission denied");
    RememberFetchFailure("", "ignored");
    RememberFetchFailure("http://h/b.png", "");
    EXPECT_EQ(FetchFailureIn("Download failed for file http://h/a.png"), "HTTP status 404");
    EXPECT_EQ(FetchFailureIn("Download failed for file http://h/a.png.gz"), "HTTP status 500");
    EXPECT_EQ(FetchFailureIn("Download failed for file /srv/a.png"), "Permission denied");
    EXPECT_EQ(FetchFailureIn("Download failed for file http://h/b.png"), "");
    // The latest reason for a URL is the one given.
    RememberFetchFailure("http://h/a.png", "Operation too slow");
    EXPECT_EQ(FetchFailureIn("http://h/a.png"), "Operation too slow");
}

} // namespace
} // namespace Quillomere
