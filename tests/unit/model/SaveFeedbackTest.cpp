// A document's save tells the installed feedback what it shows the user: the formats written on
// a worker run inside ShowWhileSaving while the document counts as saving, and every failure goes
// to ShowSaveError with its reason.
#include "model/files/tmSaveFeedback.h"
#include "model/tmDocument.h"

#include "TestDocument.h"
#include "TestPaths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RecordingFeedback : public tmSaveFeedback {
public:
    explicit RecordingFeedback(const tmDocument& doc) : m_Doc(doc) {}

    void ShowWhileSaving(const wxDocument& document, const wxString& file,
                         const std::function<void()>& save) override {
        savesShown.push_back(file);
        documentsGiven.push_back(&document);
        savingBefore = m_Doc.IsSaving();
        save();
        savingAfter = m_Doc.IsSaving();
        fileAfter = fs::exists(file.utf8_string());
    }
    void ShowSaveError(const wxDocument& document, const wxString& message,
                       const wxString& caption) override {
        errors.push_back(caption + ": " + message);
        documentsGiven.push_back(&document);
    }

    std::vector<wxString> savesShown, errors;
    std::vector<const wxDocument*> documentsGiven;
    bool savingBefore = false, savingAfter = false, fileAfter = false;

private:
    const tmDocument& m_Doc;
};

class SaveFeedbackTest : public ::testing::Test {
protected:
    void TearDown() override { SetSaveFeedback(nullptr); }
};

} // namespace

TEST_F(SaveFeedbackTest, SavesAndFailuresReachTheInstalledFeedback) {
    const fs::path dir = MakeTempDir("save-feedback");
    const struct {
        const char* name;
        bool saved;
        bool shownWhileSaving;
        const char* errorStart; // null: no error
    } cases[] = {
        {"photo.png", true, true, nullptr},
        {"photo.jpg", true, true, nullptr},
        // Quick encoders write on the calling thread, with nothing to show meanwhile.
        {"photo.bmp", true, false, nullptr},
        {"photo.xyz", false, false, "Format is not supported: "},
        {"gone/photo.png", false, true,
         "Save Error: The image could not be saved as \"photo.png\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument doc;
        ASSERT_TRUE(doc.OnNewDocument());
        RecordingFeedback feedback(doc);
        SetSaveFeedback(&feedback);
        const wxString file = (dir / c.name).string();

        EXPECT_EQ(doc.OnSaveDocument(file), c.saved);
        EXPECT_EQ(fs::exists(dir / c.name), c.saved);
        EXPECT_FALSE(doc.IsSaving());
        if (c.shownWhileSaving) {
            ASSERT_EQ(feedback.savesShown.size(), 1u);
            EXPECT_EQ(feedback.savesShown[0], file);
            EXPECT_TRUE(feedback.savingBefore);
            EXPECT_TRUE(feedback.savingAfter);
            // The feedback's `save` is the whole write, not a start of it.
            EXPECT_EQ(feedback.fileAfter, c.saved);
        } else {
            EXPECT_TRUE(feedback.savesShown.empty());
        }
        if (c.errorStart) {
            ASSERT_EQ(feedback.errors.size(), 1u);
            EXPECT_TRUE(feedback.errors[0].StartsWith(c.errorStart)) << feedback.errors[0];
        } else {
            EXPECT_TRUE(feedback.errors.empty()) << feedback.errors[0];
        }
        for (const wxDocument* given : feedback.documentsGiven)
            EXPECT_EQ(given, &doc);
        SetSaveFeedback(nullptr);
    }
}
