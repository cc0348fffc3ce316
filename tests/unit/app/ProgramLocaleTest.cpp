// The program's locale is decided once per process, so each case runs in a child process with
// its own environment and reports what it saw through a pipe.
#include "app/ProgramLocale.h"

#include <clocale>
#include <cstdlib>
#include <libintl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

struct LocaleCase {
    const char* lang;       // LANG in the child; LANGUAGE, LC_ALL and LC_MESSAGES are unset
    bool followEnvironment; // through the program's start-up, or the Indonesian locale alone
    const char* gtkCancel;  // what GTK's catalogue makes of "_Cancel"
};

// What the child saw: GTK's "_Cancel" and the decimal separator, "|"-separated; "no locale" when
// the Indonesian locale is missing.
std::string RunInChild(const LocaleCase& c) {
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("LANG", c.lang, 1);
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("LC_TIME");
        std::string seen;
        wxLocale locale;
        const bool ok = c.followEnvironment
                            ? InitProgramLocale(locale)
                            : locale.Init(wxLANGUAGE_INDONESIAN, wxLOCALE_DONT_LOAD_DEFAULT);
        if (!ok)
            seen = "no locale";
        else
            seen =
                std::string(dgettext("gtk30", "_Cancel")) + "|" + std::localeconv()->decimal_point;
        if (write(fds[1], seen.data(), seen.size()) < 0)
            _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string seen;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        seen.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return seen;
}

} // namespace

TEST(ProgramLocaleTest, ToolkitTextsFollowTheEnvironmentWhileNumbersStayIndonesian) {
    const LocaleCase cases[] = {
        {"C.UTF-8", true, "_Cancel"},
        // The same environment without the step: everything GTK draws would be Indonesian.
        {"C.UTF-8", false, "Ba_tal"},
        {"id_ID.UTF-8", true, "Ba_tal"},
        // A locale the system lacks falls back to the plain one, not to Indonesian.
        {"xx_YY.UTF-8", true, "_Cancel"},
    };
    for (const LocaleCase& c : cases) {
        const std::string seen = RunInChild(c);
        if (seen == "no locale")
            GTEST_SKIP() << "the Indonesian locale is not installed";
        EXPECT_EQ(seen, std::string(c.gtkCancel) + "|,")
            << "LANG=" << c.lang << (c.followEnvironment ? " with" : " without")
            << " the environment step";
    }
}
