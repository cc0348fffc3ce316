#pragma once
// Angles in hundredths of a degree, written and read with a decimal point whatever the
// program's locale (a comma only ever separates the batch's arguments).
#include <string>

namespace kernels {

// "-12.25", "7.5", "90": an optional minus sign, digits, and optionally a point followed by one
// or two digits. False for anything else (a comma, spaces, a third decimal, a bare point) or a
// value beyond int.
bool ParseHundredths(const std::string& text, int& hundredths);

// The shortest text ParseHundredths reads back as the same value: "12.5", "-0.05", "90".
std::string HundredthsText(int hundredths);

} // namespace kernels
