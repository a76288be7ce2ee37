// Text-mode read and lock of an opaque data element.
#include "commands/profiles/OpaqueDataExec.h"

#include "commands/FailureReport.h"
#include "commands/profiles/OpaqueDataRequest.h"
#include "commands/profiles/OpaqueDataWords.h"
#include "core/CommandContext.h"
#include "help/Help.h"

#include <exception>
#include <iostream>

namespace vantrel {

namespace {

// Carries out "read" and "lock" on one opaque data element and prints the outcome. execute() picks
// the flow from the first word; each flow then checks the word count, turns the words into a
// request and only then calls the system. A wrong count, a bad word or a thrown error is written
// to standard error and gives -1, so nothing is sent unless the words were accepted. Results go to
// standard output.
int printInsufficientArguments(const std::vector<std::string>& words, bool withBanner)
{
    std::cerr << "Invalid: Insufficient arguments\n";
    if (withBanner) {
        std::cout << "----Check the Help Below----\n\n";
    }
    printOpaqueManagementDataHelp(words, 0);
    return -1;
}

// Call this only when read.request is empty, as badKind and badWord describe the word that
// prevented a request.
int printBadWord(const OpaqueDataWordsRead& read)
{
    std::cerr << "Invalid " << read.badKind << " " << read.badWord << std::flush;
    return -1;
}

}  // namespace

int COpaqueManagementDataExec::execute()
{
    const std::vector<std::string> words = CommandContext::current().words;
    // Everything other than an exact "lock", including an empty word list, goes to readData(),
    // whose count check then decides.
    if (!words.empty() && words[0] == "lock") {
        return lock(words);
    }
    return readData(words);
}

int COpaqueManagementDataExec::readData(const std::vector<std::string>& words)
{
    // The count is checked before the words are parsed, so too few or too many give the help text
    // and not a complaint about one word.
    if (!readWordCountFits(words.size())) {
        return printInsufficientArguments(words, true);
    }
    const OpaqueDataWordsRead read = readReadWords(words);
    if (!read.request) {
        return printBadWord(read);
    }
    std::uint64_t length = read.request->length;
    std::string data;
    try {
        pelk::CIM_OpaqueManagementData::readData(instance_, read.request->offset, length, data,
                                                 read.request->lockToken);
    } catch (const std::exception& error) {
        printFailure("Error: Reading data\n", error);
        // The hint about the offset is added only when the method itself refused the read; for
        // other errors it would mislead.
        if (refusedByMethod(error)) {
            std::cerr << "\nMake sure data is available for reading at this offset" << std::flush;
        }
        return -1;
    }
    std::cout << "Data read :\n";
    // The unformatted write sends exactly data.size() bytes, zero bytes included, and adds no line
    // end, so binary content is not altered by the printing.
    std::cout.write(data.data(), static_cast<std::streamsize>(data.size()));
    std::cout << std::flush;
    return 0;
}

int COpaqueManagementDataExec::lock(const std::vector<std::string>& words)
{
    if (!lockWordCountFits(words.size())) {
        return printInsufficientArguments(words, false);
    }
    const OpaqueDataWordsRead read = readLockWords(words);
    if (!read.request) {
        return printBadWord(read);
    }
    // A copy of the request's token goes into the call, and the same variable is what gets printed
    // afterwards.
    std::vector<std::uint8_t> token = read.request->lockToken;
    try {
        pelk::CIM_OpaqueManagementData::Lock(instance_, read.request->lock, token);
    } catch (const std::exception& error) {
        printFailure("Error: Locking data\n", error);
        return -1;
    }
    std::cout << "Lock was Successful, " << "Lock Token:";
    // The token follows the colon only when the request was to lock; otherwise the line ends
    // there.
    if (read.request->lock) {
        std::cout << lockTokenText(token);
    }
    std::cout << std::flush;
    return 0;
}

// The caller's message already ends its own line, so the reason starts on a fresh one. The raw
// error text is added only from verbose level 1 on.
void COpaqueManagementDataExec::printFailure(const char* message, const std::exception& error) const
{
    std::cerr << message;
    printReasonLine(std::cerr, error);
    if (verboseLevel_ > 0) {
        std::cerr << "Error: " << error.what() << "\n";
    }
}

}  // namespace vantrel
