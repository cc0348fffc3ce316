// Stepping through a folder: which names count, their order, and steps from files that are gone
// or past files added meanwhile.
#include "model/files/FolderSteps.h"

#include "TestPaths.h"

#include <clocale>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/image.h>

namespace {

const std::vector<std::string> kExtensions = {"bmp", "gif", "jpeg", "jpg", "png", "tif", "xpm"};

// The editor runs with this locale; the order of case and accents is the locale's.
class CollationLocale {
public:
    CollationLocale() : m_Before(std::setlocale(LC_ALL, nullptr)) {
        m_Set = std::setlocale(LC_ALL, "id_ID.UTF-8") != nullptr;
    }
    ~CollationLocale() { std::setlocale(LC_ALL, m_Before.c_str()); }
    bool IsSet() const { return m_Set; }

private:
    std::string m_Before;
    bool m_Set = false;
};

void WritePhoto(const std::string& path) {
    wxImage image(4, 3);
    image.SetRGB(1, 1, 200, 10, 10);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) << path;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The names a walk forward from before the first photo visits, and a walk back from the last.
std::vector<std::string> WalkForward(const std::string& folder) {
    std::vector<std::string> names;
    wxString at = wxString::FromUTF8(folder + "/");
    for (;;) {
        at = NeighbourInFolder(at, true, kExtensions);
        if (at.empty() || names.size() > 50)
            return names;
        names.push_back(std::string(at.utf8_str()).substr(folder.size() + 1));
    }
}

std::vector<std::string> WalkBack(const std::string& folder, const std::string& from) {
    std::vector<std::string> names;
    wxString at = wxString::FromUTF8(folder + "/" + from);
    for (;;) {
        at = NeighbourInFolder(at, false, kExtensions);
        if (at.empty() || names.size() > 50)
            return names;
        names.push_back(std::string(at.utf8_str()).substr(folder.size() + 1));
    }
}

wxString In(const std::string& folder, const std::string& name) {
    return wxString::FromUTF8(folder + "/" + name);
}

} // namespace

TEST(FolderStepsTest, PhotosComeInFileManagerOrderWithNumbersAsNumbers) {
    CollationLocale locale;
    ASSERT_TRUE(locale.IsSet()) << "id_ID.UTF-8 is missing (scripts/setup.sh makes it)";
    const std::string folder = MakeTempDir("steps-order");
    // Shuffled on purpose; the expected order is glib's, as file managers show it.
    for (const char* name :
         {"IMG_10.png", "zebra.jpg", "IMG_2.png", "\xC3\x84pfel.png", "IMG_1.png", "apple.JPG",
          "photo 10.PNG", "photo 9.png", "B.png", "b.png", "\xC3\xA9mile.png"})
        WritePhoto(folder + "/" + name);
    const std::vector<std::string> expected = {
        "\xC3\x84pfel.png", "apple.JPG",    "b.png",     "B.png",
        "\xC3\xA9mile.png", "IMG_1.png",    "IMG_2.png", "IMG_10.png",
        "photo 9.png",      "photo 10.PNG", "zebra.jpg"};
    EXPECT_EQ(StepCandidates(folder, kExtensions), expected);
    EXPECT_EQ(WalkForward(folder), expected);
    EXPECT_EQ(WalkBack(folder, "zebra.jpg"),
              std::vector<std::string>(expected.rbegin() + 1, expected.rend()));
}

TEST(FolderStepsTest, OnlyVisibleRegularFilesWithAnImageExtensionAndAReadableHeaderCount) {
    CollationLocale locale;
    ASSERT_TRUE(locale.IsSet());
    const std::string folder = MakeTempDir("steps-skip");
    for (const char* name : {"a.png", "c.png", "e.png", ".hidden.png"})
        WritePhoto(folder + "/" + name);
    WriteText(folder + "/b.png", "this is not a picture at all\n");      // wrong content
    WriteText(folder + "/b2.png", "");                                   // empty
    WriteText(folder + "/b3.txt", "notes");                              // not an image's name
    ASSERT_EQ(::mkdir((folder + "/c1.png").c_str(), 0700), 0);           // a folder
    ASSERT_EQ(::mkfifo((folder + "/c2.png").c_str(), 0600), 0);          // not a regular file
    ASSERT_EQ(::symlink("nowhere.png", (folder + "/d.png").c_str()), 0); // a link to nothing
    ASSERT_EQ(::symlink("e.png", (folder + "/d2.png").c_str()), 0);      // a link to a photo
    WritePhoto(folder + "/noextension");

    EXPECT_EQ(WalkForward(folder), (std::vector<std::string>{"a.png", "c.png", "d2.png", "e.png"}));
    EXPECT_EQ(WalkBack(folder, "e.png"), (std::vector<std::string>{"d2.png", "c.png", "a.png"}));
    // The files passed over are skipped by name alone or by their header: the broken one is
    // listed, then refused when a step reaches it.
    EXPECT_EQ(StepCandidates(folder, kExtensions),
              (std::vector<std::string>{"a.png", "b.png", "b2.png", "c.png", "d2.png", "e.png"}));
}

TEST(FolderStepsTest, EndsGiveNothingAndStepsFollowTheFolderAsItIsNow) {
    CollationLocale locale;
    ASSERT_TRUE(locale.IsSet());
    const std::string folder = MakeTempDir("steps-change");
    for (const char* name : {"IMG_1.png", "IMG_2.png", "IMG_10.png"})
        WritePhoto(folder + "/" + name);
    struct Case {
        const char* from;
        bool forward;
        const char* expected; // empty: none that way
    };
    const Case before[] = {{"IMG_1.png", true, "IMG_2.png"},
                           {"IMG_2.png", true, "IMG_10.png"},
                           {"IMG_10.png", true, ""},
                           {"IMG_10.png", false, "IMG_2.png"},
                           {"IMG_1.png", false, ""},
                           // A name that is not there steps from where it would sort.
                           {"IMG_3.png", true, "IMG_10.png"},
                           {"IMG_3.png", false, "IMG_2.png"},
                           {"IMG_0.png", false, ""},
                           {"IMG_99.png", true, ""}};
    for (const Case& c : before) {
        SCOPED_TRACE(std::string(c.from) + (c.forward ? " forward" : " back"));
        const wxString expected = *c.expected ? In(folder, c.expected) : wxString();
        EXPECT_EQ(NeighbourInFolder(In(folder, c.from), c.forward, kExtensions), expected);
    }

    // The shown file deleted, another added: the next step sees both.
    ASSERT_EQ(::unlink((folder + "/IMG_2.png").c_str()), 0);
    WritePhoto(folder + "/IMG_5.png");
    EXPECT_EQ(NeighbourInFolder(In(folder, "IMG_2.png"), true, kExtensions),
              In(folder, "IMG_5.png"));
    EXPECT_EQ(NeighbourInFolder(In(folder, "IMG_2.png"), false, kExtensions),
              In(folder, "IMG_1.png"));
    EXPECT_EQ(NeighbourInFolder(In(folder, "IMG_5.png"), true, kExtensions),
              In(folder, "IMG_10.png"));
    // The folder itself gone.
    EXPECT_EQ(NeighbourInFolder(In(folder + "/missing", "IMG_1.png"), true, kExtensions),
              wxString());
}

TEST(FolderStepsTest, ExtensionsComeFromTheOpenDialogPatterns) {
    struct Case {
        const char* patterns;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"*.bmp;*.cur;*.jpeg;*.jpg", {"bmp", "cur", "jpeg", "jpg"}},
        {"*.jpeg;*.jpg;*.JPEG;*.JPG", {"jpeg", "jpg"}},
        {" *.png ; *.Tif", {"png", "tif"}},
        {"*;*.*;photo.png;*.p?m;", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtensionsOfPatterns(c.patterns), c.expected) << c.patterns;
}
