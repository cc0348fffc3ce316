#pragma once
// The look every add-on dialog shares: its small font and push buttons that keep their own text.
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxButton;
class wxWindow;

// The small font every control of the add-on dialogs gets.
wxFont DialogFont();

// Gives a freshly created control the dialogs' font and returns it.
template <class Control> Control* WithDialogFont(Control* control) {
    control->SetFont(DialogFont());
    return control;
}

// A push button that shows exactly `label`. GTK replaces the text of a button whose id and label
// are a standard pair (wxID_OK with "OK", wxID_CANCEL with "Cancel") by its own translated stock
// text, so the button is created under a neutral id and takes `id` only once its label is set;
// Enter, Escape and the dialog's own OK and Cancel handling go by the id and still work.
wxButton* NewLabelledButton(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
                            const wxSize& size, const wxString& name);
