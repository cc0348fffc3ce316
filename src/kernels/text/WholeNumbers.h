#pragma once
// Whole numbers as the batch command and its operations read them: plain decimal digits with an
// optional minus sign, nothing around them, whatever the program's locale.
#include <string>
#include <vector>

namespace kernels {

// False for empty text, anything beyond the number, or a value outside int.
bool ParseWholeNumber(const std::string& text, int& value);

// Splits "a,b,c" at commas, keeping empty parts so that "1,,2" reads as malformed.
std::vector<std::string> SplitAtCommas(const std::string& text);

// Exactly `count` comma-separated whole numbers.
bool ParseNumberList(const std::string& text, size_t count, std::vector<int>& values);

} // namespace kernels
