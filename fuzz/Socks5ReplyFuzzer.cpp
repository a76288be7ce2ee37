// Any bytes as a SOCKS5 proxy's answers: the method choice, then the CONNECT
// reply read in the steps the wire layer's reply reader asks for (what the
// parser says it still needs, until it decides). The same bytes also stand for the
// address of a request the relay's SOCKS5 listener reads (type, then address).
#include "net/Socks5Wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using namespace pelk::net;

void readConnectReply(std::span<const std::uint8_t> stream)
{
    if (stream.size() < 2 || !socks5MethodAccepted(stream.first(2)))
        return;
    stream = stream.subspan(2);
    std::vector<std::uint8_t> reply;
    while (true) {
        const Socks5Reply parsed = parseSocks5Reply(reply);
        if (parsed.state != Socks5ReplyState::NeedMore)
            return;
        // The client reads exactly up to the size asked for; the parser must
        // always ask for more than it holds, or the client would spin.
        if (parsed.size <= reply.size())
            std::abort();
        const std::size_t wanted = parsed.size - reply.size();
        if (stream.size() < wanted)
            return;  // the connection ends first
        reply.insert(reply.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(wanted));
        stream = stream.subspan(wanted);
    }
}

void readRequestedAddress(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return;
    (void)socks5AddressText(bytes[0], std::vector<std::uint8_t>(bytes.begin() + 1, bytes.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    readConnectReply(bytes);
    readRequestedAddress(bytes);
    return 0;
}
