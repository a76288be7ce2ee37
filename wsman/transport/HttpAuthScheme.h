// The answer to a 401, one handler per authentication scheme. A handler starts
// from the first challenge and lasts as long as the client's connection: from
// then on every request carries its Authorization value, and the challenge of
// a later 401 goes to the same handler.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Secret.h"
#include "wsman/transport/HttpAuthDigest.h"

namespace pelk {

struct WsManClient;

class HttpAuthScheme {
public:
    virtual ~HttpAuthScheme() = default;
    // The Authorization value of the next request. A hash or GSSAPI failure throws.
    virtual std::string makeAuthorization() = 0;
    // Takes the challenge of another 401; false when it cannot be answered.
    virtual bool handleChallenge(std::string_view challenge) = 0;
};

// Who authenticates: the user and the password as the client holds it. A
// protected password (-encrypt) is unprotected only while one value is made.
struct AuthCredentials {
    std::string user;
    platform::Secret password;
    bool passwordProtected = false;

    // The plain password for one value; its holder wipes it when done.
    platform::Secret usablePassword() const;
};

// Starts the scheme the client asked for ("gss" in any case: Negotiate; any
// other word: Digest) from the challenge of its first 401. `answerable` is
// false when that challenge cannot be answered; the handler is started all the
// same, so that the requests after it carry its value.
std::unique_ptr<HttpAuthScheme> startAuthScheme(const WsManClient& client, std::string_view challenge,
                                                const CnonceSource& cnonce, bool& answerable);

}  // namespace pelk
