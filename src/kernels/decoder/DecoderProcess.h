#pragma once
// Decoding a picture in a helper process of its own: the program's own executable started in a
// hidden mode (DecoderHelper.h), one file per helper, confined (DecoderSandbox.h). A decoder
// that crashes, hangs or runs out of memory costs one refused file, never the caller.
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

// How many started helpers wait for work, so that a helper's start-up is off the way of the
// next open (the editor keeps one, the batch one per worker). 0 starts helpers only on demand.
void KeepSpareHelpers(int count);

// Tests only: the program started as helper (default /proc/self/exe), a failure drill the next
// helpers perform, and the wall-clock limit in place of the one computed from the size (zero
// returns to it).
void SetHelperProgram(const std::string& path);
void SetHelperDrill(Drill drill);
void SetHelperTimeLimit(std::chrono::milliseconds limit);

} // namespace decoder
