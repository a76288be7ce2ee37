/*
 * Answers a 401 with a Negotiate token. start splits the user and realm and builds the service
 * name once; makeAuthorization then asks for a new initial token at each call, so no state passes
 * from one request to the next.
 */
#include "wsman/transport/NegotiateAuth.h"

#include "platform/sspi/NegotiateToken.h"
#include "wsman/transport/Base64.h"

namespace pelk {

NegotiateAuth::NegotiateAuth(AuthCredentials credentials, std::string domain, std::string servicePrincipal)
    : credentials_(std::move(credentials)), domain_(std::move(domain)), servicePrincipal_(std::move(servicePrincipal))
{
}

std::unique_ptr<NegotiateAuth> NegotiateAuth::start(AuthCredentials credentials, const std::string& host)
{
    std::string name = host;
    // The service name takes the bare address: "[::1]" gives "HTTP@::1".
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    std::string domain;
    // The Windows client's order: the user before the backslash, the domain (realm) after it.
    if (const std::size_t slash = credentials.user.find('\\'); slash != std::string::npos) {
        // The domain is copied out before resize cuts it off: "alice\REALM" has its backslash at
        // 5, leaving "REALM" and "alice".
        domain = credentials.user.substr(slash + 1);
        credentials.user.resize(slash);
    }
    return std::unique_ptr<NegotiateAuth>(
        new NegotiateAuth(std::move(credentials), std::move(domain), "HTTP@" + name));
}

bool NegotiateAuth::handleChallenge(std::string_view) { return true; }

std::string NegotiateAuth::makeAuthorization()
{
    const auto token = platform::negotiateInitialToken(servicePrincipal_, credentials_.user, domain_,
                                                       credentials_.usablePassword());
    return "Negotiate " + base64Encode(std::string_view(reinterpret_cast<const char*>(token.data()), token.size()));
}

}  // namespace pelk
