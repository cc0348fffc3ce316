#pragma once
// A system file descriptor owned by one scope: every early return closes it, and only a caller
// that hands it on (release) or must know how closing went (Close) takes it out earlier.
#include <unistd.h>

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_Fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) : m_Fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) {
        if (this != &other) {
            Close();
            m_Fd = other.release();
        }
        return *this;
    }

    // -1 when the open failed (errno says why) or the descriptor was handed on or closed.
    int get() const { return m_Fd; }

    // For a new owner that closes it itself (fdopendir, for one).
    int release() {
        const int fd = m_Fd;
        m_Fd = -1;
        return fd;
    }

    // Closes it now: what close() returns, with errno set on failure. After writing, a failed
    // close can mean the data never reached the disk.
    int Close() {
        const int fd = release();
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int m_Fd;
};
