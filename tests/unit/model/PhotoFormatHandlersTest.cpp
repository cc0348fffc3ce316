// The toolkit's own loading and saving by type know today's photo formats through their image
// handlers: content decides which handler reads a stream, a RAW file is told from a plain TIFF
// (even one with a camera's make), and the formats the toolkit reads itself stay with its own
// handlers.
#include "kernels/codecs/PhotoCodecs.h"
#include "model/files/PhotoFormatHandlers.h"

#include "DngFiles.h"
#include "WebpFiles.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace {

using Bytes = std::vector<unsigned char>;

// The outcome of one load by content; size and type stay at their empty and invalid defaults when
// the load fails.
struct Loaded {
    bool ok = false;
    wxSize size;
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
};

// Reads the bytes from memory with wxBITMAP_TYPE_ANY, so the registered handlers decide from the
// content alone which one decodes them, with no file name or extension to go by.
Loaded LoadAny(const Bytes& file) {
    wxMemoryInputStream stream(file.data(), file.size());
    wxImage image;
    Loaded loaded;
    {
        // The wxLogNull lives only in this inner scope, so the toolkit's messages are silenced for
        // the load alone.
        wxLogNull quiet;
        loaded.ok = image.LoadFile(stream, wxBITMAP_TYPE_ANY);
    }
    if (loaded.ok) {
        loaded.size = image.GetSize();
        loaded.type = image.GetType();
    }
    return loaded;
}

// Saves the image by type into memory and copies the bytes out; an empty vector stands for a
// failed save, which the callers check with empty().
Bytes Encoded(const wxImage& image, wxBitmapType type) {
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, type))
        return {};
    Bytes bytes(out.GetLength());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

class PhotoFormatHandlersTest : public ::testing::Test {
protected:
    // Runs once before every test of the suite, so each test finds the photo handlers already
    // registered.
    static void SetUpTestSuite() {
        RegisterPhotoFormatHandlers();
        RegisterPhotoFormatHandlers(); // a second call adds nothing
    }
};

} // namespace

TEST_F(PhotoFormatHandlersTest, ContentDecidesWhichHandlerReadsAStream) {
    wxImage plain(30, 20);
    plain.SetRGB(wxRect(0, 0, 30, 20), 10, 200, 90);
    // Left at the recipe's defaults, this file is expected back as 48x64, turned upright, while
    // the grey TIFF below, built with the same default dimensions, keeps 64x48.
    dngfiles::DngRecipe small;
    // Larger than the first bytes the handlers look at.
    dngfiles::DngRecipe large;
    // Expected back as 240x320, turned just as the small one is.
    large.width = 320;
    large.height = 240;
    // A plain TIFF (dng false) that still names a camera's make must be read by the toolkit's TIFF
    // handler, not as RAW.
    dngfiles::DngRecipe greyTiff;
    greyTiff.dng = false;
    greyTiff.make = "Canon";
    const struct {
        const char* name;
        Bytes file;
        bool ok;
        wxSize size;
        wxBitmapType type;
    } cases[] = {
        {"WebP",
         webpfiles::Still(webpfiles::Pattern(17, 9), 17, 9, true, false),
         true,
         {17, 9},
         wxBitmapType(codecs::kTypeWebp)},
        {"small DNG, turned upright",
         dngfiles::MakeDng(small),
         true,
         {48, 64},
         wxBitmapType(codecs::kTypeRaw)},
        {"large DNG", dngfiles::MakeDng(large), true, {240, 320}, wxBitmapType(codecs::kTypeRaw)},
        {"plain PNG", Encoded(plain, wxBITMAP_TYPE_PNG), true, {30, 20}, wxBITMAP_TYPE_PNG},
        {"plain TIFF", Encoded(plain, wxBITMAP_TYPE_TIFF), true, {30, 20}, wxBITMAP_TYPE_TIFF},
        {"grey TIFF with a camera's make",
         dngfiles::MakeDng(greyTiff),
         true,
         {64, 48},
         wxBITMAP_TYPE_TIFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        const Loaded loaded = LoadAny(c.file);
        EXPECT_EQ(loaded.ok, c.ok);
        EXPECT_EQ(loaded.size, c.size);
        EXPECT_EQ(loaded.type, c.type);
    }
}

TEST_F(PhotoFormatHandlersTest, SavingByTypeWritesTheFormatThatReadsBack) {
    wxImage picture(24, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            picture.SetRGB(x, y, (unsigned char)(x * 10), (unsigned char)(y * 15), 77);
    // For each writable type: save at quality 100, check that CodecForBytes knows the bytes as
    // that type from their content, then load them back by content at 24x16.
    for (const std::uint32_t type : {codecs::kTypeWebp, codecs::kTypeAvif, codecs::kTypeJxl}) {
        SCOPED_TRACE(type);
        wxImage copy = picture.Copy();
        // Set on a copy, so the picture saved as HEIF and RAW below carries no quality option.
        copy.SetOption(wxIMAGE_OPTION_QUALITY, 100);
        const Bytes file = Encoded(copy, wxBitmapType(type));
        ASSERT_FALSE(file.empty());
        // A null codec means no codec recognised the saved bytes; the ASSERT ends the case before
        // it is dereferenced.
        const codecs::PhotoCodec* codec = codecs::CodecForBytes(file.data(), file.size());
        ASSERT_NE(codec, nullptr);
        EXPECT_EQ(codec->bitmapType, type);
        const Loaded loaded = LoadAny(file);
        EXPECT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.size, wxSize(24, 16));
    }
    // Nobody writes HEIC or RAW files.
    wxLogNull quiet;
    EXPECT_TRUE(Encoded(picture, wxBitmapType(codecs::kTypeHeif)).empty());
    EXPECT_TRUE(Encoded(picture, wxBitmapType(codecs::kTypeRaw)).empty());
}
