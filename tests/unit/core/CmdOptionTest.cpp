/*
 * Tests the option record: its defaults, copying, password wiping and loading from JSON. A table
 * of setters drives the copy test, and a compile-time count of the members of CmdOptionValues
 * stops the build when a new setting has no row. The password is held apart from those settings in
 * a platform::Secret, so tests of its own follow it through copying, reassignment and destruction,
 * down to the bytes left in memory. The JSON tests pair input text with the members it should set,
 * or with the exception it should raise.
 */
#include "core/CmdOption.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

namespace vantrel {
namespace {

TEST(CmdOption, DefaultsAreTheDocumentedOnes) {
    // Other tests lean on these values: a port list leaves port at 664, which shows an untouched
    // member just as long as 664 is the default.
    CCmdOption record;
    EXPECT_EQ(record.port, "664");
    EXPECT_EQ(record.scheme, "https");
    EXPECT_EQ(record.authType, "digest");
    EXPECT_EQ(record.timeout, 10);
    EXPECT_EQ(record.relayPort, "443");
    EXPECT_EQ(record.httpListenPort, "-1");
    EXPECT_EQ(record.httpsListenPort, "-1");
    // The test binary has no "certs" folder beside it.
    EXPECT_EQ(record.relayCertFile, "");
    EXPECT_EQ(record.relayCaFile, "");
}

// The number of members of an aggregate: the most initializers it takes.
struct AnyMember {
    // Converts to whatever type the initializer at its place needs. It has no body because it is
    // named only inside a requires expression, which is never evaluated.
    template <class T>
    operator T&() const&&;
};
// Given holds the initializers accepted so far. The function tries one more and calls itself while
// that compiles, so a struct of two ints accepts one, then two, refuses three and yields 2. A
// nested struct or a base class counts as one. T has to be an aggregate, or the number would
// describe its constructors instead.
template <class T, class... Given>
constexpr std::size_t memberCount() {
    if constexpr (requires { T{Given{}..., AnyMember{}}; }) {
        return memberCount<T, Given..., AnyMember>();
    } else {
        return sizeof...(Given);
    }
}

// One setting given a value other than its default.
using Setter = void (*)(CmdOptionValues&);
// Give a member its own row, since the length check below counts rows and cannot tell which member
// a row sets. The value has to differ from the default, such as timeout 42 against 10, or the copy
// test stops at that row.
const Setter kEverySetting[] = {
    [](CmdOptionValues& v) { v.relayHost = "relay"; },
    [](CmdOptionValues& v) { v.relayPort = "8443"; },
    [](CmdOptionValues& v) { v.relayLocalPort = "1080"; },
    [](CmdOptionValues& v) { v.clientCertFile = "client.pem"; },
    [](CmdOptionValues& v) { v.clientKeyFile = "client.key"; },
    [](CmdOptionValues& v) { v.caCertFile = "ca.pem"; },
    [](CmdOptionValues& v) { v.relayCertFile = "relay.pem"; },
    [](CmdOptionValues& v) { v.relayKeyFile = "relay.key"; },
    [](CmdOptionValues& v) { v.relayCaFile = "relayca.pem"; },
    [](CmdOptionValues& v) { v.agentMode = true; },
    [](CmdOptionValues& v) { v.hostGiven = true; },
    [](CmdOptionValues& v) { v.host = "10.0.0.1"; },
    [](CmdOptionValues& v) { v.multipleHosts = true; },
    [](CmdOptionValues& v) { v.hosts = {"a", "b"}; },
    [](CmdOptionValues& v) { v.portGiven = true; },
    [](CmdOptionValues& v) { v.port = "623"; },
    [](CmdOptionValues& v) { v.multiplePorts = true; },
    [](CmdOptionValues& v) { v.ports = {"623", "664"}; },
    [](CmdOptionValues& v) { v.listenPortsGiven = true; },
    [](CmdOptionValues& v) { v.httpListenPort = "8080"; },
    [](CmdOptionValues& v) { v.httpsListenPort = "8443"; },
    [](CmdOptionValues& v) { v.proxy = "socks5h://127.0.0.1:1080"; },
    [](CmdOptionValues& v) { v.userGiven = true; },
    [](CmdOptionValues& v) { v.user = "admin"; },
    [](CmdOptionValues& v) { v.passwordGiven = true; },
    [](CmdOptionValues& v) { v.authGiven = true; },
    [](CmdOptionValues& v) { v.authType = "gss"; },
    [](CmdOptionValues& v) { v.schemeGiven = true; },
    [](CmdOptionValues& v) { v.scheme = "http"; },
    [](CmdOptionValues& v) { v.multipleSchemes = true; },
    [](CmdOptionValues& v) { v.schemes = {"http", "https"}; },
    [](CmdOptionValues& v) { v.targetGiven = true; },
    [](CmdOptionValues& v) { v.targets = {"processor[1]"}; },
    [](CmdOptionValues& v) { v.targetPath = "processor[1]"; },
    [](CmdOptionValues& v) { v.startIpGiven = true; },
    [](CmdOptionValues& v) { v.startIp = "10.0.0.1"; },
    [](CmdOptionValues& v) { v.endIpGiven = true; },
    [](CmdOptionValues& v) { v.endIp = "10.0.0.9"; },
    [](CmdOptionValues& v) { v.timeoutGiven = true; },
    [](CmdOptionValues& v) { v.timeout = 42; },
    [](CmdOptionValues& v) { v.verbose = true; },
    [](CmdOptionValues& v) { v.certificateGiven = true; },
    [](CmdOptionValues& v) { v.certificateFile = "server.pem"; },
    [](CmdOptionValues& v) { v.skipCertificateCheck = true; },
    [](CmdOptionValues& v) { v.commands = {"enumerate", "processor"}; },
    [](CmdOptionValues& v) { v.resultFile = "out.json"; },
    [](CmdOptionValues& v) { v.jsonMode = true; },
    [](CmdOptionValues& v) { v.batchMode = true; },
    [](CmdOptionValues& v) { v.concurrency = 4; },
    [](CmdOptionValues& v) { v.batchEntries = {Json::Value(Json::objectValue)}; },
    [](CmdOptionValues& v) { v.passwordEncrypted = true; },
    [](CmdOptionValues& v) { v.certStoreAuth = true; },
    [](CmdOptionValues& v) { v.certSerial = "01AB"; },
    [](CmdOptionValues& v) { v.certOids = {"1.2.3"}; },
    [](CmdOptionValues& v) { v.heartbeat = true; },
};
// A new setting needs its row above, so that the test below sees it copied.
static_assert(std::size(kEverySetting) == memberCount<CmdOptionValues>());
// A member outside the settings record is not copied by it: only the password may be.
static_assert(sizeof(CCmdOption) == sizeof(IJsonSerializable) + sizeof(CmdOptionValues) + sizeof(platform::Secret));

// Narrows the record to its settings part, so that == leaves the password out. The reference is
// valid as long as the record it came from.
const CmdOptionValues& settingsOf(const CCmdOption& record) { return record; }

TEST(CmdOption, CopiesKeepEverySetting) {
    for (std::size_t row = 0; row < std::size(kEverySetting); ++row) {
        SCOPED_TRACE(row);
        CCmdOption source;
        kEverySetting[row](source);
        // Without this check a row that sets the default would prove nothing: a copy that lost the
        // member would still compare equal.
        ASSERT_FALSE(settingsOf(source) == settingsOf(CCmdOption())) << "the row changes nothing";

        // Declared first and assigned on the next line so that the assignment operator runs;
        // writing both in one statement would call the copy constructor, which is tested
        // separately below.
        CCmdOption assigned;
        assigned = source;
        EXPECT_TRUE(settingsOf(assigned) == settingsOf(source));
        const CCmdOption constructed(source);
        EXPECT_TRUE(settingsOf(constructed) == settingsOf(source));
    }
}

TEST(CmdOption, CopiesCarryThePassword) {
    CCmdOption source;
    source.password = platform::Secret("secret");
    CCmdOption copy;
    copy = source;
    EXPECT_EQ(copy.password.reveal(), "secret");
    EXPECT_EQ(source.password.reveal(), "secret") << "the source keeps its own";

    CCmdOption constructed(source);
    EXPECT_EQ(constructed.password.reveal(), "secret");

    // An assignment that cleared the target before reading the source would lose the password
    // here.
    copy = copy;  // self-assignment keeps the values
    EXPECT_EQ(copy.password.reveal(), "secret");
}

TEST(CmdOption, AssigningAShorterPasswordLeavesNoByteOfTheOldOne) {
    CCmdOption target;
    target.password = platform::Secret("a-rather-long-old-password-on-the-heap");
    // Address and length are taken before the assignment, because afterwards the record reports
    // just the new, shorter password.
    const char* storage = target.password.reveal().data();
    const std::size_t oldLength = target.password.size();

    CCmdOption source;
    source.password = platform::Secret("short");
    target = source;

    // Has to stop the test on failure: if the password had moved to other storage, the loop below
    // would read through a stale pointer.
    ASSERT_EQ(target.password.reveal().data(), storage) << "the storage is reused";
    EXPECT_EQ(target.password.reveal(), "short");
    // With 5 characters in the new password and 38 in the old one, positions 5 to 37 must be zero.
    for (std::size_t i = target.password.size(); i < oldLength; ++i) EXPECT_EQ(storage[i], 0) << i;
}

TEST(CmdOption, DestructionWipesThePassword) {
    // The record is built in a plain buffer so that its bytes can still be examined once its
    // destructor has run. The alignas gives the buffer the alignment that placement new requires.
    alignas(CCmdOption) unsigned char raw[sizeof(CCmdOption)];
    auto* record = new (raw) CCmdOption;
    record->password = platform::Secret("pw12345");  // short enough to live inside the record
    record->~CCmdOption();
    const char needle[] = "pw12345";
    // Searches for the 7 characters without the closing zero of the literal. A result equal to the
    // end of the buffer means they were not found.
    EXPECT_EQ(std::search(raw, raw + sizeof raw, needle, needle + 7), raw + sizeof raw);
}

TEST(CmdOption, FromJsonReadsTheKeys) {
    struct Row {
        const char* name;
        const char* json;
        std::string port;
        bool portGiven;
        std::vector<std::string> ports;
    };
    // A single non-empty text sets port and its flag and also becomes a list of one. A list, like
    // the empty text, fills ports but leaves port at its default and the flag off.
    const Row rows[] = {
        {.name = "empty port: kept for the check to refuse", .json = R"({"p":""})", .port = "664", .portGiven = false,
         .ports = {""}},
        {.name = "port text: the one port of the list", .json = R"({"p":"623"})", .port = "623", .portGiven = true,
         .ports = {"623"}},
        {.name = "port list", .json = R"({"p":["623","664"]})", .port = "664", .portGiven = false,
         .ports = {"623", "664"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CCmdOption record;
        ASSERT_TRUE(loadOptionsFromJson(&record, row.json));
        EXPECT_EQ(record.port, row.port);
        EXPECT_EQ(record.portGiven, row.portGiven);
        EXPECT_EQ(record.ports, row.ports);
    }

    CCmdOption record;
    // Set by hand because the default is empty in this test binary, and an empty value could not
    // show that loading left the member alone.
    record.relayCertFile = "/default/consolecert.pem";
    ASSERT_TRUE(loadOptionsFromJson(&record, R"({"h":"host1","u":"admin","P":"pw","S":"http","T":0,
        "IsVerbose":1,"C":true,"Commands":["enumerate","processor"],"H":["a","b"]})"));
    EXPECT_EQ(record.host, "host1");
    EXPECT_EQ(record.user, "admin");
    EXPECT_EQ(record.password.reveal(), "pw");
    EXPECT_EQ(record.scheme, "http");
    EXPECT_TRUE(record.schemeGiven);
    EXPECT_EQ(record.timeout, 0) << "no range check on the JSON path";
    EXPECT_TRUE(record.verbose);
    EXPECT_TRUE(record.skipCertificateCheck);
    EXPECT_EQ(record.commands, (std::vector<std::string>{"enumerate", "processor"}));
    EXPECT_EQ(record.hosts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(record.relayCertFile, "/default/consolecert.pem") << "an absent rc keeps the default";
    EXPECT_FALSE(record.hostGiven) << "the Given flags are the input reader's";

    // Naming https, the default scheme, leaves the flag off, whereas http above turned it on.
    CCmdOption https;
    loadOptionsFromJson(&https, R"({"S":"https"})");
    EXPECT_FALSE(https.schemeGiven);
}

TEST(CmdOption, FromJsonFailures) {
    CCmdOption record;
    // Caught by hand rather than with EXPECT_THROW because the message is compared too; FAIL
    // reports a call that returns normally.
    try {
        loadOptionsFromJson(&record, R"({"Commands":"enumerate"})");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot convert 'Commands' to Array!");
    }
    EXPECT_THROW(loadOptionsFromJson(&record, "{not json"), std::runtime_error);
    // Accepts any standard exception, unlike the line above, which insists on std::runtime_error.
    EXPECT_THROW(loadOptionsFromJson(&record, R"({"T":"ten"})"), std::exception);
    // A text option given as a number or true/false is refused; a port may be a whole number.
    const std::pair<const char*, const char*> refused[] = {
        {R"({"h":127})", "The value of 'h' must be a text"},
        {R"({"u":true})", "The value of 'u' must be a text"},
        {R"({"S":["http",1]})", "The value of 'S' must be a text"},
        {R"({"rp":"1","p":1.5})", "The value of 'p' must be a text or a port number"},
    };
    for (const auto& [json, message] : refused) {
        SCOPED_TRACE(json);
        // A fresh record for each text, so that members filled before a refusal cannot reach the
        // next case. In the last text rp is acceptable and the message names p.
        CCmdOption refusing;
        try {
            loadOptionsFromJson(&refusing, json);
            // Records the failure without leaving the test, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    CCmdOption numbered;
    // Whole numbers become text in p and in Commands, so 3 turns into "3", while h above refuses a
    // number. An empty H list is accepted.
    ASSERT_TRUE(loadOptionsFromJson(&numbered, R"({"p":623,"H":[],"Commands":["fan[0]",3]})"));
    EXPECT_EQ(numbered.port, "623");
    EXPECT_EQ(numbered.commands, (std::vector<std::string>{"fan[0]", "3"}));
    // A null record is answered with false, not with an exception.
    EXPECT_FALSE(loadOptionsFromJson(nullptr, "{}"));
}

}  // namespace
}  // namespace vantrel
