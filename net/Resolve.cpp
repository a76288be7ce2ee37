/*
 * Turns a host and port text into one list of endpoints by asking the resolver twice, for IPv4 and
 * then for IPv6, and joining the answers. The coroutine hands lookup errors back in its result
 * instead of throwing them. The synchronous form drives it through runToEnd and passes on only the
 * endpoints, so there a failed lookup shows as an empty list.
 */
#include "net/Resolve.h"

#include <algorithm>
#include <string>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "net/HostText.h"
#include "net/IoDeadline.h"
#include "platform/PortText.h"

namespace pelk::net {
namespace {

using boost::asio::ip::tcp;

void appendNew(const tcp::resolver::results_type& results, Endpoints& out)
{
    for (const auto& entry : results) {
        const tcp::endpoint endpoint = entry.endpoint();
        if (std::find(out.begin(), out.end(), endpoint) == out.end())
            out.push_back(endpoint);
    }
}

// The resolver reads a numeric service modulo 65536, so "70000" would reach
// port 4464: only a port text is passed on (0 too, which the resolver takes
// and a connection refuses with the system's own reason).
bool isPortNumber(std::string_view port)
{
    return platform::portFromText(port, platform::PortZero::AnyFreePort).has_value();
}

}  // namespace

// Host and port are taken by value so that the coroutine owns them while it is suspended in a
// lookup.
boost::asio::awaitable<Resolved> resolveHost(tcp::resolver& resolver, std::string host, std::string port)
{
    Resolved resolved;
    const std::string name(withoutBrackets(host));
    const std::string& service = port;
    if (name.empty() || !isPortNumber(service)) {
        resolved.error = boost::asio::error::host_not_found;
        co_return resolved;
    }
    for (const tcp protocol : {tcp::v4(), tcp::v6()}) {
        boost::system::error_code ec;
        const auto results = co_await resolver.async_resolve(protocol, name, service, tcp::resolver::numeric_service,
                                                             boost::asio::redirect_error(boost::asio::use_awaitable, ec));
        // Drops IPv4 addresses already found too, so a cancelled caller gets nothing to connect
        // to.
        if (ec == boost::asio::error::operation_aborted) {
            resolved.endpoints.clear();
            resolved.error = ec;
            co_return resolved;
        }
        // Kept while the other family is tried: a name with only IPv4 addresses may fail the IPv6
        // lookup, and that error is cleared below because the list is not empty.
        if (ec)
            resolved.error = ec;
        else
            appendNew(results, resolved.endpoints);
    }
    if (!resolved.endpoints.empty())
        resolved.error = {};
    co_return resolved;
}

Endpoints resolveHostByDns(boost::asio::io_context& io, std::string_view host, std::string_view port)
{
    tcp::resolver resolver(io);
    return runToEnd(io, resolveHost(resolver, std::string(host), std::string(port))).endpoints;
}

}  // namespace pelk::net
