// The JSON-mode software update request.
#include "commands/profiles/JsonSoftwareUpdate.h"

#include "cim/core/CIMClassPattern.h"
#include "cim/core/SecondaryRead.h"
#include "cim/services/SoftwareInstallation.h"
#include "commands/FailureReport.h"
#include "commands/NestedTargetRun.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"
#include "core/TargetVocabulary.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace vantrel {

namespace {

// The enumeration positions of the identities an installation service can
// update; an identity whose test fails counts as not updatable.
std::vector<std::int32_t> updatablePositions(pelk::IClient& connection)
{
    std::vector<std::int32_t> positions;
    std::int32_t position = 0;
    for (auto cursor = pelk::CIM_SoftwareIdentity::enumerate(&connection); !cursor.isEnd();
         cursor.next(), ++position) {
        try {
            const pelk::CIMHandle<pelk::CIM_SoftwareIdentity> software(
                std::make_unique<pelk::CIM_SoftwareIdentity>(pelk::getSoftwareIdentity(cursor)));
            if (pelk::isSoftwareUpdatable(software)) {
                positions.push_back(position);
            }
        } catch (const std::exception& error) {
            // Not offered for an update when the system cannot say; a test
            // that failed fails the request instead of shortening the list.
            pelk::rethrowUnlessAbsent(error);
        }
    }
    return positions;
}

bool isListed(const std::vector<std::int32_t>& positions, const std::string& word)
{
    try {
        return std::find(positions.begin(), positions.end(), std::stoi(word)) != positions.end();
    } catch (const std::exception&) {
        return false;
    }
}

// Runs "install <URI>" on software[<position word>] as a request of its own.
int installOnSoftware(CCmdOption options, const std::string& position, const std::string& uri)
{
    return runNestedTargetPath(std::move(options), "software[" + position + "]", {"install", uri});
}

int updateFromRequest(const CCmdOption& options, const std::vector<std::string>& words)
{
    pelk::IClient& connection = CommandContext::current().getConnection();
    // An enumeration that failed is its failure, not a system without the service.
    if (!pelk::firstInstanceOf<pelk::CIM_SoftwareInstallationServiceCapabilities>(&connection)) {
        pelk::raiseNotedFailure();
        return reportFailure("Software update is not supported by this DASH System.");
    }
    // A system without software has no instance at the position asked for
    // either: the agent gets that answer, not an empty one.
    if (!isListed(updatablePositions(connection), words[2])) {
        return reportFailure("Invalid software instance " + words[2]);
    }
    return installOnSoftware(options, words[2], words[3]);
}

}  // namespace

int jsonSoftwareUpdateCommand()
{
    CommandContext& context = CommandContext::current();
    const CCmdOption options = context.getOptions();
    const std::vector<std::string> words = context.words;
    if (words.size() < 4 || words[1] != "start") {
        return reportFailure("Invalid arguments");
    }
    try {
        return updateFromRequest(options, words);
    } catch (const std::exception& error) {
        if (pelk::readOutcome(error) == pelk::ReadOutcome::absent) {
            return reportFailure("Software Installation Services(s) Not Found.");
        }
        return reportCaughtFailure("Software Installation Services(s) Not Found.", error);
    }
}

}  // namespace vantrel
