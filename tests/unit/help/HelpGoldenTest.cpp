// Walks golden/cases.txt: each case is a vantrel command line whose help
// output must equal its golden files byte for byte (standard output, and
// standard error when the case names a file for it, else nothing).
#include "HelpCapture.h"

#include "help/Help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel::testing {
namespace {

const std::filesystem::path kGoldenDir = VANTREL_HELP_GOLDEN_DIR;

struct GoldenCase {
    int line = 0;
    std::string outFile;
    std::string errFile;  // empty: nothing may reach standard error
    std::string commandLine;
    // The tokens left over once options and markers are taken out, in their order. runCase gives
    // them both to the context and to routeHelp.
    std::vector<std::string> words;
    std::string targetPath;
    bool shell = false;
    std::string call;  // a printer without arguments, called directly
    bool fails = false;  // the help's result is -1
};

// Strips spaces only; tabs stay. For "  a b " the first kept index is 2 and the last is 4, so
// substr(2, 3) gives "a b". A text of spaces alone returns early, because substr would throw on
// npos.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Splits at white space without any quoting, so a word cannot contain a blank. "-t" and "@call"
// also consume the token after them: "help -t /x @fails discover" gives the words help and
// discover, the target path /x and fails set.
void readArguments(const std::string& commandLine, GoldenCase& golden) {
    std::istringstream tokens(commandLine);
    std::string token;
    while (tokens >> token) {
        if (token == "-t") {
            tokens >> golden.targetPath;
        } else if (token == "@shell") {
            golden.shell = true;
        } else if (token == "@call") {
            tokens >> golden.call;
        } else if (token == "@fails") {
            golden.fails = true;
        } else {
            golden.words.push_back(token);
        }
    }
}

// Lines: "<stdout file> | <stderr file or -> | <command line>"; # starts a comment.
std::vector<GoldenCase> readCases() {
    std::ifstream file(kGoldenDir / "cases.txt");
    std::vector<GoldenCase> cases;
    std::string text;
    int number = 0;
    while (std::getline(file, text)) {
        // Counted before blank and comment lines are skipped, so the number in a failure message
        // matches the line in an editor.
        ++number;
        // The empty test must come first, since front() on an empty string is undefined.
        if (trim(text).empty() || trim(text).front() == '#') {
            continue;
        }
        const auto first = text.find('|');
        // For "a.txt | - | help x" the bars are at 6 and 10, so the middle field is the 3
        // characters from 7 on, " - ". Whatever follows the second bar belongs to the command
        // line, further bars included.
        const auto second = text.find('|', first + 1);
        GoldenCase golden;
        golden.line = number;
        golden.outFile = trim(text.substr(0, first));
        golden.errFile = trim(text.substr(first + 1, second - first - 1));
        if (golden.errFile == "-") {
            golden.errFile.clear();
        }
        golden.commandLine = trim(text.substr(second + 1));
        readArguments(golden.commandLine, golden);
        cases.push_back(golden);
    }
    return cases;
}

std::string readGolden(const std::string& name) {
    std::ifstream file(kGoldenDir / name, std::ios::binary);
    // Names the missing file, which as an empty text could otherwise equal an empty output. It is
    // not an ASSERT, because those return without a value and this function returns a string.
    EXPECT_TRUE(file.good()) << "missing golden file " << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::map<std::string, void (*)()>& directPrinters() {
    static const std::map<std::string, void (*)()> printers = {
        {"printStaticSubscribeHelp", printStaticSubscribeHelp},
        {"printDynamicSubscribeHelp", printDynamicSubscribeHelp},
        {"printPowerSchedulerCommandUsage", printPowerSchedulerCommandUsage},
    };
    return printers;
}

HelpOutput runCase(const GoldenCase& golden, int& result) {
    // A directly called printer has no result, so its case keeps this 0 and must not be marked
    // @fails.
    result = 0;
    if (!golden.call.empty()) {
        // at() throws for a name that is not in the map, so a misspelt @call fails instead of
        // being passed over.
        return captureHelp(directPrinters().at(golden.call));
    }
    setContext(golden.words, golden.targetPath, golden.shell);
    HelpOutput output = captureHelp([&] { result = routeHelp(golden.words); });
    // Cleared after each routed case, so that its target path and shell flag do not reach the next
    // one.
    resetContext();
    return output;
}

TEST(HelpGolden, EveryCasePrintsItsGoldenText) {
    const auto cases = readCases();
    // An unreadable cases.txt gives no cases, and without this check the loop would pass having
    // tested nothing.
    ASSERT_FALSE(cases.empty());
    for (const auto& golden : cases) {
        SCOPED_TRACE("cases.txt line " + std::to_string(golden.line) + ": " + golden.commandLine);
        int result = 0;
        const HelpOutput output = runCase(golden, result);
        EXPECT_EQ(result, golden.fails ? -1 : 0);
        EXPECT_EQ(output.out, readGolden(golden.outFile));
        EXPECT_EQ(output.err, golden.errFile.empty() ? std::string() : readGolden(golden.errFile));
    }
}

// The reverse of the test above: a golden file left behind by a removed case fails here. The files
// HelpDispatchTest reads come from the same directory, so they need a line in cases.txt as well.
TEST(HelpGolden, EveryGoldenFileIsUsedByACase) {
    std::set<std::string> used;
    for (const auto& golden : readCases()) {
        used.insert(golden.outFile);
        // Cases without an error file insert an empty name, which matches no directory entry.
        used.insert(golden.errFile);
    }
    for (const auto& entry : std::filesystem::directory_iterator(kGoldenDir)) {
        const std::string name = entry.path().filename().string();
        if (name != "cases.txt") {
            EXPECT_TRUE(used.count(name)) << name << " is not named in cases.txt";
        }
    }
}

}  // namespace
}  // namespace vantrel::testing
