// The Negotiate scheme's handler: a SPNEGO token (Kerberos through GSSAPI) for
// the service "HTTP@host", made afresh for every request.
#pragma once

#include "wsman/transport/HttpAuthScheme.h"

namespace pelk {

class NegotiateAuth final : public HttpAuthScheme {
public:
    // `user` may name the realm after a backslash ("alice\REALM"); `host` may be
    // an IPv6 literal in brackets.
    static std::unique_ptr<NegotiateAuth> start(AuthCredentials credentials, const std::string& host);

    std::string makeAuthorization() override;
    // The challenge carries nothing the first token needs: always answerable.
    bool handleChallenge(std::string_view challenge) override;

private:
    NegotiateAuth(AuthCredentials credentials, std::string domain, std::string servicePrincipal);

    AuthCredentials credentials_;
    std::string domain_;
    std::string servicePrincipal_;
};

}  // namespace pelk
