/*
 * Implements the Resize command and its dialog. In a batch, ParseArguments turns "WxH", "W", "xH"
 * or "P%" into a form and sides. SetParameters then works out the final size with the dialog's own
 * ratio arithmetic and checks it against the pixel limit. In the dialog, SetData builds the
 * controls, and each typed side updates the record through SetNewSize; OK is refused beyond the
 * limit. Apply resamples into a new image of the recorded size, copies its properties and scales
 * any cursor hot spot. Execute hides the selection once the dialog has applied a change.
 */
#include "addons/adjust/Resize.h"

#include "addons/adjust/ResizeFields.h"
#include "addons/common/DialogKeyboard.h"
#include "base/Settings.h"
#include "kernels/pixels/Resample.h"
#include "kernels/text/WholeNumbers.h"
#include "model/image/ImageBuffers.h"
#include "model/tmDocument.h"

#include <algorithm>
#include <climits>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

tmResize::tmResize() {
    Init("Resize", "Change the image size.", false);
    const std::string limit = std::to_string(resizefields::kMaxTypedSide);
    // The help text is built from the two limits, so it stays in step with the checks below.
    Declare({"resize",
             {},
             "resize=WxH|W|xH|P%",
             "; a missing side follows the picture's ratio, P% scales both sides (P 1.." +
                 std::to_string(kMaxResizePercent) + "); sides over " + limit + " are taken as " +
                 limit,
             5});
}

std::unique_ptr<tmCommandBase> tmResize::NewRecord() const {
    return std::make_unique<tmResizeCmd>();
}

bool tmResize::ParseArguments(const std::string& args, std::vector<int>& values,
                              std::string& why) const {
    // Values are cleared first, so a failed parse leaves them empty.
    values.clear();
    // Percent form: "50%" gives {Percent, 50}. "0%" and "1001%" are refused with a reason. Text
    // that does not parse, such as a lone "%", returns false without setting one.
    if (!args.empty() && args.back() == '%') {
        int percent = 0;
        if (!kernels::ParseWholeNumber(args.substr(0, args.size() - 1), percent))
            return false;
        if (percent < 1 || percent > kMaxResizePercent) {
            why = "the percentage must lie between 1 and " + std::to_string(kMaxResizePercent);
            return false;
        }
        values = {Percent, percent};
        return true;
    }
    // Only the first 'x' splits the text. "640x480" gives Both, "640" gives WidthOnly with height
    // 0, and "x480" gives HeightOnly with width 0.
    const auto x = args.find('x');
    int width = 0, height = 0;
    ResizeForm form = Both;
    if (x == std::string::npos) {
        if (!kernels::ParseWholeNumber(args, width))
            return false;
        form = WidthOnly;
    } else if (x == 0) {
        if (!kernels::ParseWholeNumber(args.substr(1), height))
            return false;
        form = HeightOnly;
    } else if (!kernels::ParseWholeNumber(args.substr(0, x), width) ||
               !kernels::ParseWholeNumber(args.substr(x + 1), height)) {
        return false;
    }
    // The side left to the ratio is 0 and is not checked, but a named side must be at least 1:
    // "x0" is refused.
    if ((form != HeightOnly && width < 1) || (form != WidthOnly && height < 1)) {
        why = "a side must be at least 1 pixel";
        return false;
    }
    // The dialog takes a typed side over the limit as the limit.
    const int most = int(resizefields::kMaxTypedSide);
    // Sides over the limit are clamped rather than refused, and an unnamed side stays 0.
    values = {form, std::min(width, most), std::min(height, most)};
    return true;
}

namespace {

std::string SizeText(long long width, long long height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

bool tmResize::SetParameters(tmCommandBase& record, const std::vector<int>& values, int width,
                             int height, std::string& why) const {
    auto* resize = dynamic_cast<tmResizeCmd*>(&record);
    // The percent form carries two values; every other form carries three.
    const bool percent = !values.empty() && values[0] == Percent;
    if (!resize || values.size() != (percent ? 2u : 3u) || width <= 0 || height <= 0) {
        why = "a resize needs a picture and a size";
        return false;
    }
    // The dialog's arithmetic: the ratio of the picture in single precision, the other side
    // truncated and at least 1.
    const float ratio = float(double(height) / double(width));
    // The sides are held in long long because a percentage up to 1000 times a side can pass
    // INT_MAX.
    long long newWidth = 0, newHeight = 0;
    switch (values[0]) {
    case Both:
        newWidth = values[1];
        newHeight = values[2];
        break;
    case WidthOnly:
        newWidth = values[1];
        // Worked example: an 800x600 picture has ratio 0.75, so width 400 gives height 300.
        // WidthForHeight divides instead, so height 300 gives width 400.
        newHeight = CResize::HeightForWidth(ratio, values[1]);
        break;
    case HeightOnly:
        newWidth = CResize::WidthForHeight(ratio, values[2]);
        newHeight = values[2];
        break;
    case Percent:
        // The division truncates: 50% of 801 gives 400.
        newWidth = (long long)width * values[1] / 100;
        newHeight = (long long)height * values[1] / 100;
        break;
    default:
        why = "a resize needs a picture and a size";
        return false;
    }
    // A side that truncates to 0 becomes 1; for example, 1% of 50 gives 0, which becomes 1.
    newWidth = std::max(newWidth, 1LL);
    newHeight = std::max(newHeight, 1LL);
    // SizeAllowed also rejects sides above INT_MAX, which makes the int casts below fit.
    if (!SizeAllowed(newWidth, newHeight)) {
        why = SizeText(newWidth, newHeight) + " pixels is more than this computer's memory allows";
        return false;
    }
    resize->m_Width = int(newWidth);
    resize->m_Height = int(newHeight);
    return true;
}

bool tmResize::SizeAllowed(std::int64_t width, std::int64_t height) {
    // Bounding each side by INT_MAX keeps their product below 2^62, so the 64-bit multiplication
    // cannot wrap.
    if (width < 1 || height < 1 || width > INT_MAX || height > INT_MAX)
        return false;
    return std::uint64_t(width) * std::uint64_t(height) <= settings::MaxImagePixels();
}

short tmResize::Apply(tmImage* image, tmCommandBase* record) {
    auto* resize = dynamic_cast<tmResizeCmd*>(record);
    // A record of another type or an unusable image leaves the image as it is, and 0 is returned.
    if (!resize || !image || !image->IsOk())
        return 0;
    // A record can hold 0x0 when the dialog opened without a picture; such a size is rejected
    // here.
    if (!SizeAllowed(resize->m_Width, resize->m_Height))
        return 0;
    // Equal to Scale(w, h, wxIMAGE_QUALITY_HIGH) bit for bit, on all cores, into a new image so
    // pixel data shared with other images is never written.
    const int width = int(resize->m_Width), height = int(resize->m_Height);
    if (width == image->GetWidth() && height == image->GetHeight())
        return 0; // the toolkit answers an unchanged size with the image itself
    // The new image has alpha only when the source has it.
    tmImage scaled = NewImage(width, height, image->HasAlpha());
    // If allocation or resampling fails, the original image stays unchanged.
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
    // The selection is dropped only when the dialog reports success and a document exists.
    if (RunEffectDialog<CResize>(this, images, "Resize Image") && images->m_Document) {
        tmSelectionHandler& selection = images->m_Document->m_Selection;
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

// SetParameters calls this wrapper too, so the batch and the dialog compute the other side
// identically.
int CResize::HeightForWidth(float ratio, long width) {
    return resizefields::HeightForWidth(ratio, width);
}

int CResize::WidthForHeight(float ratio, long height) {
    return resizefields::WidthForHeight(ratio, height);
}

wxString CResize::TooLargeMessage(int width, int height) {
    // The limit is shown in whole millions, truncated: 2,500,000 pixels reads as 2.
    const unsigned long long millions = settings::MaxImagePixels() / 1000000ULL;
    return wxString::Format("An image of %d x %d pixels is too large for this computer's memory.\n"
                            "Please choose a size of at most %llu million pixels.",
                            width, height, millions);
}

void CResize::SetData(cAddOnBase* addOn, tmAddOnCommandExtend* record, tmImageHandler* images) {
    tmEffectDialog::SetData(addOn, record, images);
    const tmImage& current = images->m_Current;
    // Without a picture the original size is 0x0.
    const int w = current.IsOk() ? current.GetWidth() : 0;
    const int h = current.IsOk() ? current.GetHeight() : 0;
    // Without a picture there is no ratio; any finite one keeps the arithmetic harmless.
    m_Ratio = (w > 0 && h > 0) ? float(double(h) / double(w)) : 1.0f;
    m_OrigWidth = w;
    m_OrigHeight = h;
    // The record starts at the original size, so pressing OK without typing keeps it, and Apply
    // then returns early.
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
    // ChangeValue sends no text event, and the handlers are bound only afterwards, so the initial
    // "400" never reaches them.
    m_NewWidth->ChangeValue(wxString::Format("%d", w));
    m_NewHeight->ChangeValue(wxString::Format("%d", h));

    Bind(wxEVT_TEXT, &CResize::OnWidthChanged, this, ID_WIDTH);
    Bind(wxEVT_TEXT, &CResize::OnHeightChanged, this, ID_HEIGHT);
    Bind(wxEVT_BUTTON, &CResize::OnOK, this, wxID_OK);
    ArrangeDialogKeyboard(*this);
    // Until this flag is set, ReadTypedSide ignores text events from building the controls.
    m_Built = true;
}

// Sides below 1 are raised to 1: on a 1000x10 picture, width 1 gives height 0, which becomes 1.
void CResize::SetNewSize(int width, int height) {
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    if (tmResizeCmd* size = Record()) {
        size->m_Width = width;
        size->m_Height = height;
    }
    // ChangeValue rewrites both fields without sending text events, so filling in the other side
    // does not trigger its handler in turn.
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

// Events that arrive before SetData has finished are ignored.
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
    // Worked example: on an 800x600 picture, typing 400 in the width field sets the height to 300.
    if (ReadTypedSide(m_NewWidth, v))
        SetNewSize(int(v), HeightForWidth(m_Ratio, v));
}

void CResize::OnHeightChanged(wxCommandEvent&) {
    long v = 0;
    if (ReadTypedSide(m_NewHeight, v))
        SetNewSize(WidthForHeight(m_Ratio, v), int(v));
}

// After the message, both the fields and the record go back to the original size.
void CResize::WrongInput() {
    wxMessageBox(wxGetTranslation("Error: Please enter a number!"), wxGetTranslation("Wrong Input"),
                 wxOK | wxCENTRE, this);
    ResetFields();
}

void CResize::OnOK(wxCommandEvent& event) {
    const tmResizeCmd* size = Record();
    // Returning without Skip keeps the dialog open, while Skip lets the normal OK handling close
    // it. With no picture (m_OrigWidth 0) the check is passed over, and Apply then refuses the 0x0
    // size.
    if (size && m_OrigWidth > 0 && !tmResize::SizeAllowed(size->m_Width, size->m_Height)) {
        // Refused before the toolkit tries to allocate it; the dialog stays open.
        wxMessageBox(TooLargeMessage(size->m_Width, size->m_Height), "Image Too Large",
                     wxOK | wxCENTRE | wxICON_ERROR, this);
        return;
    }
    event.Skip();
}
