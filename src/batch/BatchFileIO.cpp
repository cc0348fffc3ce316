#include "batch/BatchFileIO.h"

#include "base/FileNames.h"
#include "batch/LogCapture.h"
#include "kernels/metadata/CameraMetadata.h"
#include "model/files/GuardedLoad.h"
#include "model/files/ImageFormats.h"
#include "model/files/SafeImageWriter.h"
#include "model/image/tmImage.h"
#include "model/image/UprightPhoto.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace batch {

namespace {

// A name beside the target that no other worker or run picks.
std::string TemporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path target(path);
    const std::string name = "." + target.filename().string() + ".batch-" +
                             std::to_string(getpid()) + "-" + std::to_string(counter++);
    return (target.parent_path() / name).string();
}

// Gives the finished file its name unless that name is taken.
bool MoveIntoPlace(const std::string& from, const std::string& to, std::string& error) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // File systems without that kind of rename still refuse to link over a name.
        if (link(from.c_str(), to.c_str()) == 0) {
            unlink(from.c_str());
            return true;
        }
        err = errno;
    }
    unlink(from.c_str());
    error = err == EEXIST ? "the output file already exists (--overwrite replaces it)"
                          : std::string("cannot name the output file: ") + std::strerror(err);
    return false;
}

} // namespace

bool LoadBatchImage(const std::string& path, tmImage& image, CameraMetadata& metadata,
                    std::string& error) {
    // The header check keeps files that the toolkit's readers cannot survive away from them.
    wxString refused;
    if (!ImageFileMayBeRead(FileNameString(path), &refused)) {
        error = refused.utf8_string();
        return false;
    }
    LogCapture log;
    tmImage loaded;
    bool ok = false;
    wxImage own;
    switch (ReadWithOwnReader(FileNameString(path), own, &refused)) {
    case OwnRead::Read:
        loaded = own;
        ok = true;
        break;
    case OwnRead::EndsEarly: // a picture made up in part is no result to write
        error = "the file ends early";
        return false;
    case OwnRead::Failed:
        error = refused.utf8_string();
        return false;
    case OwnRead::NotOurs:
        ok = loaded.LoadFile(FileNameString(path), wxBITMAP_TYPE_ANY, -1);
        break;
    }
    if (!ok || !loaded.IsOk() || loaded.GetWidth() <= 0 || loaded.GetHeight() <= 0) {
        error = log.First().empty() ? std::string("the file holds no picture this program reads")
                                    : log.First();
        return false;
    }
    ApplyExifOrientation(FileNameString(path), loaded);
    metadata = CameraMetadata::ReadFromJpeg(path);
    image = loaded;
    return true;
}

bool SaveBatchImage(tmImage& image, const std::string& path, int jpegQuality, bool replace,
                    const CameraMetadata& metadata, std::string& error) {
    const wxString target = FileNameString(path);
    const wxBitmapType type = SaveTypeForFileName(target);
    if (type == wxBITMAP_TYPE_INVALID) {
        error = "this program cannot write that kind of file";
        return false;
    }
    SetSaveOptions(image, type, jpegQuality);
    const std::string written = replace ? path : TemporaryName(path);
    std::function<void(const std::string&)> carryMetadata;
    if (!metadata.Empty() && (type == wxBITMAP_TYPE_JPEG || type == wxBITMAP_TYPE_PNG)) {
        const int width = image.GetWidth(), height = image.GetHeight();
        carryMetadata = [&metadata, width, height](const std::string& temporary) {
            metadata.WriteInto(temporary, width, height);
        };
    }
    wxString why;
    if (!WriteImageSafely(image, FileNameString(written), type, &why, carryMetadata)) {
        error = FileNameBytes(why);
        return false;
    }
    return replace || MoveIntoPlace(written, path, error);
}

} // namespace batch
