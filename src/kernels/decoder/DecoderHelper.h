#pragma once
// The helper's side of the decoder process: the server prepared and confined once, then one
// forked helper per request (DecoderServer.h), each of which sets its own limits and sandbox and
// decodes one file. The decoding itself is given by the caller (model/files/ImageDecode), which
// knows the readers; this side knows the limits, the sandbox and the messages.
#include "kernels/pixels/ImageBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace decoder {

// What a reader found out about the picture before its pixels are written.
struct PictureInfo {
    int width = 0, height = 0;
    bool alpha = false;
    std::uint32_t type = 0; // the toolkit's bitmap type
    bool hasMask = false;
    std::uint8_t mask[3] = {0, 0, 0};
    std::int32_t resolution[3] = {0, 0, 0}; // x, y, unit (0: none given)
};

// Where the decoded pixels go: in the helper, memory the parent reads out of it; in-process (the
// fuzz target, the benchmark of the old path), plain pixel memory.
class PixelSink {
public:
    virtual ~PixelSink() = default;
    // The memory for `info`'s picture, width x height x 3 colour bytes and, when it has alpha,
    // width x height alpha bytes; empty (null rgb) when the picture may not be kept.
    virtual kernels::ImageBuffer Take(const PictureInfo& info) = 0;
};

struct DecodeOutcome {
    bool decoded = false; // the pixels are in the sink
    std::string reason;   // when not: the end of "The image ... cannot be opened: ..."
    bool endsEarly = false;
    std::vector<unsigned char> metadata;      // CameraMetadata::Serialise of the file's metadata
    std::vector<unsigned char> colourProfile; // the file's RGB profile (UsableRgbProfile), or none
    int jpegQuality = 0; // a JPEG's quality as saved, 1 to 100; 0 for other files
    int orientation = 0; // the EXIF orientation the picture was turned upright by; 0 when none
    // A short remark on what was opened, for the status bar ("Animated WebP: showing the first
    // of 12 frames"); empty when there is none.
    std::string note;
};

// Decodes the file bytes [data, data + size) into `sink`.
using DecodeFunction = DecodeOutcome (*)(const unsigned char* data, std::size_t size,
                                         std::uint64_t pixelLimit, PixelSink& sink);

// Runs the decoder server: `prepare` sets up what the readers need (assertion handler first, the
// toolkit, the image handlers, the metadata library) once, without reading any file and without
// starting a thread; then every request is answered by a helper forked for it, which runs
// `decode` inside its sandbox. Returns the server's exit status.
int RunDecoderHelper(int argc, char** argv, void (*prepare)(), DecodeFunction decode);

// Whether argv asks for the helper (argv[1] is kHelperArgument).
bool IsHelperInvocation(int argc, char** argv);

// Exit statuses the parent reads.
inline constexpr int kExitOutOfMemory = 3;
inline constexpr int kExitProtocol = 4;

} // namespace decoder
