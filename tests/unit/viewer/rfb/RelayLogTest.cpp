// The relay library's log lines in the viewer's log: the level picks the
// record, line ends are dropped, and empty texts and other levels write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "viewer/log/Logger.h"
#include "viewer/rfb/RelayLog.h"

namespace lumikon {
namespace {

TEST(RelayLog, WritesLevelsOneAndTwoWithoutTheirLineEnds) {
    struct RelayLogCase {
        std::uint8_t level;
        const char* text;
        // The record's start, or nullptr when nothing may be written.
        const char* record;
    };
    const RelayLogCase cases[] = {
        {1, "relay down\n", "ERROR: vesk:  relay down $$"},
        {2, "listener open", "INFO:  vesk:  listener open $$"},
        {2, "crlf\r\n", "INFO:  vesk:  crlf $$"},
        {2, "lfcr\n\r", "INFO:  vesk:  lfcr $$"},
        {2, "two lf\n\n", "INFO:  vesk:  two lf $$"},
        {3, "debug line\n", nullptr},
        {0, "level zero\n", nullptr},
        {2, "", nullptr},
        {1, "\r\n", nullptr},
        {2, nullptr, nullptr},
    };
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("relaylog-" + std::to_string(::getpid()) + ".log");
    for (const RelayLogCase& row : cases) {
        SCOPED_TRACE(row.text != nullptr ? row.text : "(null)");
        std::filesystem::remove(file);
        ASSERT_EQ(CLogger::instance().open(file, 10 << 20), 0);
        relayLog(row.level, row.text);
        CLogger::instance().close();
        std::ifstream in(file, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (row.record == nullptr) {
            EXPECT_EQ(written, "");
        } else {
            EXPECT_NE(written.find(row.record), std::string::npos) << written;
            EXPECT_EQ(written.find('\r'), std::string::npos) << written;
        }
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace lumikon
