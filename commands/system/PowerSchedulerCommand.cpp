// The power scheduler command and its sub-commands.
#include "commands/system/PowerSchedulerCommand.h"

#include "cim/profiles/PowerSchedulerMethods.h"
#include "commands/FailureReport.h"
#include "commands/system/PowerOperationWords.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {

namespace {

// Runs the scheduler's sub-commands and turns each reply or exception into a reported result and a
// return value. doPowerscheduler picks a sub-command by word 1 and runs it through runGuarded,
// which catches what the sub-command lets out. The sub-commands work from a SchedulerRun, a bundle
// taken from the thread's context. An update is a delete followed by a create, so it reads the
// stored schedule first, and both steps use failedWithoutChange to tell whether an exception left
// the system as it was before anything more is sent.
constexpr int kSchedulerArgumentWidth = 25;

// What one sub-command works with. The references borrow from the thread's context, so a
// SchedulerRun must not outlive it; only the verbose flag is a copy.
struct SchedulerRun {
    CommandContext& context;
    pelk::IClient& connection;
    const std::vector<std::string>& words;
    bool verbose;
};

// Asks the context for its connection, so a sub-command that can answer from its words alone may
// check them before calling this.
SchedulerRun schedulerRun()
{
    CommandContext& context = CommandContext::current();
    pelk::IClient& connection = context.getConnection();
    const CCmdOption& options = context.getOptions();
    return {context, connection, context.words, options.verbose};
}

// Gives -1, so a sub-command called with too few words counts as failed although it only printed
// help.
int printSchedulerHelp(const std::vector<std::string>& words)
{
    printPowerSchedulerHelp(words, 1);
    return -1;
}

// The method's details are running text: in JSON mode they stay off the
// documents' standard output.
std::ostream& detailStream() { return commentaryStream(CommandContext::current().getOptions()); }

void printReturnStatus(const pelk::MakerMethodReply& reply, bool verbose)
{
    if (verbose) {
        detailStream() << "Invoke method return with status : " << reply.returnValue << "\n";
    }
}

// Without outputs the heading is left out too, so it never stands alone above an empty list.
void printOutputArguments(const pelk::MakerMethodReply& reply, bool verbose)
{
    if (reply.outputs.empty() || !verbose) {
        return;
    }
    std::ostream& out = detailStream();
    out << "Output Argument : \n";
    for (const auto& [name, value] : reply.outputs) {
        out << "\t" << padRight(name, kSchedulerArgumentWidth) << " = " << value << "\n";
    }
}

// Maps the scheduler's status for a new schedule to a message; only 0 is a success. A status
// without a case, such as 4, falls to the default and is shown as a number.
int reportScheduleCreated(std::uint32_t returnValue)
{
    switch (returnValue) {
    case 0:
        reportResult(0, "Powerscheduler created successfully", "");
        return 0;
    case 1:
        return reportFailure("Error: Invalid arguments passed");
    case 2:
        return reportFailure("Error: Name length is invalid");
    case 3:
        return reportFailure("Error: The name is already in use. Choose a different name.");
    case 5:
        return reportFailure(
            "Error: You have reached the limit of 3 powerschedules. Delete an existing schedule to create a new one.");
    case 6:
        return reportFailure("Error: Failed to create powerscheduler, Power operation not allowed.");
    default:
        return reportFailure("Error: Failed to create powerscheduler, status: " + std::to_string(returnValue));
    }
}

// Like the mapping for a new schedule, but without a case for status 3: here it falls to the
// default and reads "Error: Failed to update powerscheduler, status: 3".
int reportScheduleUpdated(std::uint32_t returnValue, const std::string& name)
{
    switch (returnValue) {
    case 0:
        reportResult(0, "Powerscheduler '" + name + "' updated successfully", "");
        return 0;
    case 1:
        return reportFailure("Error: Invalid arguments passed");
    case 2:
        return reportFailure("Error: Name length is invalid");
    case 5:
        return reportFailure("Error: You have reached the limit of 3 powerschedules.");
    case 6:
        return reportFailure("Error: Power operation not allowed.");
    default:
        return reportFailure("Error: Failed to update powerscheduler, status: " + std::to_string(returnValue));
    }
}

// A step of the update that got no usable answer: what the system holds under
// `name` is not known, and nothing more is sent to find out or to mend it.
int reportScheduleStateUnknown(const std::string& name, const std::exception& error)
{
    return reportCaughtFailure("Error: Update failed - the state of schedule '" + name +
                                   "' is not known; see it with 'enumerate powerscheduler'",
                               error);
}

// After an update the system refused, the old schedule goes back as it was;
// the user is told whether it did.
void restoreSchedule(const SchedulerRun& run, const std::string& name, const pelk::StoredPowerSchedule& old)
{
    try {
        // The stored operation is sent as it was read back, without powerOperationText, because it
        // comes from the system and not from a typed word.
        const std::uint32_t returnValue =
            pelk::schedulePowerTimer(&run.connection, run.context.getOptions().host, old.dateTime,
                                     old.powerOperation, name)
                .returnValue;
        // Both branches report -1: even a restored schedule means that the update itself failed.
        if (returnValue == 0) {
            reportResult(-1, "Error: Update failed - previous schedule '" + name + "' restored", "");
        } else {
            reportResult(-1,
                         "Error: Update failed - previous schedule '" + name +
                             "' could not be restored, status: " + std::to_string(returnValue),
                         "");
        }
    } catch (const std::exception& error) {
        // A resend whose outcome is unclear must not be reported as "could not be restored", since
        // the old schedule may be in place after all.
        if (!pelk::failedWithoutChange(error)) {
            reportScheduleStateUnknown(name, error);
            return;
        }
        reportResult(-1, "Error: Update failed - previous schedule '" + name + "' could not be restored",
                     error.what());
    }
}

// The scheduler's first instance, through which schedules are deleted; none
// is reported as an error.
std::optional<pelk::CCIMObjectPath> deletingInstance(const SchedulerRun& run)
{
    const std::vector<pelk::CCIMObjectPath> instances = pelk::powerSchedulerInstanceNames(&run.connection);
    if (instances.empty()) {
        reportError(-1, "Error: No powerscheduler instances found");
        return std::nullopt;
    }
    // Callers use this one instance for the whole deletion; the remaining ones are not tried.
    return instances.front();
}

// Deletes the schedule `name` through `instance` and reports how it went: 0
// when deleted. A failure is reported as the delete word's own, unless
// `passOnUnknown` and the system's answer is not known: that error passes on
// unreported.
int deleteNamedSchedule(const SchedulerRun& run, const pelk::CCIMObjectPath& instance, const std::string& name,
                        bool passOnUnknown)
{
    try {
        const pelk::MakerMethodReply reply = pelk::deleteSchedulePowerTimer(&run.connection, instance, name);
        // Printed before the status is judged, so verbose output shows the raw number for refusals
        // as well.
        printReturnStatus(reply, run.verbose);
        if (reply.returnValue == 0) {
            reportResult(0, "Powerscheduler '" + name + "' deleted successfully", "");
            return 0;
        }
        if (reply.returnValue == 1) {
            return reportFailure("Error: Invalid arguments passed");
        }
        return reportFailure("Error: Failed to delete powerscheduler, status: " + std::to_string(reply.returnValue));
    } catch (const std::exception& error) {
        // The update passes true here, because it must tell a refused deletion, after which the
        // old schedule still stands, from one whose outcome is unclear. The delete sub-command
        // passes false and gets every std::exception reported here.
        if (passOnUnknown && !pelk::failedWithoutChange(error)) {
            throw;
        }
        reportCaughtFailure("Error: Failed to delete powerscheduler '" + name + "'", error);
        return -1;
    }
}

// Creates the schedule anew. When the system refuses it, the old one is sent
// again; when its answer is not known, nothing more is sent (the new one may
// be in place).
int createReplacement(const SchedulerRun& run, const std::string& name, const std::string& dateTime,
                      const std::string& operation, const std::optional<pelk::StoredPowerSchedule>& old)
{
    // Set inside the try block and judged after it, so that the handler covers the call and its
    // verbose line but not the reporting of a refusal.
    std::uint32_t returnValue = 0;
    try {
        const pelk::MakerMethodReply reply = pelk::schedulePowerTimer(
            &run.connection, run.context.getOptions().host, dateTime, powerOperationText(operation), name);
        printReturnStatus(reply, run.verbose);
        returnValue = reply.returnValue;
    } catch (const std::exception& error) {
        // This test comes before any restoring: sending the old schedule while the new one may
        // exist could leave the system with a mixture nobody asked for.
        if (!pelk::failedWithoutChange(error)) {
            return reportScheduleStateUnknown(name, error);
        }
        // `old` is empty when no schedule of that name was found before the deletion; then there
        // is nothing to put back.
        if (old) {
            restoreSchedule(run, name, *old);
        }
        // The restore has reported only its own outcome. The original error goes on to the caller,
        // which reports why the create failed.
        throw;
    }
    // The refusal is reported first and the restore second, so the user reads the cause before the
    // state that the schedule was left in. The refusal's result is returned even when the restore
    // succeeds.
    const int result = reportScheduleUpdated(returnValue, name);
    if (result != 0 && old) {
        restoreSchedule(run, name, *old);
    }
    return result;
}

}  // namespace

int runGuarded(const std::function<int()>& operation)
{
    try {
        // An empty function becomes an exception inside the try block, so it takes the same
        // reporting path as a failing operation.
        if (!operation) {
            throw std::bad_function_call();
        }
        return operation();
    } catch (const std::exception& error) {
        reportCaughtFailure("Error: Operation failed", error);
        return -1;
    }
}

// Dispatches on word 1 in exact lower case: "add" runs, while "Add" gets the help text. The
// command word alone prints the usage, and no words at all fall through to the help. Whatever
// prints usage or help gives -1.
int doPowerscheduler()
{
    const CommandContext& context = CommandContext::current();
    const std::vector<std::string>& words = context.words;
    if (words.size() == 1) {
        printPowerSchedulerCommandUsage();
        return -1;
    }
    if (words.size() >= 2) {
        if (words[1] == "add") {
            return runGuarded(addPowerSchedule);
        }
        if (words[1] == "update") {
            return runGuarded(updatePowerSchedule);
        }
        if (words[1] == "delete") {
            return runGuarded(deletePowerSchedule);
        }
        if (words[1] == "clear") {
            return runGuarded(clearPowerSchedules);
        }
    }
    printPowerSchedulerHelp(words, 1);
    return -1;
}

// Needs five words: with "powerscheduler add <time> off <name>", word 2 is the time, word 3
// becomes "8" and word 4 is the name. An operation word that is not recognised is still sent as
// typed, and the system's status decides.
int addPowerSchedule()
{
    const SchedulerRun run = schedulerRun();
    if (run.words.size() < 5) {
        return printSchedulerHelp(run.words);
    }
    const pelk::MakerMethodReply reply =
        pelk::schedulePowerTimer(&run.connection, run.context.getOptions().host, run.words[2],
                                 powerOperationText(run.words[3]), run.words[4]);
    printReturnStatus(reply, run.verbose);
    printOutputArguments(reply, run.verbose);
    return reportScheduleCreated(reply.returnValue);
}

int deletePowerSchedule()
{
    const SchedulerRun run = schedulerRun();
    if (run.words.size() < 3) {
        return printSchedulerHelp(run.words);
    }
    const std::optional<pelk::CCIMObjectPath> instance = deletingInstance(run);
    // Without an instance the error has already been reported, so only -1 is left to return.
    // Passing false keeps every failure of the deletion reported as the delete word's own.
    return instance ? deleteNamedSchedule(run, *instance, run.words[2], false) : -1;
}

// Replaces a schedule by deleting and recreating it under the same name. The order matters: check
// the new values, read the old schedule, find the instance, delete, create. Every check that can
// stop the update without loss comes before the deletion.
int updatePowerSchedule()
{
    // The words are counted before schedulerRun asks for the connection, so a call with too few
    // words ends with the help text.
    if (CommandContext::current().words.size() < 5) {
        return printSchedulerHelp(CommandContext::current().words);
    }
    const SchedulerRun run = schedulerRun();
    const std::string& name = run.words[2];
    const std::string& dateTime = run.words[3];
    const std::string& operation = run.words[4];
    // The new schedule is checked before the old one is deleted, and the old
    // one is read so that it can be put back when the new one is refused.
    if (dateTime.empty() || powerOperationCode(operation) < 0) {
        // Stricter than add: a word with a negative code, such as "foo", is refused here instead
        // of being passed on, because by the time the system judged it the old schedule would be
        // gone.
        return reportFailure("Error: Update failed - invalid schedule for '" + name + "'");
    }
    // A name that is not found leaves `old` empty and does not stop the update; the deletion that
    // follows then decides whether it goes on.
    const std::optional<pelk::StoredPowerSchedule> old = pelk::findStoredPowerSchedule(&run.connection, name);
    // Time and operation are both needed to send the old schedule again. If either is empty it
    // could not be restored, so the update stops while the schedule still exists.
    if (old && (old->dateTime.empty() || old->powerOperation.empty())) {
        return reportFailure("Error: Update failed - existing schedule '" + name +
                             "' cannot be read back to keep it safe");
    }
    const std::string notDeleted = "Error: Update failed - could not delete existing schedule '" + name + "'";
    const std::optional<pelk::CCIMObjectPath> instance = deletingInstance(run);
    if (!instance) {
        return reportFailure(notDeleted);
    }
    try {
        if (deleteNamedSchedule(run, *instance, name, true) != 0) {
            return reportFailure(notDeleted);
        }
    } catch (const std::exception& error) {
        // deleteNamedSchedule lets an exception out only when the outcome of the deletion is
        // unclear. Creating now could collide with a schedule that still exists, so the update
        // ends here.
        return reportScheduleStateUnknown(name, error);
    }
    return createReplacement(run, name, dateTime, operation, old);
}

// Clears the instances one after another. A refusal, or an error that changed nothing, marks the
// run as failed but the loop goes on: if the second of three is refused, the third is still
// cleared and the result is -1.
int clearPowerSchedules()
{
    const SchedulerRun run = schedulerRun();
    const std::vector<pelk::CCIMObjectPath> instances = pelk::powerSchedulerInstanceNames(&run.connection);
    bool failed = false;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        try {
            const std::uint32_t returnValue = pelk::clearAllSchedulePowerTimers(&run.connection, instances[i]).returnValue;
            if (returnValue == 0) {
                reportResult(0, "Cleared all the instance successfully", "");
            } else {
                reportResult(-1, "Failed to clear instance " + std::to_string(i) + ", status: " +
                                     std::to_string(returnValue), "");
                failed = true;
            }
        } catch (const std::exception& error) {
            reportCaughtFailure("Failed to clear timers for instance " + std::to_string(i), error);
            // After a reply that did not come nothing more is sent.
            if (!pelk::failedWithoutChange(error)) {
                return -1;
            }
            failed = true;
        }
    }
    // Nothing to clear counts as success; the loop did not run, so `failed` is still false and the
    // result is 0.
    if (instances.empty()) {
        reportResult(0, "No power scheduler entries to clear", "");
    }
    return failed ? -1 : 0;
}

}  // namespace vantrel
