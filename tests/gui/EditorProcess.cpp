/*
 * Starts the editor as a separate child process with posix_spawn, taking this process's
 * environment with the given variables merged in, standard input from /dev/null and standard error
 * written to a temporary file. Running() reaps the child without blocking and keeps its wait
 * status, which WaitForExit, Terminate and the destructor then rely on. WaitForWindow and PressKey
 * call the xdotool command, and the waits poll through WaitUntil while pumping the test's own
 * events.
 */
#include "EditorProcess.h"

#include "GuiTestSupport.h"
#include "TestPaths.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Without an '=', find gives npos, so the whole string is taken as the name.
std::string VariableName(const std::string& assignment) {
    return assignment.substr(0, assignment.find('='));
}

// The first line xdotool prints, without its newline.
std::string FirstLineOf(const std::string& command) {
    // A failed popen, or no output, gives an empty line; a line longer than the buffer is cut
    // short.
    std::string line;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[256];
        if (fgets(buffer, sizeof buffer, out))
            line = buffer;
        pclose(out);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

} // namespace

EditorProcess::EditorProcess(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment, bool joinRunning)
    : m_ErrorFile(MakeTempDir("editor") + "/stderr.txt") {
    std::vector<std::string> variables;
    // Each inherited variable is kept unless `environment` names the same variable; for example,
    // LC_ALL=C replaces any inherited LC_ALL, which is then appended below.
    for (char** v = environ; *v; ++v) {
        const std::string name = VariableName(*v);
        bool replaced = false;
        for (const std::string& e : environment)
            replaced = replaced || VariableName(e) == name;
        if (!replaced)
            variables.emplace_back(*v);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    // These pointers point into `variables`, so that vector must live until posix_spawn returns.
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    std::vector<std::string> args{TM_EDITOR_PATH};
    if (!joinRunning)
        args.emplace_back("--new-instance");
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, m_ErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    // If the spawn fails, m_Pid stays -1, so Started() and Running() both report false.
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) == 0)
        m_Pid = pid;
    posix_spawn_file_actions_destroy(&files);
}

EditorProcess::~EditorProcess() {
    if (Running()) {
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, &m_Status, 0);
    }
}

bool EditorProcess::Running() {
    // Once the child is reaped, its status is kept, because a second waitpid on that pid would
    // fail.
    if (m_Pid <= 0 || m_Status != -1)
        return false;
    int status = 0;
    // Any result other than the child's pid, including 0 from WNOHANG, counts as still running.
    if (waitpid(m_Pid, &status, WNOHANG) != m_Pid)
        return true;
    m_Status = status;
    return false;
}

std::string EditorProcess::WaitForWindow(const std::string& title, int timeoutMs) {
    const std::string command = "xdotool search --all --onlyvisible --pid " +
                                std::to_string(m_Pid) + " --name '" + title + "' 2>/dev/null";
    std::string window;
    WaitUntil(
        [&] {
            window = FirstLineOf(command);
            // An ended program stops the wait early instead of polling until the timeout.
            if (!window.empty() || !Running())
                return true;
            PumpEvents(50);
            return false;
        },
        timeoutMs);
    return window;
}

void EditorProcess::PressKey(const std::string& window, const std::string& key) {
    // windowfocus, not windowactivate: there is no window manager.
    const std::string command =
        "timeout 5 xdotool windowfocus --sync " + window + " key " + key + " 2>/dev/null";
    // `timeout 5` keeps a stuck xdotool from blocking the test.
    std::system(command.c_str());
}

int EditorProcess::WaitForExit(int timeoutMs) {
    WaitUntil(
        [&] {
            if (!Running())
                return true;
            PumpEvents(20);
            return false;
        },
        timeoutMs);
    // This stays -1 if the child is still running when the timeout runs out.
    return m_Status;
}

int EditorProcess::Terminate() {
    if (Running()) {
        kill(m_Pid, SIGTERM);
        waitpid(m_Pid, &m_Status, 0);
    }
    return m_Status;
}

std::string EditorProcess::StandardError() const {
    std::ifstream in(m_ErrorFile, std::ios::binary);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}
