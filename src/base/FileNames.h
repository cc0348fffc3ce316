#pragma once
// File names are bytes to the system, and not every name is UTF-8 (a Latin-1 "café" is not).
// Both programs convert them so that any name turns back into the very same bytes.
#include <string>
#include <vector>
#include <wx/string.h>

// Makes the toolkit's file-name converter UTF-8 that keeps each byte that is not UTF-8 as a
// private-use character. Call first thing in main, before any path or argument is converted.
void KeepFileNameBytes();

// A name's bytes as the toolkit's string, and back; the round trip keeps every byte.
wxString FileNameString(const std::string& bytes);
std::string FileNameBytes(const wxString& name);

// The program's arguments through that converter, as the toolkit's entry takes them: a name that
// is not UTF-8 is kept instead of being dropped. The pointers stay valid while `storage` lives.
std::vector<wxChar*> WideArguments(int argc, char** argv, std::vector<std::wstring>& storage);
