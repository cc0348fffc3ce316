/*
 * Turns a byte count into two texts: the exact digits in groups of three, and a rounded size in
 * powers-of-1000 units with one decimal. Rounding uses integer division only, and a result that
 * rounds up to 1000 moves to the next unit.
 */
#include "kernels/text/ByteSizes.h"

namespace kernels {

// A separator goes before each digit whose remaining count is a multiple of three: 1234567 becomes
// 1,234,567.
std::string GroupThousands(std::uint64_t value, const std::string& separator) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

std::string HumanByteSize(std::uint64_t bytes) {
    if (bytes < 1000)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    constexpr size_t kCount = sizeof kUnits / sizeof kUnits[0];
    // Tenths of the unit, rounded to nearest in whole numbers (no locale, no floating point).
    const auto tenthsOf = [bytes](std::uint64_t unit) {
        // Rounds half up: bytes 1550 with unit 1000 gives tenth 100, 15 plus 1 for the remainder
        // 50, so 16, or "1.6 kB".
        const std::uint64_t tenth = unit / 10;
        return bytes / tenth + ((bytes % tenth) * 2 >= tenth ? 1 : 0);
    };
    std::uint64_t unit = 1000;
    size_t index = 0;
    // Picks the largest unit whose quotient is below 1000, stopping at EB.
    while (index + 1 < kCount && bytes / unit >= 1000) {
        unit *= 1000;
        ++index;
    }
    std::uint64_t tenths = tenthsOf(unit);
    // Rounding may carry 999.95 up to 1000.0: the next unit says 1 instead.
    if (tenths >= 10000 && index + 1 < kCount) {
        unit *= 1000;
        ++index;
        tenths = tenthsOf(unit);
    }
    std::string text = std::to_string(tenths / 10);
    // A zero tenth is dropped, so 1.0 prints as "1".
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text + " " + kUnits[index];
}

} // namespace kernels
