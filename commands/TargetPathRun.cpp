// The text-mode entry of the command tree: with command words the walk, without
// them the answer of the path's last target (its help, or "Invalid Command"),
// given before anything is opened; without a path, the commands that need no
// target ("show", "enumerate", the profile question). In JSON mode the root is
// reached directly. Path words are refused in the catalog's words in both modes.
#include "commands/TargetPathRun.h"

#include "cim/profiles/RegisteredProfiles.h"
#include "commands/EnumerateAll.h"
#include "commands/FailedReadReport.h"
#include "commands/RootJsonIo.h"
#include "commands/TargetTable.h"
#include "commands/profiles/RegisteredProfileTarget.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "core/TargetVocabulary.h"
#include "help/Help.h"

#include <iostream>
#include <span>

namespace vantrel {

namespace {

int runRoot()
{
    CRootJsonIo root;
    return root.execute();
}

int failLine(const std::string& text)
{
    std::cerr << text << "\n" << std::flush;
    return -1;
}

int isProfileAdvertised(const std::vector<std::string>& words)
{
    if (words.size() < 3 || words[1] != "isadvertised") {
        std::cout << "Invalid command\n"
                  << "Usage : registeredprofile isadvertised <\"profilename\"> [<version>]" << std::flush;
        return -1;
    }
    return answerProfileAdvertised(pelk::normalizeProfileName(words[2]), words.size() > 3 ? words[3] : "");
}

// Reports the first of the words that names no target instance, as the walk
// would (10003 for a wrong instance part, 10001 for a word that is no target
// word); false when every word reads.
bool refusePathWords(std::span<const std::string> path)
{
    for (const std::string& word : path) {
        const PathWord pathWord = readPathWord(word);
        if (!pathWord.validInstance()) {
            reportFailure(CMessageCatalog::format(CatalogCode::InvalidInstanceNumberIn, word));
            return true;
        }
        if (!pathWord.knownTarget()) {
            reportFailure(CMessageCatalog::format(CatalogCode::InvalidTargetPathAt, word));
            return true;
        }
    }
    return false;
}

// A path without a command word: the last target's help (the usage text when
// it has none), or "Invalid Command" for a target that gives no help there; -1.
int answerMissingCommandWord(const std::string& lastWord)
{
    const TargetRow* row = findTargetRow(readPathWord(lastWord).type);
    if (row != nullptr && row->refusesMissingWord) {
        return reportFailure("Invalid Command");
    }
    if (!printTargetHelp(targetBaseName(lastWord), 0)) {
        printUsage();
    }
    return -1;
}

int doEnumerate(const std::vector<std::string>& words)
{
    if (words.empty()) {
        printUsage();
        return 0;
    }
    // "show" needs a target: the usage says how to name one, and the exit
    // code tells a script that nothing was shown.
    if (words[0] == "show") {
        printUsage();
        return -1;
    }
    if (words[0] == "registeredprofile") {
        return isProfileAdvertised(words);
    }
    if (words[0] != "enumerate") {
        return failLine("Error: Invalid command '" + words[0] + "'");
    }
    if (words.size() < 2) {
        std::cerr << "Error: enumerate needs to be followed by the target\n"
                  << "Example: enumerate computersystem\n"
                  << std::flush;
        return -1;
    }
    if (words[1] == "all") {
        return printEnumerateAll();
    }
    if (lookupTargetType(words[1]) == kUnknownTargetType) {
        return failLine("Error: Invalid request to enumerate '" + words[1] + "'");
    }
    return runRoot();
}

}  // namespace

namespace {

int walkTargetPath()
{
    CommandContext& context = CommandContext::instance();
    const CCmdOption& options = context.getOptions();
    if (options.jsonMode) {
        return runRoot();
    }
    const std::vector<std::string> words = context.words;
    if (context.targetIndex >= options.targets.size()) {
        return doEnumerate(words);
    }
    const std::span<const std::string> path(options.targets.begin() + static_cast<std::ptrdiff_t>(context.targetIndex),
                                            options.targets.end());
    // The first word is refused before the connection is opened; the walk
    // refuses the others as it reaches them.
    if (!words.empty()) {
        return refusePathWords(path.first(1)) ? -1 : runRoot();
    }
    return refusePathWords(path) ? -1 : answerMissingCommandWord(path.back());
}

}  // namespace

// The reads a command's records make beyond their own instances are noted
// when they fail, so a record prints what was read; whatever failed and was
// not reported where the record was printed is reported here: a command
// whose reads failed never ends in success.
int executeTargetPath() { return runNotingFailedReads(walkTargetPath); }

}  // namespace vantrel
