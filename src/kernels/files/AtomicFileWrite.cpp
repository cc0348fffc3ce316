#include "kernels/files/AtomicFileWrite.h"

#include "kernels/files/FileDescriptor.h"
#include "kernels/files/PendingTemporaryFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

// Enough of the name to tell whose temporary file it is, short enough to fit beside any name.
constexpr size_t kKeptNameBytes = 24;
constexpr int kNameAttempts = 100;

// The system chooses the random names of mkstemp, but mkstemp takes a whole path, which may be
// longer than the system accepts; the folder is held open instead and names are made here.
void FillRandomTail(std::string& name) {
    static std::atomic<uint64_t> counter{0};
    uint64_t x = uint64_t(getpid()) * 0x9E3779B97F4A7C15ull ^
                 uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (counter.fetch_add(1) * 0xBF58476D1CE4E5B9ull);
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (size_t i = name.size() - 6; i < name.size(); ++i, x /= 62)
        name[i] = kChars[x % 62];
}

bool WriteAll(int fd, const void* data, size_t size, int& error) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

// 0, or the errno of the failed chmod.
int TakeOwnerAndMode(int fd, const struct stat* like) {
    if (!like)
        return 0;
    // Owner first, as chown may clear the set-id bits; only a privileged user may give files
    // away, and failing to is fine.
    if (fchown(fd, like->st_uid, like->st_gid) != 0) {
    }
    return fchmod(fd, like->st_mode & 07777) == 0 ? 0 : errno;
}

// How a file system says it cannot make a nameless file a named one.
bool LinkRefused(int error) {
    switch (error) {
    case EOPNOTSUPP:
    case EISDIR:
    case EINVAL:
    case ENOENT: // no /proc
    case EPERM:
    case EACCES:
    case EXDEV:
    case ENOSYS:
        return true;
    default:
        return false;
    }
}

// File systems that made a nameless file but would not link it: later writes there go the named
// way at once instead of writing every file twice.
std::mutex g_RefusingLock;
std::vector<dev_t> g_RefusingDevices;

bool RefusesLinking(dev_t device) {
    std::lock_guard<std::mutex> hold(g_RefusingLock);
    return std::find(g_RefusingDevices.begin(), g_RefusingDevices.end(), device) !=
           g_RefusingDevices.end();
}

void RememberRefusesLinking(dev_t device) {
    std::lock_guard<std::mutex> hold(g_RefusingLock);
    if (std::find(g_RefusingDevices.begin(), g_RefusingDevices.end(), device) ==
        g_RefusingDevices.end())
        g_RefusingDevices.push_back(device);
}

enum class Nameless { Done, Unavailable, LinkRefused };

Nameless WriteNameless(int dir, const std::string& name, const void* data, size_t size,
                       const AtomicWriteOptions& options, AtomicWriteResult& result) {
    FileDescriptor fd(
        openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, options.like ? 0600 : 0666));
    if (fd.get() < 0)
        return Nameless::Unavailable; // the named way says what is wrong, if anything is
    auto fail = [&](WriteStep step, int error) {
        result = {step, error};
        return Nameless::Done; // a nameless file vanishes when it is closed
    };
    int error = 0;
    if ((error = TakeOwnerAndMode(fd.get(), options.like)) != 0)
        return fail(WriteStep::Permissions, error);
    if (!WriteAll(fd.get(), data, size, error))
        return fail(WriteStep::Write, error);
    if (fsync(fd.get()) != 0)
        return fail(WriteStep::Sync, errno);

    char self[48];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.get());
    if (linkat(AT_FDCWD, self, dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        // The name was free: the file is in place, and nothing was replaced that a failed close
        // would have to bring back.
        if (fd.Close() != 0) {
            error = errno;
            unlinkat(dir, name.c_str(), 0);
            return fail(WriteStep::Close, error);
        }
        return Nameless::Done;
    }
    error = errno;
    if (error != EEXIST)
        return LinkRefused(error) ? Nameless::LinkRefused : fail(WriteStep::Name, error);
    if (options.whenTaken == WhenNameTaken::Refuse)
        return fail(WriteStep::Name, EEXIST);

    // Linux cannot link over a name: the file gets a hidden name for the moment of a rename.
    const std::string pattern = TemporaryNameTemplate(name, fpathconf(dir, _PC_NAME_MAX));
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string hidden = pattern;
        FillRandomTail(hidden);
        PendingTemporaryFile pending(dir, hidden.c_str());
        if (!pending.MayCreate())
            return fail(WriteStep::Name, EINTR);
        const int linked = linkat(AT_FDCWD, self, dir, hidden.c_str(), AT_SYMLINK_FOLLOW);
        error = errno;
        pending.Created();
        if (linked != 0 && error == EEXIST)
            continue;
        if (linked != 0)
            return fail(WriteStep::Name, error);
        if (fd.Close() != 0) {
            error = errno;
            unlinkat(dir, hidden.c_str(), 0);
            return fail(WriteStep::Close, error);
        }
        if (renameat(dir, hidden.c_str(), dir, name.c_str()) != 0) {
            error = errno;
            unlinkat(dir, hidden.c_str(), 0);
            return fail(WriteStep::Name, error);
        }
        return Nameless::Done;
    }
    return fail(WriteStep::Name, EEXIST);
}

AtomicWriteResult WriteNamed(int dir, const std::string& name, const void* data, size_t size,
                             const AtomicWriteOptions& options) {
    const std::string pattern = TemporaryNameTemplate(name, fpathconf(dir, _PC_NAME_MAX));
    for (int attempt = 0;; ++attempt) {
        std::string temporary = pattern;
        FillRandomTail(temporary);
        PendingTemporaryFile pending(dir, temporary.c_str());
        if (!pending.MayCreate())
            return {WriteStep::Create, EINTR};
        FileDescriptor fd(openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                 options.like ? 0600 : 0666));
        int error = errno;
        pending.Created();
        if (fd.get() < 0) {
            if (error == EEXIST && attempt + 1 < kNameAttempts)
                continue;
            return {WriteStep::Create, error};
        }
        auto discard = [&](WriteStep step, int why) {
            unlinkat(dir, temporary.c_str(), 0);
            return AtomicWriteResult{step, why};
        };
        if ((error = TakeOwnerAndMode(fd.get(), options.like)) != 0)
            return discard(WriteStep::Permissions, error);
        if (!WriteAll(fd.get(), data, size, error))
            return discard(WriteStep::Write, error);
        if (fsync(fd.get()) != 0)
            return discard(WriteStep::Sync, errno);
        if (fd.Close() != 0)
            return discard(WriteStep::Close, errno);
        if (options.whenTaken == WhenNameTaken::Replace) {
            if (renameat(dir, temporary.c_str(), dir, name.c_str()) != 0)
                return discard(WriteStep::Name, errno);
            return {};
        }
        if (renameat2(dir, temporary.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0)
            return {};
        error = errno;
        if (error == EINVAL || error == ENOSYS) {
            // File systems without that kind of rename still refuse to link over a name.
            if (linkat(dir, temporary.c_str(), dir, name.c_str(), 0) == 0) {
                unlinkat(dir, temporary.c_str(), 0);
                return {};
            }
            error = errno;
        }
        return discard(WriteStep::Name, error);
    }
}

} // namespace

AtomicWriteResult WriteFileAtomically(const std::string& folder, const std::string& name,
                                      const void* data, size_t size,
                                      const AtomicWriteOptions& options) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return {WriteStep::Name, EINVAL};
    // Held open so every step happens in the same folder, however long its path is.
    FileDescriptor dir(
        open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return {WriteStep::OpenFolder, errno};
    struct stat where;
    const bool known = fstat(dir.get(), &where) == 0;
    if (options.namelessFirst && !(known && RefusesLinking(where.st_dev))) {
        AtomicWriteResult result;
        const Nameless how = WriteNameless(dir.get(), name, data, size, options, result);
        if (how == Nameless::Done)
            return result;
        if (how == Nameless::LinkRefused && known)
            RememberRefusesLinking(where.st_dev);
    }
    return WriteNamed(dir.get(), name, data, size, options);
}

std::string TemporaryNameTemplate(const std::string& name, long nameMax) {
    const std::string prefix = ".", suffix = ".XXXXXX";
    const size_t limit = nameMax > 0 ? size_t(nameMax) : size_t(255);
    const size_t fixed = prefix.size() + suffix.size();
    size_t keep = std::min(limit > fixed ? limit - fixed : 0, kKeptNameBytes);
    if (keep >= name.size()) {
        keep = name.size();
    } else {
        // Never end inside a multi-byte character: a UTF-8 continuation byte is 10xxxxxx.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
    }
    return prefix + name.substr(0, keep) + suffix;
}
