// Photos as cameras and phones write them: stored sideways with an EXIF orientation, and full
// of metadata that a saved copy should keep.
#include "GuiTestSupport.h"

#include "kernels/metadata/ExifOrientation.h"
#include "model/image/UprightPhoto.h"
#include "model/tmDocument.h"
#include "ui/tmFrame.h"
#include "CameraFiles.h"
#include "TestPaths.h"

#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <wx/cmdproc.h>
#include <wx/file.h>
#include <wx/image.h>
#include <wx/statusbr.h>

namespace {

enum Colour : unsigned { R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF };

// 64 x 32, one flat colour per quadrant (flat so that JPEG's losses cannot blur the answer):
// red top-left, green top-right, blue bottom-left, white bottom-right.
wxImage Quadrants() {
    wxImage image(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const unsigned c = y < 16 ? (x < 32 ? R : G) : (x < 32 ? B : W);
            image.SetRGB(x, y, c >> 16, (c >> 8) & 0xFF, c & 0xFF);
        }
    return image;
}

// The colour near the centre of each quadrant, snapped to the nearest of the four.
std::vector<unsigned> QuadrantColours(const wxImage& image) {
    std::vector<unsigned> colours;
    const int w = image.GetWidth(), h = image.GetHeight();
    for (const wxPoint p : {wxPoint(w / 4, h / 4), wxPoint(3 * w / 4, h / 4),
                            wxPoint(w / 4, 3 * h / 4), wxPoint(3 * w / 4, 3 * h / 4)}) {
        unsigned best = 0;
        int bestDistance = 1 << 30;
        for (unsigned c : {R, G, B, W}) {
            const int d = std::abs(image.GetRed(p.x, p.y) - int(c >> 16)) +
                          std::abs(image.GetGreen(p.x, p.y) - int((c >> 8) & 0xFF)) +
                          std::abs(image.GetBlue(p.x, p.y) - int(c & 0xFF));
            if (d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
        colours.push_back(best);
    }
    return colours;
}

// Writes the quadrant picture as a JPEG and gives it the camera's metadata.
wxString CameraJpeg(const wxString& name, int orientation) {
    const wxString path = wxString(MakeTempDir("camera")) + "/" + name;
    wxImage image = Quadrants();
    image.SetOption("quality", 100);
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_JPEG));
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(std::string(path.utf8_string()));
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Tester";
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(64);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(32);
    file->setExifData(exif);
    Exiv2::XmpData xmp;
    xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
    file->setXmpData(xmp);
    file->writeMetadata();
    return path;
}

std::string ExifText(const wxString& path, const char* key) {
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(std::string(path.utf8_string()));
    file->readMetadata();
    for (const auto& d : file->exifData())
        if (d.key() == key)
            return d.toString();
    for (const auto& d : file->xmpData())
        if (d.key() == key)
            return d.toString();
    return "(missing)";
}

} // namespace

using CameraPhotoTest = GuiTest;

TEST_F(CameraPhotoTest, PhotosOpenUprightWhateverOrientationTheCameraStored) {
    const struct {
        int orientation;
        wxSize size;
        std::vector<unsigned> quadrants; // top-left, top-right, bottom-left, bottom-right
    } cases[] = {
        {1, {64, 32}, {R, G, B, W}}, {2, {64, 32}, {G, R, W, B}}, {3, {64, 32}, {W, B, G, R}},
        {4, {64, 32}, {B, W, R, G}}, {5, {32, 64}, {R, B, G, W}}, {6, {32, 64}, {B, R, W, G}},
        {7, {32, 64}, {W, G, B, R}}, {8, {32, 64}, {G, W, R, B}},
    };
    for (const auto& c : cases) {
        const wxString path =
            CameraJpeg(wxString::Format("IMG_%d.JPG", c.orientation), c.orientation);
        tmDocument* doc = OpenDocument(path);
        ASSERT_NE(doc, nullptr) << c.orientation;
        // The upright picture is the loaded one: every replay starts from it.
        const wxImage& base = doc->m_ImageHandler.m_Base;
        EXPECT_EQ(base.GetSize(), c.size) << c.orientation;
        EXPECT_EQ(QuadrantColours(base), c.quadrants) << "orientation " << c.orientation;
        EXPECT_EQ(QuadrantColours(doc->m_ImageHandler.m_Current), c.quadrants);
        EXPECT_FALSE(doc->IsModified());
        CloseAllDocuments();
    }
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(CameraPhotoTest, AbsurdOrientationOpensAsStoredWithoutAWord) {
    const wxString path = CameraJpeg("odd.jpg", 1);
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(std::string(path.utf8_string()));
    file->readMetadata();
    Exiv2::ExifData exif = file->exifData();
    exif["Exif.Image.Orientation"] = uint16_t(42);
    file->setExifData(exif);
    file->writeMetadata();
    ClearLog();
    tmDocument* doc = OpenDocument(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_ImageHandler.m_Base.GetSize(), wxSize(64, 32));
    EXPECT_EQ(QuadrantColours(doc->m_ImageHandler.m_Base), (std::vector<unsigned>{R, G, B, W}));
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(CameraPhotoTest, SavedCopiesKeepTheMetadataAndOpenUprightAgain) {
    tmDocument* doc = OpenDocument(CameraJpeg("IMG_0006.JPG", 6));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_ImageHandler.m_Current.GetSize(), wxSize(32, 64));
    const wxString dir = MakeTempDir("camera-save");
    for (const wxString name : {"copy.jpg", "copy.png"}) {
        const wxString saved = dir + "/" + name;
        ASSERT_TRUE(doc->OnSaveDocument(saved)) << name;
        EXPECT_EQ(ExifText(saved, "Exif.Image.Make"), "Tester") << name;
        EXPECT_EQ(ExifText(saved, "Exif.Image.Orientation"), "1") << name;
        EXPECT_EQ(ExifText(saved, "Xmp.tiff.Orientation"), "1") << name;
        EXPECT_EQ(ExifText(saved, "Exif.Photo.PixelXDimension"), "32") << name;
        EXPECT_EQ(ExifText(saved, "Exif.Photo.PixelYDimension"), "64") << name;
        // Opened again, the copy is not turned a second time.
        wxImage reloaded(saved);
        ApplyExifOrientation(saved, reloaded);
        EXPECT_EQ(reloaded.GetSize(), wxSize(32, 64)) << name;
        EXPECT_EQ(QuadrantColours(reloaded), (std::vector<unsigned>{B, R, W, G})) << name;
    }
    // Formats that cannot hold it, and pictures that never had any, are saved as before.
    const wxString bmp = dir + "/copy.bmp";
    ASSERT_TRUE(doc->OnSaveDocument(bmp));
    EXPECT_EQ(wxImage(bmp).GetSize(), wxSize(32, 64));
    tmDocument* plain = OpenDocument(WriteTempImage(Quadrants(), "plain.png"));
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(plain->OnSaveDocument(dir + "/plain.jpg"));
    EXPECT_EQ(ExifText(dir + "/plain.jpg", "Exif.Image.Make"), "(missing)");
    EXPECT_EQ(ReadExifOrientation(std::string((dir + "/plain.jpg").utf8_string())), 1);
}

// What the saved file cannot hold of the photo's metadata is left out, the save goes through, and
// the status bar says what was left out.
TEST_F(CameraPhotoTest, SaveNamesTheMetadataTheFileCannotHoldInTheStatusBar) {
    // EXIF whose maker note no longer fits beside the rest once written again.
    const wxString photo = WriteTempImage(Quadrants(), "maker.jpg");
    camerafiles::Bytes jpeg;
    {
        wxFile in(photo);
        jpeg.resize(size_t(in.Length()));
        ASSERT_EQ(in.Read(jpeg.data(), jpeg.size()), ssize_t(jpeg.size()));
    }
    ASSERT_TRUE(camerafiles::InsertExif(jpeg, camerafiles::OversizedMakerNoteExif()));
    {
        wxFile out(photo, wxFile::write);
        ASSERT_TRUE(out.Write(jpeg.data(), jpeg.size()));
    }
    tmDocument* doc = OpenDocument(photo);
    ASSERT_NE(doc, nullptr);
    wxStatusBar* bar = MainFrame()->GetStatusBar();
    const wxString dir = MakeTempDir("camera-big-save");
    ASSERT_TRUE(doc->OnSaveDocument(dir + "/copy.jpg"));
    EXPECT_EQ(ExifText(dir + "/copy.jpg", "Exif.Image.Make"), "Tester");
    EXPECT_EQ(bar->GetStatusText(0),
              "copy.jpg saved without the EXIF maker notes: too large for this file format");

    // A photo whose metadata all fits says nothing of the kind.
    bar->SetStatusText("");
    tmDocument* plain = OpenDocument(CameraJpeg("IMG_0101.JPG", 1));
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(plain->OnSaveDocument(dir + "/plain.jpg"));
    EXPECT_EQ(ExifText(dir + "/plain.jpg", "Exif.Image.Make"), "Tester");
    EXPECT_EQ(bar->GetStatusText(0).Find("saved without"), wxNOT_FOUND);
}
