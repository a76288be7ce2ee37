// The capabilities command: the profile list, the number prompt and the
// continue question around the per-profile listers.
#include "commands/profiles/CapabilitiesCommand.h"

#include "cim/profiles/RegisteredProfiles.h"
#include "commands/profiles/CapabilityListers.h"
#include "commands/FailureReport.h"
#include "commands/MenuInput.h"
#include "core/CommandContext.h"
#include "core/Logger.h"
#include "help/Help.h"

#include <cctype>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

namespace vantrel {

namespace {

using CapabilityLister = void (*)();

const std::map<std::string, CapabilityLister>& capabilityListers()
{
    static const std::map<std::string, CapabilityLister> listers = {
        {"Fan", showFanCapabilities},
        {"Battery", showBatteryCapabilities},
        {"PowerStateManagement", showPowerStateCapabilities},
        {"BIOSManagement", showBIOSCapabilities},
        {"BootControl", showBootControlCapabilities},
        {"RoleBasedAuthorization", showRoleCapabilities},
        {"SimpleIdentityManagement", showAccountCapabilities},
        {"TextConsoleRedirection", showTextRedirectionCapabilities},
        {"USBRedirection", showUSBRedirectionCapabilities},
    };
    return listers;
}

std::string capabilityProfileKey(const pelk::RegisteredProfileInfo& profile)
{
    if (!profile.RegisteredName) {
        return "Unknown";
    }
    std::string key;
    for (char c : *profile.RegisteredName) {
        if (std::isblank(static_cast<unsigned char>(c)) == 0) {
            key += c;
        }
    }
    return key;
}

// One listed profile per answer: the answer is the decimal text of its
// position exactly as printed, so " 3", "03" or "+3" pick nothing.
struct CapabilityPass {
    std::map<std::string, std::string> keyOfAnswer;
};

// Prints the numbered profile list; none when the profiles cannot be read.
std::optional<CapabilityPass> listCapabilityProfiles()
{
    pelk::IClient& connection = CommandContext::instance().getConnection();
    const auto profiles = pelk::collectRegisteredProfiles(&connection);
    if (!profiles) {
        say("Error: Could not enumerate registered profiles\n");
        return std::nullopt;
    }
    CapabilityPass pass;
    for (std::size_t i = 0; i < profiles->size(); ++i) {
        const pelk::RegisteredProfileInfo& profile = (*profiles)[i];
        const std::string number = std::to_string(i);
        std::cout << number << (i < 10 ? "  : " : " : ") << profile.RegisteredName.value_or("Unknown") << "\n";
        pass.keyOfAnswer[number] = capabilityProfileKey(profile);
    }
    return pass;
}

// False when the chosen profile's lister failed.
bool runCapabilityPass(const CapabilityPass& pass)
{
    say("\nEnter the profile number to list supported features : ");
    std::string line;
    std::getline(std::cin, line);
    const auto chosen = pass.keyOfAnswer.find(line);
    if (chosen == pass.keyOfAnswer.end()) {
        std::cerr << "\nError: Invalid profile number\n" << std::flush;
        return true;
    }
    return showProfileCapabilities(chosen->second);
}

// The first character after blanks and line ends; the rest of its line is
// dropped so that the next profile number is read from a fresh line.
bool wantsAnotherPass()
{
    say("\n\nDo you want to continue(Y/N): ");
    char answer = 0;
    if (!readMenuChar(answer)) {
        return false;
    }
    discardRestOfLine();
    return isYes(answer);
}

}  // namespace

bool showProfileCapabilities(const std::string& key)
{
    const auto& listers = capabilityListers();
    const auto lister = listers.find(key);
    if (lister == listers.end()) {
        std::cout << "\n" << key << " Profile does not expose any capabilities\n\n" << std::flush;
        return true;
    }
    try {
        lister->second();
    } catch (const std::exception& error) {
        std::cout << "Error accessing " << key << " capabilities\n" << std::flush;
        CLogger::instance().error(error.what());
        printReasonLine(std::cerr, error);
        std::cerr << std::flush;
        return false;
    }
    return true;
}

int showCapabilities()
{
    const std::vector<std::string>& words = CommandContext::current().words;
    if (words.empty() || words[0] != "capabilities") {
        return 0;
    }
    if (words.size() > 1) {
        doHelp(0);
        return 0;
    }
    say(" \nSupported Profiles\n\n");
    bool listed = true;
    do {
        const std::optional<CapabilityPass> pass = listCapabilityProfiles();
        if (!pass) {
            return -1;
        }
        listed = runCapabilityPass(*pass) && listed;
    } while (wantsAnotherPass());
    return listed ? 0 : -1;
}

}  // namespace vantrel
