#pragma once
// The colour profile of the screen, as the desktop publishes it on X11: the ICC bytes in the
// root window's _ICC_PROFILE property. Empty, meaning sRGB, when there is none, when the display
// is not X11 (Wayland), or when the bytes are not an RGB profile lcms2 reads.
#include <cstdint>
#include <vector>

// Read once, the first time it is asked for.
const std::vector<std::uint8_t>& ScreenProfile();
// Reads the property again (after the desktop changed it); true when the profile changed.
bool ReadScreenProfileAgain();

// Reads the screen's profile again and tells the views; the windows repaint when it changed.
// The program calls it at start and whenever it becomes the active application, which is when a
// profile changed on the desktop meanwhile shows.
void FollowScreenProfile();
