// The bytes the display check reads, for its tests: X11 set-up answers as a
// server writes them (in this machine's byte order, which the client's
// request asks for) and authority file entries as xauth writes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace vantrel::x11bytes {

inline void put16(std::string& bytes, std::size_t at, std::uint16_t value) { std::memcpy(&bytes[at], &value, 2); }

// The head of an answer: its status, a byte, and the length of the rest in 4-byte units.
inline std::string head(char status, unsigned char byte, std::uint16_t units)
{
    std::string bytes(8, '\0');
    bytes[0] = status;
    bytes[1] = static_cast<char>(byte);
    put16(bytes, 2, 11);
    put16(bytes, 6, units);
    return bytes;
}

// A Success's rest: a vendor, one pixmap format, `screens` screens of one
// depth with `visuals` visual types each.
inline std::string successRest(int screens, int visuals = 1)
{
    const std::string vendor = "Scripted X";
    std::string rest(32, '\0');
    put16(rest, 16, static_cast<std::uint16_t>(vendor.size()));
    put16(rest, 18, 65535);
    rest[20] = static_cast<char>(screens);
    rest[21] = 1;
    rest += vendor + std::string((4 - vendor.size() % 4) % 4, '\0');
    rest += std::string{24, 32, 32, 0, 0, 0, 0, 0};
    for (int screen = 0; screen < screens; ++screen) {
        std::string root(40, '\0');
        root[38] = 24;
        root[39] = 1;
        std::string depth(8, '\0');
        depth[0] = 24;
        put16(depth, 2, static_cast<std::uint16_t>(visuals));
        rest += root + depth + std::string(24 * static_cast<std::size_t>(visuals), '\x01');
    }
    return rest;
}

// An authority file entry: the family, then four counted fields (a big-endian length, then bytes).
inline std::string authorityEntry(std::uint16_t family, const std::string& address, const std::string& number,
                                  const std::string& name, const std::string& data)
{
    const auto field = [](const std::string& text) {
        return std::string{static_cast<char>(text.size() >> 8), static_cast<char>(text.size() & 0xff)} + text;
    };
    return std::string{static_cast<char>(family >> 8), static_cast<char>(family & 0xff)} + field(address) +
           field(number) + field(name) + field(data);
}

// A whole Success answer.
inline std::string success(int screens)
{
    const std::string rest = successRest(screens);
    return head(1, 0, static_cast<std::uint16_t>(rest.size() / 4)) + rest;
}

}  // namespace vantrel::x11bytes
