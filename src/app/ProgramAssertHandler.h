#pragma once
#include <wx/string.h>

// How the program answers a toolkit assertion: one line on standard error, never a box (the
// toolkit's own handler opens one, and error, warning and message log levels would too), and
// the program carries on. Installed by main before the toolkit starts.
void InstallProgramAssertHandler();

// The line written for one assertion, without the newline.
wxString DescribeAssertion(const wxString& file, int line, const wxString& func,
                           const wxString& cond, const wxString& msg);
