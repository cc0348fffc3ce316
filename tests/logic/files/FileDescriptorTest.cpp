// Who closes a descriptor: the scope that owns it, unless it was handed on or closed early.
#include "kernels/files/FileDescriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

int OpenNull() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

TEST(FileDescriptor, ClosedWhenTheScopeEnds) {
    int raw;
    {
        FileDescriptor fd(OpenNull());
        raw = fd.get();
        ASSERT_GE(raw, 0);
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));
}

TEST(FileDescriptor, ReleasedDescriptorStaysOpenForItsNewOwner) {
    int raw;
    {
        FileDescriptor fd(OpenNull());
        raw = fd.release();
        EXPECT_EQ(fd.get(), -1);
    }
    ASSERT_GE(raw, 0);
    EXPECT_TRUE(IsOpen(raw));
    ::close(raw);
}

TEST(FileDescriptor, CloseReportsHowClosingWent) {
    FileDescriptor fd(OpenNull());
    const int raw = fd.get();
    EXPECT_EQ(fd.Close(), 0);
    EXPECT_FALSE(IsOpen(raw));
    EXPECT_EQ(fd.get(), -1);
    EXPECT_EQ(fd.Close(), 0); // nothing left to close

    // A descriptor that is no longer valid: the failure and its errno reach the caller.
    FileDescriptor stale(raw);
    errno = 0;
    EXPECT_EQ(stale.Close(), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(FileDescriptor, AFailedOpenOwnsNothing) {
    FileDescriptor fd(::open("/nonexistent/folder/file", O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(fd.get(), -1);
    EXPECT_EQ(fd.Close(), 0);
}

TEST(FileDescriptor, MovingHandsOverTheOnlyClose) {
    int first, second;
    {
        FileDescriptor a(OpenNull());
        first = a.get();
        FileDescriptor b(std::move(a));
        EXPECT_EQ(a.get(), -1);
        EXPECT_EQ(b.get(), first);

        FileDescriptor c(OpenNull());
        second = c.get();
        c = std::move(b); // c's own descriptor is closed, b's is now c's
        EXPECT_FALSE(IsOpen(second));
        EXPECT_EQ(b.get(), -1);
        EXPECT_EQ(c.get(), first);
        EXPECT_TRUE(IsOpen(first));
    }
    EXPECT_FALSE(IsOpen(first));
}
