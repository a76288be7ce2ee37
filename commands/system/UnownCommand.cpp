// The unown command in both modes.
#include "commands/system/UnownCommand.h"

#include "cim/profiles/ProvisioningService.h"
#include "commands/FailureReport.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/Logger.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <cstdint>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

namespace vantrel {

namespace {

constexpr int kUnownFieldWidth = 25;
// The service may carry the change out at once (0) or start a job for it (4096).
constexpr std::uint32_t kUnownCompleted = 0;
constexpr std::uint32_t kUnownJobStarted = 4096;

// A started job counts as accepted although its work may still be going on. Neither mode waits for
// it, so success here means the request was taken, not that the data is gone.
bool unownAccepted(std::uint32_t returnValue)
{
    return returnValue == kUnownCompleted || returnValue == kUnownJobStarted;
}

std::string refusedText(std::uint32_t returnValue)
{
    return "RequestStateChange returned " + std::to_string(returnValue);
}

void printUnownField(const std::string& name, const std::string& value)
{
    std::cout << "\t" << padRight(name, kUnownFieldWidth) << " = " << value << "\n";
}

// The failure, why at every verbosity, and the details with -v as before.
int unownFailed(const std::string& reason, const std::string& details, bool verbose)
{
    // Returns the command's exit code, so that callers can report and leave in one statement.
    std::cerr << "Error: Operation failed\n" << "Reason: " << reason << "\n";
    if (verbose) {
        std::cerr << "Details: " << details << "\n";
    }
    return -1;
}

}  // namespace

int doUnown()
{
    // Declared outside the try block because the handler reads it. If the context or its options
    // cannot be had, it is still false and the failure is reported without details.
    bool verbose = false;
    try {
        CommandContext& context = CommandContext::current();
        verbose = context.getOptions().verbose;
        // words[0] is the command itself. An extra word ends in the help text before a connection
        // is asked for, so a mistyped command changes nothing.
        if (context.words.size() > 1) {
            printUnownHelp();
            return -1;
        }
        pelk::IClient& connection = context.getConnection();
        // The request needs these keys; when reading them throws, control goes to the handler and
        // no request is sent.
        const pelk::ProvisioningKeys keys = pelk::readProvisioningKeys(&connection);
        // The token opens the service: it is never printed, not even with -v.
        if (verbose) {
            printUnownField("Name", keys.name);
        }
        const pelk::MakerMethodReply reply = pelk::requestUnown(&connection, keys);
        if (verbose) {
            // The reply is printed before its code is judged, so -v shows the output arguments of
            // a refused request too.
            std::cout << "Invoke method return with status : " << reply.returnValue << "\n";
            if (!reply.outputs.empty()) {
                std::cout << "Output Argument : \n";
                for (const auto& [name, value] : reply.outputs) {
                    printUnownField(name, value);
                }
            }
        }
        if (!unownAccepted(reply.returnValue)) {
            // A refusal raises no exception that could supply a longer text, so the same sentence
            // serves as reason and details. A return value of 2 gives "RequestStateChange returned
            // 2", twice with -v.
            return unownFailed(refusedText(reply.returnValue), refusedText(reply.returnValue), verbose);
        }
        std::cout << "Un own attempted\n";
        return 0;
    } catch (const std::exception& error) {
        return unownFailed(reasonOf(error), error.what(), verbose);
    }
}

int unownRequest()
{
    CommandContext& context = CommandContext::current();
    context.getOptions();
    CLogger::instance().info("Unown request arrived.");
    // Here the extra word is answered with a result instead of the help text of the text mode,
    // since the caller reads JSON.
    if (context.words.size() > 1) {
        reportResult(-1, "Unown command must not to be followed with anything!", "");
        return -1;
    }
    try {
        pelk::IClient& connection = context.getConnection();
        // The keys are an argument of the call and so are read before the request goes out.
        // Neither they nor the reply's outputs are put into the result.
        const pelk::MakerMethodReply reply = pelk::requestUnown(&connection, pelk::readProvisioningKeys(&connection));
        if (!unownAccepted(reply.returnValue)) {
            reportResult(-1, "Error: Unown unsuccessful.", refusedText(reply.returnValue));
            return -1;
        }
        reportResult(0, "Un own attempted!", "");
        return 0;
    } catch (const std::exception& error) {
        // Covers the connection, the keys and the request alike. Like the other exits, it reports
        // once and returns.
        reportCaughtFailure("Error: Unown unsuccessful.", error);
        return -1;
    }
}

}  // namespace vantrel
