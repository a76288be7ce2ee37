// Any bytes as an X server's answer to the connection set-up: the 8-byte
// head, then the rest it announces (the input's own rest, which may be
// shorter or longer than announced: the display check reads what the head
// says, a fuzzer gives what it likes). A Success parses whole or is Broken,
// and tells at most 255 screens.
#include "redirection/X11Setup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view head = bytes.substr(0, 8);
    const std::string_view rest = bytes.substr(head.size());
    const std::optional<std::size_t> announced = vantrel::x11SetupRestSize(head);
    if (announced.has_value() != (head.size() == 8) || announced.value_or(0) > vantrel::kX11SetupRestLimit) {
        std::abort();
    }
    const vantrel::X11SetupAnswer answer = vantrel::decodeX11SetupAnswer(head, rest);
    using Kind = vantrel::X11SetupAnswer::Kind;
    if (answer.kind == Kind::Success && (answer.screens < 0 || answer.screens > 255 || !answer.reason.empty())) {
        std::abort();
    }
    if (answer.kind == Kind::Broken && answer.reason.empty()) std::abort();
    for (const char c : answer.reason) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    }
    return 0;
}
