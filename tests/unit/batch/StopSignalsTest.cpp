// A batch told to stop removes the hidden temporary files of the saves under way, then ends as the
// signal would have ended it. Here the saves go the named way on purpose, as they do where the
// system offers no nameless files; the batch executable itself is stopped in the end-to-end test.
#include "batch/StopSignals.h"

#include "kernels/files/AtomicFileWrite.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool HiddenFileIn(const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename().string()[0] == '.')
            return true;
    return false;
}

// Saves files over and over on two threads, each through a named temporary file, until stopped.
[[noreturn]] void SaveForever(const fs::path& dir) {
    batch::RemoveTemporariesOnStop cleanUp;
    const std::string content(8 << 20, 'c');
    auto save = [&](int worker) {
        AtomicWriteOptions options;
        options.namelessFirst = false;
        for (int i = 0;; ++i)
            WriteFileAtomically(dir.string(), "out" + std::to_string(worker * 10 + i % 3) + ".bin",
                                content.data(), content.size(), options);
    };
    std::thread other(save, 1);
    save(0);
    other.join();
    _exit(0);
}

} // namespace

TEST(StopSignalsTest, StoppedWhileSavingLeavesOnlyWholeFiles) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const fs::path dir = MakeTempDir("stop");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever(dir);
        // Stop it while a temporary file is there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!HiddenFileIn(dir) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        EXPECT_TRUE(HiddenFileIn(dir)) << "no save was under way";
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "it should end by the signal itself";
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_NE(name[0], '.') << "left behind: " << name;
            EXPECT_EQ(entry.file_size(), size_t(8 << 20)) << name;
        }
    }
}

TEST(StopSignalsTest, HandlersFoundBeforeComeBackAndIgnoredSignalsStayIgnored) {
    struct sigaction before;
    sigaction(SIGTERM, nullptr, &before);
    { batch::RemoveTemporariesOnStop cleanUp; }
    struct sigaction after;
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGHUP, SIG_IGN); // as nohup starts a program
        batch::RemoveTemporariesOnStop cleanUp;
        raise(SIGHUP);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
