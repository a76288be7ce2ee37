// The texts the alert server and the relay server exchange. The alert server
// registers its endpoint name on a relay connection (an HTTP Upgrade request);
// the relay server answers 101 and, when a sender asks it for that endpoint,
// hands the connection over with a CONNECT request naming the endpoint and the
// port the sender asked for; the alert server answers it like a proxy would.
#pragma once

#include "platform/vesk/RelaySettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::vesk {

// The protocol word of the registration's Upgrade header.
inline constexpr std::string_view kAlertUpgrade = "vesk-alerts";

// The registration of `endpoint` at the relay server `relayHost`:`relayPort`.
std::string buildAlertRegistration(const std::string& endpoint, const std::string& relayHost,
                                   const std::string& relayPort);

// The endpoint of a handover head (request line and headers up to the blank
// line): "CONNECT host:port HTTP/1.x", an IPv6 host in brackets, the port a
// decimal number from 1 to 65535, no control character. None for anything else.
std::optional<Endpoint_t> parseAlertHandover(std::string_view head);

// The answer to a handover: 200 opens the tunnel, 403 when it was refused,
// 502 when the endpoint could not be reached, 400 when it could not be read.
std::string handoverAnswer(int status);

}  // namespace platform::vesk
