// KVM access points on the in-memory desktop: the kind and viewer of each
// protocol text and element name, the legacy viewer's host address, the
// records' consent texts and service values, and the restart road of the
// session start with the test clock.
#include "cim/core/KVMValueMaps.h"
#include "cim/profiles/KVMRedirection.h"
#include "cim/profiles/KVMSessionStart.h"
#include "cim/profiles/KVMViewerChoice.h"
#include "cim/services/RedirectionServiceValueMaps.h"
#include "platform/Clock.h"
#include "wsman/ClientLogStreams.h"
#include "wsman/PelkError.h"

#include "CimTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace pelk {
namespace {

using testing::FixtureInstance;
using testing::InMemoryClient;

// Tests KVM kind detection, viewer choice, record building and the session start on an in-memory
// desktop. The fixture sends log output to one shared string and installs a fake clock, so tests
// can check printed lines and time slept without waiting. Method handlers write the requested
// state back into the fixture rows, which is how later reads of the same client see a change. The
// log grows through a test, so a check that must not see earlier lines clears it first.
std::string kvmTestLog;

void recordKvmLine(unsigned char level, const char* text)
{
    // Each piece of text gets its own level mark and no newline is added, so a line written in
    // several parts reads like "<3>.<3> done<3>". The expected strings in the tests follow this
    // form. The level is printed as a number because to_string promotes the character to an
    // integer.
    kvmTestLog += "<" + std::to_string(level) + ">" + text;
}

FixtureInstance& kvmTestRow(InMemoryClient& client, const char* className, std::size_t index = 0)
{
    // Returns the live row, so edits through the reference are seen by later requests. An index
    // past the last instance makes at throw instead of giving a bad reference.
    return *client.repository().instancesOf("root/cimv2", className).at(index);
}

// Wraps a code as a method's uint32 return value. In the handlers below 0 means the change was
// taken and 2 means it was refused.
CCIMPropertyValue kvmTestAnswer(std::uint32_t value)
{
    CMPIData data;
    data.type = CMPI_uint32;
    data.state = CMPI_goodValue;
    data.value.uint32 = value;
    return CCIMPropertyValue(data, false);
}

// Access points take every requested state at once.
void takeRequestedKVMStates(InMemoryClient& client)
{
    client.onMethod("CIM_KVMRedirectionSAP", "RequestStateChange",
                    [](FixtureInstance& sap, const CCIMArgument& in, CCIMArgument*) {
                        // Storing the state in the row makes the access point read back as
                        // changed, which the start's final wait and any later state check rely on.
                        // The value is read as a 16-bit number without looking at its type.
                        sap.row["EnabledState"] = in.native()->getArg("RequestedState", nullptr).value.uint16;
                        return kvmTestAnswer(0);
                    });
}

std::size_t requestsOf(const InMemoryClient& client, const std::string& operation, const std::string& className)
{
    std::size_t count = 0;
    for (const auto& request : client.requests()) {
        // The comparison adds 1 for a request that matches both operation and class, and 0
        // otherwise.
        count += request.operation == operation && request.className == className;
    }
    return count;
}

// Swaps the process-wide log sink and clock for test ones and puts the defaults back afterwards.
// Both are global, so a test outside this fixture would otherwise inherit them.
class KVMRedirectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvmTestLog.clear();
        kvmLogSink = recordKvmLine;
        platform::setClockForTesting(&clock_);
    }
    void TearDown() override
    {
        // The global points at a member of this fixture, so it has to be cleared before the
        // fixture object is destroyed.
        platform::setClockForTesting(nullptr);
        kvmLogSink = defaultLogSink;
    }

    // GoogleTest makes a new fixture object for each test, so the total time slept starts from
    // zero each time.
    platform::FakeClock clock_;
};

TEST_F(KVMRedirectionTest, KindAndViewerFollowTheProtocolTextAndTheElementName)
{
    struct KVMKindCase {
        int protocol;
        const char* other;
        const char* elementName;
        std::int32_t kind;
        const char* viewer;
    };
    auto client = testing::desktopClient();
    // Protocol 4 is split by element name: the exact "Realtek Software KVM" gives kind 5, while
    // "realtek kvm" gives 1. Protocol 1 is split by its other text: "VNC-RFB-AMF" gives 6, and
    // without a text the kind is 0. Kinds 2, 3 and 6 lead to the same viewer.
    for (const KVMKindCase& row : {KVMKindCase{4, nullptr, "Realtek Software KVM", 5, "BrindoSetup"},
                                   KVMKindCase{4, nullptr, "realtek kvm", 1, "NorvexKVMConnect"},
                                   KVMKindCase{1, "VNC-RFB-AMF", "KVM", 6, "Lumikon"},
                                   KVMKindCase{32768, nullptr, "KVM", 2, "Lumikon"},
                                   KVMKindCase{32769, nullptr, "KVM", 3, "Lumikon"},
                                   KVMKindCase{3, nullptr, "KVM", 4, "BrindoSetup"},
                                   KVMKindCase{2, nullptr, "KVM", 0, "BrindoSetup"},
                                   KVMKindCase{1, nullptr, "KVM", 0, "BrindoSetup"}}) {
        SCOPED_TRACE(row.elementName + std::string(" ") + std::to_string(row.protocol));
        // All rows reuse one client and edit the same access point, so each row has to set or
        // remove all three properties.
        Json::Value& sap = kvmTestRow(*client, "CIM_KVMRedirectionSAP").row;
        sap["KVMProtocol"] = row.protocol;
        sap["ElementName"] = row.elementName;
        if (row.other != nullptr) {
            sap["OtherKVMProtocol"] = row.other;
        } else {
            // Without the removal the "VNC-RFB-AMF" of the third row would remain for the rows
            // after it and change their result for protocol 1.
            sap.removeMember("OtherKVMProtocol");
        }
        EXPECT_EQ(detectKVMKind(client.get(), false, 0), row.kind);
        const KVMViewerTarget target = selectKVMViewer(client.get(), 0, false);
        EXPECT_EQ(target.ExecutableName, row.viewer);
        EXPECT_EQ(target.HostName, "127.0.0.1");
        EXPECT_EQ(target.Port, "22");
    }
    // The desktop has four access points, so index 9 names none. The answer is then kind 0 and a
    // log line, not an exception.
    EXPECT_EQ(detectKVMKind(client.get(), true, 9), 0);
    EXPECT_NE(kvmTestLog.find("<2>KVM Redirection instance invalid\n"), std::string::npos) << kvmTestLog;
}

TEST_F(KVMRedirectionTest, LegacyViewerHostIsTheOtherInterfaceBesideAManagementOne)
{
    struct KVMHostCase {
        std::optional<std::string> management;
        std::optional<std::string> other;
        const char* host;
    };
    for (const KVMHostCase& row : {KVMHostCase{"10.0.0.5", "192.168.1.20", "192.168.1.20"},
                                   KVMHostCase{"10.0.0.5", "0.0.0.0", ""},
                                   KVMHostCase{"10.0.0.5", std::nullopt, ""},
                                   KVMHostCase{std::nullopt, "192.168.1.20", ""},
                                   KVMHostCase{"10.0.0.5", "N/A", ""}}) {
        SCOPED_TRACE(row.other.value_or("absent") + " / " + row.management.value_or("absent"));
        // Cleared for each row, because the mode line logged by the first row would otherwise
        // still be found in the later ones.
        kvmTestLog.clear();
        auto client = testing::desktopClient();
        Json::Value& management = kvmTestRow(*client, "CIM_IPProtocolEndpoint", 0).row;
        Json::Value& other = kvmTestRow(*client, "CIM_IPProtocolEndpoint", 1).row;
        // The name makes this endpoint the management one; the row at index 1 is then the other
        // interface.
        management["ElementName"] = "Management IP Interface";
        // The pairs hold pointers to the rows, so the copies made by the structured binding still
        // write into the fixture.
        for (auto [row2, value] : {std::pair{&management, row.management}, std::pair{&other, row.other}}) {
            if (value) {
                (*row2)["IPv4Address"] = *value;
            } else {
                row2->removeMember("IPv4Address");
            }
        }
        EXPECT_EQ(getKVMHostAddress(client.get()), row.host);
        // Compares two truth values: the mode line has to be logged exactly when a host was found,
        // and must be missing when the host is empty.
        EXPECT_EQ(kvmTestLog.find("This is Marvell Extended mode!") != std::string::npos,
                  std::string(row.host) != "");
    }
}

TEST_F(KVMRedirectionTest, RecordsCarryConsentTextsAndTheServiceValues)
{
    struct KVMStatusCase {
        int status;
        const char* snapshotText;
        const char* recordText;
    };
    // The snapshot and the record do not always agree: for 32774 the snapshot says "Vendor
    // Reserved" and the record "N/A", while 32768 gives "Vendor Reserved" in both.
    for (const KVMStatusCase& row :
         {KVMStatusCase{32769, "Consent requested from user, waiting for response",
                        "Consent requested from user, waiting for response"},
          KVMStatusCase{32773, "Consent is not applicable", "Consent is not applicable"},
          KVMStatusCase{32774, "Vendor Reserved", "N/A"}, KVMStatusCase{32768, "Vendor Reserved", "Vendor Reserved"}}) {
        SCOPED_TRACE(row.status);
        auto client = testing::desktopClient();
        kvmTestRow(*client, "CIM_KVMRedirectionSAP").row["OperatingStatus"] = row.status;
        KVMRedirectionHandle handle = selectKVMRedirectionSAP(client.get(), 0, false);
        ASSERT_FALSE(handle.empty());
        // The "?" replaces an absent text, so a missing value fails the comparison visibly and is
        // not taken for an empty text.
        EXPECT_EQ(handle->snapshot().OperatingStatusText.value_or("?"), row.snapshotText);
        EXPECT_EQ(getKVMRedirectionInfo(handle).OperatingStatusText.value_or("?"), row.recordText);
    }
    // A new client, so the status edits of the loop do not reach the records checked from here on.
    auto client = testing::desktopClient();
    const std::vector<KVMRedirectionInfo> records = getKVMRedirectionInfos(client.get());
    ASSERT_EQ(records.size(), 4U);
    EXPECT_EQ(records[0].KVMProtocolText.value_or(""), "VNC-RFB-DWB");
    EXPECT_EQ(records[2].KVMProtocolText.value_or(""), "VNC-RFB-AMF");
    EXPECT_EQ(redirectionServiceTypeText(32770), "Vendor Specified");
    EXPECT_EQ(sharingModeText(1), "");
    // A service that lists no requested state gives no values to any record.
    for (FixtureInstance* caps :
         client->repository().instancesOf("root/cimv2", "CIM_EnabledLogicalElementCapabilities")) {
        // Empties the list for each instance of the capabilities class, not just the one that
        // belongs to the redirection service.
        caps->row["RequestedStatesSupported"] = Json::Value(Json::arrayValue);
    }
    const auto bare = collectKVMRedirectionInfo(client.get());
    ASSERT_TRUE(bare);
    EXPECT_FALSE((*bare)[0].MaxCurrentEnabledSAPs);
    EXPECT_FALSE((*bare)[0].RedirectionServiceTypeTexts);
    KVMRedirectionHandle handle = selectKVMRedirectionSAP(client.get(), 0, false);
    // The same empty list also blocks the disable. It is refused before a request goes out, which
    // the count of 0 below confirms.
    EXPECT_THROW(handle->disableWinREKVM(), EFunctionNotSupported);
    EXPECT_EQ(client->countOf("RequestStateChange"), 0U);
}

TEST_F(KVMRedirectionTest, LegacyKindRestartsTheSystemAndWaitsForTheBoot)
{
    auto client = testing::desktopClient();
    std::vector<std::uint16_t> powerStates;
    client->onMethod("CIM_PowerManagementService", "RequestPowerStateChange",
                     [&](FixtureInstance&, const CCIMArgument& in, CCIMArgument*) {
                         powerStates.push_back(in.native()->getArg("PowerState", nullptr).value.uint16);
                         return kvmTestAnswer(0);
                     });
    takeRequestedKVMStates(*client);
    // Starts with all bits set, so a consent value written by the start can be told from one it
    // never touched.
    std::uint32_t consent = 0xFFFFFFFFU;
    ASSERT_TRUE(startKVMRedirection(client.get(), 3, false, false, consent, false)) << kvmTestLog;
    // Every step's line, its end included, on the progress stream.
    for (const char* piece : {"<3>[1/4] Enabling KVM SAP ...<3>.<3> done<3>\n", "<3>[2/4] Rebooting the system ...",
                              "<3>done<3>\n<3>[3/4] Waiting for the system to boot <3>.",
                              "<3>done<3>\n<3>[4/4] Ready to launch KVM Viewer ...<3>\n"}) {
        // Each piece is searched for on its own, so this proves that the lines were printed but
        // not their order across pieces.
        EXPECT_NE(kvmTestLog.find(piece), std::string::npos) << piece << "\n" << kvmTestLog;
    }
    // 32773 is the status whose text is "Consent is not applicable".
    EXPECT_EQ(consent, 32773U);
    EXPECT_FALSE(powerStates.empty());
    // The system is listed once for its power state and the power cycle.
    EXPECT_EQ(requestsOf(*client, "Enumerate", "CIM_ComputerSystem"), 1U);
    // Of the 16 seconds, 10 are the pause after the restart and the other 6 belong to the single
    // boot poll. They pass on the fake clock only.
    EXPECT_EQ(clock_.totalSlept(), std::chrono::seconds(16)) << "10 after the restart, one boot poll";
    EXPECT_EQ(client->getTimeout(), 10) << "restored after the boot wait";

    // Enabled already: refused before anything is asked.
    kvmTestLog.clear();
    // The same client is used again. The handler stored the enabled state during the first start,
    // so the access point is no longer disabled and this start is turned down.
    EXPECT_FALSE(startKVMRedirection(client.get(), 3, false, false, consent, false));
    EXPECT_NE(kvmTestLog.find("KVM Redirection enable state not disabled"), std::string::npos) << kvmTestLog;
}

// A request of the start whose reply is lost may have been carried out: the
// start ends with that error and sends nothing more, neither another attempt
// or power action nor the disable. A refusal still leads to the next way.
TEST_F(KVMRedirectionTest, ALostReplyEndsTheStartWithNothingMoreSent)
{
    const auto lost = [] { throw EConnectionFailed(CMPIStatus{300, "Read failed (timeout or connection lost)"}); };
    struct LostCase {
        const char* name;
        bool enableLost;
        // How the system answers a power change of that state: -1 a lost reply.
        std::map<std::uint16_t, int> powerAnswers;
        // Ended by the lost reply's error, else started or not.
        bool threw;
        // Compared only when the start returns. In the rows that end with an exception it has no
        // effect.
        bool started;
        // The states in the order they were asked for, a lost one included.
        std::vector<std::uint16_t> powerStates;
        // The access point's requests: the enable, and a disable after a failed start.
        std::size_t sapChanges;
    };
    // A refused power cycle (5) moves on to a reset (10), which is not in the map and so succeeds,
    // leaving the enable as the sole access point request. When 5, 10 and 2 are all refused the
    // start gives up and disables again, which makes 2 requests. A lost reply stops the sequence
    // at once: after 5 is lost, neither 10 nor a disable follows.
    const LostCase cases[] = {
        {"enable lost", true, {}, true, false, {}, 1},
        {"power cycle lost", false, {{5, -1}}, true, false, {5}, 1},
        {"power cycle refused: a reset instead", false, {{5, 2}}, false, true, {5, 10}, 1},
        {"every power action refused: disabled again", false, {{5, 2}, {10, 2}, {2, 2}}, false, false, {5, 10, 2}, 2},
    };
    for (const LostCase& row : cases) {
        SCOPED_TRACE(row.name);
        auto client = testing::desktopClient();
        std::vector<std::uint16_t> powerStates;
        client->onMethod("CIM_PowerManagementService", "RequestPowerStateChange",
                         [&](FixtureInstance&, const CCIMArgument& in, CCIMArgument*) {
                             const std::uint16_t state = in.native()->getArg("PowerState", nullptr).value.uint16;
                             // Noted before the reply can be lost, so a request without an answer
                             // still counts as sent.
                             powerStates.push_back(state);
                             // A state that the case does not list is accepted with 0.
                             const auto found = row.powerAnswers.find(state);
                             const int answer = found == row.powerAnswers.end() ? 0 : found->second;
                             if (answer < 0) lost();
                             return kvmTestAnswer(static_cast<std::uint32_t>(answer));
                         });
        client->onMethod("CIM_KVMRedirectionSAP", "RequestStateChange",
                         [&](FixtureInstance& sap, const CCIMArgument& in, CCIMArgument*) {
                             // The state changes before the reply is lost. This is the situation
                             // the test is about: the request was carried out, but the caller sees
                             // only an error.
                             sap.row["EnabledState"] = in.native()->getArg("RequestedState", nullptr).value.uint16;
                             if (row.enableLost) lost();
                             return kvmTestAnswer(0);
                         });
        std::uint32_t consent = 0xFFFFFFFFU;
        // Turns the two endings into one flag: a normal return is checked against started on the
        // way, and a lost connection gives true. An exception of another type passes through and
        // fails the test.
        const bool threw = [&] {
            try {
                EXPECT_EQ(startKVMRedirection(client.get(), 3, false, false, consent, false), row.started)
                    << kvmTestLog;
                return false;
            } catch (const EConnectionFailed&) {
                return true;
            }
        }();
        EXPECT_EQ(threw, row.threw) << kvmTestLog;
        EXPECT_EQ(powerStates, row.powerStates);
        std::size_t sapChanges = 0;
        for (const auto& request : client->requests()) {
            sapChanges += request.operation == "RequestStateChange" && request.className == "CIM_KVMRedirectionSAP";
        }
        EXPECT_EQ(sapChanges, row.sapChanges) << kvmTestLog;
    }
}

// A start given the kind its caller detected does not read it again: the
// redirection service is read for the state check's record alone.
TEST_F(KVMRedirectionTest, AStartOfAKnownKindDoesNotDetectItAgain)
{
    for (bool known : {false, true}) {
        SCOPED_TRACE(known ? "kind given" : "kind detected");
        auto client = testing::desktopClient();
        takeRequestedKVMStates(*client);
        std::uint32_t consent = 0xFFFFFFFFU;
        // Both ways start access point 2. Its protocol text is "VNC-RFB-AMF", for which detection
        // gives kind 6, so the given kind equals the detected one and only the cost differs.
        const bool started = known ? startKVMRedirectionOfKind(client.get(), 2, 6, false, false, consent, false)
                                   : startKVMRedirection(client.get(), 2, false, false, consent, false);
        ASSERT_TRUE(started) << kvmTestLog;
        EXPECT_NE(kvmTestLog.find("[2/3]"), std::string::npos) << "the kind's steps\n" << kvmTestLog;
        // Detection reads the redirection service once more, so the count is 2 with it and 1
        // without.
        EXPECT_EQ(requestsOf(*client, "Enumerate", "CIM_RedirectionService"), known ? 1U : 2U);
        // The protocol (its code, then its "other" text) is read for the kind
        // alone: the final wait's polls of a start that says nothing do not.
        EXPECT_EQ(requestsOf(*client, "Get", "CIM_KVMRedirectionSAP"), known ? 0U : 2U);
    }
}

TEST_F(KVMRedirectionTest, ThreeStepStartNamesTheProtocolInItsFinalWait)
{
    auto client = testing::desktopClient();
    takeRequestedKVMStates(*client);
    std::uint32_t consent = 0xFFFFFFFFU;
    // Here the fourth argument is true, unlike in the test before, and the final wait now reports
    // what it sees.
    ASSERT_TRUE(startKVMRedirection(client.get(), 2, false, true, consent, false)) << kvmTestLog;
    EXPECT_NE(kvmTestLog.find("[2/3]"), std::string::npos) << "no restart, no boot wait\n" << kvmTestLog;
    // State 2 is the value the handler stored from the enable request, read back by the final
    // wait.
    EXPECT_NE(kvmTestLog.find("<2>Protocol = VNC-RFB-AMF, SAP state = 2\n"), std::string::npos) << kvmTestLog;
    // Guards against a line printed with an empty protocol name, which would put the comma
    // directly after the equals sign and space.
    EXPECT_EQ(kvmTestLog.find("Protocol = ,"), std::string::npos) << kvmTestLog;
}

}  // namespace
}  // namespace pelk
