// Any bytes as a Wayland compositor's messages after our first round trip's
// request, read in pieces whose size the first byte chooses (0: whole): the
// verdict must be the one of the whole bytes, and a refusal's reason one
// printable line.
#include "redirection/WaylandDisplay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t piece = data[0] == 0 ? bytes.size() + 1 : data[0];
    vantrel::WaylandSyncReader whole;
    whole.feed(bytes);
    vantrel::WaylandSyncReader pieces;
    for (std::size_t at = 0; at < bytes.size(); at += piece) pieces.feed(bytes.substr(at, piece));
    if (whole.state() != pieces.state() || whole.reason() != pieces.reason()) std::abort();
    using State = vantrel::WaylandSyncReader::State;
    if ((whole.state() == State::Refused || whole.state() == State::Broken) == whole.reason().empty()) std::abort();
    for (const char c : whole.reason()) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    }
    return 0;
}
