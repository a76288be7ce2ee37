// The Digest scheme's handler: the challenge it answers, the nonce count of
// the answers made to it, and the answers themselves (HttpAuthDigest computes them).
#pragma once

#include "wsman/transport/HttpAuthScheme.h"

namespace pelk {

class DigestAuth final : public HttpAuthScheme {
public:
    // Armed by `challenge`; `answerable` is false when it offers no qop "auth".
    static std::unique_ptr<DigestAuth> start(AuthCredentials credentials, std::string digestUri,
                                             CnonceSource cnonce, std::string_view challenge, bool& answerable);

    std::string makeAuthorization() override;
    // A new challenge (a new nonce) starts the count again at 1.
    bool handleChallenge(std::string_view challenge) override;

private:
    DigestAuth(AuthCredentials credentials, std::string digestUri, CnonceSource cnonce);

    AuthCredentials credentials_;
    std::string digestUri_;
    CnonceSource cnonce_;
    DigestChallenge challenge_;
    std::uint32_t nonceCount_ = 0;
};

}  // namespace pelk
