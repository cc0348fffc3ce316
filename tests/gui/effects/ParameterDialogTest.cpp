// The parameter dialog built from a table of three rows, for an add-on of this test whose
// parameters are declared out of the rows' order: the layout grows with the rows, each slider
// takes its range and label from the declaration, and every move hands all values to the add-on.
#include "../GuiTestSupport.h"

#include "addons/common/ParameterDialog.h"
#include "model/tmDocument.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

const tmAddOnDeclaration& LevelsDeclaration() {
    // Parameters in declared order S, M, H, each with key, label, minimum, maximum and start; the
    // function-local static is built once and then shared by both the add-on and the dialog table.
    static const tmAddOnDeclaration declaration{"levels",
                                                {{"S", "Shadows", -50, 50, -10},
                                                 {"M", "Midtones", 1, 200, 100},
                                                 {"H", "Highlights", -20, 20, 5}}};
    return declaration;
}

// What the add-on was last handed.
class LevelsCmd : public tmRecordOf<LevelsCmd> {
public:
    // Stays empty until a call is accepted, and a refused call leaves it unchanged.
    std::vector<int> m_Values;
    // -1 marks that no accepted call has set the size yet.
    int m_Width = -1;
    int m_Height = -1;
    // Counts every call, refused ones included.
    int m_Calls = 0;
};

// Keeps what it is handed; refuses highlights of 0.
class LevelsAddOn : public cAddOnBase {
public:
    LevelsAddOn() {
        Init("Levels", "Levels of a test.", false);
        Declare(LevelsDeclaration());
    }
    std::unique_ptr<tmCommandBase> NewRecord() const override {
        return std::make_unique<LevelsCmd>();
    }
    bool SetParameters(tmCommandBase& record, const std::vector<int>& values, int width, int height,
                       std::string& why) const override {
        auto& levels = dynamic_cast<LevelsCmd&>(record);
        // Counted before the check, so a refused value still shows up as a call.
        ++levels.m_Calls;
        // Three values are expected in declared order; a highlights value of 0 is refused and
        // reported through `why`.
        if (values.size() != 3 || values[2] == 0) {
            why = "refused";
            return false;
        }
        levels.m_Values = values;
        levels.m_Width = width;
        levels.m_Height = height;
        return true;
    }
};

// `kResetId` follows as 2002; row i takes slider 2010 + i, label 2020 + i and value text 2030 + i.
enum { kBoxId = 2001, kResetId, kSliderId = 2010, kLabelId = 2020, kValueId = 2030 };

tmParameterRow Row(const char* key, int i) {
    // Label and value texts start empty; the test expects the label to come from the declaration
    // and the value from the slider's start.
    return {key, {kSliderId + i, wxSL_HORIZONTAL, key}, {kLabelId + i, ""}, {kValueId + i, ""}};
}

const tmParameterDialogTable kLevelsDialog{LevelsDeclaration,
                                           kEffectDialogStyleB,
                                           "Levels",
                                           false,
                                           {Row("H", 0), Row("S", 1), Row("M", 2)},
                                           tmRowsLayout{{kBoxId, "Settings"}, kResetId},
                                           "Show Preview",
                                           false};

// The rows top to bottom, as the table orders them.
struct ExpectedRow {
    const char* key;
    const char* label;
    int minimum, maximum, start;
};
// Same order as the table's rows, with each parameter's declared range and start.
const ExpectedRow kRows[] = {{"H", "Highlights", -20, 20, 5},
                             {"S", "Shadows", -50, 50, -10},
                             {"M", "Midtones", 1, 200, 100}};

void MoveSlider(wxSlider* slider, int value) {
    // `wxSlider::SetValue` sends no event, so the thumb-track event a drag would produce is sent
    // by hand.
    slider->SetValue(value);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), value, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

void Click(wxWindow* button) {
    // Sends the button event straight to the control's handler, with no real mouse click.
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

wxString ValueShown(const tmParameterDialog& dialog, const char* key) {
    return dialog.RowOf(key).valueText->GetLabel();
}

using ParameterDialogTest = GuiTest;

} // namespace

TEST_F(ParameterDialogTest, ThreeRowsStandEvery72PixelsInABoxAndFrameGrownToHoldThem) {
    tmParameterDialog dialog(wxTheApp->GetTopWindow(), "Levels", kLevelsDialog);
    dialog.Show();
    PumpEvents(100);
    // Three rows push the frame's height up to 353.
    EXPECT_EQ(dialog.GetSize(), wxSize(439, 353));
    auto* box = dynamic_cast<wxStaticBox*>(dialog.FindWindow(kBoxId));
    ASSERT_NE(box, nullptr);
    // Starts 16 below the top of the frame and is tall enough to hold the last slider, which ends
    // at 184 + 24 + 45 = 253, inside the box's bottom at 257.
    EXPECT_EQ(box->GetRect(), wxRect(32, 16, 369, 241));
    EXPECT_EQ(box->GetLabel(), "Settings");
    for (int i = 0; i < 3; ++i) {
        const ExpectedRow& row = kRows[i];
        SCOPED_TRACE(row.key);
        // Rows stand at 40, 112 and 184.
        const int top = 40 + 72 * i;
        auto* label = dynamic_cast<wxStaticText*>(dialog.FindWindow(kLabelId + i));
        auto* value = dynamic_cast<wxStaticText*>(dialog.FindWindow(kValueId + i));
        auto* slider = dynamic_cast<wxSlider*>(dialog.FindWindow(kSliderId + i));
        ASSERT_TRUE(label && value && slider);
        EXPECT_EQ(label->GetPosition(), wxPoint(72, top));
        EXPECT_EQ(label->GetLabel(), row.label);
        EXPECT_EQ(value->GetPosition(), wxPoint(336, top));
        EXPECT_TRUE(value->HasFlag(wxALIGN_RIGHT));
        // The value text shows the start as a plain integer, for example "-10" for shadows.
        EXPECT_EQ(value->GetLabel(), wxString::Format("%d", row.start));
        EXPECT_EQ(slider->GetRect(), wxRect(64, top + 24, 318, 45));
        EXPECT_EQ(slider->GetMin(), row.minimum);
        EXPECT_EQ(slider->GetMax(), row.maximum);
        EXPECT_EQ(slider->GetValue(), row.start);
        EXPECT_EQ(dialog.RowOf(row.key).slider, slider);
        EXPECT_EQ(dialog.RowOf(row.key).valueText, value);
        EXPECT_TRUE(box->GetRect().Contains(slider->GetRect()));
    }
    // The dialog's single-slider member points at the first row's slider, and there is no value
    // entry box.
    EXPECT_EQ(dialog.m_Slider, dialog.RowOf("H").slider);
    EXPECT_EQ(dialog.m_ValueBox, nullptr);
    EXPECT_EQ(dialog.FindWindow(kResetId)->GetPosition(), wxPoint(152, 272));
    EXPECT_EQ(dialog.FindWindow(wxID_CANCEL)->GetPosition(), wxPoint(240, 272));
    EXPECT_EQ(dialog.FindWindow(wxID_OK)->GetPosition(), wxPoint(320, 272));
    EXPECT_EQ(dialog.FindWindow(kShowPreviewId)->GetPosition(), wxPoint(40, 280));
    const wxRect client(wxPoint(0, 0), dialog.GetClientSize());
    // No control may spill outside the grown client area.
    for (wxWindow* child : dialog.GetChildren())
        EXPECT_TRUE(client.Contains(child->GetRect())) << child->GetName();
    dialog.Hide();
}

TEST_F(ParameterDialogTest, EveryMoveHandsAllValuesInDeclaredOrderWithThePictureSize) {
    tmDocument* doc = OpenDocument(WriteTempImage(wxImage(64, 48), "levels.png"));
    ASSERT_NE(doc, nullptr);
    LevelsAddOn addOn;
    LevelsCmd record;
    tmParameterDialog dialog(doc->m_ImageHandler.GetParentWindow(), "Levels", kLevelsDialog);
    // Passing the document's image handler is what supplies the 64 by 48 size handed to the
    // add-on.
    dialog.SetData(&addOn, &record, &doc->m_ImageHandler);
    // Without previewAtStart nothing is handed over until a slider moves.
    EXPECT_EQ(record.m_Calls, 0);
    EXPECT_FALSE(dialog.IsPreviewPending());

    struct Move {
        const char* key;
        int value;
        std::vector<int> stored; // shadows, midtones, highlights
    };
    for (const Move& move : {Move{"S", -50, {-50, 100, 5}}, Move{"M", 150, {-50, 150, 5}},
                             Move{"H", 20, {-50, 150, 20}}}) {
        SCOPED_TRACE(move.key);
        MoveSlider(dialog.RowOf(move.key).slider, move.value);
        EXPECT_EQ(ValueShown(dialog, move.key), wxString::Format("%d", move.value));
        // Whatever the row order, values arrive in declared order: shadows, midtones, highlights.
        EXPECT_EQ(record.m_Values, move.stored);
        EXPECT_EQ(record.m_Width, 64);
        EXPECT_EQ(record.m_Height, 48);
        EXPECT_TRUE(dialog.IsPreviewPending());
    }
    // One call per move, with nothing extra on top.
    EXPECT_EQ(record.m_Calls, 3);

    // Reset puts every slider back at its declared start, not at 0, and hands those over.
    Click(dialog.FindWindow(kResetId));
    for (const ExpectedRow& row : kRows) {
        EXPECT_EQ(dialog.RowOf(row.key).slider->GetValue(), row.start) << row.key;
        EXPECT_EQ(ValueShown(dialog, row.key), wxString::Format("%d", row.start)) << row.key;
    }
    EXPECT_EQ(record.m_Calls, 4);
    // The fourth call carries the declared starts, -10, 100 and 5.
    EXPECT_EQ(record.m_Values, (std::vector<int>{-10, 100, 5}));
}

TEST_F(ParameterDialogTest, WithoutPictureTheSizeIsZeroAndARefusedValueAsksForNoPreview) {
    LevelsAddOn addOn;
    LevelsCmd record;
    tmParameterDialog dialog(wxTheApp->GetTopWindow(), "Levels", kLevelsDialog);
    // Without an image handler the size handed over is 0 by 0.
    dialog.SetData(&addOn, &record, nullptr);
    MoveSlider(dialog.RowOf("H").slider, -3);
    EXPECT_EQ(record.m_Values, (std::vector<int>{-10, 100, -3}));
    EXPECT_EQ(record.m_Width, 0);
    EXPECT_EQ(record.m_Height, 0);
    // Lets the preview from the first move finish, so that the check below shows the refusal did
    // not start a new one.
    ASSERT_TRUE(WaitUntil([&] { return !dialog.IsPreviewPending(); }, 3000));

    // A highlights value of 0 is refused: the call is counted, the stored values stay as before,
    // and no preview is queued.
    MoveSlider(dialog.RowOf("H").slider, 0);
    EXPECT_EQ(record.m_Calls, 2);
    EXPECT_EQ(record.m_Values, (std::vector<int>{-10, 100, -3}));
    EXPECT_FALSE(dialog.IsPreviewPending());
    // The text still shows where the slider stands.
    EXPECT_EQ(ValueShown(dialog, "H"), "0");
}

namespace {

const tmAddOnDeclaration& GammaDeclaration() {
    static const tmAddOnDeclaration declaration{
        "gamma", {tmAddOnParameter::Decimal("G", "Gamma", 2, 10, 1000, 100, 5)}};
    return declaration;
}

const tmParameterDialogTable kGammaDialog{
    GammaDeclaration, kEffectDialogStyleB,
    "Gamma",          false,
    {Row("G", 0)},    tmRowsLayout{{kBoxId, "Settings"}, kResetId},
    "Show Preview",   false};

} // namespace

TEST_F(ParameterDialogTest, DecimalRowShowsItsValueWithAPointUnderACommaLocale) {
    // The program runs with a decimal comma; the value must still read as the batch takes it.
    wxLocale comma;
    // The Indonesian locale uses a decimal comma; if it cannot be set up, the test still runs
    // under the default locale.
    const bool haveComma = comma.Init(wxLANGUAGE_INDONESIAN, wxLOCALE_DONT_LOAD_DEFAULT);
    if (haveComma) {
        // Proves that printf-style formatting really uses the comma here, so a plain "%.2f" would
        // have failed the checks below.
        ASSERT_EQ(wxString::Format("%.2f", 1.5), "1,50");
    }
    tmParameterDialog dialog(wxTheApp->GetTopWindow(), "Gamma", kGammaDialog);
    wxSlider* slider = dialog.RowOf("G").slider;
    EXPECT_EQ(slider->GetMin(), 10);
    EXPECT_EQ(slider->GetMax(), 1000);
    EXPECT_EQ(slider->GetLineSize(), 5);
    EXPECT_EQ(ValueShown(dialog, "G"), "1.00");
    for (const auto& [value, shown] :
         {std::pair<int, const char*>{10, "0.10"}, {255, "2.55"}, {1000, "10.00"}}) {
        MoveSlider(slider, value);
        EXPECT_EQ(ValueShown(dialog, "G"), shown);
    }
    // Reset returns the slider to its declared start, 100, shown as "1.00".
    Click(dialog.FindWindow(kResetId));
    EXPECT_EQ(ValueShown(dialog, "G"), "1.00");
}
