/*
 * Rotate/Straighten turns the picture by any angle kept in hundredths of a degree. ParseArguments
 * reads the batch text into values, and SetParameters stores them in tmStraightenCmd, refusing a
 * result larger than settings::MaxImagePixels. Apply plans the turn with kernels::PlanRotation and
 * renders the whole result into a new image, which replaces the old one only when every step
 * succeeded. The preview instead asks PickedResultSize for the result's size and ApplyPicked for
 * just the chosen columns and rows, with the grid drawn over them. Execute opens the dialog.
 */
#include "addons/adjust/Straighten.h"

#include "addons/adjust/StraightenDialog.h"
#include "addons/common/PixelRules.h"
#include "base/Settings.h"
#include "kernels/pixels/RotateAngle.h"
#include "kernels/text/DecimalAngle.h"
#include "kernels/text/WholeNumbers.h"
#include "model/image/ImageBuffers.h"
#include "model/image/tmImageHandler.h"
#include "model/tmDocument.h"

namespace {

kernels::RotationPlan PlanOf(const tmStraightenCmd& turn, int width, int height) {
    // Hundredths become degrees here: 1250 gives 12.5.
    return kernels::PlanRotation(width, height, turn.m_Hundredths / 100.0, turn.m_Expand);
}

// White where the picture has no alpha; transparent (and white beneath) where it has.
constexpr kernels::Background kCorners{255, 255, 255, 0};

// Whether a result of this size may be made: within the pixels this machine's memory allows.
bool SizeAllowed(long long width, long long height) {
    // The checks on each side run first, so a negative product never reaches the unsigned cast;
    // the product is formed in long long, so two int-sized sides cannot overflow.
    return width > 0 && height > 0 &&
           static_cast<unsigned long long>(width * height) <= settings::MaxImagePixels();
}

// The grid's lines divide the result into this many parts each way.
constexpr int kGridParts = 8;

// A line at every device column (row) where the result's part changes.
void DrawGrid(tmImage& out, const std::vector<int>& columns, const std::vector<int>& rows,
              const wxSize& result) {
    // Which of the kGridParts bands a position falls in, in long long so at * 8 cannot overflow.
    // With size 1000, position 124 gives 992 / 1000 = 0 and position 125 gives 1000 / 1000 = 1.
    auto partOf = [](int at, int size) { return int((long long)at * kGridParts / size); };
    auto lineBefore = [&](const std::vector<int>& at, size_t i, int size) {
        // The first picked position has no neighbour, so it takes a line only when the position
        // just before it lies in another part. A view starting at 0 never gets one there.
        if (i == 0)
            return at[0] != 0 && partOf(at[0] - 1, size) != partOf(at[0], size);
        // Otherwise a line wherever the part differs from the previous picked position. When the
        // view skips several parts between two positions, one line marks the jump.
        return partOf(at[i - 1], size) != partOf(at[i], size);
    };
    unsigned char* rgb = out.GetData();
    const size_t width = columns.size();
    // Half way to white over dark pixels and to black over light ones: a line that shows on
    // either without taking a colour of its own.
    auto mark = [&](size_t i, size_t j) {
        // The output is columns.size() pixels wide with three bytes each, so pixel (i, j) starts
        // at byte (j * width + i) * 3.
        unsigned char* p = rgb + (j * width + i) * 3;
        // A weighted brightness that counts green twice, dark below 4 * 128. Mid grey 128 sums to
        // exactly 512, so it counts as light and is halved to 64.
        const bool dark = p[0] + 2 * p[1] + p[2] < 4 * 128;
        for (int c = 0; c < 3; ++c)
            p[c] = (unsigned char)(dark ? (p[c] + 255) / 2 : p[c] / 2);
    };
    // Vertical lines: each column that begins a new part is marked over every row.
    for (size_t i = 0; i < columns.size(); ++i)
        if (lineBefore(columns, i, result.x))
            for (size_t j = 0; j < rows.size(); ++j)
                mark(i, j);
    // Horizontal lines next. A pixel where two lines cross is marked twice, so it moves further
    // toward white or black.
    for (size_t j = 0; j < rows.size(); ++j)
        if (lineBefore(rows, j, result.y))
            for (size_t i = 0; i < columns.size(); ++i)
                mark(i, j);
}

} // namespace

tmStraighten::tmStraighten() {
    Init("Rotate/Straighten\tCtrl-R", "Rotate the image by any angle.", false);
    Declare({"rotate",
             {},
             "rotate=DEG[,expand]",
             ", DEG -180..180 clockwise, decimals with a point; cropped to fit, or with expand the "
             "whole turned picture",
             11});
}

std::unique_ptr<tmCommandBase> tmStraighten::NewRecord() const {
    return std::make_unique<tmStraightenCmd>();
}

// Splits at commas. No part or more than two fails without setting why. "12.5,expand" passes with
// the expand flag 1.
bool tmStraighten::ParseArguments(const std::string& args, std::vector<int>& values,
                                  std::string& why) const {
    const std::vector<std::string> parts = kernels::SplitAtCommas(args);
    if (parts.empty() || parts.size() > 2)
        return false;
    const bool expand = parts.size() == 2;
    if (expand && parts[1] != "expand") {
        why = "the only word after the angle is 'expand'";
        return false;
    }
    int hundredths = 0;
    if (!kernels::ParseHundredths(parts[0], hundredths)) {
        why = "the angle is a number of degrees with a point and at most two decimals";
        return false;
    }
    // The range is checked in hundredths, so 180.01 is refused while 180 passes.
    if (hundredths < -kMostHundredths || hundredths > kMostHundredths) {
        why = "the angle must lie between -180 and 180";
        return false;
    }
    // The values are the angle in hundredths, then 1 with expand and 0 without.
    values = {hundredths, expand ? 1 : 0};
    return true;
}

bool tmStraighten::SetParameters(tmCommandBase& record, const std::vector<int>& values, int width,
                                 int height, std::string& why) const {
    // The cast fails for a record of another add-on, and values are range-checked here as well as
    // in ParseArguments, since the dialog calls this directly.
    auto* turn = dynamic_cast<tmStraightenCmd*>(&record);
    if (!turn || values.size() != 2 || values[0] < -kMostHundredths ||
        values[0] > kMostHundredths) {
        why = "a turn needs an angle between -180 and 180";
        return false;
    }
    turn->m_Hundredths = values[0];
    turn->m_Expand = values[1] != 0;
    // The size check needs the picture's size. It is skipped when a side is 0 (unknown) or the
    // angle is 0, where the result keeps the picture's size. The record's fields are already
    // written when a too-large result returns false.
    if (width > 0 && height > 0 && values[0] != 0) {
        const kernels::RotationPlan plan = PlanOf(*turn, width, height);
        if (!SizeAllowed(plan.width, plan.height)) {
            why = "the turned picture is larger than this computer's memory allows";
            return false;
        }
    }
    return true;
}

short tmStraighten::Apply(tmImage* image, tmCommandBase* record) {
    const auto* turn = dynamic_cast<const tmStraightenCmd*>(record);
    // A missing record, an image without pixels or a zero angle leaves the image untouched and
    // still returns 0.
    if (!turn || !image || !HasPixels(*image) || turn->m_Hundredths == 0)
        return 0;
    const kernels::RotationPlan plan = PlanOf(*turn, image->GetWidth(), image->GetHeight());
    // Checked again because Apply may meet a size that SetParameters never checked, for example
    // when it was given 0 for width. Too large a result leaves the image as it is.
    if (!SizeAllowed(plan.width, plan.height))
        return 0;
    const kernels::ConstImageBuffer src = ReadBuffer(*image);
    // The result gets an alpha channel only when the source has one, and dst's alpha pointer is
    // null otherwise.
    tmImage turned = NewImage(plan.width, plan.height, src.alpha != nullptr);
    if (!turned.IsOk())
        return 0; // out of memory: no change rather than a half-made one
    const kernels::ImageBuffer dst{turned.GetData(), src.alpha ? turned.GetAlpha() : nullptr,
                                   plan.width, plan.height};
    if (!kernels::Rotate(src, plan, kCorners, dst))
        return 0;
    // The properties are copied before the assignment, so the image is replaced only after the
    // rotation has fully succeeded.
    CopyImageProperties(*image, turned);
    *image = turned;
    return 0;
}

// The size the preview picks its columns and rows from: empty for a wrong record or an empty
// input, the input's own size at 0 degrees, otherwise the planned result.
wxSize tmStraighten::PickedResultSize(const tmCommandBase* record, const wxSize& size) const {
    const auto* turn = dynamic_cast<const tmStraightenCmd*>(record);
    if (!turn || size.x <= 0 || size.y <= 0)
        return wxSize();
    if (turn->m_Hundredths == 0)
        return size;
    const kernels::RotationPlan plan = PlanOf(*turn, size.x, size.y);
    return wxSize(plan.width, plan.height);
}

bool tmStraighten::ApplyPicked(const tmImage& source, const tmCommandBase* record,
                               const std::vector<int>& columns, const std::vector<int>& rows,
                               tmImage& out) const {
    const auto* turn = dynamic_cast<const tmStraightenCmd*>(record);
    if (!turn || !HasPixels(source) || columns.empty() || rows.empty())
        return false;
    const kernels::RotationPlan plan = PlanOf(*turn, source.GetWidth(), source.GetHeight());
    const kernels::ConstImageBuffer src = ReadBuffer(source);
    // Only as large as what was picked: one pixel for each column and each row, not the whole
    // turned picture.
    out = NewImage(int(columns.size()), int(rows.size()), src.alpha != nullptr);
    if (!out.IsOk())
        return false;
    const kernels::ImageBuffer dst{out.GetData(), src.alpha ? out.GetAlpha() : nullptr,
                                   int(columns.size()), int(rows.size())};
    if (!kernels::RotatePicked(src, plan, columns.data(), int(columns.size()), rows.data(),
                               int(rows.size()), kCorners, dst))
        return false;
    CopyImageProperties(source, out);
    // The grid is drawn only here, after rotating, and only when the record asks for it; Apply
    // never draws it, so it never reaches the result.
    if (turn->m_Grid)
        DrawGrid(out, columns, rows, wxSize(plan.width, plan.height));
    return true;
}

short tmStraighten::Execute(tmImageHandler* images) {
    RunEffectDialog<tmStraightenDialog>(this, images, "Rotate/Straighten");
    return 0;
}
