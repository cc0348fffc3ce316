#include "batch/BatchFileIO.h"

#include "base/FileNames.h"
#include "batch/LogCapture.h"
#include "kernels/metadata/CameraMetadata.h"
#include "model/files/GuardedLoad.h"
#include "model/files/ImageFormats.h"
#include "model/files/SafeImageWriter.h"
#include "model/image/tmImage.h"
#include "model/image/UprightPhoto.h"

#include <cerrno>

namespace batch {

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

bool SaveBatchImage(tmImage& image, const std::string& path, int jpegQuality, OutputMode mode,
                    const CameraMetadata& metadata, std::string& error, std::string* note) {
    const wxString target = FileNameString(path);
    const wxBitmapType type = SaveTypeForFileName(target);
    if (type == wxBITMAP_TYPE_INVALID) {
        error = "this program cannot write that kind of file";
        return false;
    }
    SetSaveOptions(image, type, jpegQuality);
    SaveOptions options;
    options.metadata = &metadata;
    options.mode = mode == OutputMode::NewFile       ? SaveMode::NewNameOnly
                   : mode == OutputMode::ReplaceFile ? SaveMode::ReplaceName
                                                     : SaveMode::RewriteTarget;
    const SaveOutcome outcome = WriteImageSafely(image, target, type, options);
    if (!outcome.saved) {
        error = mode == OutputMode::NewFile && outcome.systemError == EEXIST
                    ? "the output file already exists (--overwrite replaces it)"
                    : FileNameBytes(outcome.error);
        return false;
    }
    if (note)
        *note = FileNameBytes(outcome.note);
    return true;
}

} // namespace batch
