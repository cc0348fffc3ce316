/*
 * Reads and writes hundredths of a degree as text with a point. The parser accepts an optional
 * minus, a nonempty whole part and at most two decimals, and rejects anything else. The writer
 * prints the shortest form that the parser reads back as the same value.
 */
#include "kernels/text/DecimalAngle.h"

#include <charconv>
#include <climits>
#include <cstdlib>

namespace kernels {

namespace {

// False on empty input, which rejects "-", ".5" and "5.".
bool AllDigits(const char* begin, const char* end) {
    if (begin == end)
        return false;
    for (const char* c = begin; c != end; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

} // namespace

bool ParseHundredths(const std::string& text, int& hundredths) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // A minus is only accepted as the first character; "+" fails the digit check.
    const bool negative = begin != end && *begin == '-';
    if (negative)
        ++begin;
    const char* point = begin;
    while (point != end && *point != '.')
        ++point;
    if (!AllDigits(begin, point))
        return false;
    long long whole = 0;
    if (std::from_chars(begin, point, whole).ptr != point)
        return false;
    long long fraction = 0;
    if (point != end) {
        const char* digits = point + 1;
        const auto count = end - digits;
        // One or two decimals; "7.5" becomes a fraction of 50 below.
        if (count < 1 || count > 2 || !AllDigits(digits, end))
            return false;
        std::from_chars(digits, end, fraction);
        if (count == 1)
            fraction *= 10;
    }
    // whole at most 21474836 keeps whole * 100 in range; adding the fraction can still pass
    // INT_MAX, which the next check catches.
    if (whole > INT_MAX / 100)
        return false;
    long long value = whole * 100 + fraction;
    if (negative)
        value = -value;
    // Lets "-21474836.48" through as INT_MIN.
    if (value < INT_MIN || value > INT_MAX)
        return false;
    hundredths = int(value);
    return true;
}

std::string HundredthsText(int hundredths) {
    const long long value = hundredths;
    // Taken as long long, so INT_MIN has a positive magnitude.
    const long long magnitude = std::llabs(value);
    char buffer[32];
    char* at = buffer;
    if (value < 0)
        *at++ = '-';
    at = std::to_chars(at, buffer + sizeof buffer, magnitude / 100).ptr;
    const int fraction = int(magnitude % 100);
    // -5 becomes "-0.05" and 1250 becomes "12.5": a zero second decimal is dropped and a zero
    // fraction omits the point.
    if (fraction != 0) {
        *at++ = '.';
        *at++ = char('0' + fraction / 10);
        if (fraction % 10 != 0)
            *at++ = char('0' + fraction % 10);
    }
    return std::string(buffer, at);
}

} // namespace kernels
