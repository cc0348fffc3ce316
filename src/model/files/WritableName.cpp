#include "model/files/WritableName.h"

#include "model/files/ImageFormats.h"

#include <wx/filename.h>

namespace {

// Photo formats: a lossless copy of a photograph would be several times the size of the source.
bool IsPhotoFormat(const wxString& ext) {
    static const char* const kPhotos[] = {
        "heic", "heif", "avif",                                           // phones
        "dng",  "cr2",  "cr3",  "crw", "nef", "nrw", "arw", "srf", "sr2", // cameras' raw files
        "orf",  "rw2",  "raf",  "pef", "srw", "x3f", "3fr", "iiq", "erf",
        "kdc",  "mrw",  "raw",  "rwl", "mos", "dcr",
    };
    for (const char* photo : kPhotos)
        if (ext == photo)
            return true;
    return false;
}

} // namespace

wxString WritableFileName(const wxString& source) {
    if (source.empty() || SaveTypeForFileName(source) != wxBITMAP_TYPE_INVALID)
        return source;
    wxFileName name(source);
    const wxString ext = name.GetExt().Lower();
    // "photo.gif" becomes "photo.png"; a name without an extension gains one.
    name.SetExt(IsPhotoFormat(ext) ? "jpg" : "png");
    return name.GetFullPath();
}
