#pragma once
// The messages between the program, its decoder server and the helpers the server forks
// (DecoderProcess.h). Every message is one fixed-size record over a sequenced-packet socket; the
// camera metadata travels as a bounded block that the parent parses again with exiv2, the colour
// profile as another whose header the parent checks. The pixels
// stay in the helper's own memory, where the parent reads them (process_vm_readv) while the
// helper waits; where the system forbids that read, the helper writes them into a memfd the
// parent granted and seals it. The parent trusts nothing a helper sends: ParseHelperReport
// checks every field, and the pixels are only ever copied, never parsed.
#include "kernels/colour/ColourProfile.h"

#include <cstddef>
#include <cstdint>

namespace decoder {

// The hidden first argument that turns either program into a decoder helper.
inline constexpr const char* kHelperArgument = "--tm-decoder-helper";

// Failure drills the helper performs instead of decoding, for tests only: the parent puts one in
// the request only while a test has asked for it (SetHelperDrill).
enum class Drill : std::uint32_t {
    None = 0,
    Crash,        // dies on a segmentation fault
    Hang,         // never answers
    Allocate,     // allocates without end
    Unsealed,     // writes the pixels into the memfd but leaves it unsealed
    Oversized,    // reports a picture beyond the pixel limit
    ForbiddenCall // makes a system call the sandbox forbids (openat)
};

inline constexpr std::uint32_t kMagic = 0x544d4448; // "TMDH"

enum class Input : std::uint32_t { File = 1, Bytes = 2 };

// Parent -> server, over the server's control socket: what to decode. Two descriptors come with
// it, the input and the helper's end of a fresh reply socket; the helper forked for it answers
// on that socket.
struct Request {
    std::uint32_t magic = kMagic;
    Input input = Input::File;
    std::uint64_t pixelLimit = 0;
    std::uint32_t threads = 1; // threads the reader may use (the batch's workers use one each)
    Drill drill = Drill::None;
};

inline constexpr std::uint32_t kNoteMagic = 0x544d445a; // "TMDZ"

enum class NoteKind : std::uint32_t {
    Started = 1, // the helper's pid; a pidfd of it comes with the note
    Ended = 2,   // the helper's wait status: it is gone
};

// Server -> parent, over a helper's reply socket, whose other end the server keeps until the
// helper has ended. The parent tells these from the helper's own messages by the sender's pid,
// which the kernel attaches (SO_PASSCRED).
struct ServerNote {
    std::uint32_t magic = kNoteMagic;
    NoteKind kind = NoteKind::Started;
    std::int32_t pid = 0;
    std::int32_t status = 0;
    // The CPU time of the server and of every helper it has ended so far.
    std::uint64_t cpuMicros = 0;
};

enum class ReportKind : std::uint32_t {
    Refused = 1, // the header check or the reader refused it: `reason` says why
    Size = 2,    // the picture's size and properties: the parent answers with the memfd
    // The pixels are decoded: at `pixelsAt` in the helper's memory, then `metadataBytes` and
    // `profileBytes` follow in chunks and the helper waits for a Handover. With `pixelsAt` 0 (the
    // answer to a Handover that asks for the memfd) the sealed memfd holds them.
    Filled = 3,
};

inline constexpr std::size_t kReasonBytes = 240;
// The camera metadata block is bounded: EXIF fits 64 KB in a JPEG, XMP a little more.
inline constexpr std::uint32_t kMaxMetadataBytes = 1u << 20;
inline constexpr std::size_t kMetadataChunk = 32 * 1024;
inline constexpr std::uint32_t kMaxProfileBytes = std::uint32_t(kMaxColourProfileBytes);

// Helper -> parent.
struct Report {
    std::uint32_t magic = kMagic;
    ReportKind kind = ReportKind::Refused;
    std::int32_t width = 0, height = 0;
    std::uint32_t alpha = 0;     // an alpha plane follows the colours in the memfd
    std::uint32_t endsEarly = 0; // Filled: the file ends early, its missing part grey
    std::uint32_t type = 0;      // the toolkit's bitmap type the file was read as
    std::uint32_t hasMask = 0;
    std::uint8_t mask[4] = {0, 0, 0, 0};
    std::int32_t resolution[3] = {0, 0, 0}; // x, y, unit; unit 0: none given
    std::uint32_t metadataBytes = 0;        // Filled
    std::uint32_t profileBytes = 0;         // Filled: the RGB colour profile, after the metadata
    std::uint32_t jpegQuality = 0;          // Filled: 1 to 100 for a JPEG, else 0
    std::uint32_t orientation = 0;          // Filled: the EXIF orientation applied, 0 to 8
    std::uint64_t pixelsAt = 0;             // Filled: the pixels' address in the helper
    // UTF-8, NUL-terminated. Refused: why; Filled: a note on what was opened (the first frame of
    // an animation), empty for none.
    char reason[kReasonBytes] = {};
};

// Parent -> helper, after a Size report: the memfd to fill comes with it.
struct Grant {
    std::uint32_t magic = kMagic;
    std::uint32_t reserved = 0; // named, so that no unset padding byte crosses over
    std::uint64_t bytes = 0;
};

// Parent -> helper, after a Filled report with the pixels' address: whether the parent has read
// them (the helper ends) or needs them in the memfd.
enum class HandoverKind : std::uint32_t { Read = 1, ThroughMemfd = 2 };
struct Handover {
    std::uint32_t magic = kMagic;
    HandoverKind kind = HandoverKind::Read;
};

// Bytes of a picture's pixels, in the helper as in the memfd: the colours, then the alpha plane
// when it has one.
std::uint64_t PixelBytes(std::int64_t width, std::int64_t height, bool alpha);

// Checks a report of `size` bytes received from the helper. `expected` is the kind the parent
// waits for (a Refused report is accepted in place of any other). False for anything that is
// not a well-formed report: a wrong size or magic, an unknown kind, a size beyond `pixelLimit`,
// flags other than 0 or 1, a reason that is not NUL-terminated text, a metadata block or
// profile beyond its bound, a quality above 100 or an orientation above 8 (either only in a
// Filled report).
bool ParseHelperReport(const void* data, std::size_t size, ReportKind expected,
                       std::uint64_t pixelLimit, Report& out);

// The wall-clock time the parent allows for a picture of `pixels` pixels, in seconds; the CPU
// time limit of the helper follows from it.
unsigned SecondsAllowedFor(std::uint64_t pixels);

} // namespace decoder
