// The HTTP CONNECT exchange that asks the relay server for a tunnel to a device
// (RFC 9110, section 9.3.6): the request text and the reading of the answer's head.
#pragma once

#include <string>
#include <string_view>

namespace platform::vesk {

// "host:port" as a CONNECT target; an IPv6 literal gets its square brackets.
std::string connectAuthority(const std::string& host, const std::string& port);
std::string buildConnectRequest(const std::string& host, const std::string& port);
// The status code of an answer's head (status line and headers, up to the
// blank line); -1 when the status line is not "HTTP/1.x NNN ...".
int connectResponseStatus(std::string_view head);

}  // namespace platform::vesk
