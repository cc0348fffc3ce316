/*
 * Moves one file to the trash through GIO and turns the result into a TrashOutcome, which stays
 * kFailed unless the move succeeded or GIO explained its failure.
 */
#include "model/files/MoveToTrash.h"

#include "base/FileNames.h"

#include <gio/gio.h>
#include <string>

TrashOutcome MoveFileToTrash(const wxString& path) {
    const std::string bytes = FileNameBytes(path);
    GFile* file = g_file_new_for_path(bytes.c_str());
    GError* error = nullptr;
    // Synchronous, with no cancellable.
    const bool trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    TrashOutcome outcome;
    if (trashed) {
        outcome.kind = TrashOutcome::Kind::kTrashed;
        return outcome;
    }
    // When GIO fails without setting an error, the outcome is kFailed with an empty message.
    if (error) {
        outcome.kind = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)
                           ? TrashOutcome::Kind::kNoTrash
                           : TrashOutcome::Kind::kFailed;
        outcome.error = wxString::FromUTF8(error->message);
        g_error_free(error);
    }
    return outcome;
}
