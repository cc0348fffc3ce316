#pragma once
// Helpers of the clipboard-editing and view-mode tests: menu identifiers by add-on class,
// message-box expectations that check the text, the real clipboard, and a real modal run.
#include "AddOnMenuId.h"
#include "GuiTestSupport.h"

#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "ui/tmFrame.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

// A message box with exactly this text, caption and button/position style, answered with OK.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox> {
public:
    ExpectMessageBox(const wxString& message, const wxString& caption, long style)
        : m_Message(message), m_Caption(caption), m_Style(style) {
        m_description = "message box \"" + message + "\"";
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        EXPECT_EQ(dlg->GetMessage(), m_Message);
        EXPECT_EQ(dlg->GetCaption(), m_Caption);
        const long kinds = wxOK | wxCANCEL | wxYES_NO | wxCENTRE;
        EXPECT_EQ(dlg->GetMessageDialogStyle() & kinds, m_Style) << m_Message;
        return wxID_OK;
    }

private:
    wxString m_Message;
    wxString m_Caption;
    long m_Style;
};

// Watches message boxes that run their real modal loop, without deciding them: the last one's
// text, how many came and whether one is open now. `onShown` runs as each one comes up.
struct MessageBoxWatch : wxModalDialogHook {
    wxString message;
    bool open = false;
    int shown = 0;
    std::function<void()> onShown;

    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            message = box->GetMessage();
            open = true;
            ++shown;
            if (onShown)
                onShown();
        }
        return wxID_NONE; // the real modal loop goes on
    }
    void Exit(wxDialog*) override { open = false; }
};

// Runs `action`, letting the one message box it shows go through the real ShowModal; the box is
// closed from inside its own modal loop (first from CallAfter, then retried by a timer until it
// is gone) by pressing Return, as a user would. Returns the message the box showed.
inline wxString RunWithRealMessageBox(const std::function<void()>& action) {
    MessageBoxWatch watch;
    watch.onShown = [] { wxTheApp->CallAfter([] { wxUIActionSimulator().Char(WXK_RETURN); }); };
    // Watches without deciding; the harness, once allowed, lets the box run for real.
    AllowRealModalDialogs(true);
    watch.Register();
    wxTimer retry;
    retry.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (watch.open)
            wxUIActionSimulator().Char(WXK_RETURN);
    });
    retry.Start(300);
    action();
    retry.Stop();
    watch.Unregister();
    AllowRealModalDialogs(false);
    EXPECT_EQ(watch.shown, 1);
    EXPECT_FALSE(watch.open);
    return watch.message;
}

inline void PutImageOnClipboard(const wxImage& image) {
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image, 24))));
    wxTheClipboard->Close();
}

inline void PutTextOnClipboard(const wxString& text) {
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->SetData(new wxTextDataObject(text)));
    wxTheClipboard->Close();
}

// The bitmap on the clipboard as an image; invalid when it holds none.
inline wxImage ClipboardImage() {
    wxBitmapDataObject data;
    wxImage image;
    if (wxTheClipboard->Open()) {
        if (wxTheClipboard->GetData(data))
            image = data.GetBitmap().ConvertToImage();
        wxTheClipboard->Close();
    }
    return image;
}

// The scroll area a canvas was given, in pixels: its virtual size as set, not widened to the
// window as GetVirtualSize() does when the area is smaller than the window.
inline wxSize ScrollAreaOf(wxScrolledWindow* canvas) {
    struct Access : wxWindow {
        static wxSize wxWindowBase::*VirtualSize() { return &Access::m_virtualSize; }
    };
    int ux = 0, uy = 0;
    canvas->GetScrollPixelsPerUnit(&ux, &uy);
    EXPECT_EQ(ux, 1);
    EXPECT_EQ(uy, 1);
    return canvas->*Access::VirtualSize();
}

// Every pixel tells where it came from: red = x, green = y, blue = x ^ y (all mod 256).
inline wxImage NumberedImage(int w, int h) {
    wxImage image(w, h, false);
    unsigned char* p = image.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            *p++ = static_cast<unsigned char>(x);
            *p++ = static_cast<unsigned char>(y);
            *p++ = static_cast<unsigned char>(x ^ y);
        }
    return image;
}

// Whether `image` equals the area `r` of a numbered image.
inline ::testing::AssertionResult ShowsNumberedArea(const wxImage& image, const wxRect& r) {
    if (!image.IsOk())
        return ::testing::AssertionFailure() << "no image";
    if (image.GetSize() != r.GetSize())
        return ::testing::AssertionFailure()
               << "size " << image.GetWidth() << "x" << image.GetHeight() << ", expected "
               << r.width << "x" << r.height;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const int sx = r.x + x, sy = r.y + y;
            if (image.GetRed(x, y) != (sx & 255) || image.GetGreen(x, y) != (sy & 255) ||
                image.GetBlue(x, y) != ((sx ^ sy) & 255))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
        }
    return ::testing::AssertionSuccess();
}
