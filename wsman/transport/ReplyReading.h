// What the transport keeps of an HTTP reply: the parser's limits on its head
// and body, and the status and body it leaves in the client. Apart from the
// socket so that any bytes can be read the way a reply is.
#pragma once

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "wsman/soap/WsManClient.h"

namespace pelk {

using ReplyParser = boost::beast::http::response_parser<boost::beast::http::string_body>;
using HttpReply = boost::beast::http::response<boost::beast::http::string_body>;

// Sets the transport's limits: 8 KiB of head, 8 MiB of body.
void limitReplyParser(ReplyParser& parser);

// The read buffer of one reply. Its bound is what a single unparsed line may
// take (a header line, a chunk line, a trailer field): body bytes pass through
// it in pieces, so only a line longer than the bound fills it, and the read
// then fails with buffer_overflow instead of holding the line whole (and the
// parser throwing on a field too large for it).
boost::beast::flat_buffer makeReplyBuffer();

// Leaves the reply's status and its body, up to a first zero byte, in the client.
void storeResponse(WsManClient& client, const HttpReply& response);

}  // namespace pelk
