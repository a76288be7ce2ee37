// Fingerprints of subtrees: the same written text gives the same value,
// any difference in it another.
#include "wsman/soap/XmlFingerprint.h"
#include "wsman/soap/XmlNode.h"

#include <gtest/gtest.h>

#include <string>

namespace pelk {
namespace {

// The fingerprint of the first element inside `root`, an element holding it.
std::size_t fingerprintIn(const std::string& root)
{
    xml::DocPtr doc = xml::parseDocument(root);
    // An EXPECT rather than an ASSERT, because the ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(doc) << root;
    // The fingerprint is a plain number, so it remains usable after the document is freed on
    // return.
    return xml::fingerprint(xml::firstElementChild(xml::rootElement(doc.get())));
}

// Each row holds two documents and says whether their first inner elements should have equal
// fingerprints. The root element is only a carrier: the first row changes its name, its attributes
// and the item's siblings and still expects the same value.
TEST(XmlFingerprint, TheSameTextGivesTheSameValueAndAnyChangeAnother)
{
    struct Row {
        const char* name;
        std::string first;
        std::string second;
        bool same;
    };
    const std::string item = R"(<p:i a="1"><p:v>t</p:v><p:w/></p:i>)";
    // Binds the prefix p on the root, so the bodies can use it without a declaration of their own,
    // which would itself change the fingerprint.
    const auto in = [](const std::string& body) { return R"(<r xmlns:p="urn:x">)" + body + "</r>"; };
    const Row rows[] = {
        {.name = "one item under other parents",
         .first = in(item),
         .second = R"(<q xmlns:p="urn:x" b="2"><p:i a="1"><p:v>t</p:v><p:w/></p:i><p:x/></q>)",
         .same = true},
        {.name = "another attribute value", .first = in(item),
         .second = in(R"(<p:i a="2"><p:v>t</p:v><p:w/></p:i>)"), .same = false},
        {.name = "another text", .first = in(item), .second = in(R"(<p:i a="1"><p:v>u</p:v><p:w/></p:i>)"),
         .same = false},
        {.name = "another prefix of one namespace", .first = in(item),
         .second = R"(<r xmlns:p="urn:x" xmlns:n="urn:x"><n:i a="1"><p:v>t</p:v><p:w/></n:i></r>)",
         .same = false},
        {.name = "a child nested instead of beside", .first = in(R"(<p:i><p:v/><p:w/></p:i>)"),
         .second = in(R"(<p:i><p:v><p:w/></p:v></p:i>)"), .same = false},
        {.name = "texts that only run together alike", .first = in(R"(<p:i><p:v>ab</p:v><p:v>c</p:v></p:i>)"),
         .second = in(R"(<p:i><p:v>a</p:v><p:v>bc</p:v></p:i>)"), .same = false},
        {.name = "an attribute is not a child", .first = in(R"(<p:i v="1"/>)"), .second = in(R"(<p:i><v>1</v></p:i>)"),
         .same = false},
        {.name = "white space between elements counts", .first = in(R"(<p:i><p:v/></p:i>)"),
         .second = in(R"(<p:i> <p:v/></p:i>)"), .same = false},
        {.name = "a namespace declared on the item", .first = in(R"(<p:i/>)"),
         .second = in(R"(<p:i xmlns:m="urn:m"/>)"), .same = false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Comparing the equality with row.same lets one check serve both kinds of row. For
        // example, "ab" then "c" and "a" then "bc" both join to "abc", yet must differ because the
        // element borders are part of the value.
        EXPECT_EQ(fingerprintIn(row.first) == fingerprintIn(row.second), row.same);
    }
}

}  // namespace
}  // namespace pelk
