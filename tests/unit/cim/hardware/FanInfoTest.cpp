// Fan records over the desktop fixture and variations of it: the derived
// texts, the speed of the tachometer, and what a refused request of the
// tachometer walk costs the listing.
#include "cim/core/SecondaryRead.h"
#include "cim/hardware/FanInfo.h"
#include "cim/hardware/FanSpeedReading.h"
#include "cim/hardware/FanValueMaps.h"

#include "PowerTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <stdexcept>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::FaultKind;
using testing::rows;

// Checks how fan records are built from a simulated system: the JSON of the desktop fixture is
// changed where a case needs it, given to a client and read back through collectFanInfo. For its
// speed, a fan is followed over CIM_AssociatedSensor to a tachometer, which is then fetched by
// name. Faults set on these requests before the collect call show which failures only leave a
// speed absent, which are noted in a FailedReadLog and which end the listing.
Json::Value& sensorRow(Json::Value& root, const std::string& deviceId)
{
    for (Json::Value& row : rows(root, "CIM_NumericSensor")) {
        if (row["DeviceID"] == deviceId) {
            // A reference into root, so that an assignment by the caller changes the fixture
            // itself.
            return row;
        }
    }
    // An unknown id throws, so a case cannot run on with a sensor it did not change.
    throw std::out_of_range(deviceId);
}

// Associates the CPU temperature sensor with the first fan, ahead of its tachometer.
void temperatureSensorFirstOnFan0(Json::Value& root)
{
    Json::Value link;
    for (const Json::Value& row : rows(root, "CIM_AssociatedSensor")) {
        if (row["Dependent"]["keys"]["DeviceID"] == "Fan0") {
            // Json::Value copies deeply: the key set below leaves the fixture's own link to the
            // tachometer as it is.
            link = row;
            break;
        }
    }
    // A fatal assertion needs a function that returns void, and it leaves only this helper; the
    // caller carries on.
    ASSERT_FALSE(link.isNull());
    // Only the device id is exchanged; the other keys stay those of the sensor first linked to
    // Fan0.
    link["Antecedent"]["keys"]["DeviceID"] = "TempSensor0";
    // append adds at the end, so a new array takes the changed link first and the old ones after
    // it: n links become n + 1.
    Json::Value links(Json::arrayValue);
    links.append(link);
    for (const Json::Value& row : rows(root, "CIM_AssociatedSensor")) {
        links.append(row);
    }
    // Assigned only after the loop, which still reads the old array.
    rows(root, "CIM_AssociatedSensor") = links;
}

TEST(FanInfoTest, DesktopFansWithTheirTextsAndSpeeds)
{
    auto client = clientOf(desktopRoot());
    auto records = collectFanInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2U);
    const FanInfo& first = records->front();
    EXPECT_EQ(first.DeviceID, "Fan0");
    EXPECT_EQ(first.ElementName, "CPU fan");
    EXPECT_EQ(first.VariableSpeedText, "Yes");
    EXPECT_EQ(first.DesiredSpeedText, "1450 RPM");
    EXPECT_EQ(first.ActiveCoolingText, "Yes");
    EXPECT_EQ(first.ControlModeText, "Automatic");
    EXPECT_EQ(first.ControlModesSupportedTexts, (std::vector<std::string>{"Automatic", "Manual"}));
    EXPECT_EQ(first.HealthStateText, "OK");
    EXPECT_EQ(first.EnabledStateText, "Enabled");
    EXPECT_EQ(first.OperationalStatusTexts, (std::vector<std::string>{"OK"}));
    // A property the fan does not report leaves its text absent, not empty.
    EXPECT_FALSE(first.PowerOnHoursText.has_value());
    // The speed is the bare number, while DesiredSpeedText carries its unit. The field is
    // optional, and an absent one would not equal the literal, so this also proves that a speed
    // was read.
    EXPECT_EQ(first.SpeedReading, "1450");
    EXPECT_EQ(records->back().VariableSpeedText, "No");
    EXPECT_EQ(records->back().SpeedReading, "900");
}

TEST(FanInfoTest, ARecordWithoutTheFanObjectSendsNothingAndHasNoSpeed)
{
    auto client = clientOf(desktopRoot());
    const CIM_FanSnapshot snapshot = CIM_Fan::enumerate(client.get()).get<CIM_Fan>().snapshot();
    // Forgets the enumeration, so that the empty request list at the end speaks for makeFanInfo
    // alone.
    client->clearRequests();
    CIM_FanSnapshot bare = snapshot;
    // Zero is a value and gives "0 hours"; only an absent property gives no text.
    bare.PowerOnHours = 0;
    // The largest 64-bit value, 2^64 - 1, must come out with all its digits, which a signed or
    // floating-point conversion would not give.
    bare.DesiredSpeed = std::numeric_limits<std::uint64_t>::max();
    bare.VariableSpeed.reset();
    const FanInfo info = makeFanInfo(bare);
    EXPECT_FALSE(info.SpeedReading.has_value());
    EXPECT_EQ(info.PowerOnHoursText, "0 hours");
    EXPECT_EQ(info.DesiredSpeedText, "18446744073709551615 RPM");
    EXPECT_FALSE(info.VariableSpeedText.has_value());
    EXPECT_TRUE(client->requests().empty());
}

struct SpeedCase {
    const char* name;
    std::function<void(Json::Value&)> change;
    // std::nullopt expects a record without any speed, which is not the same as an empty text.
    std::optional<std::string> speed;
};

TEST(FanInfoTest, SpeedOfTheFirstTachometer)
{
    // The speed is CurrentReading times ten to the power of UnitModifier, written with six
    // significant digits: 1234567 becomes 1.23457e+06. Without a modifier the reading stands as it
    // is. INT_MIN as the modifier must still come to an end, with "0". If there is no reading, the
    // sensor's CurrentState takes its place.
    const std::vector<SpeedCase> cases = {
        {"scaled by the unit modifier after a sensor of another type",
         [](Json::Value& root) {
             // The walk now meets TempSensor0 before the tachometer and must pass over it by its
             // type; FanSensor0 then gives 3 * 10^3 = 3000.
             temperatureSensorFirstOnFan0(root);
             sensorRow(root, "FanSensor0")["CurrentReading"] = 3;
             sensorRow(root, "FanSensor0")["UnitModifier"] = 3;
         },
         "3000"},
        {"a fraction", [](Json::Value& root) {
             // 12345 * 10^-1 = 1234.5: a negative modifier must keep the fraction.
             sensorRow(root, "FanSensor0")["CurrentReading"] = 12345;
             sensorRow(root, "FanSensor0")["UnitModifier"] = -1;
         },
         "1234.5"},
        {"six significant digits", [](Json::Value& root) { sensorRow(root, "FanSensor0")["CurrentReading"] = 1234567; },
         "1.23457e+06"},
        {"no modifier", [](Json::Value& root) { sensorRow(root, "FanSensor0").removeMember("UnitModifier"); }, "1450"},
        {"an unbounded modifier ends", [](Json::Value& root) { sensorRow(root, "FanSensor0")["UnitModifier"] = INT_MIN; },
         "0"},
        {"the state without a reading",
         [](Json::Value& root) { sensorRow(root, "FanSensor0").removeMember("CurrentReading"); }, "Normal"},
        {"neither reading nor state",
         [](Json::Value& root) {
             // Both have to go: with the state left in place, the speed would read "Normal", as in
             // the case before.
             sensorRow(root, "FanSensor0").removeMember("CurrentReading");
             sensorRow(root, "FanSensor0").removeMember("CurrentState");
         },
         std::nullopt},
        {"no tachometer", [](Json::Value& root) { sensorRow(root, "FanSensor0")["SensorType"] = 2; }, std::nullopt},
        {"no sensor at all", [](Json::Value& root) { rows(root, "CIM_AssociatedSensor") = Json::arrayValue; },
         std::nullopt},
    };
    for (const SpeedCase& c : cases) {
        // A fresh copy for each case, so that changes do not add up.
        Json::Value root = desktopRoot();
        c.change(root);
        // The client lives only to the end of this statement; the records are read after it is
        // gone.
        auto records = collectFanInfo(clientOf(root).get());
        ASSERT_TRUE(records.has_value()) << c.name;
        EXPECT_EQ(records->front().SpeedReading, c.speed) << c.name;
    }
}

TEST(FanInfoTest, ARefusedSensorRequestLeavesOnlyTheSpeedAbsent)
{
    auto client = clientOf(desktopRoot());
    // The instance walk is refused, so each sensor is fetched by name, and
    // the system has no such sensor to fetch.
    client->addFault("CIM_AssociatedSensor", "Associators");
    // This kind of fault counts as a sensor that is not there, not as a failed read: nothing is
    // thrown, although no FailedReadLog is open.
    client->addFault("CIM_NumericSensor", "Get", FaultKind::destinationUnreachable);
    auto records = collectFanInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2U);
    for (const FanInfo& record : *records) {
        EXPECT_FALSE(record.SpeedReading.has_value());
        EXPECT_EQ(record.HealthStateText, "OK");
    }
    EXPECT_EQ(records->front().DesiredSpeedText, "1450 RPM");
    // One fetch for each of the two fans at least: the first fan's failure does not stop the
    // second from trying.
    EXPECT_GE(client->countOf("Get"), 2U) << "each fan tried its own walk";
}

TEST(FanInfoTest, ASensorFetchThatFailedIsNotedOrRaisedNeverTakenForNoSpeed)
{
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_AssociatedSensor", "Associators");
    client->addFault("CIM_NumericSensor", "Get");
    // Must run before the log below exists. With no log open, the failed fetch is raised and no
    // listing comes back.
    EXPECT_THROW(collectFanInfo(client.get()), ECIMError);
    // The log is not passed to collectFanInfo; being in scope is enough to turn the exception into
    // an entry.
    FailedReadLog log;
    auto records = collectFanInfo(client.get());
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(records->size(), 2U);
    const std::vector<FailedRead> failures = log.take();
    // A single entry, though the listing holds two fans.
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].what, "CIM_Sensor");
}

TEST(FanInfoTest, ATachometerTheSystemWillNotFetchAgainIsReadFromTheWalksCopy)
{
    auto client = clientOf(desktopRoot());
    // The walk itself is left working here, so it has already delivered the sensor when the fetch
    // by name is turned down.
    client->addFault("CIM_NumericSensor", "Get", FaultKind::destinationUnreachable);
    auto records = collectFanInfo(client.get());
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(records->front().SpeedReading, "1450");

    // A re-read that failed keeps the walk's copy and is said.
    auto failing = clientOf(desktopRoot());
    failing->addFault("CIM_NumericSensor", "Get");
    FailedReadLog log;
    records = collectFanInfo(failing.get());
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(records->front().SpeedReading, "1450");
    const std::vector<FailedRead> failures = log.take();
    ASSERT_EQ(failures.size(), 1U);
    // The entry names the class of the sensor read again; when the walk was refused as well, the
    // entry was CIM_Sensor.
    EXPECT_EQ(failures[0].what, "CIM_NumericSensor");
}

TEST(FanInfoTest, WhatTheListingCannotSurviveStillPasses)
{
    {
        auto client = clientOf(desktopRoot());
        client->addFault("CIM_AssociatedSensor", "Associators");
        client->addFault("CIM_NumericSensor", "Get", FaultKind::connectionLost);
        // A lost connection is not treated as a missing speed: it passes through the whole
        // listing.
        EXPECT_THROW(collectFanInfo(client.get()), EConnectionFailed);
    }
    {
        auto client = clientOf(desktopRoot());
        const CCIMInstance instance = CIM_Fan::enumerate(client.get()).get<CIM_Fan>().instance();
        // This fan is built from the instance alone and was given no client to send the walk with,
        // which counts as a caller's error and not as an absent speed.
        EXPECT_THROW(readFanSpeedReading(CIM_Fan::fromObject(CIM_Fan(instance))), std::logic_error);
    }
    // An empty handle, by contrast, is accepted and gives no speed.
    EXPECT_FALSE(readFanSpeedReading(CIMHandle<CIM_Fan>()).has_value());
}

TEST(FanInfoTest, FailedEnumerationIsToldApartFromAnEmptyOne)
{
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_Fan", "Enumerate");
    // No value means the fans could not be listed; a system without fans gives a value that holds
    // an empty list. Callers must test has_value() before they read the records.
    EXPECT_FALSE(collectFanInfo(client.get()).has_value());
    Json::Value root = desktopRoot();
    rows(root, "CIM_Fan") = Json::Value(Json::arrayValue);
    auto none = collectFanInfo(clientOf(root).get());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(FanInfoTest, ControlModeTexts)
{
    struct Case {
        std::uint16_t code;
        const char* single;
        const char* supported;
    };
    // The two functions part only from 32768 on, where one says "Vendor Reserved" and the other
    // "Vendor Specified".
    const Case cases[] = {{0, "Unknown", "Unknown"},
                          {1, "", ""},
                          {2, "Automatic", "Automatic"},
                          {3, "Manual", "Manual"},
                          {4, "DMTF Reserved", "DMTF Reserved"},
                          {32767, "DMTF Reserved", "DMTF Reserved"},
                          {32768, "Vendor Reserved", "Vendor Specified"},
                          {65535, "Vendor Reserved", "Vendor Specified"}};
    for (const Case& c : cases) {
        EXPECT_EQ(controlModeText(c.code), c.single) << c.code;
        EXPECT_EQ(controlModeSupportedText(c.code), c.supported) << c.code;
    }
    // One text for each code, in the order given. Code 1 keeps its place as an empty text, so that
    // positions still match the codes.
    EXPECT_EQ(controlModesSupportedTexts({0, 2, 3, 1, 40000}),
              (std::vector<std::string>{"Unknown", "Automatic", "Manual", "", "Vendor Specified"}));
    EXPECT_TRUE(controlModesSupportedTexts({}).empty());
}

}  // namespace
}  // namespace pelk
