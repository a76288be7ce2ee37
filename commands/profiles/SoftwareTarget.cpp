// The software and upgradablesoftware targets.
#include "commands/profiles/SoftwareTarget.h"

#include "cim/core/InstanceCollector.h"
#include "cim/services/InstallFromURI.h"
#include "cim/services/SoftwareInventory.h"
#include "commands/EnumerateRecords.h"
#include "commands/FailureReport.h"
#include "commands/InstanceCollectors.h"
#include "commands/profiles/SoftwareRecord.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <exception>

namespace vantrel {

namespace {

using SoftwareHandle = pelk::CIMHandle<pelk::CIM_SoftwareIdentity>;

// The optional is always set here: no updatable software gives an empty vector, not nullopt.
// Failures leave as exceptions, which enumerateUpgradableSoftware catches.
std::optional<std::vector<pelk::SoftwareRecord>> updatableSoftwareRecords(pelk::IClient& connection)
{
    std::vector<pelk::SoftwareRecord> records;
    for (const SoftwareHandle& software : pelk::listUpdatableSoftware(&connection)) {
        records.push_back(pelk::makeSoftwareRecord(software->snapshot()));
    }
    return records;
}

}  // namespace

int openSoftwareTarget(const TargetStep& step)
{
    return openTarget<CSoftwareJsonIo>(step, &pelk::CIM_SoftwareIdentity::enumerate,
                                       collectClassInstances<pelk::CIM_SoftwareIdentity>);
}

int enumerateSoftware(TargetType type)
{
    return enumerateInstances<pelk::listSoftwareRecords, makeSoftwareDispatcher>(type);
}

// The instance number counts within the updatable identities only, so the same number can mean
// another identity here than in the software target. The list is read again on each open.
int openUpgradableSoftwareTarget(const TargetStep& step)
{
    return guardOpenStep(step, [&]() -> int {
        const std::vector<SoftwareHandle> updatable = pelk::listUpdatableSoftware(&step.connection);
        const std::int32_t position = step.instance == pelk::kAllInstances ? 0 : step.instance;
        // Has to come before the indexing below, which does not check its bounds. With three
        // identities 0 to 2 pass and 3 is refused; with none, even the default position 0 is
        // refused.
        if (position < 0 || static_cast<std::size_t>(position) >= updatable.size()) {
            return reportTargetNotFound(step);
        }
        // The target is a local object, so it lasts only until continueWalk returns.
        CSoftwareJsonIo target(updatable[static_cast<std::size_t>(position)]);
        return continueWalk(step, target);
    });
}

int enumerateUpgradableSoftware(TargetType type)
{
    // The records are collected by a local function that lets exceptions through, so they are
    // reported here with a not-found message that names the resource type.
    try {
        return enumerateRecords(type, updatableSoftwareRecords, makeSoftwareDispatcher);
    } catch (const std::exception& error) {
        reportCaughtFailure(CMessageCatalog::format(CatalogCode::NotFound, std::string(resourceTypeName(type))), error);
        return -1;
    }
}

int CSoftwareJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printSoftwareHelp);
    }
    // Only this branch takes a snapshot; installing works on the instance handle itself.
    if (equalsIgnoreCase(words[0], "show")) {
        const pelk::SoftwareRecord record = pelk::makeSoftwareRecord(instance_->snapshot());
        return showRecord(makeSoftwareDispatcher(record, openedInstanceNumber()), jsonOutput_);
    }
    // Compared exactly, unlike show: "Install" falls through to the invalid-command message below.
    if (words[0] == "install") {
        return install(words);
    }
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
    return -1;
}

int CSoftwareJsonIo::install(const std::vector<std::string>& words)
{
    // words[0] is "install" itself, so fewer than two words means that no URI was given. The check
    // protects the access to words[1] further down.
    if (words.size() < 2) {
        reportResult(-1, "Invalid Command", "");
        return -1;
    }
    try {
        std::string message;
        // 0 means success. For another result the text in message goes into the report; that path
        // and the exception path both reach the final return of -1.
        if (pelk::installFromURI(&instance_, words[1], message) == 0) {
            reportResult(0, "Software installation completed", "");
            return 0;
        }
        reportResult(-1, CMessageCatalog::format(CatalogCode::SoftwareInstallation, message), "");
    } catch (const std::exception& error) {
        reportCaughtFailure("Exception: Software installation", error);
    }
    return -1;
}

}  // namespace vantrel
