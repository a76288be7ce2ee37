// InstallFromURI: the arguments sent, the refusals before any call, and the
// outcome of each answer and of the job it starts.
#include "cim/services/InstallFromURI.h"

#include "PowerTestSupport.h"
#include "cim/services/SoftwareInventory.h"
#include "platform/Clock.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIArgs.h"

#include <gtest/gtest.h>

#include <optional>

namespace pelk {
namespace {

using testing::rows;

// The job an answer may name. The defaults describe one that has already completed without an
// error, so a test states only what differs.
struct InstallJob {
    std::uint16_t state = 7;
    std::uint16_t errorCode = 0;
    std::string errorDescription;
};

// A test first edits root if it needs to, then calls start, which builds the client from it, and
// then install. Without start there is no client to enumerate.
class InstallFromURITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is installed for the whole process, so waits are added up in the fake clock
        // and take no real time.
        platform::setClockForTesting(&clock);
        root = testing::desktopRoot();
    }
    // The installed pointer refers to a member of this fixture, so it has to be withdrawn before
    // the fixture is destroyed.
    void TearDown() override { platform::setClockForTesting(nullptr); }

    // Answers InstallFromURI with `answer`, and a job when `job` is given.
    void start(std::uint32_t answer, std::optional<InstallJob> job = InstallJob{})
    {
        // Replaces the client of an earlier start, and with it the request log and the jobs added
        // there; root, uri and sent carry over.
        client = testing::clientOf(root);
        client->onMethod("CIM_SoftwareInstallationService", "InstallFromURI",
                         [this, answer, job](testing::FixtureInstance&, const CCIMArgument& in, CCIMArgument* out) {
                             // Cleared on each call, so sent holds the argument names of the
                             // latest call only, in the order they arrived.
                             sent.clear();
                             for (CMPICount i = 0; i < in.getArgCount(); ++i) {
                                 std::string name;
                                 // getArgAt hands back the value and writes the argument's name
                                 // into its second parameter.
                                 CCIMPropertyValue value = in.getArgAt(i, name);
                                 sent.push_back(name);
                                 if (name == "URI") {
                                     uri = value.data().toString();
                                 }
                             }
                             // The job does not depend on the answer: even an answer of 0 names
                             // one unless the test passes nullopt, which lets a test check that it
                             // is then left alone.
                             if (job) {
                                 addJob(*out, *job);
                             }
                             return testing::uint32Answer(answer);
                         });
    }

    void addJob(CCIMArgument& out, const InstallJob& job)
    {
        Json::Value row;
        row["InstanceID"] = "JOB-1";
        row["JobState"] = job.state;
        row["ErrorCode"] = job.errorCode;
        row["ErrorDescription"] = job.errorDescription;
        // The row is added during the call, so that the path put into the Job argument leads to an
        // instance that later requests can read.
        auto& added = client->repository().add(testing::FixtureInstance{"root/cimv2", "CIM_ConcreteJob", row, {}});
        out.addArg("Job", CCIMData::fromObjectPath(client->repository().pathOf(added)));
    }

    // The software identity at enumeration position `position`, bound to the client.
    CIMHandle<CIM_SoftwareIdentity> software(int position)
    {
        // The cursor is advanced without checking for the end, so position must be lower than the
        // number of identities in the fixture.
        auto cursor = CIM_SoftwareIdentity::enumerate(client.get());
        for (int i = 0; i < position; ++i) {
            cursor.next();
        }
        return CIM_SoftwareIdentity::fromObject(getSoftwareIdentity(cursor));
    }

    // Finds the software anew on each call through the current client, then returns the result
    // code of installFromURI; message is handed on as the caller set it.
    int install(int position, std::string& message)
    {
        const CIMHandle<CIM_SoftwareIdentity> element = software(position);
        return installFromURI(&element, "http://127.0.0.1:8/fw.bin", message);
    }

    platform::FakeClock clock;
    Json::Value root;
    std::unique_ptr<testing::InMemoryClient> client;
    std::vector<std::string> sent;
    std::string uri;
};

TEST_F(InstallFromURITest, ACompletedJobIsAnInstallationWithoutOptions)
{
    start(4096);
    // A text that the call would have to overwrite: on success the message is left as it was, not
    // emptied.
    std::string message = "untouched";
    EXPECT_EQ(install(1, message), 0);
    EXPECT_EQ(message, "untouched");
    EXPECT_EQ(uri, "http://127.0.0.1:8/fw.bin");
    // This call gives no options, so they are absent from the arguments and not sent empty.
    EXPECT_EQ(sent, (std::vector<std::string>{"URI", "Target"}));
    // The job is already completed at the first read, so the wait ends before its first pause.
    EXPECT_EQ(clock.totalSlept(), platform::Clock::Duration::zero());
    std::size_t jobReads = 0;
    for (const auto& request : client->requests()) {
        jobReads += request.className == "CIM_ConcreteJob" ? 1 : 0;
    }
    EXPECT_EQ(jobReads, 1U) << "the wait's read is the outcome: no read after it";

    // The new client begins with an empty log, so the job read counted above cannot be mistaken
    // for one made here. The answer still names a job.
    start(0);
    EXPECT_EQ(install(1, message), 0);
    for (const auto& request : client->requests()) {
        EXPECT_NE(request.className, "CIM_ConcreteJob") << "an answer of 0 is not followed by the job";
    }
}

TEST_F(InstallFromURITest, RefusedBeforeAnyCall)
{
    // Leaves 4 as the one supported action, so the service exists but does not offer this method.
    // That gives the second refusal below, with another message than the missing service.
    rows(root, "CIM_SoftwareInstallationServiceCapabilities")[0]["SupportedAsynchronousActions"] =
        Json::Value(Json::arrayValue);
    rows(root, "CIM_SoftwareInstallationServiceCapabilities")[0]["SupportedAsynchronousActions"].append(4);
    start(0);
    std::string message;
    EXPECT_EQ(install(3, message), -1) << "the driver has no installation service";
    EXPECT_EQ(message, "Not capable of software installation");
    EXPECT_EQ(install(1, message), -1);
    EXPECT_EQ(message, "Method 'Install from URI', not support.");
    // Both refusals are decided from what was read about the service, before the method is
    // invoked.
    EXPECT_EQ(client->countOf("InstallFromURI"), 0u);
}

TEST_F(InstallFromURITest, FailedAnswersAndJobs)
{
    struct InstallOutcomeCase {
        const char* name;
        std::uint32_t answer;
        std::optional<InstallJob> job;
        int result;  // 0 or -1; 1 when it raises EFunctionReturnedWithFailure, 2 EJobNotNamed
        std::string text;  // the message, or the failure's detail
        int returnValue;
    };
    // Follow the two rows with state 10: with error code 3 the call returns -1 and the job's
    // description as message, but with error code 0 it raises, with the state's text "Exception"
    // as detail and 4096 as return value. An answer other than 4096 raises with its own text,
    // which is empty for 70000 because no table names it.
    const InstallOutcomeCase cases[] = {
        {"job with an error code", 4096, InstallJob{10, 3, "Disk full"}, -1, "Disk full", 0},
        {"job still running", 4096, InstallJob{4, 0, ""}, 1, "Running", 4096},
        {"job ended in an exception", 4096, InstallJob{10, 0, ""}, 1, "Exception", 4096},
        // Started with no job to follow: no wait, and whether it is installed is not known.
        {"no job named", 4096, std::nullopt, 2, "", 0},
        {"URI not accessible", 4107, std::nullopt, 1, "URI not accessible", 4107},
        {"beyond every table", 70000, std::nullopt, 1, "", 70000},
    };
    for (const InstallOutcomeCase& row : cases) {
        SCOPED_TRACE(row.name);
        start(row.answer, row.job);
        std::string message;
        // A job that cannot be followed has an exception type of its own, apart from the one for a
        // known failure.
        if (row.result == 2) {
            EXPECT_THROW(install(1, message), EJobNotNamed);
            continue;
        }
        if (row.result != 1) {
            EXPECT_EQ(install(1, message), row.result);
            EXPECT_EQ(message, row.text);
            continue;
        }
        // Caught by hand because the name, text and value inside the exception are checked too,
        // which EXPECT_THROW does not allow.
        try {
            install(1, message);
            // Reached only when the call returns normally; without this line such a row would pass
            // unnoticed.
            ADD_FAILURE() << "no failure raised";
        } catch (const EFunctionReturnedWithFailure& failure) {
            EXPECT_EQ(failure.functionName(), "CIM_SoftwareInstallationService::InstallFromURI");
            EXPECT_EQ(failure.returnText(), row.text);
            EXPECT_EQ(failure.returnValue(), row.returnValue);
        }
    }
    // The clock is shared by all rows, so this is their sum: five pauses of 20 seconds, 100 in
    // all, from the job that stayed in state 4. The other rows must add nothing.
    EXPECT_EQ(clock.totalSlept(), 5 * std::chrono::seconds(20)) << "only the running job waited, five times";
}

TEST_F(InstallFromURITest, LeftOutArgumentsAreNotSent)
{
    start(0);
    auto cursor = CIM_SoftwareInstallationService::enumerate(client.get());
    const CIM_SoftwareInstallationService service = currentSoftwareInstallationService(cursor);
    const CIMHandle<CIM_SoftwareIdentity> element = software(1);
    // Target does get a value here and is still not sent, because its name is in the list of
    // arguments to leave out.
    EXPECT_EQ(invokeInstallFromURI(service, nullptr, "file:///fw.bin", CIM_ManagedElement(*element), {4, 0},
                                   {"Install", ""}, {"Target", "InstallOptionsValues"},
                                   {{"Extra", CCIMData::fromUint16Vector({1})}}),
              0u);
    // The extra argument follows the method's own, which keep their order after the gaps have
    // closed.
    EXPECT_EQ(sent, (std::vector<std::string>{"URI", "InstallOptions", "Extra"}));
}

}  // namespace
}  // namespace pelk
