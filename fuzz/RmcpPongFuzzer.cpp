// Any bytes as the datagram a host answers our presence ping with.
#include "platform/net/RmcpPing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int result = platform::net::checkPresencePong(data, static_cast<std::ptrdiff_t>(size));
    if (result != platform::net::kRmcpDash && result != platform::net::kRmcpNotDash &&
        result != platform::net::kRmcpNoResponse)
        std::abort();
    // Only an ASF Presence Pong (class ASF, enterprise 4542, type 0x40) may
    // say anything about DASH.
    const bool presencePong = size == platform::net::kPresencePongSize && data[3] == 0x06 && data[4] == 0x00 &&
                              data[5] == 0x00 && data[6] == 0x11 && data[7] == 0xBE && data[8] == 0x40;
    if (result != platform::net::kRmcpNoResponse && !presencePong) std::abort();
    return 0;
}
