/*
 * Supplies the dialogs' shared font and push buttons that take their id only after their label is
 * set.
 */
#include "addons/common/DialogControls.h"

#include <wx/button.h>

wxFont DialogFont() {
    return wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).FaceName("Tahoma"));
}

wxButton* NewLabelledButton(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
                            const wxSize& size, const wxString& name) {
    auto* button = new wxButton(parent, wxID_ANY, label, pos, size, 0, wxDefaultValidator, name);
    // The real id is assigned only after construction, so GTK keeps the given label.
    button->SetId(id);
    return button;
}
