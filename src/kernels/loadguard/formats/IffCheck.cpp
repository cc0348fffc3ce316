// IFF (ILBM): refused whatever it holds.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <string>

namespace loadguard::formats {

// The toolkit's IFF reader trusts its chunks so far that every kind of damage tried on it
// (no bit planes, a transparent colour outside the palette, unknown masking or compression, a
// chunk name that is not text, a second bitmap header) ended in a crash or an assertion. IFF is
// not among the formats the program offers, and it is refused rather than handed to that reader.
Problem CheckIff() {
    return std::string("IFF pictures are not opened: their reader fails on damaged files");
}

} // namespace loadguard::formats
