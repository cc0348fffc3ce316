// Colour profiles in the editor's window path: the profile of the opened file stays with the
// document and goes back into what it is saved as, with the photo's metadata beside it.
#include "GuiTestSupport.h"

#include "model/tmDocument.h"

#include "ProfiledFiles.h"
#include "TestPaths.h"

using namespace profiledfiles;

using ColourProfileDocumentTest = GuiTest;

// Each input format is crossed with each case from Cases(), and each opened document is saved once
// to each format in kFormats, so a profile is checked on every input and output pairing.
TEST_F(ColourProfileDocumentTest, TheOpenedFilesProfileIsSavedBackWithItsMetadata) {
    const std::string dir = MakeTempDir("profile-document");
    for (const Format& format : kFormats) {
        const Bytes plain = Encoded(format.type);
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(format.ext) + ", " + c.what);
            const std::string input = dir + "/in-" + c.what + "." + format.ext;
            // The input is the plain encoding of the format with c.icc attached through
            // WithMetadata; the document is then compared with c.expected rather than with c.icc
            // itself.
            WriteBytes(input, WithMetadata(plain, c.icc));
            tmDocument* doc = OpenDocument(input);
            ASSERT_NE(doc, nullptr);
            ASSERT_TRUE(doc->m_ImageHandler.m_Current.IsOk()) << "the picture opened";
            EXPECT_EQ(doc->GetColourProfile(), c.expected);
            for (const Format& to : kFormats) {
                // One output path per target extension is reused across cases, so each save
                // overwrites what the previous case wrote there.
                const std::string output = dir + "/out." + to.ext;
                ASSERT_TRUE(doc->OnSaveDocument(output));
                const Carried carried = ReadCarried(output);
                EXPECT_EQ(carried.icc, c.expected) << "saved as " << to.ext;
                // The metadata expectation comes from the input format (format.metadataRead), not
                // from the target format, whatever extension the document was just saved as.
                ExpectMetadata(carried, format.metadataRead);
            }
            // Closing after each case means the next OpenDocument starts a fresh document instead
            // of sharing state with the previous input.
            CloseAllDocuments();
        }
    }
    // This is checked only once, after all loops, so a message logged by any open or save in any
    // pairing fails the test.
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(ColourProfileDocumentTest, AnotherFileInTheSameWindowBringsItsOwnProfileOrNone) {
    const std::string dir = MakeTempDir("profile-replace");
    const Bytes adobe = testprofiles::AdobeRgb();
    WriteBytes(dir + "/a98.png", WithMetadata(Encoded(wxBITMAP_TYPE_PNG), adobe));
    WriteBytes(dir + "/plain.png", Encoded(wxBITMAP_TYPE_PNG));
    tmDocument* doc = OpenDocument(dir + "/a98.png");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetColourProfile(), adobe);
    // ReplaceWithFile loads another file into the same document; its profile must replace the
    // earlier one, and an empty profile must clear it rather than keep it.
    ASSERT_TRUE(doc->ReplaceWithFile(dir + "/plain.png"));
    EXPECT_TRUE(doc->GetColourProfile().empty());
    ASSERT_TRUE(doc->OnSaveDocument(dir + "/saved.jpg"));
    EXPECT_TRUE(ReadCarried(dir + "/saved.jpg").icc.empty()) << "not the first file's profile";
    // Reopening the profiled file in the same window brings its profile back, so the clearing
    // above does not stick to the document.
    ASSERT_TRUE(doc->ReplaceWithFile(dir + "/a98.png"));
    EXPECT_EQ(doc->GetColourProfile(), adobe);
}
