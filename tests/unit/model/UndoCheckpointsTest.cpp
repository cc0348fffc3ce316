// The undo history's kept images: within the budget, the shown image and the one before the last
// change outlive every other entry.
#include "model/records/UndoCheckpoints.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <random>
#include <vector>

namespace {

constexpr int kSide = 4;
const std::size_t kImageBytes = std::size_t(kSide) * kSide * 3;

tmImage Step(int count) {
    wxImage image(kSide, kSide, false);
    image.GetData()[0] = static_cast<unsigned char>(count);
    return image;
}

} // namespace

// Each change adds the image after it and fits the budget with that image shown, as the undoable
// command does. Whatever each record cost (the scores that pick the victims), the budget holds,
// the shown image stays, and the image before it stays as long as two images fit.
TEST(UndoCheckpointsTest, KeepsTheShownImageAndTheOneBeforeItWithinTheBudget) {
    const struct {
        std::size_t budget;
        bool keepsPrevious;
    } cases[] = {
        {1, false},
        {kImageBytes, false},
        {2 * kImageBytes, true},
        {3 * kImageBytes + 5, true},
        {5 * kImageBytes, true},
    };
    for (const auto& c : cases) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            UndoCheckpoints kept(c.budget);
            std::mt19937 rng(seed);
            std::vector<double> cost;
            for (int count = 1; count <= 30; ++count) {
                // Cheap and dear records mixed, some of them very cheap just before the newest.
                cost.push_back(rng() % 3 == 0 ? 1e-6 : double(1 + rng() % 50));
                const tmImage shown = Step(count);
                kept.Put(count, shown);
                kept.Fit(shown, cost);
                SCOPED_TRACE(testing::Message()
                             << "budget " << c.budget << " seed " << seed << " count " << count);
                EXPECT_LE(kept.Bytes(), std::max(c.budget, kImageBytes));
                ASSERT_NE(kept.At(count), nullptr);
                EXPECT_TRUE(kept.At(count)->IsSameAs(shown));
                if (count > 1) {
                    EXPECT_EQ(kept.At(count - 1) != nullptr, c.keepsPrevious);
                }
            }
        }
    }
}

// An entry sharing the shown image costs its bytes once, and they count against the budget.
TEST(UndoCheckpointsTest, SharedImagesCountOnce) {
    UndoCheckpoints kept(10 * kImageBytes);
    const tmImage shown = Step(1);
    kept.Put(1, shown);
    kept.Put(2, shown);
    EXPECT_EQ(kept.Bytes(), kImageBytes);
    kept.Put(3, Step(3));
    EXPECT_EQ(kept.Bytes(), 2 * kImageBytes);
    kept.SetBudget(kImageBytes);
    kept.Fit(shown, {});
    EXPECT_EQ(kept.Bytes(), kImageBytes);
    ASSERT_NE(kept.At(2), nullptr);
    EXPECT_TRUE(kept.At(2)->IsSameAs(shown));
}
