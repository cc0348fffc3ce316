/*
 * Finds the shared test images and makes temporary folders for tests. CorpusDir prefers a
 * non-empty TM_CORPUS_DIR environment variable over the build-time macro, and PngSuiteDir and
 * MissingCorpusReason build on it. A file-scope TempDirs object records every folder MakeTempDir
 * creates and deletes them all when it is destroyed at program exit.
 */
#include "TestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

std::string CorpusDir() {
    const char* chosen = std::getenv("TM_CORPUS_DIR");
    // An empty variable counts as unset and falls back to the build setting.
    return chosen && *chosen ? std::string(chosen) : std::string(TM_CORPUS_DIR);
}

std::string PngSuiteDir() {
    return CorpusDir() + "/pngsuite";
}

std::string MissingCorpusReason() {
    std::error_code ec;
    // Through ec, a missing or unreadable folder counts as absent and does not throw.
    if (std::filesystem::is_directory(PngSuiteDir() + "/png", ec))
        return {};
    return "PngSuite images not found in " + PngSuiteDir() +
           "/png; set TM_CORPUS_DIR (environment or CMake cache) to the corpus folder to run this";
}

bool CorpusRequired() {
    const char* required = std::getenv("TM_REQUIRE_CORPUS");
    return required && std::string(required) == "1";
}

namespace {
struct TempDirs {
    std::vector<std::filesystem::path> dirs;
    ~TempDirs() {
        std::error_code ec;
        for (auto& d : dirs)
            std::filesystem::remove_all(d, ec);
    }
};
TempDirs g_tempDirs;
} // namespace

std::string MakeTempDir(const std::string& tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("tm-" + tag + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // mkdtemp overwrites the trailing XXXXXX in place, so it needs this writable, NUL-terminated
    // copy.
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    g_tempDirs.dirs.emplace_back(buf.data());
    return buf.data();
}
