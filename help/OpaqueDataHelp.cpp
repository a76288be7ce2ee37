// Help of the opaquemanagementdata target.
#include "help/Help.h"
#include "help/HelpExamples.h"
#include "help/HelpRows.h"

#include <string>

namespace vantrel {
namespace {

using namespace helprows;

// The common shape of an argument help: usage, aligned arguments, example. The rows may be given
// in any order because the table sorts them by word, and a repeated word keeps its first row.
void printWithTable(const std::string& usage, const std::vector<Row>& rows, const std::string& example) {
    printUsageSection({usage});
    HelpTable table;
    addRows(table, rows);
    printDescriptions(table, 1);
    printExampleSection({example});
}

// Without it a write or import keeps the data after the bytes it wrote.
Row truncateAfter() { return {"truncate[Optional]", "drop the data after the bytes written"}; }

// runSubWordRule calls this after printing the description, with index at a word of the table in
// printOpaqueManagementDataHelp. A word added to that table without a branch here gets the last
// case, a usage line of the word alone.
void printOpaqueDataUsage(const HelpWords& words, std::size_t index) {
    const std::string& word = words[index];
    if (word == "write") {
        // The offsettowrite row is written out here, so a change to helprows::offsetToWrite does
        // not reach the help of write.
        printWithTable("write <offsettowrite> <datatowrite> <[<locktoken>] [truncate]",
                       {{"datatowrite", "data to write in opaque in form of string"},
                        lockToken(),
                        truncateAfter(),
                        {"offsettowrite", "offset ranges from 0 to maxsize-1 of the opaque"}},
                       "write 0 \"opaquedata\"");
    } else if (word == "importfromuri") {
        // The example stands for its length and URI with quoted descriptions; they are places to
        // fill in, not values to type.
        printWithTable("importfromuri <offsettowrite> <bytestowrite> <URI> [truncate]",
                       {uri("Import data from the given URI"), bytesToWrite(), offsetToWrite(), truncateAfter()},
                       "importfromuri 0 \"length of the data to read\" \"Read the data from the given URI\"");
    } else if (word == "read") {
        printWithTable("read <offsettoread> <bytestoread>  <[<locktoken>]",
                       {bytesToRead(), lockToken(), offsetToWrite()}, "read 0 5");
    } else if (word == "exportfromuri") {
        printWithTable("exportfromuri <offsettowrite> <bytestowrite> <URI>",
                       {uri("Export data from the given URI"), bytesToWrite(), offsetToWrite()},
                       "exportfromuri 0 \"length of the data to read\" \"Export data from the given URI\"");
    } else if (word == "reassignowner") {
        // std::string is needed around the first literal, since kUser is a character pointer too
        // and two pointers cannot be joined with +.
        printWithTable("reassignowner <username>", {userAccounts()},
                       std::string("reassignowner ") + helpexamples::kUser);
    } else if (word == "assignaccess") {
        // The example gives two activities as separate words, read and write, after the user name.
        printWithTable("assignaccess <username> <activities>", {opaqueActivities(), userAccount()},
                       std::string("assignaccess ") + helpexamples::kUser + " read write");
    } else if (word == "lock") {
        // lock prints its usage line alone, without a table or example.
        printUsageSection({"lock <true/false> [<locktoken>]"});
    } else {
        // Of the words in the table, show and delete end up here.
        printWordUsage(words, index);
    }
}

}  // namespace

// Shown when no sub-word is left, for "help" and after an unknown word. The lines keep this order
// and give a shorter syntax than the usage lines, which also name optional arguments such as
// truncate. A new sub-word needs a line here, a row in the table below and, if it takes arguments,
// a branch in printOpaqueDataUsage.
void printOpaqueManagementDataAllowedCommands() {
    printSection("Allowed commands", {
        "show",
        "write <offsettowrite> <datatowrite>",
        "importfromuri <offsettowrite> <bytestowrite> <URI>",
        "read <offsettoread> <bytestoread>",
        "exportfromuri <offsettowrite> <bytestowrite> <URI>",
        "lock <true/false> [<locktoken>]",
        "reassignowner <username>",
        "assignaccess <username> <activities>",
        "delete",
    });
}

// index is the place of the sub-word, one past the target word. With the words
// "opaquemanagementdata lock" and index 1 it prints the description of lock and then its usage;
// with index 2 no word is left and the allowed list is printed.
void printOpaqueManagementDataHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this Opaquemanagementdata"},
            {"write", "Writes the given datavalue at the given offset"},
            {"importfromuri", "Writes the data from the URI specified at the given offset"},
            {"read", "Reads the data from the given offset"},
            {"exportfromuri", "Writes the data to the specified URI at the given offset"},
            {"lock", "Locks or unlocks this Opaquemanagementdata"},
            {"reassignowner", "Assigns new owner to this Opaquemanagementdata"},
            {"assignaccess", "Assigns access to the users"},
            {"delete", "Deletes this Opaquemanagementdata"},
        }),
        printOpaqueManagementDataAllowedCommands,
        printOpaqueDataUsage,
    };
    runSubWordRule(help, words, index);
}

}  // namespace vantrel
