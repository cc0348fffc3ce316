#include "addons/common/DialogKeyboard.h"

#include <algorithm>
#include <vector>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/statbox.h>

namespace {

// Controls whose middles lie this close vertically read as one row (a check box beside
// buttons, a label beside its field).
constexpr int kRowTolerance = 12;

struct Placed {
    wxWindow* window;
    int rowKey; // the middle, or the top of a group box
    int x;
};

} // namespace

void ArrangeDialogKeyboard(wxDialog& dialog) {
    std::vector<Placed> controls;
    for (wxWindow* child : dialog.GetChildren()) {
        if (child->IsTopLevel())
            continue;
        const wxRect r = child->GetRect();
        const bool group = dynamic_cast<wxStaticBox*>(child) != nullptr;
        controls.push_back({child, group ? r.y : r.y + r.height / 2, r.x});
    }
    std::stable_sort(controls.begin(), controls.end(),
                     [](const Placed& a, const Placed& b) { return a.rowKey < b.rowKey; });
    // Cut the column into rows, then read each row from the left.
    for (size_t start = 0; start < controls.size();) {
        size_t end = start + 1;
        while (end < controls.size() &&
               controls[end].rowKey - controls[start].rowKey <= kRowTolerance)
            ++end;
        std::stable_sort(controls.begin() + long(start), controls.begin() + long(end),
                         [](const Placed& a, const Placed& b) { return a.x < b.x; });
        start = end;
    }
    for (size_t i = 1; i < controls.size(); ++i)
        controls[i].window->MoveAfterInTabOrder(controls[i - 1].window);

    // The toolkit would focus the first child that takes focus at all, a read-only box too.
    dialog.Bind(wxEVT_INIT_DIALOG, [&dialog](wxInitDialogEvent& event) {
        event.Skip();
        for (wxWindow* child : dialog.GetChildren())
            if (child->IsShown() && child->IsEnabled() && child->AcceptsFocusFromKeyboard()) {
                child->SetFocus();
                break;
            }
    });

    if (auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK))) {
        ok->SetDefault();
        dialog.SetAffirmativeId(wxID_OK);
    }
}
