// Any bytes as a DISPLAY value, taken apart as the display check takes it:
// a name it accepts has a number and a screen of at most 9 digits, and a
// host only when it is no local display.
#include "redirection/X11DisplayName.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<vantrel::X11DisplayName> name = vantrel::parseX11DisplayName(text);
    if (!name) return 0;
    if (name->number < 0 || name->number > 999999999 || name->screen < 0 || name->screen > 999999999) std::abort();
    if (name->local != name->host.empty()) std::abort();
    return 0;
}
