// The capabilities command on the in-memory desktop: listers on a system that
// lacks the instance they examine, and a profile list that cannot be read.
#include "commands/profiles/CapabilitiesCommand.h"
#include "commands/profiles/CapabilityListers.h"
#include "core/CommandContext.h"
#include "tests/unit/cim/core/CimTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using pelk::testing::InMemoryClient;

// Runs the capability listers and the capabilities command on a desktop that a test has changed,
// by removing instances or by adding a fault. The listers take no arguments and reach the client
// through CommandContext, so SetUp places it there and keeps a raw pointer for the changes.
// printed() feeds std::cin from a string and returns what went to standard output. The header is
// held as a std::string so that the expected texts can be joined with +.
const std::string kCapabilitiesHeader = kCapabilityMethodsHeader;

class CapabilitiesCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CommandContext::instance().reset();
        auto owned = pelk::testing::desktopClient();
        // Must be read before the move below. The context then owns the client, and this pointer
        // is not to be used once TearDown has reset it.
        client = owned.get();
        CommandContext::instance().initialize(CCmdOption{}, {"capabilities"});
        CommandContext::instance().connection = std::move(owned);
    }
    void TearDown() override { CommandContext::instance().reset(); }

    void removeAll(const std::string& className)
    {
        pelk::testing::FixtureRepository& repository = client->repository();
        // Asks for the list again after each removal instead of walking one that the removal has
        // made out of date. A class without instances is left as it is.
        for (auto found = repository.instancesOf("root/cimv2", className); !found.empty();
             found = repository.instancesOf("root/cimv2", className)) {
            repository.remove(found.front());
        }
    }

    // What `run` printed with `input` on standard input; `unread` gets what it left there.
    std::string printed(const std::function<void()>& run, const std::string& input = "",
                        std::string* unread = nullptr)
    {
        std::istringstream typed(input);
        std::streambuf* saved = std::cin.rdbuf(typed.rdbuf());
        std::cin.clear();
        ::testing::internal::CaptureStdout();
        run();
        std::string out = ::testing::internal::GetCapturedStdout();
        // std::cin has to get its own buffer back before typed is destroyed at the end of this
        // function.
        std::cin.rdbuf(saved);
        std::cin.clear();
        // std::cin read through the buffer of typed, so reading typed now goes on exactly where
        // the command stopped.
        if (unread != nullptr) {
            *unread = std::string(std::istreambuf_iterator<char>(typed), {});
        }
        return out;
    }

    InMemoryClient* client = nullptr;
};

// Each of these listers examines the first instance of its class; without one
// it prints what an instance that offers nothing would, and returns.
TEST_F(CapabilitiesCommandTest, ListersWithoutTheirInstancePrintNoMethod)
{
    // All six classes are emptied before the first lister runs, so the order of the cases does not
    // matter.
    for (const char* className : {"CIM_ComputerSystem", "CIM_BootConfigSetting", "CIM_Role", "CIM_Account",
                                  "CIM_TextRedirectionSAP", "CIM_USBRedirectionSAP"}) {
        removeAll(className);
    }
    struct CapabilitiesListerCase {
        const char* name;
        void (*lister)();
        std::string expected;
    };
    // The listers differ in what remains: power prints not even the header, boot puts a line above
    // it, account still adds its states section, and only text redirection says that no methods
    // are supported.
    const std::vector<CapabilitiesListerCase> cases = {
        {"power", showPowerStateCapabilities, ""},
        {"boot", showBootControlCapabilities, "Boot Config Service:\n" + kCapabilitiesHeader + "\n"},
        {"role", showRoleCapabilities, kCapabilitiesHeader + "\n"},
        {"account", showAccountCapabilities,
         kCapabilitiesHeader + "\n\t\tSupported States :\n\n\t\t* No states Supported :\n\n"},
        {"text", showTextRedirectionCapabilities, kCapabilitiesHeader + "\n\t* No Methods Supported\n\n"},
        {"usb", showUSBRedirectionCapabilities, kCapabilitiesHeader + "\n"},
    };
    for (const CapabilitiesListerCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printed(c.lister), c.expected);
    }
}

TEST_F(CapabilitiesCommandTest, ProfilesThatCannotBeReadEndTheCommandUnasked)
{
    client->addFault("CIM_RegisteredProfile", "Enumerate");
    std::string unread;
    int result = 0;
    EXPECT_EQ(printed([&] { result = showCapabilities(); }, "4\ny\n", &unread),
              " \nSupported Profiles\n\nError: Could not enumerate registered profiles\n");
    // Both typed lines are still there, so the command returned before it read an answer.
    EXPECT_EQ(unread, "4\ny\n");
    EXPECT_EQ(result, -1);
}

}  // namespace
}  // namespace vantrel
