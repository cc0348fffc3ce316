#pragma once
// A dialog that sets one whole number of a record with a slider: a group box around the slider
// and a box showing its value, optionally the ends of the range beside that box, optionally
// "Show Preview", then Cancel and OK. What tells one such dialog from another is its table, a
// tmParameterDialogTable; each add-on's dialog class only hands over its own.
#include "addons/common/EffectDialog.h"

class wxTextCtrl;

struct tmParameterDialogTable {
    long style;        // kEffectDialogStyleA or kEffectDialogStyleB
    const char* title; // the frame's title, set once the controls are built
    wxSize size;       // the frame's outer size
    struct {
        int id;
        const char* label;
    } box; // the group box around the value and the slider
    struct {
        int id;
        int minimum, maximum, start;
        long style;
        const char* name;
    } slider;
    struct {
        int id;
        long style;
        bool enabled;
    } valueBox; // named "m_Thresshold", it shows the slider's value
    struct {
        int minimumId, maximumId; // 0: no labels
    } rangeLabels;
    bool showPreview; // the "&Show Preview" check box
};

// The controls stand at the same places in every such dialog; only the frame's size differs.
class tmParameterDialog : public tmPreviewDialog {
public:
    tmParameterDialog(wxWindow* parent, const wxString& title, const tmParameterDialogTable& table);

    // Stores the slider's `value` in the record, as the add-on records it for the current
    // picture, and asks for its preview.
    void UpdatePreview(int value);

    wxSlider* m_Slider = nullptr;
    wxTextCtrl* m_ValueBox = nullptr;

private:
    void OnScroll(wxScrollEvent& event);

    const tmParameterDialogTable& m_Table;
};
