/*
 * Starts a portal launch from a temporary installation and checks what startPortalLaunch makes of
 * the JSON. The result is either the values for a session or an exit code, so a test first asks
 * which of the two it holds. The key and certificate names in a launch are looked up in the certs
 * folder beside the program's folder, which the fixture sets up. Failed launches are checked in
 * three places: the code, the log and standard error.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/unit/viewer/portal/PortalTestSupport.h"
#include "viewer/app/PortalLaunch.h"
#include "viewer/app/ViewerExitCodes.h"

namespace lumikon {
namespace {

// An installation: bin/ for the program, certs/ beside it with the key.
class PortalStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensurePortalApplication();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("certs")));
        QFile key(dir.filePath(QStringLiteral("certs/KVMSSHKey")));
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        // This file really exists one level above certs. The launch that names "../outside-key" is
        // thus turned down for the form of the name, not because nothing is there.
        QFile outside(dir.filePath(QStringLiteral("outside-key")));
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    }
    // Hands over bin as the program's folder, from which the certs folder is found. The session
    // argument holds values known before the launch, such as a key from the store.
    std::variant<SessionValues, int> start(const QByteArray& json, SessionValues session = {}) {
        return startPortalLaunch(request, test::launchArgument(json), std::move(session),
                                 dir.filePath(QStringLiteral("bin")));
    }

    QTemporaryDir dir;
    WebRequest request;
    test::CapturedLog log;
};

TEST_F(PortalStartupTest, BuiltInViewerTakesHostKeyAndRelayFromTheLaunch) {
    // The "port" of 5900 does not become the session's port, which is expected to be 22. The
    // encoding name "raw" turns into 0, and the numeric veskPort into the text "2080".
    const auto result = start(R"({"viewerName":"Lumikon","remoteHost":"10.0.0.9","encoding":"raw","port":"5900",
        "sshKeyFileName":"KVMSSHKey","vesk":{"veskServer":"relay.example","veskPort":2080,
        "veskKeyFileName":"k.pem","veskCertFileName":"c.pem","veskCAFileName":"ca.pem"}})");
    ASSERT_TRUE(std::holds_alternative<SessionValues>(result));
    const SessionValues& session = std::get<SessionValues>(result);
    // The expected paths are in clean form, without a ".." step from bin to certs.
    const QString certs = QDir::cleanPath(dir.path()) + QStringLiteral("/certs/");
    EXPECT_EQ(session.host, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(session.port, 22);
    EXPECT_EQ(session.user, QStringLiteral("kvm"));
    EXPECT_EQ(session.encoding, 0);
    EXPECT_EQ(session.keyPath, certs + QStringLiteral("KVMSSHKey"));
    EXPECT_FALSE(session.noSsh);
    EXPECT_TRUE(session.relayed);
    EXPECT_EQ(session.relay.server, QStringLiteral("relay.example"));
    EXPECT_EQ(session.relay.port, QStringLiteral("2080"));
    EXPECT_EQ(session.relay.caFile, certs + QStringLiteral("ca.pem"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("VESK server details are present. Connecting through cloud")));
}

// A launch that cannot start is a failed start: its own code, and its reason
// on standard error as well as in the log.
TEST_F(PortalStartupTest, LaunchesThatCannotStartEndWithTheirCodes) {
    struct StartCase {
        const char* json;
        int code;
        const char* line;
        const char* said;
    };
    // Both a launch without a host and text that is not JSON end in this message, as neither
    // yields a host; the log line tells them apart.
    const char* const noHost = "Lumikon: the launch argument (-JSON) names no host\n";
    // The log line for a missing file has a fixed text with KVMSSHKey in it, while standard error
    // quotes the name from the launch. A name with ".." is logged as rejected. An absolute path is
    // reported as missing from certs, whether or not it exists elsewhere on the machine.
    const StartCase cases[] = {
        {R"({"viewerName":"Lumikon","sshKeyFileName":"KVMSSHKey"})", kBadArgumentsExitCode,
         "ERROR: Hostname is missing in JSON argument list", noHost},
        {R"({"viewerName":"Unknown","remoteHost":"h","sshKeyFileName":"missing"})", kKeyFileMissingExitCode,
         "ERROR: KVMSSHKey does not exist in the path provided. Error code: 2",
         "Lumikon: the key file \"missing\" named by the launch argument does not exist in the certs folder\n"},
        {R"({"remoteHost":"h","sshKeyFileName":"../outside-key"})", kKeyFileMissingExitCode,
         "ERROR: Rejected file name from the launch argument: ../outside-key",
         "Lumikon: the key file \"../outside-key\" named by the launch argument does not exist in the certs "
         "folder\n"},
        {R"({"remoteHost":"h","sshKeyFileName":"/etc/hostname"})", kKeyFileMissingExitCode,
         "ERROR: KVMSSHKey does not exist in the path provided. Error code: 2",
         "Lumikon: the key file \"/etc/hostname\" named by the launch argument does not exist in the certs "
         "folder\n"},
        {"not json", kBadArgumentsExitCode, "ERROR: JSON document is not an object", noHost},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.json);
        // A new request for each row keeps the host "h" of one launch from standing in for the
        // host the last one lacks.
        WebRequest fresh;
        ::testing::internal::CaptureStderr();
        const auto result = startPortalLaunch(fresh, test::launchArgument(c.json), SessionValues{},
                                              dir.filePath(QStringLiteral("bin")));
        // The whole captured text is compared, so any further output on standard error fails the
        // row. Reading it also ends the capture, which has to happen before an assertion can leave
        // the loop.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
        // Stops here if a session came back, because std::get<int> would throw on it.
        ASSERT_TRUE(std::holds_alternative<int>(result));
        EXPECT_EQ(std::get<int>(result), c.code);
        EXPECT_TRUE(log.text().contains(QLatin1String(c.line))) << log.text().toStdString();
    }
}

TEST_F(PortalStartupTest, StoreKeyNeedsNoKeyFile) {
    SessionValues fromStore;
    // With the key in the store the launch may leave out sshKeyFileName, and the key path stays
    // empty instead of ending in the missing-file code.
    fromStore.keyFromStore = true;
    const auto result = start(R"({"viewerName":"Lumikon","remoteHost":"h"})", std::move(fromStore));
    ASSERT_TRUE(std::holds_alternative<SessionValues>(result));
    EXPECT_TRUE(std::get<SessionValues>(result).keyPath.isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Key provided via certificate store; skipping key file.")));
}

}  // namespace
}  // namespace lumikon
