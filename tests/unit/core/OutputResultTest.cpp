// Outcomes and JSON documents: where they go, their exact text and their log records.
#include "core/OutputResult.h"

#include "core/CommandContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace vantrel {
namespace {

// A file that cannot be opened yields an empty string, just as an empty file does, so a test that
// expects "" here cannot tell the two apart.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Captures both standard streams and the log, and gives each test a context.
class OutputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep test processes that run side by side, and
        // tests within one process, out of each other's files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("vantrel-output-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        // The variable set next must name this path before a test reports anything, because
        // logMessages() reads the records back from it.
        logFile_ = folder_ / "log.txt";
        ::setenv("VANTREL_DEBUG_OUTPUT", logFile_.c_str(), 1);
        // rdbuf() with an argument swaps the buffer and returns the previous one, which TearDown()
        // needs.
        oldOut_ = std::cout.rdbuf(out_.rdbuf());
        oldErr_ = std::cerr.rdbuf(err_.rdbuf());
    }

    // The stream buffers go back first: out_ and err_ are destroyed with the fixture, and
    // std::cout and std::cerr would otherwise keep pointing into them.
    void TearDown() override {
        std::cout.rdbuf(oldOut_);
        std::cerr.rdbuf(oldErr_);
        ::unsetenv("VANTREL_DEBUG_OUTPUT");
        // The context is one object for the whole process, so options left in it would reach the
        // next test.
        CommandContext::instance().reset();
        std::filesystem::remove_all(folder_);
    }

    // A test may call this repeatedly; each call stands for the start of another command with its
    // own options.
    void initialize(const CCmdOption& options) {
        CommandContext::instance().initialize(options, {});
    }

    // The log records' message parts, one per line.
    std::vector<std::string> logMessages() const {
        std::vector<std::string> messages;
        std::istringstream lines(readFile(logFile_));
        for (std::string line; std::getline(lines, line);) {
            // The first opening marker and the last closing marker are used, so a message that
            // itself contains " $$<" is kept whole. In "x M ] INFO:  M $$<y", start is 1 and end
            // is 14, so 8 characters from position 6 are taken: "INFO:  M".
            const auto start = line.find(" M ] ");
            const auto end = line.rfind(" $$<");
            // Lines without both markers are skipped, so a message that spanned several lines
            // would not be returned.
            if (start != std::string::npos && end != std::string::npos) {
                messages.push_back(line.substr(start + 5, end - start - 5));
            }
        }
        return messages;
    }

    std::filesystem::path folder_;
    std::filesystem::path logFile_;
    std::ostringstream out_;
    std::ostringstream err_;
    // The saved buffers still belong to the standard streams; the fixture only holds the pointers
    // until it puts them back.
    std::streambuf* oldOut_ = nullptr;
    std::streambuf* oldErr_ = nullptr;
};

using Messages = std::vector<std::string>;

// Code 0 sends the message to standard output and logs it as INFO; the other codes send it to
// standard error and log it as ERROR. The detail is printed to standard error only with the
// verbose flag, yet a failure logs it either way, while a success does not log it even when
// printed. An empty detail adds no line and no record.
TEST_F(OutputFixture, TextOutcomes) {
    struct Case {
        const char* name;
        std::int32_t code;
        std::string message;
        std::string verbose;
        bool verboseFlag;
        std::string out;
        std::string err;
        Messages log;
    };
    const Case cases[] = {
        {"success", 0, "M", "", false, "M\n", "", {"INFO:  M"}},
        {"failure quiet", -1, "Failed.", "detail", false, "", "Failed.\n",
         {"ERROR: Failed.", "ERROR: detail"}},
        {"failure verbose", -1, "Failed.", "detail", true, "", "Failed.\nError: detail\n",
         {"ERROR: Failed.", "ERROR: detail"}},
        {"success verbose", 0, "M", "detail", true, "M\n", "Error: detail\n", {"INFO:  M"}},
        {"catalog code", 4114, "Error: Operation failed", "", true, "",
         "Error: Operation failed\n", {"ERROR: Error: Operation failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The captured text builds up over the rows, so each row has to start with empty buffers.
        out_.str("");
        err_.str("");
        // logMessages() reads the whole file, so the records of the row before must be gone. On
        // the first row there may be no file yet, which remove() accepts.
        std::filesystem::remove(logFile_);
        CCmdOption options;
        options.verbose = c.verboseFlag;
        initialize(options);
        reportResult(c.code, c.message, c.verbose);
        EXPECT_EQ(out_.str(), c.out);
        EXPECT_EQ(err_.str(), c.err);
        EXPECT_EQ(logMessages(), c.log);
    }
}

// Agent mode alone gives the same document as JSON mode. Verbose is on to show that the detail
// stays a member of the document and nothing extra reaches standard error.
TEST_F(OutputFixture, JsonOutcomeIsTheStyledDocumentAlone) {
    for (bool agent : {false, true}) {
        SCOPED_TRACE(agent ? "agent" : "json");
        out_.str("");
        CCmdOption options;
        options.jsonMode = !agent;
        options.agentMode = agent;
        options.verbose = true;
        initialize(options);
        reportResult(4114, "Error: Operation failed", "");
        EXPECT_EQ(out_.str(),
                  "{\n\t\"ErrorCode\" : 4114,\n\t\"ErrorMessage\" : \"Error: Operation failed\",\n"
                  "\t\"VerboseMessage\" : \"\"\n}");
        EXPECT_EQ(err_.str(), "");
    }
    out_.str("");
    reportError(-1, "caf\xc3\xa9 a/b \"q\"");
    EXPECT_EQ(out_.str(),
              "{\n\t\"ErrorCode\" : -1,\n\t\"ErrorMessage\" : \"caf\\u00e9 a/b \\\"q\\\"\",\n"
              "\t\"VerboseMessage\" : \"\"\n}");
}

// One document stands alone in the file; a second turns the content into an array with both,
// indented one level deeper, so the file stays a single valid JSON value throughout the run.
TEST_F(OutputFixture, ResultFileKeepsEveryDocumentOfTheRun) {
    CCmdOption options;
    options.jsonMode = true;
    options.resultFile = (folder_ / "result.json").string();
    initialize(options);
    const OutputResult first(1, "first", "");
    writeJson(&first);
    const std::string firstText = "{\n\t\"ErrorCode\" : 1,\n\t\"ErrorMessage\" : \"first\",\n"
                                  "\t\"VerboseMessage\" : \"\"\n}";
    EXPECT_EQ(readFile(options.resultFile), firstText);
    // reportResult() in JSON mode and writeJson() share the same file and the same list of
    // documents.
    reportResult(0, "second", "v");
    const std::string both =
        "[\n\t{\n\t\t\"ErrorCode\" : 1,\n\t\t\"ErrorMessage\" : \"first\",\n\t\t\"VerboseMessage\" : \"\"\n\t},"
        "\n\t{\n\t\t\"ErrorCode\" : 0,\n\t\t\"ErrorMessage\" : \"second\",\n\t\t\"VerboseMessage\" : \"v\"\n\t}\n]";
    EXPECT_EQ(readFile(options.resultFile), both);
    // A null record adds no element, so the array must be unchanged.
    writeJson(nullptr);
    EXPECT_EQ(readFile(options.resultFile), both);

    // The next command starts its file afresh; a null record alone empties it.
    initialize(options);
    writeJson(&first);
    EXPECT_EQ(readFile(options.resultFile), firstText);
    initialize(options);
    writeJson(nullptr);
    EXPECT_EQ(readFile(options.resultFile), "");
    // With a result file that can be written, neither stream receives a copy of the documents.
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "");
}

// Nothing separates the documents, not even a newline, and the null record between them leaves no
// trace. A reader of this output has to find the end of each document by itself.
TEST_F(OutputFixture, DocumentsOnStandardOutputFollowEachOtherDirectly) {
    CCmdOption options;
    options.jsonMode = true;
    initialize(options);
    const OutputResult first(1, "a", "");
    writeJson(&first);
    writeJson(nullptr);
    writeJson(&first);
    const std::string one = "{\n\t\"ErrorCode\" : 1,\n\t\"ErrorMessage\" : \"a\",\n"
                            "\t\"VerboseMessage\" : \"\"\n}";
    EXPECT_EQ(out_.str(), one + one);
}

TEST_F(OutputFixture, RecordWithoutMembersIsNull) {
    // toJson() leaves the value it is given untouched, and a default Json::Value is null. So an
    // existing record without members prints "null", whereas a null pointer prints nothing.
    struct Empty : IJsonSerializable {
        void toJson(Json::Value&) const override {}
        bool fromJson(const Json::Value&) override { return false; }
    };
    // No output mode is chosen here: writeJson() writes JSON even under the default text options.
    initialize(CCmdOption());
    const Empty record;
    writeJson(&record);
    EXPECT_EQ(out_.str(), "null");
}

TEST_F(OutputFixture, UnwritableResultFileIsReportedElsewhere) {
    // The folder "missing" is never created, so opening the file fails with error 2.
    const std::string path = (folder_ / "missing" / "result.json").string();
    const std::string message = "Unable to open output file " + path + ", GetLastError=2";

    CCmdOption text;
    text.resultFile = path;
    initialize(text);
    const OutputResult record(0, "lost", "");
    writeJson(&record);
    // In text mode the record does not fall back to standard output; only the message appears, on
    // standard error and in the log.
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), message + "\n");
    EXPECT_EQ(logMessages(), Messages{"ERROR: " + message});

    err_.str("");
    // The copy keeps the unwritable path, so the only change is the mode.
    CCmdOption json = text;
    json.jsonMode = true;
    initialize(json);
    reportResult(0, "lost", "");
    // The failure document takes the place of the record: its code is -1 although 0 was reported,
    // and it goes to standard output because the file cannot take it.
    EXPECT_EQ(out_.str(), "{\n\t\"ErrorCode\" : -1,\n\t\"ErrorMessage\" : \"" + message +
                              "\",\n\t\"VerboseMessage\" : \"\"\n}");
    EXPECT_EQ(err_.str(), "");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Logging comes before the options are needed, so the outcome is still on record when the call
// throws, while both streams stay empty.
TEST_F(OutputFixture, UninitialisedContextLogsThenThrows) {
    CommandContext::instance().reset();
    try {
        reportResult(-1, "lost", "");
        // FAIL() returns from the test, so the checks below run only after the expected exception.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CommandContext is not initialized. Call initialize() first.");
    }
    EXPECT_EQ(logMessages(), Messages{"ERROR: lost"});
    EXPECT_EQ(out_.str() + err_.str(), "");
}

TEST_F(OutputFixture, RecordBeingParsedDecidesTheOutput) {
    CommandContext::instance().reset();
    CCmdOption parsing;
    parsing.jsonMode = true;
    {
        // With the context reset, this scope is the only source of options, and the report must be
        // made while it is alive. Its jsonMode selects the document; with neither scope nor
        // context, reportResult() throws, as the test above shows.
        ParsingOptionsScope scope(parsing);
        reportError(1, "m");
    }
    EXPECT_EQ(out_.str(), "{\n\t\"ErrorCode\" : 1,\n\t\"ErrorMessage\" : \"m\",\n"
                          "\t\"VerboseMessage\" : \"\"\n}");
}

// The flag decides, not the content: two strings with false still give "N/A", and an empty list
// with true gives []. Each call replaces the value the earlier one stored under the key. Order is
// kept, so "b" stays before "a".
TEST(WriteStringArray, PresenceDecidesBetweenArrayAndNotAvailable) {
    Json::Value object;
    writeStringArray(object, "List", {"a", "b"}, false);
    EXPECT_EQ(object["List"], Json::Value("N/A"));
    writeStringArray(object, "List", {}, true);
    EXPECT_EQ(toJsonText(object), "{\n\t\"List\" : []\n}");
    writeStringArray(object, "List", {"b", "a"}, true);
    EXPECT_EQ(toJsonText(object), "{\n\t\"List\" : \n\t[\n\t\t\"b\",\n\t\t\"a\"\n\t]\n}");
}

// Text from outside may be in another encoding: each byte that starts no
// valid UTF-8 sequence becomes U+FFFD, and what follows it is kept.
TEST(ToJsonText, EachInvalidByteBecomesAReplacementAndTheNextCharacterIsKept) {
    struct Row {
        const char* name;
        std::string text;
        std::string json;
    };
    const Row rows[] = {
        {.name = "stray continuation byte before a quote", .text = "A\x9b\"B", .json = R"("A\ufffd\"B")"},
        {.name = "stray bytes F5 to FF", .text = "\xf5x\xffy", .json = R"("\ufffdx\ufffdy")"},
        {.name = "sequence cut short at the end", .text = "A\xe2\x82", .json = R"("A\ufffd\ufffd")"},
        {.name = "sequence cut short by a character", .text = "\xf0\x9f\x98Z", .json = R"("\ufffd\ufffd\ufffdZ")"},
        {.name = "overlong two-byte form", .text = "\xc0\xaf", .json = R"("\ufffd\ufffd")"},
        {.name = "overlong three-byte form", .text = "\xe0\x80\xaf", .json = R"("\ufffd\ufffd\ufffd")"},
        {.name = "overlong four-byte form", .text = "\xf0\x8f\xbf\xbf", .json = R"("\ufffd\ufffd\ufffd\ufffd")"},
        {.name = "surrogate", .text = "\xed\xa0\x80!", .json = R"("\ufffd\ufffd\ufffd!")"},
        {.name = "just above U+10FFFF", .text = "\xf4\x90\x80\x80", .json = R"("\ufffd\ufffd\ufffd\ufffd")"},
        {.name = "valid sequences of every length and at the edges kept",
         .text = "\xc3\xa9\xe2\x82\xac\xed\x9f\xbf\xee\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
         .json = R"("\u00e9\u20ac\ud7ff\ue000\ud83d\ude00\udbff\udfff")"},
        {.name = "a NUL byte", .text = std::string("a\0b", 3), .json = R"("a\u0000b")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(toJsonText(Json::Value(row.text)), row.json);
    }
}

TEST(ToJsonText, MemberNamesAndNestedStringsAreMadeValidToo) {
    Json::Value document;
    // Indexing and append() create the nested object and array on the way, which puts an invalid
    // byte in a key and another two levels below it.
    document["Reason\x9b"]["Files"].append("a\xff\"b");
    document["Count"] = 2;
    // Members are written in key order, so Count precedes the key that was added first.
    EXPECT_EQ(toJsonText(document), "{\n\t\"Count\" : 2,\n\t\"Reason\\ufffd\" : \n\t{\n\t\t\"Files\" : \n\t\t[\n"
                                    "\t\t\t\"a\\ufffd\\\"b\"\n\t\t]\n\t}\n}");
}

}  // namespace
}  // namespace vantrel
