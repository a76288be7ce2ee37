// Endpoints bound to an element, the SSH and Telnet snapshots with their
// "Other" rules, the unsigned reader and the shared credential: over the
// desktop fixture and small variations of it.
#include "cim/services/ProtocolEndpoints.h"
#include "cim/services/SharedCredential.h"

#include "PowerTestSupport.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// The first instance of the class in the client's namespace.
template <class T>
T firstOf(IClient* client)
{
    // The cursor is read without an isEnd() test, so the fixture must hold at least one instance
    // of T. The `template` keyword is needed because the cursor's type depends on T.
    auto cursor = T::enumerate(client);
    return cursor.template get<T>();
}

Json::Value& rowNamed(Json::Value& root, const std::string& className, const std::string& name)
{
    // Hands out a reference into `root`, so edits through it change the tree and must be made
    // before a client is built from it. An unknown name throws, which keeps a test from quietly
    // adding or changing the wrong row.
    for (Json::Value& row : rows(root, className)) {
        if (row["Name"] == name) {
            return row;
        }
    }
    throw std::logic_error("no row " + name);
}

TEST(ProtocolEndpointsTest, BindsToWalksFromTheDependent)
{
    auto client = clientOf(desktopRoot());
    const auto ssh = firstOf<CIM_SSHProtocolEndpoint>(client.get());
    auto tcp = boundTCPProtocolEndpoints(client.get(), ssh, {});
    ASSERT_FALSE(tcp.isEnd());
    EXPECT_EQ(tcp.get<CIM_TCPProtocolEndpoint>().snapshot().PortNumber, 2222U);
    // No names were asked for, so the walk delivered whole instances and did not need its
    // fallback.
    EXPECT_EQ(client->countOf("AssociatorNames"), 0U);

    EXPECT_TRUE(boundSSHProtocolEndpoints(client.get(), tcp.get<CIM_TCPProtocolEndpoint>(), {}).isEnd())
        << "the walk has a direction";

    // The text console's access point: its TCP port and its Telnet endpoint.
    auto saps = CIM_ServiceAccessPoint::enumerateInstances(
        client.get(), {}, CCIMObjectPath(client->getNamespace(), "CIM_TextRedirectionSAP"));
    ASSERT_FALSE(saps.isEnd());
    const auto console = saps.get<CIM_ServiceAccessPoint>();
    // Only Name is requested, so ProtocolIFType is not among the walked properties and reading it
    // below takes a further fetch.
    auto telnet = boundTelnetProtocolEndpoints(client.get(), console, {"Name"});
    ASSERT_FALSE(telnet.isEnd());
    EXPECT_EQ(currentTelnetProtocolEndpoint(telnet).snapshot().Name, "Telnet0");
    auto endpoint = currentTelnetProtocolEndpoint(telnet);
    EXPECT_EQ(protocolIFTypeOf(endpoint), 4400) << "fetched beyond the walk's property list";
    std::size_t bound = 0;
    // Walking with the base class takes in endpoints of different kinds, here the TCP and the
    // Telnet one.
    for (auto any = boundProtocolEndpoints(client.get(), console, {}); !any.isEnd(); any.next()) {
        ++bound;
    }
    EXPECT_EQ(bound, 2U);
}

TEST(ProtocolEndpointsTest, NamesFallbackAndItsFailure)
{
    auto client = clientOf(desktopRoot());
    // Only the walk for whole instances fails, which leaves the walk for names as the way to the
    // same endpoints. Each get() then has to fetch its instance by name.
    client->addFault("CIM_BindsTo", "Associators");
    const auto ssh = firstOf<CIM_SSHProtocolEndpoint>(client.get());
    auto tcp = boundTCPProtocolEndpoints(client.get(), ssh, {"PortNumber"});
    ASSERT_FALSE(tcp.isEnd());
    EXPECT_EQ(tcp.mode(), CIMEnumerationCursor::Mode::names);
    auto endpoint = tcp.get<CIM_TCPProtocolEndpoint>();
    EXPECT_EQ(endpoint.snapshot().PortNumber, 2222U) << "fetched with the walk's property list";

    // The fault on Associators is still in force, so now both ways fail. The error must come out,
    // since an empty cursor would look just like an endpoint with nothing bound to it.
    client->addFault("CIM_BindsTo", "AssociatorNames");
    EXPECT_THROW(boundTCPProtocolEndpoints(client.get(), ssh, {}), EPELKError) << "not taken for nothing bound";
}

TEST(ProtocolEndpointsTest, SnapshotOtherRules)
{
    Json::Value root = desktopRoot();
    // The tree keeps property types under "classes" and values in the rows, so a property added
    // for a test needs both.
    root["classes"]["CIM_TelnetProtocolEndpoint"]["properties"]["OtherTerminalMode"] = "string";
    root["classes"]["CIM_TelnetProtocolEndpoint"]["properties"]["OtherEnabledTerminalMode"] = "string";
    root["classes"]["CIM_SSHProtocolEndpoint"]["properties"]["OtherEncryptionAlgorithm"] = "string";
    Json::Value& telnet = rowNamed(root, "CIM_TelnetProtocolEndpoint", "Telnet0");
    // Code 1 makes the snapshot take its text from OtherTerminalMode, hence "Wyse 60" below.
    telnet["TerminalMode"] = 1;
    telnet["OtherTerminalMode"] = "Wyse 60";
    telnet["OtherEnabledTerminalMode"] = "Wyse 60";
    telnet["BroadcastResetSupported"] = "TRUE";
    Json::Value& ssh = rowNamed(root, "CIM_SSHProtocolEndpoint", "SSH0");
    // The same code 1 is used on purpose: for the encryption algorithm the text stays "Other", and
    // "chacha20" shows up only in the property of its own.
    ssh["EncryptionAlgorithm"] = 1;
    ssh["OtherEncryptionAlgorithm"] = "chacha20";
    // One code goes through two maps that disagree: 40000 reads "DMTF Reserved" as the current
    // version but "Vendor Reserved" in the list of enabled versions.
    ssh["SSHVersion"] = 40000;
    ssh["EnabledSSHVersions"] = Json::Value(Json::arrayValue);
    ssh["EnabledSSHVersions"].append(40000);
    auto client = clientOf(root);

    const auto telnetSnapshot = firstOf<CIM_TelnetProtocolEndpoint>(client.get()).snapshot();
    EXPECT_EQ(telnetSnapshot.TerminalModeText, "Wyse 60");
    EXPECT_EQ(telnetSnapshot.OtherEnabledTerminalMode, std::vector<std::string>{"Wyse 60"}) << "a single text";
    EXPECT_EQ(telnetSnapshot.EnabledTerminalModesTexts, (std::vector<std::string>{"VT100", "ANSI"}));
    // The row holds the text "TRUE", which the snapshot turns into a real boolean.
    EXPECT_EQ(telnetSnapshot.BroadcastResetSupported, true);
    EXPECT_EQ(telnetSnapshot.ProtocolIFTypeText, "Telnet");

    const auto sshSnapshot = firstOf<CIM_SSHProtocolEndpoint>(client.get()).snapshot();
    EXPECT_EQ(sshSnapshot.EncryptionAlgorithmText, "Other") << "no Other rule for the algorithm";
    EXPECT_EQ(sshSnapshot.OtherEncryptionAlgorithm, std::vector<std::string>{"chacha20"});
    EXPECT_EQ(sshSnapshot.SSHVersionText, "DMTF Reserved");
    EXPECT_EQ(sshSnapshot.EnabledSSHVersionsTexts, std::vector<std::string>{"Vendor Reserved"});
    EXPECT_EQ(sshSnapshot.ProtocolTypeText, "TCP");
    // A property without a value stays absent and does not become an empty text.
    EXPECT_FALSE(sshSnapshot.OtherSSHVersion.has_value());
}

TEST(ProtocolEndpointsTest, TcpInterfaceTypeTakesTheOtherDescription)
{
    Json::Value root = desktopRoot();
    root["classes"]["CIM_TCPProtocolEndpoint"]["properties"]["OtherTypeDescription"] = "string";
    Json::Value& tcp = rowNamed(root, "CIM_TCPProtocolEndpoint", "TCP-SSH0");
    tcp["ProtocolIFType"] = 1;
    tcp["OtherTypeDescription"] = "SCTP";
    tcp["PortNumber"] = Json::Value();
    auto client = clientOf(root);
    auto cursor = CIM_TCPProtocolEndpoint::enumerate(client.get());
    // Goes through all TCP endpoints so that the others are seen to keep "TCP". The changed row is
    // known to exist, because rowNamed() would have thrown above.
    for (; !cursor.isEnd(); cursor.next()) {
        const auto snapshot = cursor.get<CIM_TCPProtocolEndpoint>().snapshot();
        if (snapshot.Name == "TCP-SSH0") {
            EXPECT_EQ(snapshot.ProtocolIFTypeText, "SCTP");
            EXPECT_FALSE(snapshot.PortNumber.has_value()) << "a null port is no error";
        } else {
            EXPECT_EQ(snapshot.ProtocolIFTypeText, "TCP");
        }
    }
}

TEST(ProtocolEndpointsTest, UnsignedPropertyOfAnyObject)
{
    struct UintCase {
        Json::Value value;
        std::optional<std::uint32_t> expected;  // none: EInvalidValueObject
    };
    // Both sides of the 32-bit limit: 4294967295 is the largest value that fits, and one more must
    // raise an error, not wrap to 0. An empty text counts as 0.
    const UintCase cases[] = {
        {2222, 2222U}, {"4294967295", 4294967295U}, {"", 0U}, {"4294967296", std::nullopt}};
    for (const UintCase& c : cases) {
        SCOPED_TRACE(c.value.toStyledString());
        Json::Value root = desktopRoot();
        // The declared type follows the kind of JSON value, so the reader meets real numbers as
        // well as numbers written as text.
        const char* type = c.value.isString() ? "string" : "uint32";
        root["classes"]["CIM_TCPProtocolEndpoint"]["properties"]["PortNumber"] = type;
        rowNamed(root, "CIM_TCPProtocolEndpoint", "TCP-SSH0")["PortNumber"] = c.value;
        auto client = clientOf(root);
        auto cursor = CIM_TCPProtocolEndpoint::enumerate(client.get());
        // There is no test for the end because rowNamed() has already proved that the row is
        // there.
        while (cursor.get<CIM_TCPProtocolEndpoint>().snapshot().Name != "TCP-SSH0") {
            cursor.next();
        }
        auto endpoint = cursor.get<CIM_TCPProtocolEndpoint>();
        if (c.expected) {
            EXPECT_EQ(readUintProperty(endpoint, "PortNumber"), *c.expected);
        } else {
            EXPECT_THROW(readUintProperty(endpoint, "PortNumber"), EInvalidValueObject);
        }
    }
}

// Value and type of RemoteID are passed separately, so that a test can build a text, a number or a
// null that is declared as a text.
Json::Value credentialRoot(const Json::Value& remoteId, const char* remoteIdType)
{
    Json::Value root = desktopRoot();
    root["classes"]["CIM_Credential"]["superclass"] = "CIM_ManagedElement";
    Json::Value& shared = root["classes"]["CIM_SharedCredential"];
    shared["superclass"] = "CIM_Credential";
    // InstanceID is declared as the key, and the row below fills it.
    shared["keys"] = Json::Value(Json::arrayValue);
    shared["keys"].append("InstanceID");
    shared["properties"]["RemoteID"] = remoteIdType;
    shared["properties"]["Secret"] = "string";
    Json::Value row;
    row["InstanceID"] = "DASHSIM:SharedCredential:0";
    row["RemoteID"] = remoteId;
    row["Secret"] = "s3cret-otp";
    // In place of the fixture's own credential.
    rows(root, "CIM_SharedCredential") = Json::Value(Json::arrayValue);
    rows(root, "CIM_SharedCredential").append(row);
    return root;
}

TEST(SharedCredentialTest, RemoteIdentityAndSecret)
{
    // The fourth word names the namespace; without it the client picks one.
    const std::vector<std::string> words{"raw", "ei", "CIM_SharedCredential", "root/cimv2"};
    auto client = clientOf(credentialRoot("console-user", "string"));
    CCIMInstance credential(nullptr, false);
    ASSERT_TRUE(readSharedCredential(client.get(), words, credential));
    EXPECT_EQ(getRemoteID(credential), "console-user");
    // The secret comes back wrapped, and its text has to be asked for with reveal().
    EXPECT_EQ(getSecret(credential).reveal(), "s3cret-otp");

    auto numeric = clientOf(credentialRoot(7, "uint32"));
    CCIMInstance other(nullptr, false);
    ASSERT_TRUE(readSharedCredential(numeric.get(), words, other));
    // A RemoteID of the wrong type gives an empty text, whereas the null one below raises an
    // error; callers have to reckon with both.
    EXPECT_EQ(getRemoteID(other), "") << "a RemoteID that is no string";

    auto null = clientOf(credentialRoot(Json::Value(), "string"));
    CCIMInstance nullCredential(nullptr, false);
    ASSERT_TRUE(readSharedCredential(null.get(), words, nullCredential));
    EXPECT_THROW(getRemoteID(nullCredential), ECIMInvalidData);

    Json::Value empty = credentialRoot("console-user", "string");
    rows(empty, "CIM_SharedCredential") = Json::Value(Json::arrayValue);
    auto none = clientOf(empty);
    CCIMInstance untouched(nullptr, false);
    // With no instance the read reports false instead of throwing, and the target keeps its null
    // native pointer.
    EXPECT_FALSE(readSharedCredential(none.get(), words, untouched));
    EXPECT_EQ(untouched.native(), nullptr);
}

}  // namespace
}  // namespace pelk
