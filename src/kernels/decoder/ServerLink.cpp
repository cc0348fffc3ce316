#include "kernels/decoder/ServerLink.h"

#include "kernels/decoder/SocketMessages.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <sys/auxv.h>
#include <unistd.h>
#include <vector>

namespace decoder {

namespace {

// Added to the sanitizers' options of the server and its helpers (see Start).
constexpr const char* kHelperAsanOptions =
    ":detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0";

struct Process {
    pid_t pid = -1;
    int control = -1;
};

// The server is started from one long-lived thread: it ends with the thread that started it
// (PR_SET_PDEATHSIG), and a worker thread of the editor lasts one open only.
class Spawner {
public:
    Spawner() {
        std::thread([this] { Run(); }).detach();
    }

    Process Spawn(const std::string& program) {
        std::packaged_task<Process()> job([program] { return Start(program); });
        std::future<Process> started = job.get_future();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Jobs.push_back(std::move(job));
        }
        m_Changed.notify_one();
        return started.get();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            m_Changed.wait(lock, [this] { return !m_Jobs.empty(); });
            std::packaged_task<Process()> job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    static Process Start(const std::string& program) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return {};
        // An empty environment but for the sanitizers' options. In the server and its helpers
        // the leak checker stays off (a helper ends by design without freeing what the server
        // set up), and a crash stays a crash the parent can name rather than a report and an
        // exit status. Every library call is bound once at the server's start: bound lazily, each
        // helper would look up again every function it calls first, a few milliseconds a file.
        std::vector<std::string> environment{"LD_BIND_NOW=1"};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                environment.push_back(
                    std::string(name) + "=" + value +
                    (std::strcmp(name, "ASAN_OPTIONS") == 0 ? kHelperAsanOptions : ""));
        // Valgrind's run also hands the server the stand-ins it preloads for instructions
        // valgrind cannot run (tools/valgrind_timer_stand_in.c).
        if (const char* preload = std::getenv("LD_PRELOAD"); preload && ServerUnconfined())
            environment.push_back(std::string("LD_PRELOAD=") + preload);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        std::string name = "tavrin-mirova-decoder", hidden = kHelperArgument,
                    parent = std::to_string(::getpid()), unconfined = "unconfined";
        std::vector<char*> argv{name.data(), hidden.data(), parent.data()};
        // Valgrind's run (scripts/valgrind.sh) follows the server and its forks, and valgrind
        // needs system calls and memory the sandbox and the limits would refuse: only there is
        // it lifted.
        if (ServerUnconfined())
            argv.push_back(unconfined.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
        // Its own process group: Ctrl+C at a terminal reaches the batch, which decides.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF);
        Process server;
        const int failed = ::posix_spawn(&server.pid, program.c_str(), &actions, &attributes,
                                         argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(pair[1]);
        if (failed != 0) {
            ::close(pair[0]);
            return {};
        }
        server.control = pair[0];
        return server;
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::packaged_task<Process()>> m_Jobs;
};

// Valgrind cannot start /proc/self/exe (it names valgrind's own tool there), but it answers the
// question which program that is with ours. Elsewhere /proc/self/exe stays: a name on disk could
// be replaced meanwhile.
std::string UnderValgrind(const std::string& program) {
    if (program != "/proc/self/exe")
        return program;
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : program;
}

// The name the system ran this program by, absolute: what execve was given (the shell has already
// looked it up in PATH), joined to the folder the program started in. Asked for when the first
// server starts, before anything could change the working folder.
const std::string& StartedAs() {
    static const std::string name = [] {
        // The auxiliary vector hands the name's address over as an integer.
        const auto* given = reinterpret_cast<const char*>( // NOLINT(performance-no-int-to-ptr)
            ::getauxval(AT_EXECFN));
        if (!given || !*given)
            return std::string();
        if (given[0] == '/')
            return std::string(given);
        char folder[4096];
        return ::getcwd(folder, sizeof folder) ? std::string(folder) + "/" + given : std::string();
    }();
    return name;
}

// Without /proc (a container or a mount namespace of its own) /proc/self/exe names nothing; the
// program is then started by the name it was started by.
std::string Reachable(const std::string& program) {
    if (program != "/proc/self/exe" || ::access(program.c_str(), X_OK) == 0 || StartedAs().empty())
        return program;
    return StartedAs();
}

void Wait(pid_t pid) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

class Link {
public:
    bool Submit(const Request& request, int input, FileDescriptor& reply, pid_t& server) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A server that has died since the last request (killed by hand, say) is replaced once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_Server.control < 0 && !StartLocked())
                return false;
            int pair[2];
            if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
                return false;
            FileDescriptor mine(pair[0]), theirs(pair[1]);
            const int on = 1;
            if (::setsockopt(mine.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0)
                return false;
            const int fds[2] = {input, theirs.get()};
            if (SendMessage(m_Server.control, &request, sizeof request, fds, 2)) {
                reply = std::move(mine);
                server = m_Server.pid;
                return true;
            }
            EndLocked(true);
        }
        return false;
    }

    void Start() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Server.control < 0)
            StartLocked();
    }

    void Stop() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        EndLocked(false);
    }

    void SetProgram(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        EndLocked(false);
        m_Program = path.empty() ? "/proc/self/exe" : path;
    }

    pid_t Pid() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Server.pid;
    }

private:
    bool StartLocked() {
        m_Server =
            m_Spawner.Spawn(ServerUnconfined() ? UnderValgrind(m_Program) : Reachable(m_Program));
        return m_Server.control >= 0;
    }

    // `kill`: it has failed; otherwise it ends by itself once its control socket closes.
    void EndLocked(bool kill) {
        if (m_Server.control >= 0)
            ::close(m_Server.control);
        if (m_Server.pid > 0) {
            if (kill)
                ::kill(m_Server.pid, SIGKILL);
            Wait(m_Server.pid);
        }
        m_Server = {};
    }

    std::mutex m_Mutex;
    Spawner m_Spawner;
    Process m_Server;
    std::string m_Program = "/proc/self/exe";
};

Link& TheLink() {
    // Never destroyed: its spawning thread runs as long as the program.
    static Link* link = new Link;
    return *link;
}

} // namespace

bool SubmitDecode(const Request& request, int input, FileDescriptor& reply, pid_t& server) {
    return TheLink().Submit(request, input, reply, server);
}

void StartServer() {
    TheLink().Start();
}

void StopServer() {
    TheLink().Stop();
}

void SetServerProgram(const std::string& path) {
    TheLink().SetProgram(path);
}

pid_t ServerPid() {
    return TheLink().Pid();
}

bool ServerUnconfined() {
    const char* lift = std::getenv("TM_HELPER_UNCONFINED");
    return lift && std::strcmp(lift, "1") == 0;
}

} // namespace decoder
