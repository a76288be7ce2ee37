// Indicator LED records over the desktop fixture and variations of it: the
// value maps, the capability lists a handle adds, that a handle looks its
// capabilities up once, and that a refused or failed lookup costs only the
// capability lists.
#include "cim/core/SecondaryRead.h"
#include "cim/hardware/IndicatorLEDHandle.h"
#include "cim/hardware/IndicatorLEDInfo.h"
#include "cim/hardware/IndicatorLEDValueMaps.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::FaultKind;
using testing::InMemoryClient;
using testing::rows;

// Checks the LED code at three levels: the code-to-text functions on their own, one handle and the
// record made from it, and the listing that makes a record for each LED of an enumeration. The
// tests that need a client build their own from the desktop fixture, so added faults and request
// counts stay within one test. A handle comes from ledAt, and its snapshot goes to
// makeIndicatorLEDInfo together with the handle's address, which is the way to the capability
// lists. Request counts only grow on a client, so the place where a count is read matters.
TEST(IndicatorLEDValueMapsTest, EveryRangeOfTheTables)
{
    struct Row {
        const char* name;
        std::string (*map)(std::uint16_t);
        std::uint16_t code;
        const char* text;
    };
    // The same code reads differently from map to map, so a row ties a code to one function: 0 is
    // "Unknown" for activationStateText but empty for supportedActivationStateText, and 2 is "Not
    // Applicable" for indicatedConditionText but empty for supportedIndicatedConditionText. Other
    // rows sit where a named range ends, such as 7 "Fault" followed by 8 "DMTF Reserved".
    const Row table[] = {
        {.name = "condition unknown", .map = indicatedConditionText, .code = 0, .text = "Unknown"},
        {.name = "condition n/a", .map = indicatedConditionText, .code = 2, .text = "Not Applicable"},
        {.name = "powered on", .map = indicatedConditionText, .code = 6, .text = "Powered On"},
        {.name = "fault", .map = indicatedConditionText, .code = 7, .text = "Fault"},
        {.name = "condition dmtf", .map = indicatedConditionText, .code = 8, .text = "DMTF Reserved"},
        {.name = "condition vendor", .map = indicatedConditionText, .code = 32768, .text = "Vendor Reserved"},
        {.name = "color other", .map = ledColorText, .code = 1, .text = "Other"},
        {.name = "red", .map = ledColorText, .code = 4, .text = "Red"},
        {.name = "black", .map = ledColorText, .code = 9, .text = "Black"},
        {.name = "color dmtf", .map = ledColorText, .code = 10, .text = "DMTF Reserved"},
        {.name = "color vendor", .map = ledColorText, .code = 32768, .text = "Vendor Reserved"},
        {.name = "mode 0 empty", .map = ledControlModeText, .code = 0, .text = ""},
        {.name = "mode 1 empty", .map = ledControlModeText, .code = 1, .text = ""},
        {.name = "automatic", .map = ledControlModeText, .code = 2, .text = "Automatic"},
        {.name = "test", .map = ledControlModeText, .code = 4, .text = "Test"},
        {.name = "mode dmtf", .map = ledControlModeText, .code = 5, .text = "DMTF Reserved"},
        {.name = "state unknown", .map = activationStateText, .code = 0, .text = "Unknown"},
        {.name = "state 1 empty", .map = activationStateText, .code = 1, .text = ""},
        {.name = "control pattern", .map = activationStateText, .code = 5, .text = "Control Pattern"},
        {.name = "state dmtf", .map = activationStateText, .code = 6, .text = "DMTF Reserved"},
        {.name = "supported state 0 empty", .map = supportedActivationStateText, .code = 0, .text = ""},
        {.name = "supported state 1 empty", .map = supportedActivationStateText, .code = 1, .text = ""},
        {.name = "supported lit", .map = supportedActivationStateText, .code = 2, .text = "Lit"},
        {.name = "supported vendor", .map = supportedActivationStateText, .code = 65535, .text = "Vendor Reserved"},
        {.name = "supported condition 0", .map = supportedIndicatedConditionText, .code = 0, .text = ""},
        {.name = "supported condition 2", .map = supportedIndicatedConditionText, .code = 2, .text = ""},
        {.name = "supported location", .map = supportedIndicatedConditionText, .code = 3, .text = "Location"},
        {.name = "supported color 0", .map = supportedColorText, .code = 0, .text = ""},
        {.name = "supported color 2", .map = supportedColorText, .code = 2, .text = ""},
        {.name = "supported green", .map = supportedColorText, .code = 5, .text = "Green"},
    };
    for (const Row& row : table) {
        // The check below is one source line for the whole table, so the row's name is what tells
        // a failing row from the others.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.map(row.code), row.text);
    }
}

// The handle of the LED at `position` of the client's enumeration.
IndicatorLEDHandle ledAt(InMemoryClient& client, int position)
{
    // Position counts from 0 and must be below the number of LEDs the client enumerates. With 0
    // the loop does not run and the first LED is taken; with 1 a single next() leads to the
    // second.
    auto cursor = CIM_IndicatorLED::enumerate(&client);
    for (int i = 0; i < position; ++i) {
        cursor.next();
    }
    return takeIndicatorLED(cursor);
}

TEST(IndicatorLEDTest, ShownLEDCarriesItsCapabilityLists)
{
    // Declared before the handle and so destroyed after it: the handle is made from a plain
    // reference and still sends its capability lookups through this client later on.
    auto client = clientOf(desktopRoot());
    IndicatorLEDHandle led = ledAt(*client, 0);
    // The snapshot supplies the LED's own fields and the handle supplies the capability lists. The
    // lookup therefore happens here, before the request count is read below.
    const IndicatorLEDInfo info = makeIndicatorLEDInfo(led->snapshot(), &led);
    EXPECT_EQ(info.Name, "Power LED");
    EXPECT_EQ(led->snapshot().ColorText, "Amber/Green") << "the snapshot's own text keeps the description";
    EXPECT_EQ(info.ColorText, "Other") << "the shown Color 1 is the code's text";
    EXPECT_EQ(info.OtherColorDescription, "Amber/Green");
    EXPECT_EQ(info.IndicatedConditionsTexts, (std::vector<std::string>{"Powered On", "Attention"}));
    EXPECT_EQ(info.ControlModeText, "Automatic");
    EXPECT_EQ(info.ActivationStateText, "Lit");
    EXPECT_EQ(info.SupportedActivationStatesTexts, (std::vector<std::string>{"Lit", "Blinking", "Off"}));
    EXPECT_EQ(info.SupportedColorsTexts, (std::vector<std::string>{"Other", "Green"}));
    EXPECT_EQ(info.SupportedControlModesTexts, (std::vector<std::string>{"Automatic", "Manual"}));
    EXPECT_EQ(info.OtherSupportedColorDescriptions, (std::vector<std::string>{"Amber"}));
    // Asks for no value at all, so a present but empty list would fail here.
    EXPECT_FALSE(info.OtherSupportedIndicatedConditionDescriptions.has_value());
    EXPECT_EQ(info.SupportedControlPatterns, (std::vector<std::string>{"1Hz blink"}));

    // Taken as a baseline after the record has already made the handle look its capabilities up.
    // The two calls below must leave it unchanged.
    const std::size_t walks = client->countOf("Associators");
    const CIM_IndicatorLEDCapabilities* first = led.getCapabilities();
    // Compares addresses, not contents: the second call has to hand out the very object the first
    // one did.
    EXPECT_EQ(led.getCapabilities(), first);
    EXPECT_EQ(client->countOf("Associators"), walks) << "found capabilities are kept";

    IndicatorLEDHandle clone = led.clone();
    ASSERT_FALSE(clone.empty());
    // The original handle still holds the object behind first, so both objects exist at once and
    // different addresses really mean two lookups. The clone's own lookup adds exactly one walk to
    // the baseline.
    EXPECT_NE(clone.getCapabilities(), first) << "a clone looks its capabilities up itself";
    EXPECT_EQ(client->countOf("Associators"), walks + 1);

    // Moving carries the found capabilities along, so the address taken from the old handle stays
    // valid through the new one. The old handle is then asked only whether it is empty.
    IndicatorLEDHandle moved(std::move(led));
    EXPECT_EQ(moved.getCapabilities(), first);
    EXPECT_TRUE(led.empty());
}

TEST(IndicatorLEDTest, AnLEDWithoutCapabilitiesIsAskedAgain)
{
    auto client = clientOf(desktopRoot());
    // Position 1 is the fixture's second LED, the one without capabilities. A null result is not
    // remembered, unlike a found object, so two calls cost two walks.
    IndicatorLEDHandle led = ledAt(*client, 1);
    EXPECT_EQ(led.getCapabilities(), nullptr);
    EXPECT_EQ(led.getCapabilities(), nullptr);
    // Counted before the record is made, since making it with the handle may ask once more.
    EXPECT_EQ(client->countOf("Associators"), 2U);
    const IndicatorLEDInfo info = makeIndicatorLEDInfo(led->snapshot(), &led);
    EXPECT_EQ(info.ElementName, "Identify light");
    // A missing Name stays missing; the ElementName that is present does not fill in for it.
    EXPECT_FALSE(info.Name.has_value());
    EXPECT_FALSE(info.SupportedColorsTexts.has_value());
}

TEST(IndicatorLEDTest, CapabilitiesFoundThroughTheNamesWhenTheInstancesAreRefused)
{
    auto client = clientOf(desktopRoot());
    // Refuses only the walk that returns whole instances, which leaves the walk over names as the
    // other way to the same object.
    client->addFault("CIM_IndicatorLEDCapabilities", "Associators");
    IndicatorLEDHandle led = ledAt(*client, 0);
    ASSERT_NE(led.getCapabilities(), nullptr);
    EXPECT_EQ(client->countOf("AssociatorNames"), 1U);
    // The list equals the one found through the instance walk, so the way taken does not show in
    // the record.
    EXPECT_EQ(makeIndicatorLEDInfo(led->snapshot(), &led).SupportedColorsTexts,
              (std::vector<std::string>{"Other", "Green"}));
}

TEST(IndicatorLEDTest, AFailedLookupCostsOnlyTheCapabilityLists)
{
    // The command's log keeps the failed lookups, so the record still comes.
    FailedReadLog failedReads;
    // The instance walk is refused in every row; what follows it differs.
    struct Row {
        const char* name;
        const char* operation;
        // A refusal and a lost connection must end alike: no exception leaves makeIndicatorLEDInfo
        // and the lists have no value.
        FaultKind kind;
    };
    const Row table[] = {
        {.name = "names walk refused too", .operation = "AssociatorNames", .kind = FaultKind::cimFault},
        {.name = "instance read refused", .operation = "Get", .kind = FaultKind::cimFault},
        {.name = "connection lost on the read", .operation = "Get", .kind = FaultKind::connectionLost},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Client and handle are made anew for each row, so neither the faults nor a lookup result
        // of one row reach the next.
        auto client = clientOf(desktopRoot());
        IndicatorLEDHandle led = ledAt(*client, 0);
        client->addFault("CIM_IndicatorLEDCapabilities", "Associators");
        // Adds to the fault above. That one forces the detour over the names, and this one breaks
        // the detour, either at the names walk or at the read of the instance it names.
        client->addFault("CIM_IndicatorLEDCapabilities", row.operation, row.kind);
        const IndicatorLEDInfo info = makeIndicatorLEDInfo(led->snapshot(), &led);
        // Name and ColorText come from the LED's snapshot, which was read before the faults
        // matter, so they do not depend on the lookup.
        EXPECT_EQ(info.Name, "Power LED");
        EXPECT_EQ(info.ColorText, "Other");
        EXPECT_FALSE(info.SupportedActivationStatesTexts.has_value());
        EXPECT_FALSE(info.SupportedColorsTexts.has_value());
        EXPECT_FALSE(info.SupportedControlModesTexts.has_value());
        EXPECT_FALSE(info.OtherSupportedColorDescriptions.has_value());
        EXPECT_FALSE(info.OtherSupportedIndicatedConditionDescriptions.has_value());
        EXPECT_FALSE(info.SupportedControlPatterns.has_value());
    }
}

TEST(IndicatorLEDTest, HandleWithoutClientOrLEDRaisesAndTheRecordStillComes)
{
    auto client = clientOf(desktopRoot());
    const CCIMInstance instance = CIM_IndicatorLED::enumerate(client.get()).get<CIM_IndicatorLED>().instance();
    // Built from the bare instance, so the handle holds an LED but no client to send a lookup
    // through.
    IndicatorLEDHandle detached(std::make_unique<CIM_IndicatorLED>(instance));
    // An exception keeps this case apart from a null result, which means that the lookup ran and
    // found nothing.
    EXPECT_THROW(detached.getCapabilities(), std::logic_error);
    // The same lookup error does not escape while the record is made; the fields from the snapshot
    // are still filled in.
    EXPECT_EQ(makeIndicatorLEDInfo(detached->snapshot(), &detached).Name, "Power LED");
    IndicatorLEDHandle none;
    EXPECT_THROW(none.getCapabilities(), std::logic_error);
    // Cloning a handle without an LED does not raise, it gives another empty handle.
    EXPECT_TRUE(none.clone().empty());
}

TEST(IndicatorLEDTest, ListingMakesNoAssociationRequest)
{
    auto client = clientOf(desktopRoot());
    // Only the client is passed in and no handle, so the records hold what the enumeration
    // delivers and their capability lists have no value.
    auto records = collectIndicatorLEDInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2U);
    EXPECT_EQ(records->front().ColorText, "Other");
    EXPECT_FALSE(records->front().SupportedColorsTexts.has_value());
    EXPECT_EQ(records->back().ColorText, "Blue");
    // The sum covers both ways a lookup can go, by instances and by names, so neither may have
    // been used.
    EXPECT_EQ(client->countOf("Associators") + client->countOf("AssociatorNames"), 0U);

    client->addFault("CIM_IndicatorLED", "Enumerate");
    // A failed enumeration gives no value, while a class without instances gives a value holding
    // an empty list, as checked below. Callers can tell the two apart only by has_value().
    EXPECT_FALSE(collectIndicatorLEDInfo(client.get()).has_value());
    Json::Value root = desktopRoot();
    rows(root, "CIM_IndicatorLED") = Json::Value(Json::arrayValue);
    // The temporary client lives until the end of this statement, so the records must stand on
    // their own afterwards.
    auto none = collectIndicatorLEDInfo(clientOf(root).get());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace pelk
