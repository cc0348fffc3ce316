// The ten parameterless operations at the level the editor calls them (Apply on a tmImage):
// equal to the toolkit's own routines, alpha and mask included; safe on shared, small, guarded
// and invalid images.
#include "addons/adjust/Mirror.h"
#include "addons/adjust/Negative.h"
#include "addons/adjust/Rotate90.h"
#include "addons/effects/DirectionalBlur.h"
#include "addons/effects/Tint.h"
#include "kernels/pixels/Orientation.h"
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "model/image/tmImage.h"
#include "model/records/tmCommandBase.h"

#include "AddOnCatalogue.h"
#include "SamePicture.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/image.h>
#include <wx/log.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The order matters: the PixelOps registration test pairs the catalogue's plain rows in registry
// order with these values in turn, and kOpCount must equal that row count.
enum Op {
    kNegative,
    kMirrorH,
    kMirrorV,
    kRotateCW,
    kRotateCCW,
    kBlurH,
    kBlurV,
    kTintRed,
    kTintGreen,
    kTintBlue,
    kOpCount
};

// Each call builds a fresh add-on. kOpCount and any other value give nullptr, which callers never
// pass.
std::unique_ptr<cAddOnBase> MakeAddOn(Op op) {
    switch (op) {
    case kNegative:
        return std::make_unique<tmNegativeEffect>();
    case kMirrorH:
        return std::make_unique<tmMirrorHorizontal>();
    case kMirrorV:
        return std::make_unique<tmMirrorVertical>();
    case kRotateCW:
        return std::make_unique<tmRotate90CW>();
    case kRotateCCW:
        return std::make_unique<tmRotate90CCW>();
    case kBlurH:
        return std::make_unique<tmBlurHorizontal>();
    case kBlurV:
        return std::make_unique<tmBlurVertical>();
    case kTintRed:
        return std::make_unique<tmTint>();
    case kTintGreen:
        return std::make_unique<tmTintGreen>();
    case kTintBlue:
        return std::make_unique<tmTintBlue>();
    default:
        return nullptr;
    }
}

// The tmImage shares the source's pixels. Apply must return 0, and the result is read from work.
wxImage ApplyOp(Op op, const wxImage& source) {
    tmImage work = source;
    tmAddOnCommand record;
    EXPECT_EQ(MakeAddOn(op)->Apply(&work, &record), 0);
    return work;
}

// The tint rule written as the toolkit's per-pixel calls: a ConvertToGreyscale copy gives L.
wxImage ToolkitTint(const wxImage& source, Op op) {
    tmImage image = source.Copy();
    // The weights 0.299, 0.587 and 0.114 give L. For example, (200, 60, 50) gives 59.8 + 35.22 +
    // 5.7 = 100.72, and TintWorkedValues expects 101.
    const wxImage grey = image.ConvertToGreyscale(0.299, 0.587, 0.114);
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y) {
            const int l = grey.GetRed(x, y);
            const int dr = image.RedDiff(x, y, l), dg = image.GreenDiff(x, y, l),
                      db = image.BlueDiff(x, y, l);
            // Each tint has its own keep rule on the three differences from L. Red allows other
            // channels only up to 10, green up to 40, and blue needs its own difference at least
            // 15 and the others up to 60.
            bool keep = false;
            if (op == kTintRed)
                keep = dr >= 0 && dg <= 10 && db <= 10;
            else if (op == kTintGreen)
                keep = dg >= 0 && dr <= 40 && db <= 40;
            else
                keep = db >= 15 && dg <= 60 && dr <= 60;
            // A pixel failing its tint's rule becomes grey at L, while a kept pixel is left
            // exactly as it was.
            if (!keep)
                image.SetRGB(x, y, l, l, l);
        }
    return image;
}

// Every colour byte is replaced by 255 minus itself. Alpha and the mask come along with the copy.
wxImage ToolkitNegative(const wxImage& source) {
    wxImage image = source.Copy();
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            image.SetRGB(x, y, 255 - image.GetRed(x, y), 255 - image.GetGreen(x, y),
                         255 - image.GetBlue(x, y));
    return image;
}

// What the toolkit makes of the image; false when its routine would read outside the image.
bool ToolkitResult(Op op, const wxImage& source, wxImage& result) {
    switch (op) {
    case kNegative:
        result = ToolkitNegative(source);
        return true;
    case kMirrorH:
        result = source.Mirror(true);
        return true;
    case kMirrorV:
        result = source.Mirror(false);
        return true;
    case kRotateCW:
        result = source.Rotate90(true);
        return true;
    case kRotateCCW:
        result = source.Rotate90(false);
        return true;
    case kBlurH:
        // Directional blurs are skipped when the image is no wider (or taller) than the blur
        // radius. Those short cases are checked against EdgeRuleBlur instead.
        if (source.GetWidth() <= kDirectionalBlurRadius)
            return false;
        result = source.BlurHorizontal(kDirectionalBlurRadius);
        return true;
    case kBlurV:
        if (source.GetHeight() <= kDirectionalBlurRadius)
            return false;
        result = source.BlurVertical(kDirectionalBlurRadius);
        return true;
    default:
        result = ToolkitTint(source, op);
        return true;
    }
}
using testpictures::SameImageAndMask;

// This works like the random picture in the Levels tests: a seeded mt19937 fills every byte, so a
// seed always gives the same image. The loops count in size_t.
wxImage RandomImage(int w, int h, bool alpha, uint32_t seed) {
    wxImage image(w, h, false);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (size_t i = 0; i < size_t(w) * h * 3; ++i)
        image.GetData()[i] = uint8_t(byte(rng));
    if (alpha) {
        image.SetAlpha();
        for (size_t i = 0; i < size_t(w) * h; ++i)
            image.GetAlpha()[i] = uint8_t(byte(rng));
    }
    return image;
}

// Random colours from a small palette (so tints both keep and grey pixels) with a mask colour
// that a quarter of the pixels have.
wxImage MaskedImage(int w, int h, uint32_t seed) {
    static const unsigned char palette[][3] = {{255, 0, 255},  {200, 60, 50}, {120, 130, 160},
                                               {90, 110, 200}, {200, 200, 0}, {30, 240, 40}};
    wxImage image(w, h, false);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 5), noise(0, 20);
    for (int i = 0; i < w * h; ++i) {
        const int k = pick(rng);
        for (int c = 0; c < 3; ++c)
            image.GetData()[3 * i + c] =
                k == 0 ? palette[0][c] : uint8_t(std::min(255, palette[k][c] + noise(rng)));
    }
    image.SetMaskColour(255, 0, 255);
    return image;
}

// The name is only used to label failure messages.
struct NamedImage {
    std::string name;
    wxImage image;
};

// wxLogNull keeps load messages quiet while it lives. Sorting fixes the order of the comparisons.
// A file that fails to load is dropped without a failure.
std::vector<NamedImage> PngSuiteImages() {
    std::vector<NamedImage> images;
    wxLogNull quiet;
    wxArrayString files;
    wxDir::GetAllFiles(PngSuiteDir() + "/png", &files, "*.png", wxDIR_FILES);
    files.Sort();
    for (const wxString& file : files) {
        const wxString name = file.AfterLast('/');
        if (name.StartsWith("x"))
            continue; // deliberately corrupt files
        wxImage image;
        if (image.LoadFile(file, wxBITMAP_TYPE_PNG))
            images.push_back({name.ToStdString(), image});
    }
    return images;
}

// Images made here: random colours, with and without alpha, and a masked palette picture.
std::vector<NamedImage> MadeImages() {
    std::vector<NamedImage> images;
    images.push_back({"random 37x23", RandomImage(37, 23, false, 1)});
    images.push_back({"random alpha 23x37", RandomImage(23, 37, true, 2)});
    images.push_back({"random alpha 11x64", RandomImage(11, 64, true, 3)});
    images.push_back({"masked 40x30", MaskedImage(40, 30, 4)});
    wxImage maskedAlpha = MaskedImage(31, 29, 5);
    maskedAlpha.SetAlpha();
    std::memset(maskedAlpha.GetAlpha(), 77, 31 * 29);
    images.push_back({"masked alpha 31x29", maskedAlpha});
    return images;
}

std::vector<NamedImage> TestImages() {
    // The suite images come first and the made images after them.
    std::vector<NamedImage> images = PngSuiteImages();
    for (NamedImage& made : MadeImages())
        images.push_back(std::move(made));
    return images;
}

// Each operation on each image against the toolkit's routine; how many images had alpha and how
// many comparisons were made.
std::pair<int, int> CompareEveryApplyWithTheToolkit(const std::vector<NamedImage>& images) {
    int withAlpha = 0, compared = 0;
    for (const NamedImage& n : images) {
        // Each image is counted once for alpha, however many operations run on it.
        withAlpha += n.image.HasAlpha();
        for (int op = 0; op < kOpCount; ++op) {
            wxImage expected;
            // Operations the toolkit cannot do on this image are skipped entirely and are not
            // counted.
            if (!ToolkitResult(Op(op), n.image, expected))
                continue;
            // Once on a share of the image (new pixels) and once on an image of its own (the
            // in-place path of the colour rules).
            EXPECT_TRUE(SameImageAndMask(ApplyOp(Op(op), n.image), expected))
                << n.name << " op " << op;
            // Copy gives the image unshared pixels, so Apply may take its in-place path here,
            // unlike the shared call above.
            tmImage own = n.image.Copy();
            tmAddOnCommand record;
            MakeAddOn(Op(op))->Apply(&own, &record);
            EXPECT_TRUE(SameImageAndMask(own, expected)) << n.name << " op " << op << " unshared";
            // One count is made for each image and operation pair, even though two checks were
            // made.
            ++compared;
        }
    }
    return {withAlpha, compared};
}

} // namespace

TEST(PixelOps, LabelsDescriptionsAndCategoriesAsRegistered) {
    // The catalogue's plain operations with a toolkit routine to compare with, in registry order,
    // are the ops of this file in theirs (auto levels has its own tests).
    const std::vector<const addoncatalogue::AddOn*> rows =
        addoncatalogue::Select([](const addoncatalogue::AddOn& row) {
            return row.kind == addoncatalogue::Kind::kPlain && std::string(row.id) != "auto-levels";
        });
    ASSERT_EQ(rows.size(), size_t(kOpCount));
    cAddOnHandler registry;
    RegisterAddOns(registry);
    for (int op = 0; op < kOpCount; ++op) {
        const addoncatalogue::AddOn& row = *rows[size_t(op)];
        // A standalone instance must carry the catalogue's label, description and popup flag.
        const auto addOn = MakeAddOn(Op(op));
        EXPECT_TRUE(addoncatalogue::IsOf(row, addOn.get()));
        EXPECT_EQ(addOn->m_Name, row.label);
        EXPECT_EQ(addOn->m_Info, row.info);
        EXPECT_EQ(addOn->m_InPopupMenu, row.popup) << row.label;
        // The registered instance: same class, right menu, registry order as the menus show it.
        const cAddOnBase* registered = registry.Get(row.index);
        ASSERT_NE(registered, nullptr) << row.label;
        EXPECT_EQ(typeid(*registered), typeid(*addOn)) << row.label;
        EXPECT_EQ(registered->m_Name, row.label);
        EXPECT_EQ(registered->m_Category, row.category) << row.label;
        EXPECT_EQ(registered->m_Index, row.index) << row.label;
    }
}

TEST(PixelOps, TintWorkedValues) {
    const struct {
        unsigned char in[3];
        unsigned char red[3], green[3], blue[3];
    } cases[] = {
        {{255, 0, 0}, {255, 0, 0}, {76, 76, 76}, {76, 76, 76}},
        {{200, 60, 50}, {200, 60, 50}, {101, 101, 101}, {101, 101, 101}},
        {{200, 200, 0}, {177, 177, 177}, {200, 200, 0}, {177, 177, 177}},
        {{120, 130, 160}, {130, 130, 130}, {120, 130, 160}, {120, 130, 160}},
        {{90, 110, 200}, {114, 114, 114}, {114, 114, 114}, {90, 110, 200}},
    };
    for (const auto& c : cases) {
        wxImage pixel(1, 1, false);
        pixel.SetRGB(0, 0, c.in[0], c.in[1], c.in[2]);
        const Op ops[] = {kTintRed, kTintGreen, kTintBlue};
        const unsigned char* expected[] = {c.red, c.green, c.blue};
        for (int k = 0; k < 3; ++k) {
            const wxImage out = ApplyOp(ops[k], pixel);
            EXPECT_EQ(wxColour(out.GetRed(0, 0), out.GetGreen(0, 0), out.GetBlue(0, 0)),
                      wxColour(expected[k][0], expected[k][1], expected[k][2]))
                << "tint " << k << " of (" << int(c.in[0]) << "," << int(c.in[1]) << ","
                << int(c.in[2]) << ")";
        }
    }
}

TEST(PixelOps, TintsNeverChangeGreyPixels) {
    // Every value 0 to 255 gives a grey pixel. Whether a tint keeps it or sets it to L, it must
    // come out the same.
    wxImage greys(256, 1, false);
    for (int v = 0; v < 256; ++v)
        greys.SetRGB(v, 0, v, v, v);
    for (Op op : {kTintRed, kTintGreen, kTintBlue})
        EXPECT_TRUE(SameImageAndMask(ApplyOp(op, greys), greys)) << op;
}

// Every valid PngSuite file (alpha, palette, grey, 1x1 to 40x40) plus random, alpha and masked
// pictures; blurs are compared where the toolkit's routine stays inside the image.
TEST(PixelOps, EveryApplyEqualsTheToolkitRoutine) {
    TM_NEEDS_CORPUS();
    const auto [withAlpha, compared] = CompareEveryApplyWithTheToolkit(TestImages());
    // There must be at least 28 images with alpha and more than 1500 comparisons, so a corpus
    // directory that is missing or half-loaded fails rather than passing on a few files.
    EXPECT_GE(withAlpha, 28); // the suite's alpha files must really be in the comparison
    EXPECT_GT(compared, 1500);
}

TEST(PixelOps, EveryApplyEqualsTheToolkitRoutineOnMadeImages) {
    const std::vector<NamedImage> images = MadeImages();
    const auto [withAlpha, compared] = CompareEveryApplyWithTheToolkit(images);
    // All five made images are large enough in both directions for every toolkit blur, so each of
    // the ten operations is compared on each image.
    EXPECT_EQ(withAlpha, 3);
    EXPECT_EQ(compared, int(images.size()) * kOpCount);
}

TEST(PixelOps, ApplyNeverChangesAnImageSharingItsPixels) {
    const wxImage sources[] = {RandomImage(33, 21, true, 9), MaskedImage(12, 30, 10)};
    for (const wxImage& source : sources)
        for (int op = 0; op < kOpCount; ++op) {
            const wxImage before = source.Copy();
            // base shares the source and work shares base. Apply on work must leave base's pixels,
            // alpha and mask as they were, yet change work.
            tmImage base = source;
            tmImage work = base;
            tmAddOnCommand record;
            MakeAddOn(Op(op))->Apply(&work, &record);
            EXPECT_TRUE(SameImageAndMask(base, before)) << "op " << op;
            EXPECT_FALSE(SameImageAndMask(work, before)) << "op " << op << " changed nothing";
        }
}

TEST(PixelOps, InvolutionsAndTurnsGiveBackTheImage) {
    const wxImage start = RandomImage(29, 17, true, 11);
    const std::vector<std::vector<Op>> sequences = {
        {kNegative, kNegative},  {kMirrorH, kMirrorH},
        {kMirrorV, kMirrorV},    {kRotateCW, kRotateCCW},
        {kRotateCCW, kRotateCW}, {kRotateCW, kRotateCW, kRotateCW, kRotateCW}};
    for (const auto& sequence : sequences) {
        wxImage image = start;
        for (Op op : sequence)
            image = ApplyOp(op, image);
        EXPECT_TRUE(SameImageAndMask(image, start)) << "sequence starting with " << sequence[0];
    }
    // A default 640x480 image turned once must swap its sides to 480x640.
    const wxImage turned = ApplyOp(kRotateCW, wxImage(640, 480));
    EXPECT_EQ(turned.GetSize(), wxSize(480, 640));
}

// A blur of a width (height) up to 11 by the edge rule: positions beyond an end count as the end
// pixel. Written out naively as the reference.
wxImage EdgeRuleBlur(const wxImage& src, bool rows) {
    wxImage out = src.Copy();
    const int w = src.GetWidth(), h = src.GetHeight(), r = kDirectionalBlurRadius;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int k = -r; k <= r; ++k) {
                const int sx = rows ? std::clamp(x + k, 0, w - 1) : x;
                const int sy = rows ? y : std::clamp(y + k, 0, h - 1);
                sum[0] += src.GetRed(sx, sy);
                sum[1] += src.GetGreen(sx, sy);
                sum[2] += src.GetBlue(sx, sy);
                sum[3] += src.HasAlpha() ? src.GetAlpha(sx, sy) : 0;
            }
            out.SetRGB(x, y, sum[0] / (2 * r + 1), sum[1] / (2 * r + 1), sum[2] / (2 * r + 1));
            if (src.HasAlpha())
                out.SetAlpha(x, y, sum[3] / (2 * r + 1));
        }
    return out;
}

// Pixel memory placed against an inaccessible page, so a read past the end (or before the start)
// of the image data or of its alpha plane ends the test program.
class GuardedPixels {
public:
    GuardedPixels(size_t bytes, bool guardAfter) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        // The length is the pixel bytes rounded up to whole pages, plus one page for the guard.
        // For example, with 4096-byte pages, 100 bytes take 2 pages, 8192 bytes.
        m_Length = ((bytes + page - 1) / page + 1) * page;
        m_Base = static_cast<unsigned char*>(
            mmap(nullptr, m_Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (guardAfter) {
            mprotect(m_Base + m_Length - page, page, PROT_NONE);
            // With the guard after, the data ends exactly where the protected last page begins:
            // 8192 - 4096 - 100 from the base in the example above.
            m_Data = m_Base + m_Length - page - bytes;
        } else {
            mprotect(m_Base, page, PROT_NONE);
            // With the guard before, the data starts at the first byte past the protected first
            // page.
            m_Data = m_Base + page;
        }
    }
    // The whole mapping, guard page included, is released with the object.
    ~GuardedPixels() { munmap(m_Base, m_Length); }
    unsigned char* Data() const { return m_Data; }

private:
    unsigned char* m_Base = nullptr;
    unsigned char* m_Data = nullptr;
    size_t m_Length = 0;
};

TEST(PixelOps, NarrowBlursFollowTheEdgeRuleAndStayInsideTheImage) {
    for (bool guardAfter : {true, false})
        for (int length = 1; length <= 12; ++length)
            for (bool withAlpha : {false, true}) {
                const int across = 3;
                for (bool rows : {true, false}) {
                    // The short side is 1 to 12 pixels, around the blur radius, and the other side
                    // is 3 pixels.
                    const int w = rows ? length : across, h = rows ? across : length;
                    const wxImage source = RandomImage(w, h, withAlpha, uint32_t(length));
                    const size_t n = size_t(w) * h;
                    // rgb and alpha are declared before the images, so they are destroyed after
                    // them, and the mapped memory outlives every image that points into it.
                    GuardedPixels rgb(n * 3, guardAfter), alpha(n, guardAfter);
                    std::memcpy(rgb.Data(), source.GetData(), n * 3);
                    if (withAlpha)
                        std::memcpy(alpha.Data(), source.GetAlpha(), n);
                    tmImage guarded;
                    // The true argument is wxImage's static-data flag: the image does not free
                    // these bytes, and GuardedPixels keeps ownership.
                    guarded.SetData(rgb.Data(), w, h, true);
                    if (withAlpha)
                        guarded.SetAlpha(alpha.Data(), true);
                    // work shares the guarded pixels, so the blur reads from memory next to a
                    // PROT_NONE page on whichever side is under test.
                    tmImage work = guarded;
                    tmAddOnCommand record;
                    MakeAddOn(rows ? kBlurH : kBlurV)->Apply(&work, &record);
                    EXPECT_TRUE(SameImageAndMask(work, EdgeRuleBlur(source, rows)))
                        << length << (rows ? " wide" : " high") << (withAlpha ? " alpha" : "");
                    // Once the side is longer than the radius, the same result must also match the
                    // toolkit's own blur.
                    if (length > kDirectionalBlurRadius) {
                        EXPECT_TRUE(SameImageAndMask(work, rows ? source.BlurHorizontal(10)
                                                                : source.BlurVertical(10)));
                    }
                }
            }
}

TEST(PixelOps, SingleColourSurvivesBlurs) {
    wxImage flat(15, 4, false);
    // Every tap of a blur over one colour averages equal values, so each pixel must keep (12, 200,
    // 99).
    flat.SetRGB(wxRect(0, 0, 15, 4), 12, 200, 99);
    for (Op op : {kBlurH, kBlurV})
        EXPECT_TRUE(SameImageAndMask(ApplyOp(op, flat), flat)) << op;
}

namespace {
int g_asserts = 0;
// The handler only counts calls, so an assertion inside Apply neither stops the test nor opens a
// dialog.
void CountAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    ++g_asserts;
}
} // namespace

TEST(PixelOps, InvalidImagesStayAsTheyAreWithoutAsserting) {
    // The previous handler is kept and restored before the count is checked, so later tests run
    // with the usual assertion handling.
    const wxAssertHandler_t previous = wxSetAssertHandler(CountAssert);
    g_asserts = 0;
    for (int op = 0; op < kOpCount; ++op) {
        tmImage invalid;
        tmAddOnCommand record;
        // An invalid tmImage must come back still invalid, with a return of 0, and a null image
        // pointer must also give 0.
        EXPECT_EQ(MakeAddOn(Op(op))->Apply(&invalid, &record), 0);
        EXPECT_FALSE(invalid.IsOk()) << op;
        EXPECT_EQ(MakeAddOn(Op(op))->Apply(nullptr, &record), 0);
    }
    wxSetAssertHandler(previous);
    EXPECT_EQ(g_asserts, 0);
}

// A JPEG is saved turned as stored when its changes are only these: the turn each declares must
// be exactly what its Apply does, and every other operation declares none.
TEST(PixelOpsTest, DeclaredRightAngleTurnsAreWhatApplyDoes) {
    std::mt19937 rng(3);
    wxImage source(5, 3);
    for (int i = 0; i < 5 * 3 * 3; ++i)
        source.GetData()[i] = (unsigned char)(rng() & 255);
    for (int op = 0; op < kOpCount; ++op) {
        SCOPED_TRACE(op);
        // Only the two mirrors and the two quarter turns may declare a turn, and each declared
        // value must reproduce its Apply through the orientation kernel.
        const int turn = MakeAddOn(Op(op))->RightAngleTurn();
        const bool turns = op == kMirrorH || op == kMirrorV || op == kRotateCW || op == kRotateCCW;
        ASSERT_EQ(turn != 0, turns);
        if (!turns)
            continue;
        const wxImage applied = ApplyOp(Op(op), source);
        const bool swap = kernels::OrientationSwapsSides(turn);
        // When the declared turn swaps the sides, the 5x3 source becomes 3x5. The byte count of 45
        // is the same either way.
        wxImage expected(swap ? 3 : 5, swap ? 5 : 3);
        ASSERT_TRUE(
            kernels::OrientUpright(kernels::ConstImageBuffer(source.GetData(), nullptr, 5, 3),
                                   kernels::ImageBuffer{expected.GetData(), nullptr,
                                                        expected.GetWidth(), expected.GetHeight()},
                                   turn));
        ASSERT_EQ(applied.GetSize(), expected.GetSize());
        EXPECT_EQ(std::memcmp(applied.GetData(), expected.GetData(), 5 * 3 * 3), 0);
    }
}
