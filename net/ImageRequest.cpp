// The image server's answer to one request head.
#include "net/ImageRequest.h"

#include <algorithm>
#include <optional>
#include <sstream>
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

// A single "bytes=a-b", "bytes=a-" or "bytes=-n"; nothing for anything else.
std::optional<ByteRange> parseRange(const std::string& head, std::uint64_t size, bool& present)
{
    present = false;
    std::istringstream lines(head);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() < 6 || strncasecmp(line.c_str(), "range:", 6) != 0) {
            continue;
        }
        present = true;
        std::string value = line.substr(6);
        value.erase(0, value.find_first_not_of(' '));
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) {
            value.pop_back();
        }
        if (value.rfind("bytes=", 0) != 0 || value.find(',') != std::string::npos || size == 0) {
            return std::nullopt;
        }
        const std::string bounds = value.substr(6);
        const std::size_t dash = bounds.find('-');
        if (dash == std::string::npos) {
            return std::nullopt;
        }
        const std::string from = bounds.substr(0, dash);
        const std::string to = bounds.substr(dash + 1);
        try {
            if (from.empty()) {
                const std::uint64_t tail = std::min<std::uint64_t>(std::stoull(to), size);
                return tail == 0 ? std::nullopt : std::optional<ByteRange>({size - tail, size - 1});
            }
            const std::uint64_t first = std::stoull(from);
            const std::uint64_t last = to.empty() ? size - 1 : std::min<std::uint64_t>(std::stoull(to), size - 1);
            if (first > last) {
                return std::nullopt;
            }
            return ByteRange{first, last};
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

ImageReply answerImageRequest(const std::string& requestHead, const std::string& urlPath, std::uint64_t imageSize)
{
    std::istringstream requestLine(requestHead.substr(0, requestHead.find("\r\n")));
    std::string method;
    std::string target;
    requestLine >> method >> target;
    bool rangePresent = false;
    const std::optional<ByteRange> range = parseRange(requestHead, imageSize, rangePresent);
    if (method != "GET" && method != "HEAD") {
        return statusOnly("405 Method Not Allowed");
    }
    if (target != urlPath) {
        return statusOnly("404 Not Found");
    }
    if (rangePresent && !range) {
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
