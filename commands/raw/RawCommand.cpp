// The raw command.
#include "commands/raw/RawCommand.h"

#include "cim/core/CimValueConversion.h"
#include "cim/core/CIMKeyHolder.h"
#include "commands/FailureReport.h"
#include "commands/raw/RawArgumentValue.h"
#include "commands/raw/RawArguments.h"
#include "commands/raw/RawListing.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"
#include "help/Help.h"
#include "wsman/IClient.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIObjectPath.h"

#include <iomanip>
#include <iostream>
#include <string_view>
#include <unordered_map>

namespace vantrel {

namespace {

using RawWords = std::vector<std::string>;
using RawOperation = int (*)(const RawWords&);

constexpr std::size_t kRawHelpIndex = 1;

// The shared ending for too few words and for an unknown operation. The operations check their
// word count before they index into the words or ask for the connection, so a short command sends
// nothing.
int printRawHelpFailure()
{
    printRawHelp(kRawHelpIndex);
    return -1;
}

// For a parse that has already failed: it does not look at `result` itself, so a caller must test
// that first and can then return this call's -1.
int reportRawProblem(const RawParseResult& parsed)
{
    reportError(-1, parsed.problem);
    return -1;
}

// The namespace word when there is one, else the empty (client's) namespace.
std::string namespaceWord(const RawWords& words, std::size_t index)
{
    // The index differs by operation because the namespace comes last: 3 for ein, ei and gi, 4 for
    // si after its assignments, 5 for im after its method and arguments.
    return words.size() > index ? words[index] : std::string();
}

// The path of "uri?selectors" with each selector as a string key; nothing
// when the selectors are malformed (reported).
std::optional<pelk::CCIMObjectPath> selectedPath(const std::string& word, const std::string& nameSpace)
{
    std::string uri;
    std::vector<NameValue> selectors;
    const RawParseResult parsed = parseNameValueArgs(word, uri, selectors);
    if (parsed.result != 0) {
        reportRawProblem(parsed);
        return std::nullopt;
    }
    pelk::CCIMObjectPath path(nameSpace, uri);
    for (const NameValue& selector : selectors) {
        path.addKey(selector.name, pelk::CCIMData::fromString(selector.value));
    }
    return path;
}

// The client hands the return value over with the outputs; it is printed
// as the status, not again as an output.
constexpr const char* kReturnValueName = "ReturnValue";
// The method took the request and runs it as the job it hands back.
constexpr std::uint32_t kJobStarted = 4096;

void printOutputArguments(const pelk::CCIMArgument& out)
{
    // The heading waits for the first output that is not the return value, so a method that hands
    // back nothing else prints no heading.
    bool headed = false;
    for (pelk::CMPICount i = 0; i < out.getArgCount(); ++i) {
        std::string name;
        const pelk::CCIMPropertyValue value = out.getArgAt(i, name);
        if (name == kReturnValueName) {
            continue;
        }
        if (!headed) {
            std::cout << "Output Argument : \n";
            headed = true;
        }
        const pelk::CCIMData& data = value.validData();
        // A started job comes back as a reference to it: listed as the
        // listings show a reference, so it can be read with "gi".
        if (data.getType() == pelk::CMPI_ref) {
            std::cout << "\n\t" << name << " :\n";
            printInstanceKeys(pelk::CCIMObjectPath(data.getValue().ref, false));
            continue;
        }
        // Other types end the listing here: the status line and the outputs before this one are
        // already printed, while later outputs and rawInvoke's test of the status are not reached.
        if (data.getType() != pelk::CMPI_string) {
            throw pelk::EInvalidValueObject(data.getType());
        }
        // setw holds for the name alone, and a name longer than 25 is printed whole and pushes the
        // "=" to the right. The width matches kRawNameWidth in RawListing.cpp; change both
        // together to keep the columns aligned.
        std::cout << "\t" << std::left << std::setw(25) << name << " = " << data.toString() << "\n";
    }
}

// Each operation has a long and a short name leading to the same function. The keys are views of
// string literals, which live as long as the program, so a new key must not be a view of a
// temporary string. The match is exact, including case.
const std::unordered_map<std::string_view, RawOperation>& rawOperations()
{
    static const std::unordered_map<std::string_view, RawOperation> operations = {
        {"enumerateinstancenames", rawEnumerateInstanceNames},
        {"ein", rawEnumerateInstanceNames},
        {"enumerateinstances", rawEnumerateInstances},
        {"ei", rawEnumerateInstances},
        {"getinstance", rawGetInstance},
        {"gi", rawGetInstance},
        {"setinstance", rawSetInstance},
        {"si", rawSetInstance},
        {"invoke", rawInvoke},
        {"im", rawInvoke},
    };
    return operations;
}

}  // namespace

int doRaw()
{
    // A copy, so the reference the operation gets does not depend on the context keeping its words
    // unchanged while the command runs.
    const RawWords words = CommandContext::current().words;
    if (words.size() < 2) {
        return printRawHelpFailure();
    }
    const auto found = rawOperations().find(words[1]);
    if (found == rawOperations().end()) {
        return printRawHelpFailure();
    }
    // The operation runs inside the lambda so that what it throws, such as a failed request or an
    // output of an unlisted type, becomes a report. Calling an operation directly leaves its
    // exceptions to the caller.
    return runReportingFailures(FailureScope::textCommand, [&] { return found->second(words); });
}

int rawEnumerateInstanceNames(const RawWords& words)
{
    if (words.size() < 3) {
        return printRawHelpFailure();
    }
    const pelk::CCIMObjectPath path(namespaceWord(words, 3), words[2]);
    pelk::IClient& client = CommandContext::current().getConnection();
    pelk::CIMKeyHolder<pelk::CCIMObjectPath> names(client.enumerateInstanceNamesRaw(path));
    // Each name is printed before the holder moves on, so a failure partway leaves the earlier
    // instances on the output. No instances at all prints nothing and still returns 0.
    for (int index = 0; !names.atEnd(); names.next(), ++index) {
        std::cout << "Instance " << index << " :\n";
        printInstanceKeys(*names.key()->current());
        std::cout << "\n";
    }
    std::cout << std::flush;
    return 0;
}

int rawEnumerateInstances(const RawWords& words)
{
    if (words.size() < 3) {
        return printRawHelpFailure();
    }
    const pelk::CCIMObjectPath path(namespaceWord(words, 3), words[2]);
    pelk::IClient& client = CommandContext::current().getConnection();
    pelk::CIMKeyHolder<pelk::CCIMInstance> instances(client.enumerateInstances(path, 0, {}));
    // The same walk as in rawEnumerateInstanceNames, but over whole instances, so properties are
    // listed instead of keys. The index only counts the output and is not a key for "gi".
    for (int index = 0; !instances.atEnd(); instances.next(), ++index) {
        std::cout << "Instance " << index << " :\n";
        printInstanceProperties(*instances.key()->current());
        std::cout << "\n";
    }
    std::cout << std::flush;
    return 0;
}

int rawGetInstance(const RawWords& words)
{
    if (words.size() < 3) {
        return printRawHelpFailure();
    }
    const std::optional<pelk::CCIMObjectPath> path = selectedPath(words[2], namespaceWord(words, 3));
    // selectedPath has already reported the malformed selectors; a second report here would say it
    // twice.
    if (!path) {
        return -1;
    }
    // The instance is read before the heading is printed, so a failed read does not leave a lone
    // "properties :" on the output.
    const pelk::CCIMInstance instance = CommandContext::current().getConnection().getInstance(*path, 0, {});
    std::cout << "properties :\n";
    printInstanceProperties(instance);
    std::cout << "\n" << std::flush;
    return 0;
}

int rawSetInstance(const RawWords& words)
{
    if (words.size() < 4) {
        return printRawHelpFailure();
    }
    const std::optional<pelk::CCIMObjectPath> path = selectedPath(words[2], namespaceWord(words, 4));
    if (!path) {
        return -1;
    }
    std::vector<NameValue> assignments;
    // The assignments are parsed before the connection is used, so a malformed list is refused
    // without a request and without a partial change.
    const RawParseResult parsed = parsePropertyAssignments(words[3], assignments);
    if (parsed.result != 0) {
        return reportRawProblem(parsed);
    }
    pelk::IClient& client = CommandContext::current().getConnection();
    // The write sends back the instance just read with the assigned properties replaced, so the
    // others go along with the values this read returned. A failed read throws here and nothing is
    // written.
    pelk::CCIMInstance instance = client.getInstance(*path, 0, {});
    for (const NameValue& assignment : assignments) {
        instance.setProperty(assignment.name, pelk::CCIMData::fromString(assignment.value));
    }
    client.modifyInstance(*path, instance, 0, {});
    return 0;
}

int rawInvoke(const RawWords& words)
{
    // The size is tested first because words[3] may not exist. WipeDrive may leave out its
    // argument text, so four words are enough for it; any other method needs five.
    const bool wipeDrive = words.size() >= 4 && words[3] == "WipeDrive";
    if (words.size() < (wipeDrive ? 4u : 5u)) {
        return printRawHelpFailure();
    }
    // The namespace is word 5 for WipeDrive too, so giving it one means giving the argument text
    // as well.
    const std::optional<pelk::CCIMObjectPath> path = selectedPath(words[2], namespaceWord(words, 5));
    if (!path) {
        return -1;
    }
    // WipeDrive alone still names its password, empty.
    const std::string argumentText = words.size() >= 5 ? words[4] : std::string("password=");
    std::vector<InvokeArgument> arguments;
    // `parsed` carries the first failure. The method name is checked first, so a bad one is
    // refused before an argument file is opened.
    RawParseResult parsed = checkMethodName(words[3]);
    if (parsed.result == 0) {
        parsed = parseInvokeArguments(argumentText, arguments);
    }
    if (parsed.result != 0) {
        return reportRawProblem(parsed);
    }
    pelk::CCIMArgument in;
    for (const InvokeArgument& argument : arguments) {
        // A wrapped reference that cannot be taken as a path throws here, before the method is
        // invoked.
        in.addArg(argument.name, rawArgumentValue(argument));
    }
    pelk::CCIMArgument out;
    pelk::CCIMPropertyValue returned =
        CommandContext::current().getConnection().invokeMethod(*path, words[3], in, &out);
    pelk::CCIMData value = returned.validData();
    const std::uint32_t status = pelk::toCimValue(value, false);
    std::cout << "Invoke method return with status : " << status << "\n";
    printOutputArguments(out);
    // Flushed before the status is judged, so the status line and the outputs are out before any
    // failure report.
    std::cout << std::flush;
    // 0 and 4096 both succeed. With 4096 the job's reference is among the outputs just printed,
    // and the command returns 0 without waiting for the job to end. A status of 2 still prints its
    // outputs, then is reported and gives -1.
    if (status != 0 && status != kJobStarted) {
        return reportFailure("Error: Method returned status " + std::to_string(status));
    }
    return 0;
}

}  // namespace vantrel
