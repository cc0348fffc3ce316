#pragma once
// A file's size as a person reads it: the exact count of bytes in groups of three digits, and a
// rounded size in the units file managers show (powers of 1000), with a decimal point whatever
// the program's locale.
#include <cstdint>
#include <string>

namespace kernels {

// "12" + separator + "345" + separator + "678" for 12345678; no separator below 1000.
std::string GroupThousands(std::uint64_t value, const std::string& separator);

// "999 bytes", "1 byte", "1.5 kB", "11.8 MB", "2.1 GB", "3 TB": one decimal from kB on, none
// when it is zero.
std::string HumanByteSize(std::uint64_t bytes);

} // namespace kernels
