// The opaquemanagementdata target.
#include "commands/profiles/OpaqueDataTarget.h"

#include "cim/profiles/OpaqueData.h"
#include "commands/FailureReport.h"
#include "commands/InstanceCollectors.h"
#include "commands/profiles/OpaqueDataExec.h"
#include "commands/profiles/OpaqueDataRecord.h"
#include "commands/profiles/OpaqueDataRequest.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <exception>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace vantrel {

namespace {

using OpaqueWords = std::vector<std::string>;
using OpaqueDataCommand = std::function<int(COpaqueManagementDataJsonIo&, const OpaqueWords&)>;

// Opens and lists opaque data elements and runs one command on an opened element. executeThis
// picks the handler by the first word; in text mode "read" and "lock" go to
// COpaqueManagementDataExec instead of the handlers here. Handlers that take arguments check the
// word count, then the words, and only then call the element's operation, so a refused word sends
// no change. Changes that return no data share reportOpaqueChange, while read and lock wrap their
// result in a collection and write it as JSON.
constexpr const char* kInsufficientArguments = "Invalid : Insufficient arguments\n";
constexpr std::uint16_t kReadActivity = 5;
constexpr std::uint16_t kWriteActivity = 6;

// A command's words after the command word, as its help writes them.
struct WordForm {
    // Only the words that must be present, in command order; the optional ones appear in the usage
    // text alone. insufficientArgumentsText relies on that order to name what is missing.
    std::vector<std::string_view> required;
    std::string_view usage;
};

const WordForm kReadForm{{"<offsettoread>", "<bytestoread>"}, "read <offsettoread> <bytestoread> [<locktoken>]"};
const WordForm kWriteForm{{"<offsettowrite>", "<datatowrite>"},
                          "write <offsettowrite> <datatowrite> [<locktoken>] [truncate]"};
const WordForm kImportForm{{"<offsettowrite>", "<bytestowrite>", "<URI>"},
                           "importfromuri <offsettowrite> <bytestowrite> <URI> [truncate]"};
const WordForm kExportForm{{"<offsettowrite>", "<bytestowrite>", "<URI>"},
                           "exportfromuri <offsettowrite> <bytestowrite> <URI>"};
const WordForm kLockForm{{"<true/false>"}, "lock <true/false> [<locktoken>]"};
const WordForm kReassignForm{{"<username>"}, "reassignowner <username>"};
const WordForm kAssignForm{{"<username>", "<activities>"}, "assignaccess <username> read|write [read|write]"};

// The refusal as it has always read, then a line naming the words that are
// missing (or that there are too many) and the command's form.
std::string insufficientArgumentsText(std::string_view refusal, const OpaqueWords& words, const WordForm& form)
{
    // Word 0 is the command, so it is not counted as given; the empty case is handled apart
    // because size() - 1 would wrap around.
    const std::size_t given = words.empty() ? 0 : words.size() - 1;
    std::string line;
    // Called only after a count check failed, so having all the required words means there were
    // too many. "read 0" gives 1 of 2 and yields "Missing: <bytestoread>"; "read 0 16 ab cd" gives
    // 4 and yields "Too many words".
    if (given >= form.required.size()) {
        line = "Too many words";
    } else {
        line = "Missing:";
        for (std::size_t i = given; i < form.required.size(); ++i) {
            line += " " + std::string(form.required[i]);
        }
    }
    line += " (" + std::string(form.usage) + ")";
    // Keeps the refusal's own line ending: a final newline is taken off before the detail line is
    // joined on and put back at the end, and a refusal without one stays without one.
    const bool endsLine = !refusal.empty() && refusal.back() == '\n';
    return std::string(refusal.substr(0, refusal.size() - (endsLine ? 1 : 0))) + "\n" + line + (endsLine ? "\n" : "");
}

int reportInsufficientArguments(const OpaqueWords& words, const WordForm& form,
                                std::string_view refusal = kInsufficientArguments)
{
    reportResult(-1, insufficientArgumentsText(refusal, words, form), "");
    return -1;
}

int reportBadWord(const OpaqueDataWordsRead& read)
{
    reportResult(-1, formatInvalidValue(read.badKind, read.badWord), "");
    return -1;
}

// Runs a change and reports `success`, or `failure` with its reason (and,
// when the system refused the change itself, `hint`).
int reportOpaqueChange(const std::function<void()>& change, const char* success, const char* failure,
                       const char* hint = "")
{
    // The change runs here, before the function returns, so callers can pass lambdas that capture
    // their locals by reference. Only the change is inside the try; an exception from reporting
    // the success is not turned into a failed change.
    try {
        change();
    } catch (const std::exception& error) {
        return reportCaughtFailure(failure, error, -1, hint);
    }
    reportResult(0, success, "");
    return 0;
}

// A listed element; its owner is "N/A" when it cannot be found.
OpaqueManagementData_Dispatcher makeOpaqueDataListingRecord(const pelk::OpaqueDataInfo& info, std::int32_t number)
{
    // This two-parameter form is what enumerateInstances takes as a template argument. The default
    // owner of makeOpaqueManagementDataDispatcher is not part of its function type, so that
    // function could not stand in with two arguments.
    return makeOpaqueManagementDataDispatcher(info, number);
}

}  // namespace

int openOpaqueManagementDataTarget(const TargetStep& step)
{
    return openTarget<COpaqueManagementDataJsonIo>(step, &pelk::CIM_OpaqueManagementData::enumerate,
                                                   collectClassInstances<pelk::CIM_OpaqueManagementData>);
}

int enumerateOpaqueManagementData(TargetType type)
{
    return enumerateInstances<pelk::collectOpaqueDataInfo, makeOpaqueDataListingRecord>(type);
}

int COpaqueManagementDataJsonIo::executeThis()
{
    const OpaqueWords words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printOpaqueManagementDataHelp);
    }
    // "show" is accepted in any letter case; the other command words must match exactly, so "READ"
    // ends as an invalid command.
    if (equalsIgnoreCase(words[0], "show")) {
        return show();
    }
    if (words[0] == "read") {
        return jsonOutput_ ? readData(words) : COpaqueManagementDataExec(instance_).readData(words);
    }
    if (words[0] == "lock") {
        return jsonOutput_ ? lock(words) : COpaqueManagementDataExec(instance_).lock(words);
    }
    // Built once, on the first command that gets this far. The string_view keys point at literals,
    // which last as long as the program. "delete" needs a lambda because deleteData takes no
    // words; anything typed after it is ignored.
    static const std::unordered_map<std::string_view, OpaqueDataCommand> kCommands = {
        {"write", &COpaqueManagementDataJsonIo::writeData},
        {"importfromuri", &COpaqueManagementDataJsonIo::importFromURI},
        {"exportfromuri", &COpaqueManagementDataJsonIo::exportToURI},
        {"delete", [](COpaqueManagementDataJsonIo& self, const OpaqueWords&) { return self.deleteData(); }},
        {"reassignowner", &COpaqueManagementDataJsonIo::reassignOwner},
        {"assignaccess", &COpaqueManagementDataJsonIo::assignAccess},
    };
    const auto found = kCommands.find(words[0]);
    if (found == kCommands.end()) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
        return -1;
    }
    return found->second(*this, words);
}

int COpaqueManagementDataJsonIo::show()
{
    // The record is built from a snapshot taken now, and the instance is handed over as well for
    // what the info needs beyond it.
    const pelk::OpaqueDataInfo info = pelk::makeOpaqueDataInfo(instance_->snapshot(), &instance_);
    return showRecord(makeOpaqueManagementDataDispatcher(info, openedInstanceNumber()), jsonOutput_);
}

int COpaqueManagementDataJsonIo::readData(const OpaqueWords& words)
{
    if (!readWordCountFits(words.size())) {
        // This refusal goes through reportError, whereas a bad word just below, like the count
        // refusals of the other commands, goes through reportResult.
        reportError(-1, insufficientArgumentsText(kInsufficientArguments, words, kReadForm));
        return -1;
    }
    const OpaqueDataWordsRead read = readReadWords(words);
    if (!read.request) {
        return reportBadWord(read);
    }
    // A local copy, because the parsed request is const; the record is later built from data, not
    // from this number.
    std::uint64_t length = read.request->length;
    std::string data;
    // Only the read itself is covered here, so the hint about the offset is not attached to a
    // failure that comes later, while the result is being written.
    try {
        pelk::CIM_OpaqueManagementData::readData(instance_, read.request->offset, length, data,
                                                 read.request->lockToken);
    } catch (const std::exception& error) {
        return reportCaughtFailure("Error: Reading data", error, -1,
                                   " Make sure data is available for reading at this offset.");
    }
    return writeReadResult(data);
}

int COpaqueManagementDataJsonIo::writeReadResult(const std::string& data)
{
    // By now the bytes have been read, but the record also needs the element's size and names. If
    // the snapshot or the output throws, the command reports that error and returns -1 without the
    // hint of a failed read.
    try {
        const pelk::OpaqueDataInfo info = pelk::makeOpaqueDataInfo(instance_->snapshot(), &instance_);
        OpaqueManagementDataRead record;
        // Stays optional, so an element without a MaxSize is told apart from one whose size is 0.
        record.maxSize = info.MaxSize;
        record.data = data;
        record.elementName = info.ElementName.value_or("N/A");
        record.ownerName = info.OwnerUserID.value_or("N/A");
        // The collection keeps a reference to record, so both must stay in this scope until the
        // output is written.
        const OpaqueManagementDataCollection collection(record);
        return showReadRecord(collection, true);
    } catch (const std::exception& error) {
        reportError(-1, error.what());
        return -1;
    }
}

int COpaqueManagementDataJsonIo::writeData(const OpaqueWords& words)
{
    if (!writeWordCountFits(words.size())) {
        return reportInsufficientArguments(words, kWriteForm);
    }
    const OpaqueDataWordsRead read = readWriteWords(words);
    if (!read.request) {
        return reportBadWord(read);
    }
    // Refers into read, which lives until this function returns; the lambda that uses it has run
    // by then.
    const OpaqueDataRequest& request = *read.request;
    return reportOpaqueChange(
        [&] {
            pelk::CIM_OpaqueManagementData::writeData(instance_, request.offset, request.data, request.lockToken,
                                                      request.truncate);
        },
        "Data written successfully", "Error: Writing data",
        " Make sure data is written contiguously, without leaving any holes/blanks in-between.");
}

int COpaqueManagementDataJsonIo::importFromURI(const OpaqueWords& words)
{
    // The flag must be the same here and in readTransferWords: it lets a fifth word through the
    // count check, and the reader then accepts only "truncate" there.
    if (!transferWordCountFits(words.size(), true)) {
        return reportInsufficientArguments(words, kImportForm);
    }
    const OpaqueDataWordsRead read = readTransferWords(words, true);
    if (!read.request) {
        return reportBadWord(read);
    }
    OpaqueDataRequest request = *read.request;
    return reportOpaqueChange(
        [&] {
            pelk::CIM_OpaqueManagementData::ImportFromURI(instance_, request.offset, request.length, request.uri,
                                                          request.truncate);
        },
        "Data written successfully from URI", "Error: Importing from URI data");
}

int COpaqueManagementDataJsonIo::exportToURI(const OpaqueWords& words)
{
    // With truncate not allowed exactly 4 words fit, so "exportfromuri 0 16 <URI> truncate" is
    // refused as too many words before any of them is parsed.
    if (!transferWordCountFits(words.size(), false)) {
        return reportInsufficientArguments(words, kExportForm);
    }
    const OpaqueDataWordsRead read = readTransferWords(words, false);
    if (!read.request) {
        return reportBadWord(read);
    }
    OpaqueDataRequest request = *read.request;
    return reportOpaqueChange(
        [&] {
            pelk::CIM_OpaqueManagementData::ExportToURI(instance_, request.offset, request.length, request.uri);
        },
        "Data written successfully to URI", "Error: Export from URI data");
}

int COpaqueManagementDataJsonIo::lock(const OpaqueWords& words)
{
    if (!lockWordCountFits(words.size())) {
        return reportInsufficientArguments(words, kLockForm);
    }
    const OpaqueDataWordsRead read = readLockWords(words);
    if (!read.request) {
        return reportBadWord(read);
    }
    OpaqueManagementDataLock record;
    // The token goes in and comes out through the same vector: it starts as the token the user
    // typed, or empty, is passed to Lock, and is what the record shows afterwards. That is why an
    // unlock has to clear it below.
    record.lockToken = read.request->lockToken;
    try {
        pelk::CIM_OpaqueManagementData::Lock(instance_, read.request->lock, record.lockToken);
    } catch (const std::exception& error) {
        reportCaughtFailure("Error: Locking data", error);
        return -1;
    }
    if (!read.request->lock) {
        // A released lock has no token left to show.
        record.lockToken.clear();
    }
    // Separate from the call above because the lock or unlock has already taken place here. A
    // failure to write the document still returns -1, but its message is not worded as a locking
    // failure.
    try {
        const OpaqueManagementDataCollection collection(record);
        writeJson(&collection);
    } catch (const std::exception& error) {
        reportError(-1, error.what());
        return -1;
    }
    return 0;
}

int COpaqueManagementDataJsonIo::deleteData()
{
    // Deletes through the client by object path, so the opened instance refers to an element that
    // is gone once this succeeds.
    return reportOpaqueChange([this] { instance_->getClient()->deleteInstance(instance_->getObjectPath()); },
                              "Opaquemanagementdata Deleted Successfully", "Error: Deleting Opaquemanagementdata");
}

int COpaqueManagementDataJsonIo::reassignOwner(const OpaqueWords& words)
{
    // Words after the user name are ignored. The refusal passed here has no final newline, unlike
    // the default one, so the whole message ends without one too.
    if (words.size() < 2) {
        return reportInsufficientArguments(words, kReassignForm, "Invalid : Insufficient arguments");
    }
    return reportOpaqueChange([&] { pelk::CIM_OpaqueManagementData::ReassignOwnership(instance_, words[1]); },
                              "Reassigning Ownership Successful", "Error: Re-assigning  Owner");
}

int COpaqueManagementDataJsonIo::assignAccess(const OpaqueWords& words)
{
    if (words.size() < 3) {
        return reportInsufficientArguments(words, kAssignForm, "Invalid : Insufficient arguments");
    }
    // The activities are collected in the order typed and repeats are kept: "assignaccess user
    // READ write" gives {5, 6}, "read read" gives {5, 5}. One unknown word refuses the command
    // before AssignAccess is called, so no part of the list is applied.
    std::vector<std::uint16_t> activities;
    for (std::size_t i = 2; i < words.size(); ++i) {
        if (equalsIgnoreCase(words[i], "READ")) {
            activities.push_back(kReadActivity);
        } else if (equalsIgnoreCase(words[i], "WRITE")) {
            activities.push_back(kWriteActivity);
        } else {
            reportResult(-1, "Invalid: Invalid activities\n", "");
            return -1;
        }
    }
    return reportOpaqueChange(
        [&] { pelk::CIM_OpaqueManagementData::AssignAccess(instance_, words[1], activities); },
        "Assigning Access Successful", "Error: Assigning Access");
}

}  // namespace vantrel
