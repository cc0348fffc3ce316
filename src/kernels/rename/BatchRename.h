#pragma once
// Batch renaming of the plain files of one directory, without any window code.
//
// The dialog drives three steps: ListDirectory, PlanRename (which is also the preview) and
// RenameFiles. Every name is a byte string in the file system's encoding (UTF-8 here); the
// directory is always named by an absolute path, so nothing here reads or changes the process's
// working directory. Message texts belong to the caller: results are enums and indices.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <sys/types.h>

namespace batchrename {

// ---------------------------------------------------------------------------------------------
// Listing

enum class ListStatus {
    Ok,
    NotAbsolute, // the path does not start with '/'
    CannotOpen,  // the directory could not be opened (see Listing::error)
    ReadFailed,  // reading the entries failed part-way (see Listing::error)
};

struct Listing {
    ListStatus status = ListStatus::CannotOpen;
    int error = 0;         // errno for CannotOpen and ReadFailed
    std::string directory; // the absolute path as given

    // Plain files: regular files whose names do not start with '.', in the order the directory
    // returned them. Subdirectories, symbolic links, devices and hidden files are left out.
    std::vector<std::string> files;

    // Every entry of the directory except "." and "..", of any kind, hidden ones included: a new
    // name equal to any of them is taken.
    std::unordered_set<std::string> allNames;

    long nameMax = 255; // longest file name the directory's file system accepts
    dev_t device = 0;   // identity of the listed directory, so a rename cannot act on a
    ino_t inode = 0;    // different directory that took its path in the meantime

    bool ok() const { return status == ListStatus::Ok; }
};

// Reads `absoluteDir` once.
Listing ListDirectory(const std::string& absoluteDir);

// ---------------------------------------------------------------------------------------------
// The new-name rule

// The first occurrence of `source` in `name` (exact, case-sensitive) replaced by `replacement`;
// no value when `source` does not occur. An empty `source` occurs at the front of every name.
std::optional<std::string> NewName(std::string_view name, std::string_view source,
                                   std::string_view replacement);

// ---------------------------------------------------------------------------------------------
// Planning

enum class PlanStatus {
    Ok,            // every pair may be renamed (also when there are no pairs)
    ListingFailed, // the listing given was not ok
    BadText,       // the source or the replacement contains '/' or a NUL character
    BadName,       // some new name is empty, "." or ".."
    NameTooLong,   // some new name is longer than the file system accepts
    Taken,         // some new name exists in the directory or is planned for two files
};

struct RenamePair {
    std::string oldName;
    std::string newName;
};

struct Plan {
    PlanStatus status = PlanStatus::ListingFailed;
    std::string directory;
    // Files that have a new name, in listing order. Empty when status is ListingFailed or
    // BadText; complete otherwise, so a refused plan can still be shown as a preview.
    std::vector<RenamePair> pairs;
    // Index into pairs of the first pair showing the problem that status names; npos when the
    // status is not about one pair.
    std::size_t problem = npos;

    dev_t device = 0;
    ino_t inode = 0;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    bool ok() const { return status == PlanStatus::Ok; }
};

// Computes every (old, new) pair from one listing before anything is renamed, and checks them.
// When several problems occur, status names the first in the order of PlanStatus.
Plan PlanRename(const Listing& listing, std::string_view source, std::string_view replacement);

// ---------------------------------------------------------------------------------------------
// Renaming

enum class RenameStatus {
    Done,                 // every pair was renamed
    NotPlanned,           // the plan was not ok; nothing was touched
    DirectoryUnavailable, // the directory could not be opened (see error); nothing renamed
    DirectoryChanged,     // the path now names another directory than the listed one
    Failed,               // the pair at `failed` could not be renamed (see error)
};

struct RenameResult {
    RenameStatus status = RenameStatus::NotPlanned;
    std::size_t renamed = 0;         // pairs renamed, always the first `renamed` pairs of the plan
    std::size_t failed = Plan::npos; // index of the pair that failed (status Failed)
    int error = 0;                   // errno of the failure

    bool allSucceeded() const { return status == RenameStatus::Done; }
};

// Renames the pairs of an ok plan in order, each at most once and never over an existing entry,
// even one that appeared after planning. Stops at the first failure: the pairs before it keep
// their new names and nothing else changes.
RenameResult RenameFiles(const Plan& plan);

// ---------------------------------------------------------------------------------------------
// The single no-replace move, exposed for tests of the fallback path.

enum class MoveMethod {
    Auto,       // renameat2(RENAME_NOREPLACE), falling back to LinkUnlink where unsupported
    LinkUnlink, // link(from, to) then unlink(from); link refuses an existing `to` as well
};

// Moves `from` to `to` inside the directory `dirFd` without replacing an existing `to`.
// Returns 0 or an errno value (EEXIST when `to` exists). With Auto, `*linkFallback` (if given)
// is set to true once the file system refused the atomic call, and a true value skips it.
int MoveNoReplace(int dirFd, const char* from, const char* to, MoveMethod method,
                  bool* linkFallback = nullptr);

} // namespace batchrename
