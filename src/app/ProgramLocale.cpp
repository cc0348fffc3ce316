/*
 * Sets the Indonesian locale, then takes the message and time categories back from the
 * environment.
 */
#include "app/ProgramLocale.h"

#include <clocale>

namespace {
void FromEnvironmentOrPlain(int category) {
    // A null return means the environment's locale is unavailable.
    if (!std::setlocale(category, ""))
        std::setlocale(category, "C.UTF-8");
}
} // namespace

void FollowEnvironmentForMessagesAndTimes() {
    FromEnvironmentOrPlain(LC_MESSAGES);
    FromEnvironmentOrPlain(LC_TIME);
}

bool InitProgramLocale(wxLocale& locale) {
    if (!locale.Init(wxLANGUAGE_INDONESIAN, wxLOCALE_DONT_LOAD_DEFAULT))
        return false;
    FollowEnvironmentForMessagesAndTimes();
    return true;
}
