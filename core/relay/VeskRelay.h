// The process-wide cloud relay of vantrel: started (or re-targeted) for a
// command's host, closed at the end of a command or on request, and the
// relay's device list.
#pragma once

#include "core/CmdOption.h"
#include "wsman/DiscoveredTarget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

// Starts the relay for `options` once per process, or re-targets the running
// one, and points the options' relayLocalPort and proxy at its SOCKS5 port.
// Throws pelk::EConnectionFailed (its status message the relay text) when the
// relay does not come up, std::system_error when its thread cannot be made.
// Serialised by the relay lock.
void startVESKThread(CCmdOption& options);
// Drops the process-wide relay; the last reference stops it and waits for its thread.
void closeVESKObject();

// The relay's devices for the calling thread's command options; an empty list
// when the list cannot be fetched or read.
std::vector<pelk::DiscoveredTarget> getVESKDeviceList();
// Whether the command's host is one of the relay's devices (false without -r).
bool isCloudDevice();

// The device list's JSON text read as the relay's devices; complaints go to
// standard error, the dropped-entry count only when `verbose` is 1 or more.
std::vector<pelk::DiscoveredTarget> parseVESKDeviceList(const std::string& text, std::int32_t verbose);
// Host names compared letter by letter after upper-casing in the global locale.
bool sameHostIgnoringCase(const std::string& left, const std::string& right);

}  // namespace vantrel
