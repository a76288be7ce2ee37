// The BIOS record and its attribute objects: which JSON keys each kind of
// attribute writes, the lines the text printer keeps or drops, and the
// element's "N/A" rules.
#include "commands/profiles/BIOSAttributeRecord.h"
#include "commands/profiles/BIOSRecord.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Texts = std::vector<std::string>;

// Fills BIOSAttributeInfo and BIOSElementInfo values by hand and checks the JSON and the text made
// from them. attribute() sets the common fields, and a test adds the ones that make the kind it
// needs: possible values, bounds, lengths or password fields. An attribute is printed from its
// JSON, not from the info, so printedAttribute exercises both steps. line() builds one expected
// row, which lets the tests compose whole text blocks from labels and values.
pelk::BIOSAttributeInfo attribute(const std::string& name)
{
    pelk::BIOSAttributeInfo info;
    info.InstanceID = "ID:" + name;
    info.AttributeName = name;
    info.CurrentValue = Texts{"x"};
    info.IsReadOnly = false;
    info.IsOrderedList = false;
    return info;
}

// The element's text block, printed with the thread's command as verbose as asked.
std::string printedRecord(const BIOS_Dispatcher& record, bool verbose)
{
    CCmdOption options;
    // Verbosity goes in twice, through the context and as print's argument, so the two always
    // agree.
    options.verbose = verbose;
    CommandContext::instance().initialize(options, {});
    ::testing::internal::CaptureStdout();
    record.print(verbose);
    CommandContext::instance().reset();
    return ::testing::internal::GetCapturedStdout();
}

std::string printedAttribute(const pelk::BIOSAttributeInfo& info, bool verbose)
{
    ::testing::internal::CaptureStdout();
    // The number 0 becomes AttributeInstanceNumber in the JSON; the printed block has no row for
    // it.
    printBIOSAttribute(biosAttributeJson(info, 0), verbose);
    return ::testing::internal::GetCapturedStdout();
}

std::string line(const std::string& label, const std::string& value)
{
    std::string padded = label;
    // Pads the label to 32 columns, so "Instance ID" with its 11 characters gets 21 spaces. A
    // label longer than 32 would be cut.
    padded.resize(32, ' ');
    return "\t" + padded + ": " + value + "\n";
}

TEST(BIOSRecordTest, AttributeKindsWriteTheirKeys)
{
    pelk::BIOSAttributeInfo enumeration = attribute("Mode");
    enumeration.PossibleValues = Texts{"Enable", "Disable"};
    pelk::BIOSAttributeInfo integer = attribute("Delay");
    integer.LowerBound = 0;
    integer.UpperBound = 255;
    pelk::BIOSAttributeInfo text = attribute("Tag");
    text.MinLength = 1;
    text.MaxLength = 32;
    text.StringType = 1;
    // A type with an empty text differs from no type at all: here the StringType key is left out,
    // while the integer attribute, which has no type, gets "N/A".
    text.StringTypeText = "";
    pelk::BIOSAttributeInfo password = attribute("Admin");
    // attribute() has put "x" here; without the reset CurrentValues would not come out as "N/A".
    password.CurrentValue.reset();
    password.IsSet = false;
    password.PasswordEncoding = 5;
    password.PasswordEncodingText = "Unicode";
    pelk::BIOSAttributeInfo lowerOnly = attribute("Half");
    lowerOnly.LowerBound = 4;

    const Json::Value e = biosAttributeJson(enumeration, 3);
    // These two are ASSERTs because the index below needs an array with at least two entries.
    ASSERT_TRUE(e["PossibleValues"].isArray());
    ASSERT_EQ(e["PossibleValues"].size(), 2U);
    EXPECT_EQ(e["PossibleValues"][1].asString(), "Disable");
    // Keys that belong to another kind are not treated alike: the string length is written as
    // "N/A", but IsPasswordSet is missing altogether.
    EXPECT_EQ(e["AllowedStringLength"].asString(), "N/A");
    EXPECT_FALSE(e.isMember("IsPasswordSet"));
    EXPECT_EQ(e["IsReadOnly"].asString(), "False");
    EXPECT_EQ(e["AttributeInstanceNumber"].asInt(), 3);

    const Json::Value i = biosAttributeJson(integer, 0);
    // PossibleValues changes shape with the kind: an array for an enumeration, one "lower - upper"
    // string for an integer, and "N/A" for the rest.
    EXPECT_EQ(i["PossibleValues"].asString(), "0 - 255");
    EXPECT_EQ(i["StringType"].asString(), "N/A");

    const Json::Value t = biosAttributeJson(text, 0);
    EXPECT_EQ(t["AllowedStringLength"].asString(), "1 - 32");
    EXPECT_FALSE(t.isMember("StringType")) << "StringType 1 has an empty text";
    EXPECT_EQ(t["PossibleValues"].asString(), "N/A");

    const Json::Value p = biosAttributeJson(password, 0);
    EXPECT_EQ(p["IsPasswordSet"].asString(), "False");
    EXPECT_EQ(p["PasswordEncoding"].asString(), "Unicode");
    EXPECT_EQ(p["CurrentValues"].asString(), "N/A");

    EXPECT_EQ(biosAttributeJson(lowerOnly, 0)["PossibleValues"].asString(), "N/A") << "one bound is no range";
}

TEST(BIOSRecordTest, AttributeTextKeepsWhatCarriesInformation)
{
    pelk::BIOSAttributeInfo blank = attribute("Blank");
    // Values of nothing but white space lose their row in the short form. The verbose form joins
    // them with ", ", so a space and a tab become " , \t".
    blank.CurrentValue = Texts{" ", "\t"};
    blank.MinLength = 1;
    blank.MaxLength = 32;
    EXPECT_EQ(printedAttribute(blank, false), line("Instance ID", "ID:Blank") + line("Attribute Name", "Blank") +
                                                  line("Allowed String Length", "1 - 32") +
                                                  line("IsReadOnly", "False") + line("IsOrderedList", "False") +
                                                  "\n\n");
    EXPECT_EQ(printedAttribute(blank, true), line("Instance ID", "ID:Blank") + line("Attribute Name", "Blank") +
                                                 line("Current Value(s)", " , \t") +
                                                 line("Default Value(s)", "N/A") + line("Pending Value(s)", "N/A") +
                                                 line("Allowed String Length", "1 - 32") +
                                                 line("IsReadOnly", "False") + line("IsOrderedList", "False") +
                                                 "\n\n");

    // Starts from an empty info instead of attribute(), so the name, the ID and the two flags are
    // absent. The short form still prints the first two as "N/A" but drops the flags.
    pelk::BIOSAttributeInfo password;
    password.IsSet = true;
    password.PasswordEncoding = 2;
    password.PasswordEncodingText = "ascii";
    password.DefaultValue = Texts{"a", "", "b"};
    // The default value and the encoding are both set, yet only the verbose form shows them. Its
    // joined list keeps the empty middle entry, as "a, , b".
    EXPECT_EQ(printedAttribute(password, false),
              line("Instance ID", "N/A") + line("Attribute Name", "N/A") + line("IsPasswordSet", "True") + "\n\n");
    EXPECT_EQ(printedAttribute(password, true),
              line("Instance ID", "N/A") + line("Attribute Name", "N/A") + line("Current Value(s)", "N/A") +
                  line("Default Value(s)", "a, , b") + line("Pending Value(s)", "N/A") +
                  line("IsReadOnly", "N/A") + line("IsPasswordSet", "True") + line("Password Encoding", "ascii") +
                  line("IsOrderedList", "N/A") + "\n\n");
}

TEST(BIOSRecordTest, ElementRecordRules)
{
    pelk::BIOSElementInfo info;
    info.Name = "System BIOS";
    info.PrimaryBIOS = true;
    info.LoadedStartingAddressText = "983040";
    // The state has a number but an empty text, and the number alone does not get the key written.
    info.SoftwareElementState = 4;
    info.SoftwareElementStateText = "";
    BIOS_Dispatcher record = makeBIOSDispatcher(info, 1);
    Json::Value out;
    record.toJson(out);
    EXPECT_EQ(out["BIOSName"].asString(), "System BIOS");
    EXPECT_EQ(out["IsPrimaryBIOS"].asString(), "True");
    EXPECT_EQ(out["LoadedStartingAddress"].asString(), "983040");
    EXPECT_EQ(out["CurrentLanguage"].asString(), "N/A") << "always written";
    EXPECT_EQ(out["ListOfLanguages"].asString(), "N/A");
    EXPECT_FALSE(out.isMember("SoftwareElementState")) << "an unnamed state is left out";
    EXPECT_EQ(out["BIOSAttributes"], Json::Value(Json::arrayValue)) << "the enumerate listing: an empty array";
    EXPECT_EQ(out["@odata.id"].asString(), "/DASH/v1/BIOSCollection/BIOS");
    EXPECT_EQ(out["InstanceNumber"].asInt(), 1);

    // Until this assignment the record writes an empty array. An attribute list that was built but
    // has no entries is written as "N/A" instead.
    record.biosAttributes = biosAttributeArray({});
    // toJson fills the value it is given, so starting again from an empty one keeps keys of the
    // first call from passing for new ones.
    out = Json::Value();
    record.toJson(out);
    EXPECT_EQ(out["BIOSAttributes"].asString(), "N/A");
    const std::string text = printedRecord(record, false);
    // With no attributes the heading goes too, and the absent languages and release date lose
    // their rows in the short form.
    EXPECT_EQ(text.find("BIOS Attribute (s)"), std::string::npos);
    EXPECT_EQ(text.find("List Of Languages"), std::string::npos);
    EXPECT_EQ(text.find("Release Date"), std::string::npos);
    // Element rows start at the margin, without the tab that line() puts before attribute rows.
    EXPECT_NE(text.find("\nBIOS Element Instance 1\nBIOS Name                       : System BIOS\n"),
              std::string::npos)
        << text;

    record.biosAttributes = biosAttributeArray({attribute("Mode")});
    // The first attribute's first row follows the heading directly, with no blank line between.
    EXPECT_NE(printedRecord(record, false).find("\nBIOS Attribute (s)   :\n" + line("Instance ID", "ID:Mode")),
              std::string::npos);
}

}  // namespace
}  // namespace vantrel
