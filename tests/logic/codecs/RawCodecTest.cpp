// Camera RAW files developed with LibRaw, on small DNG files built byte by byte: upright, the
// camera's white balance applied, ordinary TIFFs left to the TIFF reader, and hostile or broken
// files refused with LibRaw's reason.
#include "kernels/codecs/PhotoCodecs.h"
#include "kernels/codecs/RawCodec.h"
#include "kernels/metadata/CameraMetadata.h"

#include "DngFiles.h"

#include <algorithm>
#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/image.h>
#include <wx/imagtiff.h>
#include <wx/mstream.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Takes RGB only, since the RAW codec hands over no alpha, and counts its calls so refusals can be
// shown to allocate nothing.
class VectorSink : public decoder::PixelSink {
public:
    kernels::ImageBuffer Take(const decoder::PictureInfo& info) override {
        ++taken;
        m_Info = info;
        rgb.assign(std::size_t(info.width) * std::size_t(info.height) * 3, 0);
        kernels::ImageBuffer buffer;
        buffer.rgb = rgb.data();
        buffer.width = info.width;
        buffer.height = info.height;
        return buffer;
    }
    // The pixel at column x, row y of the last picture taken; x and y are not checked against the
    // size.
    const std::uint8_t* At(int x, int y) const {
        return &rgb[(std::size_t(y) * std::size_t(m_Info.width) + std::size_t(x)) * 3];
    }

    decoder::PictureInfo m_Info;
    std::vector<std::uint8_t> rgb;
    int taken = 0;
};

// A limit of 100,000,000 pixels, passed to the codec as the largest picture it may develop.
constexpr std::uint64_t kLimit = 100000000;

decoder::DecodeOutcome Develop(const Bytes& file, VectorSink& sink, std::uint64_t limit = kLimit) {
    return codecs::raw::Decode(file.data(), file.size(), limit, sink);
}

// Registers the TIFF handler the first time it is needed. With grey, one sample per pixel and
// photometric 1 make a single-channel TIFF. The EXPECT reports a failed save in whichever test
// calls this.
Bytes Tiff(const wxImage& image, bool grey) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF))
        wxImage::AddHandler(new wxTIFFHandler);
    wxImage copy = image;
    if (grey) {
        copy.SetOption(wxIMAGE_OPTION_TIFF_SAMPLESPERPIXEL, 1);
        copy.SetOption(wxIMAGE_OPTION_TIFF_PHOTOMETRIC, 1);
    }
    wxMemoryOutputStream out;
    EXPECT_TRUE(copy.SaveFile(out, wxBITMAP_TYPE_TIFF));
    Bytes bytes(out.GetLength());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The same TIFF with the camera's make and model in its first directory, as a photo exported
// from a RAW converter carries them.
Bytes WithCameraMake(const Bytes& tiff) {
    // Exiv2 rewrites the file inside its memory IO, and the result is read back from that IO,
    // which must be opened and rewound first.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(tiff.data(), long(tiff.size()));
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS 5D Mark IV";
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf buffer = io.read(long(io.size()));
    return Bytes(buffer.pData_, buffer.pData_ + buffer.size_);
}

} // namespace

TEST(RawCodecTest, TheDngComesOutUprightWithTheCameraWhiteBalance) {
    const Bytes file = dngfiles::MakeDng({});
    VectorSink sink;
    const decoder::DecodeOutcome outcome = Develop(file, sink);
    ASSERT_TRUE(outcome.decoded) << outcome.reason;
    EXPECT_EQ(outcome.orientation, 0); // LibRaw turned it; nobody may turn it again
    EXPECT_TRUE(outcome.colourProfile.empty());
    EXPECT_EQ(sink.m_Info.type, codecs::kTypeRaw);
    EXPECT_FALSE(sink.m_Info.alpha);
    // Stored 64 x 48 with orientation 6: the stored top (grey) is now the right-hand side.
    ASSERT_EQ(sink.m_Info.width, 48);
    ASSERT_EQ(sink.m_Info.height, 64);
    // Three rows down the turned picture, sampled at x = 40 in the right-hand grey and at x = 8 in
    // the left-hand red.
    for (int y : {8, 32, 56}) {
        SCOPED_TRACE("row " + std::to_string(y));
        const std::uint8_t* grey = sink.At(40, y);
        const auto [low, high] = std::minmax({grey[0], grey[1], grey[2]});
        // The grey must stay grey after white balance: all three channels within 6 levels of each
        // other, and the darkest above 40.
        EXPECT_GT(low, 40);
        EXPECT_LE(high - low, 6) << int(grey[0]) << " " << int(grey[1]) << " " << int(grey[2]);
        const std::uint8_t* red = sink.At(8, y);
        // Red must be more than twice its stronger other channel.
        EXPECT_GT(red[0], 2 * std::max(red[1], red[2]))
            << int(red[0]) << " " << int(red[1]) << " " << int(red[2]);
    }
}

TEST(RawCodecTest, TheCameraMetadataIsRead) {
    const Bytes file = dngfiles::MakeDng({});
    VectorSink sink;
    const decoder::DecodeOutcome outcome = Develop(file, sink);
    ASSERT_TRUE(outcome.decoded) << outcome.reason;
    const CameraMetadata metadata =
        CameraMetadata::FromSerialised(outcome.metadata.data(), outcome.metadata.size());
    ASSERT_NE(metadata.Exif(), nullptr);
    const auto make = metadata.Exif()->findKey(Exiv2::ExifKey("Exif.Image.Make"));
    ASSERT_NE(make, metadata.Exif()->end());
    // The make that dngfiles::MakeDng writes with its default recipe.
    EXPECT_EQ(make->toString(), "Tavrin");
}

TEST(RawCodecTest, TheCodecTableAsksTheRawReaderFirst) {
    const Bytes file = dngfiles::MakeDng({});
    // A DNG has a TIFF header, yet the table must give it to the RAW codec.
    const codecs::PhotoCodec* codec = codecs::CodecForBytes(file.data(), file.size());
    ASSERT_NE(codec, nullptr);
    EXPECT_STREQ(codec->name, "RAW");
    EXPECT_EQ(codec->encode, nullptr);
    // The type lookup returns the very same codec object.
    EXPECT_EQ(codecs::CodecForType(codecs::kTypeRaw), codec);
}

TEST(RawCodecTest, OrdinaryTiffsAreLeftToTheTiffReader) {
    wxImage picture(64, 48);
    // A fixed pattern, so the TIFFs hold real picture data.
    for (int i = 0; i < 64 * 48 * 3; ++i)
        picture.GetData()[i] = std::uint8_t(i * 7);
    dngfiles::DngRecipe plain;
    // A 16-bit grey TIFF made by the DNG builder with dng turned off, carrying a camera's make and
    // model.
    plain.dng = false;
    plain.make = "Canon";
    plain.model = "Canon EOS 5D Mark IV";
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"RGB", Tiff(picture, false)},
        {"grey", Tiff(picture, true)},
        {"RGB with a camera's make", WithCameraMake(Tiff(picture, false))},
        {"grey with a camera's make", WithCameraMake(Tiff(picture, true))},
        {"16-bit grey with a camera's make", dngfiles::MakeDng(plain)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.file.size(), 8u);
        // A camera make alone does not make a file RAW, and the codec table takes none of these
        // files either.
        EXPECT_FALSE(codecs::raw::Identifies(c.file.data(), c.file.size()));
        EXPECT_EQ(codecs::CodecForBytes(c.file.data(), c.file.size()), nullptr);
    }
}

TEST(RawCodecTest, ASizeOverTheLimitIsRefusedBeforeUnpacking) {
    dngfiles::DngRecipe huge;
    huge.width = 60000;
    huge.height = 40000;
    huge.withData = false; // what LibRaw would allocate is 4.8 GB; the file is a few hundred bytes
    const struct {
        const char* name;
        Bytes file;
        std::uint64_t limit;
        const char* size;
    } cases[] = {
        {"a header claiming 2400 million pixels", dngfiles::MakeDng(huge), kLimit, "60000 x 40000"},
        {"a small picture over a smaller limit", dngfiles::MakeDng({}), 1000, "64 x 48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(codecs::raw::Identifies(c.file.data(), c.file.size()));
        VectorSink sink;
        const decoder::DecodeOutcome outcome = Develop(c.file, sink, c.limit);
        EXPECT_FALSE(outcome.decoded);
        // Refused before any Take, so no memory was asked for.
        EXPECT_EQ(sink.taken, 0);
        EXPECT_EQ(outcome.reason.rfind("RAW: its size of ", 0), 0u) << outcome.reason;
        EXPECT_NE(outcome.reason.find(c.size), std::string::npos) << outcome.reason;
        EXPECT_NE(outcome.reason.find("million pixels"), std::string::npos) << outcome.reason;
    }
}

TEST(RawCodecTest, BrokenFilesAreRefusedWithLibRawsReason) {
    const Bytes whole = dngfiles::MakeDng({});
    Bytes garbage(4000);
    // A fixed, repeatable byte pattern for the headers to be laid over.
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = std::uint8_t(i * 131 + i / 7);
    Bytes raf = garbage;
    // Only the first 20 bytes are replaced; the rest stays garbage.
    std::copy_n("FUJIFILMCCD-RAW 0201", 20, raf.begin());
    Bytes cr3 = garbage;
    // The literal is split after \x18 so that the f after it is not read as part of the hex
    // escape.
    std::copy_n("\0\0\0\x18"
                "ftypcrx ",
                12, cr3.begin());
    // Reasons are compared whole: the format's name and LibRaw's message, with nothing added.
    const std::string endsEarly = "RAW: Input/output error";
    const std::string notRaw = "RAW: Unsupported file format or not RAW file";
    // Cutting 3000 bytes from the end keeps the directory but not the whole mosaic; keeping only
    // the first 400 bytes keeps the directory but none of the data.
    const struct {
        const char* name;
        Bytes file;
        std::string reason;
    } cases[] = {
        {"a DNG cut in its mosaic", Bytes(whole.begin(), whole.end() - 3000), endsEarly},
        {"a DNG cut after its directory", Bytes(whole.begin(), whole.begin() + 400), endsEarly},
        {"a RAF header before garbage", raf, notRaw},
        {"a CR3 header before garbage", cr3, notRaw},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file must pass identification, so the failure comes from LibRaw and not from the
        // codec turning the file away.
        ASSERT_TRUE(codecs::raw::Identifies(c.file.data(), c.file.size()));
        VectorSink sink;
        const decoder::DecodeOutcome outcome = Develop(c.file, sink);
        EXPECT_FALSE(outcome.decoded);
        EXPECT_EQ(outcome.reason, c.reason);
    }
    // Garbage after a TIFF header is no RAW file: the TIFF reader says what it is.
    Bytes tiffGarbage = garbage;
    std::copy_n("II*\0", 4, tiffGarbage.begin());
    // Neither a TIFF header laid over garbage nor bare garbage is identified as RAW.
    EXPECT_FALSE(codecs::raw::Identifies(tiffGarbage.data(), tiffGarbage.size()));
    EXPECT_FALSE(codecs::raw::Identifies(garbage.data(), garbage.size()));
}
