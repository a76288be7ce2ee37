#include "core/CmdOption.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace vantrel {
namespace {

TEST(CmdOption, DefaultsAreTheDocumentedOnes) {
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

TEST(CmdOption, CopyAssignmentKeepsEveryField) {
    CCmdOption source;
    source.relayHost = "relay";
    source.hostGiven = true;
    source.host = "10.0.0.1";
    source.hosts = {"a", "b"};
    source.ports = {"623", "664"};
    source.password = "secret";
    source.targets = {"processor[1]"};
    source.timeout = 42;
    source.certOids = {"1.2.3"};
    source.heartbeat = true;
    source.jsonMode = true;
    source.batchEntries = {"{}"};

    CCmdOption copy;
    copy = source;
    EXPECT_EQ(copy.relayHost, "relay");
    EXPECT_TRUE(copy.hostGiven);
    EXPECT_EQ(copy.host, "10.0.0.1");
    EXPECT_EQ(copy.hosts, source.hosts);
    EXPECT_EQ(copy.ports, source.ports);
    EXPECT_EQ(copy.password, "secret");
    EXPECT_EQ(copy.targets, source.targets);
    EXPECT_EQ(copy.timeout, 42);
    EXPECT_EQ(copy.certOids, source.certOids);
    EXPECT_TRUE(copy.heartbeat);
    EXPECT_TRUE(copy.jsonMode);
    EXPECT_EQ(copy.batchEntries, source.batchEntries);

    CCmdOption constructed(source);
    EXPECT_EQ(constructed.password, "secret");
    EXPECT_EQ(constructed.hosts, source.hosts);

    copy = copy;  // self-assignment keeps the values
    EXPECT_EQ(copy.password, "secret");
}

TEST(CmdOption, AssigningAShorterPasswordLeavesNoByteOfTheOldOne) {
    CCmdOption target;
    target.password = "a-rather-long-old-password-on-the-heap";
    const char* storage = target.password.data();
    const std::size_t oldLength = target.password.size();

    CCmdOption source;
    source.password = "short";
    target = source;

    ASSERT_EQ(target.password.data(), storage) << "the storage is reused";
    EXPECT_EQ(target.password, "short");
    for (std::size_t i = target.password.size(); i < oldLength; ++i) EXPECT_EQ(storage[i], 0) << i;
}

TEST(CmdOption, DestructionWipesThePassword) {
    alignas(CCmdOption) unsigned char raw[sizeof(CCmdOption)];
    auto* record = new (raw) CCmdOption;
    record->password = "pw12345";  // short enough to live inside the record
    record->~CCmdOption();
    const char needle[] = "pw12345";
    EXPECT_EQ(std::search(raw, raw + sizeof raw, needle, needle + 7), raw + sizeof raw);
}

TEST(SecureText, ClearEraseAndAssign) {
    std::string text = "secret";
    secureErase(text);
    EXPECT_TRUE(text.empty());

    std::string target = "old";
    secureAssign(target, "new");
    EXPECT_EQ(target, "new");
    secureAssign(target, target);
    EXPECT_EQ(target, "new");

    secureClear(target);
    EXPECT_TRUE(target.empty());
}

TEST(CmdOption, FromJsonReadsTheKeys) {
    struct Row {
        const char* name;
        const char* json;
        std::string port;
        bool portGiven;
        std::vector<std::string> ports;
    };
    const Row rows[] = {
        {.name = "empty port", .json = R"({"p":""})", .port = "664", .portGiven = false, .ports = {}},
        {.name = "port text", .json = R"({"p":"623"})", .port = "623", .portGiven = true, .ports = {}},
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
    record.relayCertFile = "/default/consolecert.pem";
    ASSERT_TRUE(loadOptionsFromJson(&record, R"({"h":"host1","u":"admin","P":"pw","S":"http","T":0,
        "IsVerbose":1,"C":true,"Commands":["enumerate","processor"],"H":["a","b"]})"));
    EXPECT_EQ(record.host, "host1");
    EXPECT_EQ(record.user, "admin");
    EXPECT_EQ(record.password, "pw");
    EXPECT_EQ(record.scheme, "http");
    EXPECT_TRUE(record.schemeGiven);
    EXPECT_EQ(record.timeout, 0) << "no range check on the JSON path";
    EXPECT_TRUE(record.verbose);
    EXPECT_TRUE(record.skipCertificateCheck);
    EXPECT_EQ(record.commands, (std::vector<std::string>{"enumerate", "processor"}));
    EXPECT_EQ(record.hosts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(record.relayCertFile, "/default/consolecert.pem") << "an absent rc keeps the default";
    EXPECT_FALSE(record.hostGiven) << "the Given flags are the input reader's";

    CCmdOption https;
    loadOptionsFromJson(&https, R"({"S":"https"})");
    EXPECT_FALSE(https.schemeGiven);
}

TEST(CmdOption, FromJsonFailures) {
    CCmdOption record;
    try {
        loadOptionsFromJson(&record, R"({"Commands":"enumerate"})");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot convert 'Commands' to Array!");
    }
    EXPECT_THROW(loadOptionsFromJson(&record, "{not json"), std::runtime_error);
    EXPECT_THROW(loadOptionsFromJson(&record, R"({"T":"ten"})"), std::exception);
    EXPECT_FALSE(loadOptionsFromJson(nullptr, "{}"));
}

}  // namespace
}  // namespace vantrel
