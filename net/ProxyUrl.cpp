#include "net/ProxyUrl.h"

#include <cctype>

namespace pelk::net {
namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::optional<ProxyAddress> parseProxyUrl(std::string_view url)
{
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos)
        return std::nullopt;
    const std::string scheme = lowered(url.substr(0, sep));
    if (scheme != "socks5" && scheme != "socks5h")
        return std::nullopt;
    std::string_view rest = url.substr(sep + 3);
    std::string_view host;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = rest.substr(1, close - 1);
        rest.remove_prefix(close + 1);
        if (rest.empty() || rest.front() != ':')
            return std::nullopt;
    } else {
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        host = rest.substr(0, colon);
        rest.remove_prefix(colon);
    }
    rest.remove_prefix(1);  // the ':'
    if (host.empty() || rest.empty() || rest.find(':') != std::string_view::npos)
        return std::nullopt;
    return ProxyAddress{std::string(host), std::string(rest)};
}

}  // namespace pelk::net
