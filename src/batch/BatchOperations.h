#pragma once
// The operations a batch run names on its command line. Each is one of the editor's add-ons with
// the parameters its dialog would give it; parsing checks the text and the dialog's ranges only,
// what depends on the picture (the other side of a resize, the blur limit, whether a crop fits)
// is decided per file when the operation's turn comes.
#include <string>
#include <vector>

namespace batch {

enum class OpKind {
    Negative,
    MirrorH,
    MirrorV,
    RotateCW,
    RotateCCW,
    BlurH,
    BlurV,
    TintRed,
    TintGreen,
    TintBlue,
    Blur,
    BrightnessContrast,
    WhiteBalance,
    Threshold,
    Resize,
    Crop
};

// How a resize names the new size: both sides, one side (the other follows the picture's
// ratio), or a percentage of both.
enum class ResizeForm { Both, WidthOnly, HeightOnly, Percent };

struct Operation {
    OpKind kind = OpKind::Negative;
    std::string text; // as typed, for messages
    // Parameters in the order they are typed: blur radius; brightness, contrast; temperature;
    // limit; width, height (0 when left to the ratio) or the percentage; x, y, width, height.
    std::vector<int> values;
    ResizeForm resize = ResizeForm::Both;
};

// The largest side a resize may name, as in the resize dialog; larger sides are taken as this.
inline constexpr int kMaxTypedSide = 20000;
// Percentages a resize may name.
inline constexpr int kMaxResizePercent = 1000;

// Parses one OP[=ARGS] word. False with a one-line reason for an unknown name, a missing or
// unexpected argument, or a value outside the dialog's range.
bool ParseOperation(const std::string& text, Operation& op, std::string& error);

// One line per operation with its arguments and what it does, for --help.
std::string OperationsHelp();

} // namespace batch
