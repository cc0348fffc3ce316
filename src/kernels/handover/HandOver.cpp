/*
 * Joins absolute paths into one NUL-separated message and splits a received one back, refusing the
 * whole message when any path is empty, relative or holds a NUL, or when it exceeds
 * kMaxMessageBytes. Paths packed by Pack come back from Unpack in the same order. It also builds
 * the name that keys a running editor.
 */
#include "kernels/handover/HandOver.h"

#include <cstring>
#include <utility>

namespace handover {

namespace {

bool Acceptable(const std::string& path) {
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos;
}

} // namespace

bool Pack(const std::vector<std::string>& paths, std::string& message) {
    std::string packed;
    for (const std::string& path : paths) {
        if (!Acceptable(path))
            return false;
        if (!packed.empty())
            packed += '\0';
        packed += path;
        // Checked after each append, separators included, so an overlong list stops before the
        // whole string is built.
        if (packed.size() > kMaxMessageBytes)
            return false;
    }
    // On failure `message` keeps its old value.
    message = std::move(packed);
    return true;
}

bool Unpack(const void* data, std::size_t size, std::vector<std::string>& paths) {
    paths.clear();
    if (size > kMaxMessageBytes || (size > 0 && !data))
        return false;
    const char* bytes = static_cast<const char*>(data);
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < size) {
        const void* nul = std::memchr(bytes + start, '\0', size - start);
        // Without a NUL the last path runs to the end of the data.
        const std::size_t end = nul ? std::size_t(static_cast<const char*>(nul) - bytes) : size;
        std::string path(bytes + start, end - start);
        if (!Acceptable(path))
            return false;
        found.push_back(std::move(path));
        // For "/a\0/b" (5 bytes): the NUL at 2 gives start 3, then "/b" ends at 5 and start 6 ends
        // the loop.
        start = end + 1;
        // A NUL at the very end would stand for one more, empty path.
        if (nul && start == size)
            return false;
    }
    paths = std::move(found);
    return true;
}

std::string InstanceName(unsigned userId, const std::string& display) {
    std::string name = "tavrin-mirova-" + std::to_string(userId) + "-";
    for (const char c : display) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-';
        // A display of ":0" becomes "_0".
        name += safe ? c : '_';
    }
    return name;
}

} // namespace handover
