#pragma once
// The program's side of its decoder server (DecoderServer.h): the one server process, started
// on the first decode or ahead of need, and started again when it has died. Safe on any thread:
// only the short send of a request is serialised, never a decode.
#include "kernels/decoder/DecoderProtocol.h"
#include "kernels/files/FileDescriptor.h"

#include <string>
#include <sys/types.h>

namespace decoder {

// Hands `request` with `input` to the server, which forks a helper for it. On success `reply`
// is this program's end of the helper's reply socket (credentials passed, so that the server's
// notes are known by `server`, its pid).
bool SubmitDecode(const Request& request, int input, FileDescriptor& reply, pid_t& server);

// Starts the server now unless one runs; returns at once (it prepares itself meanwhile).
void StartServer();
// Ends the server and waits for it; helpers still running end with it.
void StopServer();
// The program started as server (empty: /proc/self/exe); a running server is stopped.
void SetServerProgram(const std::string& path);
// The running server's pid, or -1.
pid_t ServerPid();
// Whether servers run without their limits and sandbox (TM_HELPER_UNCONFINED=1).
bool ServerUnconfined();

} // namespace decoder
