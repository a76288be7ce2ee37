// The event sink's I/O loops and their start and stop: the listeners of one
// port on every usable local IPv4 address and the loopback address, plain or
// over TLS (1.2 and later) with the certificate and key of one PEM file.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel::events {

// Starts the listeners of `port` (HTTPS when `certificatePath` is not empty)
// and runs their loop on the calling thread, and the session loops on threads
// of their own unless another start runs them already, until
// stopEventListener. -1, with the reason on standard error, when nothing was
// started; 0 once the loop has been stopped.
int startEventListener(std::uint16_t port, const std::string& certificatePath);

// Closes every listener and stops the loops; the threads running them return.
// Afterwards no start succeeds until allowEventListenerStarts.
void stopEventListener();
void allowEventListenerStarts();

}  // namespace vantrel::events
