// The target table: one row per type in type order, the rows the command tree
// can open and enumerate, the reading of path words, and what installing the
// table hands to the core's lookups and the help dispatcher.
#include "commands/TargetTable.h"

#include "help/Help.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vantrel {
namespace {

// The table is walked row by row and compared with the lookups and help topics built from it. Its
// order carries meaning: a row's position equals its type number, and the help topics are indexed
// the same way. The first two tests read the table directly, while the last two call
// installTargetTable first because word lookups depend on it. Path words are then split into a
// target type and an instance index, which are judged independently.
TEST(TargetTable, OneRowPerTypeWithEveryColumnTheRowsShare) {
    const auto rows = targetTable();
    // Asserted rather than expected, so a table of the wrong length ends the test before its rows
    // are compared.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kTargetTypeCount));
    std::set<std::string_view> words;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TargetRow& row = rows[i];
        SCOPED_TRACE(std::string(row.vocabulary.word));
        EXPECT_EQ(row.type, static_cast<TargetType>(i));
        // Addresses are compared, so the lookup must return the table's own row and not a copy of
        // it.
        EXPECT_EQ(findTargetRow(row.type), &row);
        // insert reports false in second when the word is already in the set, which exposes a
        // duplicate.
        EXPECT_TRUE(words.insert(row.vocabulary.word).second) << "word listed twice";
        EXPECT_FALSE(row.vocabulary.resourceName.empty());
        EXPECT_FALSE(row.helpDescription.empty());
        EXPECT_NE(row.help, nullptr);
    }
    // Types outside the table give a null pointer, which callers have to check before using the
    // row.
    EXPECT_EQ(findTargetRow(-1), nullptr);
    EXPECT_EQ(findTargetRow(kUnknownTargetType), nullptr);
}

TEST(TargetTable, OnlyTheBuiltTargetsHaveStepsInTheCommandTree) {
    // Words listed here must have both an open and an enumerate step, and all other rows must have
    // neither. A target that gains these steps must be added to the list in the same change.
    const std::set<std::string_view> built = {"computersystem", "processor", "bootconfig", "user", "role", "registeredprofile",
                                              "fan", "powersupply", "sensor", "asset", "bios",
                                              "memory", "battery", "physicalcomputersystemview",
                                              "recordlog", "logentry", "indicatorled",
                                              "operatingsystem", "pcidevice", "platformwatchdog", "serviceprocessor",
                                              "networkport", "ethernetport", "wifiport",
                                              "software", "upgradablesoftware", "softwareinstallationservice",
                                              "softwareinstallationservicecapabilities",
                                              "dhcpclient", "dnsclient", "ipinterface", "ipconfiguration", "ssh",
                                              "telnet", "textredirection",
                                              "opaquemanagementdata",
                                              "indicationfilter", "filtercollection", "alertdestination",
                                              "indicationsubscription",
                                              "vesk", "diskinfo", "powerscheduler",
                                              "kvmredirection", "usbredirection", "mediaredirection"};
    for (const TargetRow& row : targetTable()) {
        SCOPED_TRACE(std::string(row.vocabulary.word));
        const bool isBuilt = built.count(row.vocabulary.word) != 0;
        EXPECT_EQ(row.open != nullptr, isBuilt);
        EXPECT_EQ(row.enumerate != nullptr, isBuilt);
    }
}

TEST(TargetTable, InstallingHandsEveryRowToTheVocabularyAndTheHelp) {
    installTargetTable();
    const auto topics = targetHelpTopics();
    // The loop below indexes the topics by type, so their number must be right before any element
    // is read.
    ASSERT_EQ(topics.size(), targetTable().size());
    for (const TargetRow& row : targetTable()) {
        SCOPED_TRACE(std::string(row.vocabulary.word));
        EXPECT_EQ(lookupTargetType(row.vocabulary.word), row.type);
        EXPECT_EQ(resourceTypeName(row.type), row.vocabulary.resourceName);
        EXPECT_EQ(collectionInfo(row.type).id, row.vocabulary.header.id);
        const HelpTopic& topic = topics[static_cast<std::size_t>(row.type)];
        EXPECT_EQ(topic.id, row.type);
        EXPECT_EQ(topic.word, row.vocabulary.word);
        EXPECT_EQ(topic.description, row.helpDescription);
        EXPECT_EQ(topic.targetPrinter, row.help);
    }
}

TEST(TargetTable, PathWordsReadOnce) {
    // Installed again because tests can be filtered or shuffled, so this one cannot count on an
    // earlier test having done it.
    installTargetTable();
    struct Case {
        const char* word;
        std::int32_t instance;
        TargetType type;
    };
    // The numbers 7, 8 and 5 are the types of user, role and fan, so moving those rows in the
    // table changes them here. A missing index and an unreadable one both give
    // kInvalidInstanceIndex, with the target still recognized. In the other direction, an unknown
    // word keeps its index of 0. Target words are case-sensitive, so "User" is unknown.
    const Case cases[] = {
        {"user[2]", 2, 7},
        {"role[*]", kAllInstancesIndex, 8},
        {"fan", kInvalidInstanceIndex, 5},
        {"fan[x]", kInvalidInstanceIndex, 5},
        {"nosuchtarget[0]", 0, kUnknownTargetType},
        {"User[0]", 0, kUnknownTargetType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const PathWord word = readPathWord(c.word);
        EXPECT_EQ(word.instance, c.instance);
        EXPECT_EQ(word.type, c.type);
        // The "[*]" form counts as a valid instance, because only kInvalidInstanceIndex is
        // rejected.
        EXPECT_EQ(word.validInstance(), c.instance != kInvalidInstanceIndex);
        EXPECT_EQ(word.knownTarget(), c.type != kUnknownTargetType);
    }
}

}  // namespace
}  // namespace vantrel
