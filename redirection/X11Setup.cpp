#include "redirection/X11Setup.h"

#include "redirection/DisplayConnection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace vantrel {

namespace {

constexpr int kX11SetupProtocolMajor = 11;
// The parts of a Success's rest (X11 protocol, connection setup): the fixed
// part, a pixmap format, a screen (its depth count is its last byte), a depth
// (its visual count at byte 2) and a visual type.
constexpr std::size_t kX11SetupFixed = 32;
constexpr std::size_t kX11SetupFormat = 8;
constexpr std::size_t kX11SetupScreen = 40;
constexpr std::size_t kX11SetupDepth = 8;
constexpr std::size_t kX11SetupVisual = 24;

std::uint8_t x11SetupByte(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

// Moves `at` past the depths of one screen; false when the rest ends inside them.
bool x11SetupSkipDepths(std::string_view rest, std::size_t depths, std::size_t& at)
{
    for (std::size_t depth = 0; depth < depths; ++depth) {
        if (rest.size() - at < kX11SetupDepth) return false;
        const std::size_t visuals = displayNative<std::uint16_t>(rest, at + 2);
        at += kX11SetupDepth;
        if ((rest.size() - at) / kX11SetupVisual < visuals) return false;
        at += visuals * kX11SetupVisual;
    }
    return true;
}

// A Success's rest taken apart to its screens, their count into `screens`;
// what does not add up, else empty.
std::string x11SetupSuccessFault(std::string_view rest, int& screens)
{
    const std::string cut = "the server's set-up answer ends inside what it describes";
    if (rest.size() < kX11SetupFixed) return cut;
    const std::size_t vendor = displayNative<std::uint16_t>(rest, 16);
    const std::size_t roots = x11SetupByte(rest, 20);
    const std::size_t formats = x11SetupByte(rest, 21);
    std::size_t at = kX11SetupFixed + (vendor + 3) / 4 * 4 + formats * kX11SetupFormat;
    for (std::size_t screen = 0; screen < roots; ++screen) {
        if (at > rest.size() || rest.size() - at < kX11SetupScreen) return cut;
        const std::size_t depths = x11SetupByte(rest, at + kX11SetupScreen - 1);
        at += kX11SetupScreen;
        if (!x11SetupSkipDepths(rest, depths, at)) return cut;
    }
    if (at > rest.size()) return cut;
    if (at < rest.size()) return "the server's set-up answer is longer than what it describes";
    screens = static_cast<int>(roots);
    return {};
}

}  // namespace

std::string x11SetupRequest(const X11Cookie& cookie)
{
    const auto padded = [](std::string text) {
        text.resize((text.size() + 3) / 4 * 4, '\0');
        return text;
    };
    std::string request(12, '\0');
    request[0] = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 'l' : 'B';
    const std::array<std::uint16_t, 4> numbers{static_cast<std::uint16_t>(kX11SetupProtocolMajor), 0,
                                               static_cast<std::uint16_t>(cookie.name.size()),
                                               static_cast<std::uint16_t>(cookie.data.size())};
    std::memcpy(request.data() + 2, numbers.data(), sizeof numbers);
    return request + padded(cookie.name) + padded(cookie.data);
}

std::optional<std::size_t> x11SetupRestSize(std::string_view head)
{
    if (head.size() != 8) return std::nullopt;
    return static_cast<std::size_t>(displayNative<std::uint16_t>(head, 6)) * 4;
}

X11SetupAnswer decodeX11SetupAnswer(std::string_view head, std::string_view rest)
{
    if (head.size() != 8) return {};
    switch (head[0]) {
    case 1: {
        X11SetupAnswer answer{X11SetupAnswer::Kind::Success, {}, 0};
        answer.reason = x11SetupSuccessFault(rest, answer.screens);
        if (!answer.reason.empty()) answer.kind = X11SetupAnswer::Kind::Broken;
        return answer;
    }
    case 0: {
        // The reason's own length, within the padded rest.
        const auto length = std::min<std::size_t>(static_cast<unsigned char>(head[1]), rest.size());
        return {X11SetupAnswer::Kind::Failed, displayPrintableLine(rest.substr(0, length))};
    }
    case 2: return {X11SetupAnswer::Kind::Authenticate, displayPrintableLine(rest)};
    default: return {};
    }
}

}  // namespace vantrel
