// The word grammar of the raw command: a resource URI with its selectors
// ("uri?Name=v,Other=w"), property assignments ("A=1,B=2") and method
// arguments, inline or from an argument file. Parsing only: nothing is sent,
// printed or kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

struct NameValue {
    std::string name;
    std::string value;
};

// One method argument; `tag` is carried along and never read here.
struct InvokeArgument {
    std::string name;
    std::string value;
    std::int32_t tag = 0;
};

// The outcome of a parse: 0, or -1 with the text that tells the user what
// was wrong (`problem`).
struct RawParseResult {
    int result = 0;
    std::string problem;
};

// Splits "uri?selectors" into the URI and its name=value selectors, appended
// in order. No "?" means no selectors, and "uri?" none either. Every item
// between commas must be name=value with a name (the value may hold further
// "=" and may be empty); an empty item or one without a name or "=" is
// refused, nothing appended.
RawParseResult parseNameValueArgs(const std::string& word, std::string& uri, std::vector<NameValue>& selectors);

// "A=1,B=2" under the same rule; appended in order. Every property name must
// be an XML name (letters of any script, digits, "_", "-", "."; a letter or
// "_" first), since it becomes an element of the request.
RawParseResult parsePropertyAssignments(const std::string& text, std::vector<NameValue>& assignments);

// A method's name, or the last segment of a whole action URI, under the
// same rule: -1 with "Invalid method name '<method>'. ..." otherwise.
RawParseResult checkMethodName(const std::string& method);

// A text holding "=" is an inline list (the rule above; values used as they
// stand); any other text names an argument file: one argument per line,
// name before the first "=" and value after it (a line without "=" is its
// own name and value; commas stay in the value), and a value holding
// "SelectorSet" is wrapped as a WS-Addressing endpoint reference. A file that
// cannot be opened is -1 with "Invalid argument format '<text>'. Expected:
// name=value"; a name that is not an XML name (an empty line's, say) is -1
// with "Invalid argument name '<name>'. ..."; nothing is appended on any
// failure.
RawParseResult parseInvokeArguments(const std::string& text, std::vector<InvokeArgument>& arguments);

// The value wrapped in the endpoint-reference element an argument file's
// reference values get, and whether a value is so wrapped.
std::string wrapEndpointReference(const std::string& inside);
bool isWrappedEndpointReference(const std::string& value);

}  // namespace vantrel
