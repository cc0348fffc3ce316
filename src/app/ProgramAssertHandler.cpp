/*
 * Replaces the toolkit's assertion handler with one that writes a single formatted line to
 * standard error.
 */
#include "app/ProgramAssertHandler.h"

#include <cstdio>
#include <wx/debug.h>

namespace {

void ReportAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
    const wxString text = DescribeAssertion(file, line, func, cond, msg) + "\n";
    // The line is written as UTF-8 and flushed at once, so it is out before anything that follows.
    std::fputs(text.utf8_str(), stderr);
    std::fflush(stderr);
}

} // namespace

wxString DescribeAssertion(const wxString& file, int line, const wxString& func,
                           const wxString& cond, const wxString& msg) {
    wxString text;
    text << "tavrin-mirova: toolkit check \"" << cond << "\" failed in " << func << " (" << file
         << ":" << line << ")";
    // Without a message the line ends at the closing parenthesis.
    if (!msg.empty())
        text << ": " << msg;
    return text;
}

void InstallProgramAssertHandler() {
    wxSetAssertHandler(&ReportAssertion);
}
