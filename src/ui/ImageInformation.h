#pragma once
// The facts the information panel lists about the picture in front: its file, its pixels and
// what the camera recorded.
#include <vector>
#include <wx/string.h>

class tmDocument;

struct tmInformationRow {
    wxString label; // "File size"
    wxString value; // "12 345 678 bytes (12.3 MB)"; kNoValue when unknown
};

// What a fact the picture does not have shows.
inline const wxString kNoValue = L"\u2013";

// The rows, in the panel's order; for null, the same labels with every value kNoValue.
std::vector<tmInformationRow> ImageInformationRows(const tmDocument* doc);

// The name of the picture's colour profile.
wxString ColourProfileNameOf(const tmDocument& doc);

// What groups the digits of a byte count: the locale's thousands separator, or a narrow space
// where that would read as a decimal point (which this program always writes as a point).
wxString DigitGroupSeparator();
