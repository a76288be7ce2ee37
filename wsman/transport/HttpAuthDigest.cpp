/*
 * Reads Digest challenges, picks the one to answer and builds the answer. The challenge text is
 * split into named fields, whose algorithm decides both the choice among several challenges and
 * the hash used. buildDigestValue then hashes user, realm and password, hashes method and path,
 * and joins both results with the nonce, the count and the cnonce in a third hash, the response.
 * Nothing is remembered between calls, so the caller has to supply the right nonce count and
 * cnonce each time.
 */
#include "wsman/transport/HttpAuthDigest.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

#include <openssl/evp.h>

#include "platform/Secret.h"
#include "wsman/transport/AuthParams.h"
#include "wsman/transport/Base64.h"
#include "platform/TextCase.h"

namespace pelk {
namespace {

using platform::equalsIgnoringCase;

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A parameter that is absent and one sent empty both come back as the empty string, so callers
// cannot tell them apart.
std::string valueOf(const std::map<std::string, std::string>& params, const char* name)
{
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// RFC 7616 names the algorithm in the answer; only the two we compute are named,
// in their standard spelling.
std::string_view algorithmParameter(std::string_view challenged)
{
    if (equalsIgnoringCase(challenged, "sha-256"))
        return "SHA-256";
    if (equalsIgnoringCase(challenged, "md5"))
        return "MD5";
    return {};
}

}  // namespace

DigestChallenge parseDigestChallengeText(std::string_view challenge)
{
    const auto params = parseAuthParams(challenge);
    return DigestChallenge{valueOf(params, "realm"), valueOf(params, "nonce"), valueOf(params, "opaque"),
                           valueOf(params, "algorithm"), valueOf(params, "qop")};
}

bool offersQopAuth(std::string_view qopList)
{
    // Takes one item per round: for "auth-int, auth" the first item differs and is cut off with
    // its comma, then " auth" is trimmed and matches. Without a comma, substr takes the whole
    // rest, so an empty list is one empty item and gives false.
    while (true) {
        const std::size_t comma = qopList.find(',');
        if (trimmed(qopList.substr(0, comma)) == "auth")
            return true;
        if (comma == std::string_view::npos)
            return false;
        qopList.remove_prefix(comma + 1);
    }
}

DigestAlgorithm digestAlgorithmFor(std::string_view name)
{
    return equalsIgnoringCase(name, "sha-256") ? DigestAlgorithm::Sha256 : DigestAlgorithm::Md5;
}

std::string_view chooseDigestChallenge(const std::vector<std::string_view>& challenges)
{
    for (std::string_view challenge : challenges) {
        const std::string algorithm = parseDigestChallengeText(challenge).algorithm;
        // A challenge naming no algorithm qualifies because digestAlgorithmFor turns the empty
        // name into MD5. A name like "MD5-sess" has no entry in algorithmParameter and is passed
        // over.
        if (algorithm.empty() || !algorithmParameter(algorithm).empty())
            return challenge;
    }
    // The result is a view into the caller's text and lives only as long as that does.
    return challenges.empty() ? std::string_view() : challenges.back();
}

std::string hexDigest(DigestAlgorithm algorithm, std::initializer_list<std::string_view> pieces)
{
    const bool sha256 = algorithm == DigestAlgorithm::Sha256;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx)
        throw std::bad_alloc();
    // This can fail at run time, for instance where the OpenSSL configuration does not provide
    // MD5.
    if (EVP_DigestInit_ex(ctx.get(), sha256 ? EVP_sha256() : EVP_md5(), nullptr) != 1)
        throw std::runtime_error(sha256 ? "DigestInit failed for sha-256" : "DigestInit failed for md5");
    for (std::string_view piece : pieces)
        EVP_DigestUpdate(ctx.get(), piece.data(), piece.size());
    // The array fits the largest hash OpenSSL has; `size` tells how much is used: 16 bytes for
    // MD5, 32 for SHA-256, giving 32 or 64 digits.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx.get(), digest.data(), &size);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * size);
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0xa7 becomes "a7".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0f];
    }
    return hex;
}

std::string makeCnonce()
{
    std::random_device device;
    std::mt19937 generator(device());
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(32, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(generator));
    return base64Encode(bytes);
}

std::string quoteAuthValue(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text) {
        // The text a"b becomes "a\"b", so a quote inside the value cannot end it early.
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string buildDigestValue(const DigestAnswer& answer)
{
    const DigestChallenge& ch = answer.challenge;
    const DigestAlgorithm algorithm = digestAlgorithmFor(ch.algorithm);
    // HA1 stands for the password: held like it.
    const platform::Secret ha1(hexDigest(algorithm, {answer.user, ":", ch.realm, ":", answer.password}));
    // The method is part of the hash, so this value only fits a POST to exactly this path.
    const std::string ha2 = hexDigest(algorithm, {"POST", ":", answer.uri});
    // Eight digits and the terminating zero: count 10 becomes "0000000a", and a 32-bit count never
    // needs more.
    char nc[9];
    std::snprintf(nc, sizeof nc, "%08x", answer.nonceCount);
    // The hash takes the raw values, while the header below carries them quoted and escaped. The
    // count must be the same text in both places, or the server computes a different response.
    const std::string response =
        hexDigest(algorithm, {ha1.reveal(), ":", ch.nonce, ":", nc, ":", answer.cnonce, ":", "auth", ":", ha2});
    std::string value = "Digest username=" + quoteAuthValue(answer.user) + ", realm=" + quoteAuthValue(ch.realm) +
                        ", nonce=" + quoteAuthValue(ch.nonce) + ", uri=" + quoteAuthValue(answer.uri) +
                        ", cnonce=" + quoteAuthValue(answer.cnonce) + ", nc=" + nc + ", qop=auth" +
                        ", response=" + quoteAuthValue(response);
    // Opaque goes back only when the server sent one: apache2 refuses an empty one.
    if (!ch.opaque.empty())
        value += ", opaque=" + quoteAuthValue(ch.opaque);
    // Written in the standard spelling whatever the server's was: "md5" goes back as "MD5".
    if (const std::string_view name = algorithmParameter(ch.algorithm); !name.empty())
        value.append(", algorithm=").append(name);
    return value;
}

}  // namespace pelk
