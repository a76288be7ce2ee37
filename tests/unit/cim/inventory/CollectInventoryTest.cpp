// The whole collection over the desktop fixture on the in-memory client:
// what the sections hold, the service-processor pick, a failing owner, a
// lost connection, and the sensors' second namespace.
#include "cim/inventory/CollectInventory.h"

#include "PowerTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// The desktop as the simulator serves it: the registered profiles are also
// found in the implementation namespace, where their owner asks for them.
Json::Value servedDesktop()
{
    // Each caller gets its own document, so a test can edit the result before handing it to
    // clientOf without touching another test's fixture.
    Json::Value root = desktopRoot();
    // Copies the list found under root/interop; the original stays there, so the class can be read
    // from both namespaces. A test that wants no profiles at all therefore has to start from
    // desktopRoot() instead.
    rows(root, "CIM_RegisteredProfile") = root["namespaces"]["root/interop"]["CIM_RegisteredProfile"];
    return root;
}

// Runs the collection with no fault set and checks one property per section: an exact count where
// the fixture is small, otherwise only that something was read.
TEST(CollectInventoryTest, DesktopSectionsAreFilled)
{
    auto client = clientOf(servedDesktop());
    const SystemInventory inventory = collectInventory(*client);
    // Being empty is not a failure. The log entries further down are expected to be empty while
    // this list stays empty too, so a section with nothing to show leaves no entry here.
    EXPECT_TRUE(inventory.failures.empty());
    EXPECT_EQ(inventory.computerSystems.size(), 2U);
    EXPECT_EQ(inventory.processors.size(), 2U);
    EXPECT_FALSE(inventory.sensors.empty());
    EXPECT_FALSE(inventory.registeredProfiles.empty());
    EXPECT_FALSE(inventory.accounts.empty());
    EXPECT_FALSE(inventory.roles.empty());
    EXPECT_FALSE(inventory.software.empty());
    EXPECT_FALSE(inventory.kvmRedirections.empty());
    EXPECT_FALSE(inventory.kvmModeNames.empty());
    EXPECT_FALSE(inventory.indicationFilters.empty());
    EXPECT_FALSE(inventory.diskDrives.empty());
    EXPECT_TRUE(inventory.logEntries.empty());
    // Of the two computer systems counted above only one is picked as a service processor. The
    // assertion stops the test before the index below could run past the end of the list.
    ASSERT_EQ(inventory.serviceProcessors.size(), 1U);
    EXPECT_EQ(inventory.serviceProcessors[0].Name, "DASH-MC-01");
}

TEST(CollectInventoryTest, WithoutProfilesEverySectionIsStillCollected)
{
    // Starts from the plain fixture, not from servedDesktop(), so that taking the list out of
    // root/interop leaves no second copy to be found. The sections must then be filled without any
    // advertised profile to choose their collectors.
    Json::Value root = desktopRoot();
    root["namespaces"]["root/interop"].removeMember("CIM_RegisteredProfile");
    auto client = clientOf(root);
    const SystemInventory inventory = collectInventory(*client);
    EXPECT_TRUE(inventory.registeredProfiles.empty());
    EXPECT_EQ(inventory.processors.size(), 2U);
    EXPECT_FALSE(inventory.software.empty());
    EXPECT_EQ(inventory.serviceProcessors.size(), 1U);
}

// Calls the pick directly on a hand-made inventory, with no client involved, so the rule for
// choosing service processors is tested apart from the reading of the systems.
TEST(CollectInventoryTest, ServiceProcessorPick)
{
    // Builds a system of which only the dedicated texts are set; std::nullopt stands for a system
    // that reports none.
    const auto system = [](std::optional<std::vector<std::string>> dedicated) {
        ComputerSystemInfo info;
        info.DedicatedTexts = std::move(dedicated);
        return info;
    };
    SystemInventory inventory;
    // Four systems, two of them to be picked. The first has no texts and the second differs in
    // letter case, so both are left out. The third names the controller twice but must be picked
    // once, and the fourth matches although the matching text is not its first.
    inventory.computerSystems = {
        system(std::nullopt),
        system(std::vector<std::string>{"management controller"}),
        system(std::vector<std::string>{"Management Controller", "Management Controller"}),
        system(std::vector<std::string>{"Other", "Management Controller"}),
    };
    // A leftover entry from before the pick. The expected size of 2 shows that the list is
    // replaced: appending to it would give 3.
    inventory.serviceProcessors = {system(std::nullopt)};
    pickServiceProcessors(inventory);
    ASSERT_EQ(inventory.serviceProcessors.size(), 2U);
    // The picks keep the order of computerSystems: the system with the doubled text comes first,
    // the one starting with "Other" second.
    EXPECT_EQ(inventory.serviceProcessors[0].DedicatedTexts->size(), 2U);
    EXPECT_EQ(inventory.serviceProcessors[1].DedicatedTexts->front(), "Other");
}

// Each row makes one operation on one class fail and names the sections that must be marked for
// it, whether the owner reports the trouble by raising or by giving no list.
TEST(CollectInventoryTest, AFailingOwnerLeavesItsErrorAndTheOtherSections)
{
    struct Case {
        const char* name;
        const char* faultedClass;
        const char* operation;
        // The complete set of sections expected to fail, not a sample: its size is compared with
        // the number of recorded failures.
        std::vector<std::size_t> sections;
    };
    const Case cases[] = {
        // The boot configurations' owner raises when the references of a
        // configuration cannot be read.
        {.name = "owner raises", .faultedClass = "CIM_ElementSettingData", .operation = "References",
         .sections = {kBootConfigSection}},
        // The fans' owner gives no list when its enumeration fails: the section
        // is failed, not just empty.
        {.name = "owner gives no list", .faultedClass = "CIM_Fan", .operation = "Enumerate",
         .sections = {kFanSection}},
        {.name = "software and the updatable part", .faultedClass = "CIM_SoftwareIdentity", .operation = "Enumerate",
         .sections = {kSoftwareSection, kUpgradableSoftwareSection}},
        {.name = "subscriptions", .faultedClass = "CIM_AbstractIndicationSubscription", .operation = "Enumerate",
         .sections = {kIndicationSubscriptionSection}},
        // The subscriptions kept are those delivering to a listed destination.
        {.name = "destinations and the subscriptions kept by them", .faultedClass = "CIM_ListenerDestination",
         .operation = "Enumerate", .sections = {kListenerDestinationSection, kIndicationSubscriptionSection}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new client for each row, so that the fault of one row is not still in force in the
        // next.
        auto client = clientOf(servedDesktop());
        client->addFault(row.faultedClass, row.operation);
        const SystemInventory inventory = collectInventory(*client);
        for (const std::size_t section : row.sections) {
            // Gives a null pointer for a section that did not fail, which is why the assertion
            // must come before the message is read.
            const SectionFailure* failure = inventory.failureOf(section);
            ASSERT_NE(failure, nullptr) << section;
            EXPECT_NE(failure->message.find("InternalError"), std::string::npos) << failure->message;
        }
        // With each listed section already found, an equal count proves that no further section
        // was marked. A fault on CIM_SoftwareIdentity, for example, must give exactly two
        // failures.
        EXPECT_EQ(inventory.failures.size(), row.sections.size());
        // Sections that do not depend on the faulted class keep their content, and the service
        // processors are still picked.
        EXPECT_EQ(inventory.processors.size(), 2U);
        EXPECT_FALSE(inventory.biosElements.empty());
        EXPECT_EQ(inventory.serviceProcessors.size(), 1U);
    }
}

// The two sections one collector fills are read apart: a failure of one is
// never charged to the other, which lists what it read.
TEST(CollectInventoryTest, EachSectionOfAPairFailsOnItsOwn)
{
    // Unlike the rows of the previous test, a case may need several faults of different kinds, so
    // the kind is spelled out for each.
    struct Fault {
        const char* className;
        const char* operation;
        testing::FaultKind kind;
    };
    struct Case {
        const char* name;
        std::vector<Fault> faults;
        std::size_t failed;
        std::size_t kept;
        // A plain function pointer, to which the lambdas below convert because they capture
        // nothing. It lets each row count a different list of the inventory.
        std::size_t (*keptCount)(const SystemInventory&);
        std::size_t expectedCount;
    };
    // The first row faults both Associators and AssociatorNames, so neither operation can answer
    // the updatability test, yet five software entries remain. In the second an unreachable
    // CIM_NetworkPort counts as a class the system lacks: zero ports and no failure, while the
    // Wi-Fi fault is charged to its own section. The third turns the pair round.
    const Case cases[] = {
        {"the updatability test fails, the software is listed",
          {{"CIM_SoftwareInstallationService", "Associators", testing::FaultKind::cimFault},
          {"CIM_SoftwareInstallationService", "AssociatorNames", testing::FaultKind::cimFault}},
         kUpgradableSoftwareSection, kSoftwareSection,
         [](const SystemInventory& inventory) { return inventory.software.size(); }, 5},
        {"no network port class, the Wi-Fi ports fail",
         {{"CIM_NetworkPort", "Enumerate", testing::FaultKind::destinationUnreachable},
          {"CIM_WiFiPort", "Enumerate", testing::FaultKind::cimFault}},
         kWiFiPortSection, kNetworkPortSection,
         [](const SystemInventory& inventory) { return inventory.networkPorts.size(); }, 0},
        {"the network ports fail, the Wi-Fi ports are listed",
         {{"CIM_NetworkPort", "Enumerate", testing::FaultKind::cimFault}},
         kNetworkPortSection, kWiFiPortSection,
         [](const SystemInventory& inventory) { return inventory.wifiPorts.size(); }, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        auto client = clientOf(servedDesktop());
        for (const Fault& fault : row.faults) {
            client->addFault(fault.className, fault.operation, fault.kind);
        }
        const SystemInventory inventory = collectInventory(*client);
        // Exactly one failure, and the assertion guards the index in the next line.
        ASSERT_EQ(inventory.failures.size(), 1U);
        EXPECT_EQ(inventory.failures[0].section, row.failed);
        EXPECT_EQ(inventory.failureOf(row.kept), nullptr);
        // The count tells a section that was read from one that was merely not marked as failed.
        EXPECT_EQ(row.keptCount(inventory), row.expectedCount);
    }
}

// A lost connection is not recorded as the failure of the fans' section, as a fault from the
// system would be: the exception leaves collectInventory and no inventory is returned.
TEST(CollectInventoryTest, AConnectionLostInAnEnumerationEndsTheCollection)
{
    auto client = clientOf(servedDesktop());
    client->addFault("CIM_Fan", "Enumerate", testing::FaultKind::connectionLost);
    EXPECT_THROW(collectInventory(*client), EConnectionFailed);
}

TEST(CollectInventoryTest, SensorsComeFromTheInteropNamespaceWhenTheFirstHasNone)
{
    // The sensors are copied to root/interop and counted before they are removed from root/cimv2,
    // since both steps read the list that the removal takes away. Equal counts at the end show
    // that the whole list came from the second namespace.
    Json::Value root = desktopRoot();
    root["namespaces"]["root/interop"]["CIM_NumericSensor"] = rows(root, "CIM_NumericSensor");
    const std::size_t count = rows(root, "CIM_NumericSensor").size();
    root["namespaces"]["root/cimv2"].removeMember("CIM_NumericSensor");
    auto client = clientOf(root);
    const SystemInventory inventory = collectInventory(*client);
    EXPECT_EQ(inventory.sensors.size(), count);
}

}  // namespace
}  // namespace pelk
