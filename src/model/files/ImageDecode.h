#pragma once
// What the decoder helper runs on a file's bytes: the header check, the readers (the fast JPEG
// decoder, the XPM reader, the toolkit's readers), the camera metadata and the colour profile, with
// the picture turned upright. The same function runs in-process for the fuzz target and the
// benchmark of the old path, so whatever it does wrong is found without the process around it.
#include "kernels/decoder/DecoderHelper.h"

#include <cstddef>
#include <cstdint>
#include <vector>
#include <wx/image.h>
#include <wx/string.h>

class CameraMetadata;

decoder::DecodeOutcome DecodeImageBytes(const unsigned char* data, std::size_t size,
                                        std::uint64_t pixelLimit, decoder::PixelSink& sink);

// The helper's entry: the program's main calls this first thing when
// decoder::IsHelperInvocation(argc, argv) says so, before the locale and before any wxApp.
int RunImageDecoderHelper(int argc, char** argv);

// DecodeImageBytes in this process, into an image of its own: the old path, for the fuzz target
// and the benchmark. False with `reason` when refused.
bool DecodeImageBytesHere(const unsigned char* data, std::size_t size, std::uint64_t pixelLimit,
                          wxImage& out, wxString* reason, bool* endsEarly = nullptr,
                          CameraMetadata* metadata = nullptr,
                          std::vector<unsigned char>* colourProfile = nullptr);
