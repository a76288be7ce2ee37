// Physical asset records over the desktop fixture and variations of it: the
// fields each CreationClassName brings, the memory speed text, where the FRU
// capability comes from, and that a refused capability lookup costs only the
// FRU fields of its element.
#include "cim/hardware/PhysicalAsset.h"
#include "cim/hardware/PhysicalAssetCapabilities.h"
#include "cim/hardware/classes/CIM_Card.h"
#include "cim/hardware/classes/CIM_PhysicalMemory.h"

#include "wsman/PelkError.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::FaultKind;
using testing::rows;

// Runs CPhysicalAsset::enumerateSnapshots over a JSON-described desktop and checks the flat
// records it returns. One enumeration of CIM_PhysicalElement delivers the elements; the
// CreationClassName of each then picks the extra fields, and a capability lookup per element
// supplies the FRU fields unless the caller passes a filled list. Some tests edit the fixture
// through recordOf and find a record by its Tag with withTag, while others count requests or
// inject faults to pin down which lookups happen and which failures end the listing.
const PhysicalAssetInfo* withTag(const std::vector<PhysicalAssetInfo>& records, const std::string& tag)
{
    for (const PhysicalAssetInfo& record : records) {
        if (record.Tag == tag) {
            return &record;
        }
    }
    return nullptr;
}

// The record of the element tagged `tag` after `change` edited the fixture.
PhysicalAssetInfo recordOf(const std::string& tag, const std::function<void(Json::Value&)>& change)
{
    // The edit works on a private copy, so one case cannot affect another.
    Json::Value root = desktopRoot();
    change(root);
    auto records = CPhysicalAsset::enumerateSnapshots(clientOf(root).get());
    // withTag points into the list held by records, so the pointer is good only while records
    // lives; the return below copies the record out before that ends.
    const PhysicalAssetInfo* record = records ? withTag(*records, tag) : nullptr;
    if (record == nullptr) {
        // Googletest's fatal assertions need a void function, so a missing element is recorded as
        // a non-fatal failure and the caller goes on with a default record.
        ADD_FAILURE() << "no element tagged " << tag;
        return {};
    }
    return *record;
}

// The reference points into root, so assigning through it edits the fixture in place.
Json::Value& firstRow(Json::Value& root, const char* className) { return rows(root, className)[0]; }

TEST(PhysicalAssetTest, DesktopElementsCarryTheFieldsOfTheirClass)
{
    auto client = clientOf(desktopRoot());
    auto records = CPhysicalAsset::enumerateSnapshots(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 10U);

    const PhysicalAssetInfo& chassis = *withTag(*records, "Chassis-0");
    EXPECT_EQ(chassis.ElementName, "Desktop chassis");
    EXPECT_EQ(chassis.Version, "A01");
    EXPECT_EQ(chassis.ChassisPackageTypeText, "Desktop");
    EXPECT_EQ(chassis.PackageTypeText, "Chassis/Frame");
    EXPECT_EQ(chassis.CanBeFRUed, false);
    EXPECT_EQ(chassis.FRUInfoSupportedText, "Yes");
    // A chassis must not pick up memory fields: absent, not empty, is how a record shows that its
    // class does not bring them.
    EXPECT_FALSE(chassis.MemoryTypeText.has_value());

    const PhysicalAssetInfo& dimm = *withTag(*records, "DIMM1");
    EXPECT_EQ(dimm.MemoryTypeText, "DDR4");
    EXPECT_EQ(dimm.SpeedText, "3200 nanosecond");
    EXPECT_EQ(dimm.CapacityText, "4.000 GB");
    EXPECT_EQ(dimm.FormFactorText, "DIMM");
    EXPECT_EQ(dimm.BankLabel, "BANK 1");
    EXPECT_FALSE(dimm.PackageType.has_value());

    const PhysicalAssetInfo& card = *withTag(*records, "Baseboard-0");
    EXPECT_EQ(card.HostingBoard, true);
    EXPECT_EQ(card.PackageTypeText, "Module/Card");

    const PhysicalAssetInfo& slot = *withTag(*records, "Slot-PCIe1");
    EXPECT_EQ(slot.Number, 1);
    EXPECT_EQ(slot.ConnectorLayoutText, "PCI-E x16");
    EXPECT_EQ(slot.ConnectorTypeTexts, std::vector<std::string>{"CXL Flexbus 1.0"});
    // A false flag reads as "No", while the port below has no capabilities and so no flag at all;
    // the two must not merge.
    EXPECT_EQ(slot.FRUInfoSupported, false);
    EXPECT_EQ(slot.FRUInfoSupportedText, "No");

    const PhysicalAssetInfo& port = *withTag(*records, "USB-Rear-0");
    EXPECT_EQ(port.CreationClassName, "CIM_PhysicalConnector");
    EXPECT_FALSE(port.ConnectorLayoutText.has_value()) << "only a slot brings connector fields";
    EXPECT_FALSE(port.FRUInfoSupported.has_value()) << "no capabilities associated";

    // The counts fix the cost of a listing: one enumeration plus ten lookups for ten elements,
    // whether or not an element has capabilities. USB-Rear-0 has none and is still asked about.
    EXPECT_EQ(client->countOf("Enumerate"), 1U);
    EXPECT_EQ(client->countOf("Associators"), 10U) << "one capability lookup per element";
}

// One row of the class-choice table: change edits the fixture before the listing, and the
// optionals state the expected fields. An empty optional means the field must be absent, not that
// it goes unchecked.
struct ClassCase {
    const char* what;
    const char* tag;
    std::function<void(Json::Value&)> change;
    std::optional<std::string> packageTypeText;
    std::optional<std::string> chassisPackageTypeText;
    std::optional<std::string> typeOfRackText;
    std::optional<bool> hostingBoard;
};

void addRack(Json::Value& root)
{
    // The superclass link places the rack among the physical elements, so that the enumeration of
    // the base class can deliver its row.
    root["classes"]["CIM_Rack"]["superclass"] = "CIM_PhysicalFrame";
    root["classes"]["CIM_Rack"]["properties"]["TypeOfRack"] = "uint16";
    Json::Value rack;
    rack["CreationClassName"] = "CIM_Rack";
    rack["Tag"] = "Rack-0";
    rack["TypeOfRack"] = 1;
    // PackageType is present in the row, yet the rack case expects no PackageTypeText: the class
    // decides which fields are read, not the data.
    rack["PackageType"] = 2;
    rows(root, "CIM_Rack").append(rack);
}

TEST(PhysicalAssetTest, CreationClassNameChoosesTheClassFields)
{
    // Builds an edit that relabels the chassis row, so the same package data is seen through
    // different class names. With PackageType 1 and OtherPackageType "Tower case", CIM_Chassis and
    // CIM_Card yield "Tower case" but CIM_PhysicalPackage yields "Other". The inner lambda
    // captures only the pointer, so className has to outlive the case; string literals do.
    const auto otherPackage = [](const char* className) {
        return [className](Json::Value& root) {
            Json::Value& row = firstRow(root, "CIM_Chassis");
            row["CreationClassName"] = className;
            row["PackageType"] = 1;
            row["OtherPackageType"] = "Tower case";
        };
    };
    // Class names must match exactly: a missing name, cim_chassis in lower case and CIM_Chip each
    // yield a record without class fields instead of a failure.
    const ClassCase cases[] = {
        {"desktop chassis", "Chassis-0", [](Json::Value&) {}, "Chassis/Frame", "Desktop", {}, {}},
        {"no class name", "Chassis-0",
         [](Json::Value& root) { firstRow(root, "CIM_Chassis").removeMember("CreationClassName"); }, {}, {}, {}, {}},
        {"class name in other letter case", "Chassis-0",
         [](Json::Value& root) { firstRow(root, "CIM_Chassis")["CreationClassName"] = "cim_chassis"; }, {}, {}, {}, {}},
        {"a class without fields", "Chassis-0",
         [](Json::Value& root) { firstRow(root, "CIM_Chassis")["CreationClassName"] = "CIM_Chip"; }, {}, {}, {}, {}},
        {"chassis of another package type", "Chassis-0", otherPackage("CIM_Chassis"), "Tower case", "Desktop", {}, {}},
        {"bare package ignores OtherPackageType", "Chassis-0", otherPackage("CIM_PhysicalPackage"), "Other", {}, {},
         {}},
        {"card of another package type", "Chassis-0", otherPackage("CIM_Card"), "Tower case", {}, {}, {}},
        {"hosting board", "Baseboard-0", [](Json::Value&) {}, "Module/Card", {}, {}, true},
        {"rack", "Rack-0", addRack, {}, {}, "Standard 19 Inch", {}},
    };
    for (const ClassCase& c : cases) {
        const PhysicalAssetInfo record = recordOf(c.tag, c.change);
        EXPECT_EQ(record.PackageTypeText, c.packageTypeText) << c.what;
        EXPECT_EQ(record.ChassisPackageTypeText, c.chassisPackageTypeText) << c.what;
        EXPECT_EQ(record.TypeOfRackText, c.typeOfRackText) << c.what;
        EXPECT_EQ(record.HostingBoard, c.hostingBoard) << c.what;
        EXPECT_EQ(record.Tag, c.tag) << c.what << ": the common fields stay";
    }
}

// OperatingVoltages comes as sint16 values or as numeric texts; one element
// that is neither, or out of range, leaves the whole list absent.
TEST(PhysicalAssetTest, CardReadsSignedVoltagesFromNumbersAndTexts)
{
    // type replaces the declared type of OperatingVoltages and value its content; expected is
    // absent when the whole list must be refused.
    struct VoltageCase {
        const char* type;
        Json::Value value;
        std::optional<std::vector<std::int16_t>> expected;
    };
    Json::Value texts(Json::arrayValue);
    texts.append("5000");
    texts.append("-12000");
    // An empty text counts as the number 0 instead of spoiling the list, so the expected third
    // voltage is 0.
    texts.append("");
    Json::Value tooLarge(Json::arrayValue);
    tooLarge.append("5000");
    // 40000 exceeds the sint16 maximum of 32767, and it takes the valid 5000 before it down with
    // it.
    tooLarge.append("40000");
    // 5000 would fit a sint16, but the unsigned type itself is not accepted, so range alone does
    // not decide.
    Json::Value unsignedList(Json::arrayValue);
    unsignedList.append(5000);
    const VoltageCase cases[] = {
        {"sint16", Json::Value(-5000), std::vector<std::int16_t>{-5000}},
        {"string[]", texts, std::vector<std::int16_t>{5000, -12000, 0}},
        {"string[]", tooLarge, std::nullopt},
        {"uint16[]", unsignedList, std::nullopt},
    };
    for (const VoltageCase& c : cases) {
        Json::Value root = desktopRoot();
        root["classes"]["CIM_Card"]["properties"]["OperatingVoltages"] = c.type;
        firstRow(root, "CIM_Card")["OperatingVoltages"] = c.value;
        auto client = clientOf(root);
        auto cursor = CIM_PhysicalElement::enumerate(client.get());
        // The cursor walks base-class elements, so the card has to be found by its tag. isEnd is
        // tested before the element is read, so a missing board ends the loop and the assertion
        // below reports it.
        while (!cursor.isEnd() && getPhysicalElement(cursor).readStringProperty("Tag") != "Baseboard-0") {
            cursor.next();
        }
        ASSERT_FALSE(cursor.isEnd());
        // The base element is rewrapped as a card, which gives access to the card's own fields as
        // well as the package and common ones checked below.
        const CIM_CardSnapshot card = CIM_Card(getPhysicalElement(cursor)).snapshot();
        EXPECT_EQ(card.OperatingVoltages, c.expected) << c.type << " " << c.value.toStyledString();
        EXPECT_EQ(card.PackageTypeText, "Module/Card") << "the package block follows the card's";
        EXPECT_EQ(card.Tag, "Baseboard-0");
    }
}

TEST(PhysicalAssetTest, PhysicalMemoryRecordReadsBothFormFactors)
{
    Json::Value root = desktopRoot();
    // FormFactor and MemoryFormFactor are separate codes with separate maps: 13 here becomes
    // "SODIMM" while FormFactor still gives "DIMM".
    root["classes"]["CIM_PhysicalMemory"]["properties"]["MemoryFormFactor"] = "uint8";
    firstRow(root, "CIM_PhysicalMemory")["MemoryFormFactor"] = 13;
    auto client = clientOf(root);
    const CIM_PhysicalMemorySnapshot memory =
        CIM_PhysicalMemory(CIM_PhysicalMemory::enumerate(client.get()).get<CIM_PhysicalMemory>()).snapshot();
    EXPECT_EQ(memory.FormFactorText, "DIMM");
    EXPECT_EQ(memory.MemoryFormFactor, 13);
    EXPECT_EQ(memory.MemoryFormFactorText, "SODIMM");
    EXPECT_FALSE(memory.MemoryTechnologyText.has_value()) << "absent with its code";
}

TEST(PhysicalAssetTest, MemorySpeedTextFollowsSpeedFirst)
{
    // speed and inMhz are optional so that a case can leave the property out of the row
    // altogether, which differs from sending 0 or false.
    struct SpeedCase {
        std::optional<int> speed;
        std::optional<bool> inMhz;
        std::optional<std::string> expected;
    };
    // With MaxMemorySpeed fixed at 3200, Speed 0 plus a true flag switches to "3200 MHz". A false
    // or absent flag keeps "0 nanosecond", Speed 10 wins over the flag, and an absent Speed gives
    // no text even though the maximum is known.
    const SpeedCase cases[] = {
        {0, true, "3200 MHz"},         {0, false, "0 nanosecond"}, {0, {}, "0 nanosecond"},
        {10, true, "10 nanosecond"},   {{}, true, {}},
    };
    for (const SpeedCase& c : cases) {
        const PhysicalAssetInfo record = recordOf("DIMM0", [&c](Json::Value& root) {
            Json::Value& dimm = firstRow(root, "CIM_PhysicalMemory");
            // The fixture's own Speed has to go first; otherwise the case without a speed could
            // still see it.
            dimm.removeMember("Speed");
            if (c.speed) {
                dimm["Speed"] = *c.speed;
            }
            if (c.inMhz) {
                dimm["IsSpeedInMhz"] = *c.inMhz;
            }
            dimm["MaxMemorySpeed"] = 3200;
        });
        EXPECT_EQ(record.SpeedText, c.expected) << c.speed.value_or(-1) << " " << c.inMhz.value_or(false);
    }
    // Without Capacity no text is made up for it, and the memory type beside it is unaffected.
    const PhysicalAssetInfo noCapacity = recordOf(
        "DIMM0", [](Json::Value& root) { firstRow(root, "CIM_PhysicalMemory").removeMember("Capacity"); });
    EXPECT_FALSE(noCapacity.CapacityText.has_value());
    EXPECT_EQ(noCapacity.MemoryTypeText, "DDR4");
}

TEST(PhysicalAssetTest, AGivenCapabilitiesListStandsForEveryElement)
{
    // The given list replaces the per-element lookup: each of the ten records shows its "No", even
    // the chassis, whose own capabilities say "Yes", and no Associators request goes out.
    CIM_PhysicalAssetCapabilitiesSnapshot notFru;
    notFru.FRUInfoSupported = false;
    const std::vector<CIM_PhysicalAssetCapabilitiesSnapshot> given{notFru};
    auto client = clientOf(desktopRoot());
    auto records = CPhysicalAsset::enumerateSnapshots(client.get(), &given);
    ASSERT_EQ(records->size(), 10U);
    for (const PhysicalAssetInfo& record : *records) {
        EXPECT_EQ(record.FRUInfoSupportedText, "No") << *record.Tag;
    }
    // This count has to come before the next listing, which uses the same client and falls back to
    // the elements' own capabilities.
    EXPECT_EQ(client->countOf("Associators"), 0U);

    const std::vector<CIM_PhysicalAssetCapabilitiesSnapshot> none;
    auto own = CPhysicalAsset::enumerateSnapshots(client.get(), &none);
    EXPECT_EQ(withTag(*own, "Chassis-0")->FRUInfoSupportedText, "Yes") << "an empty list is no list";
}

TEST(PhysicalAssetTest, WithoutAnAssetOnlyTheCommonFieldsAndNoRequest)
{
    auto client = clientOf(desktopRoot());
    auto cursor = CIM_PhysicalElement::enumerate(client.get());
    while (getPhysicalElement(cursor).readStringProperty("Tag") != "Chassis-0") {
        cursor.next();
    }
    const CPhysicalAsset asset(getPhysicalElement(cursor));
    // Finding the chassis took an enumeration, so the log is cleared here to let the emptiness
    // check below cover only the snapshot and makeAssetInfo.
    client->clearRequests();
    // With null for both further arguments makeAssetInfo has only the asset snapshot to work from,
    // so class and FRU fields stay absent while the common ones are filled.
    const PhysicalAssetInfo info = CPhysicalAsset::makeAssetInfo(asset.snapshot(), nullptr, nullptr);
    EXPECT_EQ(info.Tag, "Chassis-0");
    EXPECT_EQ(info.CanBeFRUed, false);
    EXPECT_FALSE(info.ChassisPackageType.has_value());
    EXPECT_FALSE(info.FRUInfoSupported.has_value());
    EXPECT_TRUE(client->requests().empty());

    const CPhysicalAsset copy(asset);
    EXPECT_EQ(copy.snapshot().Tag, "Chassis-0") << "a copy holds its own element";
}

TEST(PhysicalAssetTest, CapabilitiesWithoutTheFlagLeaveBothFruFieldsAbsent)
{
    const PhysicalAssetInfo record = recordOf("Chassis-0", [](Json::Value& root) {
        // The capabilities instance stays in the fixture and only its flag is gone. The text
        // follows its flag into absence instead of turning into "No".
        firstRow(root, "CIM_PhysicalAssetCapabilities").removeMember("FRUInfoSupported");
    });
    EXPECT_FALSE(record.FRUInfoSupported.has_value());
    EXPECT_FALSE(record.FRUInfoSupportedText.has_value());
}

// A system that refuses the capability association, or the fetch of a
// capabilities instance, still lists every element, each without FRU fields.
TEST(PhysicalAssetTest, ARefusedCapabilityLookupCostsOnlyTheFruFields)
{
    // Each row blocks both routes to the capabilities: Associators is the direct one, and
    // AssociatorNames followed by Get is the fallback. Blocking either half of the fallback is
    // enough to lose the FRU fields.
    const std::vector<std::vector<const char*>> refusals = {
        {"Associators", "AssociatorNames"},
        {"Associators", "Get"},
    };
    for (const auto& refused : refusals) {
        auto client = clientOf(desktopRoot());
        for (const char* operation : refused) {
            // An unreachable destination counts as a refusal of this one lookup, so the listing
            // carries on, unlike the lost connection in the next test.
            client->addFault("CIM_PhysicalAssetCapabilities", operation, testing::FaultKind::destinationUnreachable);
        }
        auto records = CPhysicalAsset::enumerateSnapshots(client.get());
        ASSERT_TRUE(records.has_value()) << refused[1];
        ASSERT_EQ(records->size(), 10U) << refused[1];
        for (const PhysicalAssetInfo& record : *records) {
            EXPECT_FALSE(record.FRUInfoSupported.has_value()) << *record.Tag;
        }
        EXPECT_EQ(withTag(*records, "DIMM0")->CapacityText, "4.000 GB") << refused[1];
    }

    // With only Associators failing, the fallback fetches the names and then the instance, so the
    // chassis still gets its FRU text.
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_PhysicalAssetCapabilities", "Associators");
    auto records = CPhysicalAsset::enumerateSnapshots(client.get());
    EXPECT_EQ(withTag(*records, "Chassis-0")->FRUInfoSupportedText, "Yes") << "the names fallback finds it";
}

TEST(PhysicalAssetTest, ALostConnectionDuringTheLookupStillEndsTheListing)
{
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_PhysicalAssetCapabilities", "Associators");
    // The Associators fault pushes the lookup to the names route, where Get then loses the
    // connection. That is no refusal: EConnectionFailed must reach the caller, since records
    // without FRU fields would pass a dead connection off as a system without capabilities.
    client->addFault("CIM_PhysicalAssetCapabilities", "Get", FaultKind::connectionLost);
    EXPECT_THROW(CPhysicalAsset::enumerateSnapshots(client.get()), EConnectionFailed);
}

TEST(PhysicalAssetTest, AFailedEnumerationIsToldApartFromAnEmptyOne)
{
    auto failing = clientOf(desktopRoot());
    failing->addFault("CIM_PhysicalElement", "Enumerate");
    EXPECT_FALSE(CPhysicalAsset::enumerateSnapshots(failing.get()).has_value());

    Json::Value root = desktopRoot();
    // Enumerating CIM_PhysicalElement also delivers instances of its subclasses, so the rows of
    // all these classes have to go before the result is empty. The class declarations are left in
    // place.
    for (const char* className :
         {"CIM_Chassis", "CIM_PhysicalMemory", "CIM_Card", "CIM_Slot", "CIM_PhysicalConnector", "CIM_Chip",
          "CIM_PhysicalPackage"}) {
        root["namespaces"]["root/cimv2"].removeMember(className);
    }
    auto none = CPhysicalAsset::enumerateSnapshots(clientOf(root).get());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(PhysicalAssetTest, TheLookupNeedsTheElementsClient)
{
    auto client = clientOf(desktopRoot());
    // instance() yields the bare data, and the element built from it has no client to send the
    // lookup through. That is a caller's mistake and not a refusal by the system, so it surfaces
    // as std::logic_error instead of an absent result.
    const CCIMInstance instance = CIM_PhysicalElement::enumerate(client.get()).get<CIM_PhysicalElement>().instance();
    EXPECT_THROW(getPhysicalAssetCapabilities(CIM_PhysicalElement(instance), {}), std::logic_error);
}

}  // namespace
}  // namespace pelk
