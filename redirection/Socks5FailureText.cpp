/*
 * Turns the result of a SOCKS5 exchange into one line of text, chosen by the step at which the
 * exchange stopped. Steps that broke while sending or reading end with the system's error text;
 * the others give a fixed text or a number.
 */
#include "redirection/Socks5FailureText.h"

namespace vantrel {

std::string socks5FailureText(const pelk::net::Socks5Result& result, const std::string& host)
{
    using pelk::net::Socks5Step;
    // message() returns text even for a zero error code, so the cases that stop without a send or
    // read error leave it out.
    const std::string error = result.error.message();
    switch (result.step) {
    case Socks5Step::None:
        return {};
    case Socks5Step::SendGreeting:
        return "SOCKS5: Failed to send greeting: " + error;
    case Socks5Step::ReadGreeting:
        return "SOCKS5: Failed to read greeting response: " + error;
    case Socks5Step::GreetingRefused:
        return "SOCKS5: Invalid greeting response";
    // SOCKS5 sends the name's length in a single byte, hence the limit; a 300-byte host reads
    // "(300 bytes, maximum is 255)".
    case Socks5Step::HostTooLong:
        return "SOCKS5: Hostname too long for domain-name address type (" + std::to_string(host.size()) +
               " bytes, maximum is 255)";
    case Socks5Step::SendRequest:
        return "SOCKS5: Failed to send connect request: " + error;
    case Socks5Step::ReadReplyHeader:
        return "SOCKS5: Failed to read connect response header: " + error;
    case Socks5Step::ReplyVersion:
        return "SOCKS5: Invalid version in connect response";
    case Socks5Step::ReplyCode:
        return "SOCKS5: Connect failed with code " + std::to_string(result.code);
    case Socks5Step::ReadDomainLength:
        return "SOCKS5: Failed to read domain length: " + error;
    // Here code is the address type, while for ReplyCode it is the proxy's reply.
    case Socks5Step::AddressType:
        return "SOCKS5: Unsupported address type " + std::to_string(result.code);
    case Socks5Step::ReadAddress:
        return "SOCKS5: Failed to read address: " + error;
    case Socks5Step::ReadPort:
        return "SOCKS5: Failed to read port: " + error;
    }
    return {};
}

std::string relayedTunnelFailureText(const pelk::net::Socks5Result& result, const std::string& host)
{
    // The relay is asked first, since a step's line would hide its failure.
    return pelk::net::relayFailedItself(result) ? pelk::net::relayFailureText() : socks5FailureText(result, host);
}

}  // namespace vantrel
