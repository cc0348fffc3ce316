#include "document/tmDocument.h"

#include "document/GuardedLoad.h"
#include "document/ImageFormats.h"
#include "document/SafeImageWriter.h"

#include <wx/cmdproc.h>
#include <wx/filename.h>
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

bool tmDocument::DoOpenDocument(const wxString& file) {
    // Read from the file itself, by its content whatever its extension. A file that holds no
    // image the program can read still opens, without a picture, after one message.
    tmImage loaded;
    wxString why;
    if (!LoadImageGuarded(file, loaded, &why))
        wxMessageBox(wxString::Format(wxGetTranslation("The image \"%s\" cannot be opened: %s."),
                                      wxFileName(file).GetFullName(), why),
                     wxGetTranslation("Open Error"), wxOK | wxCENTRE, GetDocumentWindow());
    m_ImageHandler.SetLoaded(loaded);
    m_ImageViewer.UpdateScrollArea();
    return true;
}

std::istream& tmDocument::LoadObject(std::istream& stream) {
    return stream;
}

std::ostream& tmDocument::SaveObject(std::ostream& stream) {
    const wxBitmapType type = SaveTypeForFileName(GetFilename());
    if (type != wxBITMAP_TYPE_INVALID && m_ImageHandler.m_Current.IsOk()) {
        wxImage copy = m_ImageHandler.m_Current;
        if (type == wxBITMAP_TYPE_JPEG)
            copy.SetOption("quality", 100);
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
    wxMessageBox(message, caption, wxOK | wxCENTRE, GetDocumentWindow());
}

bool tmDocument::DoSaveDocument(const wxString& file) {
    const wxBitmapType type = SaveTypeForFileName(file);
    if (type == wxBITMAP_TYPE_INVALID) {
        ShowSaveError(wxGetTranslation("Error: Please the supported file format!"),
                      wxGetTranslation("Format is not supported"));
        return false;
    }
    wxImage copy = m_ImageHandler.m_Current;
    if (type == wxBITMAP_TYPE_JPEG && copy.IsOk())
        copy.SetOption("quality", 100);
    wxString why;
    if (!WriteImageSafely(copy, file, type, &why)) {
        ShowSaveError(wxString::Format("The image could not be saved as \"%s\".\n%s",
                                       wxFileName(file).GetFullName(), why),
                      "Save Error");
        return false;
    }
    return true;
}

bool tmDocument::OnSaveDocument(const wxString& file) {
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

bool tmDocument::OnNewDocument() {
    tmImage blank;
    if (!blank.Create(100, 100, true))
        return false;
    m_ImageHandler.SetLoaded(blank);
    UpdateAllViews(nullptr, nullptr);
    return true;
}
