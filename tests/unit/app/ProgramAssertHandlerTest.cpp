// The program's answer to a toolkit assertion: one line on standard error naming the check, and
// the program carries on (no box, no abort).
#include "app/ProgramAssertHandler.h"

#include <gtest/gtest.h>
#include <wx/debug.h>

#include <string>

TEST(ProgramAssertHandlerTest, AnAssertionIsOneLineOnStandardError) {
    const wxAssertHandler_t previous = wxSetAssertHandler(nullptr);
    InstallProgramAssertHandler();
    ::testing::internal::CaptureStderr();
    wxFAIL_MSG("invalid image");
    const std::string text = ::testing::internal::GetCapturedStderr();
    wxSetAssertHandler(previous);

    EXPECT_EQ(text.find("tavrin-mirova: toolkit check"), 0u) << text;
    EXPECT_NE(text.find("invalid image"), std::string::npos) << text;
    EXPECT_NE(text.find("ProgramAssertHandlerTest.cpp"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "exactly one line: " << text;
}
