/*
 * Lists one directory, plans name replacements and carries them out without ever overwriting an
 * entry. ListDirectory records the directory's device and inode. PlanRename copies them into the
 * Plan, and RenameFiles compares them after reopening the path, so it stops if the path now names
 * another directory. Every move goes through MoveNoReplace. It tries renameat2 with
 * RENAME_NOREPLACE and, once the kernel or file system refuses that flag, uses link then unlink
 * for the rest of the batch. All names are resolved against the opened directory's descriptor,
 * never against the working directory.
 */
#include "kernels/rename/BatchRename.h"

#include "kernels/files/FileDescriptor.h"

#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
// Headers without the flag still get the bit that renameat2 takes for it.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace batchrename {

namespace {

// The directory opened for reading, with what fstat says of it in `st`; not open, with the errno
// of the step that failed in `error`, when either fails.
FileDescriptor OpenDirectory(const std::string& path, struct stat& st, int& error) {
    // O_DIRECTORY makes open fail on anything that is not a directory.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        // errno of whichever of open or fstat failed.
        error = errno;
        return FileDescriptor(-1);
    }
    return fd;
}

// A symbolic link never counts, even one pointing at a regular file: DT_LNK differs from DT_REG,
// and fstatat does not follow links.
bool IsRegularFile(int dirFd, const struct dirent& entry) {
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_UNKNOWN)
        return false;
    // Some file systems do not fill d_type; ask without following symbolic links.
    struct stat st;
    // An entry that vanished since readdir, or cannot be stat'ed, is treated as not a plain file.
    if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISREG(st.st_mode);
}

// glibc has a wrapper only from 2.28 on; the system call works on any of them.
int RenameAt2NoReplace(int dirFd, const char* from, const char* to) {
#ifdef SYS_renameat2
    // The raw call returns -1 and sets errno on failure.
    if (::syscall(SYS_renameat2, dirFd, from, dirFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    return errno;
#else
    (void)dirFd;
    (void)from;
    (void)to;
    // Without the syscall number, MoveNoReplace treats this like a kernel lacking the call and
    // uses links.
    return ENOSYS;
#endif
}

// Not atomic: between the two steps the file has both names.
int LinkThenUnlink(int dirFd, const char* from, const char* to) {
    // linkat fails with EEXIST when `to` exists, so this never replaces anything either.
    if (::linkat(dirFd, from, dirFd, to, 0) != 0)
        return errno;
    // The error returned is the unlink's, after the new link has been removed.
    if (::unlinkat(dirFd, from, 0) != 0) {
        int err = errno;
        // Leave the directory as it was rather than with the file under two names.
        ::unlinkat(dirFd, to, 0);
        return err;
    }
    return 0;
}

// Checked on the source and the replacement text.
bool HasBadCharacter(std::string_view text) {
    return text.find('/') != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

// Checked on each produced name.
bool IsBadName(const std::string& name) {
    return name.empty() || name == "." || name == "..";
}

} // namespace

Listing ListDirectory(const std::string& absoluteDir) {
    Listing listing;
    listing.directory = absoluteDir;
    // A relative path is refused before anything is opened.
    if (absoluteDir.empty() || absoluteDir.front() != '/') {
        listing.status = ListStatus::NotAbsolute;
        return listing;
    }

    struct stat st;
    FileDescriptor fd = OpenDirectory(absoluteDir, st, listing.error);
    if (fd.get() < 0) {
        listing.status = ListStatus::CannotOpen;
        return listing;
    }
    // Identity that RenameFiles compares against before renaming anything.
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    // fpathconf returns -1 both for an error and for no limit; on either, the default of 255
    // stays.
    errno = 0;
    long nameMax = ::fpathconf(fd.get(), _PC_NAME_MAX);
    if (nameMax > 0)
        listing.nameMax = nameMax;

    // On success the DIR takes over the descriptor; on failure `fd` still owns it and closes it.
    DIR* dir = ::fdopendir(fd.get());
    if (!dir) {
        listing.status = ListStatus::CannotOpen;
        listing.error = errno;
        return listing;
    }
    int dirFd = fd.release(); // closedir closes it from now on

    for (;;) {
        // readdir returns null both at the end and on error; only a changed errno tells them
        // apart.
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) {
                listing.status = ListStatus::ReadFailed;
                listing.error = errno;
                ::closedir(dir);
                // A failed listing keeps no names, so nothing can be planned from half a
                // directory.
                listing.files.clear();
                listing.allNames.clear();
                return listing;
            }
            break;
        }
        const char* name = entry->d_name;
        // Skips exactly "." and "..", not other names starting with dots.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        // Records hidden and non-regular entries too, so a new name cannot collide with them.
        listing.allNames.emplace(name);
        // Hidden names are rejected first, so they never cost an fstatat.
        if (name[0] != '.' && IsRegularFile(dirFd, *entry))
            listing.files.emplace_back(name);
    }
    ::closedir(dir);
    listing.status = ListStatus::Ok;
    return listing;
}

// Example: name "IMG_0001.jpg", source "IMG_", replacement "Trip_" gives "Trip_0001.jpg"; an empty
// source prefixes the replacement.
std::optional<std::string> NewName(std::string_view name, std::string_view source,
                                   std::string_view replacement) {
    std::size_t at = name.find(source);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string result;
    // Cannot underflow: a found source is never longer than the name.
    result.reserve(name.size() - source.size() + replacement.size());
    result.append(name.substr(0, at));
    result.append(replacement);
    result.append(name.substr(at + source.size()));
    return result;
}

Plan PlanRename(const Listing& listing, std::string_view source, std::string_view replacement) {
    Plan plan;
    plan.directory = listing.directory;
    plan.device = listing.device;
    plan.inode = listing.inode;
    if (!listing.ok()) {
        plan.status = PlanStatus::ListingFailed;
        return plan;
    }
    // A separator would move files into other directories; refuse before looking at any name.
    if (HasBadCharacter(source) || HasBadCharacter(replacement)) {
        plan.status = PlanStatus::BadText;
        return plan;
    }

    // Files whose names lack the source get no pair and are left alone.
    for (const std::string& name : listing.files) {
        if (auto newName = NewName(name, source, replacement))
            plan.pairs.push_back({name, std::move(*newName)});
    }

    // One pass records the first index of each problem, so the priority chosen below does not
    // depend on which comes first in the list.
    std::size_t firstBad = Plan::npos, firstLong = Plan::npos, firstTaken = Plan::npos;
    // Views point into the strings of plan.pairs, which no longer grows, so they stay valid.
    std::unordered_set<std::string_view> planned;
    planned.reserve(plan.pairs.size());
    for (std::size_t i = 0; i < plan.pairs.size(); ++i) {
        const std::string& newName = plan.pairs[i].newName;
        if (firstBad == Plan::npos && IsBadName(newName))
            firstBad = i;
        // Length is counted in bytes, as the file system counts it.
        if (firstLong == Plan::npos && static_cast<long>(newName.size()) > listing.nameMax)
            firstLong = i;
        // Any existing entry counts, the file being renamed included, and so does a name that
        // an earlier pair already claimed.
        bool taken = listing.allNames.count(newName) != 0;
        if (!planned.insert(newName).second)
            taken = true;
        if (firstTaken == Plan::npos && taken)
            firstTaken = i;
    }

    // BadName outranks NameTooLong, which outranks Taken, matching the enum's order.
    if (firstBad != Plan::npos) {
        plan.status = PlanStatus::BadName;
        plan.problem = firstBad;
    } else if (firstLong != Plan::npos) {
        plan.status = PlanStatus::NameTooLong;
        plan.problem = firstLong;
    } else if (firstTaken != Plan::npos) {
        plan.status = PlanStatus::Taken;
        plan.problem = firstTaken;
    } else {
        plan.status = PlanStatus::Ok;
    }
    return plan;
}

int MoveNoReplace(int dirFd, const char* from, const char* to, MoveMethod method,
                  bool* linkFallback) {
    // Once the flag is set, later calls skip renameat2 entirely.
    bool useLink = method == MoveMethod::LinkUnlink || (linkFallback && *linkFallback);
    if (!useLink) {
        int err = RenameAt2NoReplace(dirFd, from, to);
        // EINVAL: this file system does not take the flag; ENOSYS: the kernel lacks the call.
        if (err != EINVAL && err != ENOSYS)
            return err;
        if (linkFallback)
            *linkFallback = true;
    }
    return LinkThenUnlink(dirFd, from, to);
}

RenameResult RenameFiles(const Plan& plan) {
    RenameResult result;
    if (!plan.ok()) {
        result.status = RenameStatus::NotPlanned;
        return result;
    }
    // The path is reopened rather than trusted, and its identity is checked next.
    struct stat st;
    FileDescriptor fd = OpenDirectory(plan.directory, st, result.error);
    if (fd.get() < 0) {
        result.status = RenameStatus::DirectoryUnavailable;
        return result;
    }
    if (st.st_dev != plan.device || st.st_ino != plan.inode) {
        result.status = RenameStatus::DirectoryChanged;
        return result;
    }

    // Shared across pairs, so after the first refusal every later pair goes straight to link and
    // unlink.
    bool linkFallback = false;
    for (std::size_t i = 0; i < plan.pairs.size(); ++i) {
        const RenamePair& pair = plan.pairs[i];
        int err = MoveNoReplace(fd.get(), pair.oldName.c_str(), pair.newName.c_str(),
                                MoveMethod::Auto, &linkFallback);
        if (err != 0) {
            result.status = RenameStatus::Failed;
            // Pairs before i keep their new names, and `renamed` equals i here.
            result.failed = i;
            result.error = err;
            return result;
        }
        ++result.renamed;
    }
    result.status = RenameStatus::Done;
    return result;
}

} // namespace batchrename
