/*
 * Turns a document into the fixed rows of the information panel: name, folder, file size, format,
 * dimensions, colour profile and the camera facts read from its metadata. An empty value becomes
 * kNoValue, and with no document every row does. The file size is grouped with a locale-derived
 * separator, and the format is named after the toolkit's handler for the loaded image type.
 */
#include "ui/ImageInformation.h"

#include "kernels/colour/ColourProfile.h"

#include "kernels/metadata/PhotoFacts.h"
#include "kernels/text/ByteSizes.h"
#include "model/tmDocument.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>

namespace {

wxString OrNone(const wxString& value) {
    return value.empty() ? kNoValue : value;
}

wxString OrNone(const std::string& value) {
    return OrNone(wxString::FromUTF8(value.c_str()));
}

// The name of the toolkit's reader that decoded the picture: "JPEG", "PNG", "Windows bitmap".
wxString FormatName(const wxImage& loaded) {
    // An image whose type is unknown has no handler to name.
    if (!loaded.IsOk() || loaded.GetType() <= wxBITMAP_TYPE_INVALID)
        return wxString();
    wxImageHandler* handler = wxImage::FindHandler(loaded.GetType());
    if (!handler)
        return wxString();
    wxString name = handler->GetName();
    // "JPEG file" becomes "JPEG"; a name without that ending stays as it is.
    name.EndsWith(" file", &name);
    return name;
}

wxString FileSize(const wxString& path) {
    const wxULongLong size = wxFileName::GetSize(path);
    // A missing or unreadable file gives an empty text, shown as kNoValue.
    if (size == wxInvalidSize)
        return wxString();
    const auto bytes = std::uint64_t(size.GetValue());
    const std::string separator(DigitGroupSeparator().utf8_str());
    return wxString::FromUTF8(kernels::GroupThousands(bytes, separator).c_str()) + " bytes (" +
           wxString::FromUTF8(kernels::HumanByteSize(bytes).c_str()) + ")";
}

} // namespace

wxString DigitGroupSeparator() {
    const wxString locale = wxLocale::GetInfo(wxLOCALE_THOUSANDS_SEP, wxLOCALE_CAT_NUMBER);
    // An empty locale separator, a period, a no-break space or a plain space is replaced by the
    // narrow no-break space.
    if (locale.empty() || locale == "." || locale == "\u00A0" || locale == " ")
        return L"\u202F";
    return locale;
}

wxString ColourProfileNameOf(const tmDocument& doc) {
    const std::vector<unsigned char>& icc = doc.GetColourProfile();
    // With no embedded profile the picture counts as sRGB, which the text says.
    if (icc.empty())
        return "sRGB (none embedded)";
    return wxString::FromUTF8(ColourProfileName(icc));
}

std::vector<tmInformationRow> ImageInformationRows(const tmDocument* doc) {
    std::vector<tmInformationRow> rows = {
        {"Name", ""},         {"Folder", ""},         {"File size", ""},  {"Format", ""},
        {"Dimensions", ""},   {"Colour profile", ""}, {"Date taken", ""}, {"Camera make", ""},
        {"Camera model", ""}, {"Lens", ""},           {"Exposure", ""},   {"Aperture", ""},
        {"ISO", ""},          {"Focal length", ""},   {"Position", ""},
    };
    if (!doc) {
        for (tmInformationRow& row : rows)
            row.value = kNoValue;
        return rows;
    }
    const wxString path = doc->GetFilename();
    const wxFileName file(path);
    const tmImage& current = doc->m_ImageHandler.m_Current;
    const PhotoFacts facts = ReadPhotoFacts(doc->m_CameraMetadata);
    // Paired with rows by index: both hold 15 entries in the same order, and a row added to one
    // needs its value at the same place in the other.
    const wxString values[] = {
        OrNone(path.empty() ? doc->GetUserReadableName() : file.GetFullName()),
        OrNone(path.empty() ? wxString() : file.GetPath()),
        OrNone(path.empty() ? wxString() : FileSize(path)),
        OrNone(FormatName(doc->m_ImageHandler.m_Base)),
        current.IsOk()
            ? wxString::Format(L"%d \u00D7 %d pixels", current.GetWidth(), current.GetHeight())
            : kNoValue,
        ColourProfileNameOf(*doc),
        OrNone(facts.dateTaken),
        OrNone(facts.make),
        OrNone(facts.model),
        OrNone(facts.lens),
        OrNone(facts.exposure),
        OrNone(facts.aperture),
        OrNone(facts.iso),
        OrNone(facts.focalLength),
        OrNone(facts.position),
    };
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].value = values[i];
    return rows;
}
