// A photo with a colour profile is shown in its true colours: converted from its profile to the
// screen's (sRGB unless the desktop publishes another on the X root window), while its pixels
// stay as they are.
#include "CanvasTestSupport.h"
#include "ColourProfiles.h"
#include "ProfiledFiles.h"
#include "TestPaths.h"

#include "addons/edit/Copy.h"
#include "addons/edit/Paste.h"
#include "addons/edit/PasteAsNew.h"
#include "model/display/ScreenColours.h"
#include "ui/ScreenProfile.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <lcms2.h>

namespace {

using profiledfiles::Bytes;

// Two colour patches side by side, 40 x 30 pixels each, saved as PNG with `icc` (none if empty).
std::string WritePatches(const std::string& name, const unsigned char (&left)[3],
                         const unsigned char (&right)[3], const Bytes& icc) {
    wxImage image(80, 30);
    image.SetRGB(wxRect(0, 0, 40, 30), left[0], left[1], left[2]);
    image.SetRGB(wxRect(40, 0, 40, 30), right[0], right[1], right[2]);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    Bytes png(out.GetSize());
    out.CopyTo(png.data(), png.size());
    const std::string path = MakeTempDir("screen-colours") + "/" + name;
    profiledfiles::WriteBytes(path, icc.empty() ? png : profiledfiles::WithMetadata(png, icc));
    return path;
}

// The colour the screen shows at the centre of each patch, the picture at 100 %.
std::vector<wxColour> ShownPatches(tmDocument* doc) {
    doc->m_ImageViewer.SetZoom(1.0f);
    doc->m_ImageViewer.UpdateScrollArea();
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    canvas->Refresh();
    PumpEvents(100);
    const wxImage screen = ScreenPixelsOf(canvas);
    std::vector<wxColour> colours;
    const wxPoint origin = doc->m_ImageViewer.PictureOrigin() - canvas->GetViewStart();
    for (const wxPoint& at : {wxPoint(20, 15), wxPoint(60, 15)}) {
        const wxPoint p = origin + at;
        colours.emplace_back(screen.GetRed(p.x, p.y), screen.GetGreen(p.x, p.y),
                             screen.GetBlue(p.x, p.y));
    }
    return colours;
}

void ExpectNear(const wxColour& got, const int (&want)[3], int within) {
    EXPECT_NEAR(got.Red(), want[0], within);
    EXPECT_NEAR(got.Green(), want[1], within);
    EXPECT_NEAR(got.Blue(), want[2], within);
}

// Publishes `icc` as the screen's profile on the X root window (none when empty), as colour
// managers do, and lets the program notice.
void PublishScreenProfile(const Bytes& icc) {
    Display* display = wxGetX11Display();
    const Atom name = XInternAtom(display, "_ICC_PROFILE", False);
    if (icc.empty())
        XDeleteProperty(display, DefaultRootWindow(display), name);
    else
        XChangeProperty(display, DefaultRootWindow(display), name, XA_CARDINAL, 8, PropModeReplace,
                        icc.data(), int(icc.size()));
    XSync(display, False);
    FollowScreenProfile();
    PumpEvents(50);
}

class ScreenColoursTest : public GuiTest {
protected:
    void TearDown() override {
        PublishScreenProfile({});
        GuiTest::TearDown();
    }
};

} // namespace

TEST_F(ScreenColoursTest, AnAdobeRgbPhotoShowsTheColoursAViewerShowsAndKeepsItsPixels) {
    const unsigned char green[3] = {60, 160, 60}, orange[3] = {200, 100, 50};
    tmDocument* doc =
        OpenDocument(WritePatches("a98.png", green, orange, testprofiles::AdobeRgb()));
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->GetColourProfile().empty());
    const std::vector<wxColour> shown = ShownPatches(doc);
    ExpectNear(shown[0], {0, 161, 47}, 1);
    ExpectNear(shown[1], {227, 100, 42}, 1);
    // The document's own values are what a save writes.
    const wxImage& pixels = doc->m_ImageHandler.m_Current;
    EXPECT_EQ(wxColour(pixels.GetRed(10, 10), pixels.GetGreen(10, 10), pixels.GetBlue(10, 10)),
              wxColour(60, 160, 60));
}

TEST_F(ScreenColoursTest, OnADisplayP3ScreenAnSrgbPictureShowsLcmsValuesAndGoesBackWithoutIt) {
    const unsigned char red[3] = {220, 40, 30}, teal[3] = {20, 150, 140};
    tmDocument* doc = OpenDocument(WritePatches("srgb.png", red, teal, {}));
    ASSERT_NE(doc, nullptr);
    const std::vector<wxColour> before = ShownPatches(doc);
    EXPECT_EQ(before[0], wxColour(220, 40, 30));
    EXPECT_EQ(before[1], wxColour(20, 150, 140));

    const Bytes p3 = testprofiles::DisplayP3();
    PublishScreenProfile(p3);
    EXPECT_EQ(ScreenColourProfile(), p3);
    // What lcms2 itself makes of the two colours, sRGB to P3, relative colorimetric.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE screen = cmsOpenProfileFromMem(p3.data(), cmsUInt32Number(p3.size()));
    cmsHTRANSFORM transform =
        cmsCreateTransform(srgb, TYPE_RGB_8, screen, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    unsigned char expected[6] = {220, 40, 30, 20, 150, 140};
    cmsDoTransform(transform, expected, expected, 2);
    cmsDeleteTransform(transform);
    cmsCloseProfile(screen);
    cmsCloseProfile(srgb);
    const std::vector<wxColour> onP3 = ShownPatches(doc);
    ExpectNear(onP3[0], {expected[0], expected[1], expected[2]}, 0);
    ExpectNear(onP3[1], {expected[3], expected[4], expected[5]}, 0);
    EXPECT_NE(onP3[0], before[0]) << "the P3 screen shows other values";

    // A grey profile cannot describe the screen: sRGB again.
    PublishScreenProfile(testprofiles::Grey());
    EXPECT_TRUE(ScreenColourProfile().empty());
    EXPECT_EQ(ShownPatches(doc)[0], wxColour(220, 40, 30));
}

// Other programs take the clipboard's picture as sRGB: a copy of an Adobe RGB photo leaves in
// sRGB for them. Our own pastes take the stored values with their profile: back into the same
// photo unchanged, into an sRGB one converted, and Paste As New keeps both.
TEST_F(ScreenColoursTest, CopiesLeaveInSrgbAndOurPastesKeepTheStoredValuesAndProfile) {
    const unsigned char green[3] = {60, 160, 60}, orange[3] = {200, 100, 50};
    const Bytes adobe = testprofiles::AdobeRgb();
    tmDocument* doc = OpenDocument(WritePatches("copy-a98.png", green, orange, adobe));
    ASSERT_NE(doc, nullptr);
    tmSelectionHandler& s = doc->m_Selection;
    s.m_Selected = true;
    s.m_StartNew = true;
    s.m_X1 = 0, s.m_Y1 = 0, s.m_X2 = 79, s.m_Y2 = 29;
    ChooseMenu(MenuIdOf<tmCopy>());
    const wxImage copied = ClipboardImage();
    ASSERT_TRUE(copied.IsOk());
    ExpectNear(wxColour(copied.GetRed(10, 10), copied.GetGreen(10, 10), copied.GetBlue(10, 10)),
               {0, 161, 47}, 1);
    ExpectNear(wxColour(copied.GetRed(50, 10), copied.GetGreen(50, 10), copied.GetBlue(50, 10)),
               {227, 100, 42}, 1);

    const auto colourAt = [](tmDocument* in, int x, int y) {
        const wxImage& pixels = in->m_ImageHandler.m_Current;
        return wxColour(pixels.GetRed(x, y), pixels.GetGreen(x, y), pixels.GetBlue(x, y));
    };
    ChooseMenu(MenuIdOf<tmPasteAsNew>());
    auto* pastedAsNew =
        dynamic_cast<tmDocument*>(DocManager()->GetDocuments().GetLast()->GetData());
    ASSERT_NE(pastedAsNew, doc);
    EXPECT_EQ(pastedAsNew->GetColourProfile(), adobe);
    EXPECT_EQ(colourAt(pastedAsNew, 10, 10), wxColour(60, 160, 60));
    EXPECT_EQ(colourAt(pastedAsNew, 50, 10), wxColour(200, 100, 50));

    const unsigned char grey[3] = {128, 128, 128};
    tmDocument* plain = OpenDocument(WritePatches("paste-into.png", grey, grey, {}));
    ASSERT_NE(plain, nullptr);
    ChooseMenu(MenuIdOf<tmPaste>());
    ExpectNear(colourAt(plain, 10, 10), {0, 161, 47}, 1);
    ExpectNear(colourAt(plain, 50, 10), {227, 100, 42}, 1);
}
