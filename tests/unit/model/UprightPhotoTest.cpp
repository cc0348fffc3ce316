// A camera photo stored sideways is turned upright on opening, and what the file says of its
// pixels' density turns with it.
#include "model/image/UprightPhoto.h"

#include "TestPaths.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <wx/image.h>

namespace {

// A 6 x 4 JPEG with a density of 300 dots per inch across and 150 down, and the given EXIF
// orientation.
std::string DenseJpeg(const std::string& dir, int orientation) {
    const std::string path = dir + "/dense" + std::to_string(orientation) + ".jpg";
    wxImage stored(6, 4);
    stored.SetOption(wxIMAGE_OPTION_RESOLUTIONX, 300);
    stored.SetOption(wxIMAGE_OPTION_RESOLUTIONY, 150);
    stored.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_INCHES);
    EXPECT_TRUE(stored.SaveFile(path, wxBITMAP_TYPE_JPEG));
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path);
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    file->setExifData(exif);
    file->writeMetadata();
    return path;
}

} // namespace

TEST(UprightPhotoTest, DensityFollowsTheTurnedAxes) {
    const std::string dir = MakeTempDir("upright");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string path = DenseJpeg(dir, orientation);
        wxImage image(path, wxBITMAP_TYPE_JPEG);
        ASSERT_TRUE(image.IsOk());
        ApplyExifOrientation(path, image);
        const bool sideways = orientation >= 5;
        EXPECT_EQ(image.GetSize(), sideways ? wxSize(4, 6) : wxSize(6, 4));
        EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONX), sideways ? 150 : 300);
        EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONY), sideways ? 300 : 150);
        EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONUNIT), wxIMAGE_RESOLUTION_INCHES);
    }
}
