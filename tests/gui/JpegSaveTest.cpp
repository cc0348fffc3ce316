// Saving pictures opened from JPEG files: at the quality they were saved with, with the quality
// Save As offers, and, when they were only turned or mirrored, turned without loss as jpegtran
// turns them.
#include "AddOnMenuId.h"
#include "GuiTestSupport.h"

#include "addons/adjust/Mirror.h"
#include "addons/adjust/Negative.h"
#include "addons/adjust/Rotate90.h"
#include "model/files/OpenImage.h"
#include "model/files/SaveAsDialog.h"
#include "model/tmDocument.h"
#include "TestPaths.h"
#include "ui/tmFrame.h"

#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <random>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/mstream.h>
#include <wx/statusbr.h>

namespace {

// A photo-like picture: smooth gradients with grain, so that every quality has its own size.
wxImage Photo(int w, int h) {
    wxImage image(w, h, false);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> grain(0, 30);
    unsigned char* p = image.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = (unsigned char)(x * 200 / w + grain(rng));
            p[1] = (unsigned char)(y * 200 / h + grain(rng));
            p[2] = (unsigned char)((x + y) * 100 / (w + h) + grain(rng));
        }
    return image;
}

wxString WriteJpeg(const wxString& dir, const wxString& name, const wxImage& picture, int quality) {
    const wxString path = dir + "/" + name;
    wxImage image = picture;
    image.SetOption("quality", quality);
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_JPEG));
    return path;
}

// Gives the file the EXIF a camera writes: maker, orientation and its stored size.
void AddCameraExif(const wxString& path, int orientation, int width, int height) {
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(std::string(path.utf8_string()));
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Tester";
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
    file->setExifData(exif);
    file->writeMetadata();
}

std::string Exif(const wxString& path, const char* key) {
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(std::string(path.utf8_string()));
    file->readMetadata();
    const auto found = file->exifData().findKey(Exiv2::ExifKey(key));
    return found == file->exifData().end() ? std::string() : found->toString();
}

wxImage Decoded(const wxString& path) {
    wxImage image;
    EXPECT_TRUE(image.LoadFile(path, wxBITMAP_TYPE_JPEG)) << path;
    return image;
}

// The picture as the toolkit's encoder writes it at `quality`, decoded again.
wxImage EncodedAt(const wxImage& picture, int quality) {
    wxImage image = picture.Copy();
    image.SetOption("quality", quality);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_JPEG));
    wxMemoryInputStream in(out);
    return wxImage(in, wxBITMAP_TYPE_JPEG);
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

int QualityOf(const wxString& path) {
    OpenedImage opened;
    EXPECT_TRUE(OpenImageFile(path, opened)) << path;
    return opened.from.jpegQuality;
}

long long FileSize(const wxString& path) {
    struct stat info;
    return stat(path.fn_str(), &info) == 0 ? (long long)info.st_size : -1;
}

bool HaveJpegtran() {
    return std::system("command -v jpegtran >/dev/null 2>&1") == 0;
}

// jpegtran's lossless transform of `from` into `to`, e.g. "-rotate 90".
void Jpegtran(const wxString& from, const wxString& to, const char* transform) {
    const std::string command = std::string("jpegtran -perfect -copy all ") + transform +
                                " -outfile '" + to.utf8_string() + "' '" + from.utf8_string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

wxString StatusText() {
    return MainFrame()->GetStatusBar()->GetStatusText(0);
}

// Picks `path` in the Save As dialog in place of its modal loop (the GTK chooser takes a name
// only once shown) and `quality` in its quality choice.
class SaveAsWith : public wxExpectModalBase<tmSaveAsDialog, SaveAsWith> {
public:
    SaveAsWith(const wxString& path, int quality, std::vector<int>* offered = nullptr)
        : m_Path(path), m_Quality(quality), m_Offered(offered) {}

protected:
    int OnInvoked(tmSaveAsDialog* dialog) const override {
        if (m_Offered)
            *m_Offered = dialog->Quality().Offered();
        EXPECT_TRUE(dialog->Quality().Choose(m_Quality));
        dialog->SetPath(m_Path);
        dialog->Show();
        EXPECT_TRUE(WaitUntil([&] { return dialog->GetPath() == m_Path; }, 5000));
        dialog->Hide();
        return wxID_OK;
    }

private:
    wxString m_Path;
    int m_Quality;
    std::vector<int>* m_Offered;
};

class JpegSaveTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_Dir = MakeTempDir("jpeg-save");
    }
    wxString m_Dir;
};

} // namespace

TEST_F(JpegSaveTest, AnOpenedJpegChangedOnceIsSavedAtItsOwnQuality) {
    const wxString path = WriteJpeg(m_Dir, "q85.jpg", Photo(320, 240), 85);
    const long long original = FileSize(path);
    tmDocument* doc = OpenDocument(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetJpegQuality(), 85);
    ChooseMenu(MenuIdOf<tmNegativeEffect>());
    ASSERT_TRUE(doc->IsModified());
    ChooseMenu(wxID_SAVE);
    ASSERT_FALSE(doc->IsModified());
    EXPECT_EQ(QualityOf(path), 85);
    // What quality 100 would have cost: well over the original's size.
    const long long saved = FileSize(path);
    EXPECT_GT(saved, original * 8 / 10);
    EXPECT_LT(saved, original * 12 / 10);
    EXPECT_TRUE(SamePixels(Decoded(path), EncodedAt(doc->m_ImageHandler.m_Current, 85)));
}

TEST_F(JpegSaveTest, APictureFromAnotherFormatIsSavedAsJpegAt100) {
    const wxString png = WriteTempImage(Photo(64, 48), "photo.png");
    tmDocument* doc = OpenDocument(png);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetJpegQuality(), 100);
    const wxString jpeg = m_Dir + "/from-png.jpg";
    wxTEST_DIALOG(ChooseMenu(wxID_SAVEAS), SaveAsWith(jpeg, 100));
    EXPECT_EQ(QualityOf(jpeg), 100);
}

// Each case: the file's orientation, the turns and mirrors made, and jpegtran's one transform
// of the stored file that gives the same.
TEST_F(JpegSaveTest, QuarterTurnsAreSavedAsJpegtranTurnsTheFileWithAnUprightExif) {
    if (!HaveJpegtran())
        GTEST_SKIP() << "jpegtran (libjpeg-turbo-progs) is not installed";
    struct Case {
        const char* name;
        int orientation;
        std::vector<int> menus;
        const char* jpegtran;
        // A half turn or a mirror of whole blocks encodes again to the very same pixels; only
        // a quarter turn tells a lossless save from an encode by its pixels.
        bool encodeDiffers;
    };
    const Case cases[] = {
        {"a clockwise turn", 1, {MenuIdOf<tmRotate90CW>()}, "-rotate 90", true},
        {"a sideways photo turned clockwise", 6, {MenuIdOf<tmRotate90CW>()}, "-rotate 180", false},
        {"a mirror then a counter-clockwise turn",
         1,
         {MenuIdOf<tmMirrorHorizontal>(), MenuIdOf<tmRotate90CCW>()},
         "-transpose",
         true},
        {"an upside-down photo mirrored top to bottom",
         3,
         {MenuIdOf<tmMirrorVertical>()},
         "-flip horizontal",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 64 x 48 at 4:2:0: whole 16-pixel blocks both ways.
        const wxString path = WriteJpeg(m_Dir, "turn.jpg", Photo(64, 48), 90);
        AddCameraExif(path, c.orientation, 64, 48);
        const wxString reference = m_Dir + "/jpegtran.jpg";
        Jpegtran(path, reference, c.jpegtran);
        tmDocument* doc = OpenDocument(path);
        ASSERT_NE(doc, nullptr);
        for (const int menu : c.menus)
            ChooseMenu(menu);
        const wxImage encoded = EncodedAt(doc->m_ImageHandler.m_Current, 90);
        ChooseMenu(wxID_SAVE);
        ASSERT_FALSE(doc->IsModified());
        const wxImage saved = Decoded(path);
        EXPECT_TRUE(SamePixels(saved, Decoded(reference)));
        if (c.encodeDiffers) {
            EXPECT_FALSE(SamePixels(saved, encoded));
        }
        EXPECT_EQ(Exif(path, "Exif.Image.Orientation"), "1");
        EXPECT_EQ(Exif(path, "Exif.Photo.PixelXDimension"), std::to_string(saved.GetWidth()));
        EXPECT_EQ(Exif(path, "Exif.Photo.PixelYDimension"), std::to_string(saved.GetHeight()));
        EXPECT_EQ(Exif(path, "Exif.Image.Make"), "Tester");
        CloseAllDocuments();
    }
}

// Each case saves the normal way: the saved pixels are the edited picture encoded at the file's
// own quality.
TEST_F(JpegSaveTest, WhatCannotBeTurnedWithoutLossIsEncodedAsUsual) {
    struct Case {
        const char* name;
        wxSize size;
        bool touchSource;
        bool alsoNegative;
        bool notesImperfect;
    };
    const Case cases[] = {
        {"an edge of part of a block (17 x 13 at 4:2:0)", wxSize(17, 13), false, false, true},
        {"a file changed since it was opened", wxSize(64, 48), true, false, false},
        {"a turn and another change", wxSize(64, 48), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainFrame()->SetStatusText("");
        const wxString path = WriteJpeg(m_Dir, "fallback.jpg", Photo(c.size.x, c.size.y), 90);
        tmDocument* doc = OpenDocument(path);
        ASSERT_NE(doc, nullptr);
        ChooseMenu(MenuIdOf<tmRotate90CW>());
        if (c.alsoNegative)
            ChooseMenu(MenuIdOf<tmNegativeEffect>());
        if (c.touchSource) {
            // Another program wrote the file meanwhile: only its time says so.
            struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, path.fn_str(), times, 0), 0);
        }
        const wxImage encoded = EncodedAt(doc->m_ImageHandler.m_Current, 90);
        ChooseMenu(wxID_SAVE);
        ASSERT_FALSE(doc->IsModified());
        EXPECT_TRUE(SamePixels(Decoded(path), encoded));
        EXPECT_EQ(StatusText().Contains("without loss"), c.notesImperfect) << StatusText();
        CloseAllDocuments();
    }
}

TEST_F(JpegSaveTest, SaveAsOffersQualitiesAndTheDocumentKeepsTheOneChosenForAJpeg) {
    const wxString path = WriteJpeg(m_Dir, "q70.jpg", Photo(96, 64), 70);
    tmDocument* doc = OpenDocument(path);
    ASSERT_NE(doc, nullptr);
    ChooseMenu(MenuIdOf<tmNegativeEffect>());

    // A PNG has no quality: the choice is left as it was.
    std::vector<int> offered;
    wxTEST_DIALOG(ChooseMenu(wxID_SAVEAS), SaveAsWith(m_Dir + "/copy.png", 95, &offered));
    EXPECT_EQ(offered, (std::vector<int>{100, 95, 90, 85, 80, 75, 70}));
    EXPECT_EQ(doc->GetJpegQuality(), 70);

    const wxString jpeg = m_Dir + "/copy.jpg";
    wxTEST_DIALOG(ChooseMenu(wxID_SAVEAS), SaveAsWith(jpeg, 80));
    EXPECT_EQ(QualityOf(jpeg), 80);
    EXPECT_EQ(doc->GetJpegQuality(), 80);

    // Saved again after a change: at the quality chosen.
    ChooseMenu(MenuIdOf<tmNegativeEffect>());
    ChooseMenu(wxID_SAVE);
    EXPECT_EQ(QualityOf(jpeg), 80);
    EXPECT_EQ(doc->GetFilename(), jpeg);

    // The document's own value is offered once, in its place.
    wxTEST_DIALOG(ChooseMenu(wxID_SAVEAS), SaveAsWith(m_Dir + "/again.jpg", 80, &offered));
    EXPECT_EQ(offered, (std::vector<int>{100, 95, 90, 85, 80, 75}));
}

namespace {

// GTK's file dialog is not among the toolkit's top-level windows: it is found as it is shown.
class RememberSaveAs : public wxModalDialogHook {
public:
    tmSaveAsDialog* shown = nullptr;

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* saveAs = dynamic_cast<tmSaveAsDialog*>(dialog))
            shown = saveAs;
        return wxID_NONE; // the dialog runs as usual
    }
    void Exit(wxDialog* dialog) override {
        if (dialog == shown)
            shown = nullptr;
    }
};

RememberSaveAs g_SaveAs;

tmSaveAsDialog* ShownSaveAsDialog() {
    tmSaveAsDialog* dialog = g_SaveAs.shown;
    return dialog && dialog->IsModal() && dialog->GetExtraControl() ? dialog : nullptr;
}

wxChoice* FindChoice(wxWindow* parent) {
    if (!parent)
        return nullptr;
    if (auto* choice = dynamic_cast<wxChoice*>(parent))
        return choice;
    for (wxWindow* child : parent->GetChildren())
        if (wxChoice* found = FindChoice(child))
            return found;
    return nullptr;
}

// Runs `drive` from the event loop once the Save As dialog runs its modal loop.
void DriveWhenModal(std::function<void(tmSaveAsDialog&)> drive, int triesLeft = 2000) {
    wxTheApp->CallAfter([drive, triesLeft] {
        if (tmSaveAsDialog* dialog = ShownSaveAsDialog()) {
            drive(*dialog);
        } else if (triesLeft > 0) {
            wxMilliSleep(5);
            DriveWhenModal(drive, triesLeft - 1);
        } else
            ADD_FAILURE() << "the Save As dialog never ran its modal loop";
    });
}

} // namespace

TEST_F(JpegSaveTest, TheRealSaveAsDialogTakesTheQualityPickedInItsList) {
    const wxString path = WriteJpeg(m_Dir, "q95.jpg", Photo(96, 64), 95);
    tmDocument* doc = OpenDocument(path);
    ASSERT_NE(doc, nullptr);
    const wxString target = m_Dir + "/picked.jpg";
    bool driven = false;
    DriveWhenModal([&](tmSaveAsDialog& dialog) {
        wxChoice* choice = FindChoice(dialog.GetExtraControl());
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->GetStringSelection(), "95");
        ASSERT_TRUE(choice->SetStringSelection("75"));
        wxCommandEvent picked(wxEVT_CHOICE, choice->GetId());
        picked.SetEventObject(choice);
        picked.SetInt(choice->GetSelection());
        choice->GetEventHandler()->ProcessEvent(picked);
        dialog.SetPath(target);
        EXPECT_TRUE(WaitUntil([&] { return dialog.GetPath() == target; }, 5000));
        if (const char* shots = std::getenv("TM_SCREENSHOTS")) {
            const std::string command =
                std::string("import -window root ") + shots + "/save-as-quality.png";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
        driven = true;
        // What the Save button does.
        wxCommandEvent save(wxEVT_BUTTON, wxID_OK);
        save.SetEventObject(&dialog);
        dialog.GetEventHandler()->ProcessEvent(save);
    });
    g_SaveAs.Register();
    AllowRealModalDialogs(true);
    ChooseMenu(wxID_SAVEAS); // returns when the modal loop ends
    AllowRealModalDialogs(false);
    g_SaveAs.Unregister();
    PumpEvents(200);
    ASSERT_TRUE(driven);
    EXPECT_EQ(doc->GetJpegQuality(), 75);
    EXPECT_EQ(QualityOf(target), 75);
}
