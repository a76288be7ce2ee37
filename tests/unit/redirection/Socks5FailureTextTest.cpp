// The tunnel's line for each way the SOCKS5 exchange with its proxy can fail.
#include "redirection/Socks5FailureText.h"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>

namespace vantrel {
namespace {

using pelk::net::Socks5Outcome;
using pelk::net::Socks5Result;
using pelk::net::Socks5Step;

// Compares whole strings, so a change of wording, punctuation or number formatting in
// socks5FailureText has to be repeated in the matching row here.
TEST(Socks5FailureTextTest, EveryStepHasItsOwnLine)
{
    // One sample I/O error serves all the send and read rows. Its message is asked of Boost
    // instead of being typed in, because that wording belongs to the library and may differ
    // between platforms or releases.
    const boost::system::error_code eof = boost::asio::error::eof;
    const std::string eofText = eof.message();
    struct Row {
        Socks5Result result;
        std::string text;
    };
    // Rows that carry eof expect its message after a colon; rows without an error code expect no
    // such suffix. The number after the outcome shows up only where the step prints it: 5 for
    // ReplyCode, 2 for AddressType. Connected is not a failure and must give an empty string.
    const Row rows[] = {
        {.result = {Socks5Outcome::Connected}, .text = ""},
        {.result = {Socks5Outcome::Failed, 0, Socks5Step::SendGreeting, eof},
         .text = "SOCKS5: Failed to send greeting: " + eofText},
        {.result = {Socks5Outcome::Failed, 0, Socks5Step::ReadGreeting, eof},
         .text = "SOCKS5: Failed to read greeting response: " + eofText},
        {.result = {Socks5Outcome::Failed, 0, Socks5Step::GreetingRefused}, .text = "SOCKS5: Invalid greeting response"},
        {.result = {Socks5Outcome::HostNotSendable, 0, Socks5Step::HostTooLong},
         .text = "SOCKS5: Hostname too long for domain-name address type (300 bytes, maximum is 255)"},
        {.result = {Socks5Outcome::Failed, 0, Socks5Step::SendRequest, eof},
         .text = "SOCKS5: Failed to send connect request: " + eofText},
        {.result = {Socks5Outcome::Failed, 0, Socks5Step::ReadReplyHeader, eof},
         .text = "SOCKS5: Failed to read connect response header: " + eofText},
        {.result = {Socks5Outcome::Failed, 0, Socks5Step::ReplyVersion},
         .text = "SOCKS5: Invalid version in connect response"},
        {.result = {Socks5Outcome::Refused, 5, Socks5Step::ReplyCode}, .text = "SOCKS5: Connect failed with code 5"},
        {.result = {Socks5Outcome::Failed, 0, Socks5Step::ReadDomainLength, eof},
         .text = "SOCKS5: Failed to read domain length: " + eofText},
        {.result = {Socks5Outcome::Failed, 2, Socks5Step::AddressType}, .text = "SOCKS5: Unsupported address type 2"},
        {.result = {Socks5Outcome::Failed, 0, Socks5Step::ReadAddress, eof},
         .text = "SOCKS5: Failed to read address: " + eofText},
        {.result = {Socks5Outcome::Failed, 0, Socks5Step::ReadPort, eof},
         .text = "SOCKS5: Failed to read port: " + eofText},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Every row gets the same 300-byte host, which is over the 255 limit, yet only the
        // HostTooLong row may mention its length. EXPECT_EQ lets the loop go on after a mismatch,
        // so one run reports all the wrong rows.
        EXPECT_EQ(socks5FailureText(row.result, std::string(300, 'h')), row.text);
    }
}

// The relay's general failure says its relay server did not answer: the
// user hears that, not a step code of the SSH server's connection.
TEST(Socks5FailureTextTest, TheRelayThatFailedItselfIsNamed)
{
    const Socks5Result relayFailed{Socks5Outcome::Refused, 1, Socks5Step::ReplyCode};
    EXPECT_EQ(relayedTunnelFailureText(relayFailed, "dash"), "the cloud relay got no answer from its relay server");
    // Same outcome and step as above with code 4 instead of 1: the special wording depends on the
    // code, and this refusal keeps the plain SOCKS5 line with its number.
    const Socks5Result unreachable{Socks5Outcome::Refused, 4, Socks5Step::ReplyCode};
    EXPECT_EQ(relayedTunnelFailureText(unreachable, "dash"), "SOCKS5: Connect failed with code 4");
}

}  // namespace
}  // namespace vantrel
