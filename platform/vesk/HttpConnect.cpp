/*
 * Formats CONNECT requests and extracts the status code from the answer, without doing any I/O
 * itself.
 */
#include "platform/vesk/HttpConnect.h"

namespace platform::vesk {

std::string connectAuthority(const std::string& host, const std::string& port) {
    // "::1" with port 443 becomes "[::1]:443", while "[::1]" keeps its own brackets.
    bool bareIpv6 = host.find(':') != std::string::npos && host.front() != '[';
    return (bareIpv6 ? "[" + host + "]" : host) + ":" + port;
}

std::string buildConnectRequest(const std::string& host, const std::string& port) {
    std::string authority = connectAuthority(host, port);
    return "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n";
}

int connectResponseStatus(std::string_view head) {
    constexpr std::string_view prefix = "HTTP/1.";
    // "HTTP/1.1 200" is the shortest status line accepted: 12 characters, a space at index 8,
    // digits at 9 to 11.
    if (head.substr(0, prefix.size()) != prefix || head.size() < 12) return -1;
    if (head[8] != ' ') return -1;
    int status = 0;
    for (std::size_t i = 9; i < 12; ++i) {
        if (head[i] < '0' || head[i] > '9') return -1;
        status = status * 10 + (head[i] - '0');
    }
    // A fourth digit, as in "HTTP/1.1 2000", makes the line invalid.
    bool ends = head.size() == 12 || head[12] == ' ' || head[12] == '\r';
    return ends ? status : -1;
}

}  // namespace platform::vesk
