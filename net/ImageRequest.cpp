// The image server's answer to one request head.
#include "net/ImageRequest.h"

#include "platform/ConstantTimeEquals.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include <strings.h>

namespace pelk::net {

namespace {

ImageReply statusOnly(const char* status)
{
    return {std::string("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
}

struct ByteRange {
    std::uint64_t first;
    std::uint64_t last;
};

// What a Range header asks: nothing (no header, or a unit other than bytes,
// which a server ignores), one range it can serve, or none it can: a value
// outside the grammar, several ranges, or bytes the image does not hold.
enum class RangeAsk { none, one, unservable };

struct RangeRequest {
    RangeAsk ask = RangeAsk::none;
    ByteRange range{};
};

bool isOws(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmedOws(std::string_view text)
{
    while (!text.empty() && isOws(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isOws(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isTokenChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// 1*DIGIT, held at the largest value past it (such a position is past any image).
std::optional<std::uint64_t> digitsValue(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    return value;
}

// The values of the request head's Range fields: its lines after the request
// line up to the blank one, whatever follows that being no header.
std::vector<std::string_view> rangeFields(std::string_view head)
{
    std::vector<std::string_view> values;
    std::size_t at = head.find('\n');
    while (at != std::string_view::npos) {
        const std::size_t end = head.find('\n', at + 1);
        std::string_view line = head.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            break;
        }
        if (line.size() >= 6 && strncasecmp(line.data(), "range:", 6) == 0) {
            values.push_back(trimmedOws(line.substr(6)));
        }
        at = end;
    }
    return values;
}

// One range-spec of the bytes unit (RFC 9110 14.1.2) against an image of `size` bytes.
RangeRequest byteRange(std::string_view spec, std::uint64_t size)
{
    const RangeRequest unservable{RangeAsk::unservable};
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) {
        return unservable;
    }
    const std::string_view from = spec.substr(0, dash);
    const std::string_view to = spec.substr(dash + 1);
    if (from.empty()) {
        const std::optional<std::uint64_t> tail = digitsValue(to);
        if (!tail || *tail == 0 || size == 0) {
            return unservable;
        }
        return {RangeAsk::one, {size - std::min(*tail, size), size - 1}};
    }
    const std::optional<std::uint64_t> first = digitsValue(from);
    const std::optional<std::uint64_t> last = to.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : digitsValue(to);
    if (!first || !last || *last < *first || *first >= size) {
        return unservable;
    }
    return {RangeAsk::one, {*first, std::min(*last, size - 1)}};
}

// The request's Range header (RFC 9110 14.2): a single field holding
// range-unit "=" range-set, the set a list of one range-spec (empty list
// elements aside).
RangeRequest parseRange(std::string_view head, std::uint64_t size)
{
    const std::vector<std::string_view> fields = rangeFields(head);
    if (fields.empty()) {
        return {};
    }
    const RangeRequest unservable{RangeAsk::unservable};
    const std::string_view value = fields.front();
    const std::size_t equals = value.find('=');
    if (fields.size() > 1 || equals == std::string_view::npos || equals == 0) {
        return unservable;
    }
    const std::string_view unit = value.substr(0, equals);
    if (!std::all_of(unit.begin(), unit.end(), isTokenChar)) {
        return unservable;
    }
    if (unit.size() != 5 || strncasecmp(unit.data(), "bytes", 5) != 0) {
        return {};
    }
    std::vector<std::string_view> specs;
    for (std::string_view set = value.substr(equals + 1);;) {
        const std::size_t comma = set.find(',');
        const std::string_view element = trimmedOws(set.substr(0, comma));
        if (!element.empty()) {
            specs.push_back(element);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        set.remove_prefix(comma + 1);
    }
    return specs.size() == 1 ? byteRange(specs.front(), size) : unservable;
}

}  // namespace

ImageReply answerImageRequest(const std::string& requestHead, const std::string& urlPath, std::uint64_t imageSize)
{
    std::istringstream requestLine(requestHead.substr(0, requestHead.find("\r\n")));
    std::string method;
    std::string target;
    requestLine >> method >> target;
    const RangeRequest asked = parseRange(requestHead, imageSize);
    const ByteRange* const range = asked.ask == RangeAsk::one ? &asked.range : nullptr;
    if (method != "GET" && method != "HEAD") {
        return statusOnly("405 Method Not Allowed");
    }
    if (!platform::equalsInConstantTime(target, urlPath)) {
        return statusOnly("404 Not Found");
    }
    if (asked.ask == RangeAsk::unservable) {
        return statusOnly("416 Range Not Satisfiable");
    }
    ImageReply answer;
    answer.first = range ? range->first : 0;
    answer.count = range ? range->last - range->first + 1 : imageSize;
    answer.body = method == "GET";
    std::ostringstream reply;
    reply << "HTTP/1.1 " << (range ? "206 Partial Content" : "200 OK") << "\r\n"
          << "Content-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\n"
          << "Content-Length: " << answer.count << "\r\n";
    if (range) {
        reply << "Content-Range: bytes " << range->first << "-" << range->last << "/" << imageSize << "\r\n";
    }
    reply << "Connection: close\r\n\r\n";
    answer.head = reply.str();
    return answer;
}

}  // namespace pelk::net
