// Test support: a daemon of the test's own (gpsd, a caster) that serves on a
// loopback port. It is a child the kernel ends should the test die first, and
// it counts as started only once it accepts connections on its port.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// Whether something accepts connections on the loopback at `port`.
bool LoopbackListens(unsigned short port);

// Starts `argv` (its first word looked up on the PATH) and waits until it
// listens on `port`: its pid, or -1 when it ended first (the port taken, the
// program missing) or never listened (it is then killed). With `input` of 0
// or more the child reads that descriptor and its output is dropped; the
// caller keeps its own copy of `input` and closes it.
pid_t StartLoopbackDaemon(const std::vector<std::string>& argv, unsigned short port, int input = -1);

} // namespace testsupport
