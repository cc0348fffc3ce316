#pragma once
// The arithmetic behind the Resize dialog's two fields, without the dialog: reading what was
// typed into one side and working out the other through the image's aspect ratio.
#include <wx/string.h>

namespace resizefields {

// The largest side a user may type; a larger number is taken as this.
inline constexpr long kMaxTypedSide = 20000;

// A typed side: false for text that is not a whole decimal number within 32 bits (wherever long
// is wider); otherwise `value` is the number, capped at kMaxTypedSide.
bool ParseSide(const wxString& text, long& value);

// The other side for a typed one, from the ratio (height / width) in single precision as the
// dialog keeps it, multiplied (or divided) in double precision and truncated; kept within int.
int HeightForWidth(float ratio, long width);
int WidthForHeight(float ratio, long height);

} // namespace resizefields
