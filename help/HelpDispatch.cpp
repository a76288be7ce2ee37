// The topic table of the command words, the installed target topics and the
// help dispatcher that finds the printer for the words of a command.
#include "help/Help.h"
#include "help/HelpContext.h"

#include "core/CommandContext.h"
#include "core/TargetVocabulary.h"

#include <array>
#include <iostream>
#include <string>
#include <unordered_map>

namespace vantrel {
namespace {

constexpr int kUnknownCommand = 18;
constexpr int kTextRedirectionCommand = 6;
constexpr int kUsbRedirectionCommand = 7;
constexpr int kKvmRedirectionCommand = 10;

void forwardRawHelp() { printRawHelp(2); }
void forwardIndicationHelp() { printIndicationHelp(2); }
void forwardCapabilitiesHelp() { printCapabilitiesHelp(helpContextWords()); }

constexpr HelpTopic command(std::int32_t id, std::string_view word, std::string_view description,
                            void (*printer)()) {
    return {id, word, description, printer, nullptr};
}

// Each row at the index of its id.
constexpr std::array<HelpTopic, 18> kTopics = {{
    command(0, "discover", "Discover DASH systems", printDiscoverHelp),
    command(1, "enumerate", "Enumerate a target resource", printEnumerateHelp),
    command(2, "shell", "Launch interactive DASH shell", printShellHelp),
    command(3, "raw", "Issue raw WS-Management commands", forwardRawHelp),
    command(4, "unown", "Clear provisioned credentials", printUnownHelp),
    command(5, "indication", "Manage event subscriptions", forwardIndicationHelp),
    command(6, "textredirection", "Configure text redirection", printTextRedirectionCommandHelp),
    command(7, "usbredirection", "Configure USB redirection", printUSBRedirectionCommandHelp),
    command(8, "recordlog", "View record logs", printRecordLogHelp),
    command(9, "logentry", "View log entries", printLogEntryHelp),
    command(10, "kvmredirection", "Configure KVM redirection", printKVMRedirectionCommandHelp),
    command(11, "listenevents", "Listen for DASH events", printListenEventsHelp),
    command(12, "account", "Manage accounts", printAccountHelp),
    command(13, "roles", "Manage roles", printRolesHelp),
    command(14, "softwareupdate", "Start software installation", printSoftwareUpdateHelp),
    command(15, "capabilities", "Display target capabilities", forwardCapabilitiesHelp),
    command(16, "help", "Display help", printHelpCommandHelp),
    command(17, "version", "Show vantrel version", printVersionHelp),
}};

// Installed once at start-up by the target table, row n of type n.
std::span<const HelpTopic> installedTargetTopics;

const std::unordered_map<std::string_view, int>& commandWordIds() {
    // Built once; a function-local static is initialised safely when two
    // threads ask at the same time.
    static const std::unordered_map<std::string_view, int> ids = [] {
        std::unordered_map<std::string_view, int> map;
        for (const auto& topic : commandHelpTopics()) {
            map.emplace(topic.word, topic.id);
        }
        return map;
    }();
    return ids;
}

bool isCommandAndTargetWord(int id) {
    return id == kTextRedirectionCommand || id == kUsbRedirectionCommand || id == kKvmRedirectionCommand;
}

}  // namespace

std::span<const HelpTopic> commandHelpTopics() { return kTopics; }

std::span<const HelpTopic> targetHelpTopics() { return installedTargetTopics; }

void installTargetHelpTopics(std::span<const HelpTopic> topics) { installedTargetTopics = topics; }

void printRegisteredProfileTargetHelp(const HelpWords&, std::size_t index) { printRegisteredProfileHelp(index); }
void printEthernetPortTargetHelp(const HelpWords&, std::size_t index) { printEthernetPortHelp(index); }
void printRecordLogTargetHelp(const HelpWords&, std::size_t) { printRecordLogHelp(); }
void printLogEntryTargetHelp(const HelpWords&, std::size_t) { printLogEntryHelp(); }

int lookupCommandWord(std::string_view word) {
    const auto& ids = commandWordIds();
    auto found = ids.find(word);
    return found == ids.end() ? kUnknownCommand : found->second;
}

bool printTargetHelp(const std::string& word, std::size_t index) {
    const HelpWords words = CommandContext::current().words;
    const TargetType type = lookupTargetType(word);
    for (const auto& topic : targetHelpTopics()) {
        if (topic.id == type) {
            topic.targetPrinter(words, index);
            return true;
        }
    }
    return false;
}

namespace {

int answerHelp(std::size_t position);

}  // namespace

// A help printer that said "Invalid help command" answered a word it does not
// know: the help it printed after that is advice, and the command failed.
int doHelp(std::size_t position) {
    takeInvalidHelpWord();
    const int result = answerHelp(position);
    return takeInvalidHelpWord() ? -1 : result;
}

namespace {

int answerHelp(std::size_t position) {
    auto& context = CommandContext::current();
    const CCmdOption& options = context.getOptions();
    const HelpWords words = context.words;
    // A single word is "help" alone; a position past the words (no word to
    // explain) gets the usage text too rather than reading past the list.
    if (words.size() == 1 || position >= words.size()) {
        printUsage();
        return 0;
    }
    // "help <word> ... help" asks about <word>: without this step the last
    // "help" routes here at position 0 and the leading "help" would answer
    // with the help of the help command instead.
    if (words[position] == "help" && position + 1 < words.size()) {
        ++position;
    }
    const std::string& word = words[position];
    // "all" stands with the target words in the usage text as the word of
    // "enumerate all"; that text is its help.
    if (word == "all") {
        printUsage();
        return 0;
    }
    const int id = lookupCommandWord(word);
    if (isCommandAndTargetWord(id) && position + 1 < words.size()) {
        printTargetHelp(word, position + 1);
        return 0;
    }
    if (id < kUnknownCommand) {
        commandHelpTopics()[static_cast<std::size_t>(id)].commandPrinter();
        return 0;
    }
    if (printTargetHelp(word, position + 1)) {
        return 0;
    }
    if (!options.targetGiven || options.targets.empty()) {
        // The usage text lists the words help knows; the line says this one is not among them.
        std::cerr << "Error: No help for '" << word << "': it is neither a command nor a target word\n" << std::flush;
        printUsage();
        return -1;
    }
    if (printTargetHelp(targetBaseName(options.targets.back()), position)) {
        return 0;
    }
    printSections(makeSections({{"Error", {"Invalid target type"}}}));
    printUsage();
    return -1;
}

}  // namespace

}  // namespace vantrel
