#pragma once
#include <wx/intl.h>

// Sets the program's Indonesian locale (numbers, character classes, collation) without the
// toolkit's own catalogue, then lets messages and dates follow the user's environment: GTK draws
// its buttons, file dialogs and system error texts through the C library's message category, and
// they would otherwise come out Indonesian around our English texts. Returns false, changing
// nothing more, when the system cannot provide the Indonesian locale.
bool InitProgramLocale(wxLocale& locale);

// The messages and time categories from the environment, or "C.UTF-8" where the environment
// names a locale the system lacks.
void FollowEnvironmentForMessagesAndTimes();
