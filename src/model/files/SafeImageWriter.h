#pragma once
#include <vector>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

class CameraMetadata;

// What becomes of a name that is already there.
enum class SaveMode {
    // A symbolic link is followed: the file it names gets the new content and the link stays.
    // The editor's Save and the batch's --in-place.
    RewriteTarget,
    // Whatever has the name, a link included, is replaced by the new file; nothing is written
    // through a link. The batch's --overwrite.
    ReplaceName,
    // The name must still be free when the file takes it, or the save fails with EEXIST.
    NewNameOnly,
};

struct SaveOptions {
    SaveMode mode = SaveMode::RewriteTarget;
    // Carried into JPEG and PNG files; must outlive the call.
    const CameraMetadata* metadata = nullptr;
    // The RGB colour profile carried into JPEG and PNG files, none when null or empty; must
    // outlive the call.
    const std::vector<unsigned char>* colourProfile = nullptr;
};

struct SaveOutcome {
    bool saved = false;
    wxString error;      // why not, for the user
    int systemError = 0; // the system's errno behind `error`, 0 when there is none
    // What the saved file lacks that the user may expect in it: "saved without the EXIF maker
    // notes: too large for this file format". Empty when nothing was left out.
    wxString note;
};

// Writes the image to `target` without ever leaving it half-written. The file is encoded and
// given its metadata in memory, then written once beside the target (in a nameless file where the
// folder allows, see kernels/files/AtomicFileWrite.h), synced, and only then put in the target's
// place; the permissions of a file it replaces are kept. On any failure the target is untouched,
// no temporary file is left and `error` says why.
SaveOutcome WriteImageSafely(const wxImage& image, const wxString& target, wxBitmapType type,
                             const SaveOptions& options);

// The same for a file already made whole (a JPEG turned without loss, its metadata in place):
// written as it is, with the same care.
SaveOutcome WriteFileBytesSafely(const std::vector<unsigned char>& file, const wxString& target,
                                 SaveMode mode);

// The editor's plain save: links followed, no metadata; false with the reason in `error`.
bool WriteImageSafely(const wxImage& image, const wxString& target, wxBitmapType type,
                      wxString* error);
