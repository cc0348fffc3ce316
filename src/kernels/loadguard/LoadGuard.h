#pragma once
// Decides from a file's first bytes whether the toolkit's image readers may be given it at all.
//
// Some readers of the toolkit version we ship divide by a header field, allocate what a header
// claims, or stop on an internal assertion for headers that no real image has (a PNM maximum
// value of 0, a GIF LZW code size of 12, a BMP of 0 x 0 pixels). What happens after such an
// assertion is undefined, so the only safe answer is not to call the reader. This check knows
// nothing of windows or of the toolkit: bytes in, verdict and reason out.
#include <cstddef>
#include <cstdint>
#include <string>

namespace loadguard {

// Random access to the bytes of one file. Reads past the end return fewer bytes.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to `size` bytes starting at `offset` into `out`; returns how many were copied.
    virtual std::size_t Read(std::uint64_t offset, void* out, std::size_t size) const = 0;
    // The file's length in bytes: walks of the picture data end there.
    virtual std::uint64_t Size() const = 0;
};

// A source over bytes already in memory.
class MemorySource : public ByteSource {
public:
    MemorySource(const void* data, std::size_t size)
        : m_Data(static_cast<const std::uint8_t*>(data)), m_Size(size) {}
    std::size_t Read(std::uint64_t offset, void* out, std::size_t size) const override;
    std::uint64_t Size() const override { return m_Size; }

private:
    const std::uint8_t* m_Data;
    std::size_t m_Size;
};

struct Verdict {
    bool allowed = true;
    // Which reader the bytes look like ("PNG", "PNM" ...); empty when none.
    std::string format;
    // Why the file is refused, as the end of a sentence ("its header gives a size of 0 x 0
    // pixels"); empty when allowed.
    std::string reason;
    // Allowed, but its data ends before the picture's end marker (JPEG: libjpeg then finishes the
    // picture in grey). Whether that refuses the file is the caller's choice.
    bool endsEarly = false;
};

// Bytes of the file read ahead of any check; formats whose headers lie further in (a TIFF
// directory, a JPEG frame header after a large thumbnail) are followed by more reads, and the
// picture data of formats whose readers trust it (GIF, JPEG scans, RLE runs) is walked to its end.
inline constexpr std::size_t kPrefixBytes = 64 * 1024;

// The reason given for a file that holds less picture data than its header promises.
inline constexpr const char* kEndsEarly = "the file ends early";

// Checks the header of every image format the bytes could be read as. `pixelLimit` is the
// largest width x height the program accepts.
Verdict CheckImageHeader(const ByteSource& bytes, std::uint64_t pixelLimit);
Verdict CheckImageHeader(const void* data, std::size_t size, std::uint64_t pixelLimit);

} // namespace loadguard
