#include "batch/BatchOperations.h"

#include <algorithm>
#include <charconv>

namespace batch {

namespace {

enum class Args { None, One, Two, Size, Rect };

struct OpInfo {
    const char* name;
    OpKind kind;
    Args args;
    int min; // range of each single value (None, Size and Rect check their own)
    int max;
    const char* syntax;
    const char* help;
};

// Ranges are the dialogs' slider ranges.
const OpInfo kOps[] = {
    {"negative", OpKind::Negative, Args::None, 0, 0, "negative", "Image > Negative"},
    {"mirror-h", OpKind::MirrorH, Args::None, 0, 0, "mirror-h", "Image > Mirror Horizontal"},
    {"mirror-v", OpKind::MirrorV, Args::None, 0, 0, "mirror-v", "Image > Mirror Vertical"},
    {"rotate-cw", OpKind::RotateCW, Args::None, 0, 0, "rotate-cw", "Image > Rotate 90 Clock Wise"},
    {"rotate-ccw", OpKind::RotateCCW, Args::None, 0, 0, "rotate-ccw",
     "Image > Rotate 90 Counter Clock Wise"},
    {"blur-h", OpKind::BlurH, Args::None, 0, 0, "blur-h", "Effect > Blur Horizontal"},
    {"blur-v", OpKind::BlurV, Args::None, 0, 0, "blur-v", "Effect > Blur Vertical"},
    {"tint-red", OpKind::TintRed, Args::None, 0, 0, "tint-red", "Effect > Tint Red"},
    {"tint-green", OpKind::TintGreen, Args::None, 0, 0, "tint-green", "Effect > Tint Green"},
    {"tint-blue", OpKind::TintBlue, Args::None, 0, 0, "tint-blue", "Effect > Tint Blue"},
    {"blur", OpKind::Blur, Args::One, 0, 255, "blur=R",
     "Effect > Blur, radius R 0..255 (kept below the picture's width and height)"},
    {"brightness-contrast", OpKind::BrightnessContrast, Args::Two, -100, 100,
     "brightness-contrast=B,C", "Image > Brightness and Contrast, B and C -100..100"},
    {"white-balance", OpKind::WhiteBalance, Args::One, -100, 100, "white-balance=T",
     "Image > White Balance, temperature change T -100..100"},
    {"threshold", OpKind::Threshold, Args::One, 0, 255, "threshold=L",
     "Image > Thresshold, limit L 0..255"},
    {"resize", OpKind::Resize, Args::Size, 0, 0, "resize=WxH|W|xH|P%",
     "Image > Resize; a missing side follows the picture's ratio, P% scales both sides "
     "(P 1..1000); sides over 20000 are taken as 20000"},
    {"crop", OpKind::Crop, Args::Rect, 0, 0, "crop=X,Y,W,H",
     "Edit > Crop to W x H pixels from (X, Y); a file the rectangle does not fit fails"},
};

bool ParseInt(const std::string& text, int& value) {
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Splits "a,b,c" at commas, keeping empty parts so that "1,,2" fails as malformed.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

bool ParseList(const std::string& args, size_t count, std::vector<int>& values) {
    const std::vector<std::string> parts = SplitCommas(args);
    if (parts.size() != count)
        return false;
    values.clear();
    for (const std::string& part : parts) {
        int v = 0;
        if (!ParseInt(part, v))
            return false;
        values.push_back(v);
    }
    return true;
}

bool ParseSize(const std::string& args, Operation& op, std::string& why) {
    op.values.clear();
    if (!args.empty() && args.back() == '%') {
        int percent = 0;
        if (!ParseInt(args.substr(0, args.size() - 1), percent))
            return false;
        if (percent < 1 || percent > kMaxResizePercent) {
            why = "the percentage must lie between 1 and 1000";
            return false;
        }
        op.resize = ResizeForm::Percent;
        op.values = {percent};
        return true;
    }
    const auto x = args.find('x');
    int width = 0, height = 0;
    if (x == std::string::npos) {
        if (!ParseInt(args, width))
            return false;
        op.resize = ResizeForm::WidthOnly;
    } else if (x == 0) {
        if (!ParseInt(args.substr(1), height))
            return false;
        op.resize = ResizeForm::HeightOnly;
    } else {
        if (!ParseInt(args.substr(0, x), width) || !ParseInt(args.substr(x + 1), height))
            return false;
        op.resize = ResizeForm::Both;
    }
    if ((op.resize != ResizeForm::HeightOnly && width < 1) ||
        (op.resize != ResizeForm::WidthOnly && height < 1)) {
        why = "a side must be at least 1 pixel";
        return false;
    }
    // The dialog takes a typed side over the limit as the limit.
    op.values = {std::min(width, kMaxTypedSide), std::min(height, kMaxTypedSide)};
    return true;
}

bool ParseRect(const std::string& args, Operation& op, std::string& why) {
    if (!ParseList(args, 4, op.values))
        return false;
    const int x = op.values[0], y = op.values[1], w = op.values[2], h = op.values[3];
    if (x < 0 || y < 0) {
        why = "X and Y must not be negative";
        return false;
    }
    if (w < 1 || h < 1) {
        why = "W and H must be at least 1";
        return false;
    }
    return true;
}

} // namespace

bool ParseOperation(const std::string& text, Operation& op, std::string& error) {
    const auto equals = text.find('=');
    const std::string name = text.substr(0, equals);
    const OpInfo* info = nullptr;
    for (const OpInfo& row : kOps)
        if (name == row.name)
            info = &row;
    if (!info) {
        error = "unknown operation '" + name + "' (see --help; input files go after --)";
        return false;
    }
    op = Operation{};
    op.kind = info->kind;
    op.text = text;
    const bool hasArgs = equals != std::string::npos;
    const std::string args = hasArgs ? text.substr(equals + 1) : std::string();
    if (info->args == Args::None) {
        if (hasArgs) {
            error = "operation '" + name + "' takes no arguments";
            return false;
        }
        return true;
    }
    std::string why;
    bool ok = false;
    switch (info->args) {
    case Args::One:
        ok = ParseList(args, 1, op.values);
        break;
    case Args::Two:
        ok = ParseList(args, 2, op.values);
        break;
    case Args::Size:
        ok = ParseSize(args, op, why);
        break;
    case Args::Rect:
        ok = ParseRect(args, op, why);
        break;
    case Args::None:
        break;
    }
    if (ok && (info->args == Args::One || info->args == Args::Two)) {
        for (int v : op.values)
            if (v < info->min || v > info->max) {
                why = "values must lie between " + std::to_string(info->min) + " and " +
                      std::to_string(info->max);
                ok = false;
            }
    }
    if (!ok) {
        error = "'" + text + "': " +
                (why.empty() ? std::string("expected ") + info->syntax
                             : why + " (" + info->syntax + ")");
        return false;
    }
    return true;
}

std::string OperationsHelp() {
    std::string help;
    for (const OpInfo& row : kOps) {
        std::string line = "  ";
        line += row.syntax;
        line.resize(std::max<size_t>(line.size() + 2, 28), ' ');
        help += line + row.help + "\n";
    }
    return help;
}

} // namespace batch
