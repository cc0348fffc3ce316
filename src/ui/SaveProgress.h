#pragma once
#include <functional>

class wxString;
class wxWindow;

// Runs `save`, which writes `file`, with a busy pointer and a line naming the file in the status
// bar of the frame that holds `window` (none without a window or a status bar); both go when it
// returns.
void RunShowingSaveProgress(wxWindow* window, const wxString& file,
                            const std::function<void()>& save);
