/*
 * Converts between whole numbers of a fixed last decimal and their text with a point.
 * FormatDecimal splits the value by a power of ten and pads the fraction with zeros. ParseDecimal
 * validates the parts, trims or pads the fraction to the wanted count, and builds the value from
 * the joined digits with a range check on each step.
 */
#include "kernels/text/DecimalNumbers.h"

#include "kernels/text/WholeNumbers.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace kernels {

namespace {

bool AllDigits(const std::string& text) {
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::string FormatDecimal(int scaled, int decimals) {
    if (decimals <= 0)
        return std::to_string(scaled);
    int64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    const int64_t magnitude = std::llabs(int64_t(scaled));
    std::string fraction = std::to_string(magnitude % unit);
    // Leading zeros restore the fraction's width: 105 with two decimals gives "5", padded to "05",
    // so "1.05".
    fraction.insert(0, size_t(decimals) - fraction.size(), '0');
    return (scaled < 0 ? "-" : "") + std::to_string(magnitude / unit) + "." + fraction;
}

bool ParseDecimal(const std::string& text, int decimals, int& scaled) {
    if (decimals <= 0)
        return ParseWholeNumber(text, scaled);
    // Only a leading minus counts; any other sign fails the digit check.
    const bool negative = !text.empty() && text.front() == '-';
    const std::string body = negative ? text.substr(1) : text;
    const auto point = body.find('.');
    const std::string whole = body.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : body.substr(point + 1);
    // AllDigits passes empty text, so "2." and ".5" pass, while "." and "-" fail here.
    if ((whole.empty() && fraction.empty()) || !AllDigits(whole) || !AllDigits(fraction))
        return false;
    // "2.500" with two decimals trims to "50"; "2.501" fails.
    while (fraction.size() > size_t(decimals)) {
        if (fraction.back() != '0')
            return false;
        fraction.pop_back();
    }
    // ".5" pads to "50", so the digits "" + "50" read as 50.
    fraction.resize(size_t(decimals), '0');
    int64_t value = 0;
    for (const char c : whole + fraction) {
        value = value * 10 + (c - '0');
        // The bound INT_MAX + 1 admits INT_MIN's magnitude and stops long digit runs before int64
        // overflows.
        if (value > int64_t(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return false;
    scaled = int(value);
    return true;
}

} // namespace kernels
