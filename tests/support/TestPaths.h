#pragma once
#include <string>

// Folder of the shared PngSuite images (read in place, never copied into the repository).
std::string PngSuiteDir();
// A fresh, empty temporary directory that lives until the test program ends.
std::string MakeTempDir(const std::string& tag);
