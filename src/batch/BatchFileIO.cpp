/*
 * Connects one batch job to the editor's file layer. LoadBatchImage unpacks what OpenImageFile
 * returns into the caller's image, metadata, profile and quality. SaveBatchImage chooses the
 * writer from the target name, maps OutputMode onto SaveMode and leaves the write to
 * WriteImageSafely. Both report failure only as false plus an error text, so a caller can fail one
 * file and go on.
 */
#include "batch/BatchFileIO.h"

#include "base/FileNames.h"
#include "batch/LogCapture.h"
#include "kernels/metadata/CameraMetadata.h"
#include "model/files/OpenImage.h"
#include "model/files/ImageFormats.h"
#include "model/files/SafeImageWriter.h"
#include "model/image/tmImage.h"
#include "model/image/UprightPhoto.h"

#include <cerrno>

namespace batch {

bool LoadBatchImage(const std::string& path, tmImage& image, CameraMetadata& metadata,
                    std::string& error, std::vector<unsigned char>* colourProfile,
                    int* jpegQuality) {
    // Decoded in a helper process: a reader that crashes or hangs fails this file only.
    OpenedImage opened;
    if (!OpenImageFile(FileNameString(path), opened)) {
        error = opened.reason.utf8_string();
        return false;
    }
    if (!opened.notice.empty()) { // a picture made up in part is no result to write
        error = opened.notice.utf8_string();
        return false;
    }
    // The outputs are filled only after both checks pass, so a failed load leaves the caller's
    // image, metadata, profile and quality as they were.
    metadata = opened.metadata;
    if (colourProfile)
        *colourProfile = std::move(opened.colourProfile);
    image = opened.image;
    if (jpegQuality)
        *jpegQuality = opened.from.jpegQuality;
    return true;
}

bool SaveBatchImage(tmImage& image, const std::string& path, int jpegQuality, OutputMode mode,
                    const CameraMetadata& metadata, std::string& error, std::string* note,
                    const std::vector<unsigned char>* colourProfile) {
    const wxString target = FileNameString(path);
    const wxBitmapType type = SaveTypeForFileName(target);
    // This check comes before SetSaveOptions, so a name that cannot be saved leaves the image's
    // options untouched.
    if (type == wxBITMAP_TYPE_INVALID) {
        error = "this program cannot write that kind of file";
        return false;
    }
    SetSaveOptions(image, type, jpegQuality);
    SaveOptions options;
    options.metadata = &metadata;
    options.colourProfile = colourProfile;
    // Any mode other than NewFile or ReplaceFile falls into RewriteTarget, the last branch.
    options.mode = mode == OutputMode::NewFile       ? SaveMode::NewNameOnly
                   : mode == OutputMode::ReplaceFile ? SaveMode::ReplaceName
                                                     : SaveMode::RewriteTarget;
    const SaveOutcome outcome = WriteImageSafely(image, target, type, options);
    if (!outcome.saved) {
        // Under NewFile, EEXIST means a file took the name after planning found it free. That case
        // gets the --overwrite hint; every other failure gets the save layer's own text.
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
