// The text-mode executor of the computersystem target.
#include "commands/system/ComputerSystemExec.h"

#include "cim/services/ComputerSystemInfo.h"
#include "cim/services/PowerManagementService.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/ValueMaps.h"
#include "commands/FailedReadReport.h"
#include "commands/FailureReport.h"
#include "commands/system/PowerWords.h"
#include "commands/system/SystemChanges.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/ValueVocabularies.h"
#include "help/Help.h"
#include "wsman/PelkError.h"

#include <iostream>

namespace vantrel {

namespace {

// Runs the text-mode change commands of one computer system. Control enters at execute(), which
// takes the words of the current CommandContext and picks a handler by the first word. The
// handlers check the number of words, turn them into arguments and call shared service functions
// with system_, so the wire work is done elsewhere. Once a request is under way, an exception ends
// inside its handler as a headline, a reason line and, at a verbose level, the raw error text. The
// caller then sees only 0 or -1.
constexpr std::size_t kMinBootConfigWords = 5;

// Gives a reference into the current context, not a copy, so the handlers read the words in place
// and the context's list must stay unchanged while a command runs.
const std::vector<std::string>& contextWords()
{
    return CommandContext::current().words;
}

// Help shown in place of a command gives -1, so a call with missing words does not look like a
// completed operation.
int printHelp(const std::vector<std::string>& words)
{
    printComputerSystemHelp(words, 0);
    return -1;
}

// An absent optional becomes a default-constructed value. For the state lists this makes "not
// present" and "present but empty" the same, which lets a caller test both with one empty().
template <class T>
T valueOr(const std::optional<T>& value)
{
    return value ? *value : T();
}

}  // namespace

CComputerSystemExec::CComputerSystemExec(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system) : system_(system)
{
}

int CComputerSystemExec::execute()
{
    const std::vector<std::string>& words = contextWords();
    // Guards words[0] below.
    if (words.empty()) {
        return printHelp(words);
    }
    const std::string& command = words[0];
    // "power" is tested before the general length check because doPower is public and makes the
    // same check itself.
    if (command == "power") {
        return doPower(words);
    }
    // Every branch below reads words[1], so a lone command word has to stop here.
    if (words.size() == 1) {
        return printHelp(words);
    }
    if (command == "user") {
        if (words[1] == "add") {
            return addUserCommand(words);
        }
        std::cerr << "Error: Invalid user command '" << words[1] << "'\n";
        return printHelp(words);
    }
    if (command == "opaquemanagementdata") {
        if (words[1] == "create") {
            return createOpaqueData(words);
        }
        std::cerr << "Error: Invalid Opaquemanagementdata command '" << words[1] << "'\n";
        return printHelp(words);
    }
    // CComputerSystemJsonIo passes on just four first words, and three are handled above. From
    // there, what gets past this test is "bootconfig" with a second word other than "add".
    if (command == "bootconfig" && words[1] == "add") {
        return addBootConfig(words);
    }
    std::cerr << "Error: Invalid bootconfig command '" << words[1] << "'\n";
    return -1;
}

// The second word is tried in three steps: "status", then the words of powerWordMap, then the two
// list words. It is compared in lower case, so "Status" works too, while the error message shows
// it as typed.
int CComputerSystemExec::doPower(const std::vector<std::string>& words)
{
    if (words.size() == 1) {
        return printHelp(words);
    }
    try {
        const std::string word = toLowerCopy(words[1]);
        if (word == "status") {
            const auto info = pelk::readComputerSystemPowerState(system_);
            // A power state that could not be read is not "N/A".
            if (failedReadsNoted()) {
                return reportFailedReads();
            }
            std::cout << padRight("Power state", 14) << ": " << valueOrNA(info.power.PowerStateText) << std::flush;
            return 0;
        }
        if (auto found = powerWordMap.find(word); found != powerWordMap.end()) {
            // The map entry holds the state to request first and the word shown to the user
            // second. A refused request comes back as a non-zero result and not only as an
            // exception, so both ways of failing need handling; the meaning of the code is printed
            // only at a verbose level.
            const std::uint32_t result =
                pelk::requestPowerStateChange(system_, found->second.first, "Requested Power State");
            if (result == 0) {
                std::cout << "Power state '" << found->second.second << "' was applied successfully" << std::flush;
                return 0;
            }
            std::cout << "Power '" << found->second.second << "' failed" << std::flush;
            printDetail(pelk::requestStateChangeResultText(result));
            return -1;
        }
        if (word == "availablestates" || word == "supportedstates") {
            return printAvailableStates(word == "supportedstates");
        }
        std::cerr << "\nError: Invalid power command '" << words[1] << "'\n";
        return -1;
    } catch (const std::exception& error) {
        std::cerr << "Error: Power Operation failed\n";
        printReasonLine(std::cerr, error);
        printDetail(error.what());
        return -1;
    }
}

// Both lists share this code: "supported" comes from the capabilities data, "available" from the
// power data of the same read. The label, the N/A line and the class named in a failure all follow
// the flag.
int CComputerSystemExec::printAvailableStates(bool supported)
{
    const char* label = supported ? "Supported Power States (Code - Name )" : "Available Power States (Code - Name )";
    const char* none = supported ? "Supported Power States              : N/A" : "Available Power States              : N/A";
    try {
        const auto info = pelk::readComputerSystemInfo(system_);
        // Tested before anything is printed, so a list missing some of its data is not shown as
        // the full answer.
        if (failedReadsNoted()) {
            return reportFailedReads();
        }
        // Without a capabilities instance there is no list, and printing
        // nothing would read as success.
        if (supported && valueOr(info.capabilities.PowerStatesSupported).empty()) {
            std::cout << none << std::flush;
            return 0;
        }
        const auto entries = supported ? codeNameTexts(valueOr(info.capabilities.PowerStatesSupported),
                                                       valueOr(info.capabilities.PowerStatesSupportedTexts))
                                       : codeNameTexts(valueOr(info.power.AvailableRequestedPowerStates),
                                                       valueOr(info.power.AvailableRequestedPowerStatesTexts));
        // 37 is the length of either label, so the two lists line up alike.
        printFieldList(label, 37, entries);
    } catch (const std::exception& error) {
        // Only a system without the power data has no list.
        if (pelk::readOutcome(error) == pelk::ReadOutcome::failed) {
            // Names the class the chosen list depends on, so that the report below points at the
            // right data.
            pelk::failedRead(supported ? "CIM_PowerManagementCapabilities" : "CIM_AssociatedPowerManagementService",
                             error);
            return reportFailedReads();
        }
        std::cout << none << std::flush;
    }
    // Reached after a printed list and after "N/A" alike: a system that has no such data has still
    // been answered, which counts as success.
    return 0;
}

// The words are "user", "add", the user id, the password and an optional organization, hence at
// least four. Without the fifth word the organization is an empty string.
int CComputerSystemExec::addUserCommand(const std::vector<std::string>& words)
{
    if (words.size() < 4) {
        return printHelp(words);
    }
    const std::string organization = words.size() == 5 ? words[4] : std::string();
    return addUser(words[2], platform::Secret(words[3]), organization);
}

int CComputerSystemExec::addUser(const std::string& userId, const platform::Secret& password,
                                 const std::string& organization)
{
    try {
        createSystemAccount(system_, userId, password, organization);
        std::cout << "\nUser Added Successfully\n";
        return 0;
    } catch (const pelk::EFunctionNotSupported& error) {
        // This handler must stand before the std::exception one, which would otherwise take the
        // error and print the general headline.
        std::cerr << "Adding User function not supported\n";
        printReasonLine(std::cerr, error);
        printDetail(error.what());
    } catch (const std::exception& error) {
        std::cerr << "Error: Adding user failed\n";
        printReasonLine(std::cerr, error);
        printDetail(error.what());
    }
    // Both handlers end here; success has already returned 0.
    return -1;
}

int CComputerSystemExec::addBootConfig(const std::vector<std::string>& words)
{
    // Three words must follow "bootconfig add", which makes five with the two command words.
    if (words.size() < kMinBootConfigWords) {
        return printHelp(words);
    }
    const std::optional<BootConfigRequest> request = readBootConfigRequest(words);
    // No request could be formed from the words, so the system is not contacted at all.
    if (!request) {
        std::cerr << "Error: Invalid boot instance\n";
        return -1;
    }
    try {
        // Each listed outcome returns by itself. The -1 at the end of the method is therefore for
        // a caught exception, and a new BootConfigAdded value would also end there without any
        // message.
        switch (addSystemBootConfig(system_, *request)) {
        case BootConfigAdded::added:
            std::cout << "Boot Config Added Successfully" << std::flush;
            return 0;
        case BootConfigAdded::invalidInstance:
            // Users have always read this case with a capital I.
            std::cerr << "Error: Invalid boot Instance\n";
            return -1;
        case BootConfigAdded::invalidOrderIndex:
            std::cerr << "Error: Invalid boot order index\n";
            return -1;
        }
    } catch (const std::exception& error) {
        std::cerr << "Error: Adding boot config failed\n";
        printReasonLine(std::cerr, error);
        printDetail(error.what());
    }
    return -1;
}

int CComputerSystemExec::createOpaqueData(const std::vector<std::string>& words)
{
    // words[2] and the size in words[3] are required; words[4] is optional and passed on as an
    // empty string when absent.
    if (words.size() != 4 && words.size() != 5) {
        return printHelp(words);
    }
    std::uint64_t size = 0;
    // A size that does not parse is refused here, before any create request is made.
    if (!parseSize(words[3], size)) {
        std::cerr << "Error: Invalid size " << words[3] << "\n";
        return -1;
    }
    try {
        createSystemOpaqueData(system_, words[2], size, words.size() == 5 ? words[4] : std::string());
        std::cout << "OpaquemanagementData Created Successfully" << std::flush;
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "Error: OpaquemanagementData Creation failed\n";
        printReasonLine(std::cerr, error);
        printDetail(error.what());
        return -1;
    }
}

void CComputerSystemExec::printDetail(const std::string& text) const
{
    if (verboseLevel_ != 0) {
        std::cerr << "Error: " << text << "\n";
    }
}

}  // namespace vantrel
