/*
 * Lists a folder's image files in file-manager order and finds the neighbour of a given file. Each
 * name is paired once with glib's file-name collation key. The pairs are sorted by key, then by
 * bytes, and the same ordering drives both the sort and the binary search for the current name, so
 * the searches agree with the listing. NeighbourInFolder lists the folder again at every call and
 * walks outward from where the current name sorts, returning the first file that passes the header
 * check.
 */
#include "model/files/FolderSteps.h"

#include "base/FileNames.h"
#include "model/files/GuardedLoad.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <wx/arrstr.h>
#include <sys/stat.h>

namespace {

// Only ASCII letters are lowered; other bytes, UTF-8 sequences included, pass unchanged, so "JPG"
// matches "jpg" but non-ASCII case differences stay.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The key glib's file-name collation gives: digits compare as numbers, and case and accents
// weigh as the locale says. A name that is not UTF-8 is keyed by its readable form.
std::string CollationKey(const std::string& name) {
    // Invalid bytes are replaced so the collation call gets UTF-8; both glib strings are freed
    // once the key is copied into the result.
    gchar* valid = g_utf8_make_valid(name.c_str(), gssize(name.size()));
    gchar* key = g_utf8_collate_key_for_filename(valid, -1);
    std::string result(key);
    g_free(key);
    g_free(valid);
    return result;
}

bool HasExtension(const std::string& name, const std::vector<std::string>& extensions) {
    const std::string::size_type dot = name.rfind('.');
    // A name with no dot, or whose only dot leads (".jpg"), has no extension.
    if (dot == std::string::npos || dot == 0)
        return false;
    const std::string extension = LowerAscii(name.substr(dot + 1));
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

struct Keyed {
    std::string key;
    std::string name;
};

// Names with equal keys ("a.png" and "A.png" in some locales) keep a fixed order by their bytes,
// so a step never skips or repeats one.
bool KeyedBefore(const Keyed& a, const Keyed& b) {
    return a.key != b.key ? a.key < b.key : a.name < b.name;
}

std::vector<Keyed> KeyedCandidates(const std::string& folder,
                                   const std::vector<std::string>& extensions) {
    std::vector<Keyed> found;
    // closedir runs on every return through the unique_ptr's deleter.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return found;
    const int fd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !HasExtension(name, extensions))
            continue;
        struct stat info;
        // fstatat without AT_SYMLINK_NOFOLLOW follows links, so a link to a regular file counts,
        // while folders and dangling links are skipped.
        if (::fstatat(fd, name.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode))
            continue;
        found.push_back({CollationKey(name), name});
    }
    std::sort(found.begin(), found.end(), KeyedBefore);
    return found;
}

} // namespace

bool SortsBefore(const std::string& a, const std::string& b) {
    return KeyedBefore({CollationKey(a), a}, {CollationKey(b), b});
}

std::vector<std::string> StepCandidates(const std::string& folder,
                                        const std::vector<std::string>& extensions) {
    std::vector<std::string> names;
    for (Keyed& keyed : KeyedCandidates(folder, extensions))
        names.push_back(std::move(keyed.name));
    return names;
}

wxString NeighbourInFolder(const wxString& current, bool forward,
                           const std::vector<std::string>& extensions) {
    const std::string path = FileNameBytes(current);
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return wxString();
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    // Keyed like the candidates, so the bounds find where the name sorts even if the file is gone.
    const Keyed here{CollationKey(path.substr(slash + 1)), path.substr(slash + 1)};
    const std::vector<Keyed> candidates = KeyedCandidates(folder, extensions);
    // Only the files on the way are checked: the header check may read a whole file.
    if (forward) {
        // upper_bound starts past the current name and anything equal to it: with candidates a, b,
        // c and current b, the walk begins at c.
        for (auto it = std::upper_bound(candidates.begin(), candidates.end(), here, KeyedBefore);
             it != candidates.end(); ++it) {
            const wxString file = FileNameString(path.substr(0, slash + 1) + it->name);
            if (ImageFileRecognised(file))
                return file;
        }
    } else {
        // lower_bound lands on the first entry not before the current name; decrementing first
        // yields only entries strictly before it, nearest first.
        for (auto it = std::lower_bound(candidates.begin(), candidates.end(), here, KeyedBefore);
             it != candidates.begin();) {
            --it;
            const wxString file = FileNameString(path.substr(0, slash + 1) + it->name);
            if (ImageFileRecognised(file))
                return file;
        }
    }
    return wxString();
}

std::vector<std::string> ExtensionsOfPatterns(const wxString& patterns) {
    std::vector<std::string> extensions;
    for (wxString pattern : wxSplit(patterns, ';', '\0')) {
        wxString extension;
        // Only "*.ext" patterns count, after trimming both ends; "*", "*.tar.*" and "*.[jJ]pg" are
        // dropped.
        if (!pattern.Trim().Trim(false).StartsWith("*.", &extension) || extension.empty() ||
            extension.find_first_of("*?[]/") != wxString::npos)
            continue;
        const std::string lower = LowerAscii(std::string(extension.utf8_str()));
        // Duplicates are dropped in first-seen order: "*.jpg;*.JPG" gives {"jpg"}.
        if (std::find(extensions.begin(), extensions.end(), lower) == extensions.end())
            extensions.push_back(lower);
    }
    return extensions;
}
