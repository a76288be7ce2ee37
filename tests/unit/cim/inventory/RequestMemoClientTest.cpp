// The memo of one run's reads: a repeated read is answered from memory with
// the same result, a read of another class is not, a failed try and a fault
// are remembered as such, and a change of the system empties the memo.
#include "cim/inventory/RequestMemoClient.h"

#include "PowerTestSupport.h"
#include "cim/core/CIMEnumerationCursor.h"
#include "cim/hardware/classes/CIM_Processor.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;

// Reads an enumeration to its end and lists the device IDs in the order received. An instance
// without a DeviceID gives an empty string, so the number of names is still the number of
// instances.
std::vector<std::string> namesOf(CIMKeyIterator<CCIMInstance> result, IClient& client)
{
    std::vector<std::string> names;
    for (CIMEnumerationCursor cursor(std::move(result), &client, {}); !cursor.isEnd(); cursor.next()) {
        names.push_back(cursor.get<CIM_Processor>().readStringProperty("DeviceID").value_or(""));
    }
    return names;
}

TEST(RequestMemoClientTest, RepeatedReadsAreAnsweredFromMemory)
{
    // The inner client counts the requests that reach it, which is how the tests tell an answer
    // from memory from a real one. The memo works on it by reference, so it is declared first and
    // outlives the memo.
    auto inner = clientOf(desktopRoot());
    RequestMemoClient memo(*inner);
    const CCIMObjectPath processors(memo.getNamespace(), "CIM_Processor");

    const auto first = namesOf(memo.enumerateInstances(processors, 0, {}), memo);
    // The plain and the try form share the kept listing: the second call adds no request.
    const auto second = namesOf(*memo.tryEnumerateInstances(processors, 0, {}), memo);
    EXPECT_EQ(first, (std::vector<std::string>{"CPU0", "CPU1"}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(inner->countOf("Enumerate"), 1U);

    // A property list never reaches the system: the kept list serves it.
    EXPECT_EQ(namesOf(memo.enumerateInstances(processors, 0, {"DeviceID"}), memo), first);
    EXPECT_EQ(inner->countOf("Enumerate"), 1U);
    // Another class is not covered by the listing of the processors, so this read goes to the
    // system and the count rises to 2.
    CIMEnumerationCursor(memo.enumerateInstances(CCIMObjectPath(memo.getNamespace(), "CIM_Fan"), 0, {}), &memo, {});
    EXPECT_EQ(inner->countOf("Enumerate"), 2U);

    // The path is taken from the kept listing, so neither this enumeration nor the two Gets below
    // sends anything.
    CIMEnumerationCursor cursor(memo.enumerateInstances(processors, 0, {}), &memo, {});
    const CCIMObjectPath path = cursor.get<CIM_Processor>().getObjectPath();
    memo.getInstance(path, kGetInstanceFlags, {});
    memo.getInstance(path, kGetInstanceFlags, {});
    EXPECT_EQ(inner->countOf("Get"), 0U) << "the kept listing of the class answers";
    EXPECT_EQ(inner->countOf("Enumerate"), 2U);
}

TEST(RequestMemoClientTest, GetsOfOneClassAreAnsweredFromOneEnumerationOfIt)
{
    auto inner = clientOf(desktopRoot());
    const CCIMObjectPath processors(inner->getNamespace(), "CIM_Processor");
    std::vector<CCIMObjectPath> paths;
    // Read from the inner client, past the memo, to learn the paths; this is the first of the two
    // enumerations counted below.
    for (CIMEnumerationCursor cursor(inner->enumerateInstances(processors, 0, {}), inner.get(), {}); !cursor.isEnd();
         cursor.next()) {
        paths.push_back(cursor.get<CIM_Processor>().getObjectPath());
    }
    ASSERT_EQ(paths.size(), 2U);
    const auto deviceId = [](const CCIMInstance& instance) {
        return instance.getProperty("DeviceID").validData().toString();
    };
    const std::string second = deviceId(inner->getInstance(paths[1], kGetInstanceFlags, {}));
    // Deleted on the inner client before the memo exists, so the listing the memo makes later
    // holds only the second processor.
    inner->deleteInstance(paths[0]);
    RequestMemoClient memo(*inner);

    // A Get with nothing kept yet makes the memo enumerate the class and pick the instance by its
    // path. The instance must still carry the path that was asked for.
    const CCIMInstance fetched = memo.getInstance(paths[1], kGetInstanceFlags, {"DeviceID"});
    EXPECT_EQ(fetched.getObjectPath().toString(), paths[1].toString());
    EXPECT_EQ(deviceId(fetched), second);
    // Other flags and no property list, and still no new request: the same listing answers.
    EXPECT_EQ(deviceId(memo.getInstance(paths[1], 0, {})), second);
    EXPECT_EQ(inner->countOf("Enumerate"), 2U) << "the test's own listing and one of the memo";
    EXPECT_EQ(inner->countOf("Get"), 1U) << "only the test's own";

    // An instance the listing lacks is still asked for, and so is one of a
    // class the system will not list.
    EXPECT_THROW(memo.getInstance(paths[0], kGetInstanceFlags, {}), ECIMError);
    // The deleted processor is missing from the listing, so the memo asks the system, whose error
    // reaches the caller. That is the second Get.
    EXPECT_EQ(inner->countOf("Get"), 2U);
    inner->addFault("CIM_Processor", "Enumerate");
    // A new memo, since the first already holds a listing and would not notice the fault just set.
    RequestMemoClient unlisted(*inner);
    // The first round tries the enumeration, which fails, and then sends the Get; the second sends
    // neither. Hence one more of each, 3 and 3.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(deviceId(unlisted.getInstance(paths[1], kGetInstanceFlags, {})), second);
    }
    EXPECT_EQ(inner->countOf("Enumerate"), 3U);
    EXPECT_EQ(inner->countOf("Get"), 3U) << "a repeated Get is still answered from memory";
}

TEST(RequestMemoClientTest, FailuresAreRememberedAsTheirKind)
{
    auto inner = clientOf(desktopRoot());
    inner->addFault("CIM_Fan", "Enumerate");
    RequestMemoClient memo(*inner);
    const CCIMObjectPath fans(memo.getNamespace(), "CIM_Fan");
    EXPECT_FALSE(memo.tryEnumerateInstances(fans, 0, {}).has_value());
    // A copy, because the next enumeration through the memo replaces the stored failure.
    const EnumerationFailure first = memo.lastEnumerationFailure();
    EXPECT_EQ(first.status.rc, CMPI_RC_ERR_FAILED);
    EXPECT_NE(first.text.find("InternalError"), std::string::npos) << first.text;
    // A read that succeeds resets the last failure to OK, so the text compared further down must
    // have been restored by the repeated request.
    namesOf(*memo.tryEnumerateInstances(CCIMObjectPath(memo.getNamespace(), "CIM_Processor"), 0, {}), memo);
    EXPECT_EQ(memo.lastEnumerationFailure().status.rc, CMPI_RC_OK);
    // The repeated request is answered from memory with the same reason.
    EXPECT_FALSE(memo.tryEnumerateInstances(fans, 0, {}).has_value());
    EXPECT_EQ(memo.lastEnumerationFailure().text, first.text);
    EXPECT_EQ(inner->countOf("Enumerate"), 2U);
    // The failure remembered for the try form does not answer the raising form, which sends one
    // request of its own. The second call is then answered from memory, giving 3 in all: fans,
    // processors, fans again.
    EXPECT_THROW(memo.enumerateInstances(fans, 0, {}), ECIMError);
    EXPECT_THROW(memo.enumerateInstances(fans, 0, {}), ECIMError);
    EXPECT_EQ(inner->countOf("Enumerate"), 3U) << "the system's fault is kept as its answer";
}

TEST(RequestMemoClientTest, AChangeOfTheSystemEmptiesTheMemo)
{
    auto inner = clientOf(desktopRoot());
    RequestMemoClient memo(*inner);
    const CCIMObjectPath processors(memo.getNamespace(), "CIM_Processor");
    CIMEnumerationCursor cursor(memo.enumerateInstances(processors, 0, {}), &memo, {});
    const CCIMObjectPath path = cursor.get<CIM_Processor>().getObjectPath();
    // Sent through the memo, which passes it on and drops what it has kept. Without that the
    // listing below would still show CPU0.
    memo.deleteInstance(path);
    EXPECT_EQ(namesOf(memo.enumerateInstances(processors, 0, {}), memo), (std::vector<std::string>{"CPU1"}));
    // One enumeration before the deletion and one after it.
    EXPECT_EQ(inner->countOf("Enumerate"), 2U);
}

}  // namespace
}  // namespace pelk
