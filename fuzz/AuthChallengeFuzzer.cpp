// Any bytes as the value of a WWW-Authenticate field: the Digest challenge
// read into its parameters, the scheme started from it as the transport starts
// it (Digest, or Negotiate for -a gss), its answers, and a second challenge
// (the bytes after the first newline) taken by the same handler.
#include "wsman/transport/AuthParams.h"
#include "wsman/transport/DigestAuth.h"
#include "wsman/transport/NegotiateAuth.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace pelk;

std::string fixedCnonce() { return "MDEyMzQ1Njc4OWFiY2RlZg=="; }

AuthCredentials credentials() { return AuthCredentials{"admin", platform::Secret("P@ssw0rd"), false}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view first = input.substr(0, newline);
    const std::string_view second = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    (void)parseAuthParams(first);
    const DigestChallenge challenge = parseDigestChallengeText(first);
    (void)offersQopAuth(challenge.qop);
    (void)digestAlgorithmFor(challenge.algorithm);

    bool answerable = false;
    auto digest = DigestAuth::start(credentials(), "/wsman", fixedCnonce, first, answerable);
    (void)digest->makeAuthorization();
    if (!second.empty() && digest->handleChallenge(second))
        (void)digest->makeAuthorization();

    // Negotiate reads nothing from the challenge: its token comes from GSSAPI,
    // which a fuzz run does not reach.
    auto negotiate = NegotiateAuth::start(credentials(), "[fe80::1]");
    (void)negotiate->handleChallenge(first);
    return 0;
}
