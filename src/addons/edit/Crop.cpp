#include "addons/edit/Crop.h"

#include "model/image/tmImage.h"
#include "model/image/tmImageHandler.h"
#include "model/records/tmCommand.h"
#include "model/tmDocument.h"

#include <wx/msgdlg.h>

namespace {

// A crop leaves the old selection meaningless (it lay on the uncut image), so the change hides
// it. That belongs to the document the crop cuts, and happens here around the change rather
// than in Apply, which must stay free of side effects (replays may skip it entirely).
class tmCropCommand : public tmCommand {
public:
    using tmCommand::tmCommand;

    bool Do() override {
        const bool done = tmCommand::Do();
        if (done)
            m_Document->m_Selection.Hide();
        return done;
    }

    bool Undo() override {
        const bool undone = tmCommand::Undo();
        // The image is now rebuilt from the remaining records; if a crop is still among them,
        // the selection is hidden just as after that crop was done.
        if (undone && CropRemains())
            m_Document->m_Selection.Hide();
        return undone;
    }

private:
    bool CropRemains() const {
        const tmCommandHandler& records = m_Document->m_CommandHandler;
        for (int i = 0; i < records.GetCount(); ++i) {
            const tmCommandBase* record = records.GetRecord(i);
            if (record && record->m_AddOnIndex == m_AddOn->m_Index &&
                dynamic_cast<const tmCropCmd*>(record))
                return true;
        }
        return false;
    }
};

} // namespace

tmCrop::tmCrop() {
    Init("Crop", "Crop image with selected rectangle.", false);
}

wxRect tmCrop::AreaToKeep(const tmCropCmd& record, int imageWidth, int imageHeight) {
    const wxRect corners(record.m_Point1, record.m_Point2);
    return corners.Intersect(wxRect(0, 0, imageWidth, imageHeight));
}

tmCommand* tmCrop::NewCommand(tmCommandBase* record) {
    return new tmCropCommand(m_Name, record, m_Document, this);
}

short tmCrop::Execute(tmImageHandler* images) {
    if (!m_Document)
        return 1;
    if (!DocumentHasPicture())
        return 0; // nothing to crop, and nothing to select either: no message
    const tmSelectionHandler& selection = m_Document->m_Selection;
    m_Record = new tmCropCmd;
    m_Record->m_Point1 = selection.FirstCorner();
    m_Record->m_Point2 = selection.SecondCorner();

    // The selection may reach past the image once the image has shrunk since it was drawn;
    // only the part inside counts, and nothing inside counts as nothing selected.
    const tmImage& image = images->m_Current;
    const int width = image.IsOk() ? image.GetWidth() : 0;
    const int height = image.IsOk() ? image.GetHeight() : 0;
    if (!selection.UsableRect(width, height).IsEmpty()) {
        tmCropCmd* record = m_Record;
        m_Record = nullptr;
        SubmitCommandExtend(record);
        return 0;
    }

    wxMessageBox("Please select the area first!", "Area not selected", wxOK | wxCENTRE,
                 m_Document->GetDocumentWindow());
    delete m_Record;
    m_Record = nullptr;
    return 1;
}

short tmCrop::Apply(tmImage* image, tmCommandBase* record) {
    const auto* crop = dynamic_cast<const tmCropCmd*>(record);
    if (!crop || !image || !image->IsOk())
        return 0;
    const wxRect keep = AreaToKeep(*crop, image->GetWidth(), image->GetHeight());
    // Never an empty image: a record that keeps nothing of this image leaves it as it is.
    if (keep.IsEmpty() || keep == wxRect(0, 0, image->GetWidth(), image->GetHeight()))
        return 0;
    *image = tmImage(image->GetSubImage(keep));
    return 0;
}
