// The USB redirection starts on the in-memory desktop: what is refused before
// the access point is switched on.
#include "commands/redirection/USBRedirectionExec.h"
#include "commands/redirection/USBRedirectionJsonIo.h"

#include "cim/core/testing/InMemoryClient.h"
#include "cim/services/USBRedirection.h"
#include "core/CommandContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vantrel {
namespace {

using pelk::testing::InMemoryClient;

std::unique_ptr<InMemoryClient> usbStartDesktop()
{
    std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/tools/dashsim/fixtures/desktop.json");
    Json::Value root;
    file >> root;
    return std::make_unique<InMemoryClient>(pelk::testing::FixtureRepository::fromJson(root));
}

TEST(USBRedirectionStartTest, RoutingThroughTheRelayIsRefusedBeforeAnythingIsEnabled)
{
    for (const bool bios : {false, true}) {
        SCOPED_TRACE(bios ? "startbiosusbr" : "startusbr");
        auto client = usbStartDesktop();
        InMemoryClient* desktop = client.get();
        CCmdOption options;
        options.host = "127.0.0.1";
        options.relayHost = "relay.example";
        CommandContext& context = CommandContext::instance();
        context.initialize(options, {bios ? "startbiosusbr" : "startusbr", "/dev/null"});
        context.connection = std::move(client);
        auto cursor = pelk::CIM_USBRedirectionSAP::enumerate(desktop);
        CUSBRedirectionExec exec(*pelk::makeUSBRedirectionSAPHolder(pelk::getUSBRedirectionSAP(cursor)), 0);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int result = bios ? exec.startBiosUSBR("/dev/null") : exec.startUSBR("/dev/null");
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, -1);
        EXPECT_EQ(err, "Error: Failed to initialize Vesk cloud routing for USB redirection: USB redirection through "
                       "the cloud relay is not available in this build.\n");
        EXPECT_EQ(out, "");
        EXPECT_EQ(desktop->countOf("RequestStateChange"), 0U) << "nothing switched on, nothing to undo";
        context.reset();
    }
}

// The help of the one word, as the help command prints it.
std::string wordHelp(const std::string& word)
{
    std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/tests/unit/help/golden/usbredirection-" + word + ".txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(USBRedirectionStartTest, WrongWordCountPrintsTheErrorAndThatWordsHelp)
{
    struct Row {
        std::vector<std::string> words;
        const char* error;
    };
    const Row table[] = {
        {.words = {"startusbr"}, .error = "Error: startusbr requires exactly 1 argument (device path)"},
        {.words = {"startusbr", "/dev/a", "/dev/b"}, .error = "Error: startusbr requires exactly 1 argument (device path)"},
        {.words = {"startbiosusbr"}, .error = "Error: startbiosusbr requires exactly 1 argument (device path)"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.words.size() == 1 ? row.words[0] : row.words[0] + " with two paths");
        auto client = usbStartDesktop();
        InMemoryClient* desktop = client.get();
        CommandContext& context = CommandContext::instance();
        context.initialize(CCmdOption{}, row.words);
        context.connection = std::move(client);
        auto cursor = pelk::CIM_USBRedirectionSAP::enumerate(desktop);
        CUSBRedirectionJsonIo target(pelk::makeUSBRedirectionSAPHolder(pelk::getUSBRedirectionSAP(cursor)), 0);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int result = target.executeThis();
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, -1);
        EXPECT_NE((out + err).find(row.error), std::string::npos) << out << err;
        EXPECT_NE(out.find(wordHelp(row.words[0])), std::string::npos) << out;
        EXPECT_EQ(desktop->countOf("RequestStateChange"), 0U);
        context.reset();
    }
}

}  // namespace
}  // namespace vantrel
