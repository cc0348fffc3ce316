// Writing a whole file under a name, both ways the system may allow: through a nameless file and
// through a named hidden one.
#include "kernels/files/AtomicFileWrite.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the file as raw bytes through a stream iterator range; if the file cannot be opened the
// range is empty and an empty string comes back.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before the next line stats or rewrites it.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Sorts the entry names so comparisons do not depend on directory order; a temporary file left
// behind by a write would show up as an extra name.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the permission bits plus setuid, setgid and sticky (07777), and returns 0 when stat fails,
// so a missing file fails a mode comparison instead of passing it.
mode_t Mode(const fs::path& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// umask can only be read by setting it, so this sets 022 for a moment, puts the old mask back and
// returns it; the process-wide mask is briefly changed.
mode_t CurrentUmask() {
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// Fills AtomicWriteOptions and calls WriteFileAtomically; `like`, when given, is the stat of an
// existing file whose permission bits the written file is expected to take.
AtomicWriteResult Write(const fs::path& dir, const std::string& name, const std::string& bytes,
                        bool nameless, WhenNameTaken whenTaken = WhenNameTaken::Replace,
                        const struct stat* like = nullptr) {
    AtomicWriteOptions options;
    options.whenTaken = whenTaken;
    options.like = like;
    options.namelessFirst = nameless;
    return WriteFileAtomically(dir.string(), name, bytes.data(), bytes.size(), options);
}

// Each test loops over both entries of kWays, so every check runs once with the nameless way tried
// first and once with the named temporary file; the label feeds SCOPED_TRACE.
struct Way {
    const char* label;
    bool nameless;
} const kWays[] = {{"nameless file", true}, {"named temporary file", false}};

} // namespace

// A new name gets the default 0666 cut by the umask, a replacement made with `like` keeps the old
// file's 0640, and Refuse on a taken name fails at the naming step with EEXIST.
TEST(AtomicFileWrite, NewReplacedAndRefusedNamesEitherWay) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.label);
        const fs::path dir = MakeTempDir("atomic");
        const std::string content(100000, 'n');

        ASSERT_TRUE(Write(dir, "new.bin", content, way.nameless).Ok());
        EXPECT_EQ(ReadAll(dir / "new.bin"), content);
        // With the common umask of 022 this expects 0666 & ~022 = 0644.
        EXPECT_EQ(Mode(dir / "new.bin"), 0666 & ~CurrentUmask());

        WriteAll(dir / "old.bin", "old");
        ASSERT_EQ(chmod((dir / "old.bin").c_str(), 0640), 0);
        struct stat old;
        // The old file's stat is passed as `like`, which is why the replacement keeps 0640 and not
        // the umask default.
        ASSERT_EQ(stat((dir / "old.bin").c_str(), &old), 0);
        ASSERT_TRUE(
            Write(dir, "old.bin", "fresh", way.nameless, WhenNameTaken::Replace, &old).Ok());
        EXPECT_EQ(ReadAll(dir / "old.bin"), "fresh");
        EXPECT_EQ(Mode(dir / "old.bin"), 0640u);

        const AtomicWriteResult refused =
            Write(dir, "old.bin", "never", way.nameless, WhenNameTaken::Refuse);
        // The refusal is reported at the Name step, with the errno EEXIST in `error`, and the file
        // already under the name keeps its content.
        EXPECT_EQ(refused.failed, WriteStep::Name);
        EXPECT_EQ(refused.error, EEXIST);
        EXPECT_EQ(ReadAll(dir / "old.bin"), "fresh");

        // Only the two names remain, so none of the three writes, the refused one included, left a
        // temporary file in the folder.
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"new.bin", "old.bin"}));
    }
}

// A link at the name is replaced by the file; what it pointed at, there or not, is left alone.
TEST(AtomicFileWrite, ALinkAtTheNameIsReplacedNeverWrittenThrough) {
    // One link points at an existing file and one at nothing; both are replaced by a regular file,
    // and the write never goes through to the target.
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.label);
        const fs::path dir = MakeTempDir("atomic-link");
        const fs::path elsewhere = MakeTempDir("atomic-elsewhere");
        WriteAll(elsewhere / "kept.bin", "kept");
        fs::create_symlink(elsewhere / "kept.bin", dir / "live.bin");
        fs::create_symlink(elsewhere / "missing.bin", dir / "dangling.bin");
        for (const char* name : {"live.bin", "dangling.bin"}) {
            ASSERT_TRUE(Write(dir, name, "new", way.nameless).Ok()) << name;
            // is_symlink does not follow the link, so false here means the name itself now holds a
            // regular file.
            EXPECT_FALSE(fs::is_symlink(dir / name)) << name;
            EXPECT_EQ(ReadAll(dir / name), "new") << name;
        }
        EXPECT_EQ(ReadAll(elsewhere / "kept.bin"), "kept");
        // No missing.bin appears in the other folder, so the dangling link was not followed to
        // create its target.
        EXPECT_EQ(Names(elsewhere), std::vector<std::string>{"kept.bin"});
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"dangling.bin", "live.bin"}));
    }
}

// The temporary name never grows with the name it stands for, so the longest legal names save.
TEST(AtomicFileWrite, NamesOfTheFoldersFullLengthSave) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.label);
        const fs::path dir = MakeTempDir("atomic-long");
        // The name limit of this very folder; pathconf gives -1 on failure, which the next
        // assertion rejects.
        const long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
        // The shortest temporary name is 8 bytes ("..XXXXXX"), so a limit of 8 or less leaves no
        // room to test a full-length name against it.
        ASSERT_GT(limit, 8);
        const std::string name(size_t(limit), 'l');
        // Refuse runs first, while the name is free, and creates the file; Replace then overwrites
        // it, so both policies are tried with a name exactly at the limit.
        for (WhenNameTaken when : {WhenNameTaken::Refuse, WhenNameTaken::Replace}) {
            const AtomicWriteResult result = Write(dir, name, "content", way.nameless, when);
            EXPECT_TRUE(result.Ok()) << strerror(result.error);
        }
        EXPECT_EQ(ReadAll(dir / name), "content");
        // A single entry: neither write left its temporary name behind.
        EXPECT_EQ(Names(dir), std::vector<std::string>{name});
    }
}

// A write the disk refuses midway (here a file size limit, as a full disk would) fails at the
// write, leaves the old file as it was and leaves no temporary file.
TEST(AtomicFileWrite, AFailedWriteLeavesTheOldFileAndNothingElse) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.label);
        const fs::path dir = MakeTempDir("atomic-full");
        WriteAll(dir / "old.bin", "old content");
        // The file size limit and the ignored signal are set only in a forked child, so the test
        // process itself keeps normal limits.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with it
            // ignored, the write call returns EFBIG instead.
            signal(SIGXFSZ, SIG_IGN);
            // A 4096-byte cap, so the 100000-byte content fails partway through the writing.
            const struct rlimit limit = {4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            const AtomicWriteResult result =
                Write(dir, "old.bin", std::string(100000, 'x'), way.nameless);
            // _exit skips gtest and atexit handlers in the child; the exit status is 0 only when
            // the failure was reported at the Write step with EFBIG.
            _exit(result.failed == WriteStep::Write && result.error == EFBIG ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The parent judges the child only by a normal exit with status 0; a signal or any other
        // status fails here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write should fail";
        EXPECT_EQ(ReadAll(dir / "old.bin"), "old content");
        // The old file is intact and no temporary name remains after the failed write.
        EXPECT_EQ(Names(dir), std::vector<std::string>{"old.bin"});
    }
}

// A folder that does not exist fails at OpenFolder; an empty name, ".", "..", or one with a slash
// gives EINVAL; and nothing is created in the folder.
TEST(AtomicFileWrite, AMissingFolderOrAPathAsNameIsRefusedBeforeWriting) {
    const fs::path dir = MakeTempDir("atomic-refused");
    EXPECT_EQ(Write(dir / "gone", "x", "x", true).failed, WriteStep::OpenFolder);
    for (const char* name : {"", ".", "..", "a/b"})
        EXPECT_EQ(Write(dir, name, "x", true).error, EINVAL) << name;
    EXPECT_TRUE(Names(dir).empty());
}

// The template is "." + a prefix of the name + ".XXXXXX"; the prefix is at most 24 bytes and at
// most nameMax - 8. Example: for nameMax 16 the prefix gets 16 - 8 = 8 bytes, "photo.pn". A
// nameMax of 0 or below counts as 255. When the room would end inside a multi-byte character the
// prefix stops before it, as the 11-byte case with only 3 bytes of room shows.
TEST(AtomicFileWrite, TemporaryNameIsShortAndCutOnACharacterBoundary) {
    const struct {
        std::string name;
        long nameMax;
        std::string expected;
    } cases[] = {
        {"photo.png", 255, ".photo.png.XXXXXX"},
        {"photo.png", 17, ".photo.png.XXXXXX"}, // exactly fits
        {"photo.png", 16, ".photo.pn.XXXXXX"},  // one byte shorter
        {"photo.png", 8, "..XXXXXX"},           // no room left for any of the name
        {"photo.png", 3, "..XXXXXX"},           // the template itself cannot shrink
        {"photo.png", 0, ".photo.png.XXXXXX"},  // no limit known: the usual 255
        {"photo.png", -1, ".photo.png.XXXXXX"},
        {"\xc3\xa9\xc3\xa9x", 12, ".\xc3\xa9\xc3\xa9.XXXXXX"}, // cut after a whole character
        {"\xc3\xa9\xc3\xa9x", 11, ".\xc3\xa9.XXXXXX"},         // not inside the second one
        {"\xe5\x9b\xbe\xe5\x9b\xbe", 12, ".\xe5\x9b\xbe.XXXXXX"},
        // However long the name, only its first 24 bytes are kept.
        {std::string(300, 'a'), 255, "." + std::string(24, 'a') + ".XXXXXX"},
        {std::string(255, 'a'), 255, "." + std::string(24, 'a') + ".XXXXXX"},
        {std::string(23, 'a') + "\xc3\xa9", 255, "." + std::string(23, 'a') + ".XXXXXX"},
    };
    for (const auto& c : cases) {
        const std::string got = TemporaryNameTemplate(c.name, c.nameMax);
        EXPECT_EQ(got, c.expected) << c.name << " in " << c.nameMax;
        // The length bound: nameMax, with 255 standing in for an unknown limit, but never less
        // than 8, since "..XXXXXX" cannot shrink further.
        EXPECT_LE(got.size(), size_t(std::max(c.nameMax > 0 ? c.nameMax : 255, 8L)));
    }
}

// Without /proc a nameless file cannot be linked in (as in a bare chroot); the named way is taken
// instead, once the system has said so.
TEST(AtomicFileWrite, WhereANamelessFileCannotBeLinkedTheNamedWayIsTaken) {
    // The child gets its own mount namespace, so covering /proc hides it only from the child and
    // not from the rest of the system.
    const fs::path dir = MakeTempDir("atomic-noproc");
    WriteAll(dir / "old.bin", "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Making every mount private keeps the tmpfs over /proc from spreading back to the
        // parent's namespace; if any step fails, the child exits with 77 so the parent can skip.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            _exit(77);
        bool ok = true;
        for (const char* name : {"new.bin", "old.bin", "again.bin"})
            ok = ok && Write(dir, name, std::string("content of ") + name, true).Ok();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // 77 means the namespace could not be set up, so the test is skipped rather than counted as a
    // failed write.
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "hiding /proc needs a mount namespace of our own (root, or CAP_SYS_ADMIN)";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const char* name : {"new.bin", "old.bin", "again.bin"})
        EXPECT_EQ(ReadAll(dir / name), std::string("content of ") + name);
    // Exactly the three written names remain: no temporary file from the fallback path was left
    // behind.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"again.bin", "new.bin", "old.bin"}));
}
