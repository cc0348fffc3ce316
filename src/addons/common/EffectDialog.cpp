/*
 * Builds the frame, buttons and sliders the parameter dialogs share, and runs their live preview.
 * tmEffectDialog keeps the add-on, record and image handler that SetData hands it, and turns the
 * close box into a cancel. tmPreviewDialog merges preview requests: RequestPreview marks one
 * pending and queues a single RunPendingPreview with CallAfter, which runs ShowPreviewNow to put
 * the preview effect into the image handler and refresh the views. The "Show Preview" check box
 * switches between that preview and the unchanged current image, and the destructor drops the
 * preview. SetData must come first, because ShowPreviewNow does nothing without all three
 * pointers.
 */
#include "addons/common/EffectDialog.h"

#include "model/records/tmCommandBase.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/slider.h>

tmEffectDialog::tmEffectDialog(wxWindow* parent, const wxString& title, long style)
    : wxDialog(parent, 1, title, wxDefaultPosition, wxDefaultSize, style, "dialog") {
    Bind(wxEVT_CLOSE_WINDOW, &tmEffectDialog::OnClose, this);
}

void tmEffectDialog::SetData(cAddOnBase* addOn, tmAddOnCommandExtend* record,
                             tmImageHandler* images) {
    m_AddOn = addOn;
    m_Record = record;
    m_ImageHandler = images;
}

void tmEffectDialog::SetUpFrame(const wxString& title, int width, int height) {
    SetTitle(title);
    SetIcon(wxNullIcon);
    // The position 8, 8 holds only until Centre moves the frame; width and height are its outer
    // size.
    SetSize(8, 8, width, height);
    Centre(wxBOTH);
}

void tmEffectDialog::CreateCancelAndOk(const wxPoint& cancel, const wxPoint& ok) {
    // The standard ids matter: wxDialog ends its modal loop with wxID_OK or wxID_CANCEL when these
    // buttons are pressed, which is what RunEffectDialog's ShowModal tests.
    WithDialogFont(
        NewLabelledButton(this, wxID_CANCEL, "&Cancel", cancel, wxSize(75, 25), "m_Cancel"));
    WithDialogFont(NewLabelledButton(this, wxID_OK, "OK", ok, wxSize(75, 25), "m_OK"));
}

wxSlider* tmEffectDialog::CreateSlider(int id, int minimum, int maximum, int start,
                                       const wxPoint& pos, const wxSize& size, long style,
                                       const wxString& name) {
    // wxSlider takes the value before the range, so `start` comes ahead of `minimum` and `maximum`
    // here.
    return WithDialogFont(new wxSlider(this, id, start, minimum, maximum, pos, size, style,
                                       wxDefaultValidator, name));
}

void tmEffectDialog::OnClose(wxCloseEvent&) {
    // Ending the modal loop with wxID_CANCEL makes RunEffectDialog drop the record, just like the
    // Cancel button.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

tmPreviewDialog::tmPreviewDialog(wxWindow* parent, const wxString& title, long style)
    : tmEffectDialog(parent, title, style) {}

tmPreviewDialog::~tmPreviewDialog() {
    // The pointer stays null when SetData was never called, so there is then no preview to clear.
    if (m_ImageHandler)
        m_ImageHandler->ClearPreview();
}

wxCheckBox* tmPreviewDialog::CreateShowPreview(const wxString& label, const wxPoint& pos) {
    m_ShowPreview = WithDialogFont(new wxCheckBox(this, kShowPreviewId, label, pos, wxSize(97, 17),
                                                  0, wxDefaultValidator, "m_ShowPreview"));
    // Ticked from the start, so every request previews until the user unticks it.
    m_ShowPreview->SetValue(true);
    // GTK's check mark and fallback font need a little more room than 97 x 17 for the label to
    // show in full; nothing lies to its right or below it that the growth could reach.
    wxSize size = m_ShowPreview->GetSize();
    // IncTo keeps the larger of each dimension: a best size of 110 x 15 gives 110 x 17, while 90 x
    // 20 gives 97 x 20.
    size.IncTo(m_ShowPreview->GetBestSize());
    m_ShowPreview->SetSize(size);
    Bind(wxEVT_CHECKBOX, &tmPreviewDialog::OnShowPreview, this, kShowPreviewId);
    return m_ShowPreview;
}

void tmPreviewDialog::RequestPreview() {
    // Set even when the preview is off, so that ticking the box again shows these values.
    m_HasPreviewValues = true;
    // Without a check box the preview is always on; unticked, the values wait in the record for
    // OnShowPreview.
    if (m_ShowPreview && !m_ShowPreview->GetValue())
        return;
    m_PreviewPending = true;
    // Only one step is queued at a time: ten scroll events before the next idle give one
    // RunPendingPreview, and it reads the record as the last event left it.
    if (!m_StepScheduled) {
        m_StepScheduled = true;
        CallAfter(&tmPreviewDialog::RunPendingPreview);
    }
}

void tmPreviewDialog::RunPendingPreview() {
    // Cleared before the preview runs, so any request made after this point queues a fresh step.
    m_StepScheduled = false;
    // The flag may already be cleared, by unticking or by a direct ShowPreviewNow, and then the
    // queued step does nothing.
    if (m_PreviewPending)
        ShowPreviewNow();
}

void tmPreviewDialog::ShowPreviewNow() {
    // Cleared first, so that a step already queued does not compute this same preview a second
    // time.
    m_PreviewPending = false;
    if (!m_AddOn || !m_Record || !m_ImageHandler)
        return;
    // Every preview starts again from the current image, so previews never accumulate. The
    // views compute only what they show of it; OK applies the record to the whole image.
    m_ImageHandler->SetPreviewEffect(m_AddOn, *m_Record);
    m_ImageHandler->UpdateViews();
}

void tmPreviewDialog::ShowUnchanged() {
    if (!m_ImageHandler)
        return;
    // The preview becomes the current image itself, so the views show the picture as it was.
    m_ImageHandler->SetPreview(m_ImageHandler->m_Current);
    m_ImageHandler->UpdateViews();
}

void tmPreviewDialog::OnShowPreview(wxCommandEvent&) {
    // When it is ticked before any values were chosen, the unchanged image is shown rather than a
    // preview of the record's untouched contents.
    if (m_ShowPreview->GetValue() && m_HasPreviewValues) {
        ShowPreviewNow();
    } else {
        // Dropping the pending flag keeps a queued step from bringing the preview back while the
        // box is unticked.
        m_PreviewPending = false;
        ShowUnchanged();
    }
}
