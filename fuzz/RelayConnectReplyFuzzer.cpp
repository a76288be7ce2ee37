// Any bytes as the relay server's answer to HTTP CONNECT, received as the
// relay client receives it: up to 16 KiB, ending at the blank line after the
// head; then read for its status, status line and early tunnel bytes.
#include "net/HttpConnect.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view received = std::string_view(reinterpret_cast<const char*>(data), size).substr(0, 16384);
    const std::size_t end = received.find("\r\n\r\n");
    if (end == std::string_view::npos)
        return 0;  // the read fails: no answer is read
    (void)pelk::net::readConnectAnswer(received, end + 4);
    return 0;
}
