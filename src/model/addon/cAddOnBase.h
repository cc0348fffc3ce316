#pragma once
#include <wx/object.h>
#include <wx/string.h>

class tmAddOnCommand;
class tmAddOnCommandExtend;
class tmCommand;
class tmCommandBase;
class tmDocument;
class tmImage;
class tmImageHandler;

// Every command that acts on an open image is an add-on: it has a menu label, a description,
// a category (the menu it lives in) and two operations. Execute runs it from its menu item;
// Apply makes its change on a given image from a stored record (do, redo and replay).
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

    // Label the record with this add-on and submit it as an undoable change of m_Document.
    // A document without a picture takes no change: the record is deleted, nothing is marked.
    short SubmitCommand(tmAddOnCommand* record);
    short SubmitCommandExtend(tmAddOnCommandExtend* record);

    // Whether m_Document holds a picture that a change could act on (a file that could not be
    // read opens without one).
    bool DocumentHasPicture() const;

    wxString m_Name = "No Name";
    wxString m_Info = "No Info";
    bool m_InPopupMenu = false;
    int m_Index = -1;
    int m_Category = 0;
    tmDocument* m_Document = nullptr;

protected:
    // The undoable command that carries a record of this add-on. An add-on that must also act
    // on its document when the change is done, undone or redone returns its own subclass.
    virtual tmCommand* NewCommand(tmCommandBase* record);

private:
    short Submit(tmCommandBase* record, int type);

    wxDECLARE_DYNAMIC_CLASS(cAddOnBase);
};

// A separator entry of a menu.
class tmDummyAddOn : public cAddOnBase {
public:
    tmDummyAddOn() { Init("-", "Separator", false); }
};
