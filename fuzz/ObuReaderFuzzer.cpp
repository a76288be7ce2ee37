// Any bytes as an AV1 payload for the OBU reader: opened by name (or probed,
// when the first byte is odd), then read unit by unit to the end, each unit
// checked to lie within the payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "viewer/video/ObuReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const char* name = data[0] & 1 ? "" : "section5";
    lumikon::InputContext input;
    lumikon::ObuInputInfo info;
    lumikon::probeObuStream(data + 1, size - 1);
    if (lumikon::openInput(input, name, data + 1, size - 1, info) < 0) return 0;
    std::size_t total = 0;
    for (;;) {
        Dav1dData unit{};
        if (lumikon::input_read(*input, unit) < 0) break;
        total += unit.sz;
        dav1d_data_unref(&unit);
        if (total > size - 1) std::abort();
    }
    return 0;
}
