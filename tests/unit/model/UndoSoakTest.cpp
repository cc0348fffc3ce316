// A long random session on two documents at once: every add-on that records a change (with
// random parameters), undo, redo, and new changes after undos. After every step each document's
// image is its loaded image with its records in effect applied in order, and the images kept for
// undo stay within their budget. Seeded: a failure names the seed and the step that replays it
// (TM_SOAK_SEED and TM_SOAK_STEPS choose another run).
#include "addons/adjust/BrightnessContrast.h"
#include "addons/adjust/HueSaturation.h"
#include "addons/adjust/Resize.h"
#include "addons/adjust/Straighten.h"
#include "addons/adjust/Threshold.h"
#include "addons/adjust/WhiteBalance.h"
#include "addons/edit/Crop.h"
#include "addons/edit/Paste.h"
#include "addons/effects/Blur.h"
#include "kernels/pixels/PointOps.h"
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "model/records/tmCommandBase.h"
#include "model/records/tmCommandHandler.h"
#include "model/records/UndoCheckpoints.h"
#include "model/tmDocument.h"
#include "AddOnCatalogue.h"
#include "SamePicture.h"
#include "TestDocument.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/cmdproc.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

wxImage RandomImage(int w, int h, bool alpha, std::mt19937& rng) {
    wxImage image(w, h, false);
    for (size_t i = 0; i < size_t(w) * h * 3; ++i)
        image.GetData()[i] = uint8_t(rng());
    if (alpha) {
        image.SetAlpha();
        for (size_t i = 0; i < size_t(w) * h; ++i)
            image.GetAlpha()[i] = uint8_t(rng());
    }
    return image;
}
using testpictures::SameImage;

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// One change as the test made it: the add-on and a record of its own with the same parameters.
struct Change {
    cAddOnBase* addOn;
    std::shared_ptr<tmCommandBase> record;
};

// What a document should show: its loaded image, the changes in effect, the images after each of
// them (each computed from the one before), and the changes undone, next redo last.
struct Expected {
    TestDocument* doc;
    wxImage pristine; // a copy of the loaded image that no one shares
    size_t budget;
    std::vector<Change> done;
    std::vector<wxImage> after; // after[k]: the loaded image with the first k changes
    std::vector<Change> undone;
};

class UndoSoak : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAddOns(m_Registry);
        SetAddOnRegistry(&m_Registry);
        for (const addoncatalogue::AddOn* row :
             addoncatalogue::OfKind(addoncatalogue::Kind::kPlain)) {
            cAddOnBase* addOn = m_Registry.Get(row->index);
            ASSERT_NE(addOn, nullptr) << row->label;
            ASSERT_EQ(addOn->m_Name, row->label);
            m_Plain.push_back(addOn);
        }
        ASSERT_EQ(m_Plain.size(), 11u);
    }
    void TearDown() override { SetAddOnRegistry(nullptr); }

    template <class T> T* Find() {
        for (int i = 0; i < m_Registry.GetCount(); ++i)
            if (auto* found = dynamic_cast<T*>(m_Registry.Get(i)))
                return found;
        ADD_FAILURE() << "add-on not registered";
        return nullptr;
    }

    // Makes one random change on the document, as the add-on's own Execute would after its
    // dialog (or, for crop, through Execute itself), and returns what the test expects of it.
    Change MakeChange(TestDocument& doc, std::mt19937& rng) {
        auto pick = [&](int from, int to) {
            return std::uniform_int_distribution<int>(from, to)(rng);
        };
        const wxImage& shown = doc.m_ImageHandler.m_Current;
        const int kind = pick(0, 11);
        auto submit = [&](cAddOnBase* addOn, tmAddOnCommandExtend* record) {
            Change change{addOn, std::shared_ptr<tmCommandBase>(record->Clone())};
            addOn->SubmitCommand(&doc.m_ImageHandler, record);
            return change;
        };
        switch (kind) {
        case 0: {
            auto* record = new tmBlurCmd;
            record->m_Radius = pick(0, 12);
            return submit(Find<tmBlur>(), record);
        }
        case 1: {
            auto* record = new tmBrightnessContrastCmd;
            kernels::BuildToneTable(pick(-100, 100), pick(-100, 100), record->m_Table);
            return submit(Find<tmBrightnessContrast>(), record);
        }
        case 2: {
            auto* record = new tmResizeCmd;
            record->m_Width = pick(1, 40);
            record->m_Height = pick(1, 40);
            return submit(Find<tmResize>(), record);
        }
        case 3: {
            auto* record = new tmThressholdCmd;
            record->m_Limit = pick(0, 255);
            return submit(Find<tmThresshold>(), record);
        }
        case 4: {
            auto* record = new tmWhiteBalanceCmd;
            record->m_Temperature = pick(-100, 100);
            return submit(Find<tmWhiteBalance>(), record);
        }
        case 5: {
            auto* record = new tmPasteCmd;
            record->m_Point = wxPoint(pick(0, 5), pick(0, 5));
            record->m_Bitmap = wxBitmap(RandomImage(pick(1, 30), pick(1, 30), false, rng), 24);
            return submit(Find<tmPaste>(), record);
        }
        case 6: {
            // A selection that starts inside the picture, so Execute always crops.
            tmSelectionHandler& selection = doc.m_Selection;
            selection.m_Selected = true;
            selection.m_X1 = pick(0, shown.GetWidth() - 1);
            selection.m_Y1 = pick(0, shown.GetHeight() - 1);
            do {
                selection.m_X2 = pick(-3, shown.GetWidth() + 3);
                selection.m_Y2 = pick(-3, shown.GetHeight() + 3);
            } while (selection.m_X2 == selection.m_X1 && selection.m_Y2 == selection.m_Y1);
            auto record = std::make_shared<tmCropCmd>();
            record->m_Point1 = wxPoint(selection.m_X1, selection.m_Y1);
            record->m_Point2 = wxPoint(selection.m_X2, selection.m_Y2);
            tmCrop* crop = Find<tmCrop>();
            EXPECT_EQ(crop->Execute(&doc.m_ImageHandler), 0);
            return {crop, record};
        }
        case 7: {
            auto* record = new tmLevelsCmd;
            for (kernels::LevelsPoints& points : record->m_Points) {
                points.inBlack = pick(0, 120);
                points.inWhite = pick(points.inBlack + 1, 255);
                points.gamma = pick(10, 1000);
                points.outBlack = pick(0, 255);
                points.outWhite = pick(0, 255);
            }
            return submit(Find<tmLevels>(), record);
        }
        case 8: {
            auto* record = new tmSharpenCmd;
            record->m_Amount = pick(0, 500);
            record->m_Radius = pick(1, 60);
            record->m_Threshold = pick(0, 20);
            return submit(Find<tmSharpen>(), record);
        }
        case 9: {
            auto* record = new tmHueSaturationCmd;
            record->m_Hue = pick(-180, 180);
            record->m_Saturation = pick(-100, 100);
            record->m_Lightness = pick(-100, 100);
            return submit(Find<tmHueSaturation>(), record);
        }
        case 10: {
            auto* record = new tmStraightenCmd;
            record->m_Hundredths = pick(-18000, 18000);
            record->m_Expand = pick(0, 3) == 0;
            return submit(Find<tmStraighten>(), record);
        }
        default: {
            cAddOnBase* addOn = m_Plain[size_t(pick(0, int(m_Plain.size()) - 1))];
            EXPECT_EQ(addOn->Execute(&doc.m_ImageHandler), 0);
            return {addOn, std::make_shared<tmAddOnCommand>()};
        }
        }
    }

    static wxImage ApplyTo(const wxImage& before, const Change& change) {
        tmImage work = before; // a share, as the replay starts
        change.addOn->Apply(&work, change.record.get());
        return work;
    }

    // Everything that must hold after a step; false when the document no longer matches.
    static bool Check(const Expected& e, const std::string& where) {
        const tmCommandHandler& records = e.doc->m_CommandHandler;
        EXPECT_EQ(records.GetCount(), int(e.done.size())) << where;
        if (records.GetCount() != int(e.done.size()))
            return false;
        for (size_t i = 0; i < e.done.size(); ++i) {
            const tmCommandBase* record = records.GetRecord(int(i));
            EXPECT_EQ(record->m_AddOnIndex, e.done[i].addOn->m_Index) << where << " record " << i;
            EXPECT_EQ(record->m_Name, e.done[i].addOn->m_Name) << where << " record " << i;
        }
        const wxImage& shown = e.doc->m_ImageHandler.m_Current;
        const bool same = SameImage(shown, e.after.back());
        EXPECT_TRUE(SameImage(shown, e.after.back())) << where;
        EXPECT_TRUE(SameImage(e.doc->m_ImageHandler.m_Base, e.pristine)) << where;
        EXPECT_EQ(e.doc->GetCommandProcessor()->CanRedo(), !e.undone.empty()) << where;
        EXPECT_EQ(e.doc->IsModified(), !e.done.empty()) << where;
        // Over the budget only by the image shown, which is kept anyway.
        EXPECT_LE(records.Checkpoints().Bytes(),
                  std::max(e.budget, UndoCheckpoints::ImageBytes(shown)))
            << where;
        return same;
    }

    cAddOnHandler m_Registry;
    std::vector<cAddOnBase*> m_Plain;
};

} // namespace

TEST_F(UndoSoak, RandomSessionOnTwoDocumentsAlwaysShowsTheReplayedImage) {
    const int seed = EnvInt("TM_SOAK_SEED", 20261215);
    const int steps = EnvInt("TM_SOAK_STEPS", 4000);
    std::mt19937 rng{uint32_t(seed)};

    const wxImage firstImage = RandomImage(24, 18, false, rng);
    const wxImage secondImage = RandomImage(19, 26, true, rng);
    TestDocument first(firstImage), second(secondImage);
    // One document keeps no image for undo (every undo replays from the loaded image), the other
    // room for about three, so kept images are made, used and thinned all the time.
    const size_t small = 3 * UndoCheckpoints::ImageBytes(secondImage);
    first.m_CommandHandler.SetCheckpointBudget(1);
    second.m_CommandHandler.SetCheckpointBudget(small);
    Expected docs[] = {{&first, firstImage.Copy(), 1, {}, {firstImage.Copy()}, {}},
                       {&second, secondImage.Copy(), small, {}, {secondImage.Copy()}, {}}};

    const size_t imageBytes = UndoCheckpoints::ImageBytes(secondImage);
    const size_t budgets[] = {1, imageBytes, 3 * imageBytes, 8 * imageBytes, size_t(1) << 30};
    for (int step = 0; step < steps; ++step) {
        Expected& e = docs[rng() % 2];
        if (step % 250 == 249) {
            // Another budget now and then: what was kept must be thinned, or more is kept.
            e.budget = budgets[rng() % std::size(budgets)];
            e.doc->m_CommandHandler.SetCheckpointBudget(e.budget);
        }
        std::ostringstream where;
        where << "seed " << seed << " step " << step << " document "
              << (e.doc == &first ? "one" : "two");
        wxCommandProcessor* processor = e.doc->GetCommandProcessor();
        const int what = int(rng() % 10);
        if (what < 4) {
            where << " change";
            const Change change = MakeChange(*e.doc, rng);
            e.after.push_back(ApplyTo(e.after.back(), change));
            e.done.push_back(change);
            e.undone.clear();
        } else if (what < 8) {
            where << " undo";
            EXPECT_EQ(processor->Undo(), !e.done.empty()) << where.str();
            if (!e.done.empty()) {
                e.undone.push_back(e.done.back());
                e.done.pop_back();
                e.after.pop_back();
            }
        } else {
            where << " redo";
            EXPECT_EQ(processor->Redo(), !e.undone.empty()) << where.str();
            if (!e.undone.empty()) {
                e.done.push_back(e.undone.back());
                e.undone.pop_back();
                e.after.push_back(ApplyTo(e.after.back(), e.done.back()));
            }
        }
        ASSERT_TRUE(Check(e, where.str())) << where.str();

        // Now and then the whole list again from the untouched loaded image: the images the
        // test kept could have been written through a share as well.
        if (step % 100 == 99) {
            wxImage replayed = e.pristine;
            for (const Change& change : e.done)
                replayed = ApplyTo(replayed, change);
            ASSERT_TRUE(SameImage(e.doc->m_ImageHandler.m_Current, replayed)) << where.str();
        }
    }
    EXPECT_TRUE(SameImage(firstImage, docs[0].pristine)); // the caller's images are never written
    EXPECT_TRUE(SameImage(secondImage, docs[1].pristine));
}
