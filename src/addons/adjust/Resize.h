#pragma once
// Resize: scales the whole image to a width and height typed into the dialog; the two fields
// are coupled through the image's aspect ratio.
#include "addons/common/EffectDialog.h"
#include "model/records/tmCommandBase.h"

#include <cstdint>

class wxTextCtrl;

class tmResizeCmd : public tmRecordOf<tmResizeCmd> {
public:
    int m_Height = 0;
    int m_Width = 0;
};

class tmResize : public cAddOnBase {
public:
    // How the batch names the new size: both sides, one side (the other follows the picture's
    // ratio), or a percentage of both. The batch's values are {form, width, height} (a side left
    // to the ratio is 0) or {Percent, percentage}.
    enum ResizeForm { Both, WidthOnly, HeightOnly, Percent };
    // Percentages the batch may name.
    static constexpr int kMaxResizePercent = 1000;

    tmResize();

    // wxImage::Rescale(width, height, wxIMAGE_QUALITY_HIGH). A size that is not positive or
    // exceeds the pixel limit leaves the image as it is, without calling the toolkit.
    short Apply(tmImage* image, tmCommandBase* record) override;
    // After a change the selection is dropped: its corners no longer match the picture.
    short Execute(tmImageHandler* images) override;

    // Whether an image of this size may be made: both sides positive and the pixel count, taken
    // in 64 bits, within settings::MaxImagePixels().
    static bool SizeAllowed(std::int64_t width, std::int64_t height);

    std::unique_ptr<tmCommandBase> NewRecord() const override;
    // "WxH", "W", "xH" or "P%"; typed sides over the dialog's limit are taken as the limit.
    bool ParseArguments(const std::string& args, std::vector<int>& values,
                        std::string& why) const override;
    // The new size as the dialog computes it from what was typed, refused beyond the pixel limit.
    bool SetParameters(tmCommandBase& record, const std::vector<int>& values, int width, int height,
                       std::string& why) const override;
};

class CResize : public tmEffectDialog {
public:
    enum {
        ID_BOX = 1010,
        ID_WIDTH = 1011,
        ID_HEIGHT = 1013,
        ID_WIDTH_LABEL = 1015,
        ID_HEIGHT_LABEL = 1016
    };

    // Creates the window only; the controls are built by SetData.
    CResize(wxWindow* parent, const wxString& title);

    // Takes the size of the current image as the start, builds the controls and shows the size.
    void SetData(cAddOnBase* addOn, tmAddOnCommandExtend* record, tmImageHandler* images) override;

    // Stores a new size (sides below 1 taken as 1) in the record and shows it.
    void SetNewSize(int width, int height);
    // Shows the size the image had when the dialog opened, and records it again.
    void ResetFields();

    // The other side for a typed one, from the ratio in single precision as the dialog keeps it,
    // multiplied (or divided) in double precision and truncated; kept within int.
    static int HeightForWidth(float ratio, long width);
    static int WidthForHeight(float ratio, long height);

    // The message shown when OK is pressed with a size beyond the pixel limit.
    static wxString TooLargeMessage(int width, int height);

    float m_Ratio = 1.0f;
    int m_OrigWidth = 0;
    int m_OrigHeight = 0;
    wxTextCtrl* m_NewWidth = nullptr;
    wxTextCtrl* m_NewHeight = nullptr;

private:
    void OnWidthChanged(wxCommandEvent& event);
    void OnHeightChanged(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    // Reads a typed side (capped at 20000) once the controls are built. Text that is not a
    // 32-bit number is refused with a message, and the fields go back to the original size.
    bool ReadTypedSide(wxTextCtrl* field, long& value);
    void WrongInput();

    tmResizeCmd* Record() const;
    bool m_Built = false;
};
