#pragma once
// The limits a decoder helper puts on itself before it reads anything it was sent.
#include <cstdint>

namespace decoder {

// No core files, first to be ended when memory runs out, one malloc arena, no new privileges,
// killed when the thread that started it ends. False when one of them cannot be set.
bool ConfineProcess();

// The address-space limit (skipped under the sanitizers, whose shadow memory reserves far more
// than any limit: `note` then says so) and the CPU-time limit.
void LimitMemory(std::uint64_t bytes, const char** note);
void LimitCpuSeconds(unsigned seconds);

// The address space in use now, from /proc (readable only before the sandbox closes).
std::uint64_t AddressSpaceInUse();

// Closes the sandbox: from here on only the system calls a reader needs are allowed, and any
// other one ends the process. `channel` is the one socket the helper talks through. Not in a
// build with the sanitizers, whose runtime needs more (see there).
bool EnterSandbox(int channel);

// True in a build with AddressSanitizer.
bool UnderSanitizer();

} // namespace decoder
