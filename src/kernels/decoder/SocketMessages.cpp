/*
 * Sends and receives one sequenced-packet message with up to kMaxMessageDescriptors descriptors
 * attached as SCM_RIGHTS and, on receipt, the sender's pid from SCM_CREDENTIALS. Both sides retry
 * on EINTR. ReceiveMessage closes the descriptors it collected whenever it returns anything but
 * Message, so callers close only those of a delivered message they do not keep.
 */
#include "kernels/decoder/SocketMessages.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace decoder {

bool SendMessage(int channel, const void* data, std::size_t size, const int* fds, std::size_t count,
                 bool wait) {
    // A larger count would overrun the control buffer, which is sized for kMaxMessageDescriptors,
    // so it is refused before anything is sent.
    if (count > kMaxMessageDescriptors)
        return false;
    iovec part{const_cast<void*>(data), size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(kMaxMessageDescriptors * sizeof(int))] = {};
    if (count > 0) {
        message.msg_control = control;
        // The length covers only the descriptors actually sent: with count 1 it is
        // CMSG_SPACE(sizeof(int)), not the whole buffer.
        message.msg_controllen = CMSG_SPACE(count * sizeof(int));
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(count * sizeof(int));
        std::memcpy(CMSG_DATA(header), fds, count * sizeof(int));
    }
    ssize_t sent;
    do
        sent = ::sendmsg(channel, &message, MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
    while (sent < 0 && errno == EINTR);
    // An error gives -1, which never equals size, so both errors and short sends report false.
    return sent == ssize_t(size);
}

Got ReceiveMessage(int channel, void* data, std::size_t capacity, bool wait, Received& out) {
    out = Received{};
    iovec part{data, capacity};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // Room for a few more descriptors than expected, so that extra ones are closed, not lost
    // open in this process.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(8 * sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do
        got = ::recvmsg(channel, &message, MSG_CMSG_CLOEXEC | (wait ? 0 : MSG_DONTWAIT));
    while (got < 0 && errno == EINTR);
    // The headers are walked before got is checked, so every descriptor collected here is closed
    // by the error and Closed paths below.
    for (cmsghdr* h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h)) {
        if (h->cmsg_level != SOL_SOCKET)
            continue;
        if (h->cmsg_type == SCM_CREDENTIALS && h->cmsg_len == CMSG_LEN(sizeof(ucred))) {
            ucred credentials;
            std::memcpy(&credentials, CMSG_DATA(h), sizeof credentials);
            out.sender = credentials.pid;
        } else if (h->cmsg_type == SCM_RIGHTS) {
            // With 3 ints attached, cmsg_len is CMSG_LEN(12), so n = (CMSG_LEN(12) - CMSG_LEN(0))
            // / 4 = 3.
            const std::size_t n = (h->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < n; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(h) + i * sizeof(int), sizeof fd);
                // Only the first kMaxMessageDescriptors are kept: of 3 received, the third is
                // closed at once.
                if (out.fdCount < kMaxMessageDescriptors)
                    out.fds[out.fdCount++] = fd;
                else
                    ::close(fd);
            }
        }
    }
    if (got < 0) {
        CloseReceived(out);
        return errno == EAGAIN || errno == EWOULDBLOCK ? Got::Again : Got::Failed;
    }
    // No message here is ever empty: nothing read is the other end gone.
    if (got == 0) {
        CloseReceived(out);
        return Got::Closed;
    }
    out.bytes = std::size_t(got);
    // A cut message still returns Message; the caller decides from truncated.
    out.truncated = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    return Got::Message;
}

void CloseReceived(Received& message) {
    for (std::size_t i = 0; i < message.fdCount; ++i)
        ::close(message.fds[i]);
    message.fdCount = 0;
}

} // namespace decoder
