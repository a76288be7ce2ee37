// The reads a record makes beyond its own instance, one kind per row, each
// read, absent (the system lacks the class or association) and failed (a
// fault, an unreadable reply, a lost connection): absent is the record's
// empty field, failed is never one.
#include "cim/core/AccountInfo.h"
#include "cim/core/RoleInfo.h"
#include "cim/core/SecondaryRead.h"
#include "cim/inventory/CollectInventory.h"
#include "cim/profiles/BootConfigurations.h"
#include "cim/profiles/OpaqueData.h"
#include "cim/services/ComputerSystemInfo.h"

#include "PowerTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

#include <functional>

namespace pelk {
namespace {

using testing::FaultKind;
using testing::InMemoryClient;

// Makes a list comparable as one string, with a semicolon after every item. A missing list and an
// empty one both give an empty string, which the tests take to mean that no value was read.
std::string joined(const std::optional<std::vector<std::string>>& list)
{
    std::string text;
    for (const std::string& item : list.value_or(std::vector<std::string>{})) {
        text += item + ";";
    }
    return text;
}

// The reference points into the list passed in. The callers below pass a temporary, so they must
// use or copy the value within the same expression.
template <class Record>
const Record& first(const std::optional<std::vector<Record>>& records)
{
    // A missing record is raised as a plain std::runtime_error, not as an EPELKError, so it cannot
    // pass for the failed read that a test expects.
    if (!records || records->empty()) {
        throw std::runtime_error("no record");
    }
    return records->front();
}

CIMHandle<CIM_ComputerSystem> desktop(InMemoryClient& client)
{
    return testing::systemNamed(client, "DASH-DESKTOP-01");
}

// One secondary read, reduced to a string so that the same test body serves every kind.
struct ReadKind {
    const char* name;
    // The class whose requests the faults hit.
    const char* faultClass;
    // The secondary value the record shows; empty when there is none.
    std::function<std::string(InMemoryClient&)> read;
};

const std::vector<ReadKind>& readKinds()
{
    // The faulted class is the one behind the secondary value, not the record's own class, so the
    // record itself can still be read while the extra value is absent or failed.
    static const std::vector<ReadKind> kinds = {
        {"power state", "CIM_AssociatedPowerManagementService",
         [](InMemoryClient& client) {
             return readComputerSystemPowerState(desktop(client)).power.PowerStateText.value_or("");
         }},
        {"power capabilities", "CIM_PowerManagementCapabilities",
         [](InMemoryClient& client) {
             return joined(readComputerSystemInfo(desktop(client)).capabilities.PowerStatesSupportedTexts);
         }},
        {"roles of the listed accounts", "CIM_MemberOfCollection",
         [](InMemoryClient& client) { return joined(first(collectAccountInfo(&client)).Roles); }},
        {"privileges of the listed roles", "CIM_Privilege",
         [](InMemoryClient& client) { return joined(first(collectRoleInfo(&client)).Privileges); }},
        {"owner of opaque data", "CIM_OpaqueManagementDataOwner",
         [](InMemoryClient& client) { return first(collectOpaqueDataInfo(&client)).OwnerUserID.value_or(""); }},
        {"roles of a boot configuration", "CIM_ElementSettingData",
         [](InMemoryClient& client) {
             // Copied out, since the list it comes from is gone after this statement. Any number
             // present gives a text, 0 included, so only a missing value reads as empty.
             const auto next = first(enumerateBootConfigsWithRoles(&client)).IsNext;
             return next ? std::to_string(*next) : std::string();
         }},
    };
    return kinds;
}

// No fault means that the request is answered normally.
struct Outcome {
    const char* name;
    std::optional<FaultKind> fault;
    ReadOutcome expected;
};

// Only an unreachable destination counts as absent. The other three faults are all failures,
// whether the system answered with a fault, answered unreadably or did not answer.
const Outcome kOutcomes[] = {
    {"read", std::nullopt, ReadOutcome::read},
    {"absent", FaultKind::destinationUnreachable, ReadOutcome::absent},
    {"fault", FaultKind::cimFault, ReadOutcome::failed},
    {"unreadable reply", FaultKind::unreadableReply, ReadOutcome::failed},
    {"lost connection", FaultKind::connectionLost, ReadOutcome::failed},
};

std::unique_ptr<InMemoryClient> clientWith(const ReadKind& kind, const Outcome& outcome)
{
    auto client = testing::clientOf(testing::desktopRoot());
    if (outcome.fault) {
        // The star takes the place of an operation name, so the fault does not depend on which
        // operation a reader uses for the class.
        client->addFault(kind.faultClass, "*", *outcome.fault);
    }
    return client;
}

// Six kinds with five outcomes each, every one on a fresh client. The value alone cannot tell
// absent from failed, as both leave it empty; the log makes the difference.
TEST(SecondaryReadsTest, EachKindTellsAbsentFromFailed)
{
    for (const ReadKind& kind : readKinds()) {
        for (const Outcome& outcome : kOutcomes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + outcome.name);
            auto client = clientWith(kind, outcome);
            // Not handed to the reader, but it must exist before the read: while it lives, a
            // failed read is recorded in it instead of being raised.
            FailedReadLog log;
            const std::string value = kind.read(*client);
            EXPECT_EQ(value.empty(), outcome.expected != ReadOutcome::read) << value;
            // Something is logged exactly when the read failed; an absent class leaves no entry.
            EXPECT_EQ(log.empty(), outcome.expected != ReadOutcome::failed);
        }
    }
}

// The same combinations with no log alive. A failure now reaches the caller as an exception, while
// an absent class still raises nothing.
TEST(SecondaryReadsTest, AFailedReadRaisesWithoutALog)
{
    for (const ReadKind& kind : readKinds()) {
        for (const Outcome& outcome : kOutcomes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + outcome.name);
            auto client = clientWith(kind, outcome);
            if (outcome.expected == ReadOutcome::failed) {
                EXPECT_THROW(kind.read(*client), EPELKError);
            } else {
                EXPECT_NO_THROW(kind.read(*client));
            }
        }
    }
}

TEST(SecondaryReadsTest, TheLogSaysWhatAndWhy)
{
    auto client = testing::clientOf(testing::desktopRoot());
    client->addFault("CIM_AssociatedPowerManagementService", "*", FaultKind::cimFault);
    FailedReadLog log;
    // Read twice on purpose: the same failure must be logged once, which the size of 1 below
    // confirms.
    readComputerSystemPowerState(desktop(*client));
    readComputerSystemPowerState(desktop(*client));
    // Hands over the entries and leaves the log empty, as the last line of the test checks.
    const std::vector<FailedRead> failures = log.take();
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].what, "CIM_AssociatedPowerManagementService");
    EXPECT_NE(failures[0].reason.find("wsman:InternalError"), std::string::npos) << failures[0].reason;
    // The system did answer, if only with a fault, so the exchange itself worked and later reads
    // may still be sent.
    EXPECT_FALSE(failures[0].exchangeFailed);
    EXPECT_TRUE(log.empty());
}

TEST(SecondaryReadsTest, NoReadIsSentAfterAnExchangeFailed)
{
    auto client = testing::clientOf(testing::desktopRoot());
    client->addFault("CIM_AssociatedPowerManagementService", "*", FaultKind::connectionLost);
    FailedReadLog log;
    // The system is looked up first and the record of requests cleared after it, so that only the
    // requests of readComputerSystemInfo are counted.
    const auto system = desktop(*client);
    client->clearRequests();
    const ComputerSystemInfo info = readComputerSystemInfo(system);
    EXPECT_FALSE(info.capabilities.PowerStatesSupported.has_value());
    EXPECT_TRUE(log.exchangeFailed());
    // The one request is the one that lost the connection. The reads due after it are skipped,
    // which is why the capabilities above have no value.
    EXPECT_EQ(client->requests().size(), 1U);
}

TEST(SecondaryReadsTest, CapabilitiesOfAControllerThatRefusesTheFilterAreListedDirectly)
{
    auto client = testing::clientOf(testing::desktopRoot());
    // This system refuses the filtered request for the capabilities. The two texts are still
    // found, so they must have come by the unfiltered way, and the refusal is not logged as a
    // failed read.
    client->addFault("CIM_ElementCapabilities", "*", FaultKind::filterRefused);
    FailedReadLog log;
    const ComputerSystemInfo info = readComputerSystemInfo(desktop(*client));
    EXPECT_EQ(joined(info.capabilities.PowerChangeCapabilitiesTexts), "Power State Settable;Power Cycling Supported;");
    EXPECT_TRUE(log.empty());
}

// Checks the classification of a status by itself, without a client.
TEST(SecondaryReadsTest, StatusOutcomes)
{
    struct Row {
        const char* name;
        CMPIStatus status;
        ReadOutcome expected;
    };
    // The code alone does not decide: CMPI_RC_ERR_FAILED is absent when the text names a refused
    // filter and failed when it is wsman:InternalError. An exchange that failed is never taken for
    // an absent class.
    const std::vector<Row> rows = {
        {"ok", {CMPI_RC_OK, std::nullopt}, ReadOutcome::read},
        {"destination unreachable", {CMPI_RC_ERR_NOT_FOUND, "wsa:DestinationUnreachable"}, ReadOutcome::absent},
        {"invalid class", {CMPI_RC_ERR_INVALID_CLASS, std::nullopt}, ReadOutcome::absent},
        {"filter dialect", {CMPI_RC_ERR_FAILED, "wsen:FilterDialectRequestedUnavailable"}, ReadOutcome::absent},
        {"filter not processed", {CMPI_RC_ERR_FAILED, "wsen:CannotProcessFilter"}, ReadOutcome::absent},
        {"association class outside a filter", {static_cast<CMPIrc>(18), "wsman:UnsupportedFeature"},
         ReadOutcome::absent},
        {"property without a value", {CMPI_RC_ERR_NO_SUCH_PROPERTY, std::nullopt}, ReadOutcome::absent},
        {"internal error", {CMPI_RC_ERR_FAILED, "wsman:InternalError"}, ReadOutcome::failed},
        {"access denied", {CMPI_RC_ERR_ACCESS_DENIED, "wsman:AccessDenied"}, ReadOutcome::failed},
        {"stalled pull", {CMPI_RC_EXCHANGE_FAILED, "Enumeration stopped: no progress"}, ReadOutcome::failed},
        {"unreadable reply", {CMPI_RC_EXCHANGE_FAILED, "Reply is not well-formed XML"}, ReadOutcome::failed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readOutcome(row.status), row.expected);
    }
}

// Follows the distinction up to the whole collection, where it decides between a complete section
// and a failed one.
TEST(SecondaryReadsTest, AnAbsentAssociationLeavesItsSectionWhole)
{
    Json::Value root = testing::desktopRoot();
    // Makes the registered profiles available in the implementation namespace too, as the served
    // desktop has them.
    testing::rows(root, "CIM_RegisteredProfile") = root["namespaces"]["root/interop"]["CIM_RegisteredProfile"];
    // The same class is hit in both rounds and only the kind of fault differs.
    for (const auto& [kind, failed] : {std::pair{FaultKind::destinationUnreachable, false},
                                       std::pair{FaultKind::cimFault, true}}) {
        SCOPED_TRACE(failed ? "failed" : "absent");
        auto client = testing::clientOf(root);
        client->addFault("CIM_ElementSettingData", "*", kind);
        const SystemInventory inventory = collectInventory(*client);
        EXPECT_EQ(inventory.failureOf(kBootConfigSection) != nullptr, failed);
        // When the association is absent the boot configurations are still listed, without the
        // roles it would give them; when reading it fails the section is marked and its list stays
        // empty.
        EXPECT_EQ(inventory.bootConfigs.empty(), failed);
    }
}

}  // namespace
}  // namespace pelk
