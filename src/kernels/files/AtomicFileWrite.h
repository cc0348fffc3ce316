#pragma once
// Writing a whole file under a name so that the name shows either what it held before or the whole
// new content, never a part of it.
//
// The bytes go into a file without a name (O_TMPFILE) in the target's folder, are synced, and the
// file is then linked in under the name, or, when the name is taken and may be replaced, under a
// short hidden name that is renamed over it. Where the folder's file system cannot make or link a
// nameless file (vfat, exFAT, NFS, overlayfs before Linux 6.6, a missing /proc), the same is done
// with a short hidden temporary name from the start. A program killed midway leaves nothing behind
// in the first case; in the second, see PendingTemporaryFiles.h for the signals it can catch.
#include <cstddef>
#include <string>
#include <sys/stat.h>

enum class WhenNameTaken {
    Replace, // whatever has the name (a file, a symbolic link) is replaced, never written through
    Refuse,  // the write fails with EEXIST, even when the name was taken a moment ago
};

struct AtomicWriteOptions {
    WhenNameTaken whenTaken = WhenNameTaken::Replace;
    // Permissions and owner to copy (the owner only where the system lets us give files away).
    // Without it the file gets what creating a file in that folder gives: 0666 less the umask,
    // or the folder's default ACL.
    const struct stat* like = nullptr;
    // False skips the nameless file and goes straight to the named temporary one.
    bool namelessFirst = true;
};

// The step at which a write failed; the old file is untouched and no temporary file is left.
enum class WriteStep { None, OpenFolder, Create, Permissions, Write, Sync, Close, Name };

struct AtomicWriteResult {
    WriteStep failed = WriteStep::None;
    int error = 0; // errno of the failed step
    bool Ok() const { return failed == WriteStep::None; }
};

// Writes `size` bytes at `data` to the file `name` in `folder`. `name` is one path component.
AtomicWriteResult WriteFileAtomically(const std::string& folder, const std::string& name,
                                      const void* data, size_t size,
                                      const AtomicWriteOptions& options = {});

// The hidden temporary name used beside `name` in a folder whose names hold at most `nameMax`
// bytes (0 or less for the usual 255): "." + the start of `name`, cut on a character boundary and
// never longer than 24 bytes, + ".XXXXXX" for six random characters. It stays short so that it
// fits however long the name it stands for is.
std::string TemporaryNameTemplate(const std::string& name, long nameMax);
