// Opening a file never freezes the editor: while the decoder works the window keeps handling
// events, the new document's commands wait, Escape or Close stop the open, and a decoder that
// fails costs that one file after one message, whatever else is open.
#include "GuiTestSupport.h"

#include "kernels/decoder/DecoderProcess.h"
#include "kernels/decoder/DecoderSandbox.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"
#include "ui/tmFrame.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

// Sets the decoder helper's drill for one scope and puts it back to None when the scope ends, even
// on an early ASSERT return. Copying is deleted so the reset happens only once.
class DrillScope {
public:
    explicit DrillScope(decoder::Drill drill) { decoder::SetHelperDrill(drill); }
    ~DrillScope() { decoder::SetHelperDrill(decoder::Drill::None); }
    DrillScope(const DrillScope&) = delete;
    DrillScope& operator=(const DrillScope&) = delete;
};

// Returns the first image document still loading, or nullptr once none is.
tmDocument* LoadingDocument() {
    for (wxDocument* doc : DocManager()->GetDocumentsVector())
        if (auto* image = dynamic_cast<tmDocument*>(doc); image && image->IsLoading())
            return image;
    return nullptr;
}

// Sends the update-UI event for `id` to `handler`. A command that no handler set up counts as
// enabled.
bool Enabled(wxEvtHandler* handler, int id) {
    wxUpdateUIEvent event(id);
    handler->ProcessEvent(event);
    return !event.GetSetEnabled() || event.GetEnabled();
}

wxImage Striped(int w, int h) {
    wxImage image(w, h, false);
    // Each byte is i*13 cut to 8 bits; for example i = 20 gives 260, stored as 4.
    for (int i = 0; i < w * h * 3; ++i)
        image.GetData()[i] = static_cast<unsigned char>(i * 13);
    return image;
}

// The open document that must come through every failed open as it was.
struct Bystander {
    tmDocument* doc = nullptr;
    wxImage picture;

    void Open() {
        picture = Striped(64, 40);
        doc = OpenDocument(WriteTempImage(picture, "bystander.png"));
        ASSERT_NE(doc, nullptr);
    }
    void ExpectUntouched() const {
        // The size is asserted before the byte compare so it never reads past a changed picture.
        ASSERT_TRUE(DocManager()->GetDocuments().Member(doc));
        const wxImage& now = doc->m_ImageHandler.m_Current;
        ASSERT_EQ(now.GetSize(), picture.GetSize());
        EXPECT_TRUE(std::equal(now.GetData(), now.GetData() + 64 * 40 * 3, picture.GetData()));
        EXPECT_FALSE(doc->IsModified());
    }
};

} // namespace

using LoadingDocumentTest = GuiTest;

TEST_F(LoadingDocumentTest, WhileTheDecoderWorksTheWindowLivesAndEscapeStopsTheOpen) {
    Bystander other;
    ASSERT_NO_FATAL_FAILURE(other.Open());
    tmCanvas* canvas = ViewOf(other.doc)->m_Canvas;
    canvas->SetFocus();
    wxUIActionSimulator().MouseMove(canvas->GetScreenRect().GetPosition() + wxPoint(10, 10));
    PumpEvents(30);
    const wxString file = WriteTempImage(Striped(30, 20), "slow.png");

    DrillScope hang(decoder::Drill::Hang);
    int ticks = 0;
    // Each flag starts at the opposite of what is expected, so a timer that never got to check
    // fails the test.
    bool saveEnabled = true, effectEnabled = true, otherSaveEnabled = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        tmDocument* loading = LoadingDocument();
        // Waiting five ticks, at least 100 ms, shows the window handled events over time, not just
        // once.
        if (!loading || ticks < 5)
            return;
        timer.Stop();
        saveEnabled = Enabled(loading, wxID_SAVE);
        effectEnabled = Enabled(loading, wxID_UNDO);
        otherSaveEnabled = Enabled(other.doc, wxID_SAVEAS);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    timer.Start(20);
    // Escape stops the open, so it gives no document.
    EXPECT_EQ(OpenDocument(file), nullptr);
    timer.Stop();

    EXPECT_GE(ticks, 5) << "the window handled no events while the decoder worked";
    EXPECT_FALSE(saveEnabled);
    EXPECT_FALSE(effectEnabled);
    EXPECT_TRUE(otherSaveEnabled);
    EXPECT_EQ(LoadingDocument(), nullptr);
    EXPECT_EQ(DocManager()->GetDocuments().GetCount(), 1u);
    other.ExpectUntouched();
}

TEST_F(LoadingDocumentTest, CloseDuringTheOpenStopsItAndRemovesTheWindow) {
    Bystander other;
    ASSERT_NO_FATAL_FAILURE(other.Open());
    DrillScope hang(decoder::Drill::Hang);
    bool closeRefused = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (tmDocument* loading = LoadingDocument()) {
            timer.Stop();
            // Close refuses while the open is in progress. The document goes only after the open
            // unwinds, which PumpEvents lets finish.
            closeRefused = !loading->Close();
        }
    });
    timer.Start(20);
    EXPECT_EQ(OpenDocument(WriteTempImage(Striped(8, 8), "closed.png")), nullptr);
    timer.Stop();
    EXPECT_TRUE(closeRefused) << "the document must not go while its open is on the stack";
    PumpEvents(50);
    EXPECT_EQ(DocManager()->GetDocuments().GetCount(), 1u);
    other.ExpectUntouched();
}

TEST_F(LoadingDocumentTest, ADecoderThatFailsCostsThatFileAfterOneMessage) {
    const struct {
        decoder::Drill drill;
        const char* says;
    } cases[] = {
        {decoder::Drill::Crash, "the decoder stopped (it crashed)"},
        {decoder::Drill::ForbiddenCall, "the decoder stopped ("},
        {decoder::Drill::Unsealed, "the decoder stopped ("},
        {decoder::Drill::Oversized, "the decoder stopped ("},
    };
    Bystander other;
    ASSERT_NO_FATAL_FAILURE(other.Open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        // Sanitizer builds run their helpers without the system-call filter.
        if (c.drill == decoder::Drill::ForbiddenCall && decoder::UnderSanitizer())
            continue;
        const wxString file = WriteTempImage(Striped(20, 10), "failing.png");
        wxString shown;
        {
            DrillScope drill(c.drill);
            // KeepMessage answers the one message box and keeps its text.
            wxTEST_DIALOG(OpenDocument(file), KeepMessage(&shown));
        }
        EXPECT_TRUE(shown.StartsWith("The image \"failing.png\" cannot be opened: ")) << shown;
        EXPECT_TRUE(shown.Contains(c.says)) << shown;
        other.ExpectUntouched();
    }
    // And the next open works as ever.
    tmDocument* next = OpenDocument(WriteTempImage(Striped(20, 10), "fine.png"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_ImageHandler.m_Current.GetSize(), wxSize(20, 10));
}
