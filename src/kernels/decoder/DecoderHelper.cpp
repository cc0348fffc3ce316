#include "kernels/decoder/DecoderHelper.h"

#include "kernels/decoder/DecoderProtocol.h"
#include "kernels/decoder/DecoderSandbox.h"
#include "kernels/decoder/DecoderServer.h"
#include "kernels/decoder/SocketMessages.h"
#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/PixelAlloc.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_set_report_fd(void* fd);
#endif

namespace decoder {

namespace {

// The server's control socket, where the parent put it.
constexpr int kControl = 3;
constexpr std::uint64_t kHeadroom = std::uint64_t(256) << 20;

[[noreturn]] void OutOfMemory() {
    ::_exit(kExitOutOfMemory);
}

// The forked helper's reply socket.
int g_Channel = -1;
DecodeFunction g_Decode = nullptr;
bool g_Unconfined = false;

bool Send(const void* data, std::size_t size) {
    return SendMessage(g_Channel, data, size);
}

// One message of exactly `size` bytes from the parent, with the descriptor it carries.
bool Receive(void* data, std::size_t size, int& fd) {
    Received got;
    fd = -1;
    if (ReceiveMessage(g_Channel, data, size, true, got) != Got::Message)
        return false;
    if (got.fdCount == 1)
        fd = got.fds[0];
    else
        CloseReceived(got);
    return got.bytes == size && !got.truncated && fd >= 0;
}

void SetReason(Report& report, const std::string& reason) {
    // Cut on a character boundary and keep control characters out.
    std::size_t n = std::min(reason.size(), kReasonBytes - 1);
    while (n > 0 && n < reason.size() && (static_cast<unsigned char>(reason[n]) & 0xC0) == 0x80)
        --n;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(reason[i]);
        report.reason[i] = c < 0x20 ? ' ' : char(c);
    }
    report.reason[n] = 0;
    if (n == 0)
        std::strcpy(report.reason, "it holds no image this program can read");
}

// One message of exactly `size` bytes from the parent, with no descriptor.
bool ReceivePlain(void* data, std::size_t size) {
    Received got;
    if (ReceiveMessage(g_Channel, data, size, true, got) != Got::Message)
        return false;
    const bool clean = got.fdCount == 0;
    CloseReceived(got);
    return clean && got.bytes == size && !got.truncated;
}

bool WriteAll(int fd, const std::uint8_t* data, std::uint64_t bytes) {
    for (std::uint64_t done = 0; done < bytes;) {
        const ssize_t n = ::pwrite(fd, data + done, std::size_t(bytes - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::uint64_t(n);
    }
    return true;
}

// The pixels in the helper's own memory, huge-page backed like the parent's: written through
// 4 KB pages of a memfd, a 24-megapixel picture cost over a hundred milliseconds of page faults
// more. The memfd the parent grants is only written when the parent cannot read them here.
class GrantedPixels : public PixelSink {
public:
    GrantedPixels(std::uint64_t pixelLimit, std::uint64_t baseline, Drill drill)
        : m_PixelLimit(pixelLimit), m_Baseline(baseline), m_Drill(drill) {}
    ~GrantedPixels() override {
        if (m_Fd >= 0)
            ::close(m_Fd);
        std::free(m_Pixels);
    }

    kernels::ImageBuffer Take(const PictureInfo& info) override {
        if (m_Fd >= 0)
            return {}; // one picture per helper
        Report report;
        report.kind = ReportKind::Size;
        report.width = info.width;
        report.height = info.height;
        report.alpha = info.alpha ? 1 : 0;
        report.type = info.type;
        report.hasMask = info.hasMask ? 1 : 0;
        std::memcpy(report.mask, info.mask, 3);
        std::memcpy(report.resolution, info.resolution, sizeof report.resolution);
        if (m_Drill == Drill::Oversized) {
            report.width = 1 << 30;
            report.height = 1 << 30;
        }
        const std::uint64_t bytes = PixelBytes(info.width, info.height, info.alpha);
        const std::uint64_t pixels = std::uint64_t(info.width) * std::uint64_t(info.height);
        if (bytes == 0 || pixels > m_PixelLimit || !Send(&report, sizeof report))
            return {};
        // Now that the size is known: the picture held by the reader, its copy handed over and
        // room for the reader's own work.
        LimitMemory(m_Baseline + 2 * bytes + kHeadroom, nullptr);
        LimitCpuSeconds(2 * SecondsAllowedFor(pixels));
        Grant grant;
        int fd = -1;
        if (!Receive(&grant, sizeof grant, fd) || grant.magic != kMagic || grant.bytes != bytes) {
            if (fd >= 0)
                ::close(fd);
            return {};
        }
        m_Fd = fd;
        m_Pixels = kernels::AllocPixels(std::size_t(bytes));
        if (!m_Pixels)
            OutOfMemory();
        m_Bytes = bytes;
        kernels::ImageBuffer buffer;
        buffer.rgb = m_Pixels;
        buffer.alpha =
            info.alpha ? buffer.rgb + std::uint64_t(info.width) * info.height * 3 : nullptr;
        buffer.width = info.width;
        buffer.height = info.height;
        return buffer;
    }

    bool Filled() const { return m_Pixels != nullptr; }
    std::uint64_t Address() const {
        return std::uint64_t(reinterpret_cast<std::uintptr_t>(m_Pixels));
    }

    // Writes the pixels into the memfd and seals it, so that the parent reads pixels that can
    // no longer change.
    bool WriteAndSeal() {
        if (!WriteAll(m_Fd, m_Pixels, m_Bytes))
            return false;
        if (m_Drill == Drill::Unsealed)
            return true;
        return ::fcntl(m_Fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) == 0;
    }

private:
    std::uint64_t m_PixelLimit, m_Baseline;
    Drill m_Drill;
    int m_Fd = -1;
    std::uint8_t* m_Pixels = nullptr;
    std::uint64_t m_Bytes = 0;
};

void RunDrill(Drill drill) {
    switch (drill) {
    case Drill::Crash:
        std::raise(SIGSEGV);
        break;
    case Drill::Hang:
        for (;;)
            ::sleep(1);
    case Drill::Allocate:
        for (;;) {
            auto* block = static_cast<char*>(std::malloc(std::size_t(1) << 20));
            if (!block)
                OutOfMemory();
            for (std::size_t page = 0; page < (std::size_t(1) << 20); page += 4096)
                block[page] = 1;
        }
    case Drill::ForbiddenCall:
        (void)::openat(AT_FDCWD, "/etc/hostname", O_RDONLY);
        break;
    default:
        break;
    }
}

// Under AddressSanitizer a report goes to a file named from the log_path the parent passed on,
// opened now: the sandbox allows no open later.
void OpenSanitizerLog() {
#if defined(__SANITIZE_ADDRESS__)
    const char* options = std::getenv("ASAN_OPTIONS");
    const char* at = options ? std::strstr(options, "log_path=") : nullptr;
    if (!at)
        return;
    std::string path(at + 9);
    path = path.substr(0, path.find(':'));
    path += ".decoder." + std::to_string(::getpid());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0)
        __sanitizer_set_report_fd(reinterpret_cast<void*>(std::intptr_t(fd)));
#endif
}

// One forked helper: its limits and sandbox, then today's file and nothing else.
int DecodeOne(const Request& request, int input, int reply) {
    g_Channel = reply;
    OpenSanitizerLog();
    const Drill drill = request.drill;
    struct stat info;
    if (::fstat(input, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        return kExitProtocol;
    if (request.input == Input::Bytes) {
        const int seals = ::fcntl(input, F_GET_SEALS);
        if (seals < 0 || (seals & (F_SEAL_WRITE | F_SEAL_SHRINK)) != (F_SEAL_WRITE | F_SEAL_SHRINK))
            return kExitProtocol;
    }
    const std::size_t size = std::size_t(info.st_size);
    const std::uint64_t baseline = AddressSpaceInUse();
    // Before the first hostile byte: the largest picture allowed, the input and headroom, the
    // CPU time, and a wall-clock backstop should the parent fail to end a helper that sleeps.
    const std::uint64_t inputBytes = (std::uint64_t(size) + 4095) & ~std::uint64_t(4095);
    if (!g_Unconfined) {
        LimitMemory(baseline + inputBytes +
                        2 * PixelBytes(std::int64_t(request.pixelLimit), 1, true) + kHeadroom,
                    nullptr);
        LimitCpuSeconds(2 * SecondsAllowedFor(request.pixelLimit));
        ::alarm(3 * SecondsAllowedFor(request.pixelLimit));
        if (!EnterSandbox(reply))
            return kExitProtocol;
    }
    kernels::SetThreadCount(int(std::min<std::uint32_t>(request.threads, 64)));
    // A drill runs where a reader would, inside every limit.
    RunDrill(drill);
    const unsigned char* data = nullptr;
    if (size > 0) {
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, input, 0);
        if (map == MAP_FAILED)
            return kExitOutOfMemory;
        data = static_cast<const unsigned char*>(map);
    }
    GrantedPixels sink(request.pixelLimit, baseline + inputBytes, drill);
    const DecodeOutcome outcome = g_Decode(data, size, request.pixelLimit, sink);
    Report report;
    if (!outcome.decoded || !sink.Filled()) {
        report.kind = ReportKind::Refused;
        SetReason(report, outcome.reason);
        Send(&report, sizeof report);
        return 0;
    }
    report.kind = ReportKind::Filled;
    report.width = 1; // the size was given before; these only keep the record well formed
    report.height = 1;
    report.endsEarly = outcome.endsEarly ? 1 : 0;
    report.pixelsAt = sink.Address();
    report.jpegQuality = std::uint32_t(std::clamp(outcome.jpegQuality, 0, 100));
    report.orientation = std::uint32_t(std::clamp(outcome.orientation, 0, 8));
    if (!outcome.note.empty())
        SetReason(report, outcome.note);
    const bool metadataFits = outcome.metadata.size() <= kMaxMetadataBytes;
    report.metadataBytes = metadataFits ? std::uint32_t(outcome.metadata.size()) : 0;
    const bool profileFits = outcome.colourProfile.size() <= kMaxProfileBytes;
    report.profileBytes = profileFits ? std::uint32_t(outcome.colourProfile.size()) : 0;
    if (!Send(&report, sizeof report))
        return kExitProtocol;
    for (std::size_t at = 0; at < report.metadataBytes; at += kMetadataChunk)
        if (!Send(outcome.metadata.data() + at,
                  std::min<std::size_t>(kMetadataChunk, report.metadataBytes - at)))
            return kExitProtocol;
    for (std::size_t at = 0; at < report.profileBytes; at += kMetadataChunk)
        if (!Send(outcome.colourProfile.data() + at,
                  std::min<std::size_t>(kMetadataChunk, report.profileBytes - at)))
            return kExitProtocol;
    // The pixels stay here until the parent has read them or asked for them in the memfd.
    Handover handover;
    if (!ReceivePlain(&handover, sizeof handover) || handover.magic != kMagic)
        return kExitProtocol;
    if (handover.kind == HandoverKind::ThroughMemfd) {
        if (!sink.WriteAndSeal())
            return kExitOutOfMemory;
        Report sealed;
        sealed.kind = ReportKind::Filled;
        sealed.width = 1;
        sealed.height = 1;
        if (!Send(&sealed, sizeof sealed))
            return kExitProtocol;
    }
    // The caller ends the process with _exit: past the toolkit's and the libraries' clean-ups,
    // which the sandbox would not allow.
    return 0;
}

} // namespace

bool IsHelperInvocation(int argc, char** argv) {
    return argc >= 2 && std::strcmp(argv[1], kHelperArgument) == 0;
}

int RunDecoderHelper(int argc, char** argv, void (*prepare)(), DecodeFunction decode) {
    // argv: program, kHelperArgument, the parent's pid, then "unconfined".
    if (argc < 3)
        return kExitProtocol;
    const pid_t parent = pid_t(std::strtol(argv[2], nullptr, 10));
    for (int i = 3; i < argc; ++i)
        if (std::strcmp(argv[i], "unconfined") == 0)
            g_Unconfined = true;
    // Only the control socket stays open (and stderr in sanitizer builds, where reports go).
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
    if (!UnderSanitizer() && !g_Unconfined)
        ::close(STDERR_FILENO);
    std::set_new_handler(OutOfMemory);
    prepare();
    if (!g_Unconfined && !ConfineProcess())
        return kExitProtocol;
    // Started for a parent that is already gone: nobody would stop it.
    if (::getppid() != parent)
        return kExitProtocol;
    // A fork copies only the thread that calls it: a lock another thread held would stay locked
    // in every helper. (The sanitizers' own threads are theirs to care about.)
    if (!UnderSanitizer() && !SingleThreaded())
        return kExitProtocol;
    g_Decode = decode;
    return ServeDecodes(kControl, DecodeOne);
}

} // namespace decoder
