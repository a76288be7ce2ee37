/*
 * Tests the steps that come before a connection is opened. Class key files are loaded into a
 * shared table that classKeyNames() reads; its entries outlast a test, so each test uses class
 * names of its own. buildConnectArgs() turns a target and the settings into a record of C strings
 * inside a holder, which keeps the secrets in its own arrays and wipes them at its end.
 */
#include "wsman/ClassKeys.h"
#include "wsman/ClassKeysFile.h"
#include "wsman/ConnectionArgs.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

namespace pelk {
namespace {

using Keys = std::vector<std::string>;

TEST(ClassKeysFile, LinesBecomeTableEntries) {
    // One line for each rule. Spaces around names and the carriage return are dropped, but a tab
    // is kept. A line without a colon adds nothing, so its class looks like an unknown one, while
    // a colon with nothing after it gives one empty name. A second colon ends the key list, the
    // first entry for a class wins over a later one, and the last line counts even without a
    // newline.
    std::istringstream file(
        " Test_Fan : DeviceID , CreationClassName,SystemName \r\n"
        "\n"
        "Test_NoColon\n"
        "Test_Empty:\n"
        "Test_Two:A,B:ignored\n"
        "Test_Fan:Other\n"
        "Test_Tab:\tX");
    loadClassKeysFile(file);
    EXPECT_EQ(classKeyNames("Test_Fan"), (Keys{"DeviceID", "CreationClassName", "SystemName"}));
    EXPECT_EQ(classKeyNames("Test_NoColon"), Keys{});
    EXPECT_EQ(classKeyNames("Test_Empty"), Keys{""});
    EXPECT_EQ(classKeyNames("Test_Two"), (Keys{"A", "B"}));
    EXPECT_EQ(classKeyNames("Test_Tab"), Keys{"\tX"}) << "tabs stay";
}

TEST(ClassKeysFile, EnvironmentFileAndNamedFile) {
    std::string path = testing::TempDir() + "/class-keys.txt";
    std::ofstream(path) << "Test_FromEnv:Key\n";
    setenv("CIM_CLASS_KEYS_FILE", path.c_str(), 1);
    EXPECT_EQ(loadCIMClassKeys(""), 0);
    EXPECT_EQ(classKeyNames("Test_FromEnv"), Keys{"Key"});

    // The name leads to a file that exists: with a temporary folder of /tmp/ it resolves to
    // /tmp/dotted.txt. The empty result below therefore comes from refusing the name and not from
    // a missing file.
    std::string dotted = testing::TempDir() + "/../" + testing::TempDir() + "/dotted.txt";
    std::ofstream(testing::TempDir() + "/dotted.txt") << "Test_Dotted:Key\n";
    setenv("CIM_CLASS_KEYS_FILE", dotted.c_str(), 1);
    loadCIMClassKeys("");
    EXPECT_EQ(classKeyNames("Test_Dotted"), Keys{}) << "a name with .. is ignored";
    unsetenv("CIM_CLASS_KEYS_FILE");

    try {
        loadCIMClassKeys("/no/such/keys.txt");
        FAIL() << "no exception";
    } catch (const EPELKError& e) {
        EXPECT_EQ(e.code(), 24);
        EXPECT_STREQ(e.what(), "File not found : Unable to open CIM Class Key file : /no/such/keys.txt");
    }
}

ConnectionSettings settings() {
    ConnectionSettings p;
    p.user = "admin";
    p.password = platform::Secret("secret");
    p.scheme = "http";
    p.proxy = "socks5h://127.0.0.1:1080";
    p.certOids = {"1.2.3", "4.5.6"};
    return p;
}

TEST(ConnectArgs, CarryTheOptionsAndTheTarget) {
    const ConnectionSettings options = settings();
    DiscoveredTarget target("dash-1", "623");
    ConnectionArgsHolder holder;
    buildConnectArgs(holder, target, options);
    const ConnectionArgs& args = holder.args;
    EXPECT_STREQ(args.host, "dash-1");
    EXPECT_STREQ(args.port, "623");
    EXPECT_STREQ(args.scheme, "http");
    EXPECT_STREQ(args.user, "admin");
    EXPECT_STREQ(args.password, "secret");
    EXPECT_STREQ(args.authMethod, "digest");
    EXPECT_EQ(args.serverCertFile, nullptr) << "empty files are absent";
    EXPECT_STREQ(args.proxy, "socks5h://127.0.0.1:1080");
    EXPECT_EQ(args.proxyUser, nullptr);
    EXPECT_STREQ(args.proxyPassword, "");
    ASSERT_EQ(args.oidCount, 2u);
    EXPECT_STREQ(args.oids[1], "4.5.6");
    // The list carries both a count and a null after its last entry, so it can be walked either
    // way.
    EXPECT_EQ(args.oids[2], nullptr);
}

TEST(ConnectArgs, PasswordLimitIsSixtyFourBytesWithItsEnd) {
    // 63 characters and the closing zero fill 64 bytes; 64 characters would need 65.
    for (std::size_t length : {63u, 64u}) {
        SCOPED_TRACE(length);
        ConnectionSettings p = settings();
        p.password = platform::Secret(std::string(length, 'p'));
        ConnectionArgsHolder holder;
        if (length == 63) {
            buildConnectArgs(holder, DiscoveredTarget("h"), p);
            EXPECT_EQ(std::strlen(holder.args.password), 63u);
        } else {
            try {
                buildConnectArgs(holder, DiscoveredTarget("h"), p);
                FAIL() << "no exception";
            } catch (const ENotEnoughMemory& e) {
                EXPECT_STREQ(e.what(), "Password is too long, supports 64 characters");
            }
        }
    }
}

// The connect reads the secrets as C texts: they end at their first zero byte,
// and the limit counts what the connect would read.
TEST(ConnectArgs, SecretsEndAtTheirFirstZeroByte) {
    ConnectionSettings p = settings();
    // The secret is 74 bytes long, past the limit, but only the 3 before the zero byte count.
    p.password = platform::Secret(std::string("abc") + '\0' + std::string(70, 'x'));
    p.proxyPassword = platform::Secret(std::string_view());
    ConnectionArgsHolder holder;
    buildConnectArgs(holder, DiscoveredTarget("h"), p);
    EXPECT_STREQ(holder.args.password, "abc");
    EXPECT_STREQ(holder.args.proxyPassword, "") << "an empty secret is one zero byte";
}

TEST(ConnectArgs, HolderWipesItsSecretArraysWhenItGoes) {
    // The raw storage outlives the object built in it, so its bytes can still be searched after
    // the destructor is called by hand.
    alignas(ConnectionArgsHolder) unsigned char raw[sizeof(ConnectionArgsHolder)];
    auto* holder = new (raw) ConnectionArgsHolder;
    ConnectionSettings p = settings();
    p.password = platform::Secret("pw-in-the-array");
    p.proxyPassword = platform::Secret("proxy-pw-in-the-array");
    buildConnectArgs(*holder, DiscoveredTarget("h"), p);
    holder->~ConnectionArgsHolder();
    // The first text is also the end of the second, so searching for it covers both secrets;
    // std::search returns the end when nothing matches.
    for (const std::string needle : {"pw-in-the-array", "proxy-pw-in-the-array"}) {
        EXPECT_EQ(std::search(raw, raw + sizeof raw, needle.begin(), needle.end()), raw + sizeof raw) << needle;
    }
}

TEST(DiscoveredTargetRecord, DefaultsAndCopies) {
    DiscoveredTarget alone("node-1");
    EXPECT_EQ(alone.port.str(), "664");
    EXPECT_EQ(alone.getProtocolVersion(), "");
    auto identified = std::make_unique<DiscoveredTarget>("node-2", "16992");
    identified->dashVersion = CCIMString("1.2.0");
    identified->securityProfiles = {"https"};
    DiscoveredTarget copy(*identified);
    identified.reset();
    EXPECT_EQ(copy.port.str(), "16992");
    EXPECT_EQ(copy.getDASHVersion(), "1.2.0");
    EXPECT_EQ(copy.securityProfiles, Keys{"https"});
}

}  // namespace
}  // namespace pelk
