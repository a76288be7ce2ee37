/*
 * Checks how PuTTY and the legacy viewer are started: the arguments they get, how the password
 * travels, and what is logged when a start fails. The argument list is first compared on its own.
 * The other tests then run small shell scripts in a temporary folder in place of the programs and
 * read back the files these leave. Those files are read right after the launch call, so the tests
 * depend on it returning only when the script has ended.
 */
#include "viewer/app/OutsideViewerLaunchers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/unit/viewer/portal/PortalTestSupport.h"

namespace lumikon {
namespace {

// The program, protocol switch, port and host come first in a fixed order, and "-l" and "-pwfile"
// follow only when their value isn't empty. The password "p" in the launch never appears in the
// expected list, only the file's path does.
TEST(OutsideViewerLaunchersTest, PuttyArgumentsNameTheUserAndThePasswordFileOnly) {
    struct PuttyCase {
        const char* user;
        const char* file;
        std::vector<std::string> tail;
    };
    const PuttyCase cases[] = {
        {"", "", {}},
        {"u", "", {"-l", "u"}},
        {"", "/run/pw", {"-pwfile", "/run/pw"}},
        {"u", "/run/pw", {"-l", "u", "-pwfile", "/run/pw"}},
    };
    for (const PuttyCase& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "|" + c.file);
        const PuttyLaunch launch{"/opt/v/putty", "ssh", "22", "h", c.user, platform::Secret("p")};
        std::vector<std::string> expected{"/opt/v/putty", "-ssh", "-P", "22", "h"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(puttyArguments(launch, c.file), expected);
    }
}

// A stand-in for PuTTY that records its arguments, and the content and mode
// of the password file while it runs.
QString writeRecordingPutty(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("putty"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The arguments are written one per line before the loop shifts them away. The loop runs while
    // two or more are left, so "$2" is there to read. The password file has to be copied and its
    // mode taken now, as it is gone after the script's end. Code 3 lets a test recognise this exit
    // in the log.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\n"
                                "while [ $# -gt 1 ]; do\n"
                                "  if [ \"$1\" = -pwfile ]; then cat \"$2\" > '%1/password'; "
                                "stat -c %a \"$2\" > '%1/mode'; fi\n"
                                "  shift\ndone\nexit 3\n")
                     .arg(dir.path())
                     .toUtf8());
    // Closing writes out the buffered text, and Linux refuses to execute a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A file that can't be opened gives an empty string, so a script that never ran shows up as a
// failed comparison.
QString recordedText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(OutsideViewerLaunchersTest, PuttyGetsItsPasswordInAnOwnerOnlyFileRemovedAfterItsEnd) {
    test::ensurePortalApplication();
    test::CapturedLog log;
    QTemporaryDir dir;
    PuttyLaunch launch{writeRecordingPutty(dir).toStdString(), "ssh", "2222", "host1", "ann",
                             platform::Secret("pw-secret")};
    // True means that PuTTY was started and has ended; its exit code 3 is only logged.
    EXPECT_TRUE(runPutty(launch));
    const QStringList args =
        recordedText(dir.filePath(QStringLiteral("args"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Fatal because args[6] and args[7] are read below. The eight are six for protocol, port, host
    // and user, then "-pwfile" and its path.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args.mid(0, 6), (QStringList{"-ssh", "-P", "2222", "host1", "-l", "ann"}));
    EXPECT_EQ(args[6], QStringLiteral("-pwfile"));
    EXPECT_EQ(recordedText(dir.filePath(QStringLiteral("password"))), QStringLiteral("pw-secret"));
    EXPECT_EQ(recordedText(dir.filePath(QStringLiteral("mode"))).trimmed(), QStringLiteral("600"));
    // The last argument is the path the script read the password from, so this looks for the very
    // file that was used.
    EXPECT_FALSE(QFileInfo::exists(args[7]));
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Putty exited with code: 3"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("pw-secret")));
}

TEST(OutsideViewerLaunchersTest, ViewersThatCannotStartAreReported) {
    test::ensurePortalApplication();
    test::CapturedLog log;
    QTemporaryDir dir;
    const std::string missing = dir.filePath(QStringLiteral("missing")).toStdString();
    PuttyLaunch missingPutty{missing, "ssh", "22", "h", "", platform::Secret()};
    EXPECT_FALSE(runPutty(missingPutty));
    EXPECT_FALSE(runLegacyViewer(missing, "h"));
    // A protocol PuTTY does not name would become some other switch of it.
    const std::string putty = writeRecordingPutty(dir).toStdString();
    // The program does exist here, so only the protocol can stop the launch. Passed on, "load"
    // would become the switch "-load".
    PuttyLaunch unknownProtocol{putty, "load", "22", "h", "", platform::Secret()};
    EXPECT_FALSE(runPutty(unknownProtocol));
    // The script writes this file first thing, so its absence shows that it was never run.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("args"))));
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("ERROR: Putty could not be started: unknown protocol load")));
    EXPECT_TRUE(text.contains(QStringLiteral("ERROR: Putty could not be started: ") + QString::fromStdString(missing)));
    EXPECT_TRUE(text.contains(QStringLiteral("ERROR: NorvexKVMConnect could not be started: ")));
    EXPECT_FALSE(text.contains(QStringLiteral("launched with process ID")));
}

TEST(OutsideViewerLaunchersTest, LegacyViewerGetsTheHost) {
    test::ensurePortalApplication();
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("NorvexKVMConnect"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\n").arg(dir.path()).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(runLegacyViewer(program.toStdString(), "10.1.2.3"));
    // Comparing the whole text also rules out further arguments: there are just two, "-h" and the
    // host, each on its own line.
    EXPECT_EQ(recordedText(dir.filePath(QStringLiteral("args"))), QStringLiteral("-h\n10.1.2.3\n"));
}

}  // namespace
}  // namespace lumikon
