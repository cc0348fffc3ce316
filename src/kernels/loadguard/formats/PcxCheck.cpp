// PCX: the size from the window in the header.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <string>

namespace loadguard::formats {

Problem CheckPcx(const Fields& f, std::uint64_t limit) {
    std::uint32_t xMin, yMin, xMax, yMax;
    if (!f.U16(4, false, xMin) || !f.U16(6, false, yMin) || !f.U16(8, false, xMax) ||
        !f.U16(10, false, yMax))
        return std::string("its header is incomplete");
    return SizeProblem(std::int64_t(xMax) - xMin + 1, std::int64_t(yMax) - yMin + 1, limit);
}

} // namespace loadguard::formats
