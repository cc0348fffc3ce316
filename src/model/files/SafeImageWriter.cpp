/*
 * Turns an image, or file bytes already made, into a file on disk in two stages. Reach resolves
 * the target and notes whether a regular file is being replaced, before any encoding. WriteReached
 * hands the final bytes to the atomic writer, with that file's stat as the model. In between, an
 * image goes either through a photo codec that takes profile and metadata itself, or through the
 * toolkit into memory, then metadata, then profile, in that order.
 */
#include "model/files/SafeImageWriter.h"

#include "base/FileNames.h"
#include "kernels/codecs/PhotoCodecs.h"
#include "kernels/colour/ProfileInFile.h"
#include "kernels/files/AtomicFileWrite.h"
#include "kernels/metadata/CameraMetadata.h"
#include "model/files/GrowingOutputStream.h"
#include "model/files/SaveTarget.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <wx/log.h>
#include <wx/mstream.h>

namespace {

// The errno's system text goes after the step, e.g. ENOENT gives "Cannot reach the file: No such
// file or directory".
wxString SystemError(const char* what, int err) {
    return wxString::Format("%s: %s", what, strerror(err));
}

// Write, Sync and Close share one message; Name, None and any value not cased end at the replace
// message below.
const char* FailedStep(WriteStep step) {
    switch (step) {
    case WriteStep::OpenFolder:
        return "Cannot open the folder";
    case WriteStep::Create:
        return "Cannot create a file in that folder";
    case WriteStep::Permissions:
        return "Cannot set the file's permissions";
    case WriteStep::Write:
    case WriteStep::Sync:
    case WriteStep::Close:
        return "Writing the file failed";
    case WriteStep::Name:
    case WriteStep::None:
        break;
    }
    return "Cannot replace the file";
}

// "a", "a and b", "a, b and c".
wxString Listed(const std::vector<std::string>& parts) {
    wxString text;
    for (size_t i = 0; i < parts.size(); ++i) {
        // For three parts, i=1 adds ", " and i=2 adds " and "; a single part gets no separator and
        // an empty list gives an empty string.
        if (i > 0)
            text += i + 1 == parts.size() ? " and " : ", ";
        text += wxString::FromUTF8(parts[i]);
    }
    return text;
}

} // namespace

namespace {

// Where a save goes, reached before anything is encoded or written.
struct ReachedTarget {
    SaveTarget real;
    struct stat existing {};
    bool replacing = false;
};

SaveOutcome Failure(const wxString& why, int err) {
    SaveOutcome outcome;
    outcome.error = why;
    outcome.systemError = err;
    return outcome;
}

// False with `outcome` set when the system cannot reach the target.
bool Reach(const wxString& target, SaveMode mode, ReachedTarget& reached, SaveOutcome& outcome) {
    // Only RewriteTarget follows a link at the last name to the file it names; in the other modes
    // the link itself is the target.
    if (const int err = ResolveSaveTarget(FileNameBytes(target), reached.real,
                                          mode == SaveMode::RewriteTarget)) {
        outcome = Failure(SystemError("Cannot reach the file", err), err);
        return false;
    }
    // The file being replaced lends the new one its permissions; a link being replaced does not.
    reached.replacing = mode != SaveMode::NewNameOnly &&
                        lstat(reached.real.Path().c_str(), &reached.existing) == 0 &&
                        S_ISREG(reached.existing.st_mode);
    return true;
}

SaveOutcome WriteReached(const ReachedTarget& reached, SaveMode mode, const void* bytes,
                         size_t size, SaveOutcome outcome) {
    AtomicWriteOptions how;
    // NewNameOnly has the writer refuse a name already taken; both other modes replace whatever
    // holds it.
    how.whenTaken = mode == SaveMode::NewNameOnly ? WhenNameTaken::Refuse : WhenNameTaken::Replace;
    // The stat is passed only when a regular file is replaced, so a link's or a missing file's
    // mode is never copied onto the new file.
    how.like = reached.replacing ? &reached.existing : nullptr;
    const AtomicWriteResult written =
        WriteFileAtomically(reached.real.folder, reached.real.name, bytes, size, how);
    if (!written.Ok())
        return Failure(SystemError(FailedStep(written.failed), written.error), written.error);
    outcome.saved = true;
    return outcome;
}

} // namespace

SaveOutcome WriteFileBytesSafely(const std::vector<unsigned char>& file, const wxString& target,
                                 SaveMode mode) {
    SaveOutcome outcome;
    if (file.empty())
        return Failure("There is no picture to save.", 0);
    ReachedTarget reached;
    if (!Reach(target, mode, reached, outcome))
        return outcome;
    return WriteReached(reached, mode, file.data(), file.size(), outcome);
}

SaveOutcome WriteImageSafely(const wxImage& image, const wxString& target, wxBitmapType type,
                             const SaveOptions& options) {
    SaveOutcome outcome;
    auto fail = [&](const wxString& why, int err) {
        outcome = Failure(why, err);
        return outcome;
    };
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return fail("There is no picture to save.", 0);

    // A target the system cannot reach is refused before anything is written.
    ReachedTarget reached;
    if (!Reach(target, options.mode, reached, outcome))
        return outcome;

    // Today's photo formats take their profile and metadata in the encoder itself.
    if (const codecs::PhotoCodec* codec = codecs::CodecForType(std::uint32_t(type));
        codec && codec->encode) {
        codecs::EncodeRequest request;
        request.picture = kernels::ConstImageBuffer(image.GetData(), image.GetAlpha(),
                                                    image.GetWidth(), image.GetHeight());
        if (image.HasOption(wxIMAGE_OPTION_QUALITY))
            request.quality = image.GetOptionInt(wxIMAGE_OPTION_QUALITY);
        if (options.colourProfile)
            request.colourProfile = *options.colourProfile;
        if (options.metadata && !options.metadata->Empty()) {
            request.exif = options.metadata->ExifForEncoder(image.GetWidth(), image.GetHeight());
            request.xmp = options.metadata->XmpForEncoder(image.GetWidth(), image.GetHeight());
        }
        const codecs::Encoded file = codec->encode(request);
        // An empty result is a failure; the codec's own error text is preferred over the generic
        // one.
        if (file.bytes.empty())
            return fail(file.error.empty()
                            ? wxString("The image could not be written in this format.")
                            : wxString::FromUTF8(file.error),
                        0);
        outcome.note = wxString::FromUTF8(file.note);
        return WriteReached(reached, options.mode, file.bytes.data(), file.bytes.size(), outcome);
    }

    GrowingOutputStream encoded;
    bool ok;
    {
        // The handlers report through the log, which would open a second box; we report once.
        wxLogNull quiet;
        ok = image.SaveFile(encoded, type) && encoded.IsOk();
    }
    if (!ok)
        return fail("The image could not be written in this format.", 0);
    // bytes and size point into `encoded` and are re-aimed below at whichever buffer holds the
    // latest stage, so every buffer used must live until the write.
    const void* bytes = encoded.Bytes().data();
    size_t size = encoded.Bytes().size();

    CarriedMetadata carried;
    // Metadata is carried only into JPEG, PNG and TIFF; for any other type it is not written and
    // no note says so.
    if (options.metadata && !options.metadata->Empty() &&
        (type == wxBITMAP_TYPE_JPEG || type == wxBITMAP_TYPE_PNG || type == wxBITMAP_TYPE_TIFF)) {
        carried = options.metadata->CarryInto(static_cast<const unsigned char*>(bytes), size,
                                              image.GetWidth(), image.GetHeight());
        // An empty carried file means nothing was produced, so the plain encoding stays the one
        // written.
        if (!carried.file.empty()) {
            bytes = carried.file.data();
            size = carried.file.size();
        }
        // A partial carry names what was dropped: leftOut {"x", "y"} with why "w" gives "saved
        // without x and y: w".
        if (!carried.leftOut.empty())
            outcome.note =
                "saved without " + Listed(carried.leftOut) + ": " + wxString::FromUTF8(carried.why);
        else if (carried.file.empty())
            outcome.note = "saved without the photo's metadata: it could not be written";
    }

    // After the metadata, which the library writes back around the profile. The file is taken
    // over rather than copied: a photo's PNG is tens of megabytes of fresh pages.
    std::vector<unsigned char> profiled;
    if (options.colourProfile && !options.colourProfile->empty() &&
        (type == wxBITMAP_TYPE_JPEG || type == wxBITMAP_TYPE_PNG || type == wxBITMAP_TYPE_TIFF)) {
        // The newest buffer is taken over: the file carrying metadata if there is one, else the
        // raw encoding. bytes is re-pointed right after, since the old pointer may refer to the
        // buffer just moved from.
        profiled = carried.file.empty() ? encoded.TakeBytes() : std::move(carried.file);
        const bool embedded = EmbedColourProfile(profiled, *options.colourProfile);
        bytes = profiled.data();
        size = profiled.size();
        if (!embedded) {
            // The colours are still right on a screen that takes them as sRGB only if the
            // profile was near it: say so rather than fail the save.
            if (!outcome.note.empty())
                outcome.note += "; ";
            outcome.note += "saved without the colour profile: it could not be written";
        }
    }

    // The outcome gathered so far is passed in, so its notes survive a successful write.
    return WriteReached(reached, options.mode, bytes, size, outcome);
}

bool WriteImageSafely(const wxImage& image, const wxString& target, wxBitmapType type,
                      wxString* error) {
    // Default options: links followed, no metadata, no profile; any note is dropped since only the
    // error is handed back.
    const SaveOutcome outcome = WriteImageSafely(image, target, type, SaveOptions{});
    if (error)
        *error = outcome.error;
    return outcome.saved;
}
