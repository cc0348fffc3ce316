// XPM: a C array of strings whose values line agrees with the lines that follow it.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <algorithm>
#include <string>
#include <vector>

namespace loadguard::formats {

namespace {

// Longest pixel code accepted; real files use 1 to 4 characters per pixel.
constexpr std::uint64_t kMaxXpmCharsPerPixel = 31;
// More colours than 24 bits can tell apart cannot be meant.
constexpr std::uint64_t kMaxXpmColours = std::uint64_t(1) << 24;

// Plain text; after the '{' only strings, commas, comments and white space, then "}".
// `lengths` gets the length of every string of the array, in order.
Problem XpmShapeProblem(const Fields& f, std::vector<std::uint64_t>& lengths) {
    enum class State { Declaration, BeforeItem, InString, AfterItem, InComment, Done };
    const Problem outside = std::string("it holds text outside the strings of its array");
    State state = State::Declaration, afterComment = State::Declaration;
    bool slash = false, star = false;
    std::uint8_t block[4096];
    for (std::uint64_t at = 0;; at += sizeof block) {
        const std::size_t n = f.Read(at, block, sizeof block);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t c = block[i];
            if (!IsHeaderText(c))
                return std::string("it is not plain text");
            const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            switch (state) {
            case State::Declaration:
                if (c == '{')
                    state = State::BeforeItem;
                break;
            case State::BeforeItem:
            case State::AfterItem:
                if (slash) {
                    if (c != '*')
                        return outside;
                    slash = star = false;
                    afterComment = state;
                    state = State::InComment;
                } else if (c == '/') {
                    slash = true;
                } else if (space) {
                } else if (c == '"' && state == State::BeforeItem) {
                    state = State::InString;
                    lengths.push_back(0);
                } else if (c == ',' && state == State::AfterItem) {
                    state = State::BeforeItem;
                } else if (c == '}') {
                    state = State::Done;
                } else {
                    return outside;
                }
                break;
            case State::InString:
                if (c == '"')
                    state = State::AfterItem;
                else if (c == '\n')
                    return std::string("a string of its array runs past the end of a line");
                else
                    ++lengths.back();
                break;
            case State::InComment:
                if (star && c == '/')
                    state = afterComment;
                star = c == '*';
                break;
            case State::Done:
                break;
            }
        }
        if (n < sizeof block)
            break;
    }
    if (state != State::Done)
        return std::string("its array of strings does not end");
    return std::nullopt;
}

} // namespace

Problem CheckXpm(const Fields& f, std::uint64_t limit) {
    // An XPM file is a C array of strings, and only that shape is read (by the program's own
    // reader: the toolkit's copies overlapping memory on ordinary rows and is never called).
    std::vector<std::uint64_t> lengths;
    if (Problem p = XpmShapeProblem(f, lengths))
        return p;
    // The values line is the first quoted string.
    std::uint64_t at = 9;
    std::uint32_t c = 0;
    while (at < kPrefixBytes && f.U8(at, c) && c != '"')
        ++at;
    if (c != '"')
        return std::string("it has no values line");
    ++at;
    std::int64_t values[4];
    const char* names[4] = {"width", "height", "number of colours", "characters per pixel"};
    for (int i = 0; i < 4; ++i) {
        while (f.U8(at, c) && (c == ' ' || c == '\t'))
            ++at;
        if (c == '-')
            return std::string("its values give a negative ") + names[i];
        if (c < '0' || c > '9')
            return std::string("its values line has no ") + names[i];
        std::uint64_t v = 0;
        while (f.U8(at, c) && c >= '0' && c <= '9') {
            v = std::min<std::uint64_t>(v * 10 + (c - '0'), std::uint64_t(1) << 40);
            ++at;
        }
        if (c != ' ' && c != '\t' && c != '"')
            return std::string("its values line's ") + names[i] + " is not a number";
        values[i] = std::int64_t(v);
    }
    if (Problem p = SizeProblem(values[0], values[1], limit))
        return p;
    if (values[2] < 1 || std::uint64_t(values[2]) > kMaxXpmColours)
        return "its number of colours " + std::to_string(values[2]) + " is outside 1 to " +
               std::to_string(kMaxXpmColours);
    if (values[3] < 1 || std::uint64_t(values[3]) > kMaxXpmCharsPerPixel)
        return "its " + std::to_string(values[3]) + " characters per pixel are outside 1 to " +
               std::to_string(kMaxXpmCharsPerPixel);
    // A pixel code's worth of characters is taken from every colour line and a row's
    // worth from every pixel line: each must be that long.
    const std::uint64_t colours = std::uint64_t(values[2]), rows = std::uint64_t(values[1]);
    if (lengths.size() != 1 + colours + rows)
        return "it has " + std::to_string(lengths.size()) + " lines where its values promise " +
               std::to_string(1 + colours + rows);
    const std::uint64_t code = std::uint64_t(values[3]);
    const std::uint64_t row = std::uint64_t(values[0]) * code;
    for (std::uint64_t i = 1; i <= colours; ++i)
        if (lengths[i] < code)
            return "its colour line " + std::to_string(i) + " is shorter than a pixel code";
    for (std::uint64_t i = 1 + colours; i < 1 + colours + rows; ++i)
        if (lengths[i] < row)
            return "its pixel line " + std::to_string(i - colours) + " is shorter than a row";
    return std::nullopt;
}

} // namespace loadguard::formats
