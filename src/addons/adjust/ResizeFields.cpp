#include "addons/adjust/ResizeFields.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace resizefields {

namespace {

// Truncates toward zero into the range of int (the result is checked against the pixel limit
// later, so a side beyond int only needs to stay beyond it).
int TruncateSide(double value) {
    if (std::isnan(value))
        return 1;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

} // namespace

bool ParseSide(const wxString& text, long& value) {
    long v = 0;
    if (!text.ToLong(&v, 10) || v < long(INT32_MIN) || v > long(INT32_MAX))
        return false;
    value = v > kMaxTypedSide ? kMaxTypedSide : v;
    return true;
}

int HeightForWidth(float ratio, long width) {
    return TruncateSide(double(ratio) * double(width));
}

int WidthForHeight(float ratio, long height) {
    return TruncateSide(double(height) / double(ratio));
}

} // namespace resizefields
