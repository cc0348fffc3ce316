// How a document sizes and scrolls the window it is shown in, seen through that window's
// interface: no toolkit window is needed to check where the view goes.
#include "model/display/tmScrollArea.h"
#include "model/tmDocument.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <vector>

namespace {

// A window of a fixed client size that remembers what it was asked to do.
class RecordingScrollArea : public tmScrollArea {
public:
    explicit RecordingScrollArea(const wxSize& client) : m_Visible(wxPoint(0, 0), client) {}

    wxRect VisibleArea() const override { return m_Visible; }
    void SetScrollArea(const wxSize& size, const wxPoint& start) override {
        m_Sizes.push_back(size);
        m_Visible.SetPosition(start);
    }
    void TrackPointer() override { ++m_Tracked; }

    wxRect m_Visible;
    std::vector<wxSize> m_Sizes;
    int m_Tracked = 0;
};

class ViewerScrollAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Doc.m_ImageHandler.SetLoaded(tmImage(wxImage(100, 80)));
        m_Doc.m_ImageViewer.AttachScrollArea(&m_Area);
    }
    tmImageViewer& Viewer() { return m_Doc.m_ImageViewer; }

    tmDocument m_Doc;
    RecordingScrollArea m_Area{wxSize(50, 40)};
};

} // namespace

TEST_F(ViewerScrollAreaTest, AreaIsTheZoomedImagePlusOnePixelFromTheTopLeft) {
    const struct {
        float zoom;
        wxSize area;
    } cases[] = {{1.0f, {101, 81}}, {0.25f, {26, 21}}, {0.3137f, {32, 26}}, {4.0f, {401, 321}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        Viewer().SetZoom(c.zoom);
        // A new image always starts at the top-left corner, whatever was on view.
        m_Area.m_Visible.SetPosition(wxPoint(7, 9));
        m_Doc.m_ImageHandler.SetCurrent(tmImage(wxImage(100, 80)));
        Viewer().UpdateScrollArea();
        ASSERT_FALSE(m_Area.m_Sizes.empty());
        EXPECT_EQ(m_Area.m_Sizes.back(), c.area);
        EXPECT_EQ(m_Area.m_Visible.GetPosition(), wxPoint(0, 0));
    }
}

TEST_F(ViewerScrollAreaTest, ZoomKeepsTheCentreOrTheNamedPointInPlace) {
    // The picture would open shrunk to the window; this starts from 100 %.
    Viewer().SetZoom(1.0f);
    Viewer().UpdateScrollArea();
    // At 200% the image point at the view's centre (25, 20) moves to (50, 40): the view starts
    // half a view before it.
    Viewer().SetZoom(2.0f);
    Viewer().UpdateScrollArea();
    EXPECT_EQ(m_Area.m_Sizes.back(), wxSize(201, 161));
    EXPECT_EQ(m_Area.m_Visible.GetPosition(), wxPoint(25, 20));
    // Zooming around the client point (10, 10) keeps the image point under it there:
    // (25 + 10) * 2 - 10 and (20 + 10) * 2 - 10.
    Viewer().ZoomAround(4.0f, wxPoint(10, 10));
    EXPECT_EQ(m_Area.m_Sizes.back(), wxSize(401, 321));
    EXPECT_EQ(m_Area.m_Visible.GetPosition(), wxPoint(60, 50));
    // The same zoom again keeps the view where it is.
    m_Area.m_Visible.SetPosition(wxPoint(30, 20));
    Viewer().UpdateScrollArea();
    EXPECT_EQ(m_Area.m_Visible.GetPosition(), wxPoint(30, 20));
    // Back out to 10%: the view cannot start before the area's corner.
    Viewer().ZoomAround(0.1f, wxPoint(10, 10));
    EXPECT_EQ(m_Area.m_Sizes.back(), wxSize(11, 9));
    EXPECT_EQ(m_Area.m_Visible.GetPosition(), wxPoint(0, 0));
}

TEST_F(ViewerScrollAreaTest, WithoutAWindowOnlyTheZoomChanges) {
    Viewer().AttachScrollArea(nullptr);
    Viewer().ZoomAround(2.0f, wxPoint(10, 10));
    Viewer().UpdateScrollArea();
    EXPECT_EQ(Viewer().GetZoom(), 2.0f);
    EXPECT_TRUE(m_Area.m_Sizes.empty());
    EXPECT_EQ(m_Area.m_Tracked, 0);
}
