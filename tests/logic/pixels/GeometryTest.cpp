// Mirrors and quarter turns against the toolkit's own routines, alpha included.
#include "KernelTestImages.h"
#include "TestPaths.h"

#include "kernels/pixels/Geometry.h"
#include "kernels/pixels/Parallel.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>

using namespace kernels;

namespace {

// The four operations, each paired with its toolkit counterpart in Toolkit.
enum class Op { MirrorH, MirrorV, RotateCW, RotateCCW };

// Mirror(true) flips left to right and Mirror(false) top to bottom; Rotate90(true) turns
// clockwise.
wxImage Toolkit(const wxImage& img, Op op) {
    switch (op) {
    case Op::MirrorH:
        return img.Mirror(true);
    case Op::MirrorV:
        return img.Mirror(false);
    case Op::RotateCW:
        return img.Rotate90(true);
    case Op::RotateCCW:
    default:
        return img.Rotate90(false);
    }
}

// A quarter turn swaps width and height, so a 6x4 source gets a 4x6 blank destination; the mirrors
// keep the size.
wxImage Kernel(const wxImage& img, Op op) {
    const bool turn = op == Op::RotateCW || op == Op::RotateCCW;
    const int w = turn ? img.GetHeight() : img.GetWidth();
    const int h = turn ? img.GetWidth() : img.GetHeight();
    wxImage out = kt::BlankLike(w, h, img.HasAlpha());
    bool ok = false;
    switch (op) {
    case Op::MirrorH:
        ok = MirrorHorizontal(kt::View(img), kt::MutableView(out));
        break;
    case Op::MirrorV:
        ok = MirrorVertical(kt::View(img), kt::MutableView(out));
        break;
    case Op::RotateCW:
        ok = Rotate90(kt::View(img), kt::MutableView(out), true);
        break;
    case Op::RotateCCW:
        ok = Rotate90(kt::View(img), kt::MutableView(out), false);
        break;
    }
    EXPECT_TRUE(ok);
    return out;
}

const Op kOps[] = {Op::MirrorH, Op::MirrorV, Op::RotateCW, Op::RotateCCW};

} // namespace

TEST(Geometry, MatchesToolkitAtManySizes) {
    // Tiles are 64 pixels: sizes around and across that boundary, and single rows/columns.
    const int sizes[][2] = {{1, 1},   {1, 9},   {9, 1},    {2, 3},    {13, 9},
                            {64, 64}, {65, 63}, {130, 67}, {300, 257}};
    for (const auto& s : sizes)
        for (bool alpha : {false, true}) {
            // The seed is taken from the size, so each size gets its own pixels.
            const wxImage img = kt::RandomImage(s[0], s[1], alpha, uint32_t(s[0] * 1000 + s[1]));
            for (Op op : kOps)
                EXPECT_TRUE(kt::SamePixels(Toolkit(img, op), Kernel(img, op)))
                    << s[0] << "x" << s[1] << " alpha " << alpha << " op " << int(op);
        }
}

// With 64-pixel tiles, 1203 = 18 * 64 + 51 and 1101 = 17 * 64 + 13, so partial tiles sit at both
// the right and the bottom edges.
TEST(Geometry, SameResultWithOneOrManyThreads) {
    const wxImage img = kt::RandomImage(1203, 1101, true, 8);
    for (Op op : kOps) {
        SetThreadCount(1);
        const wxImage one = Kernel(img, op);
        SetThreadCount(2);
        const wxImage two = Kernel(img, op);
        SetThreadCount(0);
        EXPECT_TRUE(kt::SamePixels(one, two)) << int(op);
        EXPECT_TRUE(kt::SamePixels(Toolkit(img, op), two)) << int(op);
    }
}

// Each call gets a destination that does not fit: a turned size for a mirror, no alpha plane for
// an image with alpha, and the unturned size for a rotation.
TEST(Geometry, RefusesWrongSizes) {
    const wxImage img = kt::RandomImage(6, 4, true, 9);
    wxImage same = kt::BlankLike(6, 4, true);
    wxImage turned = kt::BlankLike(4, 6, true);
    wxImage noAlpha = kt::BlankLike(6, 4, false);
    EXPECT_FALSE(MirrorHorizontal(kt::View(img), kt::MutableView(turned)));
    EXPECT_FALSE(MirrorVertical(kt::View(img), kt::MutableView(noAlpha)));
    EXPECT_FALSE(Rotate90(kt::View(img), kt::MutableView(same), true));
    // Nothing was written.
    EXPECT_TRUE(kt::SamePixels(kt::BlankLike(4, 6, true), turned));
    EXPECT_TRUE(kt::SamePixels(kt::BlankLike(6, 4, true), same));
}

// Zero-sized buffers with null pointers succeed. The last call gives a rotation a 0x5 source and a
// 5x0 destination, its swapped empty sizes.
TEST(Geometry, EmptyImageWritesNothing) {
    const ConstImageBuffer empty{nullptr, nullptr, 0, 0};
    const ImageBuffer out{nullptr, nullptr, 0, 0};
    EXPECT_TRUE(MirrorHorizontal(empty, out));
    EXPECT_TRUE(MirrorVertical(empty, out));
    EXPECT_TRUE(Rotate90(empty, out, true));
    EXPECT_TRUE(Rotate90(ConstImageBuffer{nullptr, nullptr, 0, 5},
                         ImageBuffer{nullptr, nullptr, 5, 0}, false));
}

// A file that fails to load is skipped, but at least one of them must be compared.
TEST(Geometry, PngSuiteImagesMatchToolkit) {
    TM_NEEDS_CORPUS();
    int tested = 0;
    for (const char* name : {"basn6a08.png", "basn4a16.png", "bgan6a16.png", "tbbn3p08.png",
                             "s35n3p04.png", "basn2c16.png"}) {
        wxImage img;
        if (!kt::LoadPngSuite(name, img))
            continue;
        ++tested;
        for (Op op : kOps)
            EXPECT_TRUE(kt::SamePixels(Toolkit(img, op), Kernel(img, op))) << name << int(op);
    }
    EXPECT_GT(tested, 0) << "no PngSuite image found under " << PngSuiteDir();
}
