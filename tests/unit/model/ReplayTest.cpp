// Undo by replay on a document without a view: whatever the sequence of changes, undos and redos,
// the shown image equals the loaded image with the records in effect applied in order; and the
// modified flag says whether the shown image differs from what was last loaded or saved.
#include "base/Settings.h"
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "model/records/tmCommandBase.h"
#include "model/records/tmCommandHandler.h"
#include "model/records/UndoCheckpoints.h"
#include "model/tmDocument.h"

#include "AddOnCatalogue.h"
#include "SamePicture.h"
#include "TestDocument.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <wx/cmdproc.h>
#include <wx/image.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using testpictures::SameImage;

// Smooth colour ramps, with an alpha ramp when asked: a small picture of the kind a photo holds.
wxImage GradientImage(int w, int h, bool alpha) {
    wxImage image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x + y) * 4));
    if (alpha) {
        image.SetAlpha();
        for (int i = 0; i < w * h; ++i)
            image.GetAlpha()[i] = uint8_t(i * 7);
    }
    return image;
}

wxImage RandomImage(int w, int h, uint32_t seed) {
    wxImage image(w, h, false);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < size_t(w) * h * 3; ++i)
        image.GetData()[i] = uint8_t(rng());
    return image;
}

// The program's registry, installed for the replay while a test runs.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAddOns(m_Registry);
        SetAddOnRegistry(&m_Registry);
        for (const addoncatalogue::AddOn* row :
             addoncatalogue::OfKind(addoncatalogue::Kind::kPlain)) {
            cAddOnBase* found = m_Registry.Get(row->index);
            ASSERT_NE(found, nullptr) << row->label;
            ASSERT_EQ(found->m_Name, row->label);
            m_Ops.push_back(found);
        }
    }
    void TearDown() override { SetAddOnRegistry(nullptr); }

    // Runs an add-on from its menu item, as the view's dispatch does.
    void Run(tmDocument& doc, cAddOnBase* addOn) {
        EXPECT_EQ(addOn->Execute(&doc.m_ImageHandler), 0);
    }

    // The loaded image with the given add-ons applied, each on a share of the previous result.
    static wxImage Expected(const wxImage& base, const std::vector<cAddOnBase*>& applied) {
        tmImage work = base;
        for (cAddOnBase* addOn : applied) {
            tmAddOnCommand record;
            addOn->Apply(&work, &record);
        }
        return work;
    }

    cAddOnHandler m_Registry;
    std::vector<cAddOnBase*> m_Ops;
};

} // namespace

// Random walks of changes, undos, redos and new changes after undos. After every step the record
// list matches the done commands and the image is the loaded image with them applied in order,
// whatever the memory the kept intermediate images may take: none (every undo replays from the
// loaded image), room for about two (they are dropped and thinned all the time), the default.
TEST_F(ReplayTest, ImageIsAlwaysTheLoadedImageWithTheRecordsInEffect) {
    const wxImage bases[] = {GradientImage(32, 32, true), RandomImage(23, 14, 7)};
    const size_t budgets[] = {1, 2 * 32 * 32 * 4 + 1, settings::UndoCacheBudgetBytes()};
    for (const wxImage& baseImage : bases) {
        const wxImage pristine = baseImage.Copy();
        for (uint32_t seed = 1; seed <= 18; ++seed) {
            const size_t budget = budgets[seed % 3];
            TestDocument doc(baseImage);
            doc.m_CommandHandler.SetCheckpointBudget(budget);
            wxCommandProcessor* processor = doc.GetCommandProcessor();
            std::mt19937 rng(seed);
            std::vector<cAddOnBase*> done, undone;
            for (int step = 0; step < 40; ++step) {
                const int what = int(rng() % 10);
                if (what < 5) {
                    cAddOnBase* addOn = m_Ops[rng() % m_Ops.size()];
                    Run(doc, addOn);
                    done.push_back(addOn);
                    undone.clear();
                } else if (what < 8) {
                    const int k = 1 + int(rng() % 3); // undo k
                    for (int i = 0; i < k; ++i) {
                        EXPECT_EQ(processor->Undo(), !done.empty());
                        if (!done.empty()) {
                            undone.push_back(done.back());
                            done.pop_back();
                        }
                    }
                } else {
                    const int j = 1 + int(rng() % 2); // redo j
                    for (int i = 0; i < j; ++i) {
                        EXPECT_EQ(processor->Redo(), !undone.empty());
                        if (!undone.empty()) {
                            done.push_back(undone.back());
                            undone.pop_back();
                        }
                    }
                }
                const tmCommandHandler& records = doc.m_CommandHandler;
                ASSERT_EQ(records.GetCount(), int(done.size()))
                    << "seed " << seed << " step " << step;
                for (size_t i = 0; i < done.size(); ++i) {
                    EXPECT_EQ(records.GetRecord(int(i))->m_AddOnIndex, done[i]->m_Index);
                    EXPECT_EQ(records.GetRecord(int(i))->m_Type, tmCommandBase::kPlain);
                    EXPECT_EQ(records.GetRecord(int(i))->m_Name, done[i]->m_Name);
                }
                ASSERT_TRUE(SameImage(doc.m_ImageHandler.m_Current, Expected(pristine, done)))
                    << "seed " << seed << " step " << step;
                EXPECT_EQ(processor->CanRedo(), !undone.empty());
                // Over the budget only by the image shown, which is kept anyway.
                const size_t kept = records.Checkpoints().Bytes();
                EXPECT_LE(kept, std::max(budget,
                                         UndoCheckpoints::ImageBytes(doc.m_ImageHandler.m_Current)))
                    << "seed " << seed << " step " << step;
            }
            EXPECT_TRUE(SameImage(doc.m_ImageHandler.m_Base, pristine));
        }
        EXPECT_TRUE(SameImage(baseImage, pristine)); // the caller's image is never written
    }
}

// Every image the history keeps is, pixel for pixel, the loaded image with the records before it
// applied, however the changes, undos and redos that followed shared and reused it; and the image
// shown is kept as a share, never as a second copy.
TEST_F(ReplayTest, KeptImagesStayTheirStepAndShareTheShownOne) {
    const wxImage baseImage = RandomImage(19, 11, 31);
    const wxImage pristine = baseImage.Copy();
    const size_t image = 19 * 11 * 3;
    for (size_t budget : {size_t(1), 3 * image, settings::UndoCacheBudgetBytes()}) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            TestDocument doc(baseImage);
            doc.m_CommandHandler.SetCheckpointBudget(budget);
            wxCommandProcessor* processor = doc.GetCommandProcessor();
            std::mt19937 rng(seed);
            for (int step = 0; step < 30; ++step) {
                const int what = int(rng() % 6);
                if (what < 3) {
                    Run(doc, m_Ops[rng() % m_Ops.size()]);
                } else if (what < 5) {
                    processor->Undo();
                } else {
                    processor->Redo();
                }
                // The records themselves say which changes are in effect (the walk above checks
                // that they match the commands done).
                const tmCommandHandler& records = doc.m_CommandHandler;
                std::vector<cAddOnBase*> done;
                for (int i = 0; i < records.GetCount(); ++i)
                    done.push_back(m_Registry.Get(records.GetRecord(i)->m_AddOnIndex));
                SCOPED_TRACE(testing::Message()
                             << "budget " << budget << " seed " << seed << " step " << step);
                const UndoCheckpoints& kept = records.Checkpoints();
                for (int count : kept.Counts()) {
                    ASSERT_LE(count, records.GetCount());
                    const std::vector<cAddOnBase*> prefix(done.begin(), done.begin() + count);
                    EXPECT_TRUE(SameImage(*kept.At(count), Expected(pristine, prefix)))
                        << "kept after " << count;
                }
                const tmImage& shown = doc.m_ImageHandler.m_Current;
                if (records.GetCount() == 0) {
                    EXPECT_TRUE(shown.IsSameAs(doc.m_ImageHandler.m_Base));
                } else {
                    ASSERT_NE(kept.At(records.GetCount()), nullptr);
                    EXPECT_TRUE(kept.At(records.GetCount())->IsSameAs(shown));
                }
            }
            EXPECT_TRUE(SameImage(doc.m_ImageHandler.m_Base, pristine));
        }
    }
}

// Undoing the last change with a budget for every step reuses the image kept before it; with
// none, it is rebuilt from the loaded image. Either way the pixels are the full replay's.
TEST_F(ReplayTest, UndoReusesTheImageKeptBeforeTheLastChange) {
    const wxImage base = RandomImage(31, 17, 11);
    for (size_t budget : {size_t(1), settings::UndoCacheBudgetBytes()}) {
        TestDocument doc(base);
        doc.m_CommandHandler.SetCheckpointBudget(budget);
        Run(doc, m_Ops[5]); // Blur Horizontal
        const wxImage afterFirst = doc.m_ImageHandler.m_Current;
        Run(doc, m_Ops[0]); // Negative
        ASSERT_TRUE(doc.GetCommandProcessor()->Undo());
        EXPECT_EQ(doc.m_ImageHandler.m_Current.IsSameAs(afterFirst), budget > 1);
        EXPECT_TRUE(SameImage(doc.m_ImageHandler.m_Current, Expected(base, {m_Ops[5]})));
    }
}

// A record replaced through the list itself (remove the last, add another) never brings back the
// image kept after the removed one.
TEST_F(ReplayTest, ImageKeptAfterARemovedRecordIsNeverReused) {
    const wxImage base = RandomImage(10, 7, 23);
    TestDocument doc(base);
    tmCommandHandler& records = doc.m_CommandHandler;
    auto add = [&](cAddOnBase* addOn) {
        auto* record = new tmAddOnCommand;
        record->Set(addOn->m_Name, addOn->m_Index, tmCommandBase::kPlain);
        EXPECT_EQ(records.Add(record), 0);
    };
    add(m_Ops[0]);
    add(m_Ops[1]);
    ASSERT_EQ(records.Replay(), 0); // keeps the images after one and two records
    ASSERT_EQ(records.RemoveLast(), 0);
    add(m_Ops[7]);
    ASSERT_EQ(records.Replay(), 0);
    EXPECT_TRUE(SameImage(doc.m_ImageHandler.m_Current, Expected(base, {m_Ops[0], m_Ops[7]})));
}

// Images kept for one loaded image are never used for another.
TEST_F(ReplayTest, KeptImagesAreForgottenWhenTheLoadedImageChanges) {
    TestDocument doc(RandomImage(12, 9, 21));
    Run(doc, m_Ops[0]);
    Run(doc, m_Ops[1]);
    Run(doc, m_Ops[7]);
    ASSERT_GT(doc.m_CommandHandler.Checkpoints().Size(), 0);
    const wxImage other = RandomImage(12, 9, 22);
    doc.m_ImageHandler.SetLoaded(other);
    ASSERT_EQ(doc.m_CommandHandler.Replay(), 0);
    EXPECT_TRUE(
        SameImage(doc.m_ImageHandler.m_Current, Expected(other, {m_Ops[0], m_Ops[1], m_Ops[7]})));
    ASSERT_TRUE(doc.GetCommandProcessor()->Undo());
    EXPECT_TRUE(SameImage(doc.m_ImageHandler.m_Current, Expected(other, {m_Ops[0], m_Ops[1]})));
}

TEST_F(ReplayTest, TwoChangesThenUndoIsTheFirstChangeComputedAfresh) {
    const wxImage base = GradientImage(32, 32, false);
    TestDocument doc(base);
    Run(doc, m_Ops[0]); // Negative
    Run(doc, m_Ops[3]); // Rotate 90 Clock Wise
    ASSERT_TRUE(doc.GetCommandProcessor()->Undo());
    EXPECT_TRUE(SameImage(doc.m_ImageHandler.m_Current, Expected(base, {m_Ops[0]})));
    ASSERT_TRUE(doc.GetCommandProcessor()->Undo());
    // Back to the loaded image itself: a share of it, no copy.
    EXPECT_TRUE(doc.m_ImageHandler.m_Current.IsSameAs(doc.m_ImageHandler.m_Base));
}

TEST_F(ReplayTest, NewChangeAfterUndoDropsTheUndoneOne) {
    TestDocument doc(RandomImage(12, 12, 3));
    wxCommandProcessor* processor = doc.GetCommandProcessor();
    Run(doc, m_Ops[0]);
    Run(doc, m_Ops[1]);
    processor->Undo();
    Run(doc, m_Ops[7]);
    EXPECT_FALSE(processor->CanRedo());
    EXPECT_EQ(processor->GetCommands().GetCount(), 2u);
    EXPECT_EQ(doc.m_CommandHandler.GetCount(), 2);
    EXPECT_EQ(doc.m_CommandHandler.GetRecord(1)->m_AddOnIndex, m_Ops[7]->m_Index);
}

TEST_F(ReplayTest, StatusCodesOfTheRecordList) {
    TestDocument doc(RandomImage(4, 4, 1));
    tmCommandHandler& records = doc.m_CommandHandler;
    EXPECT_EQ(records.RemoveLast(), 16392);
    EXPECT_EQ(records.GetCount(), 0);

    // Something that is not a record is refused and deleted.
    static int destroyed = 0;
    struct NotARecord : wxObject {
        ~NotARecord() override { ++destroyed; }
    };
    destroyed = 0;
    EXPECT_EQ(records.Add(new NotARecord), 16391);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(records.GetCount(), 0);

    auto* record = new tmAddOnCommand;
    record->Set("Negative", m_Ops[0]->m_Index, tmCommandBase::kPlain);
    EXPECT_EQ(records.Add(record), 0);
    EXPECT_EQ(records.Replay(), 0);
    EXPECT_TRUE(
        SameImage(doc.m_ImageHandler.m_Current, Expected(doc.m_ImageHandler.m_Base, {m_Ops[0]})));
    EXPECT_EQ(records.RemoveLast(), 0);
    EXPECT_EQ(records.RemoveLast(), 16392);
    // The negative count (2002) cannot be reached through the list's operations.
}

TEST_F(ReplayTest, ReplaySkipsUnsubmittedRecordsAndStopsAtUnknownAddOns) {
    const wxImage base = RandomImage(9, 5, 4);
    TestDocument doc(base);
    tmCommandHandler& records = doc.m_CommandHandler;

    auto* unsubmitted = new tmAddOnCommand; // type 0: skipped
    unsubmitted->Set("Negative", m_Ops[0]->m_Index, tmCommandBase::kNew);
    records.Add(unsubmitted);
    auto* mirror = new tmAddOnCommand;
    mirror->Set("Mirror Horizontal", m_Ops[1]->m_Index, tmCommandBase::kPlain);
    records.Add(mirror);
    EXPECT_EQ(records.Replay(), 0);
    const wxImage mirrored = Expected(base, {m_Ops[1]});
    EXPECT_TRUE(SameImage(doc.m_ImageHandler.m_Current, mirrored));

    auto* unknown = new tmAddOnCommand;
    unknown->Set("Gone", m_Registry.GetCount() + 5, tmCommandBase::kPlain);
    records.Add(unknown);
    auto* negative = new tmAddOnCommand;
    negative->Set("Negative", m_Ops[0]->m_Index, tmCommandBase::kPlain);
    records.Add(negative);
    const wxImage before = doc.m_ImageHandler.m_Current;
    EXPECT_EQ(records.Replay(), 0);
    EXPECT_TRUE(doc.m_ImageHandler.m_Current.IsSameAs(before)); // left as it was
}

namespace {
int g_asserts = 0;
void CountAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    ++g_asserts;
}
} // namespace

// A corrupt file opens as a document without a picture. A change there would be a record that no
// save can write (and Exit would then ask to save it): every change, crop included, leaves no
// record, no Undo entry and no modified flag, and raises no toolkit assert. The same changes on
// a document with a picture do record, so the emptiness is the document's, not the add-ons'.
TEST_F(ReplayTest, ChangesOnADocumentWithoutPictureDoNothing) {
    const addoncatalogue::AddOn& cropRow = addoncatalogue::RowOf<tmCrop>();
    cAddOnBase* crop = m_Registry.Get(cropRow.index);
    ASSERT_NE(crop, nullptr);
    ASSERT_EQ(crop->m_Name, cropRow.label);
    std::vector<cAddOnBase*> changes = m_Ops;
    changes.push_back(crop);

    const wxAssertHandler_t previous = wxSetAssertHandler(CountAssert);
    g_asserts = 0;
    for (const bool withPicture : {false, true}) {
        SCOPED_TRACE(withPicture ? "with a picture" : "without a picture");
        TestDocument doc{withPicture ? RandomImage(6, 4, 3) : wxImage()};
        doc.m_Selection.m_Selected = true;
        doc.m_Selection.m_X1 = 1;
        doc.m_Selection.m_Y1 = 1;
        doc.m_Selection.m_X2 = 3;
        doc.m_Selection.m_Y2 = 3;
        for (cAddOnBase* addOn : changes)
            Run(doc, addOn);
        EXPECT_EQ(doc.m_ImageHandler.m_Current.IsOk(), withPicture);
        EXPECT_EQ(doc.m_CommandHandler.GetCount(), withPicture ? int(changes.size()) : 0);
        EXPECT_EQ(doc.GetCommandProcessor()->CanUndo(), withPicture);
        EXPECT_EQ(doc.IsModified(), withPicture);
    }
    wxSetAssertHandler(previous);
    EXPECT_EQ(g_asserts, 0);
}

// Each step: 'A'..'C' a change, 'u' undo, 'r' redo, 's' save; then whether the document counts
// as modified, which must be exactly whether the image shown differs from the file's.
TEST_F(ReplayTest, ModifiedExactlyWhenDifferentFromWhatWasLoadedOrSaved) {
    const struct {
        const char* steps;
        bool modified;
    } cases[] = {
        {"", false},
        {"A", true},
        {"Au", false}, // undoing every change of an unsaved document
        {"ABuu", false},
        {"ABuur", true},
        {"As", false},
        {"Asu", true},   // undo past a save
        {"Asur", false}, // back at the saved state
        {"ABsu", true},
        {"ABsuu", true},
        {"ABsuB", true}, // B again: a new change, though it makes the image the file holds
        {"Asuus", false},
        {"AsuB", true},
        {"ABsuCu", true},
        {"ABsuCuu", true}, // the saved state was dropped by C; the loaded image is not the file
        {"AsuBu", true},
        {"suA", true},
        {"sAu", false},
    };
    const wxString dir = MakeTempDir("replay-modified");
    for (const auto& c : cases) {
        TestDocument doc(RandomImage(8, 6, 5));
        wxCommandProcessor* processor = doc.GetCommandProcessor();
        for (const char* p = c.steps; *p; ++p) {
            switch (*p) {
            case 'u':
                processor->Undo();
                break;
            case 'r':
                processor->Redo();
                break;
            case 's':
                ASSERT_TRUE(doc.OnSaveDocument(dir + "/saved.png"));
                break;
            default:
                Run(doc, m_Ops[size_t(*p - 'A')]);
            }
        }
        EXPECT_EQ(doc.IsModified(), c.modified) << c.steps;
    }
}
