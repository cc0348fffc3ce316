#pragma once
#include <wx/cmndata.h>
#include <wx/prntbase.h>

class tmDocument;

// One page with the document's whole picture, as large as the margins allow (10 mm, or the
// printer's minimum where larger; see print::PictureArea), centred, its proportions kept. Only the
// picture is printed: the selection and the crosshair belong to the screen.
class tmImagePrintout : public wxPrintout {
public:
    tmImagePrintout(tmDocument* document, const wxPageSetupDialogData& pageSetup,
                    const wxString& title);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;

    // Where a picture of `image` size goes inside `box` (device pixels): the largest centred
    // rectangle of its proportions, at least one pixel each way.
    static wxRect FitCentred(const wxSize& image, const wxRect& box);

private:
    // The part of the page the picture may cover, in the DC's device pixels.
    wxRect PrintableBox();

    tmDocument* m_Document;
    wxPageSetupDialogData m_PageSetup;
};
