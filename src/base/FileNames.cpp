/*
 * Converts between file-name bytes and toolkit strings through one process-wide converter that
 * KeepFileNameBytes installs, so every later conversion keeps bytes that are not UTF-8.
 */
#include "base/FileNames.h"

#include <wx/strconv.h>

void KeepFileNameBytes() {
    // Static, so the converter outlives every use of the global pointer.
    static wxMBConvUTF8 converter(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    wxConvFileName = &converter;
}

wxString FileNameString(const std::string& bytes) {
    return wxString(bytes.c_str(), *wxConvFileName);
}

std::string FileNameBytes(const wxString& name) {
    const wxScopedCharBuffer bytes = name.fn_str();
    // A null buffer gives an empty string.
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

std::vector<wxChar*> WideArguments(int argc, char** argv, std::vector<std::wstring>& storage) {
    storage.clear();
    for (int i = 0; i < argc; ++i)
        storage.push_back(FileNameString(argv[i]).ToStdWstring());
    std::vector<wxChar*> pointers;
    // Pointers are taken only once `storage` is complete, because pushing more strings could move
    // the earlier ones.
    for (std::wstring& argument : storage)
        pointers.push_back(argument.data());
    // Null-terminated, as argv is.
    pointers.push_back(nullptr);
    return pointers;
}
