// The host-key lookup by host and port, as OpenSSH's ssh matches its
// known_hosts lines: a port other than 22 only by "[host]:port", port 22 only
// by the bare host.
#include "redirection/KnownHosts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>

namespace vantrel {
namespace {

// Two ed25519 public keys (ssh-keygen), and the first one listed for
// "[127.0.0.2]:2022" and for "127.0.0.2" in hashed form (ssh-keygen -H).
const std::string kKeyA = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIN+Lzt5EQf1tVxMpSnNR94tMtu03vPPNY6DdVXhfJeCC";
// Only ever listed, never offered: a line with this key can match the name but not the key.
const std::string kKeyB = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIMmz4bC+yHnuzpaYSYl07pDDfzfs2gnHfjnA0/WKSTbU";
// Takes the place of the name field in a line. The hash covers the whole name, brackets and port
// included, so it can only be found by hashing the exact name sought.
const std::string kHashedPort2022 = "|1|jLIaNVupbSplyqjAikxDKFAhDWo=|wCE1M7SqrfdO0K3GvwiNSCU09b0=";
const std::string kHashedBare = "|1|OazViXD+AEtk2QHnJt9cHDu0aMs=|AQXTc7gpvwbr2agWSJFMtTYxEU0=";

// The key blob a server sends, from the base64 field of a public-key line.
std::string keyBlob(const std::string& line)
{
    // Everything after the first space is taken as base64, so the line must carry no trailing
    // comment.
    const std::string text = line.substr(line.find(' ') + 1);
    std::string blob(text.size(), '\0');
    // Four characters decode to three bytes, so a buffer as long as the text is large enough. The
    // returned count would include bytes for '=' padding; the key decoded here has none.
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(blob.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    blob.resize(static_cast<std::size_t>(length));
    return blob;
}

struct SessionDeleter {
    void operator()(LIBSSH2_SESSION* session) const { libssh2_session_free(session); }
};
struct KnownHostsDeleter {
    void operator()(LIBSSH2_KNOWNHOSTS* hosts) const { libssh2_knownhost_free(hosts); }
};

TEST(KnownHostsTest, ALineListsTheServerOnlyOnThePortItsNameCarries)
{
    struct LookupCase {
        const char* name;
        std::vector<std::string> lines;
        std::uint16_t port;
        KnownHostMatch expected;
    };
    // In the second row the bare line holds the offered key but speaks for port 22 only, so the
    // bracketed line with key B decides: changed. A lookup that fell back to the bare name would
    // wrongly say listed.
    const LookupCase cases[] = {
        {.name = "port 2022, only the port-22 line",
         .lines = {"127.0.0.2 " + kKeyA}, .port = 2022, .expected = KnownHostMatch::notListed},
        {.name = "port 2022, the port-22 line right and the port-2022 line another key",
         .lines = {"127.0.0.2 " + kKeyA, "[127.0.0.2]:2022 " + kKeyB}, .port = 2022,
         .expected = KnownHostMatch::changed},
        {.name = "port 2022, listed for it",
         .lines = {"[127.0.0.2]:2022 " + kKeyA}, .port = 2022, .expected = KnownHostMatch::listed},
        {.name = "port 2022, one of two keys listed for it",
         .lines = {"[127.0.0.2]:2022 " + kKeyB, "[127.0.0.2]:2022 " + kKeyA}, .port = 2022,
         .expected = KnownHostMatch::listed},
        {.name = "port 2022, in a list of names",
         .lines = {"server,[127.0.0.2]:2022 " + kKeyA}, .port = 2022, .expected = KnownHostMatch::listed},
        {.name = "port 2022, listed for another address",
         .lines = {"[127.0.0.3]:2022 " + kKeyA}, .port = 2022, .expected = KnownHostMatch::notListed},
        {.name = "port 22, the bare line",
         .lines = {"127.0.0.2 " + kKeyA}, .port = 22, .expected = KnownHostMatch::listed},
        {.name = "port 22, a [host]:22 line, which OpenSSH never looks up",
         .lines = {"[127.0.0.2]:22 " + kKeyA}, .port = 22, .expected = KnownHostMatch::notListed},
        {.name = "port 22, only the port-2022 line",
         .lines = {"[127.0.0.2]:2022 " + kKeyA}, .port = 22, .expected = KnownHostMatch::notListed},
        {.name = "port 22, another key on the bare line, the right one for port 2022",
         .lines = {"127.0.0.2 " + kKeyB, "[127.0.0.2]:2022 " + kKeyA}, .port = 22,
         .expected = KnownHostMatch::changed},
        {.name = "port 2022, hashed for it",
         .lines = {kHashedPort2022 + " " + kKeyA}, .port = 2022, .expected = KnownHostMatch::listed},
        {.name = "port 2022, hashed for port 22 only",
         .lines = {kHashedBare + " " + kKeyA}, .port = 2022, .expected = KnownHostMatch::notListed},
        {.name = "port 22, hashed bare",
         .lines = {kHashedBare + " " + kKeyA}, .port = 22, .expected = KnownHostMatch::listed},
    };
    // Declared outside the loop so that it outlives each row's list, which is created from it.
    const std::unique_ptr<LIBSSH2_SESSION, SessionDeleter> session(libssh2_session_init());
    ASSERT_NE(session, nullptr);
    const std::string offered = keyBlob(kKeyA);
    // 68 base64 characters give 68 / 4 * 3 = 51 bytes; a key decoded badly would otherwise show up
    // as misleading verdicts below.
    ASSERT_EQ(offered.size(), 51U);
    for (const LookupCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh list for each row, so no line of an earlier row can answer for a later one.
        const std::unique_ptr<LIBSSH2_KNOWNHOSTS, KnownHostsDeleter> hosts(libssh2_knownhost_init(session.get()));
        ASSERT_NE(hosts, nullptr);
        for (const std::string& line : row.lines) {
            // A line that failed to parse would leave the list short and let a notListed row pass
            // for the wrong reason, so the test stops here.
            ASSERT_EQ(libssh2_knownhost_readline(hosts.get(), line.c_str(), line.size(), LIBSSH2_KNOWNHOST_FILE_OPENSSH),
                      0);
        }
        // The host goes in bare with the port beside it, and the key as raw bytes with their
        // length, since the blob may contain zero bytes.
        EXPECT_EQ(matchKnownHost(hosts.get(), "127.0.0.2", row.port, offered.data(), offered.size(),
                                 LIBSSH2_HOSTKEY_TYPE_ED25519),
                  row.expected);
    }
}

}  // namespace
}  // namespace vantrel
