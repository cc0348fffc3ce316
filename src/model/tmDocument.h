#pragma once
#include "kernels/metadata/CameraMetadata.h"
#include "model/display/tmImageViewer.h"
#include "model/display/tmPointer.h"
#include "model/files/OpenImage.h"
#include "model/files/ReadAhead.h"
#include "model/display/tmSelectionHandler.h"
#include "model/image/tmImageHandler.h"
#include "model/records/tmCommandHandler.h"

#include <atomic>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>
#include <wx/docview.h>

// The document of one open image: the image as loaded and as edited, the records of the changes
// between them, how it is shown, the selection and the mouse pointer.
class tmDocument : public wxDocument {
public:
    tmDocument();
    ~tmDocument() override;

    // The image is read from and written to the file by name (DoOpenDocument, DoSaveDocument);
    // these stream forms exist for callers of the framework's generic interface.
    std::istream& LoadObject(std::istream& stream) override;
    std::ostream& SaveObject(std::ostream& stream) override;
    bool OnNewDocument() override;
    bool OnSaveDocument(const wxString& file) override;

    // While a save is being written the document's own commands wait: Save and Save As are
    // refused (the running save already writes what they would), Close is put off until the
    // save has ended, and its menu and tool commands are disabled. Save of a file in a format
    // the program cannot write is Save As, proposing the name WritableFileName gives.
    bool Save() override;
    bool SaveAs() override;
    bool Close() override;
    bool IsSaving() const { return m_SaveRunning; }

    // Reloads the picture from its file as it was last opened or saved, through the decoder
    // like an open; the changes and their undo history go, and the picture is fitted again.
    // Asks first only when there are unsaved changes. A file that cannot be read any more
    // leaves the picture and its changes as they are. False when nothing was reverted.
    bool Revert() override;
    // Whether there is a file to revert to and nothing is being read or written.
    bool CanRevert() const;

    // While its file is being read the document's commands are disabled as during a save, and
    // Close stops the read instead of waiting for it: the open then fails, and the framework
    // removes the half-made window.
    bool IsLoading() const { return m_LoadRunning; }
    void CancelLoad() { m_CancelLoad = true; }

    // The picture exists in no file yet (it came from the clipboard): the document counts as
    // modified until its first save, whatever is undone, so closing it asks first.
    void MarkAsOnlyInMemory();

    // Takes the picture of another file in place of this one, as opening it would (same read,
    // same message when it cannot be read), with an empty undo history, named after the file
    // and fitted as on open. Unsaved changes are dropped: ask first. False when the read was
    // stopped or could not start; the document then stays as it was.
    bool ReplaceWithFile(const wxString& file);
    // Reads the photo after (`forward`) or before this one in its folder while the user looks at
    // this one, for the next ReplaceWithFile (see ReadAhead).
    void ReadNeighbourAhead(bool forward, const std::vector<std::string>& extensions);
    const ReadAhead& NeighbourReadAhead() const { return m_ReadAhead; }

    tmImageHandler m_ImageHandler;
    tmCommandHandler m_CommandHandler;
    tmImageViewer m_ImageViewer;
    tmSelectionHandler m_Selection;
    tmPointer m_Pointer;
    // What the camera recorded in the JPEG the picture was opened from; saves carry it over.
    CameraMetadata m_CameraMetadata;

    // The RGB colour profile of the file the picture was opened from, which saves carry over;
    // empty for none, meaning sRGB.
    const std::vector<unsigned char>& GetColourProfile() const { return m_ColourProfile; }
    // For a picture that came from elsewhere than its file (a paste).
    void SetColourProfile(const std::vector<unsigned char>& icc) { m_ColourProfile = icc; }

    // The quality a JPEG save writes at: the opened JPEG's own, 100 for any other picture, or
    // what Save As was last given for a JPEG.
    int GetJpegQuality() const { return m_JpegQuality; }
    // The quality a save of `type` writes at: the JPEG quality above for a JPEG and for any
    // type once the user picked a quality in Save As, else the type's own default.
    int SaveQuality(wxBitmapType type) const;

protected:
    bool DoOpenDocument(const wxString& file) override;
    bool DoSaveDocument(const wxString& file) override;
    wxCommandProcessor* OnCreateCommandProcessor() override;
    bool TryBefore(wxEvent& event) override;

private:
    // Through the installed save feedback (see tmSaveFeedback), else in a plain message box.
    void ShowSaveError(const wxString& message, const wxString& caption);
    bool IsCommandOfThisDocument(int id) const;
    void CloseIfAskedMeanwhile();
    bool SaveAndMarkSaved(const wxString& file);
    bool SaveAsProposing(const wxString& file);
    // Runs `read` on a worker thread through the installed load feedback while the windows stay
    // usable; `read` gets the flag that asks it to stop. False when the user cancelled.
    bool ReadWhileResponsive(const wxString& file,
                             const std::function<void(const std::atomic<bool>* cancel)>& read);
    // Decodes `file` for an open or a revert; false when the user stopped the read.
    bool ReadImageFile(const wxString& file, OpenedImage& opened, bool& ok);

    std::vector<unsigned char> m_ColourProfile;

    // Remembers the file a picture was opened from, for the quality and lossless turns of its
    // saves; a picture from no file (`from` default) has neither.
    void RememberSource(const wxString& file, const OpenedFrom& from);

    int m_JpegQuality = 100;
    bool m_QualityPicked = false; // the user picked m_JpegQuality in Save As
    wxString m_SourceFile;
    OpenedFrom m_Source;

    bool m_SaveRunning = false;
    bool m_CloseWhenSaved = false;
    bool m_LoadRunning = false;
    std::atomic<bool> m_CancelLoad{false};
    // Set while ReplaceWithFile reads: only a step takes what was read ahead.
    bool m_TakeReadAhead = false;
    ReadAhead m_ReadAhead;

    wxDECLARE_DYNAMIC_CLASS(tmDocument);
};
