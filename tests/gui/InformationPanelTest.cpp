// View > Image Information: the side panel follows the picture in front through changes, tabs
// and closes, gives its room back to fitted pictures, and stays out of full screen.
#include "AddOnMenuId.h"
#include "GuiTestSupport.h"

#include "addons/adjust/Negative.h"
#include "addons/zoom/FullScreen.h"
#include "kernels/pixels/Levels.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/ImageInformation.h"
#include "ui/InformationHistogram.h"
#include "ui/InformationPanel.h"
#include "ui/tmCanvas.h"
#include "ui/tmFrame.h"
#include "TestPaths.h"

#include <clocale>
#include <exiv2/exiv2.hpp>
#include <string>
#include <vector>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

namespace {

// The histograms of `image`, counted here one pixel at a time.
std::vector<std::vector<uint64_t>> CountedHere(const wxImage& image) {
    // Four tables of 256 counts, in the order red, green, blue, luminance, each indexed by the
    // channel value.
    std::vector<std::vector<uint64_t>> counts(4, std::vector<uint64_t>(256));
    const unsigned char* p = image.GetData();
    // The pixel count is taken as size_t so that width times height cannot overflow int; p steps
    // three bytes because wxImage keeps RGB data without alpha.
    const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
    for (size_t i = 0; i < pixels; ++i, p += 3) {
        ++counts[0][p[0]];
        ++counts[1][p[1]];
        ++counts[2][p[2]];
        // Luminance uses the 0.299, 0.587, 0.114 weights rounded to nearest; since the weights sum
        // to 1 the index stays within 0 to 255. The tiny addend lets a sum meant to be exactly
        // half-way, which floating point may land just below, round up.
        ++counts[3][size_t(std::lround(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] + 1e-9))];
    }
    return counts;
}

std::vector<std::vector<uint64_t>> Drawn(const tmInformationHistogram& view) {
    // The four 256-entry arrays from Shown are copied into the same layout as CountedHere, so the
    // two compare directly with ==.
    const kernels::Histograms& h = view.Shown();
    return {{h.red, h.red + 256},
            {h.green, h.green + 256},
            {h.blue, h.blue + 256},
            {h.luminance, h.luminance + 256}};
}

// A gradient with a little of everything, so that a negative changes every histogram.
wxImage Gradient(int w, int h) {
    wxImage image(w, h);
    // Red rises from 0 to 255 left to right and green top to bottom, with blue fixed; for w of 96,
    // x of 95 gives 255 and x of 48 gives 127. Both w and h must be at least 2, or the division is
    // by zero.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, (x * 255) / (w - 1), (y * 255) / (h - 1), 40);
    return image;
}

// A JPEG with the camera's facts, taken south and west of Greenwich, and a '&' in its name.
wxString CameraPhoto() {
    // The name has a space and an ampersand, which the panel must show unchanged.
    const wxString path = wxString(MakeTempDir("information")) + "/harbour & boats.jpg";
    wxImage image = Gradient(96, 64);
    image.SetOption("quality", 95);
    // The JPEG is written first; Exiv2 then reopens it to add the metadata.
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_JPEG));
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(std::string(path.utf8_string()));
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Tester";
    exif["Exif.Image.Model"] = "Pocket 2";
    exif["Exif.Photo.DateTimeOriginal"] = "2025:01:31 18:05:00";
    // The rationals are the ones the rows expect: 1/250 reads as 1/250 s, 28/10 as f/2.8 and 43/10
    // as 4.3 mm.
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(43, 10);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
    Exiv2::URationalValue latitude, longitude;
    // Degrees, minutes and seconds: 33 plus 30/60 gives 33.5, and 70 plus 15/60 gives 70.25; the S
    // and W references set the hemispheres shown in the Position row.
    latitude.read("33/1 30/1 0/1");
    longitude.read("70/1 15/1 0/1");
    exif["Exif.GPSInfo.GPSLatitude"] = latitude;
    exif["Exif.GPSInfo.GPSLongitude"] = longitude;
    file->setExifData(exif);
    // This rewrites the file on disk with the new metadata.
    file->writeMetadata();
    return path;
}

// Numbers as the program's users in Indonesia get them: a decimal comma.
class DecimalCommaLocale {
public:
    // The current name is copied into a std::string, because the string setlocale returns may be
    // overwritten by the next call.
    DecimalCommaLocale() : m_Old(std::setlocale(LC_NUMERIC, nullptr)) {
        // setlocale returns null when the locale is not installed; the numeric locale is then left
        // as it was.
        m_Set = std::setlocale(LC_NUMERIC, "id_ID.UTF-8") != nullptr;
    }
    ~DecimalCommaLocale() { std::setlocale(LC_NUMERIC, m_Old.c_str()); }
    // Copying is deleted so that only one object restores the saved locale.
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

private:
    std::string m_Old;
    bool m_Set = false;
};

class InformationPanelTest : public GuiTest {
protected:
    void TearDown() override {
        // The panel is hidden before the documents close, so the next test starts with it hidden.
        MainFrame()->ShowInformationPanel(false);
        GuiTest::TearDown();
    }

    static tmInformationPanel& Panel() { return *MainFrame()->InformationPanel(); }

    // Waits until the panel names `name` and its histogram is counted.
    static bool Settled(const wxString& name) {
        // This waits up to WaitUntil's default of 5000 ms; a matching name alone is not enough,
        // because the histogram may still be counting for the same picture.
        return WaitUntil([&] {
            return Panel().ValueOf("Name") == name && !Panel().HistogramPending() &&
                   Panel().Histogram().HasData();
        });
    }
};

} // namespace

TEST_F(InformationPanelTest, FollowsThePictureInFrontThroughChangesTabsAndCloses) {
    // The locale is set before the photo is made and opened, so every row below is formatted under
    // a decimal comma.
    const DecimalCommaLocale comma;
    const wxString photo = CameraPhoto();
    tmDocument* first = OpenDocument(photo);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(MainFrame()->InformationPanelShown());

    ChooseMenu(kImageInformationId);
    ASSERT_TRUE(MainFrame()->InformationPanelShown());
    ASSERT_TRUE(Settled("harbour & boats.jpg"));

    const wxString bytes = wxString::Format("%llu", wxFileName::GetSize(photo).GetValue());
    // The grouping checked below needs at least four digits.
    ASSERT_GT(bytes.size(), 3u) << "the photo should take more than 999 bytes";
    wxString grouped = bytes;
    // The space goes before the last three digits only; for example, 5123 becomes 5, the narrow
    // space, then 123.
    grouped.insert(grouped.size() - 3, L"\u202F");
    const struct {
        const char* label;
        wxString value;
    } rows[] = {
        {"Folder", wxFileName(photo).GetPath()},
        {"Format", "JPEG"},
        {"Dimensions", L"96 \u00D7 64 pixels"},
        {"Colour profile", "sRGB (none embedded)"},
        {"Date taken", "2025-01-31 18:05:00"},
        {"Camera make", "Tester"},
        {"Camera model", "Pocket 2"},
        {"Lens", kNoValue},
        {"Exposure", "1/250 s"},
        {"Aperture", "f/2.8"},
        {"ISO", "200"},
        {"Focal length", "4.3 mm"},
        {"Position", L"33.500000\u00B0 S, 70.250000\u00B0 W"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Panel().ValueOf(row.label), row.value) << row.label;
    // Grouped with a narrow space where the locale's separator would read as a decimal point.
    EXPECT_TRUE(Panel().ValueOf("File size").StartsWith(grouped + " bytes ("))
        << Panel().ValueOf("File size");
    EXPECT_TRUE(Panel().ValueOf("File size").EndsWith(" kB)")) << Panel().ValueOf("File size");
    EXPECT_EQ(Panel().ValueOf("File size").Find(','), wxNOT_FOUND);
    // Counts from the image the document holds, as loaded.
    const auto loaded = CountedHere(first->m_ImageHandler.m_Current);
    EXPECT_EQ(Drawn(Panel().Histogram()), loaded);

    // A change, its undo and its redo each reach the histogram.
    ChooseMenu(MenuIdOf<tmNegativeEffect>());
    // A negative maps each value v to 255 minus v, so the red count at 245 afterwards equals the
    // count at 10 before.
    const auto negated = CountedHere(first->m_ImageHandler.m_Current);
    ASSERT_NE(negated, loaded);
    EXPECT_EQ(negated[0][255 - 10], loaded[0][10]);
    // The histogram can follow the change later, so it is polled rather than read once.
    EXPECT_TRUE(WaitUntil([&] { return Drawn(Panel().Histogram()) == negated; }));
    ChooseMenu(wxID_UNDO);
    EXPECT_TRUE(WaitUntil([&] { return Drawn(Panel().Histogram()) == loaded; }));
    ChooseMenu(wxID_REDO);
    EXPECT_TRUE(WaitUntil([&] { return Drawn(Panel().Histogram()) == negated; }));

    // A second picture, without camera facts, takes the panel; going back to the first brings
    // its facts back.
    const wxString plain = WriteTempImage(Gradient(40, 30).Mirror(), "plain.png");
    // The mirrored gradient gives the second picture histograms of its own.
    tmDocument* second = OpenDocument(plain);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(Settled("plain.png"));
    EXPECT_EQ(Panel().ValueOf("Format"), "PNG");
    EXPECT_EQ(Panel().ValueOf("Dimensions"), L"40 \u00D7 30 pixels");
    EXPECT_TRUE(Panel().ValueOf("File size").Contains(" bytes (")) << Panel().ValueOf("File size");
    for (const char* fact : {"Date taken", "Camera make", "Exposure", "Position"})
        EXPECT_EQ(Panel().ValueOf(fact), kNoValue) << fact;
    EXPECT_EQ(Drawn(Panel().Histogram()), CountedHere(second->m_ImageHandler.m_Current));

    // Bringing the first frame forward must switch the panel back to it.
    ViewOf(first)->m_Frame->Activate();
    ASSERT_TRUE(Settled("harbour & boats.jpg"));
    EXPECT_EQ(Panel().ValueOf("Camera make"), "Tester");
    // The first picture is still negated, since its redo was the last step.
    EXPECT_TRUE(WaitUntil([&] { return Drawn(Panel().Histogram()) == negated; }));

    // With nothing open nothing of the last picture stays.
    CloseAllDocuments();
    EXPECT_TRUE(WaitUntil([] { return Panel().ValueOf("Name") == kNoValue; }));
    // ImageInformationRows with no document yields every row label, so every row is checked for
    // emptiness.
    for (const tmInformationRow& row : ImageInformationRows(nullptr))
        EXPECT_EQ(Panel().ValueOf(row.label), kNoValue) << row.label;
    EXPECT_FALSE(Panel().Histogram().HasData());
}

TEST_F(InformationPanelTest, NextImageBringsTheNextFilesFacts) {
    const wxString photo = CameraPhoto();
    const wxString next = wxFileName(photo).GetPath() + "/zz next.png";
    ASSERT_TRUE(Gradient(30, 20).SaveFile(next, wxBITMAP_TYPE_PNG));
    tmDocument* doc = OpenDocument(photo);
    ASSERT_NE(doc, nullptr);
    MainFrame()->ShowInformationPanel(true);
    ASSERT_TRUE(Settled("harbour & boats.jpg"));
    EXPECT_EQ(Panel().ValueOf("Camera make"), "Tester");

    // The same document now holds the next file, which is why its current image is counted below.
    ChooseMenu(kNextImageId);
    ASSERT_TRUE(Settled("zz next.png"));
    EXPECT_EQ(Panel().ValueOf("Camera make"), kNoValue);
    EXPECT_EQ(Panel().ValueOf("Format"), "PNG");
    EXPECT_EQ(Drawn(Panel().Histogram()), CountedHere(doc->m_ImageHandler.m_Current));
}

TEST_F(InformationPanelTest, TheMenuItemAndItsShortcutToggleThePanel) {
    tmDocument* doc = OpenDocument(WriteTempImage(Gradient(50, 40), "toggle.png"));
    ASSERT_NE(doc, nullptr);
    wxMenuItem* item = ActiveMenuBar()->FindItem(kImageInformationId);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsCheckable());
    // The label carries the Ctrl-I shortcut after the tab.
    EXPECT_EQ(item->GetItemLabel(), "Image &Information\tCtrl-I");

    ViewOf(doc)->m_Canvas->SetFocus();
    PumpEvents(50);
    // Three presses turn the panel on, then off, then on again.
    for (const bool shown : {true, false, true}) {
        wxUIActionSimulator().Char('i', wxMOD_CONTROL);
        EXPECT_TRUE(WaitUntil([&] { return MainFrame()->InformationPanelShown() == shown; }))
            << shown;
        // Update-UI events are run on both frames so that the check mark reflects the state
        // without waiting for idle time.
        MainFrame()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        ViewOf(doc)->m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        PumpEvents(20);
        EXPECT_EQ(item->IsChecked(), shown);
    }
    ASSERT_TRUE(Settled("toggle.png"));
    // Hidden it lets go of the picture and counts nothing.
    ChooseMenu(kImageInformationId);
    EXPECT_FALSE(MainFrame()->InformationPanelShown());
    PumpEvents(50);
    EXPECT_EQ(Panel().ValueOf("Name"), kNoValue);
}

TEST_F(InformationPanelTest, AFittedPictureIsFittedAgainAsThePanelComesAndGoes) {
    // A picture far larger than the window opens fitted, at a zoom below 1.
    tmDocument* doc = OpenDocument(WriteTempImage(Gradient(3000, 2000), "wide.png"));
    ASSERT_NE(doc, nullptr);
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    // The picture counts as fitted when either side is within 2 pixels of the canvas; for example,
    // a zoom of 0.3 gives 900 pixels against a width of 900.
    const auto fitted = [&] {
        const wxSize area = canvas->GetClientSize();
        const float zoom = doc->m_ImageViewer.GetZoom();
        // The whole width fills the window, give or take a pixel of rounding.
        return std::abs(int(3000 * zoom + 0.5f) - area.x) <= 2 ||
               std::abs(int(2000 * zoom + 0.5f) - area.y) <= 2;
    };
    ASSERT_TRUE(WaitUntil(fitted));
    const float before = doc->m_ImageViewer.GetZoom();
    const int width = canvas->GetClientSize().x;

    MainFrame()->ShowInformationPanel(true);
    // The panel takes more than 100 pixels of the canvas's width.
    EXPECT_TRUE(WaitUntil([&] { return canvas->GetClientSize().x < width - 100; }));
    EXPECT_TRUE(WaitUntil(fitted));
    // A narrower canvas needs a smaller fitting zoom.
    EXPECT_LT(doc->m_ImageViewer.GetZoom(), before);

    MainFrame()->ShowInformationPanel(false);
    // Once the panel is gone, the width and the zoom must come back exactly, not just close.
    EXPECT_TRUE(WaitUntil([&] { return canvas->GetClientSize().x == width; }));
    EXPECT_TRUE(WaitUntil([&] { return doc->m_ImageViewer.GetZoom() == before; }));
}

TEST_F(InformationPanelTest, FullScreenShowsThePictureAloneAndGivesThePanelBack) {
    tmDocument* doc = OpenDocument(WriteTempImage(Gradient(300, 200), "full.png"));
    ASSERT_NE(doc, nullptr);
    MainFrame()->ShowInformationPanel(true);
    ASSERT_TRUE(Settled("full.png"));

    ChooseMenu(MenuIdOf<tmViewFullScreen>());
    ASSERT_TRUE(MainFrame()->IsFullScreen());
    PumpEvents(100);
    // Entering full screen hides a shown panel.
    EXPECT_FALSE(MainFrame()->InformationPanelShown());
    // Its shortcut does not bring it over the full-screen picture.
    ChooseMenu(kImageInformationId);
    EXPECT_FALSE(MainFrame()->InformationPanelShown());

    ChooseMenu(MenuIdOf<tmViewFullScreen>());
    ASSERT_FALSE(MainFrame()->IsFullScreen());
    // Leaving full screen brings the panel back because it was shown before entering, and it must
    // then settle on the same picture again.
    EXPECT_TRUE(WaitUntil([] { return MainFrame()->InformationPanelShown(); }));
    EXPECT_TRUE(Settled("full.png"));
}
