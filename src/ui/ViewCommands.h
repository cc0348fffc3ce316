#pragma once

// Commands the document view owns rather than the add-on registry. They take the ids 20001 to
// 20099 (20000 is the Help menu's Website); the next ones go at the end of this list.
inline constexpr int kFitToWindowId = 20001; // View > Fit to Window, Ctrl+0
inline constexpr int kZoomInId = 20002;      // View > Zoom In: +, =, keypad +, with or without Ctrl
inline constexpr int kZoomOutId = 20003;     // View > Zoom Out: -, keypad -, with or without Ctrl
inline constexpr int kFirstRatioId = 20004;  // Edit > Selection Ratio: one item per ratio::kChoices
inline constexpr int kLastRatioId = 20014;   // entry, in order, Free first
inline constexpr int kSelectAllId = 20015;   // Edit > Select All, Ctrl+A

// Stepping through the photos of the shown file's folder, and moving the shown file to the trash.
inline constexpr int kNextImageId = 20040;     // View > Next Image: Space, Alt+Right
inline constexpr int kPreviousImageId = 20041; // View > Previous Image: BackSpace, Alt+Left
inline constexpr int kMoveToTrashId = 20042;   // File > Move to Trash: Delete

// View > Image Information, Ctrl+I: the side panel of the picture's facts and histogram.
inline constexpr int kImageInformationId = 20043;
