#pragma once
// Pictures with colour profiles and the photo's metadata, for the tests of what travels with a
// picture: the toolkit encodes the pixels, the metadata library adds the rest.
#include "kernels/colour/ColourProfile.h"

#include "ColourProfiles.h"

#include <exiv2/exiv2.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/image.h>
#include <wx/mstream.h>

namespace profiledfiles {

using Bytes = std::vector<unsigned char>;

inline Bytes Encoded(wxBitmapType type) {
    wxImage image(24, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            image.SetRGB(x, y, (unsigned char)(x * 10), (unsigned char)(y * 15), 90);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, type));
    Bytes bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The picture with the photo's metadata and, unless empty, `icc` put in unchecked.
inline Bytes WithMetadata(const Bytes& file, const Bytes& icc) {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Tester";
    image->setExifData(exif);
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Caption"] = "A caption";
    image->setIptcData(iptc);
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.creator"] = "A photographer";
    image->setXmpData(xmp);
    if (!icc.empty()) {
        Exiv2::DataBuf profile(icc.data(), long(icc.size()));
        image->setIccProfile(profile, false);
    }
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    const long size = io.size();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf bytes = io.read(size);
    return Bytes(bytes.pData_, bytes.pData_ + bytes.size_);
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// What a saved file carries, as the metadata library reads it.
struct Carried {
    Bytes icc;
    std::string make, caption, creator;
};

inline Carried ReadCarried(const std::string& path) {
    Carried carried;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    if (image->iccProfileDefined())
        carried.icc.assign(image->iccProfile()->pData_,
                           image->iccProfile()->pData_ + image->iccProfile()->size_);
    carried.make = image->exifData()["Exif.Image.Make"].toString();
    carried.caption = image->iptcData()["Iptc.Application2.Caption"].toString();
    carried.creator = image->xmpData()["Xmp.dc.creator"].toString();
    return carried;
}

inline Bytes Oversized() {
    Bytes icc = testprofiles::AdobeRgb();
    const size_t size = kMaxColourProfileBytes + 1024;
    icc.resize(size, 0);
    for (int i = 0; i < 4; ++i)
        icc[size_t(i)] = (unsigned char)(size >> (24 - 8 * i));
    return icc;
}

struct Case {
    const char* what;
    Bytes icc;      // put into the file
    Bytes expected; // kept with the picture and written back
};

inline std::vector<Case> Cases() {
    const Bytes adobe = testprofiles::AdobeRgb();
    Bytes corrupt = adobe;
    for (size_t i = 132; i < corrupt.size(); ++i)
        corrupt[i] = 0xEE;
    // Larger than a JPEG segment and than one message from the decoder helper.
    const Bytes large = testprofiles::LargeSrgb();
    return {
        {"Adobe RGB", adobe, adobe}, {"grey", testprofiles::Grey(), {}}, {"none", {}, {}},
        {"corrupt", corrupt, {}},    {"oversized", Oversized(), {}},     {"large", large, large},
    };
}

struct Format {
    const char* ext;
    wxBitmapType type;
    bool metadataRead; // the program reads the photo's metadata from this kind of file
};
inline const Format kFormats[] = {{"jpg", wxBITMAP_TYPE_JPEG, true},
                                  {"png", wxBITMAP_TYPE_PNG, false},
                                  {"tif", wxBITMAP_TYPE_TIFF, false}};

// The photo's metadata is in `carried` exactly when it was read from the input.
inline void ExpectMetadata(const Carried& carried, bool present) {
    EXPECT_EQ(carried.make, present ? "Tester" : "");
    EXPECT_EQ(carried.caption, present ? "A caption" : "");
    EXPECT_EQ(carried.creator, present ? "A photographer" : "");
}

} // namespace profiledfiles
