#pragma once
#include "addons/tmCommandHandler.h"
#include "addons/tmImageHandler.h"
#include "addons/tmImageViewer.h"
#include "document/tmPointer.h"
#include "document/tmSelectionHandler.h"

#include <iosfwd>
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

    // The picture exists in no file yet (it came from the clipboard): the document counts as
    // modified until its first save, whatever is undone, so closing it asks first.
    void MarkAsOnlyInMemory();

    tmImageHandler m_ImageHandler;
    tmCommandHandler m_CommandHandler;
    tmImageViewer m_ImageViewer;
    tmSelectionHandler m_Selection;
    tmPointer m_Pointer;

protected:
    bool DoOpenDocument(const wxString& file) override;
    bool DoSaveDocument(const wxString& file) override;
    wxCommandProcessor* OnCreateCommandProcessor() override;

private:
    void ShowSaveError(const wxString& message, const wxString& caption);

    wxDECLARE_DYNAMIC_CLASS(tmDocument);
};
