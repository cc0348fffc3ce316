#include "TestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

std::string PngSuiteDir() {
    return std::string(TM_CORPUS_DIR) + "/pngsuite";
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
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    g_tempDirs.dirs.emplace_back(buf.data());
    return buf.data();
}
