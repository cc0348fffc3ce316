#pragma once
// Moves a file to the desktop's trash, never deleting it outright.
#include <wx/string.h>

struct TrashOutcome {
    enum class Kind {
        kTrashed, // the file is in the trash
        kNoTrash, // there is no trash where the file lies: nothing was done
        kFailed,  // the move failed: nothing was done
    };
    Kind kind = Kind::kFailed;
    // For kNoTrash and kFailed, what the system said.
    wxString error;
};

// Through GIO (g_file_trash): files under the home folder's file system go to the user's trash,
// others to the trash of their own file system where one may be made.
TrashOutcome MoveFileToTrash(const wxString& path);
