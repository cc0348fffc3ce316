#pragma once
// Next / Previous Image and Move to Trash: the shown file's folder, seen from its view.
class CMirovaView;

// The status bar's words at either end of a folder; a step never wraps round.
inline constexpr const char* kLastImageText = "This is the last image in the folder.";
inline constexpr const char* kFirstImageText = "This is the first image in the folder.";

// Whether the view shows a picture that has a file of its own, with no read or save under way:
// the commands below are offered only then.
bool CanStepFromFile(const CMirovaView& view);

// Shows the next (`forward`) or previous photo of the folder in the same window, after asking
// about unsaved changes (Yes saves, No drops them, Cancel stays). At either end the status bar
// says so and nothing changes.
void StepThroughFolder(CMirovaView& view, bool forward);

// Moves the shown file to the desktop's trash after asking about unsaved changes and then for
// confirmation, and shows the next photo of the folder in its place (the previous one when it
// was the last); when it was the only one, the window closes. Where there is no trash, or the
// move fails, a message says so and nothing changes: a file is never deleted outright.
void MoveShownFileToTrash(CMirovaView& view);
