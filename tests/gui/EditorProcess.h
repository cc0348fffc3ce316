#pragma once
// The editor started as a program of its own on the tests' display, for what only the real
// program shows: its exit status, its standard error and its top-level windows.
#include <string>
#include <sys/types.h>
#include <vector>

class EditorProcess {
public:
    // Starts the editor with `arguments`; `environment` adds or replaces variables ("NAME=value").
    // It is an editor of its own unless `joinRunning`: a test's editor never hands its files to
    // an editor that runs already.
    explicit EditorProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment = {},
                           bool joinRunning = false);
    // Kills it if it still runs: a failed test leaves nothing behind.
    ~EditorProcess();
    EditorProcess(const EditorProcess&) = delete;
    EditorProcess& operator=(const EditorProcess&) = delete;

    bool Started() const { return m_Pid > 0; }
    bool Running();
    // The id of a shown top-level window of its own whose title matches `title` (an extended
    // regular expression, as xdotool reads it); empty if none shows within `timeoutMs` or the
    // program ends first.
    std::string WaitForWindow(const std::string& title, int timeoutMs = 20000);
    // Gives `window` the keyboard focus and presses `key` there, as a user would.
    static void PressKey(const std::string& window, const std::string& key);
    // The wait status once it has ended by itself, or -1 if it still runs after `timeoutMs`.
    int WaitForExit(int timeoutMs = 20000);
    // Ends it with SIGTERM and returns its wait status.
    int Terminate();
    std::string StandardError() const;

private:
    pid_t m_Pid = -1;
    int m_Status = -1; // the wait status once reaped
    std::string m_ErrorFile;
};
