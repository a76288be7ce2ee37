// The constant value lists: order of the allowable values and the power words.
#include "core/ValueVocabularies.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vantrel {
namespace {

using Texts = std::vector<std::string>;

// Each comparison is on the whole vector, so a value added, dropped, renamed or moved to another
// place fails the test.
TEST(ValueVocabularies, ListsKeepTheirReportedOrder) {
    EXPECT_EQ(resetTypeAllowableValues, (Texts{"On", "ForceOff", "GracefulShutdown",
                                               "ForceRestart", "Nmi", "GracefulRestart",
                                               "ForceOn"}));
    EXPECT_EQ(bootSourceOverrideTargetAllowableValues,
              (Texts{"None", "Pxe", "Usb", "Hdd", "BiosSetup", "UefiTarget", "UefiHttp"}));
    EXPECT_EQ(bootSourceSettingProperties,
              (Texts{"InstanceID", "ElementName", "BootString", "BIOSBootString",
                     "StructuredBootString", "FailThroughSupported"}));
}

TEST(ValueVocabularies, PowerWords) {
    struct Case {
        const char* word;
        std::uint16_t code;  // 0: not a power word
        const char* name;
    };
    // Keys match character for character: "off" gives 8, while "Off", "ON" and " off" are no keys
    // at all. The numbers have limits too: "0", "1" and "17" must be missing, although 2 and 16
    // are codes in use.
    const Case cases[] = {
        {"shutdown", 12, "Off Graceful"}, {"12", 12, "Off Graceful"},
        {"restart", 14, "Reset Graceful"}, {"reset", 10, "Reset"},
        {"on", 2, "On"},                  {"off", 8, "Off"},
        {"cycleoffhard", 16, "Cycle Off Hard"}, {"diagnosticinterrupt", 11, "Diagnostic Interrupt"},
        {"Off", 0, nullptr},              {"ON", 0, nullptr},
        {" off", 0, nullptr},             {"0", 0, nullptr},
        {"1", 0, nullptr},                {"17", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const auto found = powerWordMap.find(c.word);
        if (c.code == 0) {
            EXPECT_EQ(found, powerWordMap.end());
            continue;
        }
        // This has to be an ASSERT, since the next lines read through the iterator and the end
        // iterator must not be dereferenced.
        ASSERT_NE(found, powerWordMap.end());
        EXPECT_EQ(found->second.first, c.code);
        // The name is a C string, so its characters are compared; a plain EXPECT_EQ would compare
        // the two addresses.
        EXPECT_STREQ(found->second.second, c.name);
    }
    // Every code can also be given as its own decimal number, with the same name.
    for (const auto& [word, entry] : powerWordMap) {
        SCOPED_TRACE(word);
        // For example "shutdown" holds 12, so "12" must be a key as well and must also carry "Off
        // Graceful".
        const auto numeric = powerWordMap.find(std::to_string(entry.first));
        ASSERT_NE(numeric, powerWordMap.end());
        EXPECT_STREQ(numeric->second.second, entry.second);
    }
}

}  // namespace
}  // namespace vantrel
