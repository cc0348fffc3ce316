/*
 * Builds a tmParameterDialog from its table and keeps the record in step with its sliders. The
 * constructor builds the layout the table's variant holds and fills m_Rows, one Row for each table
 * row at the same index. It then orders the keyboard and binds every slider's scroll events to
 * OnScroll. Each scroll or Reset first rewrites the shown values through ShowValues, then calls
 * UpdatePreview. UpdatePreview gathers Values in the declaration's order, lets the add-on's
 * SetParameters write them into the record and, if the add-on accepts them, requests a preview.
 * Labels, ranges and starts all come from the declaration, found by key through ParameterOf.
 */
#include "addons/common/ParameterDialog.h"

#include "addons/common/DialogKeyboard.h"
#include "kernels/text/DecimalNumbers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// How far each row of the rows layout stands below the one before it.
constexpr int kRowStep = 72;

// Linear search by key. An undeclared key fails an assertion in debug builds and falls back to a
// static placeholder, so the caller still gets a reference to build with.
const tmAddOnParameter& ParameterOf(const tmAddOnDeclaration& declaration, const char* key) {
    for (const tmAddOnParameter& parameter : declaration.parameters)
        if (parameter.key == key)
            return parameter;
    wxFAIL_MSG(wxString::Format("the add-on declares no parameter \"%s\"", key));
    static const tmAddOnParameter none("", "", 0, 0, 0);
    return none;
}

wxString TitleOf(const tmParameterDialogTable& table) {
    // The table chooses whether its title goes through the translation catalogue or is shown as
    // written.
    return table.titleTranslated ? wxGetTranslation(table.title) : wxString(table.title);
}

// A decimal is shown with a point whatever the locale, as the batch command reads it.
wxString Number(int value, const tmAddOnParameter& parameter) {
    return wxString::FromUTF8(kernels::FormatDecimal(value, parameter.decimals));
}

// The value box only shows the slider's value: as tall as GTK needs to show its digits whole
// (about its middle, where it was placed), and left out of the Tab order since nothing can be
// typed.
void ShowValueBox(wxWindow* box) {
    const wxRect placed = box->GetRect();
    // Grows the box without shrinking it, keeping its centre: placed 19 high with a best height of
    // 25 gives height 25, and y moves up by (19 - 25) / 2 = -3.
    const int height = std::max(placed.height, box->GetBestSize().y);
    box->SetSize(placed.x, placed.y + (placed.height - height) / 2, placed.width, height);
    box->DisableFocusFromKeyboard();
}

} // namespace

tmParameterDialog::tmParameterDialog(wxWindow* parent, const wxString& title,
                                     const tmParameterDialogTable& table)
    : tmPreviewDialog(parent, title, table.style), m_Table(table),
      m_Declaration(table.declaration()) {
    // Sized before building, so the builders can fill each Row by its index in the table.
    m_Rows.resize(table.rows.size());
    if (auto* oneSlider = std::get_if<tmOneSliderLayout>(&table.layout))
        BuildOneSlider(*oneSlider);
    else
        BuildRows(std::get<tmRowsLayout>(table.layout));
    // With no rows, m_Slider stays null.
    if (!m_Rows.empty())
        m_Slider = m_Rows.front().slider;
    // Called here because it needs every control to exist already; the scroll bindings that follow
    // do not depend on the order of the children.
    ArrangeDialogKeyboard(*this);
    for (const tmParameterRow& row : table.rows)
        BindSliderScroll(this, &tmParameterDialog::OnScroll, row.slider.id);
}

void tmParameterDialog::BuildOneSlider(const tmOneSliderLayout& layout) {
    wxASSERT_MSG(m_Table.rows.size() == 1, "the one-slider layout holds one row");
    // This layout builds only the table's first row.
    const tmParameterRow& row = m_Table.rows.front();
    const tmAddOnParameter& parameter = ParameterOf(m_Declaration, row.key);
    SetUpFrame(TitleOf(m_Table), layout.size.x, layout.size.y);
    WithDialogFont(new wxStaticBox(this, row.label.id, parameter.label, wxPoint(16, 16),
                                   wxSize(329, 113), 0, row.label.name));
    // A zero minimumId turns off both range labels; maximumId is not tested separately.
    if (layout.rangeLabels.minimumId) {
        WithDialogFont(new wxStaticText(this, layout.rangeLabels.minimumId,
                                        Number(parameter.minimum, parameter), wxPoint(40, 48),
                                        wxDefaultSize, 0, "WxStaticText1"));
        WithDialogFont(new wxStaticText(this, layout.rangeLabels.maximumId,
                                        Number(parameter.maximum, parameter), wxPoint(304, 48),
                                        wxDefaultSize, 0, "WxStaticText2"));
    }
    m_ValueBox = WithDialogFont(
        new wxTextCtrl(this, row.value.id, Number(parameter.start, parameter), wxPoint(144, 40),
                       wxSize(65, 19), layout.valueBox.style, wxDefaultValidator, row.value.name));
    // The table decides whether the value box can be used at all; its text is rewritten by
    // ShowValues in either case.
    m_ValueBox->Enable(layout.valueBox.enabled);
    // Kept in the Row as well, so ShowValues and RowOf reach it like any other row's windows.
    m_Rows.front().valueBox = m_ValueBox;
    m_Rows.front().slider =
        CreateSlider(row.slider.id, parameter.minimum, parameter.maximum, parameter.start,
                     wxPoint(24, 72), wxSize(310, 45), row.slider.style, row.slider.name);
    // The arrow keys move the slider by the parameter's step.
    m_Rows.front().slider->SetLineSize(parameter.step);
    if (m_Table.showPreview)
        CreateShowPreview(m_Table.showPreview, wxPoint(32, 152));
    CreateCancelAndOk(wxPoint(168, 144), wxPoint(256, 144));
    // Called after the box is created and placed, because it measures the box's placed rectangle.
    ShowValueBox(m_ValueBox);
}

void tmParameterDialog::BuildRows(const tmRowsLayout& layout) {
    // Every row adds 72 pixels: three rows give 216, a frame of 439 x 353, a group box 241 high
    // and buttons at y 272.
    const int grown = kRowStep * int(m_Table.rows.size());
    SetUpFrame(TitleOf(m_Table), 439, 137 + grown);
    WithDialogFont(new wxStaticBox(this, layout.box.id, layout.box.label, wxPoint(32, 16),
                                   wxSize(369, 25 + grown), 0));
    for (size_t i = 0; i < m_Table.rows.size(); ++i) {
        const tmParameterRow& row = m_Table.rows[i];
        const tmAddOnParameter& parameter = ParameterOf(m_Declaration, row.key);
        // Row i's label stands at 40 + 72i, with its slider 24 below: row 1 has its label at 112
        // and its slider at 136.
        const int top = 40 + kRowStep * int(i);
        WithDialogFont(new wxStaticText(this, row.label.id, parameter.label, wxPoint(72, top),
                                        wxDefaultSize, 0, row.label.name));
        m_Rows[i].valueText = WithDialogFont(
            new wxStaticText(this, row.value.id, Number(parameter.start, parameter),
                             wxPoint(336, top), wxDefaultSize, wxALIGN_RIGHT, row.value.name));
        m_Rows[i].slider =
            CreateSlider(row.slider.id, parameter.minimum, parameter.maximum, parameter.start,
                         wxPoint(64, top + 24), wxSize(318, 45), row.slider.style, row.slider.name);
        m_Rows[i].slider->SetLineSize(parameter.step);
    }
    const int buttons = 56 + grown;
    WithDialogFont(new wxButton(this, layout.resetId, "&Reset", wxPoint(152, buttons),
                                wxSize(75, 25), 0, wxDefaultValidator, "m_Reset"));
    if (m_Table.showPreview)
        CreateShowPreview(m_Table.showPreview, wxPoint(40, buttons + 8));
    CreateCancelAndOk(wxPoint(240, buttons), wxPoint(320, buttons));
    Bind(wxEVT_BUTTON, &tmParameterDialog::OnReset, this, layout.resetId);
}

void tmParameterDialog::SetData(cAddOnBase* addOn, tmAddOnCommandExtend* record,
                                tmImageHandler* images) {
    tmPreviewDialog::SetData(addOn, record, images);
    // UpdatePreview writes the start values and queues a step, and ShowPreviewNow computes the
    // preview at once; since that clears the pending flag, the queued step later does nothing.
    if (m_Table.previewAtStart) {
        UpdatePreview();
        ShowPreviewNow();
    }
}

const tmParameterDialog::Row& tmParameterDialog::RowOf(const char* key) const {
    // Rows are matched by comparing strings; an unknown key fails an assertion and returns a
    // static Row whose pointers are all null.
    for (size_t i = 0; i < m_Table.rows.size(); ++i)
        if (std::strcmp(m_Table.rows[i].key, key) == 0)
            return m_Rows[i];
    wxFAIL_MSG(wxString::Format("the dialog has no row \"%s\"", key));
    static const Row none;
    return none;
}

std::vector<int> tmParameterDialog::Values() const {
    std::vector<int> values;
    for (const tmAddOnParameter& parameter : m_Declaration.parameters) {
        int value = parameter.start;
        // For declared keys a, b and c with only b bound to a row, the result is {start of a, b's
        // slider value, start of c}.
        for (size_t i = 0; i < m_Table.rows.size(); ++i)
            if (parameter.key == m_Table.rows[i].key)
                value = m_Rows[i].slider->GetValue();
        values.push_back(value);
    }
    return values;
}

void tmParameterDialog::UpdatePreview() {
    if (!m_AddOn || !m_Record)
        return;
    // The add-on receives the current image's size, or 0 x 0 when there is no valid image.
    const tmImage* current = m_ImageHandler ? &m_ImageHandler->m_Current : nullptr;
    const bool known = current && current->IsOk();
    std::string why;
    // When the add-on refuses the values, the record and the preview stay as they were.
    if (!m_AddOn->SetParameters(*m_Record, Values(), known ? current->GetWidth() : 0,
                                known ? current->GetHeight() : 0, why))
        return;
    RequestPreview();
}

void tmParameterDialog::ShowValues() {
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        const Row& row = m_Rows[i];
        // Each value is formatted with the decimals of its own row's parameter.
        const wxString value =
            Number(row.slider->GetValue(), ParameterOf(m_Declaration, m_Table.rows[i].key));
        // Only one of the two is set, depending on the layout that built the row.
        if (row.valueBox)
            row.valueBox->SetValue(value);
        if (row.valueText)
            row.valueText->SetLabel(value);
    }
}

void tmParameterDialog::OnScroll(wxScrollEvent&) {
    // The numbers update at once, while the preview waits for the next idle step.
    ShowValues();
    UpdatePreview();
}

void tmParameterDialog::OnReset(wxCommandEvent&) {
    for (size_t i = 0; i < m_Rows.size(); ++i)
        m_Rows[i].slider->SetValue(ParameterOf(m_Declaration, m_Table.rows[i].key).start);
    ShowValues();
    UpdatePreview();
}
