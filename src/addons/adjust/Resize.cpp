#include "addons/adjust/Resize.h"

#include "addons/adjust/ResizeFields.h"
#include "addons/common/DialogKeyboard.h"
#include "base/Settings.h"
#include "kernels/pixels/Resample.h"
#include "model/image/ImageBuffers.h"
#include "model/tmDocument.h"

#include <climits>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

tmResize::tmResize() {
    Init("Resize", "Change the image size.", false);
}

bool tmResize::SizeAllowed(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1 || width > INT_MAX || height > INT_MAX)
        return false;
    return std::uint64_t(width) * std::uint64_t(height) <= settings::MaxImagePixels();
}

short tmResize::Apply(tmImage* image, tmCommandBase* record) {
    auto* resize = dynamic_cast<tmResizeCmd*>(record);
    if (!resize || !image || !image->IsOk())
        return 0;
    if (!SizeAllowed(resize->m_Width, resize->m_Height))
        return 0;
    // Equal to Scale(w, h, wxIMAGE_QUALITY_HIGH) bit for bit, on all cores, into a new image so
    // pixel data shared with other images is never written.
    const int width = int(resize->m_Width), height = int(resize->m_Height);
    if (width == image->GetWidth() && height == image->GetHeight())
        return 0; // the toolkit answers an unchanged size with the image itself
    tmImage scaled = NewImage(width, height, image->HasAlpha());
    if (!scaled.IsOk() || !kernels::Resample(ReadBuffer(*image), WriteBuffer(scaled)))
        return 0;
    CopyImageProperties(*image, scaled);
    // A cursor's hot spot scales with it, as the toolkit does.
    const long oldWidth = image->GetWidth(), oldHeight = image->GetHeight();
    if (image->HasOption(wxIMAGE_OPTION_CUR_HOTSPOT_X))
        scaled.SetOption(
            wxIMAGE_OPTION_CUR_HOTSPOT_X,
            int((image->GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X) * width) / oldWidth));
    if (image->HasOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y))
        scaled.SetOption(
            wxIMAGE_OPTION_CUR_HOTSPOT_Y,
            int((image->GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y) * height) / oldHeight));
    *image = scaled;
    return 0;
}

short tmResize::Execute(tmImageHandler* images) {
    if (RunEffectDialog<CResize>(this, m_Record, images, "Resize Image") && m_Document) {
        tmSelectionHandler& selection = m_Document->m_Selection;
        selection.EndDrag();
        selection.Hide();
    }
    return 0;
}

CResize::CResize(wxWindow* parent, const wxString& title)
    : tmEffectDialog(parent, title, kEffectDialogStyleB) {}

tmResizeCmd* CResize::Record() const {
    return dynamic_cast<tmResizeCmd*>(m_Record);
}

int CResize::HeightForWidth(float ratio, long width) {
    return resizefields::HeightForWidth(ratio, width);
}

int CResize::WidthForHeight(float ratio, long height) {
    return resizefields::WidthForHeight(ratio, height);
}

wxString CResize::TooLargeMessage(int width, int height) {
    const unsigned long long millions = settings::MaxImagePixels() / 1000000ULL;
    return wxString::Format("An image of %d x %d pixels is too large for this computer's memory.\n"
                            "Please choose a size of at most %llu million pixels.",
                            width, height, millions);
}

void CResize::SetData(cAddOnBase* addOn, tmAddOnCommandExtend* record, tmImageHandler* images) {
    tmEffectDialog::SetData(addOn, record, images);
    const tmImage& current = images->m_Current;
    const int w = current.IsOk() ? current.GetWidth() : 0;
    const int h = current.IsOk() ? current.GetHeight() : 0;
    // Without a picture there is no ratio; any finite one keeps the arithmetic harmless.
    m_Ratio = (w > 0 && h > 0) ? float(double(h) / double(w)) : 1.0f;
    m_OrigWidth = w;
    m_OrigHeight = h;
    if (tmResizeCmd* size = Record()) {
        size->m_Width = w;
        size->m_Height = h;
    }

    SetUpFrame("Resize Image", 271, 238);
    WithDialogFont(new wxStaticBox(this, ID_BOX, "New size", wxPoint(16, 16), wxSize(225, 121), 0));
    WithDialogFont(new wxStaticText(this, ID_HEIGHT_LABEL, "Height:", wxPoint(40, 88),
                                    wxDefaultSize, 0, "WxStaticText2"));
    WithDialogFont(new wxStaticText(this, ID_WIDTH_LABEL, "Width:", wxPoint(40, 56), wxDefaultSize,
                                    0, "WxStaticText1"));
    m_NewHeight =
        WithDialogFont(new wxTextCtrl(this, ID_HEIGHT, "400", wxPoint(112, 88), wxSize(89, 19), 0,
                                      wxDefaultValidator, "m_NewHeight"));
    m_NewWidth =
        WithDialogFont(new wxTextCtrl(this, ID_WIDTH, "400", wxPoint(112, 56), wxSize(89, 19), 0,
                                      wxDefaultValidator, "m_NewWidth"));
    CreateCancelAndOk(wxPoint(56, 152), wxPoint(152, 152));
    m_NewWidth->ChangeValue(wxString::Format("%d", w));
    m_NewHeight->ChangeValue(wxString::Format("%d", h));

    Bind(wxEVT_TEXT, &CResize::OnWidthChanged, this, ID_WIDTH);
    Bind(wxEVT_TEXT, &CResize::OnHeightChanged, this, ID_HEIGHT);
    Bind(wxEVT_BUTTON, &CResize::OnOK, this, wxID_OK);
    ArrangeDialogKeyboard(*this);
    m_Built = true;
}

void CResize::SetNewSize(int width, int height) {
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    if (tmResizeCmd* size = Record()) {
        size->m_Width = width;
        size->m_Height = height;
    }
    m_NewWidth->ChangeValue(wxString::Format("%d", width));
    m_NewHeight->ChangeValue(wxString::Format("%d", height));
    Refresh(true, nullptr);
}

void CResize::ResetFields() {
    m_NewWidth->ChangeValue(wxString::Format("%d", m_OrigWidth));
    m_NewHeight->ChangeValue(wxString::Format("%d", m_OrigHeight));
    // OK must apply exactly the size shown.
    if (tmResizeCmd* size = Record()) {
        size->m_Width = m_OrigWidth;
        size->m_Height = m_OrigHeight;
    }
}

bool CResize::ReadTypedSide(wxTextCtrl* field, long& value) {
    if (!m_Built)
        return false;
    if (resizefields::ParseSide(field->GetValue(), value))
        return true;
    WrongInput();
    return false;
}

void CResize::OnWidthChanged(wxCommandEvent&) {
    long v = 0;
    if (ReadTypedSide(m_NewWidth, v))
        SetNewSize(int(v), HeightForWidth(m_Ratio, v));
}

void CResize::OnHeightChanged(wxCommandEvent&) {
    long v = 0;
    if (ReadTypedSide(m_NewHeight, v))
        SetNewSize(WidthForHeight(m_Ratio, v), int(v));
}

void CResize::WrongInput() {
    wxMessageBox(wxGetTranslation("Error: Please enter a number!"), wxGetTranslation("Wrong Input"),
                 wxOK | wxCENTRE, this);
    ResetFields();
}

void CResize::OnOK(wxCommandEvent& event) {
    const tmResizeCmd* size = Record();
    if (size && m_OrigWidth > 0 && !tmResize::SizeAllowed(size->m_Width, size->m_Height)) {
        // Refused before the toolkit tries to allocate it; the dialog stays open.
        wxMessageBox(TooLargeMessage(size->m_Width, size->m_Height), "Image Too Large",
                     wxOK | wxCENTRE | wxICON_ERROR, this);
        return;
    }
    event.Skip();
}
