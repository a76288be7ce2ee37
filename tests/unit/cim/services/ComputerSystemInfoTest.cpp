// The computer-system information record: the system's own power data and
// capabilities, with the association matched to the system it names.
#include "cim/services/AssociatedPowerData.h"
#include "cim/services/ComputerSystemInfo.h"
#include "cim/services/PowerValueMaps.h"

#include "PowerTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::rows;

TEST(ComputerSystemInfoTest, DesktopWithPowerDataInTwoRequests)
{
    auto client = testing::clientOf(testing::desktopRoot());
    auto system = testing::systemNamed(*client, "DASH-DESKTOP-01");
    // Finding the system may leave requests in the log; clearing it makes the counts below cover
    // the reading of the record alone.
    client->clearRequests();
    const ComputerSystemInfo info = readComputerSystemInfo(system);
    EXPECT_EQ(info.Name, "DASH-DESKTOP-01");
    EXPECT_EQ(info.power.PowerState, 2);
    EXPECT_EQ(info.power.PowerStateText, "On");
    EXPECT_EQ(info.power.RequestedPowerStateText, "On");
    // The desktop has an association but no value for this property, so the field stays unset
    // while its neighbours are filled.
    EXPECT_FALSE(info.power.PowerOnTime.has_value());
    EXPECT_EQ(info.power.AvailableRequestedPowerStatesTexts->at(0), "Sleep -Deep");
    EXPECT_EQ(info.capabilities.PowerChangeCapabilitiesTexts,
              (std::vector<std::string>{"Power State Settable", "Power Cycling Supported"}));
    EXPECT_EQ(info.capabilities.PowerStatesSupportedTexts->front(), "On");
    EXPECT_EQ(info.DedicatedTexts, (std::vector<std::string>{"Desktop"}));
    // One enumeration of the power associations; the service is the one the
    // system's association names, so the one walk goes to its capabilities.
    EXPECT_EQ(client->countOf("Enumerate"), 1U);
    EXPECT_EQ(client->countOf("Associators"), 1U);
    EXPECT_EQ(client->requests().back().className, "CIM_PowerManagementCapabilities");
    // One enumeration and one walk make up the whole total, so a further request of some other
    // kind, such as a separate read of the service, would fail here.
    EXPECT_EQ(client->requests().size(), 2U);
}

TEST(ComputerSystemInfoTest, PowerStateAloneIsOneEnumeration)
{
    auto client = testing::clientOf(testing::desktopRoot());
    auto system = testing::systemNamed(*client, "DASH-DESKTOP-01");
    client->clearRequests();
    const ComputerSystemInfo info = readComputerSystemPowerState(system);
    EXPECT_EQ(info.Name, "DASH-DESKTOP-01");
    EXPECT_EQ(info.power.PowerStateText, "On");
    // Unset because this reading stops after the association listing; the full reading of the same
    // desktop does fill the capabilities, at the price of a walk.
    EXPECT_FALSE(info.capabilities.PowerChangeCapabilities.has_value());
    EXPECT_EQ(client->countOf("Enumerate"), 1U);
    EXPECT_EQ(client->requests().size(), 1U);
}

TEST(ComputerSystemInfoTest, CapabilitiesAreThoseOfTheServiceTheAssociationNames)
{
    // A second service with capabilities of its own; the desktop's association
    // names it, so its capabilities are shown, not the first service's.
    Json::Value root = testing::desktopRoot();
    // A copy, not a reference: renaming it leaves the first service as it was, and the append
    // cannot disturb it.
    Json::Value service = rows(root, "CIM_PowerManagementService")[0];
    service["Name"] = "Second power service";
    rows(root, "CIM_PowerManagementService").append(service);
    Json::Value capabilities = rows(root, "CIM_PowerManagementCapabilities")[0];
    capabilities["InstanceID"] = "Second capabilities";
    // The list is emptied before 8 is added, so the second capabilities share no supported state
    // list with the first and the result tells which of them was read.
    capabilities["PowerStatesSupported"] = Json::Value(Json::arrayValue);
    capabilities["PowerStatesSupported"].append(8);
    rows(root, "CIM_PowerManagementCapabilities").append(capabilities);
    // Taken from the copy after its renaming, so the Name key is that of the second service. The
    // other three keys are equal for both services, which leaves Name alone to tell them apart.
    Json::Value serviceKeys;
    for (const char* key : {"SystemCreationClassName", "SystemName", "CreationClassName", "Name"}) {
        serviceKeys[key] = service[key];
    }
    // The walk from the service to its capabilities follows this link; without it the second
    // service would have none to show.
    Json::Value link;
    link["ManagedElement"]["class"] = "CIM_PowerManagementService";
    link["ManagedElement"]["keys"] = serviceKeys;
    link["Capabilities"]["class"] = "CIM_PowerManagementCapabilities";
    link["Capabilities"]["keys"]["InstanceID"] = "Second capabilities";
    rows(root, "CIM_ElementCapabilities").append(link);
    // Only the keys change here; the rest of the reference stays as the fixture has it, and the
    // desktop now points at the second service.
    rows(root, "CIM_AssociatedPowerManagementService")[0]["ServiceProvided"]["keys"] = serviceKeys;
    auto client = testing::clientOf(root);
    const ComputerSystemInfo info = readComputerSystemInfo(testing::systemNamed(*client, "DASH-DESKTOP-01"));
    EXPECT_EQ(info.capabilities.PowerStatesSupported, (std::vector<std::uint16_t>{8}));
    // The listing must make the same choice as the single reading, so the same value is expected
    // from both.
    auto listed = listComputerSystemInfo(client.get());
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->front().capabilities.PowerStatesSupported, (std::vector<std::uint16_t>{8}));
}

TEST(ComputerSystemInfoTest, PowerDataBelongsToItsOwnSystemOnly)
{
    Json::Value root = testing::desktopRoot();
    // The new system goes ahead of the desktop in the system list, but its association goes behind
    // the desktop's, at index 1. Pairing the two lists by position would therefore give wrong
    // power data.
    testing::addSecondSystemFirst(root, 8);
    // Only the second system has an association now; the desktop's is removed.
    Json::Value& associations = rows(root, "CIM_AssociatedPowerManagementService");
    // Built apart and then assigned, because associations is a reference into root: the assignment
    // replaces the rows in the tree, and the wanted row has been copied out by then.
    Json::Value onlySecond(Json::arrayValue);
    onlySecond.append(associations[1]);
    associations = onlySecond;
    auto client = testing::clientOf(root);

    const ComputerSystemInfo second = readComputerSystemInfo(testing::systemNamed(*client, "SYS-2"));
    EXPECT_EQ(second.power.PowerStateText, "Off - Soft");
    const ComputerSystemInfo desktop = readComputerSystemInfo(testing::systemNamed(*client, "DASH-DESKTOP-01"));
    // The remaining association names SYS-2. Taking the first association found, without comparing
    // its system, would show state 8 here.
    EXPECT_FALSE(desktop.power.PowerState.has_value());
    EXPECT_FALSE(desktop.power.RequestedPowerState.has_value());
    EXPECT_FALSE(desktop.power.AvailableRequestedPowerStates.has_value());
    // A direct question for the state raises when the system has no association, whereas the
    // record only leaves the field unset.
    EXPECT_THROW(getPowerState(testing::systemNamed(*client, "DASH-DESKTOP-01")), EFunctionNotSupported);
    EXPECT_EQ(getPowerState(testing::systemNamed(*client, "SYS-2")), 8);

    auto listed = listComputerSystemInfo(client.get());
    ASSERT_TRUE(listed.has_value());
    // Fatal on purpose: the lines below index into the list, which must hold SYS-2, the desktop
    // and the controller, in that order.
    ASSERT_EQ(listed->size(), 3U) << "the desktop's management controller comes last";
    EXPECT_EQ((*listed)[0].Name, "SYS-2");
    EXPECT_EQ((*listed)[0].power.PowerState, 8);
    EXPECT_FALSE((*listed)[1].power.PowerState.has_value());
}

TEST(ComputerSystemInfoTest, ListingMatchesEachSystemToItsAssociation)
{
    Json::Value root = testing::desktopRoot();
    testing::addSecondSystemFirst(root, 8);
    auto client = testing::clientOf(root);
    // The log is emptied so that the counts below belong to one listing of three systems.
    client->clearRequests();
    auto listed = listComputerSystemInfo(client.get());
    ASSERT_EQ(listed->size(), 3U) << "the desktop's management controller comes last";
    // System 0 takes its state from association 1 and system 1 from association 0, which holds
    // only when the reference decides and not the position.
    EXPECT_EQ((*listed)[0].power.PowerStateText, "Off - Soft");
    EXPECT_EQ((*listed)[1].power.PowerStateText, "On");
    EXPECT_FALSE((*listed)[2].power.PowerState.has_value()) << "the controller has no association";
    // The associations are enumerated once for all systems, and each system's
    // association names its service: one walk per system, to the capabilities.
    // The controller, without one, is walked from itself and has no service.
    EXPECT_EQ(client->countOf("Enumerate"), 2U);
    EXPECT_EQ(client->countOf("Associators"), 3U);

    // Placed after the counts, because this second listing adds requests to the same log. With an
    // empty second argument the desktop, at index 1, shows no change capabilities, although the
    // full reading of it does.
    auto withCapabilities = listComputerSystemInfoWithCapabilities(client.get(), {});
    EXPECT_FALSE((*withCapabilities)[1].capabilities.PowerChangeCapabilities.has_value());
}

TEST(ComputerSystemInfoTest, OtherPowerStatesShowTheTextOfTheCode)
{
    // The association's own snapshot would show the Other... texts; the record
    // shows the map's text of code 1, whether read for one system or listed.
    Json::Value root = testing::desktopRoot();
    // A reference into root, so the four assignments below change the row the client is built
    // from.
    Json::Value& association = rows(root, "CIM_AssociatedPowerManagementService")[0];
    association["PowerState"] = 1;
    association["OtherPowerState"] = "Napping";
    association["RequestedPowerState"] = 1;
    association["OtherRequestedPowerState"] = "Dozing";
    auto client = testing::clientOf(root);
    auto listed = listComputerSystemInfo(client.get());
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 2U) << "the desktop and its management controller";
    // Both ways of reading run through the same checks. The listed record at the front is the
    // desktop, since no second system was put before it here.
    for (const ComputerSystemInfo& info :
         {readComputerSystemInfo(testing::systemNamed(*client, "DASH-DESKTOP-01")), listed->front()}) {
        EXPECT_EQ(info.power.PowerState, 1);
        // Compared with the map's own answer and not with a literal, so the check holds whatever
        // the wording for code 1 is.
        EXPECT_EQ(info.power.PowerStateText, powerStateText(1));
        EXPECT_EQ(info.power.RequestedPowerStateText, requestedPowerStateText(1));
        // The free text is not lost: it stays in its own field and merely does not replace the
        // text of the code.
        EXPECT_EQ(info.power.OtherPowerState, "Napping");
    }
}

TEST(ComputerSystemInfoTest, WithoutAssociationsThereIsNoPowerData)
{
    Json::Value root = testing::desktopRoot();
    // The service is reached through the same association class, so it goes too.
    rows(root, "CIM_AssociatedPowerManagementService") = Json::arrayValue;
    auto client = testing::clientOf(root);
    const ComputerSystemInfo info = readComputerSystemInfo(testing::systemNamed(*client, "DASH-DESKTOP-01"));
    EXPECT_FALSE(info.power.PowerState.has_value());
    EXPECT_FALSE(info.power.PowerOnTime.has_value());
    // With no association naming a service, the walk from the system has nothing to reach either,
    // so the capabilities stay unset as well.
    EXPECT_FALSE(info.capabilities.PowerChangeCapabilities.has_value());
    // The system's own properties do not depend on the association and are still filled.
    EXPECT_EQ(info.Name, "DASH-DESKTOP-01");
}

TEST(ComputerSystemInfoTest, PowerDataThatCouldNotBeReadFailsTheRecord)
{
    // A system without the association leaves the power rows out; one whose
    // listing failed (a fault, or lost, unreadable, stopped) would pass for a
    // system without them.
    struct Row {
        const char* name;
        testing::FaultKind kind;
        // True when both readings must raise; false when the failure counts as the class being
        // absent and the record is still made.
        bool fails;
    };
    // An unreachable destination means that the class is not offered there, so it reads like a
    // system without an association. The other two kinds say nothing about whether the data exist,
    // so they must not end as unset fields.
    for (const Row& row : {Row{"absent", testing::FaultKind::destinationUnreachable, false},
                           Row{"fault", testing::FaultKind::cimFault, true},
                           Row{"lost", testing::FaultKind::connectionLost, true}}) {
        SCOPED_TRACE(row.name);
        // A new client for each row, so that a fault added for one row does not reach the next.
        auto client = testing::clientOf(testing::desktopRoot());
        auto system = testing::systemNamed(*client, "DASH-DESKTOP-01");
        client->addFault("CIM_AssociatedPowerManagementService", "Enumerate", row.kind);
        if (row.fails) {
            EXPECT_THROW(readComputerSystemInfo(system), EPELKError);
            // The listing raises too; it does not drop the affected systems or answer with an
            // empty optional.
            EXPECT_THROW(listComputerSystemInfo(client.get()), EPELKError);
            continue;
        }
        // The capabilities do not hang on that listing: the walk from the
        // system to its service still reaches them.
        const ComputerSystemInfo one = readComputerSystemInfo(system);
        EXPECT_FALSE(one.power.PowerState.has_value());
        EXPECT_TRUE(one.capabilities.PowerStatesSupported.has_value());
        // Held as a copy: the optional and its list are temporaries that end with this statement,
        // so a reference to the front record would dangle.
        const ComputerSystemInfo listed = listComputerSystemInfo(client.get()).value().front();
        EXPECT_FALSE(listed.power.PowerState.has_value());
        EXPECT_TRUE(listed.capabilities.PowerStatesSupported.has_value());
    }
}

TEST(ComputerSystemInfoTest, SystemWithoutClientFailsBeforeAnyRequest)
{
    auto client = testing::clientOf(testing::desktopRoot());
    auto system = testing::systemNamed(*client, "DASH-DESKTOP-01");
    // Built from the bare instance, so the handle has the system's data but no client to send
    // requests through.
    CIMHandle<CIM_ComputerSystem> unbound(std::make_unique<CIM_ComputerSystem>(system->instance()));
    client->clearRequests();
    // A logic_error and not an EPELKError: the missing client is a mistake of the caller, found
    // before anything is sent.
    EXPECT_THROW(readComputerSystemInfo(unbound), std::logic_error);
    EXPECT_TRUE(client->requests().empty());
    // With null as the second argument the power fields stay unset and nothing is requested; the
    // snapshot was already held.
    const ComputerSystemInfo plain = fillComputerSystemInfo(system->snapshot(), nullptr);
    EXPECT_FALSE(plain.power.PowerState.has_value());
    EXPECT_TRUE(client->requests().empty());
}

TEST(ComputerSystemInfoTest, SameInstanceComparesClassAndKeysNotNamespace)
{
    // Each reference below is compared with this path, which has two keys.
    const CCIMObjectPath system("root/cimv2", "CIM_ComputerSystem",
                                {{"CreationClassName", CCIMData::fromString("CIM_ComputerSystem")},
                                 {"Name", CCIMData::fromString("A")}});
    struct Row {
        const char* name;
        CCIMObjectPath reference;
        bool same;
    };
    // The first row also lists its keys in the other order, so they are matched by name and not by
    // position. The missing key shows that an absent key is not taken as a match, and the last row
    // has equal keys, so there the class alone decides.
    const std::vector<Row> cases = {
        {"no namespace, other letter case of the class",
         CCIMObjectPath("", "cim_computersystem",
                        {{"Name", CCIMData::fromString("A")},
                         {"CreationClassName", CCIMData::fromString("CIM_ComputerSystem")}}),
         true},
        {"another name",
         CCIMObjectPath("root/cimv2", "CIM_ComputerSystem",
                        {{"CreationClassName", CCIMData::fromString("CIM_ComputerSystem")},
                         {"Name", CCIMData::fromString("B")}}),
         false},
        {"a key missing",
         CCIMObjectPath("root/cimv2", "CIM_ComputerSystem", {{"Name", CCIMData::fromString("A")}}), false},
        {"another class",
         CCIMObjectPath("root/cimv2", "CIM_Chassis",
                        {{"CreationClassName", CCIMData::fromString("CIM_ComputerSystem")},
                         {"Name", CCIMData::fromString("A")}}),
         false},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(namesSameInstance(system, row.reference), row.same);
    }
}

}  // namespace
}  // namespace pelk
