// One POST exchange over a Connection: a new connection when the kept-alive one
// was closed while idle, write, read, one answer to a 401. Once a request has
// been written it is never written again: whatever cut or lost its reply, the
// system may have acted on it.
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "net/IoDeadline.h"
#include "net/TlsSession.h"
#include "wsman/transport/Connection.h"
#include "wsman/transport/HttpAuthDigest.h"
#include "wsman/transport/ReplyReading.h"
#include "wsman/transport/RequestDump.h"
#include "wsman/transport/TransportLog.h"

namespace pelk {
namespace {

namespace http = boost::beast::http;
using Request = http::request<http::string_body>;
using Parser = http::response_parser<http::string_body>;

constexpr int kAttemptCeiling = 5;
constexpr std::uint32_t kHeaderLimit = 8192;
constexpr std::uint64_t kBodyLimit = 8 * 1024 * 1024;
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::size_t kReplyBufferLimit = 48 * 1024;
constexpr const char* kReplyTooLarge = "Reply too large (over 8 MiB)";

using net::runWithDeadline;
using net::tcpOf;
using net::tlsRefusalText;

Request buildRequest(const WsManClient& client, std::string body)
{
    Request request{http::verb::post, client.path, 11};
    request.set(http::field::host, client.hostName);
    request.set(http::field::user_agent, "Openwsman");
    request.set(http::field::content_type, "application/soap+xml;charset=UTF-8");
    request.set(http::field::accept, "*/*");
    request.content_length(body.size());
    request.body() = std::move(body);
    return request;
}

// The Digest challenge to answer among the WWW-Authenticate values.
std::string digestChallengeOf(const http::response<http::string_body>& response)
{
    std::vector<std::string_view> challenges;
    for (const auto& field : response) {
        if (field.name() != http::field::www_authenticate)
            continue;
        const auto value = field.value();
        if (value.size() > 5 && value.find("Digest") != boost::string_view::npos)
            challenges.emplace_back(value.data(), value.size());
    }
    return std::string(chooseDigestChallenge(challenges));
}

// A write that failed because the peer ended the connection may have been
// racing the TLS alert that says why: read what the peer left behind.
boost::system::error_code alertAfterFailedWrite(boost::asio::io_context&, TcpStream&, std::chrono::seconds,
                                                const boost::system::error_code& written)
{
    return written;
}

boost::system::error_code alertAfterFailedWrite(boost::asio::io_context& io, TlsStream& stream,
                                                std::chrono::seconds limit, const boost::system::error_code& written)
{
    if (written == boost::beast::error::timeout || written == boost::asio::error::operation_aborted)
        return written;
    char scratch[256];
    const auto read = runWithDeadline(io, stream.next_layer(), limit, [&](auto handler) {
        stream.async_read_some(boost::asio::buffer(scratch), handler);
    });
    return tlsRefusalText(read) ? read : written;
}

template <class Stream>
boost::system::error_code readResponse(boost::asio::io_context& io, Stream& stream, Parser& parser,
                                       std::chrono::seconds limit)
{
    boost::beast::flat_buffer buffer = makeReplyBuffer();
    // Room for a typical reply at once: the buffer otherwise starts at 512 bytes
    // and a reply of a few KiB costs one receive per doubling.
    buffer.reserve(kReadChunk);
    auto ec = runWithDeadline(io, tcpOf(stream), limit,
                              [&](auto handler) { http::async_read_header(stream, buffer, parser, handler); });
    if (ec) {
        if (transportLogLevel() > 0)
            transportLog("[HTTP] read_header incomplete ec=" + std::to_string(ec.value()) + " (" + ec.message() + ")");
        return ec;
    }
    if (parser.is_done())
        return {};
    // The body usually came in with the header: finish from the buffer when it
    // can, and wait for the socket only for what is still missing. The body runs
    // to its Content-Length, its last chunk, or (neither given) the end of the
    // connection, as HTTP/1.1 delimits it.
    parser.eager(true);
    buffer.consume(parser.put(buffer.data(), ec));
    if (ec == http::error::need_more)
        ec = {};
    if (!ec && parser.is_done())
        return {};
    if (!ec)
        ec = runWithDeadline(io, tcpOf(stream), limit,
                             [&](auto handler) { http::async_read(stream, buffer, parser, handler); });
    if (ec) {
        if (transportLogLevel() > 0)
            transportLog("[HTTP] read_body incomplete ec=" + std::to_string(ec.value()) + " (" + ec.message() + ")");
    }
    return ec;
}

}  // namespace

void limitReplyParser(ReplyParser& parser)
{
    parser.header_limit(kHeaderLimit);
    parser.body_limit(kBodyLimit);
}

boost::beast::flat_buffer makeReplyBuffer()
{
    return boost::beast::flat_buffer(kReplyBufferLimit);
}

void storeResponse(WsManClient& client, const HttpReply& response)
{
    const std::string& body = response.body();
    client.responseBuffer.assign(body.data(), std::min(body.size(), body.find('\0')));
    client.responseStatus = static_cast<long>(response.result_int());
    client.lastError = kErrorNone;
    client.errorText.clear();
}

void Connection::sendRequest(WsManClient& client, std::string body)
{
    client.responseBuffer.clear();
    client.responseStatus = 0;
    client.lastError = kErrorNone;
    client.errorText.clear();
    if (!isConnected() && !connect(client))
        return;
    if (auto* tcp = std::get_if<std::shared_ptr<TcpStream>>(&slot_))
        sendOn(client, std::move(body), *tcp);
    else if (auto* tls = std::get_if<std::shared_ptr<TlsStream>>(&slot_))
        sendOn(client, std::move(body), *tls);
}

template <class Stream>
std::shared_ptr<Stream> Connection::tryReconnect(WsManClient& client)
{
    if (logging_)
        transportLog("[HTTP] _try_reconnect: resetting and reconnecting...");
    close();
    if (!connect(client)) {
        if (logging_)
            transportLog("[HTTP] _try_reconnect: connect() incomplete");
        return nullptr;
    }
    auto* stream = std::get_if<std::shared_ptr<Stream>>(&slot_);
    if (logging_)
        transportLog(std::string("[HTTP] _try_reconnect: ") + (stream ? "OK" : "stream type mismatch"));
    return stream ? *stream : nullptr;
}

bool Connection::answerUnauthorized(WsManClient& client, const std::string& challenge)
{
    if (auth_)
        return auth_->handleChallenge(challenge);
    bool answerable = false;
    auth_ = startAuthScheme(client, challenge, cnonceSource_, answerable);
    return answerable;
}

template <class Stream>
void Connection::sendOn(WsManClient& client, std::string body, std::shared_ptr<Stream> stream)
{
    Request request = buildRequest(client, std::move(body));
    const int level = transportLogLevel();
    int unauthorized = 0;
    for (int attempt = 1;; ++attempt) {
        // The only moment a request may move to a new connection: before it is
        // written, when the system has closed the idle one.
        if (carried_ && closedWhileIdle(tcpOf(*stream))) {
            if (logging_)
                transportLog("[HTTP] idle connection closed by the peer");
            if (!(stream = tryReconnect<Stream>(client)))
                return;
        }
        if (auth_)
            request.set(http::field::authorization, auth_->makeAuthorization());
        if (level > 1) {
            std::ostringstream dump;
            dump << request;
            std::cout << "Request" << ":\n" << maskDumpedMessage(dump.str()) << "\n" << std::flush;
        }
        const auto limit = effectiveTimeout(client);
        if (logging_)
            transportLog("[HTTP] attempt " + std::to_string(attempt) + "/" + std::to_string(kAttemptCeiling) +
                         " effective_timeout=" + std::to_string(limit.count()) + "s (sync)");
        const auto start = std::chrono::steady_clock::now();

        carried_ = true;
        auto written = runWithDeadline(io_, tcpOf(*stream), limit,
                                       [&](auto handler) { http::async_write(*stream, request, handler); });
        Parser parser;
        limitReplyParser(parser);
        boost::system::error_code read;
        if (written) {
            if (logging_)
                transportLog("[HTTP] write incomplete ec=" + std::to_string(written.value()) + " (" +
                             written.message() + ") attempt=" + std::to_string(attempt));
            failExchange(client, alertAfterFailedWrite(io_, *stream, limit, written),
                         "Write failed (timeout or connection lost)");
            return;
        }
        if ((read = readResponse(io_, *stream, parser, limit)) == http::error::body_limit) {
            // The peer answered, so asking again would only bring the same reply.
            if (logging_)
                transportLog("[HTTP] reply body over " + std::to_string(kBodyLimit) + " bytes");
            close();
            client.lastError = kErrorRead;
            client.errorText = kReplyTooLarge;
            return;
        }
        if (read) {
            if (logging_)
                transportLog("[HTTP] read incomplete attempt=" + std::to_string(attempt));
            failExchange(client, read, "Read failed (timeout or connection lost)");
            return;
        }

        auto response = parser.release();
        if (level > 1) {
            std::ostringstream dump;
            dump << response;
            std::cout << "Response" << ":\n" << maskDumpedMessage(dump.str()) << "\n" << std::flush;
        }
        // A second 401, or one we cannot answer, is the server's verdict on our
        // credentials: hand it up as such rather than as an empty exchange. A
        // whole 401 says the request was not run: answering it is the protocol.
        if (response.result() == http::status::unauthorized && ++unauthorized < 2 &&
            answerUnauthorized(client, digestChallengeOf(response))) {
            // A server that ends the connection with its challenge gets the answer on a new one.
            if (!response.keep_alive() && !(stream = tryReconnect<Stream>(client)))
                return;
            continue;
        }
        storeResponse(client, response);
        if (logging_)
            transportLog("[HTTP] success HTTP " + std::to_string(client.responseStatus) + " in " +
                         std::to_string(millisecondsSince(start)) + "ms");
        if (!response.keep_alive())
            close();
        return;
    }
}

void Connection::failExchange(WsManClient& client, const boost::system::error_code& ec, const char* text)
{
    close();
    // The peer refused us at the TLS level (a client certificate, most often):
    // say so rather than that the connection was lost.
    if (auto refusal = tlsRefusalText(ec)) {
        if (logging_)
            transportLog("[HTTP] TLS refusal: " + *refusal);
        client.lastError = kErrorSsl;
        client.errorText = *refusal;
        return;
    }
    client.lastError = kErrorTimeout;
    client.errorText = text;
}

}  // namespace pelk
