#pragma once
// Stepping through the photos of one folder, as a file manager lists them: which file comes after
// (or before) the one shown. Nothing here opens a window.
#include <string>
#include <vector>
#include <wx/string.h>

// The names in `folder` a step may land on: regular files (or links to them) whose name does
// not start with a dot and whose extension is one of `extensions` (lower case, no dot; compared
// without regard to case), sorted as file managers sort (IMG_2 before IMG_10). The names are the
// system's bytes. Nothing is read from the files.
std::vector<std::string> StepCandidates(const std::string& folder,
                                        const std::vector<std::string>& extensions);

// Whether the name `a` sorts before `b` in that order.
bool SortsBefore(const std::string& a, const std::string& b);

// The file after (`forward`) or before `current` in its folder that the editor can open: the
// first candidate that way whose header passes the check (see ImageFileRecognised); others are
// passed over. The folder is listed anew at every call, so files added or removed meanwhile count;
// `current` itself need not exist any more (the step goes from where its name would sort).
// Empty when there is none that way.
wxString NeighbourInFolder(const wxString& current, bool forward,
                           const std::vector<std::string>& extensions);

// The extensions of a file-dialog pattern list, "*.jpeg;*.jpg;*.PNG" -> {"jpeg", "jpg", "png"}:
// lower case, each once; patterns that name no plain extension are left out.
std::vector<std::string> ExtensionsOfPatterns(const wxString& patterns);
