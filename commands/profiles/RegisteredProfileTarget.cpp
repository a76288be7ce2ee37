// The registeredprofile target and the advertised-profile answer.
#include "commands/profiles/RegisteredProfileTarget.h"

#include "commands/EnumerateRecords.h"
#include "commands/InstanceCollectors.h"
#include "commands/profiles/RegisteredProfileRecord.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <iostream>

namespace vantrel {

// Opens, lists and shows registered profiles, and answers whether a named profile is advertised.
// Listing and showing both build their records with makeRegisteredProfileDispatcher, so a profile
// reads alike in either. The advertised question opens no target: it asks over the enumerate
// connection and writes plain text straight to the console.
int openRegisteredProfileTarget(const TargetStep& step)
{
    return openTarget<CRegisteredProfileJsonIo>(step, &pelk::CIM_RegisteredProfile::enumerate,
                                                collectClassInstances<pelk::CIM_RegisteredProfile>);
}

int enumerateRegisteredProfiles(TargetType type)
{
    return enumerateInstances<pelk::collectRegisteredProfiles, makeRegisteredProfileDispatcher>(type);
}

int CRegisteredProfileJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printRegisteredProfileTargetHelp);
    }
    if (!equalsIgnoreCase(words[0], "show")) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
        return -1;
    }
    const pelk::RegisteredProfileInfo info = pelk::makeRegisteredProfileInfo(instance_->snapshot());
    return showRecord(makeRegisteredProfileDispatcher(info, openedInstanceNumber()), jsonOutput_);
}

// A profile that is not advertised is an answer, not a failure, so it gives 0 too. Name "X" with
// version "1.0" reads "X profile is advertised at 1.0"; an empty version drops the ending.
int answerProfileAdvertised(const std::string& name, const std::string& version)
{
    const bool advertised = pelk::isProfileRegistered(&enumerateConnection(), name, version);
    std::cout << name << " profile " << (advertised ? "is advertised" : "is not advertised");
    if (!version.empty()) {
        std::cout << " at " << version;
    }
    std::cout << std::flush;
    return 0;
}

}  // namespace vantrel
