// Metadata a saved file cannot hold is left out, the rest kept, and what is missing named.
#include "kernels/metadata/CameraMetadata.h"

#include "CameraFiles.h"
#include "TestPaths.h"

#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using camerafiles::Bytes;
using camerafiles::SharedEntryExif;

// A blank picture of the given type written by the metadata library, with `fill` adding to it.
Bytes Blank(int type, void (*fill)(Exiv2::Image&) = nullptr) {
    // The image is built on an in-memory io, so nothing touches disk. Called without `fill`, it
    // gives an empty file of the type that metadata can be carried into.
    Exiv2::BasicIo::AutoPtr memory(new Exiv2::MemIo);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::create(type, memory);
    if (fill)
        fill(*image);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // Reopening and seeking to the start before reading means the read takes all `size` bytes from
    // the first byte, whatever position writing left behind.
    io.open();
    const long size = io.size();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf buffer = io.read(size);
    return Bytes(buffer.pData_, buffer.pData_ + buffer.size_);
}

void AddXmpAndIptc(Exiv2::Image& image) {
    Exiv2::XmpData xmp;
    // The lang qualifier makes the title the default-language alternative, which Inside later
    // finds by its key alone.
    xmp["Xmp.dc.title"] = "lang=\"x-default\" Harbour";
    image.setXmpData(xmp);
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Keywords"] = "boats";
    image.setIptcData(iptc);
}

// A camera JPEG with XMP and IPTC, and with `exif` put in as the first segment after the start.
CameraMetadata CameraWith(const Bytes& exif) {
    Bytes jpeg = Blank(Exiv2::ImageType::jpeg, AddXmpAndIptc);
    // This uses EXPECT rather than ASSERT because gtest's ASSERT macros return void and cannot be
    // used in a function returning a value. A failed insert is reported and the read still goes
    // ahead.
    EXPECT_TRUE(camerafiles::InsertExif(jpeg, exif)) << "the source itself must be a valid JPEG";
    const std::string path = MakeTempDir("too-large") + "/camera.jpg";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before ReadFromJpeg opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    return CameraMetadata::ReadFromJpeg(path);
}

struct Found {
    bool make = false, makerNote = false, shared = false, xmp = false, iptc = false;
};

// Reads the carried file back from memory and records which of the test's marker entries survived.
Found Inside(const std::vector<unsigned char>& file) {
    Found found;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
    image->readMetadata();
    for (const auto& d : image->exifData()) {
        found.make = found.make || d.key() == "Exif.Image.Make";
        found.makerNote = found.makerNote || d.key() == "Exif.Photo.MakerNote";
        // This entry is matched by tag number alone, whatever group the library files it under.
        found.shared = found.shared || d.tag() == 0xA500;
    }
    found.xmp = image->xmpData().findKey(Exiv2::XmpKey("Xmp.dc.title")) != image->xmpData().end();
    found.iptc = !image->iptcData().empty();
    return found;
}

} // namespace

TEST(MetadataTooLargeTest, WhatDoesNotFitIsLeftOutAndNamedTheRestKept) {
    // Each case gives the names CarryInto should report as left out, and whether the maker note
    // and the rest of the EXIF should survive.
    const struct {
        const char* label;
        Bytes exif;
        int type;
        std::vector<std::string> leftOut;
        bool makerNoteKept, exifKept;
    } cases[] = {
        {"fits", SharedEntryExif(2000, 3, 1000), Exiv2::ImageType::jpeg, {}, true, true},
        {"maker note too large",
         SharedEntryExif(60000, 10, 1000),
         Exiv2::ImageType::jpeg,
         {"the EXIF maker notes"},
         false,
         true},
        {"EXIF too large without any maker note",
         SharedEntryExif(0, 20, 4000),
         Exiv2::ImageType::jpeg,
         {"the EXIF data"},
         false,
         false},
        // The library holds the EXIF of a PNG to the same size, dropping its largest entries.
        {"maker note too large in PNG",
         SharedEntryExif(60000, 10, 1000),
         Exiv2::ImageType::png,
         {"the EXIF maker notes"},
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const CameraMetadata metadata = CameraWith(c.exif);
        // ASSERT ends the whole test, not just this case, so later cases go unchecked once one
        // source reads empty.
        ASSERT_FALSE(metadata.Empty());
        const Bytes target = Blank(c.type);
        const CarriedMetadata carried = metadata.CarryInto(target.data(), target.size(), 30, 20);
        ASSERT_FALSE(carried.file.empty());
        EXPECT_EQ(carried.leftOut, c.leftOut);
        // An explanation is given exactly when something is left out, and then it must be the one
        // fixed text below.
        EXPECT_EQ(carried.why.empty(), c.leftOut.empty()) << carried.why;
        if (!c.leftOut.empty()) {
            EXPECT_EQ(carried.why, "too large for this file format");
        }
        const Found found = Inside(carried.file);
        // Make and the 0xA500 entry stand or fall with the EXIF as a whole. XMP and IPTC are
        // expected in every case, PNG targets and dropped EXIF included.
        EXPECT_EQ(found.make, c.exifKept);
        EXPECT_EQ(found.shared, c.exifKept);
        EXPECT_EQ(found.makerNote, c.makerNoteKept);
        EXPECT_TRUE(found.xmp);
        EXPECT_TRUE(found.iptc);
    }
}
