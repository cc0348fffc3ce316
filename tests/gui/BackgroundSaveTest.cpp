// Saving a large picture runs beside the window: events keep arriving, the document's own
// commands wait, and the file is the one a plain save writes.
#include "GuiTestSupport.h"

#include "base/Settings.h"
#include "model/files/SafeImageWriter.h"
#include "model/tmDocument.h"
#include "SamePicture.h"
#include "TestPaths.h"
#include "ui/CMirovaView.h"
#include "ui/tmFrame.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <wx/app.h>
#include <wx/docview.h>
#include <wx/imagpng.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace fs = std::filesystem;

namespace {

// Noise hardly compresses, so encoding it takes long enough for events to arrive meanwhile.
tmImage Noise(int w, int h) {
    // Create leaves the pixel data unset; every byte is then overwritten, and the fixed seed gives
    // the same noise on every run.
    tmImage image;
    image.Create(w, h, false);
    std::mt19937 rng(7);
    unsigned char* p = image.GetData();
    // Counted in size_t: 2400 x 1600 x 3 is 11,520,000 bytes.
    for (size_t i = 0, n = size_t(w) * size_t(h) * 3; i < n; ++i)
        p[i] = static_cast<unsigned char>(rng() & 0xff);
    return image;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // An empty string when the file cannot be opened.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Null from NewDocument is passed on; marking the document modified makes Close and Exit treat it
// as unsaved.
tmDocument* DocumentWith(const tmImage& image) {
    tmDocument* doc = NewDocument();
    if (doc) {
        doc->m_ImageHandler.SetLoaded(image);
        doc->Modify(true);
    }
    return doc;
}
using testpictures::SamePixels;

// Only compares the pointer against the manager's list, so it is fine to call after the document
// has closed.
bool IsOpen(tmDocument* doc) {
    return DocManager()->GetDocuments().Member(doc);
}

// What the framework's menus and tool bar would be told about `id` right now.
bool EnabledNow(int id) {
    wxUpdateUIEvent event(id);
    DocManager()->ProcessEvent(event);
    // When no handler set the enabled state, the command counts as enabled.
    return !event.GetSetEnabled() || event.GetEnabled();
}

constexpr int kWidth = 2400, kHeight = 1600;

} // namespace

using BackgroundSaveTest = GuiTest;

TEST_F(BackgroundSaveTest, WindowKeepsHandlingEventsWhileSavingAndShowsThatItIs) {
    const fs::path target = fs::path(MakeTempDir("bg-save")) / "noise.png";
    tmDocument* doc = DocumentWith(Noise(kWidth, kHeight));
    ASSERT_NE(doc, nullptr);

    int ticksWhileSaving = 0;
    wxTimer timer;
    // Ticks every 5 ms count only while the save is under way, showing that timer events are
    // handled meanwhile.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (doc->IsSaving())
            ++ticksWhileSaving;
    });
    timer.Start(5);
    bool calledWhileSaving = false, busy = false;
    wxString status;
    // Queued before the save starts, this call runs only when events are dispatched, which happens
    // while OnSaveDocument waits for the save.
    wxTheApp->CallAfter([&] {
        calledWhileSaving = doc->IsSaving();
        busy = wxIsBusy();
        status = MainFrame()->GetStatusBar()->GetStatusText(0);
    });
    ASSERT_TRUE(doc->OnSaveDocument(target.string()));
    timer.Stop();
    // Lets the events queued at the end of the save run before the finished state is checked.
    PumpEvents(20);

    EXPECT_TRUE(calledWhileSaving);
    EXPECT_GT(ticksWhileSaving, 0);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(status.StartsWith("Saving noise.png")) << status;
    EXPECT_FALSE(doc->IsSaving());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_FALSE(MainFrame()->GetStatusBar()->GetStatusText(0).StartsWith("Saving"));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(BackgroundSaveTest, WrittenBytesEqualAPlainSaveOnTheGuiThread) {
    struct Case {
        const char* name;
        wxBitmapType type;
    };
    const Case cases[] = {{"photo.png", wxBITMAP_TYPE_PNG}, {"photo.jpg", wxBITMAP_TYPE_JPEG}};
    const fs::path dir = MakeTempDir("bg-bytes");
    tmImage picture = Noise(kWidth, kHeight);
    // Settings that live beside the pixels reach the file too.
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONX, 300);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONY, 150);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_INCHES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmDocument* doc = DocumentWith(picture);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->OnSaveDocument((dir / c.name).string()));

        // The reference is written on the GUI thread with the options the document's save is
        // expected to add: quality 100 and the PNG compression settings.
        wxImage plain = picture.Copy();
        plain.SetOption("quality", 100);
        plain.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, settings::kPngCompressionLevel);
        plain.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_STRATEGY, settings::kPngCompressionStrategy);
        wxString why;
        const fs::path reference = dir / (std::string("plain-") + c.name);
        ASSERT_TRUE(WriteImageSafely(plain, reference.string(), c.type, &why)) << why;
        const std::string saved = ReadAll(dir / c.name);
        EXPECT_GT(saved.size(), 1000u);
        // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print the contents of two
        // files of this size.
        EXPECT_TRUE(saved == ReadAll(reference));
        EXPECT_TRUE(wxImage((dir / c.name).string()).HasOption(wxIMAGE_OPTION_RESOLUTIONX));
        // The document's own picture is the one it had: the save worked on a copy.
        EXPECT_TRUE(SamePixels(doc->m_ImageHandler.m_Current, picture));
        // Each case opens its own document; closing all of them keeps the next case from seeing
        // this one.
        CloseAllDocuments();
    }
}

TEST_F(BackgroundSaveTest, DocumentCommandsWaitWhileItIsSaved) {
    const fs::path target = fs::path(MakeTempDir("bg-commands")) / "noise.png";
    tmDocument* doc = DocumentWith(Noise(kWidth, kHeight));
    ASSERT_NE(doc, nullptr);
    cAddOnHandler* registry = MainFrame()->GetAddOnHandler();
    ASSERT_GT(registry->GetCount(), 0);
    // kFirstAddOnId is the first registered add-on's command, covering add-on commands as well.
    const int ids[] = {wxID_SAVE, wxID_SAVEAS, wxID_CLOSE,   wxID_UNDO,
                       wxID_REDO, wxID_PRINT,  kFirstAddOnId};

    std::vector<int> enabledWhileSaving;
    bool checked = false, saveAgain = true;
    wxTheApp->CallAfter([&] {
        checked = doc->IsSaving();
        for (int id : ids)
            if (EnabledNow(id))
                enabledWhileSaving.push_back(id);
        // Were Save As carried out now, its file dialog would fail the test.
        wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
        DocManager()->ProcessEvent(saveAs);
        saveAgain = doc->Save();
    });
    ASSERT_TRUE(doc->OnSaveDocument(target.string()));
    PumpEvents(20);

    ASSERT_TRUE(checked);
    // The streamed message is evaluated only on failure, so front() is called only when the list
    // is not empty.
    EXPECT_TRUE(enabledWhileSaving.empty()) << "first enabled: " << enabledWhileSaving.front();
    EXPECT_FALSE(saveAgain);
    // After the save ends, the document's commands are enabled again.
    EXPECT_TRUE(EnabledNow(wxID_SAVEAS));
    EXPECT_TRUE(EnabledNow(kFirstAddOnId));
}

TEST_F(BackgroundSaveTest, CloseDuringASaveWaitsForItThenClosesWithoutAsking) {
    const fs::path target = fs::path(MakeTempDir("bg-close")) / "noise.png";
    const tmImage picture = Noise(kWidth, kHeight);
    tmDocument* doc = DocumentWith(picture);
    ASSERT_NE(doc, nullptr);

    bool closedAtOnce = true, asked = false;
    wxTheApp->CallAfter([&] {
        ASSERT_TRUE(doc->IsSaving());
        // The close is put off rather than refused outright: the document stays open until its
        // save ends.
        closedAtOnce = DocManager()->CloseDocument(doc);
        // The window's own close box goes the same way.
        asked = true;
        EXPECT_FALSE(ViewOf(doc)->GetFrame()->Close());
    });
    ASSERT_TRUE(doc->OnSaveDocument(target.string()));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(closedAtOnce);
    EXPECT_TRUE(IsOpen(doc)) << "closed under its own save";
    // Saved and unmodified, it closes without a question (any box would fail the test).
    EXPECT_TRUE(WaitUntil([&] { return !IsOpen(doc); }));

    wxImage written(target.string());
    ASSERT_TRUE(written.IsOk());
    EXPECT_TRUE(SamePixels(written, picture));
}

TEST_F(BackgroundSaveTest, ExitDuringASaveWaitsForItThenClosesTheMainWindow) {
    const fs::path target = fs::path(MakeTempDir("bg-exit")) / "noise.png";
    tmDocument* doc = DocumentWith(Noise(kWidth, kHeight));
    ASSERT_NE(doc, nullptr);

    bool vetoed = false, stillOpen = false;
    wxTheApp->CallAfter([&] {
        // A close event that may be vetoed, as Exit sends; the main window vetoes it while a
        // document is busy and closes later.
        wxCloseEvent exit(wxEVT_CLOSE_WINDOW, MainFrame()->GetId());
        exit.SetEventObject(MainFrame());
        exit.SetCanVeto(true);
        MainFrame()->ProcessWindowEvent(exit);
        vetoed = exit.GetVeto();
        stillOpen = IsOpen(doc);
    });
    ASSERT_TRUE(doc->OnSaveDocument(target.string()));
    EXPECT_TRUE(vetoed);
    EXPECT_TRUE(stillOpen);

    // The put-off exit arrives once the save is over; stop it here, or it would end the run.
    wxEvtHandler guard;
    int exitsAsked = 0;
    guard.Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        ++exitsAsked;
        event.Veto();
    });
    MainFrame()->PushEventHandler(&guard);
    EXPECT_TRUE(WaitUntil([&] { return exitsAsked > 0; }));
    MainFrame()->PopEventHandler();
    EXPECT_TRUE(IsOpen(doc));
}
