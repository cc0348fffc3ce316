/*
 * Builds and drives the Levels dialog. The dialog keeps its own copy of the five points for each
 * of the four channels in m_Points and shows one channel at a time on the sliders, value labels
 * and histogram. Every change edits m_Points first, whether it comes from a slider, from Auto or
 * from Reset. Store then refreshes the shown channel and passes all twenty values to the add-on's
 * SetParameters, requesting a preview only when they are accepted. SetData counts the picture's
 * histograms before the first ShowChannel.
 */
#include "addons/adjust/LevelsDialog.h"

#include "addons/adjust/HistogramView.h"
#include "addons/common/DialogKeyboard.h"
#include "kernels/text/DecimalNumbers.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

// Describes one slider row: its label, its slider range, the decimal places its value text shows,
// and the window-name stem. The stem is used for the slider itself and, with "Label" or "Txt"
// appended, for its two texts.
struct SliderRow {
    const char* label;
    int minimum, maximum;
    int decimals;
    const char* name;
};

// The range of each value; the input white is kept above the input black as the sliders move.
constexpr SliderRow kRows[tmLevelsDialog::kValues] = {{"Input black", 0, 254, 0, "m_InBlack"},
                                                      {"Input white", 1, 255, 0, "m_InWhite"},
                                                      {"Gamma", 10, 1000, 2, "m_Gamma"},
                                                      {"Output black", 0, 255, 0, "m_OutBlack"},
                                                      {"Output white", 0, 255, 0, "m_OutWhite"}};

// kRowStep is the vertical distance between slider rows. kBoxTop places the Settings box below the
// histogram, which ends at 56 + 116 = 172.
constexpr int kRowStep = 64;
constexpr int kBoxTop = 184;

// Maps a slider index in Value order to the matching field. The index is not checked, so it must
// lie in 0..kValues-1.
int PointValue(const kernels::LevelsPoints& p, int value) {
    const int values[tmLevelsDialog::kValues] = {p.inBlack, p.inWhite, p.gamma, p.outBlack,
                                                 p.outWhite};
    return values[value];
}

// Uses the same index-to-field mapping as PointValue, but writes instead of reads.
void SetPointValue(kernels::LevelsPoints& p, int value, int v) {
    int* values[tmLevelsDialog::kValues] = {&p.inBlack, &p.inWhite, &p.gamma, &p.outBlack,
                                            &p.outWhite};
    *values[value] = v;
}

} // namespace

tmLevelsDialog::tmLevelsDialog(wxWindow* parent, const wxString& title)
    : tmPreviewDialog(parent, title, kEffectDialogStyleB) {
    // Layout numbers: box height is 25 + 64*5 = 345, the button row sits at 184 + 345 + 16 = 545,
    // and the frame is 626 high.
    const int box = 25 + kRowStep * kValues;
    const int buttons = kBoxTop + box + 16;
    SetUpFrame(title, 439, buttons + 81);
    WithDialogFont(new wxStaticText(this, ID_CHANNEL_LABEL, "C&hannel:", wxPoint(32, 20),
                                    wxDefaultSize, 0, "m_ChannelLabel"));
    const wxString channels[] = {"RGB", "Red", "Green", "Blue"};
    m_Channel = WithDialogFont(new wxChoice(this, ID_CHANNEL, wxPoint(112, 14), wxSize(120, -1), 4,
                                            channels, 0, wxDefaultValidator, "m_Channel"));
    m_Channel->SetSelection(0);
    m_Auto = WithDialogFont(new wxButton(this, ID_AUTO, "&Auto", wxPoint(326, 14), wxSize(75, 25),
                                         0, wxDefaultValidator, "m_Auto"));
    m_Histogram = new tmHistogramView(this, ID_HISTOGRAM, wxPoint(32, 56), wxSize(369, 116));
    WithDialogFont(
        new wxStaticBox(this, ID_SETTINGS_BOX, "Settings", wxPoint(32, kBoxTop), wxSize(369, box)));
    for (int i = 0; i < kValues; ++i) {
        const SliderRow& row = kRows[i];
        const int top = kBoxTop + 24 + kRowStep * i;
        // Each slider starts at the default points, which is also what m_Points holds before any
        // change.
        const int start = PointValue(kernels::LevelsPoints{}, i);
        WithDialogFont(new wxStaticText(this, ID_LABEL + i, row.label, wxPoint(72, top),
                                        wxDefaultSize, 0, wxString(row.name) + "Label"));
        m_ValueTexts[size_t(i)] = WithDialogFont(new wxStaticText(
            this, ID_VALUE + i, wxString::FromUTF8(kernels::FormatDecimal(start, row.decimals)),
            wxPoint(316, top), wxSize(64, -1), wxALIGN_RIGHT | wxST_NO_AUTORESIZE,
            wxString(row.name) + "Txt"));
        m_Sliders[size_t(i)] =
            CreateSlider(ID_SLIDER + i, row.minimum, row.maximum, start, wxPoint(64, top + 20),
                         wxSize(318, 40), wxSL_HORIZONTAL, row.name);
        // All five sliders share OnScroll, which tells them apart by subtracting ID_SLIDER from
        // the event id.
        BindSliderScroll(this, &tmLevelsDialog::OnScroll, ID_SLIDER + i);
    }
    WithDialogFont(new wxButton(this, ID_RESET, "&Reset", wxPoint(152, buttons), wxSize(75, 25), 0,
                                wxDefaultValidator, "m_Reset"));
    CreateShowPreview("Show Preview", wxPoint(40, buttons + 8));
    CreateCancelAndOk(wxPoint(240, buttons), wxPoint(320, buttons));
    ArrangeDialogKeyboard(*this);
    // The dialog opens on the first slider rather than the channel list, where Enter would open
    // the list instead of pressing OK.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        // Skip lets the event's normal handling continue. The focus change is deferred with
        // CallAfter so it happens after the init event has been fully handled.
        event.Skip();
        CallAfter([this] { m_Sliders[kInBlack]->SetFocus(); });
    });
    // The list reads RGB, Red, Green, Blue, so the selection index matches tmLevelsCmd::Channel.
    m_Channel->Bind(wxEVT_CHOICE,
                    [this](wxCommandEvent&) { SelectChannel(m_Channel->GetSelection()); });
    m_Auto->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AutoLevels(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Reset(); }, ID_RESET);
}

void tmLevelsDialog::SetData(cAddOnBase* addOn, tmAddOnCommandExtend* record,
                             tmImageHandler* images) {
    tmPreviewDialog::SetData(addOn, record, images);
    // Without a usable picture, the histograms stay at the zeros of their initialisation. The
    // pixel count is taken in size_t so that width times height cannot overflow int.
    const tmImage* current = images ? &images->m_Current : nullptr;
    if (current && current->IsOk())
        kernels::CountHistograms(current->GetData(),
                                 size_t(current->GetWidth()) * size_t(current->GetHeight()),
                                 m_Histograms);
    ShowChannel();
}

void tmLevelsDialog::SelectChannel(int channel) {
    // Out-of-range channels are clamped rather than refused: 7 shows Blue and -1 shows RGB.
    m_ChannelShown = std::clamp(channel, 0, int(tmLevelsCmd::kChannels) - 1);
    if (m_Channel->GetSelection() != m_ChannelShown)
        m_Channel->SetSelection(m_ChannelShown);
    ShowChannel();
}

void tmLevelsDialog::ShowChannel() {
    const kernels::LevelsPoints& points = m_Points[size_t(m_ChannelShown)];
    for (int i = 0; i < kValues; ++i) {
        const int value = PointValue(points, i);
        m_Sliders[size_t(i)]->SetValue(value);
        m_ValueTexts[size_t(i)]->SetLabel(
            wxString::FromUTF8(kernels::FormatDecimal(value, kRows[i].decimals)));
    }
    // For the combined RGB channel the histogram shows luminance. The array follows channel order,
    // so m_ChannelShown indexes it directly.
    const uint64_t* counts[tmLevelsCmd::kChannels] = {m_Histograms.luminance, m_Histograms.red,
                                                      m_Histograms.green, m_Histograms.blue};
    m_Histogram->SetCounts(counts[m_ChannelShown]);
    m_Histogram->SetMarks(points.inBlack, points.inWhite);
}

void tmLevelsDialog::Store() {
    // The sliders are refreshed first because OnScroll may have pushed the other input point, and
    // AutoLevels and Reset change values that are not yet shown.
    ShowChannel();
    // Without an add-on or record the change is shown but nothing is recorded or previewed.
    if (!m_AddOn || !m_Record)
        return;
    // The twenty values go channel by channel (kRgb, kRed, kGreen, kBlue), five each in Value
    // order. This is the layout SetParameters reads at 5*c. Width and height are passed as 0
    // because Levels ignores them.
    std::vector<int> values;
    for (const kernels::LevelsPoints& points : m_Points)
        for (int i = 0; i < kValues; ++i)
            values.push_back(PointValue(points, i));
    std::string why;
    // A rejected set is not written to the record and requests no preview; the reason is dropped.
    if (m_AddOn->SetParameters(*m_Record, values, 0, 0, why))
        RequestPreview();
}

void tmLevelsDialog::OnScroll(wxScrollEvent& event) {
    // Events from any id outside the five slider ids are ignored.
    const int moved = event.GetId() - ID_SLIDER;
    if (moved < 0 || moved >= kValues)
        return;
    kernels::LevelsPoints& points = m_Points[size_t(m_ChannelShown)];
    const int value = m_Sliders[size_t(moved)]->GetValue();
    SetPointValue(points, moved, value);
    // The input points never cross: the one not moved gives way.
    if (moved == kInBlack && points.inWhite <= value)
        points.inWhite = value + 1;
    // Worked examples: with white at 100, dragging black to 150 makes white 151. With black at 90,
    // dragging white to 80 makes black 79. The slider ranges (black up to 254, white down to 1)
    // keep the pushed point within 0..255.
    if (moved == kInWhite && points.inBlack >= value)
        points.inBlack = value - 1;
    Store();
}

void tmLevelsDialog::AutoLevels() {
    // Only the three colour histograms are used. The combined set goes back to its defaults, and
    // each colour channel gets its own stretch.
    const uint64_t* counts[3] = {m_Histograms.red, m_Histograms.green, m_Histograms.blue};
    m_Points[tmLevelsCmd::kRgb] = kernels::LevelsPoints{};
    for (int c = 0; c < 3; ++c) {
        // AutoLevelsPoints fills only the input black and white, so gamma and the output points
        // keep their defaults.
        kernels::LevelsPoints stretched;
        kernels::AutoLevelsPoints(counts[c], stretched.inBlack, stretched.inWhite);
        // Red, green and blue follow kRgb in the enum, so kRed + c reaches each in turn.
        m_Points[size_t(tmLevelsCmd::kRed + c)] = stretched;
    }
    Store();
}

void tmLevelsDialog::Reset() {
    // All four channels are reset, not only the one shown, and Store then sends them on.
    m_Points.fill(kernels::LevelsPoints{});
    Store();
}
