/*
 * Turns a host and a port text into TCP endpoints by asking getaddrinfo once per address family
 * and gathering the answers, without repeats, in one list.
 */
#include "wsman/transport/HostResolver.h"

#include <netdb.h>

#include <cstring>
#include <memory>
#include <string>

namespace pelk {
namespace {

struct AddrInfoFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

void appendFamily(const std::string& host, const std::string& port, int family,
                  std::vector<boost::asio::ip::tcp::endpoint>& out)
{
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    // The port must be a number: a service name such as "http" fails here instead of being looked
    // up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* raw = nullptr;
    // A family that does not resolve adds nothing and leaves what the other one found.
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &raw) != 0)
        return;
    std::unique_ptr<addrinfo, AddrInfoFree> list(raw);
    for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
        boost::asio::ip::tcp::endpoint endpoint;
        // The length is set before the copy, since resize throws when the address would not fit
        // the endpoint's storage.
        endpoint.resize(ai->ai_addrlen);
        std::memcpy(endpoint.data(), ai->ai_addr, ai->ai_addrlen);
        bool seen = false;
        for (const auto& e : out)
            seen = seen || e == endpoint;
        if (!seen)
            out.push_back(endpoint);
    }
}

}  // namespace

std::vector<boost::asio::ip::tcp::endpoint> resolveHostByDns(std::string_view host, std::string_view port)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::vector<boost::asio::ip::tcp::endpoint> endpoints;
    // Tested after the brackets are gone, so "[]" counts as empty too.
    if (host.empty() || port.empty())
        return endpoints;
    const std::string name(host);
    const std::string service(port);
    appendFamily(name, service, AF_INET, endpoints);
    appendFamily(name, service, AF_INET6, endpoints);
    return endpoints;
}

}  // namespace pelk
