/*
 * Answers Digest challenges for one set of credentials. A handler starts with its first challenge,
 * may be given later ones, and builds each authorization value from the latest challenge, a new
 * cnonce and a running count.
 */
#include "wsman/transport/DigestAuth.h"

namespace pelk {

DigestAuth::DigestAuth(AuthCredentials credentials, std::string digestUri, CnonceSource cnonce)
    : credentials_(std::move(credentials)), digestUri_(std::move(digestUri)), cnonce_(std::move(cnonce))
{
}

std::unique_ptr<DigestAuth> DigestAuth::start(AuthCredentials credentials, std::string digestUri,
                                              CnonceSource cnonce, std::string_view challenge, bool& answerable)
{
    std::unique_ptr<DigestAuth> handler(new DigestAuth(std::move(credentials), std::move(digestUri), std::move(cnonce)));
    // The handler is returned even when the challenge cannot be answered, so the caller must check
    // the flag before using it.
    answerable = handler->handleChallenge(challenge);
    return handler;
}

bool DigestAuth::handleChallenge(std::string_view challenge)
{
    challenge_ = parseDigestChallengeText(challenge);
    // The count restarts with each challenge, because it belongs to the nonce.
    nonceCount_ = 1;
    if (!offersQopAuth(challenge_.qop))
        return false;
    challenge_.qop = "auth";
    return true;
}

std::string DigestAuth::makeAuthorization()
{
    const platform::Secret password = credentials_.usablePassword();
    const std::string cnonce = cnonce_();
    const std::string value =
        buildDigestValue({credentials_.user, password.reveal(), challenge_, digestUri_, nonceCount_, cnonce});
    ++nonceCount_;
    return value;
}

}  // namespace pelk
