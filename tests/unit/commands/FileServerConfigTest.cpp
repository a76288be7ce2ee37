// The file server's configuration: the HTTP port folder redirection offers,
// and every way the file can fail to give one.
#include "commands/redirection/FileServerConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Feeds readHttpPortFrom real files in the temporary folder and checks what it returns, the port
// text it fills in and what it writes on standard error. One test walks a table over a single
// path, deleting what the row before it left there; the other puts a directory at the path.
// Standard error is captured around each call, so the messages are compared and do not mix with
// the test output. The process ID in both names keeps test programs that run at the same time
// apart.
TEST(FileServerConfigTest, HttpPortOrTheReasonThereIsNone) {
    // The brackets balance, so only the depth of the value can be at fault. The string needs a
    // name of its own because its row keeps just the c_str() pointer, which must stay valid until
    // the loop ends.
    const std::string tooDeep = "{\"http_port\":" + std::string(1200, '[') + std::string(1200, ']') + "}";
    struct PortCase {
        const char* name;
        const char* text;  // nullptr: no file
        bool read;
        const char* port;     // when read
        const char* message;  // on standard error otherwise
    };
    // Accepted rows show that the value counts and not its spelling: 65535.0 gives "65535", 1e2
    // gives "100", -0 gives "0", and the later of two equal keys wins. A number out of range and a
    // value of another type are refused with different messages.
    const PortCase cases[] = {
        {.name = "number", .text = R"({"http_port": 8080})", .read = true, .port = "8080", .message = ""},
        {.name = "any free port", .text = R"({"http_port": 0})", .read = true, .port = "0", .message = ""},
        {.name = "highest", .text = R"({"http_port": 65535.0})", .read = true, .port = "65535", .message = ""},
        {.name = "fraction", .text = R"({"http_port": 8080.5})", .read = false, .port = "",
         .message = "'http_port' expected a whole number from 0 to 65535 (0: any free port), not 8080.5"},
        {.name = "negative", .text = R"({"http_port": -1})", .read = false, .port = "",
         .message = "'http_port' expected a whole number from 0 to 65535"},
        {.name = "above 65535", .text = R"({"http_port": 65536})", .read = false, .port = "",
         .message = "'http_port' expected a whole number from 0 to 65535"},
        {.name = "beyond 64 bits", .text = R"({"http_port": 18446744073709551615})", .read = false, .port = "",
         .message = "'http_port' expected a whole number from 0 to 65535"},
        {.name = "exponent", .text = R"({"http_port": 1e10})", .read = false, .port = "",
         .message = "'http_port' expected a whole number from 0 to 65535"},
        {.name = "no file", .text = nullptr, .read = false, .port = "", .message = "Couldn't open "},
        {.name = "not JSON", .text = "{http_port", .read = false, .port = "", .message = "Couldn't parse "},
        {.name = "no member", .text = R"({"port": 1})", .read = false, .port = "", .message = "missing 'http_port'"},
        {.name = "text", .text = R"({"http_port": "80"})", .read = false, .port = "",
         .message = "'http_port' expected number"},
        {.name = "true", .text = R"({"http_port": true})", .read = false, .port = "",
         .message = "'http_port' expected number"},
        {.name = "null", .text = R"({"http_port": null})", .read = false, .port = "",
         .message = "'http_port' expected number"},
        {.name = "whole number with an exponent", .text = R"({"http_port": 1e2})", .read = true, .port = "100",
         .message = ""},
        {.name = "minus zero", .text = R"({"http_port": -0})", .read = true, .port = "0", .message = ""},
        {.name = "duplicate key", .text = R"({"http_port": 80, "http_port": 8080})", .read = true, .port = "8080",
         .message = ""},
        {.name = "a list", .text = R"([{"http_port": 80}])", .read = false, .port = "",
         .message = "missing 'http_port'"},
        // Deeper than the JSON reader goes: refused like any file it cannot parse.
        {.name = "nested too deep", .text = tooDeep.c_str(), .read = false, .port = "", .message = "Couldn't parse "},
    };
    const fs::path path = fs::temp_directory_path() / ("tessilyConfig-" + std::to_string(::getpid()) + ".json");
    for (const PortCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Does nothing when the path is absent. The "no file" row depends on it, since the row
        // before has left a file there.
        fs::remove(path);
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before it is read.
        if (row.text != nullptr) std::ofstream(path) << row.text;
        std::string port;
        testing::internal::CaptureStderr();
        bool read = false;
        // An exception is recorded as a failure and does not leave the test, so the capture still
        // ends and the next row runs.
        EXPECT_NO_THROW(read = readHttpPortFrom(path, port));
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, row.read);
        // A refused file must leave the port empty: 8080.5 may not leave "8080" behind.
        EXPECT_EQ(port, row.port);
        // An empty expected text is found in any output, so this check binds the refused rows
        // alone.
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
    }
    fs::remove(path);
}

// A folder where the file should be is no configuration, and no crash.
TEST(FileServerConfigTest, AFolderInPlaceOfTheFile) {
    const fs::path path = fs::temp_directory_path() / ("tessilyConfig-folder-" + std::to_string(::getpid()));
    fs::create_directories(path);
    std::string port;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readHttpPortFrom(path, port));
    const std::string message = testing::internal::GetCapturedStderr();
    // Matches the start of both "Couldn't open" and "Couldn't parse", as a directory may fail at
    // the opening or at the first read.
    EXPECT_NE(message.find("Couldn't"), std::string::npos) << message;
    // Removes the directory only while it is empty, which holds because nothing is written into
    // it.
    fs::remove(path);
}

}  // namespace
}  // namespace vantrel
