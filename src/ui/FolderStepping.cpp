/*
 * Carries out folder stepping and moving to the trash for a view's document. Each command first
 * requires a saved file with no read or write running, lists the extensions the visible document
 * templates open, asks the folder for the neighbouring file among those, and loads it into the
 * same document. Unsaved changes go through the document's save question first. When the user
 * answered No but the file then stays shown, the modified flag is taken back from the command
 * processor. Closing the document after the last photo was trashed is deferred until after the
 * current event.
 */
#include "ui/FolderStepping.h"

#include "model/files/FolderSteps.h"
#include "model/files/MoveToTrash.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"

#include <algorithm>
#include <string>
#include <vector>
#include <wx/cmdproc.h>
#include <wx/docmdi.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace {

// The extensions the Open dialog offers: a step lands only where opening could.
std::vector<std::string> OpenableExtensions(wxDocManager* manager) {
    std::vector<std::string> extensions;
    if (!manager)
        return extensions;
    // Templates hidden from the Open dialog are skipped, and an extension listed by two templates
    // is kept once, in the order first seen.
    for (wxObject* object : manager->GetTemplates()) {
        const auto* row = static_cast<const wxDocTemplate*>(object);
        if (!row->IsVisible())
            continue;
        for (const std::string& extension : ExtensionsOfPatterns(row->GetFileFilter()))
            if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
                extensions.push_back(extension);
    }
    return extensions;
}

tmDocument* DocumentWithFile(const CMirovaView& view) {
    tmDocument* doc = view.GetImageDocument();
    // A document never saved, with no file name, or being read or written is not stepped from.
    if (!doc || !doc->GetDocumentSaved() || doc->GetFilename().empty() || doc->IsLoading() ||
        doc->IsSaving())
        return nullptr;
    return doc;
}

void SayInStatusBar(const CMirovaView& view, const wxString& text) {
    wxMDIParentFrame* main = view.m_Frame ? view.m_Frame->GetMDIParent() : nullptr;
    if (main && main->GetStatusBar())
        main->SetStatusText(text, 0);
}

// After No in the save question the picture still shows the changes: when nothing replaces it
// after all, they count as unsaved again.
void KeepChangesMarked(tmDocument& doc) {
    // The command processor still knows whether commands were done since the last save, so the
    // flag follows that.
    if (wxCommandProcessor* processor = doc.GetCommandProcessor())
        doc.Modify(processor->IsDirty());
}

wxString TrashRefusal(const TrashOutcome& outcome, const wxString& name) {
    const wxString why =
        outcome.kind == TrashOutcome::Kind::kNoTrash
            ? wxString::Format(wxGetTranslation("\"%s\" was not moved: there is no trash where it "
                                                "lies, and it is not deleted instead."),
                               name)
            : wxString::Format(wxGetTranslation("\"%s\" could not be moved to the trash."), name);
    // The system's error text, when there is one, follows after a blank line.
    return outcome.error.empty() ? why : why + "\n\n" + outcome.error;
}

} // namespace

bool CanStepFromFile(const CMirovaView& view) {
    return DocumentWithFile(view) != nullptr;
}

void StepThroughFolder(CMirovaView& view, bool forward) {
    tmDocument* doc = DocumentWithFile(view);
    if (!doc)
        return;
    const wxString next = NeighbourInFolder(doc->GetFilename(), forward,
                                            OpenableExtensions(doc->GetDocumentManager()));
    // At the folder's end nothing is asked and the document is untouched.
    if (next.empty()) {
        SayInStatusBar(view, wxGetTranslation(forward ? kLastImageText : kFirstImageText));
        return;
    }
    // False means Cancel: the document stays as it is.
    if (!doc->OnSaveModified())
        return;
    // A failed load leaves the old picture in place.
    if (!doc->ReplaceWithFile(next)) {
        KeepChangesMarked(*doc);
        return;
    }
    // The user goes on the same way, most likely: that photo is read while this one is looked at.
    doc->ReadNeighbourAhead(forward, OpenableExtensions(doc->GetDocumentManager()));
}

void MoveShownFileToTrash(CMirovaView& view) {
    tmDocument* doc = DocumentWithFile(view);
    if (!doc || !doc->OnSaveModified())
        return;
    const wxString file = doc->GetFilename();
    const wxString name = wxFileName(file).GetFullName();
    wxWindow* parent = view.GetFrame();
    const int answer =
        wxMessageBox(wxString::Format(wxGetTranslation("Move \"%s\" to the trash?"), name),
                     wxGetTranslation("Move to Trash"),
                     wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE, parent);
    // wxNO_DEFAULT makes Enter answer No; any answer but Yes keeps the file.
    if (answer != wxYES) {
        KeepChangesMarked(*doc);
        return;
    }
    const TrashOutcome outcome = MoveFileToTrash(file);
    if (outcome.kind != TrashOutcome::Kind::kTrashed) {
        wxMessageBox(TrashRefusal(outcome, name), wxGetTranslation("Move to Trash"),
                     wxOK | wxICON_ERROR | wxCENTRE, parent);
        KeepChangesMarked(*doc);
        return;
    }
    const std::vector<std::string> extensions = OpenableExtensions(doc->GetDocumentManager());
    // Forward first, then backward: trashing the folder's last photo shows the one before it.
    wxString next = NeighbourInFolder(file, true, extensions);
    if (next.empty())
        next = NeighbourInFolder(file, false, extensions);
    if (!next.empty()) {
        doc->ReplaceWithFile(next);
        return;
    }
    // The folder holds no other photo. Closed once this command has returned: the document must
    // not go while its own view's handler runs.
    wxDocManager* manager = doc->GetDocumentManager();
    if (!manager)
        return;
    // The document may have been closed before the callback runs, so it is closed only if the
    // manager still lists it.
    manager->CallAfter([manager, gone = static_cast<wxDocument*>(doc)] {
        if (manager->GetDocuments().Member(gone))
            manager->CloseDocument(gone);
    });
}
