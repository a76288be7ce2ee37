// Target words, resource names, collection headers and the reading of path words.
#include "core/TargetVocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

TEST(TargetVocabulary, EveryWordMapsToItsOwnRow) {
    // The position in this list is the type number, so the order matters: "processor" is 1 and
    // "user" is 7. A word inserted in the middle would shift every number after it.
    const char* const words[] = {
        "computersystem", "processor", "memory", "sensor", "powersupply", "fan",
        "bootconfig", "user", "role", "software", "operatingsystem", "asset", "bios",
        "serviceprocessor", "pcidevice", "physicalcomputersystemview", "ipconfiguration",
        "indicatorled", "mediaredirection", "platformwatchdog", "ssh", "telnet",
        "textredirection", "usbredirection", "opaquemanagementdata", "battery", "networkport",
        "wifiport", "dhcpclient", "ipinterface", "dnsclient", "registeredprofile",
        "ethernetport", "indicationfilter", "filtercollection", "alertdestination",
        "indicationsubscription", "recordlog", "logentry", "kvmredirection", "vesk", "diskinfo",
        "powerscheduler", "softwareinstallationservice",
        "softwareinstallationservicecapabilities", "upgradablesoftware"};
    // An assertion that ends the test is needed here, because the loop indexes words up to
    // kTargetTypeCount and would read past the end of a shorter list.
    ASSERT_EQ(std::size(words), static_cast<std::size_t>(kTargetTypeCount));
    for (TargetType type = 0; type < kTargetTypeCount; ++type) {
        SCOPED_TRACE(words[type]);
        EXPECT_EQ(lookupTargetType(words[type]), type);
        const CollectionHeader& header = collectionInfo(type);
        // Every header follows one pattern: id "/DASH/v1/<Id>" (users sit under the
        // account service) and type "#<Id>.<version>.<Id>".
        const std::string id(header.id);
        const std::string expectedId =
            type == 7 ? "/DASH/v1/AccountService/" + id : "/DASH/v1/" + id;
        EXPECT_EQ(header.odataId, expectedId);
        const std::string odataType(header.odataType);
        // rfind() with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(odataType.rfind("#" + id + ".v1_", 0), 0u);
        // The last id.size() + 1 characters must be the dot and the id: for "FanCollection", 13
        // characters long, the last 14 are ".FanCollection".
        EXPECT_EQ(odataType.substr(odataType.size() - id.size() - 1), "." + id);
        EXPECT_FALSE(header.name.empty());
        EXPECT_NE(resourceTypeName(type), "Unknown");
    }
}

// The lookup needs the exact lower-case word without an index, so a path word goes through
// targetBaseName() first. Valid types run from 0 to 45, which makes 46 the first number outside;
// names give "Unknown" there.
TEST(TargetVocabulary, WordsAndHeadersThatStandOut) {
    EXPECT_EQ(lookupTargetType("processor"), 1);
    EXPECT_EQ(lookupTargetType("Processor"), kUnknownTargetType);
    EXPECT_EQ(lookupTargetType("processor[2]"), kUnknownTargetType);
    EXPECT_EQ(lookupTargetType(""), kUnknownTargetType);
    EXPECT_EQ(resourceTypeName(33), "Indication Filter");
    EXPECT_EQ(resourceTypeName(34), "Filter Collection");
    EXPECT_EQ(resourceTypeName(11), "PhysicalAsset");
    EXPECT_EQ(resourceTypeName(46), "Unknown");
    EXPECT_EQ(resourceTypeName(-1), "Unknown");

    const CollectionHeader& sensor = collectionInfo(3);
    EXPECT_EQ(sensor.odataType, "#SensorCollection.v1_5_1.SensorCollection");
    const CollectionHeader& user = collectionInfo(7);
    EXPECT_EQ(user.odataId, "/DASH/v1/AccountService/ManagerAccountCollection");
    EXPECT_EQ(user.odataType, "#ManagerAccountCollection.v1_0_0.ManagerAccountCollection");
    EXPECT_EQ(user.id, "ManagerAccountCollection");
    EXPECT_EQ(user.name, "Manager Account Collection");
    // Id and name cannot be derived from the target word: "softwareinstallationservice" has
    // neither "service" in its id nor a space inside "SoftwareInstallation" in its name.
    const CollectionHeader& install = collectionInfo(43);
    EXPECT_EQ(install.id, "SoftwareInstallationCollection");
    EXPECT_EQ(install.name, "SoftwareInstallation Collection");
    EXPECT_EQ(collectionInfo(39).name, "KVM Collection");
    EXPECT_EQ(collectionInfo(6).name, "Boot Config Collection");

    // A type out of range on either side gives a header with four empty strings, so the returned
    // reference can be read without a check beforehand.
    for (TargetType outside : {46, -1, 1000}) {
        const CollectionHeader& none = collectionInfo(outside);
        EXPECT_TRUE(none.odataId.empty() && none.odataType.empty() && none.id.empty() &&
                    none.name.empty());
    }
}

// The result is -1 when there is no usable number and -2 for [*]; other negative numbers pass
// through, as [-5] shows. The number runs from the first [ to the ] after it, and the rest is
// ignored, so "fan[1][2]" gives 1.
TEST(TargetVocabulary, ParseInstanceIndex) {
    struct Case {
        const char* word;
        std::int32_t expected;
    };
    // A leading space or plus sign is accepted, but anything between the digits and the ] is not,
    // so "[ 3]" gives 3 and "[3 ]" gives -1. Numbers beyond 32 bits give -1 instead of wrapping.
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int.
    const Case cases[] = {
        {"fan", -1},        {"fan[3]", 3},   {"fan[*]", -2},          {"fan[]", -1},
        {"fan[3x]", -1},    {"fan[ 3]", 3},  {"fan[+3]", 3},          {"fan[-5]", -5},
        {"fan[3", -1},      {"fan]3[", -1},  {"fan[2]x", 2},          {"", -1},
        {"fan[99999999999]", -1},            {"fan[2147483647]", 2147483647},
        {"fan[2147483648]", -1},             {"fan[-2147483648]", -2147483647 - 1},
        {"fan[-2147483649]", -1},            {"fan[3 ]", -1},         {"fan[**]", -1},
        {"fan[0x10]", -1},  {"[7]", 7},      {"fan[1][2]", 1},        {"fan[3]]", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(parseInstanceIndex(c.word), c.expected);
    }
}

// The base name ends at the first [, so it is empty for a word that starts with one.
TEST(TargetVocabulary, BaseNameAndPathSplitting) {
    EXPECT_EQ(targetBaseName("fan[3]"), "fan");
    EXPECT_EQ(targetBaseName("[3]"), "");
    EXPECT_EQ(targetBaseName("fan"), "fan");
    EXPECT_EQ(targetBaseName("a[1][2]"), "a");

    using Words = std::vector<std::string>;
    // Empty pieces from leading, doubled or trailing slashes are dropped, so "/" and "" both give
    // an empty list. Indexes stay attached to their words for parseInstanceIndex() to read.
    EXPECT_EQ(splitTargetPath("computersystem//processor/"), (Words{"computersystem", "processor"}));
    EXPECT_EQ(splitTargetPath("/"), Words{});
    EXPECT_EQ(splitTargetPath(""), Words{});
    EXPECT_EQ(splitTargetPath("fan[1]"), Words{"fan[1]"});
    EXPECT_EQ(splitTargetPath("//a/b[*]//c"), (Words{"a", "b[*]", "c"}));
}

}  // namespace
}  // namespace vantrel
