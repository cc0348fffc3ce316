// The words of the command line that name operations: what each means, and which are refused.
#include "batch/BatchOperations.h"

#include <gtest/gtest.h>

using batch::OpKind;
using batch::ResizeForm;

TEST(BatchOperationsTest, ParsesEveryFormWithItsValues) {
    struct Row {
        const char* text;
        OpKind kind;
        std::vector<int> values;
        ResizeForm resize;
    } rows[] = {
        {"negative", OpKind::Negative, {}, ResizeForm::Both},
        {"tint-blue", OpKind::TintBlue, {}, ResizeForm::Both},
        {"rotate-ccw", OpKind::RotateCCW, {}, ResizeForm::Both},
        {"blur=0", OpKind::Blur, {0}, ResizeForm::Both},
        {"blur=255", OpKind::Blur, {255}, ResizeForm::Both},
        {"brightness-contrast=-100,100", OpKind::BrightnessContrast, {-100, 100}, ResizeForm::Both},
        {"white-balance=-7", OpKind::WhiteBalance, {-7}, ResizeForm::Both},
        {"threshold=255", OpKind::Threshold, {255}, ResizeForm::Both},
        {"resize=1600x1200", OpKind::Resize, {1600, 1200}, ResizeForm::Both},
        {"resize=1600", OpKind::Resize, {1600, 0}, ResizeForm::WidthOnly},
        {"resize=x900", OpKind::Resize, {0, 900}, ResizeForm::HeightOnly},
        {"resize=50%", OpKind::Resize, {50}, ResizeForm::Percent},
        // A typed side over 20000 is taken as 20000, as the dialog does.
        {"resize=30000x5", OpKind::Resize, {20000, 5}, ResizeForm::Both},
        {"resize=x25000", OpKind::Resize, {0, 20000}, ResizeForm::HeightOnly},
        {"crop=0,5,10,20", OpKind::Crop, {0, 5, 10, 20}, ResizeForm::Both},
    };
    for (const Row& row : rows) {
        batch::Operation op;
        std::string error;
        ASSERT_TRUE(batch::ParseOperation(row.text, op, error)) << row.text << ": " << error;
        EXPECT_EQ(op.kind, row.kind) << row.text;
        EXPECT_EQ(op.values, row.values) << row.text;
        if (row.kind == OpKind::Resize) {
            EXPECT_EQ(op.resize, row.resize) << row.text;
        }
        EXPECT_EQ(op.text, row.text);
    }
}

TEST(BatchOperationsTest, RefusesUnknownMalformedAndOutOfRange) {
    struct Row {
        const char* text;
        const char* reason;
    } rows[] = {
        {"sharpen", "unknown operation 'sharpen'"},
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
        EXPECT_FALSE(batch::ParseOperation(row.text, op, error)) << row.text;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.text << ": " << error;
    }
}

TEST(BatchOperationsTest, HelpListsEveryOperation) {
    const std::string help = batch::OperationsHelp();
    for (const char* name :
         {"negative", "mirror-h", "mirror-v", "rotate-cw", "rotate-ccw", "blur-h", "blur-v",
          "tint-red", "tint-green", "tint-blue", "blur=R", "brightness-contrast=B,C",
          "white-balance=T", "threshold=L", "resize=WxH|W|xH|P%", "crop=X,Y,W,H"}) {
        EXPECT_NE(help.find(std::string("  ") + name + " "), std::string::npos) << name;
        batch::Operation op;
        std::string error;
        const std::string word = std::string(name).substr(0, std::string(name).find('='));
        // Every listed name is one the parser knows.
        batch::ParseOperation(word, op, error);
        EXPECT_EQ(error.find("unknown operation"), std::string::npos) << word;
    }
}
