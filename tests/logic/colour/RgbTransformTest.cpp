// The screen's view of a profiled photo: the conversion between RGB profiles gives lcms2's
// colours, is left out where it would change nothing, and refuses what is not RGB.
#include "kernels/colour/RgbTransform.h"

#include "ColourProfiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <vector>

namespace {

// Takes the pixels by value, converts them in place as packed RGB triples, size / 3 of them, and
// returns the converted copy.
std::vector<std::uint8_t> Convert(const colour::RgbTransform& transform,
                                  std::vector<std::uint8_t> pixels) {
    transform.Apply(pixels.data(), pixels.data(), pixels.size() / 3);
    return pixels;
}

void ExpectNear(const std::vector<std::uint8_t>& got, const std::vector<int>& want, int within) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(int(got[i]), want[i], within) << "value " << i;
}

} // namespace

TEST(RgbTransformTest, AdobeRgbOnAnSrgbScreenGivesTheColoursAViewerShows) {
    const auto transform = colour::RgbTransform::Make(testprofiles::AdobeRgb(), {});
    ASSERT_NE(transform, nullptr);
    // Each value must be within 1 of the expected; black and white stay black and white.
    ExpectNear(Convert(*transform, {60, 160, 60, 200, 100, 50, 0, 0, 0, 255, 255, 255}),
               {0, 161, 47, 227, 100, 42, 0, 0, 0, 255, 255, 255}, 1);
}

TEST(RgbTransformTest, RowsAcrossTheCoresEqualOneCallOnEveryPixel) {
    const auto transform = colour::RgbTransform::Make({}, testprofiles::DisplayP3());
    ASSERT_NE(transform, nullptr);
    // Rows with padding between them, which must stay untouched.
    const int width = 301, rows = 257;
    // 301 * 3 + 5 = 908 bytes a row, 5 of them padding; out starts as 7 everywhere, so a write
    // into the padding shows.
    const std::size_t stride = width * 3 + 5;
    std::vector<std::uint8_t> in(stride * rows), out(stride * rows, 7);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = std::uint8_t(i * 37 + i / 11);
    transform->ApplyRows(in.data(), stride, out.data(), stride, width, rows);
    for (int y = 0; y < rows; ++y) {
        std::vector<std::uint8_t> row(in.begin() + y * stride, in.begin() + y * stride + width * 3);
        transform->Apply(row.data(), row.data(), width);
        // Each row of the rows call must equal Apply on that row alone, and the first padding byte
        // after it must still be 7.
        ASSERT_TRUE(std::equal(row.begin(), row.end(), out.begin() + y * stride)) << "row " << y;
        EXPECT_EQ(out[y * stride + width * 3], 7);
    }
}

// Each case gives no conversion at all, so the view draws the stored values.
TEST(RgbTransformTest, NothingToConvertGivesNoTransform) {
    const std::vector<unsigned char> junk(400, 0x41);
    const struct {
        const char* what;
        std::vector<std::uint8_t> source, target;
    } cases[] = {
        {"no profile on an sRGB screen", {}, {}},
        {"an embedded sRGB profile on an sRGB screen", testprofiles::Srgb(), {}},
        {"the same profile both ways", testprofiles::AdobeRgb(), testprofiles::AdobeRgb()},
        {"a grey profile", testprofiles::Grey(), {}},
        {"a screen profile lcms2 refuses", testprofiles::AdobeRgb(), junk},
        {"a photo profile lcms2 refuses", junk, {}},
    };
    // Make gives null in each case, so a null transform covers both a conversion that changes
    // nothing and a profile lcms2 cannot read.
    for (const auto& c : cases)
        EXPECT_EQ(colour::RgbTransform::Make(c.source, c.target), nullptr) << c.what;
}

TEST(RgbTransformTest, OnlyReadableRgbProfilesCountAsRgb) {
    // An empty profile counts as RGB, as do the sRGB bytes the module supplies; a grey profile and
    // 132 zero bytes do not.
    EXPECT_TRUE(colour::IsRgbProfile({}));
    EXPECT_TRUE(colour::IsRgbProfile(testprofiles::DisplayP3()));
    EXPECT_FALSE(colour::IsRgbProfile(testprofiles::Grey()));
    EXPECT_FALSE(colour::IsRgbProfile(std::vector<std::uint8_t>(132, 0)));
    EXPECT_TRUE(colour::IsRgbProfile(colour::SrgbProfileBytes()));
}
