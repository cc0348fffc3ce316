#include "model/files/SaveTarget.h"

#include "TestPaths.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <algorithm>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(SaveTarget, TemporaryNameKeepsWhatFitsOnACharacterBoundary) {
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
        {std::string(300, 'a'), 255, "." + std::string(247, 'a') + ".XXXXXX"},
    };
    for (const auto& c : cases) {
        const std::string got = TemporaryNameTemplate(c.name, c.nameMax);
        EXPECT_EQ(got, c.expected) << c.name << " in " << c.nameMax;
        EXPECT_LE(got.size(), size_t(std::max(c.nameMax > 0 ? c.nameMax : 255, 8L)));
    }
}

TEST(SaveTarget, FollowsLinksAsTheSystemDoes) {
    const fs::path d = fs::canonical(MakeTempDir("target"));
    fs::create_directories(d / "real" / "deep");
    std::ofstream(d / "real" / "file.png") << "x";
    fs::create_directory_symlink("real/deep", d / "hop");
    fs::create_symlink("../file.png", d / "real" / "deep" / "up.png");
    fs::create_symlink(d / "real" / "file.png", d / "absolute.png");
    fs::create_symlink("hop/up.png", d / "chain.png");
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
    fs::current_path(d / "in");
    SaveTarget a, b;
    const int errA = ResolveSaveTarget("y.png", a);
    const int errB = ResolveSaveTarget("../l.png", b);
    fs::current_path(before);
    ASSERT_EQ(errA, 0);
    EXPECT_EQ(a.Path(), (d / "in" / "y.png").string());
    ASSERT_EQ(errB, 0);
    EXPECT_EQ(b.Path(), (d / "in" / "x.png").string());
}
