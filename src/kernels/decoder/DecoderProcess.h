#pragma once
// Decoding a picture in a helper process of its own: a fork of the decoder server, the program's
// own executable started once in a hidden mode (DecoderServer.h), one file per helper, confined
// (DecoderSandbox.h). A decoder that crashes, hangs or runs out of memory costs one refused
// file, never the caller.
//
// Safe on any thread and without the toolkit: nothing here touches a window, the toolkit's log
// or its assertion handler.
#include "kernels/decoder/DecoderHelper.h"
#include "kernels/decoder/DecoderProtocol.h"
#include "kernels/metadata/CameraMetadata.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace decoder {

enum class Outcome {
    Decoded,   // the pixels and the picture's properties are there
    Refused,   // the header check or the reader refused the file: `reason` says why
    Stopped,   // the helper crashed, ran out of time or memory, or sent a bad reply
    Cancelled, // the caller's cancel flag was set; the helper is gone
};

struct FreePixels {
    void operator()(std::uint8_t* pixels) const { std::free(pixels); }
};
using PixelMemory = std::unique_ptr<std::uint8_t, FreePixels>;

struct Decoded {
    Outcome outcome = Outcome::Stopped;
    // Refused: the end of "The image ... cannot be opened: ..."; Stopped: "the decoder stopped
    // (it crashed)" and the like; Cancelled: "cancelled".
    std::string reason;
    PictureInfo info;
    PixelMemory rgb;   // width x height x 3, from kernels::AllocPixels (free() releases it)
    PixelMemory alpha; // width x height, or null
    bool endsEarly = false;
    CameraMetadata metadata;
    std::vector<unsigned char> colourProfile; // RGB, or empty for none
    int jpegQuality = 0; // a JPEG's quality as saved (1 to 100); 0 for other files
    int orientation = 1; // the EXIF orientation the picture was turned upright by
    std::string note;    // a remark on what was opened (DecodeOutcome::note); empty for none
    // The file as it was when read (DecodeFileInHelper): its size and modification time.
    std::int64_t fileSize = -1;
    std::int64_t fileModifiedNs = 0;
};

// Decodes the file open at `fd` (a regular file: anything else is refused without a read).
// `pixelLimit` is the largest width x height accepted; `cancel`, when given, is looked at while
// waiting.
Decoded DecodeFileInHelper(int fd, std::uint64_t pixelLimit,
                           const std::atomic<bool>* cancel = nullptr);

// The same for a file's bytes in memory (at most kMaxInputBytes), which reach the helper in a
// sealed memfd.
inline constexpr std::size_t kMaxInputBytes = std::size_t(512) << 20;
Decoded DecodeBytesInHelper(const void* data, std::size_t size, std::uint64_t pixelLimit,
                            const std::atomic<bool>* cancel = nullptr);

// Starts the decoder server ahead of the first open, so that its start-up is off the way;
// without it the first decode starts it.
void StartDecoderServer();
// Ends the decoder server and waits for it (the batch, at its end, so that the server's CPU time
// is counted with the command's).
void StopDecoderServer();

// The CPU time of the running server and of every helper it has ended, in seconds; a process
// that has not reaped the server sees none of it in its own RUSAGE_CHILDREN yet.
double DecoderServerCpuSeconds();

// Tests only: the program started as server (default /proc/self/exe), a failure drill the next
// helpers perform, and the wall-clock limit in place of the one computed from the size (zero
// returns to it).
void SetHelperProgram(const std::string& path);
void SetHelperDrill(Drill drill);
void SetHelperTimeLimit(std::chrono::milliseconds limit);
// Tests only: the pixels come through the sealed memfd, as where the system forbids reading the
// helper's memory.
void SetHelperPixelsThroughMemfd(bool memfd);
// Tests only: the running server's pid (-1 when none runs) and the pid of the helper the server
// last reported started.
pid_t DecoderServerPid();
pid_t LastHelperPid();

} // namespace decoder
