#include "model/files/GuardedLoad.h"

#include "base/Settings.h"
#include "kernels/files/FileDescriptor.h"
#include "kernels/loadguard/LoadGuard.h"
#include "model/files/FastJpegDecoder.h"
#include "model/files/ScopedAssertRecorder.h"
#include "model/files/XpmReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace {

// The file's bytes for the header check: the first chunk is kept, later ones are read as the
// checks walk on. A walk reads every chunk about once, so a check costs one pass over the file.
class FileSource : public loadguard::ByteSource {
public:
    explicit FileSource(int fd) : m_Fd(fd) {
        struct stat info;
        m_Size = ::fstat(fd, &info) == 0 && info.st_size > 0 ? std::uint64_t(info.st_size) : 0;
    }

    std::size_t Read(std::uint64_t offset, void* out, std::size_t size) const override {
        auto* to = static_cast<unsigned char*>(out);
        std::size_t done = 0;
        while (done < size) {
            const std::uint64_t at = offset + done;
            const Chunk* chunk = Fetch(at / kChunk);
            const std::size_t within = std::size_t(at % kChunk);
            if (within >= chunk->bytes.size())
                break;
            const std::size_t n = std::min(size - done, chunk->bytes.size() - within);
            std::memcpy(to + done, chunk->bytes.data() + within, n);
            done += n;
        }
        return done;
    }
    std::uint64_t Size() const override { return m_Size; }

private:
    static constexpr std::size_t kChunk = loadguard::kPrefixBytes;

    struct Chunk {
        std::uint64_t index = ~std::uint64_t(0);
        std::vector<unsigned char> bytes;
    };

    const Chunk* Fetch(std::uint64_t index) const {
        Chunk& slot = index == 0 ? m_First : m_Later;
        if (slot.index == index)
            return &slot;
        slot.index = index;
        // Past the size taken at the start the file counts as ended, also if it has grown since.
        const std::uint64_t begin = index * kChunk;
        const std::size_t wanted =
            begin >= m_Size ? 0 : std::size_t(std::min<std::uint64_t>(kChunk, m_Size - begin));
        slot.bytes.resize(wanted);
        std::size_t got = 0;
        while (got < wanted) {
            const ssize_t n =
                ::pread(m_Fd, slot.bytes.data() + got, wanted - got, off_t(begin + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        slot.bytes.resize(got);
        return &slot;
    }

    int m_Fd;
    std::uint64_t m_Size = 0;
    mutable Chunk m_First;
    mutable Chunk m_Later;
};

// Keeps what the toolkit logs during one load instead of showing it.
class LoadLog : public wxLog {
public:
    LoadLog() : m_Previous(wxLog::SetActiveTarget(this)) {}
    ~LoadLog() override { wxLog::SetActiveTarget(m_Previous); }

    // The most telling message: the reader's own words rather than the generic last line.
    wxString Reason() const {
        for (const wxString& message : m_Messages)
            if (!message.StartsWith("Failed to load image from file"))
                return message;
        return wxString();
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Message)
            m_Messages.push_back(msg);
    }

private:
    wxLog* m_Previous;
    std::vector<wxString> m_Messages;
};

// "Unknown image data format." reads "unknown image data format" at the end of our sentence.
wxString AsSentenceEnd(wxString text) {
    text.Trim().Trim(false);
    while (text.EndsWith("."))
        text.RemoveLast();
    if (text.length() > 1 && wxIsupper(text[0]) && wxIslower(text[1]))
        text[0] = wxTolower(text[0]);
    return text;
}

bool RunToolkitLoad(const std::function<bool(wxImage&)>& load, wxImage& out, wxString* reason) {
    wxImage image;
    bool loaded = false;
    wxString logged;
    int assertions = 0;
    {
        LoadLog log;
        ScopedAssertRecorder recorder;
        loaded = load(image);
        assertions = recorder.Count();
        logged = log.Reason();
    }
    if (assertions > 0) {
        if (reason)
            *reason = "its reader found it inconsistent";
        return false;
    }
    if (!loaded || !image.IsOk()) {
        if (reason)
            *reason = logged.empty() ? wxString("it holds no image this program can read")
                                     : AsSentenceEnd(logged);
        return false;
    }
    out = image;
    return true;
}

bool Refused(const loadguard::Verdict& verdict, wxString* reason) {
    if (verdict.allowed)
        return false;
    if (reason)
        *reason = wxString::FromUTF8(verdict.reason.c_str());
    return true;
}

// The header check of the file at `path`; `endsEarly` as in loadguard::Verdict, `format` (if
// given) the reader the bytes look like.
bool FilePassesCheck(const wxString& path, wxString* reason, bool& endsEarly,
                     std::string* format = nullptr) {
    FileDescriptor fd(::open(path.fn_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (reason)
            *reason = AsSentenceEnd(wxString(std::strerror(errno)));
        return false;
    }
    const loadguard::Verdict verdict =
        loadguard::CheckImageHeader(FileSource(fd.get()), settings::MaxImagePixels());
    endsEarly = verdict.endsEarly;
    if (format)
        *format = verdict.format;
    return !Refused(verdict, reason);
}

} // namespace

bool ImageFileMayBeRead(const wxString& path, wxString* reason) {
    bool endsEarly = false;
    if (!FilePassesCheck(path, reason, endsEarly))
        return false;
    if (endsEarly && reason)
        *reason = loadguard::kEndsEarly;
    return !endsEarly;
}

bool ImageFileRecognised(const wxString& path) {
    bool endsEarly = false;
    std::string format;
    return FilePassesCheck(path, nullptr, endsEarly, &format) && !format.empty();
}

OwnRead ReadWithOwnReader(const wxString& path, wxImage& out, wxString* reason) {
    // Camera JPEGs decode faster straight into the program's own pixel memory; whatever that
    // path does not take on goes to the toolkit.
    bool endsEarly = false;
    if (DecodeJpegFast(std::string(path.fn_str()), out, &endsEarly))
        return endsEarly ? OwnRead::EndsEarly : OwnRead::Read;
    FileDescriptor fd(::open(path.fn_str(), O_RDONLY | O_CLOEXEC));
    char start[9];
    if (fd.get() < 0 || ::pread(fd.get(), start, sizeof start, 0) != ssize_t(sizeof start) ||
        std::memcmp(start, "/* XPM */", sizeof start) != 0)
        return OwnRead::NotOurs;
    std::string text;
    char block[64 * 1024];
    for (ssize_t n; (n = ::read(fd.get(), block, sizeof block)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (reason)
                *reason = AsSentenceEnd(wxString(std::strerror(errno)));
            return OwnRead::Failed;
        }
        text.append(block, std::size_t(n));
    }
    return ReadXpm(text.data(), text.size(), out, reason) ? OwnRead::Read : OwnRead::Failed;
}

bool LoadImageGuarded(const wxString& path, wxImage& out, wxString* reason, wxString* notice) {
    // A JPEG that ends early opens: the decoder finds that out for itself and says so.
    bool endsEarly = false;
    if (!FilePassesCheck(path, reason, endsEarly))
        return false;
    switch (ReadWithOwnReader(path, out, reason)) {
    case OwnRead::Read:
        return true;
    case OwnRead::EndsEarly:
        if (notice)
            *notice = loadguard::kEndsEarly;
        return true;
    case OwnRead::Failed:
        return false;
    case OwnRead::NotOurs:
        break;
    }
    return RunToolkitLoad(
        [&](wxImage& image) { return image.LoadFile(path, wxBITMAP_TYPE_ANY, -1); }, out, reason);
}

bool LoadImageBytesGuarded(const void* data, std::size_t size, std::uint64_t pixelLimit,
                           wxImage& out, wxString* reason) {
    const loadguard::Verdict verdict = loadguard::CheckImageHeader(data, size, pixelLimit);
    if (Refused(verdict, reason))
        return false;
    if (verdict.format == "XPM")
        return ReadXpm(static_cast<const char*>(data), size, out, reason);
    return RunToolkitLoad(
        [&](wxImage& image) {
            wxMemoryInputStream stream(data, size);
            return image.LoadFile(stream, wxBITMAP_TYPE_ANY, -1);
        },
        out, reason);
}
