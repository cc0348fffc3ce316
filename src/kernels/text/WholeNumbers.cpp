/*
 * Reads whole numbers and comma-separated lists of them, with no locale and nothing around them.
 * std::from_chars does the parsing, and a number only counts when it uses the whole text.
 */
#include "kernels/text/WholeNumbers.h"

#include <charconv>

namespace kernels {

bool ParseWholeNumber(const std::string& text, int& value) {
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading minus but not a plus or spaces, and reports values outside int
    // as an error.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        // When no comma is found, comma - start wraps to a huge count, so substr takes the rest;
        // "" yields one empty part.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

bool ParseNumberList(const std::string& text, size_t count, std::vector<int>& values) {
    const std::vector<std::string> parts = SplitAtCommas(text);
    // A wrong count leaves `values` untouched; a bad number later may leave it holding the numbers
    // read before.
    if (parts.size() != count)
        return false;
    values.clear();
    for (const std::string& part : parts) {
        int v = 0;
        if (!ParseWholeNumber(part, v))
            return false;
        values.push_back(v);
    }
    return true;
}

} // namespace kernels
