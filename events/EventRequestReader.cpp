#include "events/EventRequestReader.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <exception>

namespace vantrel::events {
namespace {

namespace http = boost::beast::http;

constexpr std::string_view kFieldsTooLarge = "Request Header Fields Too Large";
constexpr std::string_view kPayloadTooLarge = "Payload Too Large";

}  // namespace

EventRequestReader::EventRequestReader() { freshParser(); }

void EventRequestReader::freshParser() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(kEventHeaderLimit));
    parser_->body_limit(kEventBodyLimit);
    parser_->eager(true);
}

EventRequestReader::State EventRequestReader::next() {
    if (state_ != State::Done) return state_;
    freshParser();
    state_ = State::NeedMore;
    started_ = !pending_.empty();
    return started_ ? parseGuarded() : state_;
}

EventRequestReader::State EventRequestReader::refuse(int code, std::string_view reason, std::string detail) {
    pending_.clear();
    pending_.shrink_to_fit();
    refusal_ = {code, reason, std::move(detail)};
    return state_ = State::Refused;
}

// Hands the library the held bytes in windows of the bound, each starting
// where the last one stopped: a header, chunk line or trailer that it cannot
// finish within a whole window of its own is too long, however the bytes
// arrived.
EventRequestReader::State EventRequestReader::parsePending() {
    std::size_t used = 0;
    while (!parser_->is_done() && used < pending_.size()) {
        const std::size_t window = std::min(pending_.size() - used, kEventHeaderLimit);
        boost::system::error_code error;
        const std::size_t count = parser_->put(boost::asio::buffer(pending_.data() + used, window), error);
        used += count;
        if (error == http::error::need_more && window == kEventHeaderLimit && count == 0) {
            return refuse(431, kFieldsTooLarge, parser_->is_header_done() ? "trailer or chunk line too long"
                                                                         : "header too long");
        }
        if (error == http::error::need_more && count == 0) break;
        if (error == http::error::need_more) continue;
        if (error == http::error::header_limit) return refuse(431, kFieldsTooLarge, error.message());
        if (error == http::error::body_limit) return refuse(413, kPayloadTooLarge, error.message());
        if (error) return refuse(400, "Bad Request", error.message());
        if (count == 0) break;
    }
    pending_.erase(0, used);
    if (parser_->is_done()) state_ = State::Done;
    return state_;
}

EventRequestReader::State EventRequestReader::feed(std::string_view bytes) {
    if (state_ != State::NeedMore || bytes.empty()) return state_;
    started_ = true;
    pending_.append(bytes);
    return parseGuarded();
}

// The library throws on what it cannot store (a field longer than its 16-bit
// offsets); the bound above keeps that away, this keeps whatever else it may
// throw inside the one request.
EventRequestReader::State EventRequestReader::parseGuarded() {
    try {
        return parsePending();
    } catch (const std::exception& failure) {
        return refuse(400, "Bad Request", failure.what());
    }
}

EventRequestReader::State EventRequestReader::endOfInput() {
    if (state_ != State::NeedMore || !started_) return state_;
    return refuse(400, "Bad Request", "the request ended early");
}

}  // namespace vantrel::events
