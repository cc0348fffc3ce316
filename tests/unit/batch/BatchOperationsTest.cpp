// The words of the command line that name operations: what each means, and which are refused.
#include "batch/BatchOperations.h"

#include "addons/adjust/Resize.h"
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"

#include <gtest/gtest.h>

namespace {

// The editor's add-ons, which the batch finds its operations among.
const cAddOnHandler& Registry() {
    // The registry is built on the first call only and is never deleted, so it lasts until the
    // process ends and every test in this file parses against the same add-on objects. A
    // function-local static also makes that first build run once even if tests call it from
    // several threads.
    static cAddOnHandler* registry = [] {
        auto* r = new cAddOnHandler;
        RegisterAddOns(*r);
        return r;
    }();
    return *registry;
}

// Passes the shared registry so each table row only has to supply the text. On success
// ParseOperation fills op; on failure it fills error, which the tests match against a reason.
bool Parse(const std::string& text, batch::Operation& op, std::string& error) {
    return batch::ParseOperation(Registry(), text, op, error);
}

// A resize's values carry its form first.
std::vector<int> Sized(tmResize::ResizeForm form, std::vector<int> values) {
    // The form goes in front as its integer value. For example, Sized(R::Both, {1600, 1200}) gives
    // {Both, 1600, 1200}, and Sized(R::Percent, {50}) gives {Percent, 50}.
    values.insert(values.begin(), form);
    return values;
}

} // namespace

// The rows show how typed decimals become whole numbers. Levels' third value counts hundredths
// (1.00 → 100, 10 → 1000, 0.1 → 10), and sharpen's second counts tenths (0.1 → 1, 20.0 → 200). A
// width-only resize gets 0 for its height, a height-only resize gets 0 for its width, and a
// percent resize carries one value.
TEST(BatchOperationsTest, ParsesEveryFormWithItsValues) {
    using R = tmResize;
    struct Row {
        const char* text;
        const char* id;
        std::vector<int> values;
    } rows[] = {
        {"negative", "negative", {}},
        {"tint-blue", "tint-blue", {}},
        {"rotate-ccw", "rotate-ccw", {}},
        {"blur=0", "blur", {0}},
        {"blur=255", "blur", {255}},
        {"brightness-contrast=-100,100", "brightness-contrast", {-100, 100}},
        {"white-balance=-7", "white-balance", {-7}},
        {"threshold=255", "threshold", {255}},
        {"resize=1600x1200", "resize", Sized(R::Both, {1600, 1200})},
        {"resize=1600", "resize", Sized(R::WidthOnly, {1600, 0})},
        {"resize=x900", "resize", Sized(R::HeightOnly, {0, 900})},
        {"resize=50%", "resize", Sized(R::Percent, {50})},
        // A typed side over 20000 is taken as 20000, as the dialog does.
        {"resize=30000x5", "resize", Sized(R::Both, {20000, 5})},
        {"resize=x25000", "resize", Sized(R::HeightOnly, {0, 20000})},
        {"crop=0,5,10,20", "crop", {0, 5, 10, 20}},
        {"levels=0,255,1.00", "levels", {0, 255, 100}},
        {"levels=254,255,10", "levels", {254, 255, 1000}},
        {"levels=12,200,0.1", "levels", {12, 200, 10}},
        {"sharpen=0,0.1,255", "sharpen", {0, 1, 255}},
        {"sharpen=500,20.0,0", "sharpen", {500, 200, 0}},
    };
    // ASSERT inside the loop ends the whole test at the first row that fails to parse, since its
    // later checks would read an empty op.
    for (const Row& row : rows) {
        batch::Operation op;
        std::string error;
        ASSERT_TRUE(Parse(row.text, op, error)) << row.text << ": " << error;
        ASSERT_NE(op.addOn, nullptr) << row.text;
        EXPECT_EQ(op.addOn->Declaration().id, row.id) << row.text;
        // The op must point at the very add-on object held by the registry, not merely one with
        // the same id.
        EXPECT_EQ(op.addOn, Registry().FindById(row.id)) << row.text;
        EXPECT_EQ(op.values, row.values) << row.text;
        // op.text keeps the argument exactly as it was typed, values included.
        EXPECT_EQ(op.text, row.text);
    }
}

// Each reason is matched as a substring, so a row pins only the key phrase. The rows show that
// names are case-sensitive ("Negative"), that a plus sign is malformed, and that more decimals
// than declared is malformed ("1.005", "1.25"). A number too long for an int is reported as
// malformed rather than out of range ("threshold=99999999999").
TEST(BatchOperationsTest, RefusesUnknownMalformedAndOutOfRange) {
    struct Row {
        const char* text;
        const char* reason;
    } rows[] = {
        {"emboss", "unknown operation 'emboss'"},
        {"levels=0,255,0.09", "between 0.10 and 10.00"},
        {"levels=0,255,1,5", "expected levels=B,W,G"},
        {"levels=0,255,1.005", "expected levels=B,W,G"},
        {"levels=100,100,1", "input white W must lie above the input black B"},
        {"levels=255,255,1", "between 0 and 254"},
        {"sharpen=100,0.0,0", "between 0.1 and 20.0"},
        {"sharpen=501,1,0", "between 0 and 500"},
        {"sharpen=100,1.25,0", "expected sharpen=A,R,T"},
        {"Negative", "unknown operation"},
        {"negative=1", "takes no arguments"},
        {"blur", "expected blur=R"},
        {"blur=", "expected blur=R"},
        {"blur=2.5", "expected blur=R"},
        {"blur=-1", "between 0 and 255"},
        {"blur=256", "between 0 and 255"},
        {"blur=1,2", "expected blur=R"},
        {"brightness-contrast=10", "expected brightness-contrast=B,C"},
        {"brightness-contrast=10,", "expected brightness-contrast=B,C"},
        {"brightness-contrast=0,101", "between -100 and 100"},
        {"white-balance=-101", "between -100 and 100"},
        {"white-balance=+5", "expected white-balance=T"},
        {"threshold=abc", "expected threshold=L"},
        {"threshold=99999999999", "expected threshold=L"},
        {"resize=0x10", "at least 1 pixel"},
        {"resize=x0", "at least 1 pixel"},
        {"resize=10x", "expected resize="},
        {"resize=axb", "expected resize="},
        {"resize=0%", "between 1 and 1000"},
        {"resize=1001%", "between 1 and 1000"},
        {"resize=%", "expected resize="},
        {"crop=1,2,3", "expected crop=X,Y,W,H"},
        {"crop=-1,0,2,2", "must not be negative"},
        {"crop=0,0,0,2", "at least 1"},
    };
    for (const Row& row : rows) {
        batch::Operation op;
        std::string error;
        // EXPECT rather than ASSERT, so every row that wrongly parses is reported in one run.
        EXPECT_FALSE(Parse(row.text, op, error)) << row.text;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.text << ": " << error;
    }
}

// Each operation must appear in the help as two spaces, its usage form and a following space, e.g.
// "  blur=R ".
TEST(BatchOperationsTest, HelpListsEveryOperation) {
    const std::string help = batch::OperationsHelp(Registry());
    for (const char* name :
         {"negative", "mirror-h", "mirror-v", "rotate-cw", "rotate-ccw", "blur-h", "blur-v",
          "tint-red", "tint-green", "tint-blue", "blur=R", "brightness-contrast=B,C",
          "white-balance=T", "threshold=L", "resize=WxH|W|xH|P%", "crop=X,Y,W,H"}) {
        EXPECT_NE(help.find(std::string("  ") + name + " "), std::string::npos) << name;
        batch::Operation op;
        std::string error;
        // Keeps the text before '=': "blur=R" → "blur", "resize=WxH|W|xH|P%" → "resize"; names
        // without '=' stay whole.
        const std::string word = std::string(name).substr(0, std::string(name).find('='));
        // Every listed name is one the parser knows.
        Parse(word, op, error);
        // The parse result is ignored because a bare word such as "blur" is refused for lacking
        // its value; only an "unknown operation" error would mean the help lists a name the parser
        // lacks.
        EXPECT_EQ(error.find("unknown operation"), std::string::npos) << word;
    }
}
