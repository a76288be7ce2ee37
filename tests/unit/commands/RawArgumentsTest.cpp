// The raw command's word grammar: selectors, assignments and method
// arguments, inline and from a file with endpoint-reference wrapping.
#include "commands/raw/RawArguments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using RawPairs = std::vector<std::pair<std::string, std::string>>;

// The parsers for selectors, property assignments and method arguments are fed literal words, and
// their output vectors and result codes are compared. Each call returns a RawParseResult whose
// result is 0 or -1, with a problem text on refusal, while parsed items go to a vector owned by
// the caller. This helper turns NameValue items into plain pairs so that whole lists can be
// compared with one equality. Arguments are also read from temporary files, which the tests write,
// close, parse and then delete.
RawPairs rawPairsOf(const std::vector<NameValue>& values)
{
    RawPairs pairs;
    for (const NameValue& value : values) {
        pairs.emplace_back(value.name, value.value);
    }
    return pairs;
}

TEST(RawArgumentsTest, SelectorsFollowTheQuestionMarkAndMustBePairs)
{
    struct SelectorCase {
        const char* word;
        const char* uri;
        RawPairs selectors;
        bool refused;
    };
    // A pair is split at its first '=', so "A=x=y" gives the name A and the value "x=y". An empty
    // value is accepted and an empty name is not. Nothing after the '?' means no selectors, but an
    // empty piece between or after commas is refused. Quotes stay part of the value.
    const SelectorCase cases[] = {
        {"uri?A=1,B=2", "uri", {{"A", "1"}, {"B", "2"}}, false},
        {"CIM_X", "CIM_X", {}, false},
        {"uri?", "uri", {}, false},
        {"uri?A=x=y,B=2", "uri", {{"A", "x=y"}, {"B", "2"}}, false},
        {"uri?Name=\"x\"", "uri", {{"Name", "\"x\""}}, false},
        {"uri?P=", "uri", {{"P", ""}}, false},
        {"uri?a,b=c", "uri", {}, true},
        {"uri?A=1,,B=2", "uri", {}, true},
        {"uri?A=1,", "uri", {}, true},
        {"uri?=1", "uri", {}, true},
    };
    for (const SelectorCase& row : cases) {
        SCOPED_TRACE(row.word);
        // The preset "old" makes a parser that leaves the output untouched fail. The part before
        // the '?' is expected even in the refused rows.
        std::string uri = "old";
        std::vector<NameValue> selectors;
        const RawParseResult parsed = parseNameValueArgs(row.word, uri, selectors);
        EXPECT_EQ(uri, row.uri);
        // A refusal leaves no partial list: "uri?A=1,,B=2" starts with a good pair, yet the
        // selectors stay empty.
        EXPECT_EQ(rawPairsOf(selectors), row.selectors);
        EXPECT_EQ(parsed.result, row.refused ? -1 : 0);
        if (row.refused) {
            EXPECT_NE(parsed.problem.find("Invalid selector '"), std::string::npos) << parsed.problem;
        }
    }
    std::vector<NameValue> assignments;
    EXPECT_EQ(parsePropertyAssignments("ElementName=desk,Owner=me", assignments).result, 0);
    EXPECT_EQ(rawPairsOf(assignments), (RawPairs{{"ElementName", "desk"}, {"Owner", "me"}}));
    EXPECT_EQ(parsePropertyAssignments("ElementName", assignments).problem,
              "Invalid property assignment 'ElementName'. Expected: name=value");
}

TEST(RawArgumentsTest, ArgumentsInlineOrFromAFile)
{
    std::vector<InvokeArgument> arguments;
    // The comma separates inline arguments, while blanks inside a value are kept. The value
    // contains the word SelectorSet to show that it triggers no wrapping here.
    ASSERT_EQ(parseInvokeArguments("PowerState=2,Note=a SelectorSet b", arguments).result, 0);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0].name, "PowerState");
    EXPECT_EQ(arguments[1].value, "a SelectorSet b") << "inline values are never wrapped";

    const std::string path = ::testing::TempDir() + "raw-arguments.txt";
    {
        // Binary mode keeps "\r\n" and "\n" exactly as written on every platform. The enclosing
        // block closes the stream, so the content is on disk before the parser opens the file.
        std::ofstream file(path, std::ios::binary);
        // The lines cover a carriage return, an endpoint reference, a comma inside a value, a line
        // without '=' and a last line without a newline.
        file << "PowerState=2\r\n"
             << "ManagedElement=<wsa:Address>x</wsa:Address><wsman:SelectorSet/>\n"
             << "List=a,b\n"
             << "bare\n"
             << "Last=end";
    }
    // The parser appends to the vector, so the two inline arguments must be cleared or the count
    // of five below would be seven.
    arguments.clear();
    ASSERT_EQ(parseInvokeArguments(path, arguments).result, 0);
    std::remove(path.c_str());
    ASSERT_EQ(arguments.size(), 5u);
    EXPECT_EQ(arguments[0].value, "2") << "the carriage return is not part of the line";
    // The wrapper element declares both the wsa and wsman prefixes, which the fragment uses
    // without declaring them itself.
    EXPECT_EQ(arguments[1].value,
              "<wsa:EndpointReference xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
              "xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\"><wsa:Address>x</wsa:Address>"
              "<wsman:SelectorSet/></wsa:EndpointReference>");
    EXPECT_TRUE(isWrappedEndpointReference(arguments[1].value));
    // In a file the line end separates arguments, not the comma, so "List=a,b" remains one
    // argument.
    EXPECT_EQ(arguments[2].value, "a,b");
    // A file line without '=' supplies both the name and the value, unlike an inline word without
    // '=', which is refused.
    EXPECT_EQ(arguments[3].name, "bare");
    EXPECT_EQ(arguments[3].value, "bare");
    EXPECT_EQ(arguments[4].value, "end");

    arguments.clear();
    // A word that names no readable file is judged by the inline grammar, so the problem reported
    // is the missing '=', not a missing file.
    const RawParseResult missing = parseInvokeArguments("no-such-file", arguments);
    EXPECT_EQ(missing.result, -1);
    EXPECT_EQ(missing.problem, "Invalid argument format 'no-such-file'. Expected: name=value");
    EXPECT_TRUE(arguments.empty());
}

// Names become elements of the request, so each must be an XML name; the
// whole list is refused for one that is not.
TEST(RawArgumentsTest, NamesMustBeXmlNames)
{
    const std::string path = ::testing::TempDir() + "raw-names.txt";
    {
        std::ofstream file(path, std::ios::binary);
        // The blank middle line yields an argument with an empty name, and that refuses the whole
        // file although both other lines are good.
        file << "PowerState=2\n\nLast=end\n";
    }
    struct Row {
        const char* name;
        // This is a plain function pointer: the two lambdas below convert to it only because they
        // capture nothing, which lets them share the table with checkMethodName.
        RawParseResult (*parse)(const std::string&);
        std::string text;
        std::string refusedName;  // empty: accepted
    };
    const auto arguments = [](const std::string& text) {
        // The vector starts with one entry, so an accepted text must bring it to three. A new
        // accepted row that uses this lambda therefore needs exactly two arguments.
        std::vector<InvokeArgument> parsed{{"Kept", "", 0}};
        RawParseResult result = parseInvokeArguments(text, parsed);
        EXPECT_EQ(parsed.size(), result.result == 0 ? 3u : 1u) << "nothing appended on a refusal";
        return result;
    };
    const auto properties = [](const std::string& text) {
        std::vector<NameValue> parsed;
        return parsePropertyAssignments(text, parsed);
    };
    // Only names are checked: the value "<2>" passes, and so does a non-ASCII letter in UTF-8 as a
    // name. For an action URI the part after the last slash counts, so ".../Go" passes and
    // ".../x/" leaves nothing to accept, though the message quotes the whole word.
    const Row rows[] = {
        {.name = "empty line of a file", .parse = arguments, .text = path, .refusedName = "argument name ''"},
        {.name = "second inline name", .parse = arguments, .text = "A=1,pass<word>=2",
         .refusedName = "argument name 'pass<word>'"},
        {.name = "inline names", .parse = arguments, .text = "A=1,\xC3\xA9=<2>", .refusedName = ""},
        {.name = "property with a prefix", .parse = properties, .text = "x:y=1", .refusedName = "property name 'x:y'"},
        {.name = "method", .parse = checkMethodName, .text = "RequestStateChange", .refusedName = ""},
        {.name = "method by action URI", .parse = checkMethodName, .text = "http://vendor/x/Go", .refusedName = ""},
        {.name = "action URI without a method", .parse = checkMethodName, .text = "http://vendor/x/",
         .refusedName = "method name 'http://vendor/x/'"},
        {.name = "method digit first", .parse = checkMethodName, .text = "1Go", .refusedName = "method name '1Go'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RawParseResult parsed = row.parse(row.text);
        EXPECT_EQ(parsed.result, row.refusedName.empty() ? 0 : -1);
        if (!row.refusedName.empty()) {
            EXPECT_EQ(parsed.problem, "Invalid " + row.refusedName +
                                          ". Expected: an XML name (a letter or '_' first; no blanks, ':' or markup)");
        }
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace vantrel
