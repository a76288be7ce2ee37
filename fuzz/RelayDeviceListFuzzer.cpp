// Any bytes as the device list the relay server returns: the JSON array of
// device names, checked entry by entry.
#include "core/relay/VeskRelay.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)vantrel::parseVESKDeviceList(std::string(reinterpret_cast<const char*>(data), size), 1);
    return 0;
}
