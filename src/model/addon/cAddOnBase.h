#pragma once
#include "model/addon/AddOnDeclaration.h"

#include <memory>
#include <string>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

class tmCommand;
class tmCommandBase;
class tmDocument;
class tmImage;
class tmImageHandler;

// Every command that acts on an open image is an add-on: it has a menu label, a description,
// a category (the menu it lives in), a declaration (its batch name and parameters) and two
// operations. Execute runs it from its menu item on the document of the images it is handed;
// Apply makes its change on a given image from a stored record (do, redo, replay and batch).
// One add-on serves every document, so it keeps nothing of any one document between calls.
class cAddOnBase : public wxObject {
public:
    cAddOnBase() = default;

    void Init(wxString name, wxString info, bool inPopupMenu);
    wxString GetName() const { return m_Name; }

    virtual short Apply(tmImage* image, tmCommandBase* record);
    virtual short Execute(tmImageHandler* images);

    // How far around a pixel Apply looks to compute that pixel, for a preview that computes only
    // the part of the picture on view: 0 when each pixel's result depends on that pixel alone
    // (and on nothing else of the image but its mask colour), r when on the pixels at most r rows
    // and columns away, edges handled as at the image's own edges. kWholeImage when neither
    // holds or Apply changes the image's size: such a preview is computed in full.
    static constexpr int kWholeImage = -1;
    virtual int Reach(const tmCommandBase* record) const;

    // For an add-on whose result has a size of its own, or that reaches far enough that a
    // preview at a small zoom would compute most of the picture: the size of Apply's result on a
    // picture of `size`, and that result's pixels at the given columns and rows alone (result
    // pixel (columns[i], rows[j]) into (i, j) of `out`), so that a preview computes only what is
    // on view. The defaults (an empty size, false) let the preview compute the whole result, or
    // the part on view with its reach.
    virtual wxSize PickedResultSize(const tmCommandBase* record, const wxSize& size) const;
    virtual bool ApplyPicked(const tmImage& source, const tmCommandBase* record,
                             const std::vector<int>& columns, const std::vector<int>& rows,
                             tmImage& out) const;

    // For an add-on that only turns the picture by quarter turns or mirrors it: what it does, as
    // one of the EXIF orientation values 2 to 8 (kernels/pixels/Orientation.h), so that a JPEG
    // can be saved turned without decoding it. 0 for every other change.
    virtual int RightAngleTurn() const { return 0; }

    const tmAddOnDeclaration& Declaration() const { return m_Declaration; }

    // A new, unlabelled record of the class this add-on stores: a tmAddOnCommand when it has no
    // parameters.
    virtual std::unique_ptr<tmCommandBase> NewRecord() const;

    // Reads the batch's arguments (the text after "id=") into values, one per parameter, each
    // within its declared range. False when they do not read; `why` then says what is wrong, or
    // stays empty when the declared syntax says it best.
    virtual bool ParseArguments(const std::string& args, std::vector<int>& values,
                                std::string& why) const;

    // The same for one of the declaration's other ids: false (no such id) unless the add-on
    // reads them.
    virtual bool ParseOtherArguments(const std::string& id, const std::string& args,
                                     std::vector<int>& values, std::string& why) const;

    // Puts parameter values, as the dialog's controls or the batch give them, into a record of
    // this add-on for a picture of width x height (0 x 0 when no picture is known). False, with
    // the reason, when they make no change this picture can take.
    virtual bool SetParameters(tmCommandBase& record, const std::vector<int>& values, int width,
                               int height, std::string& why) const;

    // Labels the record with this add-on's name, index and record type, as it is stored.
    void Label(tmCommandBase& record) const;

    // Labels the record and submits it as an undoable change of the images' document, which
    // takes it. A document without a picture takes no change: the record is deleted, nothing is
    // marked. Always 0.
    short SubmitCommand(tmImageHandler* images, tmCommandBase* record);

    // Whether the images hold a picture that a change could act on (a file that could not be
    // read opens without one).
    static bool HasPicture(const tmImageHandler* images);

    wxString m_Name = "No Name";
    wxString m_Info = "No Info";
    bool m_InPopupMenu = false;
    int m_Index = -1;
    int m_Category = 0;

protected:
    void Declare(tmAddOnDeclaration declaration) { m_Declaration = std::move(declaration); }

    // The undoable command that carries a record of this add-on on `document`. An add-on that
    // must also act on its document when the change is done, undone or redone returns its own
    // subclass.
    virtual tmCommand* NewCommand(tmDocument* document, tmCommandBase* record);

private:
    tmAddOnDeclaration m_Declaration;

    wxDECLARE_DYNAMIC_CLASS(cAddOnBase);
};

// A separator entry of a menu.
class tmDummyAddOn : public cAddOnBase {
public:
    tmDummyAddOn() { Init("-", "Separator", false); }
};
