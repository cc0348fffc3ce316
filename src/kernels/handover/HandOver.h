#pragma once
// What a second launch of the editor sends to the running one: the files to open, as absolute
// paths separated by NUL bytes. Both ends check it; the receiver treats it as outside input.
#include <cstddef>
#include <string>
#include <vector>

namespace handover {

// The most a message may hold, NULs included.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;

// The message for `paths` (each absolute, without NUL bytes); false, with nothing sent, when a
// path is not or the whole would be over the limit.
bool Pack(const std::vector<std::string>& paths, std::string& message);

// The paths of a message, in order. False, with `paths` empty, for a message over the limit or
// holding a path that is empty or not absolute: the whole message is then ignored. An empty
// message holds no path and is valid (a launch without files).
bool Unpack(const void* data, std::size_t size, std::vector<std::string>& paths);

// The name that keys one running editor: the user and the display, in characters that are safe
// in a file name ("tavrin-mirova-1000-_0" for user 1000 on ":0").
std::string InstanceName(unsigned userId, const std::string& display);

} // namespace handover
