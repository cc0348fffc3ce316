#pragma once
// One message over a sequenced-packet socket, with the descriptors it carries and, where the
// receiving end asked for them (SO_PASSCRED), the sender's pid as the kernel attached it.
#include <cstddef>
#include <sys/types.h>

namespace decoder {

inline constexpr std::size_t kMaxMessageDescriptors = 2;

// Sends [data, data + size) with `count` descriptors (at most kMaxMessageDescriptors); never
// raises SIGPIPE. `wait` false gives up at once when the receiver's queue is full. False when
// the message did not go whole.
bool SendMessage(int channel, const void* data, std::size_t size, const int* fds = nullptr,
                 std::size_t count = 0, bool wait = true);

struct Received {
    std::size_t bytes = 0;
    bool truncated = false; // longer than the buffer: the rest is lost
    pid_t sender = 0;       // 0 when no credentials came with it
    // Descriptors that came with it (close-on-exec), now the receiver's; any beyond
    // kMaxMessageDescriptors are closed.
    int fds[kMaxMessageDescriptors] = {-1, -1};
    std::size_t fdCount = 0;
};

enum class Got { Message, Closed, Again, Failed };

// One message into [data, data + capacity); `wait` false returns Again when none is there.
Got ReceiveMessage(int channel, void* data, std::size_t capacity, bool wait, Received& out);

// Closes the descriptors a message brought.
void CloseReceived(Received& message);

} // namespace decoder
