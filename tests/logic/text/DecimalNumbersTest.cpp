// Decimals written and read with a point, as whole numbers of their last decimal, whatever the
// locale says.
#include "kernels/text/DecimalNumbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <string>

using kernels::FormatDecimal;
using kernels::ParseDecimal;

namespace {

// Switches the C library to a decimal-comma locale for the test's length, when the machine has
// one; printf and strtod would then write and read "1,50".
class CommaLocale {
public:
    CommaLocale() {
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_Old = old ? old : "C";
        std::setlocale(LC_ALL, "id_ID.UTF-8");
    }
    ~CommaLocale() { std::setlocale(LC_ALL, m_Old.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    std::string m_Old;
};

} // namespace

TEST(DecimalNumbersTest, FormatsWithAPointAndEveryDecimal) {
    CommaLocale comma;
    struct Row {
        int scaled, decimals;
        const char* text;
    } rows[] = {
        {100, 2, "1.00"},
        {10, 2, "0.10"},
        {1000, 2, "10.00"},
        {5, 2, "0.05"},
        {-5, 1, "-0.5"},
        {-125, 2, "-1.25"},
        {0, 1, "0.0"},
        {201, 1, "20.1"},
        {7, 0, "7"},
        {-7, 0, "-7"},
        {INT_MIN, 0, "-2147483648"},
        {INT_MIN, 2, "-21474836.48"},
        {INT_MAX, 3, "2147483.647"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FormatDecimal(row.scaled, row.decimals), row.text) << row.scaled;
}

TEST(DecimalNumbersTest, ReadsAPointNeverACommaAndOnlyTheDeclaredDecimals) {
    CommaLocale comma;
    struct Row {
        const char* text;
        int decimals;
        bool reads;
        int scaled;
    } rows[] = {
        {"1.00", 2, true, 100},
        {"1", 2, true, 100},
        {"1.5", 2, true, 150},
        {"2.", 2, true, 200},
        {".5", 1, true, 5},
        {"0.10", 2, true, 10},
        {"-0.5", 1, true, -5},
        {"10.000", 2, true, 1000}, // extra zeros say nothing more
        {"1.234", 2, false, 0},    // a decimal the parameter cannot hold
        {"1,5", 2, false, 0},      // a comma separates arguments
        {"", 2, false, 0},
        {".", 2, false, 0},
        {"-", 2, false, 0},
        {"+1.5", 2, false, 0},
        {"1.5e1", 2, false, 0},
        {" 1.5", 2, false, 0},
        {"1.-5", 2, false, 0},
        {"1..5", 2, false, 0},
        {"21474836.47", 2, true, INT_MAX},
        {"21474836.48", 2, false, 0},
        {"-21474836.48", 2, true, INT_MIN},
        {"99999999999999999999", 1, false, 0},
        // Whole numbers read exactly as before: no point at all.
        {"42", 0, true, 42},
        {"-3", 0, true, -3},
        {"4.0", 0, false, 0},
    };
    for (const Row& row : rows) {
        int scaled = -12345;
        EXPECT_EQ(ParseDecimal(row.text, row.decimals, scaled), row.reads) << row.text;
        if (row.reads) {
            EXPECT_EQ(scaled, row.scaled) << row.text;
        }
    }
}

TEST(DecimalNumbersTest, EveryFormattedValueReadsBack) {
    for (int decimals = 0; decimals <= 3; ++decimals)
        for (int scaled = -2100; scaled <= 2100; ++scaled) {
            int back = 0;
            ASSERT_TRUE(ParseDecimal(FormatDecimal(scaled, decimals), decimals, back));
            ASSERT_EQ(back, scaled) << decimals;
        }
}
