/*
 * Builds the Selection Ratio submenu and keeps the program-wide ratio choice, ratio::Chosen, in
 * step with the radio items of every document window's menu bar. Item ids are kFirstRatioId plus
 * the index into ratio::kChoices. SelectAll sets a document's selection to its whole current image
 * and redraws its views.
 */
#include "ui/SelectionCommands.h"

#include "model/display/SelectionRatio.h"
#include "model/tmDocument.h"

#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/menu.h>

// Ids 20004 to 20014 make eleven items; adding a ratio without widening that range stops the
// build.
static_assert(kLastRatioId - kFirstRatioId + 1 == ratio::kChoiceCount,
              "one menu id per selection ratio");

wxMenu* CreateSelectionRatioMenu() {
    auto* menu = new wxMenu;
    for (int i = 0; i < ratio::kChoiceCount; ++i) {
        // The numbers need no translation; Free and Original do.
        const wxString label = ratio::kChoices[i].w > 0
                                   ? wxString(ratio::kChoices[i].label)
                                   : wxGetTranslation(ratio::kChoices[i].label);
        // Entry i gets id kFirstRatioId + i, for example entry 2 gets 20006, which
        // ChooseSelectionRatio maps back.
        menu->AppendRadioItem(kFirstRatioId + i, label);
    }
    // Checking one radio item unchecks the rest of its group.
    menu->Check(kFirstRatioId + ratio::Chosen(), true);
    return menu;
}

void ChooseSelectionRatio(wxDocManager* manager, int index) {
    // An out-of-range index leaves both the choice and the menus unchanged.
    if (index < 0 || index >= ratio::kChoiceCount)
        return;
    // Stored before the manager check, so without a manager the ratio still changes.
    ratio::Chosen() = index;
    if (!manager)
        return;
    // Each document window has a menu bar of its own.
    for (wxDocument* doc : manager->GetDocumentsVector())
        for (wxView* view : doc->GetViewsVector()) {
            const auto* frame = wxDynamicCast(view->GetFrame(), wxFrame);
            wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
            // Frames that are not a wxFrame or have no menu bar are skipped.
            if (wxMenuItem* item = bar ? bar->FindItem(kFirstRatioId + index) : nullptr)
                item->Check(true);
        }
}

void SelectAll(tmDocument* doc) {
    if (!doc || !doc->m_ImageHandler.m_Current.IsOk())
        return;
    const wxSize size = doc->m_ImageHandler.m_Current.GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    // The rectangle starts at (0,0), so a 640 by 480 picture gives bounds (0,0,640,480).
    doc->m_Selection.SetBounds(wxRect(size));
    doc->UpdateAllViews(nullptr, nullptr);
}
