// Any bytes as what the relay server sends the alert server on a
// registration, received as the alert server receives it: up to 16 KiB,
// ending at the blank line after the head; read as the answer to the
// registration and as a handover. A handover read must name a host and a port
// from 1 to 65535.
#include "net/HttpConnect.h"
#include "platform/vesk/AlertWire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view received = std::string_view(reinterpret_cast<const char*>(data), size).substr(0, 16384);
    const std::size_t end = received.find("\r\n\r\n");
    if (end == std::string_view::npos)
        return 0;  // the read fails: nothing is handed over
    const std::string_view head = received.substr(0, end + 4);
    (void)pelk::net::connectResponseStatus(head);
    const auto endpoint = platform::vesk::parseAlertHandover(head);
    if (!endpoint)
        return 0;
    const int port = std::stoi(endpoint->port);
    if (endpoint->host.empty() || port < 1 || port > 65535 || endpoint->host.find_first_of(" \r\n") != std::string::npos)
        __builtin_trap();
    return 0;
}
