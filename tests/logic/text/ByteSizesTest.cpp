// File sizes as the information panel writes them.
#include "kernels/text/ByteSizes.h"

#include <cstdint>
#include <gtest/gtest.h>

using kernels::GroupThousands;
using kernels::HumanByteSize;

// Rows cover the step from 999 to 1000, inner groups of zeros that keep all three digits
// (100_000), and the twenty digits of UINT64_MAX.
TEST(ByteSizesTest, GroupsEveryThreeDigitsFromTheRight) {
    const struct {
        std::uint64_t value;
        const char* grouped;
    } rows[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1_000"},
        {12345678, "12_345_678"},
        {100000, "100_000"},
        {UINT64_MAX, "18_446_744_073_709_551_615"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GroupThousands(row.value, "_"), row.grouped) << row.value;
    // The separator is a string, here the three-byte UTF-8 narrow no-break space, and it is
    // inserted whole between groups.
    EXPECT_EQ(GroupThousands(1234567, "\u202F"), "1\u202F234\u202F567");
}

// Units step by 1000 and keep one decimal, dropped when it is zero: 1049 bytes is 1.049 kB, shown
// as 1 kB, while 999950 rounds to 1000.0 kB and is shown as 1 MB.
TEST(ByteSizesTest, RoundsToTenthsOfTheLargestUnitBelowAThousand) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } rows[] = {
        {0, "0 bytes"},        {1, "1 byte"},          {999, "999 bytes"},
        {1000, "1 kB"},        {1049, "1 kB"},         {1050, "1.1 kB"},
        {999949, "999.9 kB"},  {999950, "1 MB"}, // rounding carries into the next unit
        {12345678, "12.3 MB"}, {2100000000, "2.1 GB"}, {UINT64_MAX, "18.4 EB"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HumanByteSize(row.bytes), row.text) << row.bytes;
}
