// Angles read and written with a point, whatever the locale says.
#include "kernels/text/DecimalAngle.h"

#include <clocale>
#include <gtest/gtest.h>

using namespace kernels;

// Only an optional minus, digits, and at most two decimals after a point are read; 21474836.47 is
// INT_MAX hundredths, so one more hundredth no longer fits an int and is refused.
TEST(DecimalAngle, ReadsAPointAndRefusesEverythingElse) {
    struct Case {
        const char* text;
        bool reads;
        int hundredths;
    } cases[] = {
        {"0", true, 0},
        {"12.5", true, 1250},
        {"-12.25", true, -1225},
        {"-0.05", true, -5},
        {"180", true, 18000},
        {"-180.0", true, -18000},
        {"7.50", true, 750},
        {"12,5", false, 0},
        {"12.", false, 0},
        {".5", false, 0},
        {"1.234", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"+5", false, 0},
        {"--5", false, 0},
        {"1e2", false, 0},
        {"99999999999", false, 0},
        {"21474836.47", true, 2147483647},
        {"21474836.48", false, 0},
    };
    for (const Case& c : cases) {
        // Seeded with a value no case expects, so a success that leaves value unwritten still
        // fails; after a refusal the value is not checked.
        int value = 12345;
        EXPECT_EQ(ParseHundredths(c.text, value), c.reads) << c.text;
        if (c.reads) {
            EXPECT_EQ(value, c.hundredths) << c.text;
        }
    }
}

TEST(DecimalAngle, WritesAPointEvenWhereTheLocaleUsesAComma) {
    // Passing nullptr only queries the locale; the name is copied because the next setlocale call
    // may overwrite the returned string.
    const char* const before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = before ? before : "C";
    // Not every machine has the Indonesian locale; where it is missing this still checks "C".
    std::setlocale(LC_NUMERIC, "id_ID.UTF-8");
    // The last case is INT_MIN, written as -2147483647 - 1 because 2147483648 alone does not fit
    // an int; it writes -21474836.48, and that text reads back.
    struct Case {
        int hundredths;
        const char* text;
    } cases[] = {
        {0, "0"},       {1250, "12.5"}, {-1225, "-12.25"}, {-5, "-0.05"},
        {18000, "180"}, {-10, "-0.1"},  {4505, "45.05"},   {-2147483647 - 1, "-21474836.48"}};
    for (const Case& c : cases) {
        EXPECT_EQ(HundredthsText(c.hundredths), c.text);
        int back = 0;
        EXPECT_TRUE(ParseHundredths(HundredthsText(c.hundredths), back));
        EXPECT_EQ(back, c.hundredths);
    }
    // Restores the saved locale so later tests run under it.
    std::setlocale(LC_NUMERIC, saved.c_str());
}
