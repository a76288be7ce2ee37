// What an SSH tunnel logs when the SOCKS5 exchange with its proxy did not
// give it a connection: one line per step that can fail, so that a refused
// greeting, a refused CONNECT and a broken read are told apart.
#pragma once

#include "net/Socks5Client.h"

#include <string>

namespace vantrel {

// The line (without its line end) for `result`, which did not connect; `host`
// is the tunnel's target as it was asked for. Empty for a connected result.
std::string socks5FailureText(const pelk::net::Socks5Result& result, const std::string& host);

// Why the tunnel's connection failed, as the user is told it: the tunnel's
// proxy is the cloud relay, and when the relay itself failed (no answer from
// its relay server) that is the reason, not the SSH server behind it;
// otherwise the step's line.
std::string relayedTunnelFailureText(const pelk::net::Socks5Result& result, const std::string& host);

}  // namespace vantrel
