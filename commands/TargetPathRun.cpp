// The text-mode entry of the command tree: the first path word decides between
// the target's help and the walk; without a path, the commands that need no
// target ("show", "enumerate", the profile question). In JSON mode the root is
// reached directly and reports through the catalog.
#include "commands/TargetPathRun.h"

#include "cim/profiles/RegisteredProfiles.h"
#include "commands/EnumerateAll.h"
#include "commands/RootJsonIo.h"
#include "commands/TargetTable.h"
#include "core/CommandContext.h"
#include "help/Help.h"

#include <iostream>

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

int executeTargetPath()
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
    const std::string word = options.targets[context.targetIndex];
    // The root reads the word again when it opens it, with the catalogued texts.
    const PathWord pathWord = readPathWord(word);
    if (!pathWord.validInstance()) {
        return failLine("Error: Invalid instance number in '" + word + "'");
    }
    if (!pathWord.knownTarget()) {
        return failLine("Error: Invalid target path at '" + word + "'");
    }
    if (!words.empty()) {
        return runRoot();
    }
    if (!printTargetHelp(targetBaseName(word), 0)) {
        printUsage();
    }
    return -1;
}

}  // namespace vantrel
