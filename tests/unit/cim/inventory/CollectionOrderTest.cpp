// The order in which the collection runs its collectors, seen through a
// table whose collectors only note their turn: no profiles, profiles in
// whatever spelling, collectors named by several profiles, the service
// processors, and a collector that raises.
#include "cim/inventory/CollectInventory.h"

#include "cim/core/testing/InMemoryClient.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pelk {
namespace {

// What the noting collectors share with the test (one test at a time).
struct OrderScene {
    // Indexes of the collectors in the order in which they were called, including one that raised.
    std::vector<std::size_t> runs;
    std::vector<std::string> advertised;
    // The index of the collector that is to raise. The default is one past the last index, so no
    // collector matches it unless a test sets it.
    std::size_t failing = kInventoryCollectorCount;
    // Looked at before unusableReply, so it wins if both are set; with neither set the failing
    // collector raises a plain std::runtime_error.
    bool connectionLost = false;
    bool unusableReply = false;
};

// The collectors receive only a client and an inventory, so the test reaches them through this one
// static object. It outlives each test and has to be reset between runs.
OrderScene& scene()
{
    static OrderScene current;
    return current;
}

// The index is a template argument, so every instance is a separate function that knows its own
// place in the table without being told at run time.
template <std::size_t Index>
void noteRun(IClient&, SystemInventory& inventory)
{
    // Noted before anything can be raised, so a failing collector still shows up in the recorded
    // order.
    scene().runs.push_back(Index);
    if (Index == scene().failing) {
        if (scene().connectionLost) {
            throw EConnectionFailed(CMPIStatus{CMPI_RC_ERR_FAILED, "lost"});
        }
        if (scene().unusableReply) {
            throw EUnusableReply(CMPIStatus{CMPI_RC_EXCHANGE_FAILED, "Enumeration stopped: no progress"});
        }
        throw std::runtime_error("collector failed");
    }
    // Puts the advertised names where the collection looks for them. The choice of the following
    // collectors rests on this, so the order tests steer the run through `advertised` alone.
    if constexpr (Index == kRegisteredProfileCollector) {
        for (const std::string& name : scene().advertised) {
            RegisteredProfileInfo profile;
            profile.RegisteredName = name;
            inventory.registeredProfiles.push_back(profile);
        }
    }
    // Supplies two systems of which one is a management controller, so a pick made after this
    // collector finds exactly one, and a pick made before it would find none.
    if constexpr (Index == 1) {
        ComputerSystemInfo controller;
        controller.DedicatedTexts = std::vector<std::string>{"Management Controller"};
        inventory.computerSystems = {ComputerSystemInfo{}, controller};
    }
    if constexpr (Index == kServiceProcessorCollector) {
        pickServiceProcessors(inventory);
    }
}

// A second section is filled with its collector's turn.
void noteNothing(IClient&, SystemInventory&) {}

// Expands to one entry per index. Only the two functions of each collector are replaced.
template <std::size_t... Index>
std::array<InventoryCollector, kInventoryCollectorCount> notingTable(std::index_sequence<Index...>)
{
    const auto real = inventoryCollectors();
    // The emptiness test and the section numbers stay those of the real table, so a failure raised
    // here is charged to the section the real collector fills; collector 8, for instance, marks
    // kNetworkPortSection.
    return {InventoryCollector{{noteRun<Index>, noteNothing}, real[Index].isEmpty, real[Index].sections,
                               real[Index].sectionCount}...};
}

class CollectionOrderTest : public ::testing::Test {
protected:
    // gtest calls this once per test, not once per row, so a test that collects repeatedly must
    // reset the scene itself.
    void SetUp() override { scene() = OrderScene{}; }

    SystemInventory collect()
    {
        // The table holds no state of a test, so it is built once and shared by all runs.
        static const auto table = notingTable(std::make_index_sequence<kInventoryCollectorCount>());
        return collectInventoryWith(client_, table);
    }

    // 0 and 28 first, then `middle`, then every other index but 30 in ascending order.
    static std::vector<std::size_t> expectedOrder(const std::vector<std::size_t>& middle)
    {
        // With `middle` {7, 1} the result is 0, 28, 7, 1, 2, 3, 4, 5, 6, 8 and so on: an index
        // already placed is not repeated. Index 30 appears only if `middle` names it.
        std::vector<std::size_t> order{0, 28};
        order.insert(order.end(), middle.begin(), middle.end());
        for (std::size_t index = 1; index < kInventoryCollectorCount; ++index) {
            if (index != 28 && index != 30 && std::find(order.begin(), order.end(), index) == order.end()) {
                order.push_back(index);
            }
        }
        return order;
    }

    // An empty fixture is enough, because the noting collectors never read from the client.
    testing::InMemoryClient client_{testing::FixtureRepository::fromJson(Json::Value(Json::objectValue))};
};

// Collector 30 is not among the runs, yet one service processor is present: when no profile calls
// for it, the pick is made after the others without a turn of its own.
TEST_F(CollectionOrderTest, WithoutProfilesEveryCollectorRunsInAscendingOrderThenThePick)
{
    const SystemInventory inventory = collect();
    EXPECT_EQ(scene().runs, expectedOrder({}));
    ASSERT_EQ(inventory.serviceProcessors.size(), 1U);
    EXPECT_TRUE(inventory.failures.empty());
}

TEST_F(CollectionOrderTest, AdvertisedProfilesChooseTheFirstCollectors)
{
    struct OrderCase {
        const char* name;
        std::vector<std::string> advertised;
        // The collectors expected straight after 0 and 28; the remaining ones follow in ascending
        // order.
        std::vector<std::size_t> first;
    };
    // The first row shows that a row's own order counts, 7 before 1. In the fifth, Power Supply is
    // advertised first but its row comes later in the table, so 1, 2, 31 and 30 precede 7, and
    // collector 1, wanted by several rows, runs once. The version in the third row makes the name
    // a different key.
    const OrderCase cases[] = {
        {"power supply alone runs its two collectors in row order", {"Power Supply"}, {7, 1}},
        {"any spelling of a name selects its row", {" BASE DESKTOP\tand mobile "}, {1, 2, 31}},
        {"a name with a version selects nothing", {"Base Desktop and Mobile 1.0.0"}, {}},
        {"the provisioning profile runs nothing", {"Norvex Provisioning Service"}, {}},
        {"a collector named by two rows runs at the first",
         {"Power Supply", "Base Desktop and Mobile", "Service Processor"},
         {1, 2, 31, 30, 7}},
        {"rows run in table order, not in the system's order", {"Indications", "CPU", "Fan"},
         {5, 3, 33, 34, 35, 36, 37}},
    };
    for (const OrderCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Clears the runs noted for the previous row as well as its names; the names must be set
        // after this.
        scene() = OrderScene{};
        scene().advertised = row.advertised;
        collect();
        EXPECT_EQ(scene().runs, expectedOrder(row.first));
    }
}

TEST_F(CollectionOrderTest, ServiceProcessorsAreTheSameWhetherPickedInTurnOrAtTheEnd)
{
    // This profile makes the pick a collector with its own turn, right after collector 1, which
    // supplies the systems it chooses from.
    scene().advertised = {"Service Processor"};
    const SystemInventory inTurn = collect();
    EXPECT_EQ(scene().runs, expectedOrder({1, 30}));

    // The result and runs of the first collection have been kept or checked by now, so the scene
    // can be cleared. Without advertised names the second collection picks at the end.
    scene() = OrderScene{};
    const SystemInventory atEnd = collect();
    ASSERT_EQ(inTurn.serviceProcessors.size(), 1U);
    ASSERT_EQ(atEnd.serviceProcessors.size(), 1U);
    EXPECT_EQ(inTurn.serviceProcessors[0].DedicatedTexts, atEnd.serviceProcessors[0].DedicatedTexts);
}

TEST_F(CollectionOrderTest, AFailingSectionIsMarkedAndTheOthersStillRun)
{
    // Collector 8 fills two sections. Its first function raises while the second, noteNothing,
    // succeeds, so only the network ports may be marked and the Wi-Fi ports may not.
    scene().failing = 8;
    const SystemInventory inventory = collect();
    EXPECT_EQ(scene().runs, expectedOrder({}));
    ASSERT_EQ(inventory.failures.size(), 1U);
    EXPECT_EQ(inventory.failures[0].section, kNetworkPortSection);
    EXPECT_EQ(inventory.failureOf(kWiFiPortSection), nullptr);
    // The exception's own text becomes the message of the failure.
    EXPECT_EQ(inventory.failures[0].message, "collector failed");
    EXPECT_EQ(inventory.failureOf(kEthernetPortSection), nullptr);
    EXPECT_EQ(inventory.serviceProcessors.size(), 1U);
}

// The system answered, but not in a form that could be used: that section
// fails, the others are still read.
TEST_F(CollectionOrderTest, AnUnusableAnswerFailsOnlyItsSections)
{
    // EUnusableReply is treated like an ordinary failure of the section, unlike EConnectionFailed,
    // and the text of its status is kept as the message.
    scene().failing = 8;
    scene().unusableReply = true;
    const SystemInventory inventory = collect();
    EXPECT_EQ(scene().runs, expectedOrder({}));
    ASSERT_EQ(inventory.failures.size(), 1U);
    EXPECT_EQ(inventory.failures[0].section, kNetworkPortSection);
    EXPECT_EQ(inventory.failures[0].message, "Enumeration stopped: no progress");
    EXPECT_EQ(inventory.serviceProcessors.size(), 1U);
}

// Nothing runs after collector 3: it is the last one noted, and the exception reaches the caller.
TEST_F(CollectionOrderTest, ALostConnectionEndsTheCollection)
{
    scene().failing = 3;
    scene().connectionLost = true;
    EXPECT_THROW(collect(), EConnectionFailed);
    EXPECT_EQ(scene().runs, (std::vector<std::size_t>{0, 28, 1, 2, 3}));
}

}  // namespace
}  // namespace pelk
