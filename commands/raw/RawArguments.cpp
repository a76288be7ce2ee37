// Raw command words into selectors, assignments and arguments.
#include "commands/raw/RawArguments.h"

#include "wsman/soap/XmlName.h"

#include <fstream>

namespace vantrel {

namespace {

// wrapEndpointReference writes this text and isWrappedEndpointReference tests for it character by
// character, so both must use this one constant: with a differing blank or attribute order, a
// wrapped value would no longer be recognised and would be sent as a string. The "wsa" and "wsman"
// prefixes are declared here so that the markup put inside can use them.
constexpr const char* kEndpointReferenceOpen =
    "<wsa:EndpointReference xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
    "xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\">";
constexpr const char* kEndpointReferenceClose = "</wsa:EndpointReference>";

RawParseResult refusedPair(const char* what, const std::string& item)
{
    return {-1, std::string("Invalid ") + what + " '" + item + "'. Expected: name=value"};
}

// Splits a comma-separated list of name=value items; `what` names the kind
// of item in the refusal.
RawParseResult splitPairList(const std::string& list, const char* what, std::vector<NameValue>& pairs)
{
    // Items gather here first, so a refusal halfway leaves `pairs` as it was: "A=1,B" finds A,
    // refuses B and appends nothing.
    std::vector<NameValue> found;
    std::string::size_type start = 0;
    // An empty list gives no items instead of one refused empty item. `start` may equal the size:
    // for "A=1," the comma is at 3, `start` becomes 4, and one more round takes the empty item
    // after the comma and refuses it.
    while (start <= list.size() && !list.empty()) {
        const std::string::size_type comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::string::size_type equals = item.find('=');
        if (equals == std::string::npos || equals == 0) {
            return refusedPair(what, item);
        }
        // For an item ending in "=", such as "A=", `equals + 1` is the item's size, which substr
        // accepts and answers with an empty value.
        found.push_back({item.substr(0, equals), item.substr(equals + 1)});
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    pairs.insert(pairs.end(), found.begin(), found.end());
    return {};
}

// A name that becomes an element of the request must be an XML name: any
// other text would break the request or add elements of its own.
RawParseResult refusedName(const char* what, const std::string& name)
{
    return {-1, std::string("Invalid ") + what + " name '" + name +
                    "'. Expected: an XML name (a letter or '_' first; no blanks, ':' or markup)"};
}

// Works for NameValue and InvokeArgument alike, as it needs just a `name` member. It stops at the
// first bad name, so a refusal speaks of one name even when several are wrong.
template <class Named>
RawParseResult checkNames(const char* what, const std::vector<Named>& items)
{
    for (const Named& item : items) {
        if (!pelk::xml::isNCName(item.name)) {
            return refusedName(what, item.name);
        }
    }
    return {};
}

InvokeArgument fileArgument(const std::string& line)
{
    const std::string::size_type equals = line.find('=');
    InvokeArgument argument;
    argument.name = equals == std::string::npos ? line : line.substr(0, equals);
    argument.value = equals == std::string::npos ? line : line.substr(equals + 1);
    // A plain text search: the word anywhere in the value is enough to wrap it. The name is left
    // alone, so a line of bare markup without "=" gets that markup as its name, which checkNames
    // then refuses.
    if (argument.value.find("SelectorSet") != std::string::npos) {
        argument.value = wrapEndpointReference(argument.value);
    }
    return argument;
}

}  // namespace

RawParseResult parseNameValueArgs(const std::string& word, std::string& uri, std::vector<NameValue>& selectors)
{
    const std::string::size_type question = word.find('?');
    // Without a "?", `question` is npos and substr takes the whole word. `uri` is set before the
    // selectors are looked at, so it is filled in even when they are refused.
    uri = word.substr(0, question);
    if (question == std::string::npos) {
        return {};
    }
    return splitPairList(word.substr(question + 1), "selector", selectors);
}

RawParseResult parsePropertyAssignments(const std::string& text, std::vector<NameValue>& assignments)
{
    // splitPairList appends as soon as the split succeeds, before any name has been checked, so it
    // is given a local list. The caller's list grows only when both the split and the names pass.
    std::vector<NameValue> found;
    RawParseResult parsed = splitPairList(text, "property assignment", found);
    if (parsed.result == 0) {
        parsed = checkNames("property", found);
    }
    if (parsed.result == 0) {
        assignments.insert(assignments.end(), found.begin(), found.end());
    }
    return parsed;
}

RawParseResult checkMethodName(const std::string& method)
{
    // A whole action URI names the method by its last segment.
    const std::string name = method.substr(method.rfind('/') + 1);
    // Without a "/", rfind gives npos, and npos + 1 wraps to 0, so the whole text is the name.
    // "a/b/Reset" is checked as "Reset"; "a/b/" leaves an empty name and is refused. The refusal
    // quotes the whole text, not just the segment.
    return pelk::xml::isNCName(name) ? RawParseResult{} : refusedName("method", method);
}

RawParseResult parseInvokeArguments(const std::string& text, std::vector<InvokeArgument>& arguments)
{
    // The "=" alone decides, before the file system is asked, so a file whose path holds "=" is
    // read as an inline list and not opened.
    if (text.find('=') != std::string::npos) {
        std::vector<NameValue> pairs;
        RawParseResult parsed = splitPairList(text, "argument format", pairs);
        if (parsed.result == 0) {
            parsed = checkNames("argument", pairs);
        }
        if (parsed.result != 0) {
            return parsed;
        }
        // The names have passed by now and `pairs` is not used again, so its strings can be moved
        // out.
        for (NameValue& pair : pairs) {
            arguments.push_back({std::move(pair.name), std::move(pair.value), 0});
        }
        return {};
    }
    std::ifstream file(text);
    if (!file) {
        return {-1, "Invalid argument format '" + text + "'. Expected: name=value"};
    }
    // Lines gather here until every name is checked. A file without lines leaves this empty and
    // succeeds with no arguments.
    std::vector<InvokeArgument> read;
    for (std::string line; std::getline(file, line);) {
        // getline takes off the "\n" only, so a file with CRLF line ends would otherwise send a
        // "\r" at the end of every value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        read.push_back(fileArgument(line));
    }
    // One bad name refuses the whole file. A blank line between arguments counts as one, its name
    // being empty; the line end that closes the last line does not start another.
    if (RawParseResult parsed = checkNames("argument", read); parsed.result != 0) {
        return parsed;
    }
    arguments.insert(arguments.end(), read.begin(), read.end());
    return {};
}

std::string wrapEndpointReference(const std::string& inside)
{
    // `inside` goes in unescaped because it is markup itself, not text.
    return kEndpointReferenceOpen + inside + kEndpointReferenceClose;
}

bool isWrappedEndpointReference(const std::string& value)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that does not scan the rest of the value.
    return value.rfind(kEndpointReferenceOpen, 0) == 0;
}

}  // namespace vantrel
