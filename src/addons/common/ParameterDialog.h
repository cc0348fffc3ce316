#pragma once
// A dialog that sets the whole numbers of a record with sliders, one slider for each declared
// parameter its table binds; each slider takes its range and start from the add-on's
// declaration, and a parameter's label names its slider. Two layouts: one slider in a group box
// with a box showing its value (optionally the ends of the range beside that box), or a group
// box of rows, each a label, its value on the right and the slider below, with a button that
// puts every slider back at its start. Both end with an optional "Show Preview", Cancel and OK.
// What tells one such dialog from another is its table, a tmParameterDialogTable; each add-on's
// dialog class only hands over its own.
#include "addons/common/EffectDialog.h"

#include <variant>
#include <vector>

class wxStaticText;
class wxTextCtrl;

// One slider, bound to the declared parameter with the key `key`, and the windows around it.
struct tmParameterRow {
    const char* key;
    struct {
        int id;
        long style;
        const char* name;
    } slider;
    // Shows the parameter's label: the group box of the one-slider layout, the text before the
    // row in the rows layout.
    struct {
        int id;
        const char* name;
    } label;
    // Shows the slider's value: a box in the one-slider layout, a right-aligned text in the rows
    // layout.
    struct {
        int id;
        const char* name;
    } value;
};

// One slider in a group box, its value in a box above it.
struct tmOneSliderLayout {
    wxSize size; // the frame's outer size
    struct {
        long style;
        bool enabled;
    } valueBox;
    struct {
        int minimumId, maximumId; // 0: no labels
    } rangeLabels;                // the ends of the range, beside the value box
};

// The rows in one group box, each 72 pixels below the one before; the box and the frame grow
// with the number of rows.
struct tmRowsLayout {
    struct {
        int id;
        const char* label;
    } box;
    int resetId; // the "&Reset" button
};

struct tmParameterDialogTable {
    // The declaration of the add-on the dialog serves: the ranges and labels of its parameters.
    const tmAddOnDeclaration& (*declaration)();
    long style;        // kEffectDialogStyleA or kEffectDialogStyleB
    const char* title; // the frame's title, set once the controls are built
    bool titleTranslated;
    std::vector<tmParameterRow> rows; // top to bottom
    std::variant<tmOneSliderLayout, tmRowsLayout> layout;
    const char* showPreview; // the label of the "Show Preview" check box; nullptr: none
    // Whether SetData already previews the start values, so that the view shows the effect of
    // OK before the dialog appears.
    bool previewAtStart;
};

class tmParameterDialog : public tmPreviewDialog {
public:
    tmParameterDialog(wxWindow* parent, const wxString& title, const tmParameterDialogTable& table);

    void SetData(cAddOnBase* addOn, tmAddOnCommandExtend* record, tmImageHandler* images) override;

    // Stores the sliders' values in the record, as the add-on records them for the current
    // picture, and asks for its preview.
    void UpdatePreview();

    // The windows of the row bound to the parameter `key`.
    struct Row {
        wxSlider* slider = nullptr;
        wxTextCtrl* valueBox = nullptr;    // one-slider layout
        wxStaticText* valueText = nullptr; // rows layout
    };
    const Row& RowOf(const char* key) const;

    // The first row's slider, and the one-slider layout's value box.
    wxSlider* m_Slider = nullptr;
    wxTextCtrl* m_ValueBox = nullptr;

private:
    void BuildOneSlider(const tmOneSliderLayout& layout);
    void BuildRows(const tmRowsLayout& layout);
    // The parameter values in the declaration's order: a bound parameter's from its slider,
    // any other's its start.
    std::vector<int> Values() const;
    void ShowValues();
    void OnScroll(wxScrollEvent& event);
    void OnReset(wxCommandEvent& event);

    const tmParameterDialogTable& m_Table;
    const tmAddOnDeclaration& m_Declaration;
    std::vector<Row> m_Rows; // in the table's order
};
