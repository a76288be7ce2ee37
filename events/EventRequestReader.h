// One HTTP request to the event sink, read from the bytes as they arrive under
// the sink's limits. The header and a chunked body's trailer share one bound
// (answered 431), the body has its own (413), anything else the HTTP library
// cannot read is answered 400. Nothing a peer sends makes it throw. Feeding a
// request in pieces gives the same result as feeding it whole.
#pragma once

#include "events/EventSessionRequest.h"

#include <boost/beast/http/parser.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::events {

// The header, a chunk line or the trailer: what must be held whole before it
// can be read.
inline constexpr std::size_t kEventHeaderLimit = 8192;
inline constexpr std::uint64_t kEventBodyLimit = 1 << 20;

// Why a request was refused: the reply's status and a reason for the log.
struct EventRefusal {
    int code = 400;
    std::string_view reason = "Bad Request";
    std::string detail;
};

class EventRequestReader {
public:
    enum class State { NeedMore, Done, Refused };

    EventRequestReader();

    // Takes the next bytes of the connection. Once Done or Refused the
    // result stays: bytes beyond a whole request are held for the next one
    // (a pipelining sender), those after a refusal are dropped.
    State feed(std::string_view bytes);
    // After Done: starts on the connection's next request with the bytes
    // already held for it.
    State next();
    // After Done: whether the sender lets the connection carry another
    // request (HTTP/1.1 unless it said close; HTTP/1.0 only if it asked).
    bool keepAlive() const { return parser_->get().keep_alive(); }
    // The peer stopped sending: a request begun and not finished is refused.
    State endOfInput();

    State state() const { return state_; }
    // Whether any byte has arrived.
    bool started() const { return started_; }
    // Only when Done; valid as long as the reader.
    const EventHttpRequest& request() const { return parser_->get(); }
    // Only when Refused.
    const EventRefusal& refusal() const { return refusal_; }

private:
    State refuse(int code, std::string_view reason, std::string detail);
    State parsePending();
    State parseGuarded();
    void freshParser();

    // A parser reads one message only: each request gets a new one.
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    std::string pending_;
    State state_ = State::NeedMore;
    bool started_ = false;
    EventRefusal refusal_;
};

}  // namespace vantrel::events
