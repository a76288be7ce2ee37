#include "core/JsonInput.h"

#include "core/CommandContext.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <sstream>

namespace vantrel {
namespace {

using Words = std::vector<std::string>;

struct Read {
    int result;
    CCmdOption record;
    Words words;
    std::string out;
};

Read read(const std::string& text) {
    Read r;
    r.record.jsonMode = true;
    ParsingOptionsScope reporting(r.record);
    testing::internal::CaptureStdout();
    r.result = readJsonInput(text, r.record, r.words);
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

Json::Value parsed(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    Json::CharReaderBuilder builder;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << text;
    return value;
}

std::string errorMessage(const std::string& out) {
    Json::Value value;
    std::istringstream in(out);
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &value, &errors)) return "unparsable: " + out;
    return value["ErrorMessage"].asString();
}

TEST(JsonInput, SingleObject) {
    Read r = read(R"({"h":"10.0.0.5","u":"admin","P":"pw","Commands":["enumerate","processor"],
                    "t":"computersystem/processor","S":["http","https"]})");
    ASSERT_EQ(r.result, 0) << r.out;
    EXPECT_EQ(r.record.host, "10.0.0.5");
    EXPECT_TRUE(r.record.hostGiven);
    EXPECT_TRUE(r.record.userGiven);
    EXPECT_TRUE(r.record.passwordGiven);
    EXPECT_EQ(r.words, (Words{"enumerate", "processor"}));
    EXPECT_EQ(r.record.targets, (Words{"computersystem", "processor"}));
    EXPECT_TRUE(r.record.targetGiven);
    EXPECT_TRUE(r.record.multipleSchemes);

    Read one = read(R"({"H":["a"]})");
    EXPECT_EQ(one.record.host, "a");
    EXPECT_TRUE(one.record.hostGiven);
    Read two = read(R"({"h":"x","H":["a","b"]})");
    EXPECT_EQ(two.record.host, "x");
    EXPECT_TRUE(two.record.multipleHosts);
}

TEST(JsonInput, PortAndSchemeLists) {
    struct Row {
        const char* json;
        int result;
        std::string port;
        std::string error;
    };
    const Row rows[] = {
        {R"({"p":["623"]})", 0, "623", ""},
        {R"({"p":["0"]})", -1, "664", "Invalid port number"},
        {R"({"p":["00"]})", -1, "664", "Invalid port number"},
        {R"({"p":["664abc"]})", -1, "664", "Invalid port number"},
        {R"({"p":["+623"]})", -1, "664", "Invalid port number"},
        {R"({"p":[" 623"]})", -1, "664", "Invalid port number"},
        {R"({"p":["000623"]})", -1, "664", "Invalid port number"},
        {R"({"p":["+0"]})", -1, "664", "Invalid port number"},
        {R"({"p":["70000"]})", -1, "664", "Invalid port number"},
        {R"({"p":["x"]})", -1, "664", "Invalid port number"},
        {R"({"p":""})", -1, "664", "Invalid port number"},
        {R"({"S":["http","ftp"]})", -1, "664", "Invalid schemes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        Read r = read(row.json);
        EXPECT_EQ(r.result, row.result);
        EXPECT_EQ(r.record.port, row.port);
        if (!row.error.empty()) {
            EXPECT_EQ(errorMessage(r.out), row.error);
        }
    }
}

// "p" and "S" given once, as a text (or, for "p", a number), are the one
// port and scheme of the list, as -p and -S on the command line are: the
// lists are what discover probes.
TEST(JsonInput, OnePortOrSchemeIsTheList) {
    struct Row {
        const char* json;
        int result;
        Words ports;
        Words schemes;
    };
    const Row rows[] = {
        {R"({"p":"623"})", 0, {"623"}, {}},
        {R"({"p":623})", 0, {"623"}, {}},
        {R"({"p":"664","S":"http"})", 0, {"664"}, {"http"}},
        {R"({"S":"https"})", 0, {}, {"https"}},
        {R"({"p":"","S":""})", -1, {""}, {}},
        {R"({"p":null})", 0, {}, {}},
        {R"({})", 0, {}, {}},
        {R"({"p":"70000"})", -1, {"70000"}, {}},
        {R"({"p":-1})", -1, {"-1"}, {}},
        {R"({"S":"ftp"})", -1, {}, {"ftp"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        Read r = read(row.json);
        EXPECT_EQ(r.result, row.result) << r.out;
        EXPECT_EQ(r.record.ports, row.ports);
        EXPECT_EQ(r.record.schemes, row.schemes);
    }
}

TEST(JsonInput, RefusedInput) {
    struct Row {
        const char* json;
        std::string error;
    };
    const Row rows[] = {
        {"{not json", "Error: Invalid JSON input"},
        {R"({"Commands":"enumerate"})",
         "Error: Invalid input passed to Vantrel\r\nException Message:\r\nCannot convert 'Commands' to Array!"},
        {R"({"cert":"/no/such/cert.pem"})",
         "Error: Client certificate file not found or unreadable: /no/such/cert.pem. Verify the path and that the "
         "invoking account (e.g. the Quorel service account) can access the file."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        Read r = read(row.json);
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(errorMessage(r.out), row.error);
    }
    Read wrongType = read(R"({"T":"ten"})");
    EXPECT_EQ(wrongType.result, -1);
    EXPECT_NE(errorMessage(wrongType.out).find("Error: Invalid input passed to Vantrel"), std::string::npos);

    Read certStore = read(R"({"a":"cert","cert":"/no/such/cert.pem","C":true})");
    EXPECT_EQ(certStore.result, 0) << "certificate-store login takes no certificate file";
    EXPECT_TRUE(certStore.record.certStoreAuth);
    EXPECT_FALSE(certStore.record.skipCertificateCheck);
}

TEST(JsonInput, BatchEntriesTakeTheSharedDefaults) {
    Read r = read(R"({"concurrency":1,"Commands":["version"],"t":"processor",
        "batch":[{"h":"a"},{"h":"b","Commands":["checkconnection"],"C":true}]})");
    ASSERT_EQ(r.result, 0);
    EXPECT_TRUE(r.record.batchMode);
    EXPECT_EQ(r.record.concurrency, 1);
    EXPECT_EQ(r.words, (Words{"version"}));
    ASSERT_EQ(r.record.batchEntries.size(), 2u);
    EXPECT_EQ(r.record.batchEntries[0], parsed(R"({"C":0,"Commands":["version"],"h":"a","t":"processor"})"));
    EXPECT_EQ(r.record.batchEntries[1],
              parsed(R"({"C":true,"Commands":["checkconnection"],"h":"b","t":"processor"})"));

    CCmdOption record;
    Words words;
    EXPECT_THROW(readJsonInput(R"({"batch":[5]})", record, words), std::exception) << "an entry that is not an object";
}

// A batch entry is read into the very record the same object gives alone:
// its texts byte for byte, also where they are no valid UTF-8 (a writer
// between the two would read a stray byte as a sequence and eat what follows).
TEST(JsonInput, BatchEntryRunsWithTheBytesItHasAlone) {
    struct Row {
        const char* name;
        std::string text;  // as it stands between the quotes of the input
    };
    const Row rows[] = {
        {"plain", "A-end"},
        {"valid UTF-8", "\xc3\x84 \xe2\x82\xac \xf0\x9f\x98\x80-end"},
        {"escapes", "\\u00c4\\u0000\\\"-end"},
        {"stray lead byte", "A\xc3" "D-end"},
        {"stray continuation byte", "A\x84-end"},
        {"cut four-byte sequence", "A\xf0\x9f\x98-end"},
        {"overlong slash", "A\xc0\xaf-end"},
        {"surrogate", "A\xed\xa0\x80-end"},
        {"bytes F5 to FF", "A\xf5\xff-end"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string entry = R"({"h":"h-)" + row.text + R"(","P":"p-)" + row.text +
                                  R"(","t":"opaquemanagementdata[0]","Commands":["write","0",")" + row.text +
                                  R"(","truncate"]})";
        Read alone = read(entry);
        ASSERT_EQ(alone.result, 0) << alone.out;
        Read batch = read(R"({"batch":[)" + entry + "]}");
        ASSERT_EQ(batch.result, 0) << batch.out;
        ASSERT_EQ(batch.record.batchEntries.size(), 1u);

        CCmdOption record;
        record.jsonMode = true;
        Words words;
        ParsingOptionsScope reporting(record);
        ASSERT_EQ(readJsonValue(batch.record.batchEntries[0], record, words), 0);
        EXPECT_EQ(words, alone.words);
        EXPECT_TRUE(static_cast<const CmdOptionValues&>(record) == alone.record);
        EXPECT_EQ(record.password.reveal(), alone.record.password.reveal());
        EXPECT_EQ(record.host, "h-" + alone.words.at(2));
    }
}

}  // namespace
}  // namespace vantrel
