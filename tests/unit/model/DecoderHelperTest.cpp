// Opening through the decoder helper process: its pictures equal the in-process decode to the
// bit, and a helper that crashes, hangs, runs out of memory or answers wrongly costs one refused
// file with one message, never the caller.
#include "kernels/decoder/DecoderProcess.h"
#include "kernels/decoder/DecoderSandbox.h"
#include "kernels/files/FileDescriptor.h"
#include "model/files/GuardedLoad.h"
#include "model/files/ImageDecode.h"
#include "model/files/OpenImage.h"

#include "TestPaths.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <wx/image.h>

namespace {

std::string Dir() {
    static const std::string dir = MakeTempDir("decoder-helper");
    return dir;
}

// A picture whose every pixel differs from its neighbours, so a misplaced row shows.
wxImage Pattern(int width, int height, bool alpha) {
    wxImage image(width, height);
    unsigned char* rgb = image.GetData();
    for (int i = 0; i < width * height * 3; ++i)
        rgb[i] = static_cast<unsigned char>(i * 7 + i / 5);
    if (alpha) {
        image.InitAlpha();
        for (int i = 0; i < width * height; ++i)
            image.GetAlpha()[i] = static_cast<unsigned char>(i * 3);
    }
    return image;
}

std::string Write(const wxImage& image, const std::string& name, wxBitmapType type) {
    const std::string path = Dir() + "/" + name;
    EXPECT_TRUE(image.SaveFile(path, type));
    return path;
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
        a.HasAlpha() != b.HasAlpha() || a.HasMask() != b.HasMask())
        return false;
    const size_t pixels = size_t(a.GetWidth()) * size_t(a.GetHeight());
    return std::memcmp(a.GetData(), b.GetData(), pixels * 3) == 0 &&
           (!a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0);
}

class DrillScope {
public:
    explicit DrillScope(decoder::Drill drill) { decoder::SetHelperDrill(drill); }
    ~DrillScope() {
        decoder::SetHelperDrill(decoder::Drill::None);
        decoder::SetHelperTimeLimit(std::chrono::milliseconds(0));
    }
};

} // namespace

TEST(DecoderHelperTest, PicturesEqualTheInProcessDecodeToTheBit) {
    wxImage xpm = Pattern(40, 30, false);
    xpm.SetMaskColour(xpm.GetRed(0, 0), xpm.GetGreen(0, 0), xpm.GetBlue(0, 0));
    const struct {
        std::string path;
    } cases[] = {
        {Write(Pattern(301, 203, true), "alpha.png", wxBITMAP_TYPE_PNG)},
        {Write(Pattern(301, 203, false), "plain.png", wxBITMAP_TYPE_PNG)},
        {Write(Pattern(1024, 700, false), "photo.jpg", wxBITMAP_TYPE_JPEG)},
        {Write(Pattern(64, 48, false), "small.bmp", wxBITMAP_TYPE_BMP)},
        {Write(xpm, "masked.xpm", wxBITMAP_TYPE_XPM)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        OpenedImage opened;
        ASSERT_TRUE(OpenImageFile(c.path, opened)) << opened.reason;
        EXPECT_EQ(opened.outcome, decoder::Outcome::Decoded);
        wxImage here;
        wxString reason;
        ASSERT_TRUE(LoadImageGuarded(c.path, here, &reason)) << reason;
        EXPECT_TRUE(SamePixels(opened.image, here));
        EXPECT_EQ(opened.image.GetType(), here.GetType());
    }
}

TEST(DecoderHelperTest, TheExifOrientationComesBackUpright) {
    const wxImage stored = Pattern(120, 80, false);
    const std::string path = Write(stored, "turned.jpg", wxBITMAP_TYPE_JPEG);
    {
        Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path);
        Exiv2::ExifData exif;
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Image.Make"] = "Test camera";
        file->setExifData(exif);
        file->writeMetadata();
    }
    OpenedImage opened;
    ASSERT_TRUE(OpenImageFile(path, opened)) << opened.reason;
    wxImage here;
    ASSERT_TRUE(LoadImageGuarded(path, here, nullptr));
    // A quarter turn clockwise: the stored picture's bottom-left pixel is now the top-left one.
    EXPECT_EQ(opened.image.GetWidth(), 80);
    EXPECT_EQ(opened.image.GetHeight(), 120);
    EXPECT_TRUE(SamePixels(opened.image, here.Rotate90(true)));
    // The camera metadata crossed over, parsed again on this side.
    EXPECT_FALSE(opened.metadata.Empty());
}

TEST(DecoderHelperTest, AFifoOrAFolderIsRefusedWithoutWaiting) {
    const std::string fifo = Dir() + "/fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{fifo, "it is not a regular file"}, {Dir(), "it is a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        OpenedImage opened;
        EXPECT_FALSE(OpenImageFile(c.path, opened));
        EXPECT_EQ(opened.outcome, decoder::Outcome::Refused);
        EXPECT_EQ(opened.reason, c.reason);
    }
}

TEST(DecoderHelperTest, AFailingHelperCostsOneMessageAndTheNextOpenWorks) {
    const std::string path = Write(Pattern(50, 40, false), "drill.png", wxBITMAP_TYPE_PNG);
    const struct {
        decoder::Drill drill;
        const char* why;
    } cases[] = {
        {decoder::Drill::Crash, "it crashed"},
        {decoder::Drill::Hang, "it ran out of time"},
        {decoder::Drill::Allocate, "it used too much memory"},
        {decoder::Drill::Unsealed, "its reply was malformed"},
        {decoder::Drill::Oversized, "its reply was malformed"},
        // The sandbox: an open after it closed ends the helper.
        {decoder::Drill::ForbiddenCall, "it tried something it may not do"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.drill));
        // Without the address-space limit (sanitizer builds) the allocation would never end.
        if (c.drill == decoder::Drill::Allocate && decoder::UnderSanitizer())
            continue;
        DrillScope drill(c.drill);
        // Start-up included: a loaded machine starts a helper in well under a second.
        decoder::SetHelperTimeLimit(std::chrono::milliseconds(3000));
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        // A small limit keeps the drill's memory small.
        const decoder::Decoded decoded = decoder::DecodeFileInHelper(fd.get(), 1u << 20);
        EXPECT_EQ(decoded.outcome, decoder::Outcome::Stopped);
        EXPECT_EQ(decoded.reason, std::string("the decoder stopped (") + c.why + ")");
        EXPECT_FALSE(decoded.rgb);
    }
    OpenedImage opened;
    EXPECT_TRUE(OpenImageFile(path, opened)) << opened.reason;
}

TEST(DecoderHelperTest, CancellingEndsTheWaitAndSaysSo) {
    const std::string path = Write(Pattern(50, 40, false), "cancel.png", wxBITMAP_TYPE_PNG);
    DrillScope drill(decoder::Drill::Hang);
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    OpenedImage opened;
    EXPECT_FALSE(OpenImageFile(path, opened, &cancel));
    canceller.join();
    EXPECT_EQ(opened.outcome, decoder::Outcome::Cancelled);
    EXPECT_EQ(opened.reason, "cancelled");
}

TEST(DecoderHelperTest, BytesInMemoryOpenAsTheirFileDoes) {
    const std::string path = Write(Pattern(90, 70, true), "bytes.png", wxBITMAP_TYPE_PNG);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    OpenedImage fromBytes, fromFile;
    ASSERT_TRUE(OpenImageBytes(bytes.data(), bytes.size(), fromBytes)) << fromBytes.reason;
    ASSERT_TRUE(OpenImageFile(path, fromFile));
    EXPECT_TRUE(SamePixels(fromBytes.image, fromFile.image));
    OpenedImage garbage;
    EXPECT_FALSE(OpenImageBytes("not a picture", 13, garbage));
    EXPECT_EQ(garbage.outcome, decoder::Outcome::Refused);
}

// Every input a fuzz run ever crashed the readers with ends in a refusal or a picture through
// the helper, never in a stopped decoder.
TEST(DecoderHelperTest, KeptFuzzFindingsEndInRefusalsNotInAStoppedDecoder) {
    for (const auto& entry : std::filesystem::directory_iterator(TM_FUZZ_REGRESSIONS_DIR "/load")) {
        SCOPED_TRACE(entry.path().filename().string());
        OpenedImage opened;
        const bool ok = OpenImageFile(entry.path().string(), opened);
        EXPECT_EQ(ok, opened.outcome == decoder::Outcome::Decoded);
        EXPECT_NE(opened.outcome, decoder::Outcome::Stopped) << opened.reason;
    }
}
