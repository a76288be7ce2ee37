// HTTP Digest authentication (MD5 or SHA-256, qop "auth"): the challenge a 401
// brings and the Authorization value answering it. The value is a pure function
// of its inputs, the cnonce included, so that tests can expect exact headers.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

enum class DigestAlgorithm { Md5, Sha256 };

struct DigestChallenge {
    std::string realm;
    std::string nonce;
    std::string opaque;
    std::string algorithm;  // as the server named it; empty when it named none
    std::string qop;        // as offered, for example "auth,auth-int"
};

// The Digest parameters of a WWW-Authenticate value.
DigestChallenge parseDigestChallengeText(std::string_view challenge);

// True when the offered qop list holds "auth" (exact case, blanks around items ignored).
bool offersQopAuth(std::string_view qopList);

// "sha-256" in any case selects SHA-256; every other name, the empty one too, MD5.
DigestAlgorithm digestAlgorithmFor(std::string_view name);

// Of the Digest challenges of one 401 (whole WWW-Authenticate values, in the
// server's order), the one to answer: the first whose algorithm this client
// computes (MD5, also when none is named, or SHA-256), as RFC 7616 has the
// server list its preferred algorithm first. When none qualifies, the last
// one; empty when there is none.
std::string_view chooseDigestChallenge(const std::vector<std::string_view>& challenges);

// Lower-case hexadecimal digest of the pieces joined without separators.
// Throws std::runtime_error "DigestInit failed for md5" / "... sha-256".
std::string hexDigest(DigestAlgorithm algorithm, std::initializer_list<std::string_view> pieces);

// A fresh client nonce: base64 of 32 random bytes (44 characters).
std::string makeCnonce();
using CnonceSource = std::function<std::string()>;

struct DigestAnswer {
    std::string_view user;
    std::string_view password;
    const DigestChallenge& challenge;
    std::string_view uri;     // the request path
    std::uint32_t nonceCount; // 1 for the first answer to a challenge
    std::string_view cnonce;
};

// The Authorization value for a POST: "Digest username=..., realm=..., nonce=...,
// uri=..., cnonce=..., nc=..., qop=auth, response=..." then ", opaque=..." when the
// challenge carried one, and ", algorithm=" when it named MD5 or SHA-256.
std::string buildDigestValue(const DigestAnswer& answer);

// `text` in double quotes, with every double quote and backslash escaped.
std::string quoteAuthValue(std::string_view text);

}  // namespace pelk
