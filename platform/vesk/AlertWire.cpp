/*
 * Writes the registration request and the answers to a handover, and reads a handover's request
 * line into host and port. Parsing narrows string views step by step and gives up with nullopt at
 * the first mismatch; strings are built once everything fits. Header lines after the request line
 * are not looked at.
 */
#include "platform/vesk/AlertWire.h"

#include "net/HttpConnect.h"

#include <charconv>

namespace platform::vesk {
namespace {

bool printable(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

std::optional<Endpoint_t> splitAuthority(std::string_view authority) {
    if (!printable(authority)) return std::nullopt;
    // The last colon separates the port: "[::1]:443" splits into "[::1]" and "443".
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string_view host = authority.substr(0, colon);
    const std::string_view port = authority.substr(colon + 1);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return std::nullopt;
        host = host.substr(1, host.size() - 2);
    } else if (host.find_first_of(":[]") != std::string_view::npos) {
        return std::nullopt;
    }
    unsigned number = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // from_chars stops at the first non-digit, so "80x" is caught by comparing the end; "080" and
    // "0" fall to the leading zero, "70000" to the range.
    if (port.empty() || port.front() == '0' || error != std::errc() || end != port.data() + port.size() ||
        number > 65535)
        return std::nullopt;
    return Endpoint_t{std::string(host), std::string(port)};
}

}  // namespace

std::string buildAlertRegistration(const std::string& endpoint, const std::string& relayHost,
                                   const std::string& relayPort) {
    return "GET /alerts/" + endpoint + " HTTP/1.1\r\nHost: " + pelk::net::connectAuthority(relayHost, relayPort) +
           "\r\nConnection: Upgrade\r\nUpgrade: " + std::string(kAlertUpgrade) + "\r\n\r\n";
}

std::optional<Endpoint_t> parseAlertHandover(std::string_view head) {
    // If there is no line break, find() returns npos and the whole head is taken as the request
    // line.
    const std::string_view line = head.substr(0, head.find("\r\n"));
    constexpr std::string_view method = "CONNECT ";
    if (line.substr(0, method.size()) != method) return std::nullopt;
    const std::string_view rest = line.substr(method.size());
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view version = rest.substr(space + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return std::nullopt;
    return splitAuthority(rest.substr(0, space));
}

std::string handoverAnswer(int status) {
    switch (status) {
    case 200:
        return "HTTP/1.1 200 Connection established\r\n\r\n";
    case 403:
        return "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
    case 502:
        return "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
    default:
        return "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
    }
}

}  // namespace platform::vesk
