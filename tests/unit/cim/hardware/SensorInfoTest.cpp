// Sensor records over the desktop fixture and variations of it: the two
// passes, a plain sensor, the reading and its unit, the threshold write and
// the failures the wrappers absorb or pass on.
#include "cim/core/SecondaryRead.h"
#include "cim/hardware/Sensor.h"
#include "cim/hardware/SensorCollection.h"
#include "wsman/PelkError.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <stdexcept>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::FaultKind;
using testing::rows;

// Sensors are read in two steps: an enumeration of CIM_Sensor, which also returns the rows kept
// under CIM_NumericSensor, then a Get per sensor for the numeric instance. collectSensorInfo()
// does this for the whole listing, and CNumericSensor::create() does the second step for one
// CSensor. Reading, texts and thresholds then come from that fetched instance, whereas
// setThreshold() sends a Put through the client. The tests change the tree, count requests or set
// faults on one operation. The row built here goes under CIM_Sensor, so it has no numeric instance
// behind it.
Json::Value plainSensorRow()
{
    Json::Value row;
    row["SystemCreationClassName"] = "CIM_ComputerSystem";
    row["SystemName"] = "DASH-DESKTOP-01";
    row["CreationClassName"] = "CIM_Sensor";
    row["DeviceID"] = "Intrusion0";
    row["ElementName"] = "Chassis intrusion";
    row["SensorType"] = 1;
    row["OtherSensorTypeDescription"] = "Lid switch";
    row["CurrentState"] = "Closed";
    return row;
}

// The first sensor of the client's namespace, wrapped as the command tree holds it.
CSensor firstSensor(IClient& client)
{
    // The sensor goes on using the client for later reads, so the client must outlive it.
    return CSensor(getSensor(CIM_Sensor::enumerate(&client)));
}

TEST(SensorInfoTest, DesktopSensorsWithScaledReadingsAndThresholds)
{
    auto client = clientOf(desktopRoot());
    auto records = collectSensorInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 4U);
    EXPECT_EQ((*records)[0].DeviceID, "TempSensor0");
    EXPECT_EQ((*records)[1].DeviceID, "VoltSensor0");
    EXPECT_EQ((*records)[3].DeviceID, "FanSensor1");

    const NumericSensorInfo& temperature = (*records)[0];
    EXPECT_EQ(temperature.SensorTypeText, "Temperature");
    EXPECT_EQ(temperature.ReadingText, "46.000000 Degrees C");
    // Thresholds are indexed by threshold code, and slot 3 is UpperThresholdCritical. Slot 0 is
    // missing on this sensor but keeps its place, so the later ones do not move up.
    EXPECT_EQ(temperature.Thresholds[3].value, 95);
    EXPECT_EQ(temperature.Thresholds[3].text, "95 Degrees C");
    EXPECT_FALSE(temperature.Thresholds[0].value.has_value());
    EXPECT_FALSE(temperature.Thresholds[0].text.has_value());
    EXPECT_EQ(temperature.SettableThresholds, (std::vector<std::uint16_t>{1, 3}));

    // Millivolts: the thresholds read in volts like the reading, their raw
    // values stay what a threshold is set with.
    const NumericSensorInfo& voltage = (*records)[1];
    EXPECT_EQ(voltage.UnitModifier, -3);
    EXPECT_DOUBLE_EQ(*voltage.Reading, 12.096);
    EXPECT_EQ(voltage.ReadingText, "12.096000 Volts");
    EXPECT_EQ(voltage.Thresholds[2].value, 10800);
    // 10800 with modifier -3 is 10.800: a threshold text has as many decimals as the modifier asks
    // for, while the reading text above has six.
    EXPECT_EQ(voltage.Thresholds[2].text, "10.800 Volts");
    EXPECT_EQ(voltage.Thresholds[3].text, "13.200 Volts");
    EXPECT_EQ(voltage.RateUnitsText, "None");

    // One enumeration, then one GetInstance per sensor.
    EXPECT_EQ(client->countOf("Enumerate"), 1U);
    EXPECT_EQ(client->countOf("Get"), 4U);
}

TEST(SensorInfoTest, PlainSensorHasNoNumericFields)
{
    Json::Value root = desktopRoot();
    rows(root, "CIM_Sensor").append(plainSensorRow());
    auto records = collectSensorInfo(clientOf(root).get());
    ASSERT_TRUE(records.has_value());
    // Looked up by its id, so the test does not depend on where the plain sensor lands among the
    // numeric ones.
    const auto plain = std::find_if(records->begin(), records->end(),
                                    [](const NumericSensorInfo& r) { return r.DeviceID == "Intrusion0"; });
    ASSERT_NE(plain, records->end());
    // Sensor type 1 is "Other", so the text comes from OtherSensorTypeDescription.
    EXPECT_EQ(plain->SensorTypeText, "Lid switch");
    EXPECT_EQ(plain->CurrentState, "Closed");
    // The optionals are tested for presence, not for their value: a reading of 0 would count as
    // present and fail the check.
    EXPECT_FALSE(plain->BaseUnits || plain->BaseUnitsText || plain->UnitModifier || plain->RateUnits ||
                 plain->Reading || plain->ReadingText || plain->SupportedThresholds || plain->SettableThresholds);
    for (const SensorThreshold& threshold : plain->Thresholds) {
        EXPECT_FALSE(threshold.value || threshold.text);
    }
}

TEST(SensorInfoTest, InteropNamespaceIsAskedOnlyWhenTheFirstPassFindsNothing)
{
    Json::Value root = desktopRoot();
    Json::Value& cimv2 = root["namespaces"]["root/cimv2"];
    // A copy, taken before the rows are removed from root/cimv2 and put back under root/interop.
    Json::Value moved = cimv2["CIM_NumericSensor"];
    cimv2.removeMember("CIM_NumericSensor");
    root["namespaces"]["root/interop"]["CIM_NumericSensor"] = moved;
    auto fromInterop = clientOf(root);
    auto records = collectSensorInfo(fromInterop.get());
    ASSERT_EQ(records->size(), 4U);
    // The first pass over root/cimv2 finds no sensor, so a second enumeration goes to
    // root/interop. The unchanged desktop below stops after one.
    EXPECT_EQ(fromInterop->countOf("Enumerate"), 2U);

    auto desktop = clientOf(desktopRoot());
    collectSensorInfo(desktop.get());
    EXPECT_EQ(desktop->countOf("Enumerate"), 1U);
}

TEST(SensorInfoTest, ReadingScalesTheOneReadOfTheSensor)
{
    Json::Value root = desktopRoot();
    rows(root, "CIM_NumericSensor")[0]["CurrentReading"] = 1234;
    rows(root, "CIM_NumericSensor")[0]["UnitModifier"] = -2;
    auto client = clientOf(root);
    auto numeric = CNumericSensor::create(firstSensor(*client));
    // Taken right after create(), whose single Get is the one read expected. The count is compared
    // again once the reading and the record have been used.
    const std::size_t reads = client->countOf("Get");
    EXPECT_EQ(reads, 1U);
    EXPECT_DOUBLE_EQ(numeric.currentReading().value_or(0.0), 12.34);
    EXPECT_EQ(numeric.getNumericSensorInfo().BaseUnitsText, "Degrees C");
    // The reading is the instance create read: no request of its own.
    EXPECT_EQ(client->countOf("Get"), reads);

    // The first client is already built, so the changed tree needs a client of its own.
    rows(root, "CIM_NumericSensor")[0].removeMember("CurrentReading");
    auto missing = clientOf(root);
    auto withoutReading = CNumericSensor::create(firstSensor(*missing));
    EXPECT_FALSE(withoutReading.currentReading().has_value());
}

TEST(SensorInfoTest, ReadingKeepsItsRawValueWhenTheModifierWouldLoseIt)
{
    struct Row {
        std::int32_t reading;
        std::int32_t modifier;
        double expected;
    };
    // 5e309 is beyond the largest double, about 1.8e308, so the raw 5 stays. Zero stays zero even
    // where the power of ten alone would overflow. A hugely negative modifier would shrink -5 to
    // nothing, so -5 stays. The last row is an ordinary one: 3 with modifier 2 gives 300.
    const Row table[] = {
        {.reading = 5, .modifier = 309, .expected = 5.0},
        {.reading = 0, .modifier = 400, .expected = 0.0},
        {.reading = -5, .modifier = std::numeric_limits<std::int32_t>::min() + 1, .expected = -5.0},
        {.reading = 3, .modifier = 2, .expected = 300.0},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(std::to_string(row.reading) + " e" + std::to_string(row.modifier));
        Json::Value root = desktopRoot();
        rows(root, "CIM_NumericSensor")[0]["CurrentReading"] = row.reading;
        rows(root, "CIM_NumericSensor")[0]["UnitModifier"] = row.modifier;
        auto client = clientOf(root);
        auto numeric = CNumericSensor::create(firstSensor(*client));
        // The fallback is -1 and not 0, because 0 is a valid result in the second row and would
        // hide a missing reading.
        EXPECT_DOUBLE_EQ(numeric.currentReading().value_or(-1.0), row.expected);
    }
}

TEST(SensorInfoTest, SetThresholdWritesTheNamedProperty)
{
    auto client = clientOf(desktopRoot());
    auto numeric = CNumericSensor::create(firstSensor(*client));
    numeric.numeric().setThreshold("UpperThresholdCritical", -5);
    // A new object fetches the instance again, so the check sees what the client stored and not
    // something held by the first object.
    auto reread = CNumericSensor::create(firstSensor(*client));
    EXPECT_EQ(reread.getNumericSensorInfo().Thresholds[3].value, -5);

    // Set only after the successful write above. A refused Put must reach the caller as an
    // exception.
    client->addFault("CIM_NumericSensor", "Put");
    EXPECT_THROW(numeric.numeric().setThreshold("UpperThresholdCritical", 1), ECIMError);
}

TEST(SensorInfoTest, CreateKeepsTheEnumeratedRecordOnlyWhenTheFetchIsAbsentOrNoted)
{
    auto client = clientOf(desktopRoot());
    const CSensor sensor = firstSensor(*client);
    // The sensor was enumerated before this, so its record is at hand. An unreachable numeric
    // instance counts as absent, and create() falls back to that record without throwing.
    client->addFault("CIM_NumericSensor", "Get", FaultKind::destinationUnreachable);
    EXPECT_EQ(CNumericSensor::create(sensor).getNumericSensorInfo().DeviceID, "TempSensor0");

    auto failing = clientOf(desktopRoot());
    const CSensor failingSensor = firstSensor(*failing);
    failing->addFault("CIM_NumericSensor", "Get");
    EXPECT_THROW(CNumericSensor::create(failingSensor), ECIMError);
    {
        FailedReadLog log;
        // The same fault that threw a moment ago is now noted in the log under the class name, and
        // the enumerated record is used in its place.
        EXPECT_EQ(CNumericSensor::create(failingSensor).getNumericSensorInfo().DeviceID, "TempSensor0");
        const std::vector<FailedRead> failures = log.take();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].what, "CIM_NumericSensor");
    }

    // Built from the bare instance, without a client. create() has nothing to fetch with and
    // throws std::logic_error, which is not one of the absorbed read failures.
    const CSensor unbound(CIM_Sensor(sensor.sensor()->instance()));
    EXPECT_THROW(CNumericSensor::create(unbound), std::logic_error);

    // Copying and reading the sensor's own record need no client, so both work even for the
    // unbound sensor.
    const CSensor copy(unbound);
    EXPECT_EQ(copy.getSensorInfo().DeviceID, "TempSensor0");
}

}  // namespace
}  // namespace pelk
