// Any bytes as the HTTP reply to a WS-Management request: status line, head,
// Content-Length, chunked or connection-delimited bodies, read as the
// transport reads them (head first, then the body from what came with it and
// from the socket), with its limits; then the dump of the reply, the answer
// to a 401's Digest challenges and what the client keeps.
//
// The first byte sets how many bytes one receive returns (0: all at once), so
// that heads and chunks are split at every place a socket may split them.
#include "wsman/transport/DigestAuth.h"
#include "wsman/transport/ReplyReading.h"
#include "wsman/transport/RequestDump.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

namespace {

using namespace pelk;
namespace http = boost::beast::http;

// The peer's bytes as a socket hands them out: at most `step` per receive,
// then the end of the connection.
class ReplayStream {
public:
    using executor_type = boost::asio::any_io_executor;

    ReplayStream(std::string_view bytes, std::size_t step) : bytes_(bytes), step_(step) {}

    template <class Buffers>
    std::size_t read_some(const Buffers& buffers, boost::system::error_code& ec)
    {
        if (bytes_.empty()) {
            ec = boost::asio::error::eof;
            return 0;
        }
        ec = {};
        const std::size_t size = std::min({boost::asio::buffer_size(buffers), bytes_.size(), step_});
        const std::size_t copied = boost::asio::buffer_copy(buffers, boost::asio::buffer(bytes_.data(), size));
        bytes_.remove_prefix(copied);
        return copied;
    }

    template <class Buffers>
    std::size_t read_some(const Buffers& buffers)
    {
        boost::system::error_code ec;
        const std::size_t size = read_some(buffers, ec);
        if (ec)
            throw boost::system::system_error(ec);
        return size;
    }

private:
    std::string_view bytes_;
    std::size_t step_;
};

// The transport's reading: the head, then the body from the buffer first.
boost::system::error_code readReply(ReplayStream& stream, ReplyParser& parser)
{
    boost::beast::flat_buffer buffer = makeReplyBuffer();
    boost::system::error_code ec;
    http::read_header(stream, buffer, parser, ec);
    if (ec || parser.is_done())
        return ec;
    parser.eager(true);
    buffer.consume(parser.put(buffer.data(), ec));
    if (ec == http::error::need_more)
        ec = {};
    if (!ec && !parser.is_done())
        http::read(stream, buffer, parser, ec);
    return ec;
}

void answerChallenges(const HttpReply& reply)
{
    if (reply.result() != http::status::unauthorized)
        return;
    for (const auto& field : reply) {
        if (field.name() != http::field::www_authenticate)
            continue;
        const std::string_view value(field.value().data(), field.value().size());
        bool answerable = false;
        auto digest = DigestAuth::start(AuthCredentials{"admin", platform::Secret("secret"), false}, "/wsman",
                                        [] { return std::string("MDEyMzQ1Njc4OWFiY2RlZg=="); }, value, answerable);
        // The transport answers with it even when it offers no qop it knows.
        (void)digest->makeAuthorization();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t step = data[0] == 0 ? size : data[0];
    ReplayStream stream(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), step);
    ReplyParser parser;
    limitReplyParser(parser);
    if (readReply(stream, parser))
        return 0;
    const HttpReply reply = parser.release();
    std::ostringstream dump;
    dump << reply;
    (void)maskDumpedMessage(dump.str());
    answerChallenges(reply);
    WsManClient client;
    storeResponse(client, reply);
    (void)reply.keep_alive();
    return 0;
}
