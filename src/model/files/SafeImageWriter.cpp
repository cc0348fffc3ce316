#include "model/files/SafeImageWriter.h"

#include "kernels/files/AtomicFileWrite.h"
#include "kernels/files/FileDescriptor.h"
#include "model/files/SaveTarget.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>
#include <wx/file.h>
#include <wx/wfstream.h>

namespace fs = std::filesystem;

namespace {

// The umask system call reads it only by setting it, which races with other threads saving at the
// same time (one could restore another's 0 for good); Linux shows it in /proc without that.
mode_t CurrentUmask() {
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return mode_t(mask);
    }
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

wxString SystemError(const char* what, int err) {
    return wxString::Format("%s: %s", what, strerror(err));
}

} // namespace

bool WriteImageSafely(const wxImage& image, const wxString& target, wxBitmapType type,
                      wxString* error,
                      const std::function<void(const std::string& tempPath)>& finishTemporary) {
    auto fail = [&](const wxString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return fail("There is no picture to save.");

    // Links are followed so the link keeps pointing where it did and the file it names gets the
    // new content; a target the system cannot reach is refused before anything is written.
    SaveTarget real;
    if (const int err = ResolveSaveTarget(target.utf8_string(), real))
        return fail(SystemError("Cannot reach the file", err));
    const fs::path resolved = real.Path();
    const fs::path dir = real.folder;
    std::string pattern =
        (dir / TemporaryNameTemplate(real.name, pathconf(real.folder.c_str(), _PC_NAME_MAX)))
            .string();
    FileDescriptor fd(mkstemp(pattern.data()));
    if (fd.get() < 0)
        return fail(SystemError("Cannot create a file in that folder", errno));
    const std::string tempPath = pattern;
    auto discard = [&](const wxString& why) {
        unlink(tempPath.c_str());
        return fail(why);
    };

    struct stat existing;
    mode_t mode = 0666 & ~CurrentUmask();
    if (stat(resolved.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
        // Keep the owner where we may; an ordinary user cannot give files away, which is fine.
        if (fchown(fd.get(), existing.st_uid, existing.st_gid) != 0) {
        }
    }
    if (fchmod(fd.get(), mode) != 0)
        return discard(SystemError("Cannot set the file's permissions", errno));

    bool written;
    {
        // The handlers report through the log, which would open a second box; we report once.
        wxLogNull quiet;
        wxFile file(fd.get());
        {
            wxFileOutputStream stream(file);
            written = stream.IsOk() && image.SaveFile(stream, type) && stream.IsOk();
        }
        file.Detach(); // the descriptor stays ours to sync and close
    }
    if (!written)
        return discard("The image could not be written in this format, or the disk is full.");
    if (finishTemporary)
        finishTemporary(tempPath);
    if (fsync(fd.get()) != 0)
        return discard(SystemError("Writing the file failed", errno));
    if (fd.Close() != 0)
        return discard(SystemError("Writing the file failed", errno));
    if (rename(tempPath.c_str(), resolved.c_str()) != 0)
        return discard(SystemError("Cannot replace the file", errno));
    return true;
}
