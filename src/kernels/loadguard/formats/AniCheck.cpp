// ANI (animated cursors): refused whatever they hold.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <string>

namespace loadguard::formats {

// The toolkit takes a RIFF file of any form for an animated cursor once its walk over the chunks
// (into RIFF and LIST chunks, over all others) meets an "anih" chunk.
bool LooksLikeAni(const Fields& f) {
    if (!f.StartsWith("RIFF"))
        return false;
    std::uint64_t at = 0;
    for (;;) {
        char id[4];
        std::uint32_t length;
        if (!f.Get(at, id, 4))
            return false;
        if (std::memcmp(id, "anih", 4) == 0)
            return true;
        if (!f.U32(at + 4, false, length))
            return false;
        const bool container = std::memcmp(id, "RIFF", 4) == 0 || std::memcmp(id, "LIST", 4) == 0;
        // The reader pads an odd length in 32 bits, where 2^32 - 1 becomes 0.
        const std::uint32_t padded = length + (length & 1);
        // The step is summed in 64 bits, as the reader's seek is: in 32 bits a length of
        // 2^32 - 8 would make it 0 and the walk would never end.
        at += 8 + std::uint64_t(container ? 4 : padded);
    }
}

// The toolkit's reader sizes its tables from counts in the header, reads a table of as many entries
// as the header says whatever the chunk's length, goes on after each embedded icon wherever the
// icon reader happened to stop, and indexes its frames with numbers from the file without looking:
// a file of 56 bytes crashes it, one of 72 has it allocate 4 GB. No rule on the header alone could
// make that safe, and an animated cursor is no photo: it is refused rather than handed to that
// reader.
Problem CheckAni() {
    return std::string(
        "animated cursors (ANI) are not opened: their reader fails on damaged files");
}

} // namespace loadguard::formats
