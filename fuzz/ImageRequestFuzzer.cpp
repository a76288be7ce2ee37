// Any bytes as the request head a client on the network sends the folder
// redirection image server: the lobby's verdict on its request line, and the
// method, the path and the Range header read into the reply head and the part
// of the image that follows it. The first
// byte picks the image's size (empty, tiny, ordinary, and the largest a file
// offset can name), so ranges meet every end.
#include "net/ImageLobby.h"
#include "net/ImageRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

constexpr std::uint64_t kImageSizes[] = {0, 1, 2, 512, 1'474'560, 4'700'000'000ull,
                                         std::numeric_limits<std::int64_t>::max(),
                                         std::numeric_limits<std::uint64_t>::max()};

constexpr const char* kPath = "/images/disk%20one.iso";

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A verdict once given stands whatever follows: the lobby judges the line as
// its bytes come, so an earlier verdict is the one acted on. And none comes
// before the line ends or reaches the limit, whatever the bytes hold: an
// earlier one would say how much of the path they matched.
void checkVerdictStands(const std::string& head)
{
    using pelk::net::RequestLineVerdict;
    const RequestLineVerdict whole = pelk::net::judgeRequestLine(head, kPath);
    const std::size_t limit = pelk::net::requestLineLimit(kPath);
    const std::size_t reach = head.size() < 512 ? head.size() : 512;
    for (std::size_t length = 0; length <= reach; ++length) {
        const std::string_view early = std::string_view(head).substr(0, length);
        const RequestLineVerdict verdict = pelk::net::judgeRequestLine(early, kPath);
        if (verdict == RequestLineVerdict::incomplete) continue;
        if (verdict != whole) std::abort();
        if (early.find("\r\n") == std::string_view::npos && length < limit) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint64_t imageSize = kImageSizes[data[0] % (sizeof kImageSizes / sizeof kImageSizes[0])];
    const std::string head(reinterpret_cast<const char*>(data + 1), size - 1);
    checkVerdictStands(head);
    const pelk::net::ImageReply reply = pelk::net::answerImageRequest(head, kPath, imageSize);
    if (!startsWith(reply.head, "HTTP/1.1 ") || reply.head.find("\r\n\r\n") != reply.head.size() - 4) std::abort();
    // Only the image's own bytes are ever sent, and the head says how many.
    if (reply.count > imageSize || reply.first > imageSize - reply.count) std::abort();
    if (reply.head.find("Content-Length: " + std::to_string(reply.count) + "\r\n") == std::string::npos &&
        reply.head.find("Content-Length: 0\r\n") == std::string::npos)
        std::abort();
    if (reply.body && !startsWith(reply.head, "HTTP/1.1 200 ") && !startsWith(reply.head, "HTTP/1.1 206 ")) std::abort();
    if (startsWith(reply.head, "HTTP/1.1 206 ") && reply.count == 0) std::abort();
    return 0;
}
