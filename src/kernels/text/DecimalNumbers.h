#pragma once
// Numbers with a fixed count of decimals, held as whole numbers of their last decimal (1.25 with
// two decimals is 125), written and read with a point whatever the program's locale: a comma
// only ever separates a batch operation's arguments.
#include <string>

namespace kernels {

// "1.25" for 125 with two decimals, "-0.5" for -5 with one, "7" for 7 with none.
std::string FormatDecimal(int scaled, int decimals);

// Reads an optional minus sign, digits, and, when `decimals` > 0, optionally a point followed
// by digits; "2", "2.", ".5" and "2.50" all read with two decimals. More digits after the point
// than `decimals` read only when the extra ones are zeros. False for anything else, or a value
// outside int.
bool ParseDecimal(const std::string& text, int decimals, int& scaled);

} // namespace kernels
