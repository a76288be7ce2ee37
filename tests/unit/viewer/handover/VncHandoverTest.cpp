// The hand-over procedures against recording stand-in viewers: what reaches
// the block and the command line, what is reported, and that the block is
// gone once the viewer has ended.
#include "viewer/handover/VncHandover.h"

#include "tests/unit/viewer/handover/HandoverTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. It stands outside the namespaces because it has to
// name the C library's own global variable.
extern char** environ;

namespace lumikon::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, in which two scripts stand in for the viewers and write down what
// they were given. The tests call the launch functions with these paths and then compare the
// record files and the captured log lines.
class VncHandoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no script is written to a path
        // without a folder.
        ASSERT_FALSE(folder.path.empty());
        // The order follows the members of OutsideViewerPaths: putty, legacyViewer, tvnViewer,
        // brindo. Only the last two get a recording script, since the tests here start no others.
        paths = {(folder.path / "putty").string(), (folder.path / "legacy").string(),
                 (folder.path / "tvnviewer").string(), (folder.path / "Brindo").string()};
        writeRecordingViewer(paths.tvnViewer, folder.path / "tvn.record");
        writeRecordingViewer(paths.brindo, folder.path / "brindo.record");
    }
    ViewerRecord tvnRecord() const { return readViewerRecord(folder.path / "tvn.record"); }
    ViewerRecord brindoRecord() const { return readViewerRecord(folder.path / "brindo.record"); }

    HandoverFolder folder;
    OutsideViewerPaths paths;
    RecordingHandoverLog log;
};

// On Linux a shared memory object shows up as a file in /dev/shm, and its name already begins with
// the slash. Without the check for an empty name the folder itself would be looked up, and it
// exists.
bool blockExists(const std::string& name) { return !name.empty() && fs::exists("/dev/shm" + name); }

TEST_F(VncHandoverTest, TvnViewerGetsHostAndPortOnItsCommandLineAndTheCutPasswordInTheBlock) {
    const std::string password(70, 'p');
    // Adding "" makes a temporary string, so the password stays intact for the comparison further
    // down, whatever Secret does with its argument.
    const TvnSession session{"10.0.0.5", "5901", platform::Secret(password + "")};
    EXPECT_EQ(launchTvnViewer(session, log, paths), 0);

    const ViewerRecord record = tvnRecord();
    ASSERT_TRUE(record.ran);
    EXPECT_EQ(record.arguments, (std::vector<std::string>{"-host=10.0.0.5", "-port=5901"}));
    // Of the 70 characters 63 arrive, while the block keeps its full size of 256 bytes.
    EXPECT_EQ(blockText(record), password.substr(0, 63));
    EXPECT_EQ(record.blockBytes.size(), 256u);
    EXPECT_FALSE(blockExists(record.blockName)) << "the block outlived the viewer";
    EXPECT_EQ(log.all(), "Create message server successful.\n"
                         "Launching application: " + paths.tvnViewer + "\n"
                         "With arguments:  -host=10.0.0.5 -port=5901\n"
                         "Delete message server successful.\n");
    // Three letters are needed here: "application" in the expected log already has two p's in a
    // row.
    EXPECT_EQ(log.all().find("ppp"), std::string::npos);
}

TEST_F(VncHandoverTest, BrindoGetsTheConnectionTextCutTo255BytesAndNoArguments) {
    std::string text;
    // The letters repeat every 26 places, so a text that arrives shifted or with a gap would not
    // compare equal, as it could with one repeated letter.
    for (int n = 0; n < 300; ++n) text += static_cast<char>('a' + n % 26);
    EXPECT_EQ(launchBrindo(text, log, paths), 0);

    const ViewerRecord record = brindoRecord();
    ASSERT_TRUE(record.ran);
    EXPECT_TRUE(record.arguments.empty());
    // This has to be fatal, because byte 255 is read below. The 300 characters are cut to 255,
    // which leaves the last of the 256 bytes for the terminating zero.
    ASSERT_EQ(record.blockBytes.size(), 256u);
    EXPECT_EQ(record.blockBytes.substr(0, 255), text.substr(0, 255));
    EXPECT_EQ(record.blockBytes[255], '\0');
    EXPECT_FALSE(blockExists(record.blockName));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(VncHandoverTest, EachHandOverHasABlockOfItsOwn) {
    launchBrindo("first", log, paths);
    // Both launches write the same record file, so the first name must be read before the second
    // launch replaces it.
    const std::string first = brindoRecord().blockName;
    launchBrindo("second", log, paths);
    const std::string second = brindoRecord().blockName;
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind("/vantrel-handover-", 0), 0u);
}

// A viewer that could not be started is reported, with the program and the
// system's reason, not taken for one that ran and ended; the block it was to
// read is removed all the same.
TEST_F(VncHandoverTest, AViewerThatCannotStartIsReportedWithTheSystemCode) {
    paths.tvnViewer = (folder.path / "missing" / "tvnviewer").string();
    paths.brindo = (folder.path / "missing" / "Brindo").string();
    EXPECT_EQ(launchTvnViewer(TvnSession{"h", "1", platform::Secret("pw")}, log, paths), -1);
    EXPECT_EQ(launchBrindo("h", log, paths), -1);

    // The three lines are two from the TVN launch, which logs the created block before its
    // failure, and one from Brindo, which logs only the failure. Error 2 is ENOENT, as the folder
    // "missing" is never made.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0].text, "Create message server successful.\n");
    EXPECT_TRUE(log.lines[1].isError);
    EXPECT_EQ(log.lines[1].text, "TVN Viewer launch failed!!! with error 2: " + paths.tvnViewer +
                                     " could not be started: No such file or directory");
    EXPECT_TRUE(log.lines[2].isError);
    EXPECT_EQ(log.lines[2].text,
              "ShellExecuteEx Failed! (2): " + paths.brindo + " could not be started: No such file or directory");
    // The process id limits the search to blocks of this test process, so other programs using
    // /dev/shm at the same time don't disturb it. File names there lack the leading slash of the
    // block's name.
    const std::string ours = "vantrel-handover-" + std::to_string(::getpid()) + "-";
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev/shm")) {
        EXPECT_NE(entry.path().filename().string().rfind(ours, 0), 0u) << entry.path();
    }
}

// Another program of the viewer's name (another user's, another session's)
// is not ours to end when our viewer has ended.
TEST_F(VncHandoverTest, AnotherRunningViewerOfThatNameIsLeftAlone) {
    fs::create_directories(folder.path / "other");
    const fs::path other = folder.path / "other" / "tvnviewer";
    fs::copy_file("/bin/sleep", other);
    std::string program = other.string();
    std::string seconds = "30";
    // posix_spawn takes pointers to writable characters, hence the two named strings, which must
    // outlive the call.
    char* argv[] = {program.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);

    EXPECT_EQ(launchTvnViewer(TvnSession{"h", "1", platform::Secret("pw")}, log, paths), 0);
    // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has ended.
    // The child sleeps for 30 seconds, far longer than the launch should take, and is killed and
    // reaped afterwards.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the other viewer was ended";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST_F(VncHandoverTest, TheViewersExitCodeDoesNotChangeTheResult) {
    // The script from SetUp is replaced by one that ends with code 3. The launch still returns 0,
    // as -1 stands for a viewer that was not started.
    writeRecordingViewer(paths.tvnViewer, folder.path / "tvn.record", 3);
    EXPECT_EQ(launchTvnViewer(TvnSession{"h", "1", platform::Secret("pw")}, log, paths), 0);
    EXPECT_EQ(log.lines.back().text, "Delete message server successful.\n");
}

// Host and port reach the viewer's command line, and TigerVNC's viewer
// behind the adapter takes "-name" and "name=value" words as its settings.
TEST_F(VncHandoverTest, AHostOrPortThatIsNotOneStartsNothing) {
    struct HostileTarget {
        const char* name;
        const char* ip;
        const char* port;
        const char* line;
    };
    const HostileTarget rows[] = {
        {.name = "switch host", .ip = "-via", .port = "5900", .line = "Rejected host: not a host name or address"},
        {.name = "setting host", .ip = "via=evil", .port = "5900", .line = "Rejected host: not a host name or address"},
        {.name = "shell text", .ip = "h;id", .port = "5900", .line = "Rejected host: not a host name or address"},
        {.name = "empty host", .ip = "", .port = "5900", .line = "Rejected host: not a host name or address"},
        {.name = "port and switch", .ip = "h", .port = "22 -x", .line = "Rejected port: not a number from 1 to 65535"},
        {.name = "port zero", .ip = "h", .port = "0", .line = "Rejected port: not a number from 1 to 65535"},
        {.name = "port too big", .ip = "h", .port = "65536", .line = "Rejected port: not a number from 1 to 65535"},
    };
    for (const HostileTarget& row : rows) {
        SCOPED_TRACE(row.name);
        log.lines.clear();
        EXPECT_EQ(launchTvnViewer(TvnSession{row.ip, row.port, platform::Secret("pw")}, log, paths), -1);
        // Exactly one line also shows that the refusal comes before the block is made, which would
        // have logged "Create message server successful." first.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.lines[0].isError);
        EXPECT_EQ(log.lines[0].text, std::string(row.line) + "\n");
    }
    // One look after the loop covers all the rows, since a viewer started by any of them would
    // have left its record.
    EXPECT_FALSE(tvnRecord().ran);
}

TEST_F(VncHandoverTest, ArgumentRuleStartsBrindoForOneTextAndTheTvnViewerForThree) {
    EXPECT_EQ(dispatchLauncherArguments({"brindo-text"}, log, paths), 0);
    EXPECT_EQ(blockText(brindoRecord()), "brindo-text");

    log.lines.clear();
    EXPECT_EQ(dispatchLauncherArguments({"192.168.1.9", "5900", std::string(100, 'x')}, log, paths), 0);
    const ViewerRecord record = tvnRecord();
    EXPECT_EQ(record.arguments, (std::vector<std::string>{"-host=192.168.1.9", "-port=5900"}));
    EXPECT_EQ(blockText(record), std::string(63, 'x'));
    ASSERT_FALSE(log.lines.empty());
    // The line names the first two arguments only; the third is the password and is left out.
    EXPECT_EQ(log.lines[0].text, "IPAddress: 192.168.1.9, AvailablePort: 5900");
}

TEST_F(VncHandoverTest, ArgumentRuleReportsOtherCountsAndStartsNothing) {
    for (const std::size_t count : {0u, 2u, 4u}) {
        log.lines.clear();
        // A wrong count is logged as an error but still returns 0, unlike a refused host or port,
        // which returns -1.
        EXPECT_EQ(dispatchLauncherArguments(std::vector<std::string>(count, "a"), log, paths), 0);
        ASSERT_EQ(log.lines.size(), 1u) << count;
        EXPECT_TRUE(log.lines[0].isError);
        EXPECT_EQ(log.lines[0].text, "Invalid argument count: " + std::to_string(count));
    }
    EXPECT_FALSE(tvnRecord().ran);
    EXPECT_FALSE(brindoRecord().ran);
}

}  // namespace
}  // namespace lumikon::test
