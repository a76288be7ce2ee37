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
    return 0;
}
