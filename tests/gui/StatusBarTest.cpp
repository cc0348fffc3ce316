// The main window's status bar follows the document in front, its zoom, the pointer and the
// selection.
#include "CanvasTestSupport.h"

#include "addons/zoom/Zoom.h"
#include "ui/DocumentStatus.h"

#include <wx/statusbr.h>

namespace {

std::vector<wxString> Fields() {
    std::vector<wxString> fields;
    wxStatusBar* bar = MainFrame()->GetStatusBar();
    for (int i = 1; i < bar->GetFieldsCount(); ++i)
        fields.push_back(bar->GetStatusText(i));
    return fields;
}

const wxString kTimes = wxString::FromUTF8("\xC3\x97");

} // namespace

using StatusBarTest = GuiTest;

TEST_F(StatusBarTest, FieldsFollowTheDocumentZoomPointerAndSelection) {
    ASSERT_NE(MainFrame()->GetStatusBar(), nullptr);
    // The pointer starts away from every canvas: no pixel to show until it comes over one.
    wxUIActionSimulator().MouseMove(0, 0);
    PumpEvents(40);
    EXPECT_EQ(MainFrame()->GetStatusBar()->GetFieldsCount(), kStatusFields);
    tmDocument* wide = OpenDocument(WriteTempImage(NumberedImage(640, 480), "wide.png"));
    tmDocument* small = OpenDocument(WriteTempImage(NumberedImage(300, 200), "small.png"));
    ASSERT_TRUE(wide && small);
    EXPECT_EQ(Fields(), (std::vector<wxString>{"300 " + kTimes + " 200", "100%", "", ""}));

    // Switching tabs shows the other document.
    ViewOf(wide)->m_Frame->Activate();
    PumpEvents(50);
    EXPECT_EQ(Fields(), (std::vector<wxString>{"640 " + kTimes + " 480", "100%", "", ""}));
    ChooseMenu(MenuIdOf<tmView25Procent>());
    EXPECT_EQ(Fields()[1], "25%");

    // The pointer in image pixels, then the size of a dragged rectangle.
    tmCanvas* canvas = ViewOf(wide)->m_Canvas;
    canvas->Scroll(0, 0);
    // Counted from the picture's corner: at 25 % it is centred in the window.
    const wxPoint origin = wide->m_ImageViewer.PictureOrigin();
    PointAt(canvas, origin + wxPoint(30, 20));
    PointAt(canvas, origin + wxPoint(31, 21));
    EXPECT_EQ(Fields()[2], "124, 84");
    wxUIActionSimulator sim;
    sim.MouseDown();
    PumpEvents(40);
    PointAt(canvas, origin + wxPoint(80, 60));
    EXPECT_EQ(Fields()[3], "197 " + kTimes + " 157"); // columns 124..320, rows 84..240
    sim.MouseUp();
    PumpEvents(40);
    EXPECT_EQ(Fields()[3], "197 " + kTimes + " 157");
    PointAt(canvas, wxPoint(canvas->GetClientSize().x + 40, 20));
    EXPECT_EQ(Fields()[2], "");

    ViewOf(small)->m_Frame->Activate();
    PumpEvents(50);
    EXPECT_EQ(Fields(), (std::vector<wxString>{"300 " + kTimes + " 200", "100%", "", ""}));
    CloseAllDocuments();
    EXPECT_EQ(Fields(), (std::vector<wxString>{"", "", "", ""}));
}

TEST_F(StatusBarTest, ToolHelpShowsInTheFirstField) {
    // The docked tool bar's Open button, under the real pointer.
    wxWindow* toolBar = MainFrame()->GetAuiManager().GetPane("tb2").window;
    ASSERT_NE(toolBar, nullptr);
    PointAt(toolBar, wxPoint(4, 4));
    PointAt(toolBar, wxPoint(12, 10));
    EXPECT_TRUE(WaitUntil(
        [] {
            return MainFrame()->GetStatusBar()->GetStatusText(0) ==
                   wxGetTranslation("Click here to open your desired image");
        },
        2000))
        << MainFrame()->GetStatusBar()->GetStatusText(0);
}
