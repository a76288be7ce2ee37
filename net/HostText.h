// How a host is written where an address is expected: an IPv6 literal may come
// in the brackets of a URL ("[::1]"); every layer takes it without them.
#pragma once

#include <string_view>

namespace pelk::net {

inline std::string_view withoutBrackets(std::string_view host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

}  // namespace pelk::net
