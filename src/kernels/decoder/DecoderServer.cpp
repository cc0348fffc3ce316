#include "kernels/decoder/DecoderServer.h"

#include "kernels/decoder/DecoderHelper.h"
#include "kernels/decoder/SocketMessages.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <map>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace decoder {

namespace {

// Far more than the batch's workers and the editor's opens together; a request beyond it is
// refused (its reply socket closed without a note).
constexpr std::size_t kMaxHelpers = 256;

std::uint64_t CpuMicros() {
    auto micros = [](const timeval& t) {
        return std::uint64_t(t.tv_sec) * 1000000u + std::uint64_t(t.tv_usec);
    };
    rusage self{}, children{};
    ::getrusage(RUSAGE_SELF, &self);
    ::getrusage(RUSAGE_CHILDREN, &children);
    return micros(self.ru_utime) + micros(self.ru_stime) + micros(children.ru_utime) +
           micros(children.ru_stime);
}

class Server {
public:
    Server(int control, HelperMain helper) : m_Control(control), m_Helper(helper) {}

    int Run() {
        sigset_t child;
        sigemptyset(&child);
        sigaddset(&child, SIGCHLD);
        if (::sigprocmask(SIG_BLOCK, &child, nullptr) != 0)
            return kExitProtocol;
        m_Signals = ::signalfd(-1, &child, SFD_CLOEXEC | SFD_NONBLOCK);
        if (m_Signals < 0)
            return kExitProtocol;
        PrepareSpare();
        for (;;) {
            pollfd watch[2] = {{m_Control, POLLIN, 0}, {m_Signals, POLLIN, 0}};
            if (::poll(watch, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (watch[1].revents & POLLIN) {
                signalfd_siginfo info;
                while (::read(m_Signals, &info, sizeof info) == ssize_t(sizeof info)) {
                }
                Reap(WNOHANG);
            }
            if (watch[0].revents & POLLIN) {
                if (!Accept())
                    break;
            } else if (watch[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                break;
            }
        }
        // The parent is done or gone: nothing started here outlives it.
        for (const auto& [pid, reply] : m_Live)
            ::kill(pid, SIGKILL);
        if (m_Spare.pid > 0) {
            ::kill(m_Spare.pid, SIGKILL);
            ::waitpid(m_Spare.pid, nullptr, 0);
            ::close(m_Spare.link);
            m_Spare = Spare();
        }
        while (!m_Live.empty() && Reap(0)) {
        }
        return 0;
    }

private:
    // False when the control socket has closed.
    bool Accept() {
        Request request;
        Received got;
        const Got outcome = ReceiveMessage(m_Control, &request, sizeof request, false, got);
        if (outcome == Got::Again)
            return true;
        if (outcome != Got::Message)
            return false;
        if (got.bytes != sizeof request || got.truncated || request.magic != kMagic ||
            got.fdCount != 2 || m_Live.size() >= kMaxHelpers) {
            CloseReceived(got);
            return true;
        }
        Start(request, got.fds[0], got.fds[1]);
        return true;
    }

    // The helper for the next request is forked ahead and waits for it: the fork, and what the
    // fork makes the kernel copy, are then off the way of the file the user is waiting for.
    void Start(const Request& request, int input, int reply) {
        pid_t pid = -1;
        if (m_Spare.pid > 0) {
            const int fds[2] = {input, reply};
            if (SendMessage(m_Spare.link, &request, sizeof request, fds, 2, false))
                pid = m_Spare.pid;
            // A spare that cannot take its request has died: its end is reaped as any other.
            ::close(m_Spare.link);
            m_Spare = Spare();
        }
        if (pid < 0)
            pid = Fork([&] { return m_Helper(request, input, reply); });
        ::close(input);
        if (pid < 0) {
            ::close(reply);
            return;
        }
        // The pidfd lets the parent end this very process, never another that got its pid.
        // (Through syscall(): glibc 2.36's declaration lacks C linkage in C++.)
        const int handle = int(::syscall(SYS_pidfd_open, pid, 0));
        ServerNote note;
        note.kind = NoteKind::Started;
        note.pid = pid;
        // Never waiting: a helper that fills its own socket must not stall the server.
        SendMessage(reply, &note, sizeof note, &handle, handle >= 0 ? 1 : 0, false);
        if (handle >= 0)
            ::close(handle);
        m_Live[pid] = reply;
        PrepareSpare();
    }

    void PrepareSpare() {
        if (m_Spare.pid > 0)
            return;
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return;
        const int link = pair[1];
        const pid_t pid = Fork([this, link] {
            Request request;
            Received got;
            const Got outcome = ReceiveMessage(link, &request, sizeof request, true, got);
            ::close(link);
            // Anything but a whole request with its two descriptors: the server has gone.
            if (outcome != Got::Message || got.bytes != sizeof request || got.truncated ||
                got.fdCount != 2)
                return kExitProtocol;
            return m_Helper(request, got.fds[0], got.fds[1]);
        });
        ::close(pair[1]);
        if (pid < 0) {
            ::close(pair[0]);
            return;
        }
        m_Spare.pid = pid;
        m_Spare.link = pair[0];
    }

    // Forks a helper, which keeps nothing of the server's but what `run` is given, and ends
    // with what `run` returns.
    template <typename Run> pid_t Fork(const Run& run) {
        const pid_t server = ::getpid();
        const pid_t pid = ::fork();
        if (pid != 0)
            return pid;
        ::close(m_Control);
        ::close(m_Signals);
        for (const auto& [other, socket] : m_Live)
            ::close(socket);
        if (m_Spare.link >= 0)
            ::close(m_Spare.link);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // A fork does not inherit this one; without it a helper would outlive its server.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || ::getppid() != server)
            ::_exit(kExitProtocol);
        ::_exit(run());
    }

    // Reaps ended helpers and tells each one's parent how it ended. False when there was none.
    bool Reap(int options) {
        bool any = false;
        for (;;) {
            int status = 0;
            const pid_t pid = ::waitpid(-1, &status, options);
            if (pid < 0 && errno == EINTR)
                continue;
            if (pid <= 0)
                return any;
            any = true;
            if (pid == m_Spare.pid) {
                ::close(m_Spare.link);
                m_Spare = Spare();
            }
            const auto found = m_Live.find(pid);
            if (found == m_Live.end())
                continue;
            ServerNote note;
            note.kind = NoteKind::Ended;
            note.pid = pid;
            note.status = status;
            note.cpuMicros = CpuMicros();
            SendMessage(found->second, &note, sizeof note, nullptr, 0, false);
            ::close(found->second);
            m_Live.erase(found);
            if (options == 0)
                return true;
        }
    }

    int m_Control;
    HelperMain m_Helper;
    int m_Signals = -1;
    std::map<pid_t, int> m_Live; // helpers not yet reaped, with the server's end of their reply
    // The helper forked ahead for the next request, and the server's end of its link.
    struct Spare {
        pid_t pid = -1;
        int link = -1;
    };
    Spare m_Spare;
};

} // namespace

int ServeDecodes(int control, HelperMain helper) {
    Server server(control, helper);
    return server.Run();
}

bool SingleThreaded() {
    DIR* tasks = ::opendir("/proc/self/task");
    // Without /proc (a container, a mount namespace of its own) the threads cannot be counted.
    // The server's start-up starts none, which every run with /proc checks here.
    if (!tasks)
        return errno == ENOENT;
    int count = 0;
    while (const dirent* entry = ::readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(tasks);
    return count == 1;
}

} // namespace decoder
