#include "kernels/decoder/DecoderProcess.h"

#include "kernels/files/FileDescriptor.h"
#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/PixelAlloc.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace decoder {

namespace {

struct Helper {
    pid_t pid = -1;
    int channel = -1;
};

// Helpers are started from one long-lived thread: a helper ends with the thread that started it
// (PR_SET_PDEATHSIG), and a worker thread of the editor lasts one open only.
class Starter {
public:
    Starter() {
        std::thread([this] { Run(); }).detach();
    }

    Helper Take(Drill drill) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (drill == Drill::None && !m_Spares.empty()) {
            const Helper helper = m_Spares.front();
            m_Spares.pop_front();
            m_Changed.notify_all();
            return helper;
        }
        auto order = std::make_shared<std::promise<Helper>>();
        std::future<Helper> delivered = order->get_future();
        m_Orders.push_back({drill, order});
        m_Changed.notify_all();
        lock.unlock();
        return delivered.get();
    }

    void KeepSpares(int count) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Wanted = count < 0 ? 0 : count;
        m_Changed.notify_all();
    }

    void SetProgram(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Program = path.empty() ? "/proc/self/exe" : path;
        Drop();
    }

    void SetDrill(Drill drill) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Drill = drill;
    }
    Drill CurrentDrill() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Drill;
    }

private:
    struct Order {
        Drill drill;
        std::shared_ptr<std::promise<Helper>> promise;
    };

    void Run() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            m_Changed.wait(lock,
                           [this] { return !m_Orders.empty() || int(m_Spares.size()) < m_Wanted; });
            const std::string program = m_Program;
            if (!m_Orders.empty()) {
                Order order = m_Orders.front();
                m_Orders.pop_front();
                lock.unlock();
                order.promise->set_value(Start(program, order.drill));
                lock.lock();
                continue;
            }
            lock.unlock();
            const Helper spare = Start(program, Drill::None);
            lock.lock();
            if (spare.pid < 0)
                m_Wanted = 0; // cannot start any: do not spin
            else if (program == m_Program)
                m_Spares.push_back(spare);
            else
                End(spare);
        }
    }

    // Spares of another program are of no use any more.
    void Drop() {
        for (const Helper& spare : m_Spares)
            End(spare);
        m_Spares.clear();
    }

public:
    static void End(const Helper& helper) {
        if (helper.channel >= 0)
            ::close(helper.channel);
        if (helper.pid > 0) {
            ::kill(helper.pid, SIGKILL);
            int status;
            while (::waitpid(helper.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

private:
    static Helper Start(const std::string& program, Drill drill) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return {};
        // An empty environment but for the sanitizers' options.
        std::vector<std::string> environment;
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        std::string name = "tavrin-mirova-decoder", hidden = kHelperArgument,
                    parent = std::to_string(::getpid()),
                    drillArgument = "drill=" + std::to_string(unsigned(drill)),
                    unconfined = "unconfined";
        std::vector<char*> argv{name.data(), hidden.data(), parent.data()};
        if (drill != Drill::None)
            argv.push_back(drillArgument.data());
        // Valgrind's run (scripts/valgrind.sh) follows the helpers, and valgrind needs system
        // calls and memory the sandbox and the limits would refuse: only there is it lifted.
        const char* lift = std::getenv("TM_HELPER_UNCONFINED");
        if (lift && std::strcmp(lift, "1") == 0)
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
        Helper helper;
        const int failed = ::posix_spawn(&helper.pid, program.c_str(), &actions, &attributes,
                                         argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(pair[1]);
        if (failed != 0) {
            ::close(pair[0]);
            return {};
        }
        helper.channel = pair[0];
        return helper;
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<Helper> m_Spares;
    std::deque<Order> m_Orders;
    int m_Wanted = 0;
    std::string m_Program = "/proc/self/exe";
    Drill m_Drill = Drill::None;
};

Starter& Helpers() {
    // Never destroyed: its thread runs as long as the program.
    static Starter* starter = new Starter;
    return *starter;
}

std::atomic<long long> g_TimeLimitMs{0};

bool SendWithDescriptor(int channel, const void* data, std::size_t size, int fd) {
    iovec part{const_cast<void*>(data), size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    ssize_t sent;
    do
        sent = ::sendmsg(channel, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == ssize_t(size);
}

using Clock = std::chrono::steady_clock;

enum class Wait { Message, Closed, TimedOut, Cancelled };

// One message from the helper into `buffer` (any descriptor it carries is closed unread).
Wait ReceiveMessage(int channel, Clock::time_point deadline, const std::atomic<bool>* cancel,
                    std::vector<unsigned char>& buffer, std::size_t capacity) {
    for (;;) {
        if (cancel && cancel->load())
            return Wait::Cancelled;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Wait::TimedOut;
        // Short slices so that a cancel is seen at once.
        pollfd watch{channel, POLLIN, 0};
        const int ready = ::poll(&watch, 1, int(std::min<long long>(left.count(), 50)));
        if (ready < 0 && errno != EINTR)
            return Wait::Closed;
        if (ready <= 0)
            continue;
        buffer.resize(capacity + 1);
        iovec part{buffer.data(), buffer.size()};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(channel, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        for (cmsghdr* h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h))
            if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_RIGHTS)
                for (std::size_t i = 0; i < (h->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++i) {
                    int fd;
                    std::memcpy(&fd, CMSG_DATA(h) + i * sizeof(int), sizeof fd);
                    ::close(fd);
                }
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return Wait::Closed;
        // A message longer than expected is cut (MSG_TRUNC): the size check refuses it.
        buffer.resize((message.msg_flags & MSG_TRUNC) ? capacity + 1 : std::size_t(got));
        return Wait::Message;
    }
}

// How the helper ended, in a few plain words.
std::string HowItStopped(pid_t pid) {
    // It has closed its channel or said something wrong; give it a moment to end by itself.
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 100 && (done = ::waitpid(pid, &status, WNOHANG)) == 0; ++i)
        ::usleep(10000);
    if (done != pid) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return "its reply was malformed";
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == kExitOutOfMemory ? "it used too much memory"
                                                       : "its reply was malformed";
    switch (WTERMSIG(status)) {
    case SIGXCPU:
        return "it ran out of time";
    case SIGKILL:
        return "it was killed";
    case SIGSYS:
        return "it tried something it may not do";
    default:
        return "it crashed";
    }
}

Decoded Stopped(const std::string& why) {
    Decoded result;
    result.outcome = Outcome::Stopped;
    result.reason = "the decoder stopped (" + why + ")";
    return result;
}

std::chrono::milliseconds TimeAllowed(std::uint64_t pixels) {
    const long long fixed = g_TimeLimitMs.load();
    return std::chrono::milliseconds(fixed > 0 ? fixed
                                               : (long long)(SecondsAllowedFor(pixels)) * 1000);
}

class Session {
public:
    explicit Session(Helper helper) : m_Helper(helper) {}
    ~Session() { Starter::End(m_Helper); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Decoded Run(int input, Input kind, std::uint64_t pixelLimit, const std::atomic<bool>* cancel) {
        Request request;
        request.input = kind;
        request.pixelLimit = pixelLimit;
        request.threads = std::uint32_t(kernels::ThreadCount());
        if (!SendWithDescriptor(m_Helper.channel, &request, sizeof request, input))
            return Failure(Wait::Closed);

        std::vector<unsigned char> buffer;
        Report size;
        Wait wait = ReceiveMessage(m_Helper.channel, Clock::now() + TimeAllowed(pixelLimit), cancel,
                                   buffer, sizeof(Report));
        if (wait != Wait::Message)
            return Failure(wait);
        if (!ParseHelperReport(buffer.data(), buffer.size(), ReportKind::Size, pixelLimit, size))
            return Malformed();
        if (size.kind == ReportKind::Refused)
            return Refusal(size);

        const std::uint64_t bytes = PixelBytes(size.width, size.height, size.alpha != 0);
        FileDescriptor pixels(
            ::memfd_create("tavrin-mirova-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        if (pixels.get() < 0 || ::ftruncate(pixels.get(), off_t(bytes)) != 0)
            return Stopped("there was no memory for the picture");
        Grant grant;
        grant.bytes = bytes;
        if (!SendWithDescriptor(m_Helper.channel, &grant, sizeof grant, pixels.get()))
            return Failure(Wait::Closed);

        const auto deadline =
            Clock::now() + TimeAllowed(std::uint64_t(size.width) * std::uint64_t(size.height));
        Report filled;
        wait = ReceiveMessage(m_Helper.channel, deadline, cancel, buffer, sizeof(Report));
        if (wait != Wait::Message)
            return Failure(wait);
        if (!ParseHelperReport(buffer.data(), buffer.size(), ReportKind::Filled, pixelLimit,
                               filled))
            return Malformed();
        if (filled.kind == ReportKind::Refused)
            return Refusal(filled);
        std::vector<unsigned char> metadata;
        while (metadata.size() < filled.metadataBytes) {
            wait = ReceiveMessage(m_Helper.channel, deadline, cancel, buffer, kMetadataChunk);
            if (wait != Wait::Message)
                return Failure(wait);
            if (buffer.size() > kMetadataChunk ||
                metadata.size() + buffer.size() > filled.metadataBytes)
                return Malformed();
            metadata.insert(metadata.end(), buffer.begin(), buffer.end());
        }
        // The helper is done: whatever it still does can no longer matter.
        Starter::End(m_Helper);
        m_Helper = {};

        // Only sealed pixels of the expected size are read: nothing can change them meanwhile.
        const int seals = ::fcntl(pixels.get(), F_GET_SEALS);
        const int wanted = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
        struct stat info;
        if (seals < 0 || (seals & wanted) != wanted || ::fstat(pixels.get(), &info) != 0 ||
            std::uint64_t(info.st_size) != bytes)
            return Stopped("its reply was malformed");
        Decoded result;
        if (!CopyPixels(pixels.get(), size, bytes, result))
            return Stopped("there was no memory for the picture");
        result.outcome = Outcome::Decoded;
        result.info.width = size.width;
        result.info.height = size.height;
        result.info.alpha = size.alpha != 0;
        result.info.type = size.type;
        result.info.hasMask = size.hasMask != 0;
        std::memcpy(result.info.mask, size.mask, 3);
        std::memcpy(result.info.resolution, size.resolution, sizeof size.resolution);
        result.endsEarly = filled.endsEarly != 0;
        result.metadata = CameraMetadata::FromSerialised(metadata.data(), metadata.size());
        return result;
    }

private:
    static bool CopyPixels(int fd, const Report& size, std::uint64_t bytes, Decoded& result) {
        void* map = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (map == MAP_FAILED)
            return false;
        const std::size_t colours = std::size_t(size.width) * std::size_t(size.height) * 3;
        // The image takes memory that free() releases, huge-page backed where it is large.
        result.rgb.reset(kernels::AllocPixels(colours));
        if (size.alpha)
            result.alpha.reset(kernels::AllocPixels(colours / 3));
        const bool ok = result.rgb && (!size.alpha || result.alpha);
        if (ok) {
            std::memcpy(result.rgb.get(), map, colours);
            if (size.alpha)
                std::memcpy(result.alpha.get(), static_cast<unsigned char*>(map) + colours,
                            colours / 3);
        }
        ::munmap(map, bytes);
        return ok;
    }

    Decoded Refusal(const Report& report) {
        Decoded result;
        result.outcome = Outcome::Refused;
        result.reason = report.reason;
        return result;
    }

    Decoded Malformed() { return Stopped("its reply was malformed"); }

    Decoded Failure(Wait wait) {
        if (wait == Wait::Cancelled) {
            Decoded result;
            result.outcome = Outcome::Cancelled;
            result.reason = "cancelled";
            return result;
        }
        if (wait == Wait::TimedOut)
            return Stopped("it ran out of time");
        const Helper helper = m_Helper;
        m_Helper = {};
        ::close(helper.channel);
        return Stopped(HowItStopped(helper.pid));
    }

    Helper m_Helper;
};

Decoded Run(int input, Input kind, std::uint64_t pixelLimit, const std::atomic<bool>* cancel) {
    const Drill drill = Helpers().CurrentDrill();
    Helper helper = Helpers().Take(drill);
    if (helper.pid < 0)
        return Stopped("it could not be started");
    // A spare that has ended meanwhile (killed from outside, say) is replaced once.
    if (drill == Drill::None) {
        pollfd watch{helper.channel, POLLIN, 0};
        if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR))) {
            Starter::End(helper);
            helper = Helpers().Take(Drill::None);
            if (helper.pid < 0)
                return Stopped("it could not be started");
        }
    }
    Session session(helper);
    return session.Run(input, kind, pixelLimit, cancel);
}

Decoded Refused(const std::string& reason) {
    Decoded result;
    result.outcome = Outcome::Refused;
    result.reason = reason;
    return result;
}

} // namespace

Decoded DecodeFileInHelper(int fd, std::uint64_t pixelLimit, const std::atomic<bool>* cancel) {
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return Refused(std::strerror(EBADF));
    if (S_ISDIR(info.st_mode))
        return Refused("it is a folder");
    if (!S_ISREG(info.st_mode))
        return Refused("it is not a regular file");
    return Run(fd, Input::File, pixelLimit, cancel);
}

Decoded DecodeBytesInHelper(const void* data, std::size_t size, std::uint64_t pixelLimit,
                            const std::atomic<bool>* cancel) {
    if (size > kMaxInputBytes)
        return Refused("it is too large");
    FileDescriptor bytes(::memfd_create("tavrin-mirova-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (bytes.get() < 0)
        return Stopped("there was no memory for the file");
    const auto* from = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(bytes.get(), from + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Stopped("there was no memory for the file");
        done += std::size_t(n);
    }
    if (::fcntl(bytes.get(), F_ADD_SEALS,
                F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return Stopped("there was no memory for the file");
    return Run(bytes.get(), Input::Bytes, pixelLimit, cancel);
}

void KeepSpareHelpers(int count) {
    Helpers().KeepSpares(count);
}

void SetHelperProgram(const std::string& path) {
    Helpers().SetProgram(path);
}

void SetHelperDrill(Drill drill) {
    Helpers().SetDrill(drill);
}

void SetHelperTimeLimit(std::chrono::milliseconds limit) {
    g_TimeLimitMs = limit.count();
}

} // namespace decoder
