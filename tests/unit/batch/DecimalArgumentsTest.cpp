// A parameter declared with decimals: the batch reads it with a point and checks its range in
// whole numbers of the last decimal, and --help writes its range with the decimals.
#include "batch/BatchOperations.h"

#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An add-on with three parameters whose decimals differ: G with two, L whole, R with one.
class GammaAddOn : public cAddOnBase {
public:
    GammaAddOn() {
        Init("Gamma", "Gamma of a test.", false);
        // G's limits 10 and 1000 are in hundredths, which the help writes as 0.10..10.00. R's
        // limits 1 and 200 are in tenths, written as 0.1..20.0. "{range}" in the last string is
        // filled with G's range in the help line.
        Declare({"gamma",
                 {tmAddOnParameter::Decimal("G", "Gamma", 2, 10, 1000, 100),
                  {"L", "Limit", 0, 255, 0},
                  tmAddOnParameter::Decimal("R", "Radius", 1, 1, 200, 10)},
                 "",
                 ", G {range}"});
    }
};

const cAddOnHandler& Registry() {
    static cAddOnHandler* registry = [] {
        auto* r = new cAddOnHandler;
        // Adding it as kImage puts the operation under "Image >" in the help, as the help test
        // expects.
        r->Add(new GammaAddOn, cAddOnHandler::kImage);
        return r;
    }();
    return *registry;
}

} // namespace

// Each value is read with at most its parameter's decimals and then scaled: "1.00" for G → 100,
// "0.1" for G → 10, "20" for R → 200. More decimals than declared ("1.25" for R), or any point in
// the whole L ("3.0"), is malformed. Ranges are checked on the scaled number: 0.09 → 9, which is
// under 10.
TEST(DecimalArgumentsTest, ReadsEachParameterWithItsOwnDecimals) {
    struct Row {
        const char* text;
        std::vector<int> values; // empty: refused
        const char* reason;
    } rows[] = {
        {"gamma=1.00,0,1.0", {100, 0, 10}, ""},
        {"gamma=0.1,255,20", {10, 255, 200}, ""},
        {"gamma=10,7,0.1", {1000, 7, 1}, ""},
        {"gamma=2.5,3,1.25", {}, "expected gamma=G,L,R"},
        {"gamma=2.5,3.0,1", {}, "expected gamma=G,L,R"},
        {"gamma=2,5,3,1", {}, "expected gamma=G,L,R"},
        {"gamma=0.09,0,1", {}, "values must lie between 0.10 and 10.00"},
        {"gamma=10.01,0,1", {}, "values must lie between 0.10 and 10.00"},
        {"gamma=1,0,0.0", {}, "values must lie between 0.1 and 20.0"},
        {"gamma=1,256,1", {}, "values must lie between 0 and 255"},
    };
    for (const Row& row : rows) {
        batch::Operation op;
        std::string error;
        const bool read = batch::ParseOperation(Registry(), row.text, op, error);
        // An empty expected list marks a refusal, so a row parses exactly when it lists values.
        EXPECT_EQ(read, !row.values.empty()) << row.text << ": " << error;
        if (read) {
            EXPECT_EQ(op.values, row.values) << row.text;
        } else {
            EXPECT_NE(error.find(row.reason), std::string::npos) << row.text << ": " << error;
        }
    }
}

TEST(DecimalArgumentsTest, HelpWritesTheRangeWithItsDecimals) {
    EXPECT_NE(batch::OperationsHelp(Registry()).find("gamma=G,L,R"), std::string::npos);
    EXPECT_NE(batch::OperationsHelp(Registry()).find("Image > Gamma, G 0.10..10.00\n"),
              std::string::npos)
        << batch::OperationsHelp(Registry());
}
