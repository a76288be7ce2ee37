// The Digest challenge reading and the exact Authorization values answering it.
#include <gtest/gtest.h>

#include "wsman/transport/AuthParams.h"
#include "wsman/transport/DigestAuth.h"
#include "wsman/transport/HttpAuthDigest.h"

namespace pelk {
namespace {

// Expected responses were computed with the openssl command-line tool.
struct DigestRow {
    const char* name;
    const char* challenge;
    const char* user;
    const char* password;
    // The count is a plain number here but eight hexadecimal digits in the value, so 10 is
    // expected as nc=0000000a.
    std::uint32_t nc;
    // The whole header value is compared character by character, so the order of the parameters
    // and which of them are quoted matter as much as the response.
    const char* expected;
};

// The expected responses hold only for the uri "/wsman" and the cnonce "0a4f113b" that the test
// below passes in; changing either means computing the three responses again.
const DigestRow kDigestRows[] = {
    {.name = "MD5 named by the challenge",
     .challenge = R"(Digest realm="testrealm@host.com", qop="auth,auth-int", algorithm=MD5, nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", opaque="5ccc069c403ebaf9f0171e9517f40e41")",
     .user = "Mufasa", .password = "Circle Of Life", .nc = 1,
     .expected = R"(Digest username="Mufasa", realm="testrealm@host.com", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", uri="/wsman", cnonce="0a4f113b", nc=00000001, qop=auth, response="e5a34bc309c3ea959ae53c04ac7b2cc2", opaque="5ccc069c403ebaf9f0171e9517f40e41", algorithm=MD5)"},
    {.name = "SHA-256 in lower case names SHA-256",
     .challenge = R"(Digest realm="testrealm@host.com", qop="auth", algorithm=sha-256, nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", opaque="x")",
     .user = "Mufasa", .password = "Circle Of Life", .nc = 1,
     .expected = R"(Digest username="Mufasa", realm="testrealm@host.com", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", uri="/wsman", cnonce="0a4f113b", nc=00000001, qop=auth, response="e03375eb168581c3517086dbca056aeb35cd7648a37d9a5835ec9089777b9f21", opaque="x", algorithm=SHA-256)"},
    {.name = "no algorithm and no opaque: MD5, no opaque, nc in hexadecimal",
     .challenge = R"(Digest realm="testrealm@host.com", qop="auth", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093")",
     .user = "Mufasa", .password = "Circle Of Life", .nc = 10,
     .expected = R"(Digest username="Mufasa", realm="testrealm@host.com", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", uri="/wsman", cnonce="0a4f113b", nc=0000000a, qop=auth, response="31fe385a92105542db41b31742f3cea2")"},
};

TEST(HttpAuthDigest, AnswersChallengeWithExactValue)
{
    for (const auto& row : kDigestRows) {
        SCOPED_TRACE(row.name);
        const DigestChallenge challenge = parseDigestChallengeText(row.challenge);
        // A failure here leaves the whole test, so later rows do not run, while a mismatch on the
        // next line lets the loop go on.
        ASSERT_TRUE(offersQopAuth(challenge.qop));
        EXPECT_EQ(buildDigestValue({row.user, row.password, challenge, "/wsman", row.nc, "0a4f113b"}), row.expected);
    }
}

// The handler counts its answers to one challenge and starts again at 1 with
// the next challenge; a challenge without qop "auth" cannot be answered.
TEST(DigestAuth, CountsAnswersPerChallenge)
{
    const DigestRow& first = kDigestRows[0];
    bool answerable = false;
    // The handler takes its cnonce from this function. A fixed one makes the first answer equal to
    // the table's; a random one would change the response on each run.
    auto handler = DigestAuth::start(AuthCredentials{first.user, platform::Secret(first.password), false}, "/wsman",
                                     [] { return std::string("0a4f113b"); }, first.challenge, answerable);
    ASSERT_TRUE(answerable);
    EXPECT_EQ(handler->makeAuthorization(), first.expected);
    // makeAuthorization changes the handler: the first call used count 1, so the second answer to
    // the same nonce must carry 2.
    EXPECT_NE(handler->makeAuthorization().find("nc=00000002"), std::string::npos);

    // Accepting a new challenge replaces the nonce and resets the count together, so after two
    // answers the next one carries nonce "second" with 00000001.
    ASSERT_TRUE(handler->handleChallenge(R"(Digest realm="r", qop="auth", nonce="second")"));
    const std::string next = handler->makeAuthorization();
    EXPECT_NE(next.find(R"(nonce="second")"), std::string::npos) << next;
    EXPECT_NE(next.find("nc=00000001"), std::string::npos) << next;

    EXPECT_FALSE(handler->handleChallenge(R"(Digest realm="r", qop="auth-int", nonce="third")"));
    // answerable still holds true from the first start, so finding it false afterwards shows that
    // start wrote it. The returned handler is dropped because only the flag is checked.
    DigestAuth::start(AuthCredentials{"u", platform::Secret("p"), false}, "/wsman", makeCnonce,
                      R"(Digest realm="r", nonce="n")", answerable);
    EXPECT_FALSE(answerable) << "no qop offered";
}

TEST(HttpAuthDigest, EscapesQuotesAndBackslashesInQuotedValues)
{
    // The realm is three characters: a, a quote and b. In a quoted value the middle one needs a
    // backslash, or the value would end after the a.
    DigestChallenge challenge{.realm = "a\"b", .nonce = "n", .opaque = "", .algorithm = "", .qop = "auth"};
    const std::string value = buildDigestValue({"u", "p", challenge, "/wsman", 1, "c"});
    EXPECT_NE(value.find(R"(realm="a\"b")"), std::string::npos) << value;
    EXPECT_NE(value.find(R"(response="1f1fa121c05e56d3ad287d05773ac214")"), std::string::npos) << value;
    // Three characters go in and six come out: the two enclosing quotes and a second backslash are
    // added.
    EXPECT_EQ(quoteAuthValue(R"(x\y)"), R"("x\\y")");
}

TEST(HttpAuthDigest, QopAuthMustBeOffered)
{
    struct Row { const char* qop; bool offered; };
    // Entries must match whole once the blanks around them are dropped: "auth-int" begins with
    // "auth" but does not offer it, and "Auth" fails because case counts.
    for (const Row& row : {Row{"auth", true}, Row{" auth-int , auth ", true}, Row{"auth-int", false},
                           Row{"", false}, Row{"Auth", false}}) {
        SCOPED_TRACE(row.qop);
        EXPECT_EQ(offersQopAuth(row.qop), row.offered);
    }
}

// RFC 7616: the server lists its preferred algorithm first; the client answers
// the first one it computes, whatever order the values came in.
TEST(HttpAuthDigest, ChoosesTheFirstChallengeItCanAnswer)
{
    const std::string_view sha256 = R"(Digest realm="r", qop="auth", algorithm=SHA-256, nonce="a")";
    const std::string_view md5 = R"(Digest realm="r", qop="auth", algorithm=MD5, nonce="b")";
    const std::string_view unnamed = R"(Digest realm="r", qop="auth", nonce="c")";
    const std::string_view sha512 = R"(Digest realm="r", qop="auth", algorithm=SHA-512-256, nonce="d")";
    const std::string_view md5sess = R"(Digest realm="r", qop="auth", algorithm=MD5-sess, nonce="e")";
    struct Row {
        const char* name;
        std::vector<std::string_view> offered;
        std::string_view chosen;
    };
    // With only unsupported challenges the last one is still returned, so an empty result means
    // that the list itself was empty.
    const Row rows[] = {
        {"SHA-256 before MD5", {sha256, md5}, sha256},
        {"MD5 before SHA-256", {md5, sha256}, md5},
        {"no algorithm named is MD5", {unnamed, sha256}, unnamed},
        {"unsupported ones are passed over", {sha512, md5sess, sha256, md5}, sha256},
        {"none supported: the last", {sha512, md5sess}, md5sess},
        {"none offered", {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(chooseDigestChallenge(row.offered), row.chosen);
    }
}

TEST(HttpAuthDigest, CnonceIsFreshBase64Of32Bytes)
{
    const std::string a = makeCnonce();
    // Base64 turns 3 bytes into 4 characters: 30 of the 32 bytes give 40, and the last 2 give
    // three characters and one '=', 44 in all.
    EXPECT_EQ(a.size(), 44u);
    EXPECT_EQ(a.back(), '=');
    EXPECT_NE(a, makeCnonce());
}

TEST(AuthParams, ParsesChallengeValues)
{
    struct Row {
        const char* name;
        const char* text;
        std::map<std::string, std::string> expected;
    };
    // Quotes protect '=' and commas, so "a=b,c" stays one value. Where parsing stops early, the
    // pairs already read are kept: the unclosed nonce is lost but realm remains.
    const Row rows[] = {
        {"quoted and bare values", R"(Digest realm="r", nonce="a=b,c", qop=auth , algorithm=MD5)",
         {{"realm", "r"}, {"nonce", "a=b,c"}, {"qop", "auth"}, {"algorithm", "MD5"}}},
        {"later pair replaces earlier", R"(Digest realm="one", realm="two")", {{"realm", "two"}}},
        {"blank before = gives an empty name", "Digest realm =x", {{"", "x"}}},
        {"unclosed quote stops", R"(Digest realm="r", nonce="abc)", {{"realm", "r"}}},
        {"nothing after = stops", "Digest realm=  ", {}},
        {"tab separated", "Digest\trealm=r,\tnonce=n", {{"realm", "r"}, {"nonce", "n"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The maps are compared whole, so a surplus pair fails the row just as a missing one does.
        EXPECT_EQ(parseAuthParams(row.text), row.expected);
    }
}

}  // namespace
}  // namespace pelk
