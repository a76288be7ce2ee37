// The activate of the textredirection and usbredirection targets on the
// in-memory desktop: the access point is switched on either way, and the
// success message is printed only while activation messages are shown.
#include "commands/redirection/TextRedirectionJsonIo.h"
#include "commands/redirection/USBRedirectionJsonIo.h"

#include "cim/core/testing/InMemoryClient.h"
#include "cim/services/classes/CIM_USBRedirectionSAP.h"
#include "core/ActivationMessage.h"
#include "core/CommandContext.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vantrel {
namespace {

using pelk::testing::InMemoryClient;

// Runs activate on each redirection target against a client loaded from the desktop fixture.
// startOnDesktop hands that client to CommandContext and returns a raw pointer to it; the test
// then sets the global showActivationMessage, captures both output streams, activates, and looks
// through the requests the client recorded. The global and the context outlive a test, so TearDown
// puts both back.
int activateText(pelk::IClient* client)
{
    auto cursor = pelk::getTextRedirectionService(client);
    CTextRedirectionJsonIo target(pelk::makeTextRedirectionContext(pelk::getTextRedirectionSAP(cursor)), 0);
    return target.activate();
}

int activateUsb(pelk::IClient* client)
{
    auto cursor = pelk::CIM_USBRedirectionSAP::enumerate(client);
    CUSBRedirectionJsonIo target(pelk::makeUSBRedirectionSAPHolder(pelk::getUSBRedirectionSAP(cursor)), 0);
    return target.activate();
}

class ActivationMessageTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The last case runs silenced and leaves this false, which would hide the message from
        // later tests in the same process.
        showActivationMessage = true;
        CommandContext::instance().reset();
    }

    // A command context on a fresh desktop, whose client it returns.
    static InMemoryClient* startOnDesktop()
    {
        std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/tools/dashsim/fixtures/desktop.json");
        Json::Value root;
        file >> root;
        auto client = std::make_unique<InMemoryClient>(pelk::testing::FixtureRepository::fromJson(root));
        // Taken before the move below empties the unique_ptr. The context owns the client from
        // then on, so the pointer holds only as long as that connection does.
        InMemoryClient* raw = client.get();
        CommandContext& context = CommandContext::instance();
        context.initialize(CCmdOption{}, {"activate"});
        context.connection = std::move(client);
        return raw;
    }
};

TEST_F(ActivationMessageTest, ActivateReportsSuccessOnlyWhileMessagesAreShown)
{
    struct Case {
        const char* name;
        int (*activate)(pelk::IClient*);
        const char* sapClass;
        const char* message;
    };
    // The two messages differ in the case of "activated", and the search below is case sensitive.
    const Case cases[] = {
        {.name = "text",
         .activate = activateText,
         .sapClass = "CIM_TextRedirectionSAP",
         .message = "Session activated successfully"},
        {.name = "USB",
         .activate = activateUsb,
         .sapClass = "CIM_USBRedirectionSAP",
         .message = "Session Activated successfully"},
    };
    for (const Case& row : cases) {
        for (const bool shown : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (shown ? ", shown" : ", silenced"));
            // A new client for each run starts with no requests, so the silenced run cannot pass
            // on a state change recorded by the shown one.
            InMemoryClient* client = startOnDesktop();
            showActivationMessage = shown;
            ::testing::internal::CaptureStdout();
            ::testing::internal::CaptureStderr();
            const int result = row.activate(client);
            const std::string printed =
                ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(result, 0) << printed;
            bool switched = false;
            for (const auto& request : client->requests()) {
                // Stays true once one request matches in both operation and class, whatever other
                // requests surround it.
                switched = switched || (request.operation == "RequestStateChange" && request.className == row.sapClass);
            }
            EXPECT_TRUE(switched) << "the access point is activated either way";
            // Comparing with shown checks both directions: the message must be there when true and
            // missing when false.
            EXPECT_EQ(printed.find(row.message) != std::string::npos, shown) << printed;
        }
    }
}

}  // namespace
}  // namespace vantrel
