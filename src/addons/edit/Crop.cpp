#include "addons/edit/Crop.h"

#include "model/image/tmImage.h"
#include "model/image/tmImageHandler.h"
#include "model/records/tmCommand.h"
#include "model/tmDocument.h"

#include "kernels/pixels/RatioCrop.h"
#include "kernels/text/WholeNumbers.h"

#include <limits>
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
    const int most = std::numeric_limits<int>::max();
    tmAddOnDeclaration declaration{
        "crop",
        {{"X", "Left", 0, most, 0},
         {"Y", "Top", 0, most, 0},
         {"W", "Width", 1, most, 1},
         {"H", "Height", 1, most, 1}},
        "",
        " to W x H pixels from (X, Y); a file the rectangle does not fit fails",
        6};
    declaration.otherIds.push_back({"crop-ratio",
                                    {},
                                    "crop-ratio=W:H",
                                    " to the largest centred rectangle of the ratio W:H (each 1.." +
                                        std::to_string(kMostRatioTerm) + ")",
                                    7});
    Declare(std::move(declaration));
}

bool tmCrop::ParseOtherArguments(const std::string& id, const std::string& args,
                                 std::vector<int>& values, std::string& why) const {
    if (id != "crop-ratio")
        return false;
    const auto colon = args.find(':');
    int w = 0, h = 0;
    if (colon == std::string::npos || !kernels::ParseWholeNumber(args.substr(0, colon), w) ||
        !kernels::ParseWholeNumber(args.substr(colon + 1), h))
        return false;
    if (w < 1 || h < 1 || w > kMostRatioTerm || h > kMostRatioTerm) {
        why = "both terms of the ratio must lie between 1 and " + std::to_string(kMostRatioTerm);
        return false;
    }
    values = {w, h};
    return true;
}

std::unique_ptr<tmCommandBase> tmCrop::NewRecord() const {
    return std::make_unique<tmCropCmd>();
}

bool tmCrop::ParseArguments(const std::string& args, std::vector<int>& values,
                            std::string& why) const {
    if (!kernels::ParseNumberList(args, 4, values))
        return false;
    if (values[0] < 0 || values[1] < 0) {
        why = "X and Y must not be negative";
        return false;
    }
    if (values[2] < 1 || values[3] < 1) {
        why = "W and H must be at least 1";
        return false;
    }
    return true;
}

bool tmCrop::SetParameters(tmCommandBase& record, const std::vector<int>& values, int width,
                           int height, std::string& why) const {
    auto* crop = dynamic_cast<tmCropCmd*>(&record);
    if (crop && values.size() == 2)
        return SetRatio(*crop, values[0], values[1], width, height, why);
    if (!crop || values.size() != 4) {
        why = "a crop needs a rectangle";
        return false;
    }
    const long long x = values[0], y = values[1], w = values[2], h = values[3];
    if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > width || y + h > height) {
        why = "the rectangle is not inside the " + std::to_string(width) + "x" +
              std::to_string(height) + " picture";
        return false;
    }
    crop->m_Point1 = wxPoint(int(x), int(y));
    crop->m_Point2 = wxPoint(int(x + w - 1), int(y + h - 1));
    return true;
}

bool tmCrop::SetRatio(tmCropCmd& record, int ratioW, int ratioH, int width, int height,
                      std::string& why) {
    const kernels::CropArea area = kernels::CentredRatioArea(width, height, ratioW, ratioH);
    if (area.width < 1 || area.height < 1) {
        why = "the " + std::to_string(width) + "x" + std::to_string(height) +
              " picture holds no rectangle of " + std::to_string(ratioW) + ":" +
              std::to_string(ratioH);
        return false;
    }
    record.m_Point1 = wxPoint(area.x, area.y);
    record.m_Point2 = wxPoint(area.x + area.width - 1, area.y + area.height - 1);
    return true;
}

wxRect tmCrop::AreaToKeep(const tmCropCmd& record, int imageWidth, int imageHeight) {
    const wxRect corners(record.m_Point1, record.m_Point2);
    return corners.Intersect(wxRect(0, 0, imageWidth, imageHeight));
}

tmCommand* tmCrop::NewCommand(tmDocument* document, tmCommandBase* record) {
    return new tmCropCommand(m_Name, record, document, this);
}

short tmCrop::Execute(tmImageHandler* images) {
    tmDocument* document = images ? images->m_Document : nullptr;
    if (!document)
        return 1;
    if (!HasPicture(images))
        return 0; // nothing to crop, and nothing to select either: no message
    const tmSelectionHandler& selection = document->m_Selection;
    auto record = std::make_unique<tmCropCmd>();
    record->m_Point1 = selection.FirstCorner();
    record->m_Point2 = selection.SecondCorner();

    // The selection may reach past the image once the image has shrunk since it was drawn;
    // only the part inside counts, and nothing inside counts as nothing selected.
    const tmImage& image = images->m_Current;
    if (!selection.UsableRect(image.GetWidth(), image.GetHeight()).IsEmpty()) {
        SubmitCommand(images, record.release());
        return 0;
    }

    wxMessageBox("Please select the area first!", "Area not selected", wxOK | wxCENTRE,
                 document->GetDocumentWindow());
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
