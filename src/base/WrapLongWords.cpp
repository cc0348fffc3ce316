/*
 * Splits the text at spaces, newlines and tabs, keeping each blank as it is, and passes every word
 * to BreakWord, which cuts it greedily by the caller's width measure.
 */
#include "base/WrapLongWords.h"

namespace {

bool IsBlank(wxUniChar c) {
    return c == ' ' || c == '\n' || c == '\t';
}

// Splits one word into lines no wider than `maxWidth` (each at least one character long).
wxString BreakWord(const wxString& word, int maxWidth,
                   const std::function<int(const wxString&)>& width) {
    wxString out;
    wxString rest = word;
    while (width(rest) > maxWidth) {
        // Starting at one character means even a single character wider than maxWidth makes a line
        // of its own, so the loop always advances.
        size_t fits = 1;
        while (fits < rest.length() && width(rest.Left(fits + 1)) <= maxWidth)
            ++fits;
        const size_t slash = rest.Left(fits).find_last_of('/');
        // With fits 20, a slash at index 12 gives 26 >= 20 and a 13-character piece; a slash at
        // index 5 gives 12 and is ignored.
        if (slash != wxString::npos && 2 * (slash + 1) >= fits)
            fits = slash + 1;
        out += rest.Left(fits) + "\n";
        rest = rest.Mid(fits);
    }
    return out + rest;
}

} // namespace

wxString WrapLongWords(const wxString& text, int maxWidth,
                       const std::function<int(const wxString&)>& width) {
    wxString out;
    wxString word;
    for (wxUniChar c : text) {
        if (IsBlank(c)) {
            out += BreakWord(word, maxWidth, width);
            out += c;
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no blank after it, so it is broken here.
    return out + BreakWord(word, maxWidth, width);
}
