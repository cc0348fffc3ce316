/*
 * Tests a batch renamer in the order it is used. NewName applies the rule to one name.
 * ListDirectory reads an absolute directory into its plain files plus every name taken. PlanRename
 * turns a listing and a source/replacement pair into rename pairs, or a refusal status that points
 * at one offending pair. RenameFiles carries out an accepted plan. Each test builds a temporary
 * directory whose files hold their own names and compares whole snapshots before and after, so a
 * lost, overwritten or misnamed file shows. Further tests cover directory changes after planning,
 * the no-replace move in both methods, and the working directory.
 */
#include "kernels/rename/BatchRename.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace batchrename;

// Readable enum values in failure messages.
namespace batchrename {
// Defined in the library's namespace so that googletest finds these through argument-dependent
// lookup and prints failing statuses as their number.
void PrintTo(ListStatus s, std::ostream* os) {
    *os << "ListStatus " << static_cast<int>(s);
}
void PrintTo(PlanStatus s, std::ostream* os) {
    *os << "PlanStatus " << static_cast<int>(s);
}
void PrintTo(RenameStatus s, std::ostream* os) {
    *os << "RenameStatus " << static_cast<int>(s);
}
} // namespace batchrename

namespace {

// ASSERT_TRUE in a void helper only returns from the helper, so the calling test carries on after
// a failed write.
void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

// Reads the whole file as bytes. A file that cannot be opened yields an empty string, because the
// stream iterator range is then empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry below `dir` (hidden ones and subdirectories included) with what it holds, so that
// a comparison sees renamed, lost, overwritten or moved files alike.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> result;
    // The recursive iterator does not follow symlinks by default, so a link is recorded by its
    // target text, dangling ones included. Keys are relative paths, so a file inside a
    // subdirectory appears as "sub/name".
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
        std::string rel = fs::relative(it->path(), dir).string();
        if (it->is_symlink())
            result[rel] = "<link " + fs::read_symlink(it->path()).string() + ">";
        else if (it->is_directory())
            result[rel] = "<dir>";
        else
            result[rel] = ReadFile(it->path());
    }
    return result;
}

// A temporary directory filled with files whose content is their own name, so a file that
// ends up under a wrong name or is overwritten shows in a snapshot.
std::string MakeDir(const std::string& tag, const std::vector<std::string>& files) {
    // Every file's content is "content of " followed by its name.
    std::string dir = MakeTempDir(tag);
    for (const std::string& name : files)
        WriteFile(fs::path(dir) / name, "content of " + name);
    return dir;
}

// Listing order follows the directory, so comparisons that ignore order sort first.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<std::string> NewNames(const Plan& plan) {
    std::vector<std::string> names;
    for (const RenamePair& p : plan.pairs)
        names.push_back(p.newName);
    return names;
}

// What a successful run must leave: each planned file under its new name with its old content.
std::map<std::string, std::string> Expected(std::map<std::string, std::string> before,
                                            const Plan& plan, std::size_t count) {
    // Moves each of the first count pairs' entries to its new name, keeping its content, in plan
    // order. This describes a run that stopped part way as well as a full one. Each of those old
    // names must be present in before.
    for (std::size_t i = 0; i < count; ++i) {
        auto node = before.extract(plan.pairs[i].oldName);
        node.key() = plan.pairs[i].newName;
        before.insert(std::move(node));
    }
    return before;
}

} // namespace

// --- The new-name rule -----------------------------------------------------------------------

struct NewNameCase {
    const char* name;
    const char* source;
    const char* replacement;
    const char* expected; // nullptr: no new name
};

TEST(BatchRenameNewName, FollowsTheRule) {
    const NewNameCase cases[] = {
        {"IMG_0001.JPG", "IMG", "NEWNAME", "NEWNAME_0001.JPG"},
        {"img_0003.jpg", "IMG", "NEWNAME", nullptr},        // case-sensitive
        {"IMGIMG.png", "IMG", "NEWNAME", "NEWNAMEIMG.png"}, // first occurrence only
        {"holiday_IMG.png", "IMG", "NEWNAME", "holiday_NEWNAME.png"},
        {"a.txt", "", "NEWNAME", "NEWNAMEa.txt"},       // empty source: in front
        {"IMG_0001.JPG", "IMG", "", "_0001.JPG"},       // empty replacement deletes
        {"photo.JPG", "JPG", "jpg", "photo.jpg"},       // the extension is part of the name
        {"IMG_1.JPG", "IMG", "IMGIMG", "IMGIMG_1.JPG"}, // replacement containing the source
        {"IMG", "IMG", "", ""},
        {"abc", "abcd", "x", nullptr}, // source longer than the name
        {"aXbXc", "X", "YY", "aYYbXc"},
        {"caf\xc3\xa9.png", "\xc3\xa9", "e", "cafe.png"}, // UTF-8 names work byte for byte
    };
    for (const NewNameCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.source + " / " + c.replacement);
        // Only the first occurrence is replaced: "aXbXc" with X to YY gives "aYYbXc".
        auto got = NewName(c.name, c.source, c.replacement);
        if (c.expected) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.expected);
        } else {
            // The message, with *got, is only built when the check fails, that is when got holds a
            // value.
            EXPECT_FALSE(got.has_value()) << *got;
        }
    }
}

// --- Listing ---------------------------------------------------------------------------------

TEST(BatchRenameList, PlainFilesOnlyInDirectoryOrder) {
    // Hidden files, directories and links all contain or start with IMG, yet only the three plain,
    // non-hidden files may be listed. IMG_link points at a plain file and still does not count.
    std::string dir = MakeDir("rename-list", {"b.png", "a.JPG", "IMG_1.JPG", ".hidden", ".IMG"});
    fs::create_directory(fs::path(dir) / "IMG_dir");
    fs::create_directory(fs::path(dir) / ".IMG_hidden_dir");
    fs::create_symlink("b.png", fs::path(dir) / "IMG_link");
    fs::create_symlink("missing", fs::path(dir) / "IMG_dangling");

    Listing listing = ListDirectory(dir);
    ASSERT_EQ(listing.status, ListStatus::Ok);
    EXPECT_EQ(Sorted(listing.files), (std::vector<std::string>{"IMG_1.JPG", "a.JPG", "b.png"}));

    // Same order as the directory hands out its entries (not sorted, not reversed).
    std::vector<std::string> order;
    // Reads the directory's own order with readdir, keeping only the three listed names, to
    // compare with the listing unsorted.
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "IMG_1.JPG" || n == "a.JPG" || n == "b.png")
            order.push_back(n);
    }
    closedir(d);
    EXPECT_EQ(listing.files, order);

    // Everything else still counts for taken names.
    for (const char* n :
         {".hidden", ".IMG", "IMG_dir", ".IMG_hidden_dir", "IMG_link", "IMG_dangling", "b.png"})
        EXPECT_EQ(listing.allNames.count(n), 1u) << n;
    // allNames holds every other entry, because renaming onto any of them would clash. The dot
    // entries are left out.
    EXPECT_EQ(listing.allNames.count("."), 0u);
    EXPECT_EQ(listing.allNames.count(".."), 0u);
}

TEST(BatchRenameList, RefusesRelativeAndMissingDirectories) {
    // Empty and relative paths are refused before any open is tried.
    EXPECT_EQ(ListDirectory("").status, ListStatus::NotAbsolute);
    EXPECT_EQ(ListDirectory("some/dir").status, ListStatus::NotAbsolute);
    std::string dir = MakeTempDir("rename-missing");
    Listing missing = ListDirectory(dir + "/nope");
    EXPECT_EQ(missing.status, ListStatus::CannotOpen);
    // The open's errno is kept in error: ENOENT for a missing path, ENOTDIR for a plain file.
    EXPECT_EQ(missing.error, ENOENT);
    WriteFile(fs::path(dir) / "file", "x");
    Listing notDir = ListDirectory(dir + "/file");
    EXPECT_EQ(notDir.status, ListStatus::CannotOpen);
    EXPECT_EQ(notDir.error, ENOTDIR);
    // A failed listing makes PlanRename refuse with ListingFailed instead of planning from
    // nothing.
    EXPECT_EQ(PlanRename(notDir, "IMG", "X").status, PlanStatus::ListingFailed);
}

// --- Planning and renaming: the ordinary run -------------------------------------------------

TEST(BatchRenameRun, RenamesMatchingFilesOnly) {
    // Matching is case-sensitive, so img_0003.jpg stays. The subdirectory IMG_sub, its file and
    // the hidden .IMG_hidden contain IMG too, but must not be renamed because they are not listed
    // files.
    std::string dir = MakeDir("rename-run", {"IMG_0001.JPG", "IMG_0002.JPG", "img_0003.jpg",
                                             "IMGIMG.png", "holiday_IMG.png", "other.txt"});
    fs::create_directory(fs::path(dir) / "IMG_sub");
    WriteFile(fs::path(dir) / "IMG_sub" / "IMG_inner.JPG", "inner");
    WriteFile(fs::path(dir) / ".IMG_hidden", "hidden");
    auto before = Snapshot(dir);

    Listing listing = ListDirectory(dir);
    Plan plan = PlanRename(listing, "IMG", "NEWNAME");
    ASSERT_EQ(plan.status, PlanStatus::Ok);
    // An accepted plan points at no pair.
    EXPECT_EQ(plan.problem, Plan::npos);
    EXPECT_EQ(Sorted(NewNames(plan)),
              (std::vector<std::string>{"NEWNAMEIMG.png", "NEWNAME_0001.JPG", "NEWNAME_0002.JPG",
                                        "holiday_NEWNAME.png"}));

    RenameResult result = RenameFiles(plan);
    EXPECT_TRUE(result.allSucceeded());
    EXPECT_EQ(result.renamed, 4u);
    // The subdirectory, its content, the hidden file and the non-matching files are untouched.
    EXPECT_EQ(Snapshot(dir), Expected(before, plan, 4));
}

TEST(BatchRenameRun, EmptySourceAndEmptyReplacement) {
    struct Case {
        const char* source;
        const char* replacement;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"", "NEWNAME", {"NEWNAMEIMG_0001.JPG", "NEWNAMEa.txt"}},
        {"IMG", "", {"_0001.JPG", "a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.source + "' -> '" + c.replacement + "'");
        std::string dir = MakeDir("rename-empty", {"IMG_0001.JPG", "a.txt"});
        auto before = Snapshot(dir);
        Plan plan = PlanRename(ListDirectory(dir), c.source, c.replacement);
        ASSERT_EQ(plan.status, PlanStatus::Ok);
        RenameResult result = RenameFiles(plan);
        EXPECT_TRUE(result.allSucceeded());
        auto after = Snapshot(dir);
        std::vector<std::string> names;
        for (auto& [name, content] : after)
            names.push_back(name);
        // after is a std::map, so names come out in byte order: "NEWNAMEIMG_0001.JPG" sorts before
        // "NEWNAMEa.txt" because 'I' < 'a', and "_0001.JPG" before "a.txt" because '_' < 'a'.
        EXPECT_EQ(names, c.after);
        EXPECT_EQ(after, Expected(before, plan, plan.pairs.size()));
    }
}

// Lower-case img.png does not match IMG. The plan is accepted with no pairs, and running it
// renames nothing and still counts as success.
TEST(BatchRenameRun, NoMatchRenamesNothing) {
    std::string dir = MakeDir("rename-nomatch", {"a.txt", "img.png"});
    auto before = Snapshot(dir);
    Plan plan = PlanRename(ListDirectory(dir), "IMG", "NEWNAME");
    EXPECT_EQ(plan.status, PlanStatus::Ok);
    EXPECT_TRUE(plan.pairs.empty());
    RenameResult result = RenameFiles(plan);
    EXPECT_TRUE(result.allSucceeded());
    EXPECT_EQ(result.renamed, 0u);
    EXPECT_EQ(Snapshot(dir), before);
}

// A replacement containing the source must not make a file come up again under its new name.
TEST(BatchRenameRun, ReplacementContainingSourceRenamesEachFileOnce) {
    std::vector<std::string> files;
    for (int i = 0; i < 300; ++i)
        files.push_back("IMG_" + std::to_string(i) + ".JPG");
    std::string dir = MakeDir("rename-once", files);
    auto before = Snapshot(dir);

    // Each new name still contains IMG: IMG_7.JPG becomes IMGIMG_7.JPG. A second rename of the
    // same file would give IMGIMGIMG_7.JPG, which the expected map rules out.
    Plan plan = PlanRename(ListDirectory(dir), "IMG", "IMGIMG");
    ASSERT_EQ(plan.status, PlanStatus::Ok);
    ASSERT_EQ(plan.pairs.size(), files.size());
    RenameResult result = RenameFiles(plan);
    EXPECT_TRUE(result.allSucceeded());
    EXPECT_EQ(result.renamed, files.size());

    std::map<std::string, std::string> expected;
    for (const std::string& f : files)
        expected["IMGIMG" + f.substr(3)] = before.at(f);
    EXPECT_EQ(Snapshot(dir), expected);
}

// --- Refusals: nothing may change ------------------------------------------------------------

struct RefusalCase {
    const char* what;
    std::vector<std::string> files;
    std::string source;
    std::string replacement;
    PlanStatus status;
    std::string problemOld; // old name of the pair plan.problem points at; empty: npos
};

TEST(BatchRenameRefuse, LeavesDirectoryUnchanged) {
    // Slashes and NUL bytes are refused from the text alone (BadText). Bad names, over-long names
    // and names already taken are refused per pair. "IMG_1.JPG" plus 300 x's makes a name of 306
    // bytes. In "ax"/"axx" the new name "axx" belongs to a file that is itself being renamed, and
    // it still counts as taken. When a new name equals its old one, the file takes its own name.
    const RefusalCase cases[] = {
        {"separator in replacement", {"IMG_1.JPG"}, "IMG", "sub/X", PlanStatus::BadText, ""},
        {"separator to parent", {"IMG_1.JPG"}, "IMG", "../X", PlanStatus::BadText, ""},
        {"separator in source", {"IMG_1.JPG"}, "IMG/", "X", PlanStatus::BadText, ""},
        {"NUL in replacement",
         {"IMG_1.JPG"},
         "IMG",
         std::string("A\0B", 3),
         PlanStatus::BadText,
         ""},
        {"NUL in source", {"IMG_1.JPG"}, std::string("IMG\0", 4), "X", PlanStatus::BadText, ""},
        {"empty new name", {"a.txt", "IMG"}, "IMG", "", PlanStatus::BadName, "IMG"},
        {"new name .", {"a.txt", "IMG"}, "IMG", ".", PlanStatus::BadName, "IMG"},
        {"new name ..", {"a.txt", "IMG"}, "IMG", "..", PlanStatus::BadName, "IMG"},
        {"bad name wins over taken", {"IMGa", "a", "IMG"}, "IMG", "", PlanStatus::BadName, "IMG"},
        {"new name too long",
         {"IMG_1.JPG"},
         "IMG",
         std::string(300, 'x'),
         PlanStatus::NameTooLong,
         "IMG_1.JPG"},
        {"replacement equal to source",
         {"IMG_0001.JPG", "IMG_0002.JPG"},
         "IMG",
         "IMG",
         PlanStatus::Taken,
         ""},
        {"taken by a plain file",
         {"IMG_1.JPG", "IMG_2.JPG", "NEW_2.JPG"},
         "IMG",
         "NEW",
         PlanStatus::Taken,
         "IMG_2.JPG"},
        {"taken by a subdirectory", {"IMG_1.JPG"}, "IMG", "SUB", PlanStatus::Taken, "IMG_1.JPG"},
        {"taken by a hidden file", {"IMG.txt", ".txt"}, "IMG", "", PlanStatus::Taken, "IMG.txt"},
        {"taken by a dangling link", {"IMG_1.JPG"}, "IMG", "LINK", PlanStatus::Taken, "IMG_1.JPG"},
        {"taken by a file being renamed too", {"ax", "axx"}, "x", "xx", PlanStatus::Taken, "ax"},
        {"two new names coincide", {"IMGa.jpg", "aIMG.jpg"}, "IMG", "", PlanStatus::Taken, ""},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = MakeDir("rename-refuse", c.files);
        // Made in every case, before the snapshot: a directory "sub", a directory SUB_1.JPG and a
        // dangling link LINK_1.JPG. Cases can then collide with each kind of entry.
        fs::create_directory(fs::path(dir) / "sub");
        fs::create_directory(fs::path(dir) / "SUB_1.JPG");
        fs::create_symlink("nowhere", fs::path(dir) / "LINK_1.JPG");
        auto before = Snapshot(dir);

        Plan plan = PlanRename(ListDirectory(dir), c.source, c.replacement);
        EXPECT_EQ(plan.status, c.status);
        // A text refusal yields no pairs at all. The other refusals keep every pair and point at
        // one of them.
        if (c.status == PlanStatus::BadText) {
            EXPECT_TRUE(plan.pairs.empty());
            EXPECT_EQ(plan.problem, Plan::npos);
        } else {
            EXPECT_LT(plan.problem, plan.pairs.size());
            // The bounds check keeps the lookup inside pairs when the EXPECT_LT above has already
            // failed.
            if (!c.problemOld.empty() && plan.problem < plan.pairs.size()) {
                EXPECT_EQ(plan.pairs[plan.problem].oldName, c.problemOld);
            }
        }

        // A refused plan must make RenameFiles do nothing and report NotPlanned.
        RenameResult result = RenameFiles(plan);
        EXPECT_EQ(result.status, RenameStatus::NotPlanned);
        EXPECT_EQ(result.renamed, 0u);
        EXPECT_EQ(Snapshot(dir), before);
    }
}

// IMGa.jpg and aIMG.jpg both become "a.jpg". The problem must be whichever comes later in plan
// order, with the earlier claimant found by the scan below.
TEST(BatchRenameRefuse, CoincidingNamesPointAtTheSecondClaimant) {
    std::string dir = MakeDir("rename-coincide", {"IMGa.jpg", "aIMG.jpg", "IMGb.jpg"});
    Plan plan = PlanRename(ListDirectory(dir), "IMG", "");
    ASSERT_EQ(plan.status, PlanStatus::Taken);
    ASSERT_EQ(plan.pairs.size(), 3u);
    // The preview still shows every pair; the problem is the later of the two "a.jpg".
    const std::string& clash = plan.pairs[plan.problem].newName;
    EXPECT_EQ(clash, "a.jpg");
    std::size_t first = 0;
    while (plan.pairs[first].newName != "a.jpg")
        ++first;
    EXPECT_LT(first, plan.problem);
}

// --- Renaming when the directory changes after planning --------------------------------------

TEST(BatchRenameRace, NewNameAppearingAfterPlanningIsNotOverwritten) {
    std::vector<std::string> files = {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG", "IMG_4.JPG"};
    std::string dir = MakeDir("rename-race", files);
    auto before = Snapshot(dir);

    // The intruder takes the third pair's new name. Moves go in plan order, so the first two
    // succeed, the third meets EEXIST, and the snapshot shows the fourth still under its old name.
    Plan plan = PlanRename(ListDirectory(dir), "IMG", "NEW");
    ASSERT_EQ(plan.status, PlanStatus::Ok);
    ASSERT_EQ(plan.pairs.size(), 4u);
    // Someone creates the third new name between the preview and OK.
    const std::string intruder = plan.pairs[2].newName;
    WriteFile(fs::path(dir) / intruder, "someone else's file");
    before[intruder] = "someone else's file";

    RenameResult result = RenameFiles(plan);
    EXPECT_FALSE(result.allSucceeded());
    EXPECT_EQ(result.status, RenameStatus::Failed);
    EXPECT_EQ(result.renamed, 2u);
    EXPECT_EQ(result.failed, 2u);
    EXPECT_EQ(result.error, EEXIST);
    // The first two keep their new names, the intruder keeps its content, the rest is untouched.
    EXPECT_EQ(Snapshot(dir), Expected(before, plan, 2));
}

TEST(BatchRenameRace, VanishedSourceStopsTheRun) {
    std::string dir = MakeDir("rename-vanish", {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"});
    Plan plan = PlanRename(ListDirectory(dir), "IMG", "NEW");
    ASSERT_EQ(plan.pairs.size(), 3u);
    // Removed after planning but before the snapshot, so the expected state renames only the first
    // pair. The missing source reports ENOENT, and the pair after it keeps its old name.
    fs::remove(fs::path(dir) / plan.pairs[1].oldName);
    auto before = Snapshot(dir);

    RenameResult result = RenameFiles(plan);
    EXPECT_EQ(result.status, RenameStatus::Failed);
    EXPECT_EQ(result.renamed, 1u);
    EXPECT_EQ(result.failed, 1u);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_EQ(Snapshot(dir), Expected(before, plan, 1));
}

TEST(BatchRenameRace, DirectoryReplacedAfterPlanningIsNotTouched) {
    std::string parent = MakeTempDir("rename-replaced");
    fs::path dir = fs::path(parent) / "photos";
    fs::create_directory(dir);
    WriteFile(dir / "IMG_1.JPG", "original");
    Plan plan = PlanRename(ListDirectory(dir.string()), "IMG", "NEW");
    ASSERT_EQ(plan.status, PlanStatus::Ok);

    // The planned directory is moved away and a new one with the same path and file name takes its
    // place. RenameFiles must notice the change and touch neither of them, which Snapshot(parent)
    // covers.
    fs::rename(dir, fs::path(parent) / "moved");
    fs::create_directory(dir);
    WriteFile(dir / "IMG_1.JPG", "another directory's file");
    auto before = Snapshot(parent);

    RenameResult result = RenameFiles(plan);
    EXPECT_EQ(result.status, RenameStatus::DirectoryChanged);
    EXPECT_EQ(result.renamed, 0u);
    EXPECT_EQ(Snapshot(parent), before);

    fs::remove_all(dir);
    // With nothing left at the path, the run reports DirectoryUnavailable with ENOENT.
    RenameResult gone = RenameFiles(plan);
    EXPECT_EQ(gone.status, RenameStatus::DirectoryUnavailable);
    EXPECT_EQ(gone.error, ENOENT);
}

// --- The fallback move -----------------------------------------------------------------------

TEST(BatchRenameMove, BothMethodsMoveAndNeverReplace) {
    // Names are resolved relative to the directory descriptor fd. Each method returns 0 on success
    // or an errno value. An existing target gives EEXIST with both files unchanged, and a missing
    // source gives ENOENT.
    for (MoveMethod method : {MoveMethod::Auto, MoveMethod::LinkUnlink}) {
        SCOPED_TRACE(method == MoveMethod::Auto ? "Auto" : "LinkUnlink");
        std::string dir = MakeDir("rename-move", {"a", "b"});
        int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);

        EXPECT_EQ(MoveNoReplace(fd, "a", "b", method), EEXIST);
        EXPECT_EQ(ReadFile(fs::path(dir) / "a"), "content of a");
        EXPECT_EQ(ReadFile(fs::path(dir) / "b"), "content of b");

        EXPECT_EQ(MoveNoReplace(fd, "a", "c", method), 0);
        EXPECT_EQ(Snapshot(dir), (std::map<std::string, std::string>{{"b", "content of b"},
                                                                     {"c", "content of a"}}));
        EXPECT_EQ(MoveNoReplace(fd, "missing", "d", method), ENOENT);
        close(fd);
    }
}

// --- The working directory -------------------------------------------------------------------

// Names are resolved in the listed directory, never in the working directory, which stays put.
TEST(BatchRenameCwd, WorkingDirectoryIsNeitherUsedNorChanged) {
    // The decoy holds the same file names as the target, so resolving names in the working
    // directory would rename the decoy's files instead.
    std::string decoy = MakeDir("rename-decoy", {"IMG_1.JPG", "IMG_2.JPG"});
    std::string target = MakeDir("rename-target", {"IMG_1.JPG", "IMG_2.JPG"});
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(decoy.c_str()), 0);

    auto decoyBefore = Snapshot(decoy);
    auto targetBefore = Snapshot(target);
    Plan plan = PlanRename(ListDirectory(target), "IMG", "NEW");
    RenameResult result = RenameFiles(plan);

    char now[4096];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    // Compared with the canonical path because getcwd returns the path with symlinks resolved.
    EXPECT_EQ(std::string(now), fs::canonical(decoy).string());
    // Restored before the checks below, so that later tests run in the original working directory.
    ASSERT_EQ(chdir(saved), 0);

    EXPECT_TRUE(result.allSucceeded());
    EXPECT_EQ(Snapshot(decoy), decoyBefore);
    EXPECT_EQ(Snapshot(target), Expected(targetBefore, plan, 2));
}
