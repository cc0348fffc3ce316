#pragma once
// What the parameter dialogs (blur, brightness and contrast, resize, threshold, white balance)
// have in common: how they are built, how they close, and how they show their effect live in
// the document's view while the user moves a control.
#include "addons/common/DialogControls.h"
#include "model/addon/cAddOnBase.h"
#include "model/image/tmImage.h"
#include "model/image/tmImageHandler.h"
#include "model/records/tmCommandBase.h"

#include <memory>
#include <wx/dialog.h>

class wxCheckBox;
class wxSlider;

// Sends every kind of scroll event of the slider `id` (line, page, thumb track and release, top,
// bottom, end of scroll) to the same handler.
template <class Class>
void BindSliderScroll(Class* dialog, void (Class::*handler)(wxScrollEvent&), int id) {
    for (wxEventType type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
          wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        dialog->Bind(wxEventTypeTag<wxScrollEvent>(type), handler, dialog, id);
}

// Style A (child of the document window) and style B (a top-level dialog of its own).
constexpr long kEffectDialogStyleA = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX;
constexpr long kEffectDialogStyleB = kEffectDialogStyleA | wxDIALOG_NO_PARENT;

// Identifier of the "Show Preview" check box in every dialog that has one.
constexpr int kShowPreviewId = 1016;

class tmEffectDialog : public wxDialog {
public:
    tmEffectDialog(wxWindow* parent, const wxString& title, long style);

    // Stores the add-on, the record the dialog edits and the document's images (none owned).
    virtual void SetData(cAddOnBase* addOn, tmAddOnCommandExtend* record, tmImageHandler* images);

    cAddOnBase* m_AddOn = nullptr;
    tmAddOnCommandExtend* m_Record = nullptr;
    tmImageHandler* m_ImageHandler = nullptr;

protected:
    // Title, no icon, outer size, centred: the frame every dialog's controls go into.
    void SetUpFrame(const wxString& title, int width, int height);

    // The "&Cancel" and "OK" buttons (75 x 25, named m_Cancel and m_OK) at the given places.
    void CreateCancelAndOk(const wxPoint& cancel, const wxPoint& ok);

    // A slider from `minimum` to `maximum` standing at `start`.
    wxSlider* CreateSlider(int id, int minimum, int maximum, int start, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name);

    // The close box cancels. The dialog lives on Execute's stack, so it must only end its modal
    // loop here; destroying it would free that stack object on the next idle.
    void OnClose(wxCloseEvent& event);
};

// A dialog that previews its effect: the preview is the add-on's own Apply on the current image
// with the very record that OK submits, computed by the views for what they show.
class tmPreviewDialog : public tmEffectDialog {
public:
    tmPreviewDialog(wxWindow* parent, const wxString& title, long style);
    // Drops the preview image; the views then show the current image again.
    ~tmPreviewDialog() override;

    // Computes and shows the preview of the record's parameters at once.
    void ShowPreviewNow();

    // Whether a preview of the record's values is waiting for the next idle step.
    bool IsPreviewPending() const { return m_PreviewPending; }

protected:
    // The record has new parameters: preview them at the next quiet moment. Scroll events can
    // arrive much faster than a large image is processed; however many arrive in between, only
    // one preview is computed, with the newest values.
    void RequestPreview();

    // Creates the ticked "Show Preview" check box. Unticked, the view shows the current image
    // unchanged; ticked again, the preview of the current values returns.
    wxCheckBox* CreateShowPreview(const wxString& label, const wxPoint& pos);

    // Set once the record holds values the user chose (or that are previewed from the start).
    bool m_HasPreviewValues = false;

private:
    void RunPendingPreview();
    void ShowUnchanged();
    void OnShowPreview(wxCommandEvent& event);

    wxCheckBox* m_ShowPreview = nullptr;
    bool m_PreviewPending = false;
    bool m_StepScheduled = false;
};

// The sequence every parameter add-on's Execute follows: a new record of the add-on, owned here
// while the dialog on the stack edits it; OK submits it as an undoable change, anything else
// drops it. Returns whether the record was submitted. A document without a picture has nothing
// to adjust: no dialog opens.
template <class Dialog>
bool RunEffectDialog(cAddOnBase* addOn, tmImageHandler* images, const wxString& title) {
    if (!cAddOnBase::HasPicture(images))
        return false;
    std::unique_ptr<tmCommandBase> record = addOn->NewRecord();
    auto* parameters = dynamic_cast<tmAddOnCommandExtend*>(record.get());
    if (!parameters)
        return false;
    Dialog dialog(images->GetParentWindow(), title);
    dialog.SetData(addOn, parameters, images);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    addOn->SubmitCommand(images, record.release());
    return true;
}
