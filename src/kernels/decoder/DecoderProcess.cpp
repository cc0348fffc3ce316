#include "kernels/decoder/DecoderProcess.h"

#include "kernels/decoder/ServerLink.h"
#include "kernels/decoder/SocketMessages.h"
#include "kernels/files/FileDescriptor.h"
#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/PixelAlloc.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace decoder {

namespace {

std::atomic<long long> g_TimeLimitMs{0};
std::atomic<std::uint32_t> g_Drill{0};
std::atomic<pid_t> g_LastHelper{-1};
std::atomic<bool> g_PixelsThroughMemfd{false};
std::atomic<std::uint64_t> g_ServerCpuMicros{0};

using Clock = std::chrono::steady_clock;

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

// How a helper ended, from the wait status its server reported, in a few plain words.
std::string HowItEnded(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == kExitOutOfMemory ? "it used too much memory"
                                                       : "its reply was malformed";
    if (!WIFSIGNALED(status))
        return "its reply was malformed";
    switch (WTERMSIG(status)) {
    case SIGXCPU:
    case SIGALRM:
        return "it ran out of time";
    case SIGKILL:
        return "it was killed";
    case SIGSYS:
        return "it tried something it may not do";
    default:
        return "it crashed";
    }
}

// One decode: the helper's messages on its reply socket, with the server's notes of the
// helper's start and end among them.
class Session {
public:
    Session(FileDescriptor reply, pid_t server) : m_Reply(std::move(reply)), m_Server(server) {}
    ~Session() { Finish(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // `throughMemfd`: the pixels are asked for in the memfd even where the helper's memory
    // could be read.
    Decoded Run(std::uint64_t pixelLimit, const std::atomic<bool>* cancel, bool throughMemfd) {
        std::vector<unsigned char> buffer;
        Report size;
        Wait wait = Next(Clock::now() + TimeAllowed(pixelLimit), cancel, buffer, sizeof(Report));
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
        const int granted = pixels.get();
        if (!SendMessage(m_Reply.get(), &grant, sizeof grant, &granted, 1))
            return GoneEarly();

        const auto deadline =
            Clock::now() + TimeAllowed(std::uint64_t(size.width) * std::uint64_t(size.height));
        Report filled;
        wait = Next(deadline, cancel, buffer, sizeof(Report));
        if (wait != Wait::Message)
            return Failure(wait);
        if (!ParseHelperReport(buffer.data(), buffer.size(), ReportKind::Filled, pixelLimit,
                               filled))
            return Malformed();
        if (filled.kind == ReportKind::Refused)
            return Refusal(filled);
        std::vector<unsigned char> metadata, profile;
        wait = TakeBlock(deadline, cancel, buffer, filled.metadataBytes, metadata);
        if (wait == Wait::Message)
            wait = TakeBlock(deadline, cancel, buffer, filled.profileBytes, profile);
        if (wait != Wait::Message)
            return Failure(wait);
        Decoded result;
        if (!AllocatePixels(size, result))
            return Stopped("there was no memory for the picture");
        if (filled.pixelsAt != 0 && !throughMemfd && ReadHelperMemory(filled, size, result)) {
            Handover read;
            read.kind = HandoverKind::Read;
            // The helper has answered in full: it ends by itself (Finish).
            m_Complete = true;
            SendMessage(m_Reply.get(), &read, sizeof read);
        } else {
            wait =
                TakeSealedPixels(deadline, cancel, buffer, pixels.get(), pixelLimit, size, result);
            if (wait != Wait::Message)
                return Failure(wait);
        }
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
        // Parsed in the helper; here only its header is looked at, and one that lies is dropped.
        if (LooksLikeRgbProfile(profile.data(), profile.size()))
            result.colourProfile = std::move(profile);
        result.jpegQuality = int(filled.jpegQuality);
        result.orientation = filled.orientation != 0 ? int(filled.orientation) : 1;
        result.note = filled.reason;
        return result;
    }

    // The server went away before it said the helper had started.
    bool LostBeforeStart() const { return m_Lost && m_Pid < 0; }

private:
    enum class Wait { Message, Ended, Closed, TimedOut, Cancelled, Malformed };

    // A block of `bytes` the helper sends in chunks after its report, into `block`.
    Wait TakeBlock(Clock::time_point deadline, const std::atomic<bool>* cancel,
                   std::vector<unsigned char>& buffer, std::uint32_t bytes,
                   std::vector<unsigned char>& block) {
        while (block.size() < bytes) {
            const Wait wait = Next(deadline, cancel, buffer, kMetadataChunk);
            if (wait != Wait::Message)
                return wait;
            if (buffer.size() > kMetadataChunk || block.size() + buffer.size() > bytes)
                return Wait::Malformed;
            block.insert(block.end(), buffer.begin(), buffer.end());
        }
        return Wait::Message;
    }

    // The helper's next message into `buffer`; the server's notes are taken in on the way.
    Wait Next(Clock::time_point deadline, const std::atomic<bool>* cancel,
              std::vector<unsigned char>& buffer, std::size_t capacity) {
        for (;;) {
            if (m_Ended)
                return Wait::Ended;
            if (cancel && cancel->load())
                return Wait::Cancelled;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return Wait::TimedOut;
            // Short slices so that a cancel is seen at once.
            pollfd watch{m_Reply.get(), POLLIN, 0};
            const int ready = ::poll(&watch, 1, int(std::min<long long>(left.count(), 50)));
            if (ready < 0 && errno != EINTR)
                return Wait::Closed;
            if (ready <= 0)
                continue;
            buffer.resize(std::max(capacity, sizeof(ServerNote)) + 1);
            Received got;
            const Got outcome =
                ReceiveMessage(m_Reply.get(), buffer.data(), buffer.size(), false, got);
            if (outcome == Got::Again)
                continue;
            if (outcome != Got::Message)
                return Wait::Closed;
            if (got.sender == m_Server) {
                TakeNote(buffer, got);
                continue;
            }
            // Whatever descriptor a helper sends is closed unread.
            CloseReceived(got);
            // A message longer than expected is cut: the size check refuses it.
            buffer.resize(got.truncated || got.bytes > capacity ? capacity + 1 : got.bytes);
            return Wait::Message;
        }
    }

    void TakeNote(const std::vector<unsigned char>& buffer, Received& got) {
        ServerNote note;
        if (got.bytes != sizeof note || got.truncated) {
            CloseReceived(got);
            return;
        }
        std::memcpy(&note, buffer.data(), sizeof note);
        if (note.magic == kNoteMagic && note.kind == NoteKind::Started && got.fdCount == 1) {
            m_Handle = FileDescriptor(got.fds[0]);
            got.fdCount = 0;
            m_Pid = note.pid;
            g_LastHelper = note.pid;
            if (m_Killed)
                Signal();
        } else if (note.magic == kNoteMagic && note.kind == NoteKind::Ended) {
            m_Ended = true;
            m_Status = note.status;
            g_ServerCpuMicros = note.cpuMicros;
        }
        CloseReceived(got);
    }

    void Signal() {
        if (m_Handle.get() >= 0 && !m_Ended)
            // Through syscall(): glibc 2.36's declaration lacks C linkage in C++.
            ::syscall(SYS_pidfd_send_signal, m_Handle.get(), SIGKILL, nullptr, 0);
    }

    // Ends the helper (once its pidfd is there).
    void Kill() {
        m_Killed = true;
        Signal();
    }

    // Waits for the server's word that the helper has ended, so that nothing of it is left and
    // the server's CPU count includes it. A helper that has answered in full ends by itself.
    void Finish() {
        if (m_Reply.get() < 0)
            return;
        const auto grace = ServerUnconfined() ? std::chrono::seconds(30) : std::chrono::seconds(1);
        if (!m_Complete)
            Kill();
        std::vector<unsigned char> ignored;
        const auto deadline = Clock::now() + grace;
        Wait wait = Wait::Message;
        while ((wait = Next(deadline, nullptr, ignored, 0)) == Wait::Message) {
        }
        if (wait == Wait::TimedOut && m_Complete) {
            Kill();
            while (Next(Clock::now() + std::chrono::seconds(1), nullptr, ignored, 0) ==
                   Wait::Message) {
            }
        }
        m_Reply.Close();
    }

    static bool AllocatePixels(const Report& size, Decoded& result) {
        const std::size_t colours = std::size_t(size.width) * std::size_t(size.height) * 3;
        // The image takes memory that free() releases, huge-page backed where it is large.
        result.rgb.reset(kernels::AllocPixels(colours));
        if (size.alpha)
            result.alpha.reset(kernels::AllocPixels(colours / 3));
        return result.rgb && (!size.alpha || result.alpha);
    }

    // Copies the pixels straight out of the helper's memory: one copy, between huge pages. The
    // helper waits meanwhile and cannot end or be replaced by another process, since it only
    // goes on the Handover; the pidfd shows it was still there when the copy ended. Whatever
    // the helper put at that address is only copied, as any pixel values it could have decoded.
    bool ReadHelperMemory(const Report& filled, const Report& size, Decoded& result) {
        if (m_Pid <= 0 || m_Handle.get() < 0 || m_Ended)
            return false;
        const std::size_t colours = std::size_t(size.width) * std::size_t(size.height) * 3;
        if (!ReadRemote(result.rgb.get(), colours, filled.pixelsAt) ||
            (size.alpha && !ReadRemote(result.alpha.get(), colours / 3, filled.pixelsAt + colours)))
            return false;
        pollfd exited{m_Handle.get(), POLLIN, 0};
        return ::poll(&exited, 1, 0) == 0;
    }

    // Split over the cores as a kernel is: a 24-megapixel picture is 72 MB to copy.
    bool ReadRemote(std::uint8_t* to, std::size_t size, std::uint64_t from) const {
        constexpr std::size_t kPart = kernels::kHugePageBytes;
        std::atomic<bool> ok{true};
        kernels::ParallelFor(
            (size + kPart - 1) / kPart, 4, [&](std::size_t begin, std::size_t end) {
                const std::size_t first = begin * kPart, last = std::min(size, end * kPart);
                if (!ReadRemotePart(to + first, last - first, from + first))
                    ok = false;
            });
        return ok;
    }

    bool ReadRemotePart(std::uint8_t* to, std::size_t size, std::uint64_t from) const {
        for (std::size_t done = 0; done < size;) {
            iovec local{};
            local.iov_base = to + done;
            local.iov_len = size - done;
            // An address in the helper, never dereferenced here: the kernel reads it there.
            void* at = reinterpret_cast<void*>( // NOLINT(performance-no-int-to-ptr)
                std::uintptr_t(from + done));
            const iovec remote{at, size - done};
            const ssize_t n = ::process_vm_readv(m_Pid, &local, 1, &remote, 1, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += std::size_t(n);
        }
        return true;
    }

    // Where the system forbids reading another process's memory: the helper writes the pixels
    // into the memfd and seals it; only sealed pixels of the expected size are read, so nothing
    // can change them meanwhile.
    Wait TakeSealedPixels(Clock::time_point deadline, const std::atomic<bool>* cancel,
                          std::vector<unsigned char>& buffer, int memfd, std::uint64_t pixelLimit,
                          const Report& size, Decoded& result) {
        Handover through;
        through.kind = HandoverKind::ThroughMemfd;
        if (!SendMessage(m_Reply.get(), &through, sizeof through))
            return Wait::Closed;
        const Wait wait = Next(deadline, cancel, buffer, sizeof(Report));
        if (wait != Wait::Message)
            return wait;
        Report sealed;
        if (!ParseHelperReport(buffer.data(), buffer.size(), ReportKind::Filled, pixelLimit,
                               sealed) ||
            sealed.kind != ReportKind::Filled || sealed.pixelsAt != 0 ||
            sealed.metadataBytes != 0 || sealed.profileBytes != 0)
            return Wait::Malformed;
        // The helper has answered in full: it ends by itself (Finish).
        m_Complete = true;
        const std::uint64_t bytes = PixelBytes(size.width, size.height, size.alpha != 0);
        const int seals = ::fcntl(memfd, F_GET_SEALS);
        const int wanted = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
        struct stat info;
        if (seals < 0 || (seals & wanted) != wanted || ::fstat(memfd, &info) != 0 ||
            std::uint64_t(info.st_size) != bytes)
            return Wait::Malformed;
        const std::size_t colours = std::size_t(size.width) * std::size_t(size.height) * 3;
        // Read, not mapped: one copy in the kernel, without mapping and unmapping every page.
        if (!ReadAt(memfd, result.rgb.get(), colours, 0) ||
            (size.alpha && !ReadAt(memfd, result.alpha.get(), colours / 3, off_t(colours))))
            return Wait::Malformed;
        return Wait::Message;
    }

    static bool ReadAt(int fd, std::uint8_t* to, std::size_t size, off_t offset) {
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::pread(fd, to + done, size - done, offset + off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += std::size_t(n);
        }
        return true;
    }

    Decoded Refusal(const Report& report) {
        Decoded result;
        result.outcome = Outcome::Refused;
        result.reason = report.reason;
        return result;
    }

    Decoded Malformed() { return Stopped("its reply was malformed"); }

    // The helper's socket refused a message: it has ended, or soon will; its status says why.
    Decoded GoneEarly() {
        std::vector<unsigned char> ignored;
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        Wait wait = Wait::Message;
        while ((wait = Next(deadline, nullptr, ignored, 0)) == Wait::Message) {
        }
        return Failure(wait == Wait::TimedOut ? Wait::Closed : wait);
    }

    Decoded Failure(Wait wait) {
        switch (wait) {
        case Wait::Cancelled: {
            Decoded result;
            result.outcome = Outcome::Cancelled;
            result.reason = "cancelled";
            return result;
        }
        case Wait::TimedOut:
            return Stopped("it ran out of time");
        case Wait::Malformed:
            return Malformed();
        case Wait::Ended:
            return Stopped(HowItEnded(m_Status));
        default:
            m_Lost = true;
            // The socket closed with no word of the helper's end: the server itself has gone,
            // and its helpers with it.
            return Stopped(m_Pid > 0 ? "it was killed" : "it could not be started");
        }
    }

    FileDescriptor m_Reply;
    pid_t m_Server;
    FileDescriptor m_Handle{-1}; // pidfd of the helper, once the server has said it started
    pid_t m_Pid = -1;
    bool m_Ended = false;
    int m_Status = 0;
    bool m_Killed = false;
    bool m_Complete = false;
    bool m_Lost = false;
};

Decoded Run(int input, Input kind, std::uint64_t pixelLimit, const std::atomic<bool>* cancel) {
    Request request;
    request.input = kind;
    request.pixelLimit = pixelLimit;
    request.threads = std::uint32_t(kernels::ThreadCount());
    request.drill = Drill(g_Drill.load());
    // A server that dies before it forks the helper (killed by hand a moment before) costs no
    // file: the request goes once more, to a new server.
    for (int attempt = 0;; ++attempt) {
        FileDescriptor reply(-1);
        pid_t server = -1;
        if (!SubmitDecode(request, input, reply, server))
            return Stopped("it could not be started");
        Session session(std::move(reply), server);
        // The unsealed drill checks the parent's check of the seals, on the memfd's way.
        const bool throughMemfd = g_PixelsThroughMemfd || request.drill == Drill::Unsealed;
        Decoded result = session.Run(pixelLimit, cancel, throughMemfd);
        if (attempt > 0 || !session.LostBeforeStart())
            return result;
    }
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
    Decoded decoded = Run(fd, Input::File, pixelLimit, cancel);
    decoded.fileSize = std::int64_t(info.st_size);
    decoded.fileModifiedNs = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return decoded;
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

void StartDecoderServer() {
    StartServer();
}

void StopDecoderServer() {
    StopServer();
    // Reaped, the server's time is in this process's own count of its children now.
    g_ServerCpuMicros = 0;
}

double DecoderServerCpuSeconds() {
    return double(g_ServerCpuMicros.load()) / 1e6;
}

void SetHelperProgram(const std::string& path) {
    SetServerProgram(path);
}

void SetHelperDrill(Drill drill) {
    g_Drill = std::uint32_t(drill);
}

void SetHelperPixelsThroughMemfd(bool memfd) {
    g_PixelsThroughMemfd = memfd;
}

void SetHelperTimeLimit(std::chrono::milliseconds limit) {
    g_TimeLimitMs = limit.count();
}

pid_t DecoderServerPid() {
    return ServerPid();
}

pid_t LastHelperPid() {
    return g_LastHelper.load();
}

} // namespace decoder
