/*
 * Checks ResolveSaveTarget, which turns a path into the file a save would write. It either returns
 * 0 and fills SaveTarget::Path, or returns an errno value such as ENOENT, ENOTDIR or EISDIR. Each
 * test builds a real tree of folders, files and symbolic links, so links are followed by the
 * system's own rules. Relative paths start from the working folder, and a false third argument
 * stops at a link in the last place.
 */
#include "model/files/SaveTarget.h"

#include "TestPaths.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(SaveTarget, FollowsLinksAsTheSystemDoes) {
    // Made canonical so paths built from d match the resolved paths string for string, even when
    // the temporary folder is itself reached through a link.
    const fs::path d = fs::canonical(MakeTempDir("target"));
    fs::create_directories(d / "real" / "deep");
    std::ofstream(d / "real" / "file.png") << "x";
    fs::create_directory_symlink("real/deep", d / "hop");
    // A relative link target is read from the link's own folder: up.png in real/deep points at
    // real/file.png, and chain.png reaches it through hop and then up.png.
    fs::create_symlink("../file.png", d / "real" / "deep" / "up.png");
    fs::create_symlink(d / "real" / "file.png", d / "absolute.png");
    fs::create_symlink("hop/up.png", d / "chain.png");
    // dangling.png names a missing file in a folder that exists, while nowhere.png names one whose
    // folder is missing.
    fs::create_symlink("real/new.png", d / "dangling.png");
    fs::create_symlink("gone/new.png", d / "nowhere.png");
    fs::create_symlink("real", d / "folder.png");
    const struct {
        fs::path path;
        int err;
        fs::path expected;
    } cases[] = {
        {d / "real" / "file.png", 0, d / "real" / "file.png"},
        {d / "hop" / "up.png", 0, d / "real" / "file.png"},
        {d / "hop" / ".." / "file.png", 0, d / "real" / "file.png"}, // ".." of where hop leads
        {d / "absolute.png", 0, d / "real" / "file.png"},
        {d / "chain.png", 0, d / "real" / "file.png"},
        {d / "dangling.png", 0, d / "real" / "new.png"}, // created where the link points
        {d / "fresh.png", 0, d / "fresh.png"},
        {d / "nowhere.png", ENOENT, {}},
        {d / "missing" / "x.png", ENOENT, {}},
        {d / "real" / "file.png" / "x.png", ENOTDIR, {}},
        {d / "folder.png", EISDIR, {}},
        {d / "real", EISDIR, {}},
        {fs::path(d.string() + "/real/"), EISDIR, {}},
    };
    for (const auto& c : cases) {
        SaveTarget target;
        EXPECT_EQ(ResolveSaveTarget(c.path.string(), target), c.err) << c.path;
        // Path is compared only on success; after an error the target is not checked.
        if (c.err == 0) {
            EXPECT_EQ(target.Path(), c.expected.string()) << c.path;
        }
    }
}

TEST(SaveTarget, RelativePathsStartFromTheWorkingFolder) {
    const fs::path d = fs::canonical(MakeTempDir("relative"));
    fs::create_directory(d / "in");
    fs::create_symlink("in/x.png", d / "l.png");
    const fs::path before = fs::current_path();
    // The working folder is restored before any ASSERT, which would return early and leave later
    // tests running in d/in.
    fs::current_path(d / "in");
    SaveTarget a, b;
    const int errA = ResolveSaveTarget("y.png", a);
    // From d/in, ../l.png is d/l.png, whose target in/x.png is read from d, giving d/in/x.png
    // although no file is there yet.
    const int errB = ResolveSaveTarget("../l.png", b);
    fs::current_path(before);
    ASSERT_EQ(errA, 0);
    EXPECT_EQ(a.Path(), (d / "in" / "y.png").string());
    ASSERT_EQ(errB, 0);
    EXPECT_EQ(b.Path(), (d / "in" / "x.png").string());
}

// For a save that replaces whatever has the name, the folder is still followed but a link at the
// name is itself the target.
TEST(SaveTarget, LastLinkKeptWhenItIsToBeReplaced) {
    const fs::path d = fs::canonical(MakeTempDir("target-nofollow"));
    fs::create_directories(d / "real" / "deep");
    std::ofstream(d / "real" / "file.png") << "x";
    fs::create_directory_symlink("real/deep", d / "hop");
    fs::create_symlink("../file.png", d / "real" / "deep" / "up.png");
    fs::create_symlink("real/new.png", d / "dangling.png");
    fs::create_symlink("real", d / "folder.png");
    const struct {
        fs::path path;
        int err;
        fs::path expected;
    } cases[] = {
        {d / "real" / "file.png", 0, d / "real" / "file.png"},
        {d / "hop" / "up.png", 0, d / "real" / "deep" / "up.png"},
        {d / "dangling.png", 0, d / "dangling.png"},
        {d / "folder.png", 0, d / "folder.png"},
        {d / "fresh.png", 0, d / "fresh.png"},
        {d / "real", EISDIR, {}},
        {d / "missing" / "x.png", ENOENT, {}},
    };
    for (const auto& c : cases) {
        SaveTarget target;
        // With false, hop is still followed but up.png is kept as it is. folder.png is accepted
        // because the link, not the folder it names, is what gets replaced.
        EXPECT_EQ(ResolveSaveTarget(c.path.string(), target, false), c.err) << c.path;
        if (c.err == 0) {
            EXPECT_EQ(target.Path(), c.expected.string()) << c.path;
        }
    }
}
