#include "batch/BatchFileIO.h"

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
    if (!ImageFileMayBeRead(wxString::FromUTF8(path), &refused)) {
        error = refused.utf8_string();
        return false;
    }
    LogCapture log;
    tmImage loaded;
    const bool ok = loaded.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY, -1);
    if (!ok || !loaded.IsOk() || loaded.GetWidth() <= 0 || loaded.GetHeight() <= 0) {
        error = log.First().empty() ? std::string("the file holds no picture this program reads")
                                    : log.First();
        return false;
    }
    ApplyExifOrientation(wxString::FromUTF8(path), loaded);
    metadata = CameraMetadata::ReadFromJpeg(path);
    image = loaded;
    return true;
}

bool SaveBatchImage(tmImage& image, const std::string& path, int jpegQuality, OutputMode mode,
                    const CameraMetadata& metadata, std::string& error, std::string* note) {
    const wxString target = wxString::FromUTF8(path);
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
                    : outcome.error.utf8_string();
        return false;
    }
    if (note)
        *note = outcome.note.utf8_string();
    return true;
}

} // namespace batch
