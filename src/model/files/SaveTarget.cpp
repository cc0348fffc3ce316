#include "model/files/SaveTarget.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Linux gives up after this many links in one lookup (MAXSYMLINKS); so do we.
constexpr int kMaxLinks = 40;

// The text of the link at `path`, however long it is.
int ReadLinkText(const std::string& path, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        if (size_t(n) < buffer.size()) {
            text.assign(buffer.data(), size_t(n));
            return 0;
        }
        if (buffer.size() > (size_t(1) << 20))
            return ENAMETOOLONG;
        buffer.resize(buffer.size() * 2);
    }
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

std::string SaveTarget::Path() const {
    return Join(folder, name);
}

int ResolveSaveTarget(const std::string& path, SaveTarget& target, bool followLastLink) {
    std::string current = path;
    for (int links = 0;; ++links) {
        if (current.empty())
            return ENOENT;
        const size_t slash = current.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : current.substr(0, slash);
        const std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
        if (name.empty() || name == "." || name == "..")
            return EISDIR;

        // The folder may itself be reached through links, with ".." inside them meaning the
        // parent of where the link leads, not of where it stands: only the system knows.
        char* real = realpath(folder.c_str(), nullptr);
        if (!real)
            return errno;
        SaveTarget here{real, name};
        std::free(real);

        struct stat st;
        if (lstat(here.Path().c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            target = here; // a new file
            return 0;
        }
        if (!S_ISLNK(st.st_mode) || !followLastLink) {
            if (S_ISDIR(st.st_mode))
                return EISDIR;
            target = here;
            return 0;
        }
        if (links >= kMaxLinks)
            return ELOOP;
        std::string text;
        if (const int err = ReadLinkText(here.Path(), text))
            return err;
        current = !text.empty() && text[0] == '/' ? text : Join(here.folder, text);
    }
}
