// Serving a folder redirection's image: the port text it is handed is read by
// the one port rule, 0 meaning any free port.
#include "commands/redirection/FolderImageServing.h"

#include "cim/core/testing/InMemoryClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

TEST(FolderImageServing, ServesOnlyOnAPortTheRuleNames) {
    const fs::path image = fs::temp_directory_path() / ("folder-image-" + std::to_string(::getpid()) + ".iso");
    std::ofstream(image) << "image";
    struct PortCase {
        std::string port;
        bool served;
    };
    const PortCase rows[] = {
        {"0", true},
        {"+40123", false},
        {" 40123", false},
        {"40123 ", false},
        {"40123abc", false},
        {"-1", false},
        {"65536", false},
        {"", false},
    };
    for (const PortCase& row : rows) {
        SCOPED_TRACE("'" + row.port + "'");
        pelk::testing::InMemoryClient connection{pelk::testing::FixtureRepository{}};
        FolderImageServing serving(connection);
        testing::internal::CaptureStderr();
        const std::optional<std::string> url = serving.server()(image.string(), row.port);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(url.has_value(), row.served) << errors;
        if (row.served) {
            // The URL names the port the system gave, never 0.
            EXPECT_EQ(url->find(":0/"), std::string::npos) << *url;
        } else {
            EXPECT_EQ(serving.failure(), "Invalid web server port " + row.port);
        }
    }
    fs::remove(image);
}

}  // namespace
}  // namespace vantrel
