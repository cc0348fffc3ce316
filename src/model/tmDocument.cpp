#include "model/tmDocument.h"

#include "base/FileNames.h"
#include "model/addon/cAddOnHandler.h"
#include "model/files/GuardedLoad.h"
#include "model/files/OpenImage.h"
#include "model/files/ImageFormats.h"
#include "model/files/LosslessJpegSave.h"
#include "model/files/SaveAsDialog.h"
#include "model/files/RunWhileResponsive.h"
#include "model/files/SafeImageWriter.h"
#include "model/files/tmLoadFeedback.h"
#include "model/files/tmSaveFeedback.h"
#include "model/files/WritableName.h"
#include "model/image/UprightPhoto.h"

#include "model/image/ImageBuffers.h"

#include <cstring>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/palette.h>

#include <wx/cmdproc.h>
#include <wx/filename.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <ostream>
#include <wx/mstream.h>

wxIMPLEMENT_DYNAMIC_CLASS(tmDocument, wxDocument);

namespace {

// Keeps the modified flag equal to "differs from what was last loaded or saved": after every
// change, undo and redo the processor's saved-state mark decides.
class tmDocCommandProcessor : public wxCommandProcessor {
public:
    explicit tmDocCommandProcessor(wxDocument* document) : m_DocumentToMark(document) {}

    bool Submit(wxCommand* command, bool storeIt) override {
        const bool hadSavedCommand = !!m_lastSavedCommand;
        const bool done = wxCommandProcessor::Submit(command, storeIt);
        // A change after an undo drops the undone commands. When the saved one goes with them the
        // saved state can no longer come back, but the toolkit then counts the document as never
        // saved, so undoing every change would look like the file again.
        if (hadSavedCommand && !m_lastSavedCommand)
            m_SavedStateGone = true;
        Sync();
        return done;
    }
    bool Undo() override {
        const bool done = wxCommandProcessor::Undo();
        Sync();
        return done;
    }
    bool Redo() override {
        const bool done = wxCommandProcessor::Redo();
        Sync();
        return done;
    }

    bool IsDirty() const override { return m_SavedStateGone || wxCommandProcessor::IsDirty(); }

    // No saved state to come back to: modified until the next save.
    void ForgetSavedState() {
        m_SavedStateGone = true;
        Sync();
    }

    // MarkAsSaved is not virtual: saving goes through here to forget a lost saved state.
    void MarkSavedHere() {
        MarkAsSaved();
        m_SavedStateGone = false;
    }

private:
    void Sync() { m_DocumentToMark->Modify(IsDirty()); }
    wxDocument* m_DocumentToMark;
    bool m_SavedStateGone = false;
};

// An image that shares no pixel memory with `image`, for a worker thread to read while the
// document's own image goes on being shown and changed. Made (and later destroyed) here on the
// GUI thread, since the toolkit counts references with plain ints. New memory of that size is
// slow to touch page by page, hence the editor's own allocation rather than Copy().
wxImage PrivateCopy(const wxImage& image) {
    if (!image.IsOk())
        return wxImage();
    tmImage copy = NewImage(image.GetWidth(), image.GetHeight(), image.HasAlpha());
    if (!copy.IsOk())
        return image.Copy();
    const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
    std::memcpy(copy.GetData(), image.GetData(), pixels * 3);
    if (image.HasAlpha())
        std::memcpy(copy.GetAlpha(), image.GetAlpha(), pixels);
    CopyImageProperties(image, copy);
    // What the PNG and JPEG encoders read besides the pixels, so the file comes out as from the
    // image itself. The palette is shared: the encoder only asks whether there is one.
    const wxString encoderOptions[] = {wxIMAGE_OPTION_QUALITY,
                                       wxIMAGE_OPTION_RESOLUTION,
                                       wxIMAGE_OPTION_RESOLUTIONX,
                                       wxIMAGE_OPTION_RESOLUTIONY,
                                       wxIMAGE_OPTION_RESOLUTIONUNIT,
                                       wxIMAGE_OPTION_PNG_FORMAT,
                                       wxIMAGE_OPTION_PNG_BITDEPTH,
                                       wxIMAGE_OPTION_PNG_FILTER,
                                       wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL,
                                       wxIMAGE_OPTION_PNG_COMPRESSION_MEM_LEVEL,
                                       wxIMAGE_OPTION_PNG_COMPRESSION_STRATEGY,
                                       wxIMAGE_OPTION_PNG_COMPRESSION_BUFFER_SIZE};
    for (const wxString& name : encoderOptions)
        if (image.HasOption(name))
            copy.SetOption(name, image.GetOption(name));
    if (image.HasPalette())
        copy.SetPalette(image.GetPalette());
    return copy;
}

// The formats whose encoders take long enough on a photo to be worth a worker thread, and whose
// toolkit encoders only read the image they are given.
bool EncodesInBackground(wxBitmapType type) {
    return type == wxBITMAP_TYPE_PNG || type == wxBITMAP_TYPE_JPEG;
}

// Marks the document as saving (or loading) for the duration of one save (or load).
class ScopedFlag {
public:
    explicit ScopedFlag(bool& running) : m_Running(running) { m_Running = true; }
    ~ScopedFlag() { m_Running = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& m_Running;
};

// Tells in the main window's status bar, where there is one, what a finished save left out.
void ShowSaveNote(wxView* view, const wxString& note) {
    const wxAppConsole* app = wxAppConsole::GetInstance();
    wxWindow* top = app && app->IsGUI() && view ? wxGetTopLevelParent(view->GetFrame()) : nullptr;
    wxFrame* frame = top ? dynamic_cast<wxFrame*>(top) : nullptr;
    if (frame && frame->GetStatusBar())
        frame->SetStatusText(note);
}

} // namespace

tmDocument::tmDocument() {
    m_ImageHandler.m_Document = this;
    m_CommandHandler.m_Document = this;
    m_ImageViewer.Init(this, 1.0f);
    m_Selection.m_Document = this;
}

tmDocument::~tmDocument() = default;

wxCommandProcessor* tmDocument::OnCreateCommandProcessor() {
    return new tmDocCommandProcessor(this);
}

bool tmDocument::ReadImageFile(const wxString& file, OpenedImage& opened, bool& ok) {
    // The decoder helper works on a worker thread while this one keeps the windows painted;
    // the image is made here from the pixels it returns.
    decoder::Decoded decoded;
    const bool readAhead = m_TakeReadAhead;
    if (!ReadWhileResponsive(file, [&](const std::atomic<bool>* cancel) {
            if (!readAhead || !m_ReadAhead.Take(file, decoded, cancel))
                decoded = DecodeImageFile(file, cancel);
        }))
        return false;
    ok = FinishOpen(decoded, opened);
    return true;
}

bool tmDocument::DoOpenDocument(const wxString& file) {
    // Read from the file itself, by its content whatever its extension. A file that holds no
    // image the program can read still opens, without a picture, after one message. A read the
    // user stopped fails the open without a message: the framework then removes the half-made
    // window.
    OpenedImage opened;
    bool ok = false;
    if (!ReadImageFile(file, opened, ok))
        return false;
    tmImage loaded;
    const wxString& why = opened.reason;
    const wxString& notice = opened.notice;
    if (ok) {
        loaded = opened.image;
        m_CameraMetadata = opened.metadata;
        m_ColourProfile = opened.colourProfile;
        RememberSource(file, opened.from);
        // A picture that is not whole still opens; the main window's status bar says so, what
        // is wrong first (the field is narrow).
        wxWindow* top = GetDocumentWindow() ? wxGetTopLevelParent(GetDocumentWindow()) : nullptr;
        auto* frame = dynamic_cast<wxFrame*>(top);
        if (!notice.empty() && frame && frame->GetStatusBar())
            frame->SetStatusText(wxString::Format(wxGetTranslation("%s: \"%s\" is not whole."),
                                                  notice.Capitalize(),
                                                  wxFileName(file).GetFullName()));
        else if (!opened.note.empty() && frame && frame->GetStatusBar())
            frame->SetStatusText(opened.note);
    } else {
        RememberSource(wxString(), OpenedFrom());
        wxMessageBox(wxString::Format(wxGetTranslation("The image \"%s\" cannot be opened: %s."),
                                      wxFileName(file).GetFullName(), why),
                     wxGetTranslation("Open Error"), wxOK | wxCENTRE, GetDocumentWindow());
    }
    m_ImageHandler.SetLoaded(loaded);
    m_ImageViewer.UpdateScrollArea();
    return true;
}

int tmDocument::SaveQuality(wxBitmapType type) const {
    // What Save As was given counts for a JPEG always, for the other formats once the user
    // picked it; they otherwise keep their own default.
    if (type == wxBITMAP_TYPE_JPEG || m_QualityPicked)
        return m_JpegQuality;
    return UnchosenSaveQuality(type, m_Source.jpegQuality);
}

void tmDocument::RememberSource(const wxString& file, const OpenedFrom& from) {
    m_SourceFile = file;
    m_Source = from;
    m_JpegQuality = UnchosenSaveQuality(wxBITMAP_TYPE_JPEG, from.jpegQuality);
    m_QualityPicked = false;
}

std::istream& tmDocument::LoadObject(std::istream& stream) {
    return stream;
}

std::ostream& tmDocument::SaveObject(std::ostream& stream) {
    const wxBitmapType type = SaveTypeForFileName(GetFilename());
    if (type != wxBITMAP_TYPE_INVALID && m_ImageHandler.m_Current.IsOk()) {
        wxImage copy = m_ImageHandler.m_Current;
        SetSaveOptions(copy, type, SaveQuality(type));
        wxMemoryOutputStream encoded;
        if (copy.SaveFile(encoded, type)) {
            const wxStreamBuffer* buffer = encoded.GetOutputStreamBuffer();
            stream.write(static_cast<const char*>(buffer->GetBufferStart()),
                         std::streamsize(encoded.GetSize()));
        }
    }
    return stream;
}

void tmDocument::ShowSaveError(const wxString& message, const wxString& caption) {
    if (tmSaveFeedback* feedback = GetSaveFeedback())
        feedback->ShowSaveError(*this, message, caption);
    else
        wxMessageBox(message, caption, wxOK | wxCENTRE, GetDocumentWindow());
}

bool tmDocument::DoSaveDocument(const wxString& file) {
    const wxBitmapType type = SaveTypeForFileName(file);
    if (type == wxBITMAP_TYPE_INVALID) {
        ShowSaveError(wxGetTranslation("Error: Please the supported file format!"),
                      wxGetTranslation("Format is not supported"));
        return false;
    }
    const bool background = EncodesInBackground(type);
    wxImage copy = background ? PrivateCopy(m_ImageHandler.m_Current) : m_ImageHandler.m_Current;
    SetSaveOptions(copy, type, SaveQuality(type));
    const CameraMetadata metadata = m_CameraMetadata;
    const std::vector<unsigned char> profile = m_ColourProfile;
    SaveOptions options;
    options.metadata = &metadata;
    options.colourProfile = &profile;
    SaveOutcome outcome;
    // A JPEG only turned or mirrored since it was opened, saved at its own quality, is turned as
    // stored instead of encoded again; a quality of the user's own choosing asks for an encode.
    LosslessSource lossless;
    if (type == wxBITMAP_TYPE_JPEG && m_Source.jpegQuality == m_JpegQuality && copy.IsOk()) {
        lossless.path = FileNameBytes(m_SourceFile);
        lossless.from = m_Source;
        lossless.turn = RightAngleTurnOfRecords(m_CommandHandler);
        lossless.colourProfile = m_ColourProfile;
    }
    LosslessJpeg turned = LosslessJpeg::Unavailable;
    const int width = copy.IsOk() ? copy.GetWidth() : 0;
    const int height = copy.IsOk() ? copy.GetHeight() : 0;
    // Not GetDocumentWindow(): without a view it asks the application for its top window.
    wxView* view = GetFirstView();
    if (background) {
        ScopedFlag running(m_SaveRunning);
        // The worker sees the copy through a pointer only; it is destroyed here, after the join.
        const wxImage* image = &copy;
        const auto write = [&] {
            if (lossless.turn != 0) {
                std::vector<unsigned char> bytes;
                turned = MakeLosslessJpeg(lossless, width, height, metadata, bytes);
                if (turned == LosslessJpeg::Made) {
                    outcome = WriteFileBytesSafely(bytes, file, options.mode);
                    return;
                }
            }
            outcome = WriteImageSafely(*image, file, type, options);
        };
        const auto save = [&] { RunWhileResponsive(write); };
        if (tmSaveFeedback* feedback = GetSaveFeedback())
            feedback->ShowWhileSaving(*this, file, save);
        else
            save();
    } else {
        outcome = WriteImageSafely(copy, file, type, options);
    }
    if (!outcome.saved) {
        ShowSaveError(wxString::Format("The image could not be saved as \"%s\".\n%s",
                                       wxFileName(file).GetFullName(), outcome.error),
                      "Save Error");
        return false;
    }
    // Metadata the format could not hold was left out: the save stands, and says so.
    wxString note = outcome.note;
    if (turned == LosslessJpeg::Imperfect)
        note = wxGetTranslation("encoded again: its sides are not whole JPEG blocks, so it could "
                                "not be turned without loss") +
               (note.empty() ? wxString() : "; " + note);
    if (!note.empty())
        ShowSaveNote(view, wxFileName(file).GetFullName() + " " + note);
    return true;
}

bool tmDocument::OnSaveDocument(const wxString& file) {
    const bool saved = SaveAndMarkSaved(file);
    CloseIfAskedMeanwhile();
    return saved;
}

bool tmDocument::SaveAndMarkSaved(const wxString& file) {
    if (file.empty() || !DoSaveDocument(file))
        return false;
    if (auto* processor = dynamic_cast<tmDocCommandProcessor*>(GetCommandProcessor()))
        processor->MarkSavedHere();
    else
        GetCommandProcessor()->MarkAsSaved();
    Modify(false);
    SetFilename(file);
    SetDocumentSaved(true);
    return true;
}

bool tmDocument::ReadWhileResponsive(
    const wxString& file, const std::function<void(const std::atomic<bool>* cancel)>& read) {
    m_CancelLoad = false;
    ScopedFlag running(m_LoadRunning);
    const auto load = [&] { RunWhileResponsive([&] { read(&m_CancelLoad); }); };
    if (tmLoadFeedback* feedback = GetLoadFeedback())
        feedback->ShowWhileLoading(*this, file, load, [this] { CancelLoad(); });
    else
        load();
    return !m_CancelLoad;
}

bool tmDocument::CanRevert() const {
    return !m_SaveRunning && !m_LoadRunning && GetDocumentSaved() && !GetFilename().empty();
}

bool tmDocument::Revert() {
    if (!CanRevert())
        return false;
    if (IsModified() &&
        wxMessageBox(wxString::Format(wxGetTranslation("Discard the changes to %s and reload it "
                                                       "from its file?"),
                                      GetUserReadableName()),
                     wxGetTranslation("Revert"),
                     wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE,
                     GetDocumentWindow()) != wxYES)
        return false;
    const wxString file = GetFilename();
    OpenedImage opened;
    bool ok = false;
    if (!ReadImageFile(file, opened, ok))
        return false;
    if (!ok) {
        // The edited picture is all the user has now: it stays, changes and all.
        wxMessageBox(wxString::Format(wxGetTranslation("The image \"%s\" cannot be reverted: %s. "
                                                       "Its changes are kept."),
                                      wxFileName(file).GetFullName(), opened.reason),
                     wxGetTranslation("Revert"), wxOK | wxCENTRE, GetDocumentWindow());
        return false;
    }
    m_CameraMetadata = opened.metadata;
    m_ColourProfile = opened.colourProfile;
    RememberSource(file, opened.from);
    // The commands go before their records, so that the two lists never disagree.
    GetCommandProcessor()->ClearCommands();
    GetCommandProcessor()->SetMenuStrings();
    m_CommandHandler.Clear();
    m_Selection.Hide();
    m_ImageHandler.SetLoaded(opened.image);
    if (auto* processor = dynamic_cast<tmDocCommandProcessor*>(GetCommandProcessor()))
        processor->MarkSavedHere();
    Modify(false);
    m_ImageViewer.FitToWindow(tmImageViewer::Fit::kShrink);
    UpdateAllViews();
    return true;
}

bool tmDocument::Save() {
    if (m_SaveRunning)
        return false;
    // The file is of a kind this program cannot write: Save As, proposing a name it can.
    if (!AlreadySaved() && GetDocumentSaved() && !GetFilename().empty() &&
        SaveTypeForFileName(GetFilename()) == wxBITMAP_TYPE_INVALID)
        return SaveAsProposing(WritableFileName(GetFilename()));
    return wxDocument::Save();
}

bool tmDocument::SaveAsProposing(const wxString& file) {
    // The framework's Save As proposes the document's own name: lend it the new one meanwhile.
    const wxString previous = GetFilename();
    SetFilename(file, false);
    const bool saved = SaveAs();
    if (!saved)
        SetFilename(previous, false);
    return saved;
}

bool tmDocument::SaveAs() {
    if (m_SaveRunning)
        return false;
    // wxDocument::SaveAs, with the quality choice in its file dialog.
    wxDocTemplate* docTemplate = GetDocumentTemplate();
    if (!docTemplate)
        return false;
    wxString filter = docTemplate->GetDescription() + " (" + docTemplate->GetFileFilter() + ")|" +
                      docTemplate->GetFileFilter();
    // The other templates of this kind of document, whose types a picture may be saved as too.
    if (docTemplate->GetViewClassInfo() && docTemplate->GetDocClassInfo()) {
        for (wxObject* item : docTemplate->GetDocumentManager()->GetTemplates()) {
            auto* other = static_cast<wxDocTemplate*>(item);
            if (other->IsVisible() && other != docTemplate &&
                other->GetViewClassInfo() == docTemplate->GetViewClassInfo() &&
                other->GetDocClassInfo() == docTemplate->GetDocClassInfo())
                filter << '|' << other->GetDescription() << " (" << other->GetFileFilter() << ") |"
                       << other->GetFileFilter();
        }
    }
    wxString directory = docTemplate->GetDirectory();
    if (directory.empty())
        directory = wxPathOnly(GetFilename());
    if (directory.empty())
        directory = GetDocumentManager()->GetLastDirectory();
    tmSaveAsDialog dialog(GetDocumentWindow(), directory, wxFileNameFromPath(GetFilename()), filter,
                          SaveQuality(SaveTypeForFileName(GetFilename())));
    dialog.SetFilterIndexFromExt(docTemplate->GetDefaultExtension());
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const wxString file = dialog.GetPath();
    if (file.empty())
        return false;
    // The choice counts for a file type that has a quality, and stays with the document; a
    // failed save leaves the quality it had.
    const int previous = m_JpegQuality;
    const bool previousPicked = m_QualityPicked;
    if (SaveTypeHasQuality(SaveTypeForFileName(file))) {
        m_JpegQuality = dialog.Quality().Chosen();
        m_QualityPicked = m_QualityPicked || dialog.Quality().Picked();
    }
    if (!OnSaveDocument(file)) {
        m_JpegQuality = previous;
        m_QualityPicked = previousPicked;
        return false;
    }
    SetTitle(wxFileNameFromPath(file));
    SetFilename(file, true);
    if (docTemplate->FileMatchesTemplate(file))
        GetDocumentManager()->AddFileToHistory(file);
    return true;
}

bool tmDocument::Close() {
    if (m_LoadRunning) {
        CancelLoad();
        return false;
    }
    if (!m_SaveRunning)
        return wxDocument::Close();
    // Closing now would delete the document under the save that is still on the stack; the
    // save closes it once it has returned (see CloseIfAskedMeanwhile).
    m_CloseWhenSaved = true;
    return false;
}

void tmDocument::CloseIfAskedMeanwhile() {
    if (!m_CloseWhenSaved)
        return;
    m_CloseWhenSaved = false;
    // Queued on the manager, not on the document, which must not be deleted inside one of its
    // own handlers; by the time it runs the save (and its error box) has returned, and the document
    // is closed through the manager so its windows go too. After a failed save it is still
    // modified, and the close asks about the changes as usual.
    wxDocManager* manager = GetDocumentManager();
    if (!manager)
        return;
    manager->CallAfter([manager, doc = static_cast<wxDocument*>(this)] {
        if (manager->GetDocuments().Member(doc))
            manager->CloseDocument(doc);
    });
}

bool tmDocument::IsCommandOfThisDocument(int id) const {
    switch (id) {
    case wxID_CLOSE:
    case wxID_SAVE:
    case wxID_SAVEAS:
    case wxID_REVERT:
    case wxID_UNDO:
    case wxID_REDO:
    case wxID_PRINT:
    case wxID_PREVIEW:
        return true;
    default:
        break;
    }
    // The add-on range also holds the main window's own commands; only the add-ons change
    // the picture.
    const cAddOnHandler* registry = GetAddOnRegistry();
    return id >= kFirstAddOnId && id <= kLastAddOnId && registry &&
           registry->Get(id - kFirstAddOnId);
}

bool tmDocument::TryBefore(wxEvent& event) {
    if ((m_SaveRunning || m_LoadRunning) && IsCommandOfThisDocument(event.GetId())) {
        if (event.GetEventType() == wxEVT_UPDATE_UI) {
            static_cast<wxUpdateUIEvent&>(event).Enable(false);
            return true;
        }
        if (event.GetEventType() == wxEVT_MENU)
            return true;
    }
    return wxDocument::TryBefore(event);
}

void tmDocument::MarkAsOnlyInMemory() {
    if (auto* processor = dynamic_cast<tmDocCommandProcessor*>(GetCommandProcessor()))
        processor->ForgetSavedState();
    else
        Modify(true);
}

bool tmDocument::ReplaceWithFile(const wxString& file) {
    if (m_SaveRunning || m_LoadRunning)
        return false;
    // A file without camera data must not inherit the previous one's on its next save.
    const CameraMetadata previous = m_CameraMetadata;
    m_CameraMetadata = CameraMetadata();
    std::vector<unsigned char> previousProfile;
    previousProfile.swap(m_ColourProfile);
    bool opened = false;
    {
        ScopedFlag fromReadAhead(m_TakeReadAhead);
        opened = DoOpenDocument(file);
    }
    if (!opened) {
        m_CameraMetadata = previous;
        m_ColourProfile.swap(previousProfile);
        return false;
    }
    // The records and the undo steps belonged to the picture before.
    GetCommandProcessor()->ClearCommands();
    m_CommandHandler.Clear();
    if (auto* processor = dynamic_cast<tmDocCommandProcessor*>(GetCommandProcessor()))
        processor->MarkSavedHere();
    GetCommandProcessor()->SetMenuStrings();
    m_Selection.Hide();
    // Its pixel may lie outside the new picture; the next mouse motion shows it again.
    m_Pointer.SetVisible(false);
    m_ImageViewer.FitToWindow(tmImageViewer::Fit::kShrink);
    Modify(false);
    SetDocumentSaved(true);
    SetFilename(file, true);
    UpdateAllViews(nullptr, nullptr);
    return true;
}

void tmDocument::ReadNeighbourAhead(bool forward, const std::vector<std::string>& extensions) {
    if (!GetFilename().empty())
        m_ReadAhead.StartNeighbour(GetFilename(), forward, extensions);
}

bool tmDocument::OnNewDocument() {
    tmImage blank;
    if (!blank.Create(100, 100, true))
        return false;
    m_ImageHandler.SetLoaded(blank);
    UpdateAllViews(nullptr, nullptr);
    return true;
}
