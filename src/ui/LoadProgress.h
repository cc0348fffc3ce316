#pragma once
#include <functional>

class wxString;
class wxWindow;

// Runs `load`, which reads `file`, while the frame that holds `window` stays usable. Escape in
// that frame calls `cancel` at any time; a load that takes over half a second also shows, in the
// status bar, a line naming the file, a moving bar and a Cancel button that calls `cancel`. All
// of it goes when `load` returns.
void RunShowingLoadProgress(wxWindow* window, const wxString& file,
                            const std::function<void()>& load, const std::function<void()>& cancel);

// How long a load runs before its progress shows.
inline constexpr int kLoadProgressDelayMs = 500;
