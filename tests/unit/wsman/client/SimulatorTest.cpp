// The client operations against the DASH simulator over the HTTP transport
// with Digest authentication: what the simulator accepts and answers.
#include "ClientTestSupport.h"
#include "../SimulatorProcess.h"

#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/transport/Connection.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using namespace test;

using Simulator = SimulatorProcess;

// One simulator process serves the whole suite, while SetUp gives each test a client of its own
// with Digest credentials. State written to the simulator therefore outlives the test that wrote
// it: once EnumeratesNamesAndReadsEachInstanceBack has run, the DesiredSpeed of its second fan is
// 1200 and no longer 900, so a new test must not count on the old value.
class AgainstSimulator : public ::testing::Test {
protected:
    static void SetUpTestSuite() { simulator_ = new Simulator(); }
    static void TearDownTestSuite()
    {
        delete simulator_;
        simulator_ = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test dereferences a
        // client_ that was not created.
        ASSERT_GT(simulator_->port(), 0) << "the simulator did not start";
        client_.reset(new NativeClient);
        client_->ft = std::make_unique<ClientOperationTable>(wsmanOperationTable());
        client_->wsman = std::make_unique<WsManClient>();
        WsManClient& wsman = *client_->wsman;
        wsman.hostName = "127.0.0.1";
        // The port is asked of the running process, not fixed here.
        wsman.port = simulator_->port();
        wsman.user = "admin";
        wsman.password = platform::Secret("secret");
        wsman.timeout = 10;
        // The connection is attached last, when address, credentials and timeout are already in
        // place.
        attachConnection(wsman);
    }

    // Static because SetUpTestSuite and TearDownTestSuite are static. The suite owns the object
    // and deletes it after its last test.
    static Simulator* simulator_;
    NativeClientPtr client_;
};

Simulator* AgainstSimulator::simulator_ = nullptr;

// Gives null for a value of another type or a null string, which EXPECT_STREQ reports as a
// mismatch with the expected literal. The pointer belongs to the CMPIString, so the data must stay
// alive while it is used.
const char* text(const CMPIData& data)
{
    return data.type == CMPI_string && data.value.string != nullptr ? data.value.string->getCharPtr() : nullptr;
}

TEST_F(AgainstSimulator, EnumeratesNamesAndReadsEachInstanceBack)
{
    NativeClient& client = *client_;
    auto fanClass = makePath("root/cimv2", "CIM_Fan");
    CMPIStatus status;
    auto instances = client.ft->enumInstances(&client, fanClass.get(), 0, nullptr, &status);
    ASSERT_TRUE(instances) << status.msg.value_or("");
    // The vectors are compared in order, so Fan0 has to be answered before Fan1.
    EXPECT_EQ(propertyTexts(*instances, "DeviceID"), (std::vector<std::string>{"Fan0", "Fan1"}));

    auto names = client.ft->enumInstanceNames(&client, fanClass.get(), &status);
    ASSERT_TRUE(names) << status.msg.value_or("");
    const CMPIArray* paths = names->toArray();
    // Fatal, because the next step reads element 1.
    ASSERT_EQ(paths->getSize(), 2u);
    // Borrowed from the array behind names, which stays in scope for the calls below.
    const CMPIObjectPath* second = paths->getElementAt(1).value.ref;
    auto fan = client.ft->getInstance(&client, second, 0, nullptr, &status);
    ASSERT_TRUE(fan) << status.msg.value_or("");
    EXPECT_STREQ(text(fan->getProperty("ElementName")), "System fan");

    CMPIData speed = client.ft->getProperty(&client, second, "DesiredSpeed", &status);
    // The owner is set up at once, and speed.value.string stays readable through the raw pointer
    // until the test ends.
    CMPIPtr<CMPIString> owned(speed.value.string);
    EXPECT_STREQ(text(speed), "900");
    CMPIValue value;
    value.uint32 = 1200;
    // The number goes out as a uint32 but is read back as text: 1200 returns as the string "1200".
    EXPECT_EQ(client.ft->setProperty(&client, second, "DesiredSpeed", &value, CMPI_uint32).rc, 0);
    CMPIData changed = client.ft->getProperty(&client, second, "DesiredSpeed", &status);
    CMPIPtr<CMPIString> ownedChanged(changed.value.string);
    EXPECT_STREQ(text(changed), "1200");
}

TEST_F(AgainstSimulator, FollowsAssociationsAndQueries)
{
    NativeClient& client = *client_;
    // Paths that name one instance carry the full class URI here, while the enumeration and the
    // query below pass the bare class name.
    auto system = makePath("root/cimv2", std::string(kCimBase) + "CIM_ComputerSystem",
                           {{"CreationClassName", "CIM_ComputerSystem"}, {"Name", "DASH-DESKTOP-01"}});
    CMPIStatus status;
    auto fans = client.ft->associators(&client, system.get(), "CIM_SystemDevice", "CIM_Fan", nullptr, nullptr, 0,
                                       nullptr, &status);
    ASSERT_TRUE(fans) << status.msg.value_or("");
    EXPECT_EQ(propertyTexts(*fans, "DeviceID"), (std::vector<std::string>{"Fan0", "Fan1"}));

    auto fanClass = makePath("root/cimv2", "CIM_Fan");
    auto answers = client.ft->execQuery(&client, fanClass.get(), "SELECT * FROM CIM_Fan WHERE DeviceID = 'Fan1'",
                                        "CQL", &status);
    ASSERT_TRUE(answers) << status.msg.value_or("");
    // Of the two fans the associators call returned, the WHERE clause leaves one.
    EXPECT_EQ(propertyTexts(*answers, "DeviceID"), std::vector<std::string>{"Fan1"});

    // A key that matches no fan must give a null instance together with a nonzero status.
    auto missing = makePath("root/cimv2", std::string(kCimBase) + "CIM_Fan", {{"DeviceID", "nope"}});
    EXPECT_FALSE(client.ft->getInstance(&client, missing.get(), 0, nullptr, &status));
    EXPECT_NE(status.rc, 0);
}

// The three calls depend on each other: renew and unsubscribe address the subscription by the
// identifier that subscribe returned.
TEST_F(AgainstSimulator, SubscribesRenewsAndUnsubscribes)
{
    NativeClient& client = *client_;
    auto filter = makePath("root/interop", std::string(kCimBase) + "CIM_AlertIndication");
    CMPIStatus status;
    auto identifier = client.ft->subscribe(&client, filter.get(), "http://127.0.0.1:9/sink", 0, 0, 600, "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf",
                                           "SELECT * FROM CIM_AlertIndication", &status);
    ASSERT_TRUE(identifier) << status.msg.value_or("");
    // Checked apart from the optional, since a reply without an identifier gives an empty text,
    // not an empty optional.
    ASSERT_FALSE(identifier->empty());
    auto subscription = makePath(nullptr, "http://schemas.dmtf.org/wbem/wsman/1/wsman/Subscription");
    // The subscription is named by its identifier selector.
    CMPIValue id;
    // Borrows the buffer of identifier, which must stay unchanged until the key is added.
    id.chars = identifier->c_str();
    subscription->addKey("Identifier", &id, CMPI_chars);
    // Comparing the message instead of the code puts the error text in the test output; a status
    // without a message counts as "ok".
    EXPECT_EQ(client.ft->renewSubscription(&client, subscription.get(), "1200").msg.value_or("ok"), "ok");
    EXPECT_EQ(client.ft->unsubscribe(&client, subscription.get()).msg.value_or("ok"), "ok");
}

}  // namespace
}  // namespace pelk
