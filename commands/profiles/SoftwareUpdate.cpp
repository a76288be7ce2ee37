// The interactive software update.
#include "commands/profiles/SoftwareUpdate.h"

#include "cim/core/CIMClassPattern.h"
#include "cim/core/SecondaryRead.h"
#include "cim/services/InstallFromURI.h"
#include "cim/services/SoftwareInstallation.h"
#include "cim/services/SoftwareInventory.h"
#include "commands/FailureReport.h"
#include "commands/profiles/SoftwareRecord.h"
#include "commands/MenuInput.h"
#include "core/CommandContext.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <iostream>
#include <optional>

namespace vantrel {

namespace {

using SoftwareHandle = pelk::CIMHandle<pelk::CIM_SoftwareIdentity>;

// Shared by runUpdate, when no capabilities instance is found, and by updateSoftware, when an
// exception ends the update.
constexpr const char* kServicesNotFound = "Software Installation Services(s) Not Found \n";

// Lists the updatable identities, numbered from 0, and gives them in that order.
std::vector<SoftwareHandle> listUpdatable(pelk::IClient& connection, bool verbose)
{
    std::vector<SoftwareHandle> updatable;
    // The cursor advances in the loop header, so an identity skipped by continue or by the catch
    // block is still passed. Moved into the body, the step could be missed and the loop would stay
    // on the same identity.
    for (auto cursor = pelk::CIM_SoftwareIdentity::enumerate(&connection); !cursor.isEnd(); cursor.next()) {
        try {
            const SoftwareHandle software(std::make_unique<pelk::CIM_SoftwareIdentity>(
                pelk::getSoftwareIdentity(cursor)));
            if (!pelk::isSoftwareUpdatable(software)) {
                continue;
            }
            // Printed before push_back, so size() is the index this identity is about to get: the
            // first shows 0, the second 1. Skipped identities use up no number.
            std::cout << "Software Instance " << updatable.size() << "\n";
            CSoftwareExec(software).printSoftware(verbose);
            std::cout << "\n\n";
            updatable.push_back(software);
        } catch (const std::exception& error) {
            // Only an identity the system cannot test is left out; a test
            // that failed ends the listing with its reason.
            pelk::rethrowUnlessAbsent(error);
            if (CommandContext::instance().verbose) {
                std::cerr << "Software installation error: " << error.what() << "\n";
            }
        }
    }
    return updatable;
}

// The listed position the user typed; none once the reason is printed.
std::optional<std::size_t> chooseListed(std::size_t count)
{
    say("\nChoose valid instance number from the above list : ");
    std::string line;
    if (!std::getline(std::cin, line)) {
        say("Invalid software instance\n");
        return std::nullopt;
    }
    // Refuses signs, spaces and letters, so "-1" stops here. An empty line passes, since all_of is
    // true for an empty range, and is left to parseMenuNumber. The parameter is unsigned char
    // because isdigit is undefined for negative char values.
    if (!std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        std::cout << "Invalid software instance [" << line << "]\n" << std::flush;
        return std::nullopt;
    }
    const std::optional<std::int32_t> number = parseMenuNumber(line);
    if (!number) {
        std::cerr << "Error: Invalid instance number\n" << std::flush;
        return std::nullopt;
    }
    // Positions start at 0, so with three listed identities 2 is the last one accepted and 3 is
    // refused.
    if (static_cast<std::size_t>(*number) >= count) {
        say("\nInvalid software instance number selected by user\n");
        return std::nullopt;
    }
    return static_cast<std::size_t>(*number);
}

// Runs the dialogue in order: check for the capabilities, list the updatable identities, ask for a
// number, ask for the URI, install. Each step that cannot go on gives -1 before the next question
// is asked. Exceptions are left to updateSoftware.
int runUpdate()
{
    pelk::IClient& connection = CommandContext::instance().getConnection();
    // An enumeration that failed is its failure, not a system without the service.
    if (!pelk::firstInstanceOf<pelk::CIM_SoftwareInstallationServiceCapabilities>(&connection)) {
        pelk::raiseNotedFailure();
        say(kServicesNotFound);
        return -1;
    }
    const bool verbose = CommandContext::instance().getOptions().verbose;
    const std::vector<SoftwareHandle> updatable = listUpdatable(connection, verbose);
    if (updatable.empty()) {
        // Identities or services that could not be read are no system
        // without updatable software.
        pelk::raiseNotedFailure();
        say("No Software instances support installation service.\n");
        return -1;
    }
    // The printed numbers are the indexes of updatable, so the choice can index the vector below
    // without being translated.
    const std::optional<std::size_t> chosen = chooseListed(updatable.size());
    if (!chosen) {
        return -1;
    }
    say("\nProvide the File Path [http://{ip-address}[:{port}]/{path-to-firmware}/{firmware}] : ");
    std::string uri;
    if (!std::getline(std::cin, uri)) {
        std::cerr << "\nError: Invalid file path.\n" << std::flush;
        return -1;
    }
    say("\nApplying update .... ");
    // install reads the URI from position 1, as in a typed command, so the word "install" has to
    // fill position 0.
    return CSoftwareExec(updatable[*chosen]).install({"install", uri});
}

}  // namespace

// The 0 is only a filler for the instance number, which printRows does not print; listUpdatable
// has already written the real one. Passing true makes empty lists count as unreported.
void CSoftwareExec::printSoftware(bool verbose) const
{
    const pelk::SoftwareRecord record = pelk::makeSoftwareRecord(instance_->snapshot());
    makeSoftwareDispatcher(record, 0).printRows(verbose, true);
}

// Reports on the console as part of the dialogue: the success text continues the "Applying update"
// line that runUpdate has begun. A refused install goes to standard output with its message, an
// exception to standard error with its reason.
int CSoftwareExec::install(const std::vector<std::string>& words)
{
    try {
        std::string message;
        // at(1) throws when there is no URI, and since it stands inside the try block, that is
        // reported like any other exception.
        if (pelk::installFromURI(&instance_, words.at(1), message) == 0) {
            say(" done. \nSoftware installation completed\n");
            return 0;
        }
        std::cout << "\nError: Software installation - " << message << " \n" << std::flush;
    } catch (const std::exception& error) {
        std::cerr << "\nException: Software installation\n";
        printReasonLine(std::cerr, error);
        if (verboseLevel_ != 0) {
            std::cerr << " " << error.what() << "\n";
        }
        std::cerr << std::flush;
    }
    return -1;
}

// Catches whatever ends runUpdate early, including the failures raised by raiseNotedFailure, and
// turns it into -1.
int updateSoftware()
{
    try {
        return runUpdate();
    } catch (const std::exception& error) {
        say(kServicesNotFound);
        // The general text above is printed for every exception. A reason line follows only when
        // the outcome is something other than absent, because for an absent class or instance the
        // not-found text already says it.
        if (pelk::readOutcome(error) != pelk::ReadOutcome::absent) {
            printReasonLine(std::cerr, error);
        }
        return -1;
    }
}

}  // namespace vantrel
