// USB redirection over the desktop fixture: switching on and off in the
// right order with the failing step named, folder redirection writing the
// served URL (and nothing when serving fails), and the state waits' quick
// paths (ready in the first round, a finished or stopped installation wait).
#include "cim/services/FolderRedirection.h"
#include "cim/services/USBRedirectionWaits.h"

#include "PowerTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::FixtureInstance;
using testing::InMemoryClient;
using testing::rows;

// Exercises USB redirection through a holder that carries one access point together with the
// progress of the installation wait. Switching on and off is judged by the logged state changes,
// and folder redirection by the location that can be read back from the system afterwards. A
// folder server is passed in as a function, so the tests can see whether it was asked and can make
// it fail. The waits take their timing as a parameter, which keeps the time-out cases short.
USBRedirectionSAPHolderPtr firstUSBHolder(IClient* client)
{
    auto cursor = CIM_USBRedirectionSAP::enumerate(client);
    return makeUSBRedirectionSAPHolder(getUSBRedirectionSAP(cursor));
}

// Reduces the log to the classes that were asked to change state, in sending order.
std::vector<std::string> usbMethodCalls(const InMemoryClient& client)
{
    std::vector<std::string> calls;
    for (const auto& request : client.requests()) {
        if (request.operation == "RequestStateChange") {
            calls.push_back(request.className);
        }
    }
    return calls;
}

// Enumerates anew instead of asking the holder, so it shows what the system has and not what the
// holder remembers. The marker text keeps a missing value apart from an empty one.
std::string accessInfoOf(InMemoryClient& client)
{
    auto cursor = CIM_RemoteServiceAccessPoint::enumerate(&client);
    return getRemoteServiceAccessPoint(cursor).snapshot().AccessInfo.value_or("<absent>");
}

// Changes the row of every access point in the tree. The tests build a client after the call so
// that it starts with the new value.
void setUSBSAPProperty(Json::Value& root, const char* name, const Json::Value& value)
{
    for (Json::Value& sap : rows(root, "CIM_USBRedirectionSAP")) {
        sap[name] = value;
    }
}

TEST(USBRedirectionTest, ServiceFirstOnTheWayUpAccessPointFirstOnTheWayDown)
{
    auto client = clientOf(desktopRoot());
    client->setJobBehaviour(1, 7);
    auto holder = firstUSBHolder(client.get());
    EXPECT_EQ(activateUSBRedirection(*holder), 0);
    EXPECT_EQ(usbMethodCalls(*client),
              (std::vector<std::string>{"CIM_USBRedirectionService", "CIM_USBRedirectionSAP"}));
    client->clearRequests();
    disableUSBRedirection(*holder);
    EXPECT_EQ(usbMethodCalls(*client),
              (std::vector<std::string>{"CIM_USBRedirectionSAP", "CIM_USBRedirectionService"}));

    client->onMethod("CIM_USBRedirectionSAP", "RequestStateChange",
                     [](FixtureInstance&, const CCIMArgument&, CCIMArgument*) { return testing::uint32Answer(4097); });
    try {
        activateUSBRedirection(*holder);
        ADD_FAILURE() << "activation succeeded";
    } catch (const EFunctionReturnedWithFailure& error) {
        // The error names the class whose request was refused. The service step came first and had
        // succeeded.
        EXPECT_EQ(error.functionName(), "CIM_USBRedirectionSAP::RequestStateChange");
        EXPECT_EQ(error.returnValue(), 4097);
        // The message also carries the text for 4097, searched for as a part so that the rest of
        // the wording may change.
        EXPECT_NE(std::string(error.what()).find("Invalid State Transition"), std::string::npos);
    }
    std::vector<std::string> modes;
    // The return value tells whether there is a service to ask; the modes come back through the
    // second argument.
    EXPECT_TRUE(getUSBRedirectionServiceModes(*holder, modes));
    EXPECT_EQ(modes, (std::vector<std::string>{"Enabled", "Disabled"}));
}

TEST(USBRedirectionTest, WithoutAServiceNothingIsRequested)
{
    Json::Value root = desktopRoot();
    // The class stays but has no instances, so the access point is found and its service is not.
    rows(root, "CIM_USBRedirectionService") = Json::Value(Json::arrayValue);
    auto client = clientOf(root);
    auto holder = firstUSBHolder(client.get());
    std::vector<std::string> modes;
    EXPECT_FALSE(getUSBRedirectionServiceModes(*holder, modes));
    EXPECT_TRUE(modes.empty());
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not share one initializer list. The wrappers also drop the
    // value activateUSBRedirection returns.
    for (auto change : {+[](USBRedirectionSAPHolder& h) { activateUSBRedirection(h); },
                        +[](USBRedirectionSAPHolder& h) { disableUSBRedirection(h); }}) {
        EXPECT_THROW(change(*holder), EFunctionNotSupported);
    }
    EXPECT_TRUE(usbMethodCalls(*client).empty());
}

TEST(USBRedirectionTest, HolderCopiesAndResets)
{
    // Cloning null gives a usable empty holder, so callers need no null check on the result.
    auto empty = cloneUSBRedirectionSAPHolder(nullptr);
    EXPECT_FALSE(empty->sap);
    EXPECT_EQ(empty->enumerationDeadline, 0);

    auto client = clientOf(desktopRoot());
    auto holder = firstUSBHolder(client.get());
    // All three values differ from those of a fresh holder, so a field the copy forgot would show.
    holder->enumerationDone = true;
    holder->enumerationResult = true;
    holder->enumerationDeadline = 42;
    auto copy = cloneUSBRedirectionSAPHolder(holder.get());
    // The copy owns a separate access point object but takes over the progress of the wait.
    EXPECT_NE(copy->sap.get(), holder->sap.get());
    EXPECT_TRUE(copy->enumerationDone && copy->enumerationResult);
    EXPECT_EQ(copy->enumerationDeadline, 42);
    // Only the state of the wait is cleared. The access point stays, so the same holder can be
    // used for another wait.
    resetUSBREnumerationState(copy);
    EXPECT_TRUE(copy->sap);
    EXPECT_FALSE(copy->enumerationDone || copy->enumerationResult || copy->manageable);
    EXPECT_EQ(copy->enumerationDeadline, 0);
    USBRedirectionSAPHolderPtr none;
    // The pointer is passed by reference: a null one is replaced with a new holder.
    resetUSBREnumerationState(none);
    EXPECT_TRUE(none);
}

TEST(USBRedirectionTest, FolderRedirectionWritesTheServedUrlOrTheGivenLocation)
{
    auto client = clientOf(desktopRoot());
    client->setJobBehaviour(1, 7);
    auto holder = firstUSBHolder(client.get());
    EXPECT_EQ(snapshotUSBRedirectionSAP(*holder).ConnectionModeText, "Connect");

    std::string servedPath;
    std::string servedPort;
    // Records its arguments so the test can tell that it was asked and with what. Clearing
    // servedPath later makes a second call visible.
    const FolderImageServer serve = [&](const std::string& path, const std::string& port) {
        servedPath = path;
        servedPort = port;
        return std::optional<std::string>("http://192.0.2.5:8080/images/a%20b.iso");
    };
    // The word is compared without regard to case: "TRUE" has the folder served, just as "true"
    // does below.
    EXPECT_EQ(setupFolderRedirection(*holder, "/images/a b.iso", "8080", "TRUE", serve), 0);
    EXPECT_EQ(servedPath, "/images/a b.iso");
    EXPECT_EQ(servedPort, "8080");
    EXPECT_EQ(accessInfoOf(*client), "http://192.0.2.5:8080/images/a%20b.iso");
    // The same location is read two more ways, through the holder and through its snapshot, and
    // both must show the write.
    EXPECT_EQ(getFolderRedirectionAccessInfo(*holder), "http://192.0.2.5:8080/images/a%20b.iso");
    EXPECT_EQ(snapshotUSBRedirectionSAP(*holder).RemoteAccessInfo, "http://192.0.2.5:8080/images/a%20b.iso");
    EXPECT_EQ(usbMethodCalls(*client).size(), 2U) << "switched on after the write";

    // Another word: the location as given, the server never asked.
    servedPath.clear();
    // The location is written unchanged, with its space not escaped. Only a served address comes
    // with %20, because the server function returned it that way.
    EXPECT_EQ(setupFolderRedirection(*holder, "http://images.example/a b.iso", "8080", "false", serve), 0);
    EXPECT_TRUE(servedPath.empty());
    EXPECT_EQ(accessInfoOf(*client), "http://images.example/a b.iso");

    // Serving fails (no local address reaches the system): nothing written, nothing switched on.
    client->clearRequests();
    const FolderImageServer failing = [](const std::string&, const std::string&) { return std::nullopt; };
    // A failed server is reported by the return value -1 and not by an exception, unlike an access
    // point in the wrong mode.
    EXPECT_EQ(setupFolderRedirection(*holder, "/images/c.iso", "8080", "true", failing), -1);
    EXPECT_EQ(accessInfoOf(*client), "http://images.example/a b.iso");
    EXPECT_EQ(client->countOf("Put"), 0U);
    EXPECT_TRUE(usbMethodCalls(*client).empty());
}

TEST(USBRedirectionTest, AListeningAccessPointHasNoFolderRedirection)
{
    Json::Value root = desktopRoot();
    // Value 2 is the listening mode, in which the access point has no remote location of its own.
    setUSBSAPProperty(root, "ConnectionMode", 2);
    auto client = clientOf(root);
    auto holder = firstUSBHolder(client.get());
    EXPECT_FALSE(getRemoteAccessInfo(*holder).has_value());
    // The snapshot shows an empty text where getRemoteAccessInfo gives no value.
    EXPECT_EQ(snapshotUSBRedirectionSAP(*holder).RemoteAccessInfo, "");
    // Stays false only if the mode is checked before the folder server is asked, so a refusal
    // leaves no image being served.
    bool served = false;
    const FolderImageServer serve = [&](const std::string&, const std::string&) {
        served = true;
        return std::optional<std::string>("http://x/");
    };
    try {
        setupFolderRedirection(*holder, "/images/a.iso", "8080", "true", serve);
        ADD_FAILURE() << "set up on a listening access point";
    } catch (const EFunctionNotSupported& error) {
        EXPECT_EQ(error.functionName(), "FolderRedirection");
    }
    EXPECT_FALSE(served);
    EXPECT_THROW(getFolderRedirectionAccessInfo(*holder), EFunctionNotSupported);
}

TEST(USBRedirectionTest, AnAccessPointReadyInTheFirstRoundEndsTheWaitAtOnce)
{
    Json::Value root = desktopRoot();
    // With the last argument true, state 6 counts as ready, so the first look at the system is
    // enough.
    setUSBSAPProperty(root, "EnabledState", 6);
    auto client = clientOf(root);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitForSAPState(client.get(), 0, true));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900)) << "no pause";

    // No access point at index 1: every round pauses and the wait times out.
    USBRedirectionWaitTiming quick;
    // Three rounds of one millisecond keep the time-out case short; with the default timing it
    // would hold up the whole run.
    quick.rounds = 3;
    quick.roundPause = std::chrono::milliseconds(1);
    EXPECT_FALSE(waitForSAPState(client.get(), 1, false, quick));
}

TEST(USBRedirectionTest, InstallationWaitSeesTheSystemManageableOrIsStopped)
{
    Json::Value root = desktopRoot();
    auto client = clientOf(root);
    auto holder = firstUSBHolder(client.get());
    // Collects each value given to the callback. The size shows whether the callback ran and the
    // last entry shows what it was told.
    std::vector<bool> told;
    // Disabled and listed: manageable at the first attempt.
    EXPECT_TRUE(waitToEnumerate(holder, client.get(), 0, false, [&](bool b) { told.push_back(b); }));
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(holder->manageable && holder->enumerationDone && holder->enumerationResult);
    // Finished: answered at once, without a request or the callback.
    client->clearRequests();
    // The answer comes from the result kept in the holder, so a finished wait can be asked again
    // at no cost until the holder is reset.
    EXPECT_TRUE(waitToEnumerate(holder, client.get(), 0, false, [&](bool b) { told.push_back(b); }));
    EXPECT_TRUE(client->requests().empty());
    EXPECT_EQ(told.size(), 1U);

    // Never manageable (Enabled): the owner's stop ends the pause promptly, the callback untold.
    setUSBSAPProperty(root, "EnabledState", 2);
    auto enabled = clientOf(root);
    auto waiting = firstUSBHolder(enabled.get());
    // The delay lets the wait begin and find the system not manageable before the stop arrives.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        waiting->enumerationDone = true;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(waitToEnumerate(waiting, enabled.get(), 0, false, [&](bool b) { told.push_back(b); }));
    // Joined before the holder is used again, and because destroying a thread that is still
    // joinable ends the program.
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(told.size(), 1U);

    // Past the deadline: told false, result false.
    resetUSBREnumerationState(waiting);
    USBRedirectionWaitTiming expired;
    // A deadline of zero seconds has passed as soon as the wait starts, so the test need not sit
    // through a real one.
    expired.overallDeadline = std::chrono::seconds(0);
    EXPECT_FALSE(waitToEnumerate(waiting, enabled.get(), 0, false, [&](bool b) { told.push_back(b); }, expired));
    EXPECT_EQ(told.back(), false);
    // Running out of time also finishes the wait, so the holder has to be reset before another
    // attempt.
    EXPECT_TRUE(waiting->enumerationDone);
}

}  // namespace
}  // namespace pelk
