#pragma once
// The decoder server: the one helper process the program starts (DecoderHelper.h), prepared
// once, that forks a fresh helper for every decode. It never reads a byte of a file and never
// starts a thread, so each fork is a cheap, clean copy of a prepared process; the helper decodes
// one file and ends.
#include "kernels/decoder/DecoderProtocol.h"

namespace decoder {

// What a forked helper runs: the decode of `request`'s `input`, answered on `reply`. Returns its
// exit status.
using HelperMain = int (*)(const Request& request, int input, int reply);

// Serves requests from `control` until the parent closes it or is gone, then ends every helper
// still running. Each request brings the input and the helper's end of its reply socket; the
// server forks the helper, tells the parent its pid (with a pidfd of it) and, once reaped, its
// wait status, both on that reply socket. Returns the server's exit status.
int ServeDecodes(int control, HelperMain helper);

// True when this process runs one thread only (forking it is then safe).
bool SingleThreaded();

} // namespace decoder
