// Building method inputs that leave named arguments out, and reading byte
// lists from method outputs.
#include "cim/core/MethodCalls.h"
#include "wsman/CIMArrayBuilders.h"
#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/cmpi/CMPIValueText.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace pelk {
namespace {

// "added <type> <text>" for the argument of that name, or "left out" when the
// builder added nothing; the list holds nothing else either way.
std::string added(const std::function<bool(CCIMArgument&)>& build, const char* name)
{
    CCIMArgument arguments;
    if (!build(arguments)) {
        // A builder that returns false must not have touched the list. The second text matches no
        // expected string, so adding an argument and still returning false fails the row.
        return arguments.getArgCount() == 0 ? "left out" : "left out, but the list changed";
    }
    EXPECT_EQ(arguments.getArgCount(), 1u);
    const CMPIData data = arguments.native()->getArg(name);
    // The type is printed as its number, so an expected text such as "added 2 true" fixes the type
    // of the argument as well as its value.
    return "added " + std::to_string(data.type) + " " + valueToText(data);
}

TEST(MethodArgumentsTest, BuildersLeaveOutExactlyTheListedNames)
{
    using Names = std::vector<std::string>;
    struct Row {
        const char* name;
        std::function<bool(CCIMArgument&)> build;
        // The name looked up after the build; it must repeat the name used inside the lambda.
        const char* argument;
        std::string expected;
    };
    // The largest 64-bit number would come back changed if it were narrowed or treated as signed
    // on the way.
    const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    const std::vector<Row> rows = {
        {"string left out", [](auto& a) { return addStringArg(a, "URI", "http://x/fw", Names{"URI"}); }, "URI",
         "left out"},
        {"string: other case and trailing blank do not match",
         [](auto& a) { return addStringArg(a, "URI", "http://x/fw", Names{"uri", "URI "}); }, "URI",
         "added 5632 http://x/fw"},
        {"empty string is still sent", [](auto& a) { return addStringArg(a, "URI", "", Names{}); }, "URI",
         "added 5632 "},
        {"bool left out", [](auto& a) { return addBoolArg(a, "Truncate", true, Names{"Lock", "Truncate"}); },
         "Truncate", "left out"},
        {"bool: other case does not match", [](auto& a) { return addBoolArg(a, "Truncate", true, Names{"truncate"}); },
         "Truncate", "added 2 true"},
        {"bool false", [](auto& a) { return addBoolArg(a, "Lock", false, Names{}); }, "Lock", "added 2 false"},
        {"uint64 left out", [](auto& a) { return addUint64Arg(a, "Offset", 5, Names{"Offset"}); }, "Offset",
         "left out"},
        {"uint64 largest", [&](auto& a) { return addUint64Arg(a, "MaxSize", largest, Names{"Offset"}); }, "MaxSize",
         "added 176 18446744073709551615"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(added(row.build, row.argument), row.expected);
    }
}

TEST(MethodArgumentsTest, ByteOutputsReplaceTheListOnlyWhenTheyAreBytes)
{
    CCIMArgument out;
    out.addArg("Data", CCIMData::fromBytes({0, 65, 255}));
    out.addArg("Texts", CCIMData::fromArray(makeStringArray({"1", "2", "255"})));
    // A single text counts as a list of one, so "65" reads as {65}.
    out.addArg("One", CCIMData::fromString("65"));
    // 300 does not fit in a byte, which refuses the whole list. The valid 1 before it must not
    // reach the caller's vector either.
    out.addArg("Wide", CCIMData::fromArray(makeStringArray({"1", "300"})));
    // The 1 would fit in a byte, but numbers typed as 16 bits are refused whatever their value,
    // unlike texts, which are converted one by one.
    out.addArg("Words", CCIMData::fromUint16Vector({1}));
    // A null value is treated like a name that is not in the list: the read returns false and the
    // vector is left alone.
    out.addArg("Null", CCIMData());
    struct Row {
        const char* name;
        bool read;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Row> rows = {
        {"Data", true, {0, 65, 255}},
        {"Texts", true, {1, 2, 255}},
        {"One", true, {65}},
        {"Wide", false, {9, 9}},
        {"Words", false, {9, 9}},
        {"Null", false, {9, 9}},
        {"Missing", false, {9, 9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The starting content tells the outcomes apart. A refused read must leave 9, 9 in place,
        // and a successful one must replace it instead of appending, so "Data" ends with three
        // bytes and not five.
        std::vector<std::uint8_t> bytes = {9, 9};
        EXPECT_EQ(getUint8ArrayArg(out, row.name, bytes), row.read);
        EXPECT_EQ(bytes, row.bytes);
    }
}

}  // namespace
}  // namespace pelk
