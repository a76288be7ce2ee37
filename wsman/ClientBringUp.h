// Bringing up the client of one command: connect with wake-up retries and wrap
// the connected C client as the CIM client interface.
#pragma once

#include "wsman/ConnectionSettings.h"
#include "wsman/DiscoveredTarget.h"
#include "wsman/IClient.h"

#include <chrono>
#include <memory>
#include <string>

namespace pelk {

// Connects to the target: up to three attempts 30 seconds apart while no
// connection can be made, so that a sleeping system can wake, saying so once on
// standard error before the first wait; once the system has accepted a
// connection, any failure (a refused login or certificate, a time-out, an
// unreadable reply) is reported at once, and so is a host name that does not
// resolve. -T bounds each attempt's exchanges, not the waits between them.
// Throws EConnectionFailed (no answer) or ECIMError (any other failure).
std::unique_ptr<IClient> connectWithWakeRetries(const DiscoveredTarget& target, const ConnectionSettings& settings);

// The line said once on standard error before waiting for a system that did
// not take the connection: "No answer from HOST:PORT; retrying for up to N s in
// case the system is asleep".
void announceWakeWait(const std::string& host, const std::string& port, std::chrono::seconds remaining);

// Copies the program's verbose level and debug file into the client libraries.
void syncClientLogSettings();
// Forgets the client libraries' copy of the debug file name after a command.
void releaseClientLogSettings();

}  // namespace pelk
