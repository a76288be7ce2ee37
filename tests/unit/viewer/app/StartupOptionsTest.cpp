/*
 * Feeds viewer command lines through the start-up steps and checks what comes out: the session
 * values, or the exit code with the exact text on standard error. The fixture parses the words,
 * then refuses misplaced option words, chooses the authentication mode and gathers the session,
 * and the first step that refuses ends the run with its code. The certificate test also swaps the
 * process-wide installation root and log, so it sets both before the run and resets both before
 * its checks. The last test needs no fixture: it hands raw argv words to takeLaunchArgument and
 * looks at the value returned and at the words left behind.
 */
#include "viewer/app/StartupOptions.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "platform/certstore/CertificateStore.h"
#include "tests/unit/platform/LoopbackPeers.h"
#include "tests/unit/viewer/app/AppTestSupport.h"
#include "viewer/app/StartRefusal.h"
#include "viewer/log/Logger.h"

namespace lumikon {
namespace {

// Each test gets its own temporary folder with a key file in it, so command lines can name a key
// that exists or, with another name in the same folder, one that does not.
class StartupOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureWidgetApplication();
        keyPath = dir.filePath(QStringLiteral("kvm_key"));
        // The file stays empty: opening it for writing creates it, and the sessions expected below
        // need the path to exist, not a usable key inside.
        QFile key(keyPath);
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    }

    // Yields the session, or the exit code of the first step that refuses. The parser's own
    // verdict is dropped on purpose: an unknown option makes parse() return false, yet a line with
    // -unknown is still expected to give a session.
    std::variant<SessionValues, int> gather(QStringList arguments) {
        QCommandLineParser parser;
        registerViewerOptions(parser);
        // The parser skips the first word as the program name. Without this one, the leading -h of
        // a test line would be lost.
        arguments.prepend(QStringLiteral("Lumikon"));
        (void)parser.parse(arguments);
        // Has to come before values are used: the parser takes the next word as a value even if it
        // is an option, so "-i -u u" would give a key file named "-u".
        if (const std::optional<int> refused = refuseOptionWordValues(parser)) return *refused;
        auto chosen = chooseAuthMode(parser, SessionValues{});
        if (std::holds_alternative<int>(chosen)) return chosen;
        // The values are moved on rather than started afresh, so the authentication mode chosen
        // above reaches the gathered session.
        return gatherCommandLineSession(parser, std::get<SessionValues>(std::move(chosen)));
    }
    // For lines that must be accepted. ASSERT macros only work in functions returning void, so a
    // refusal is recorded with EXPECT and default values are returned, which keeps std::get from
    // throwing on an exit code.
    SessionValues session(const QStringList& arguments) {
        auto result = gather(arguments);
        EXPECT_TRUE(std::holds_alternative<SessionValues>(result));
        return std::holds_alternative<SessionValues>(result) ? std::get<SessionValues>(result) : SessionValues{};
    }

    // Removes the folder and everything in it when the fixture is destroyed, the key file and the
    // certificate test's store included.
    QTemporaryDir dir;
    QString keyPath;
};

TEST_F(StartupOptionsTest, CommandLineFillsTheSession) {
    const SessionValues values =
        session({"-h", "kvm.example", "-p", "2222", "-u", "admin", "-i", keyPath, "-encodings", "raw"});
    EXPECT_EQ(values.host, QStringLiteral("kvm.example"));
    EXPECT_EQ(values.port, 2222);
    EXPECT_EQ(values.user, QStringLiteral("admin"));
    EXPECT_EQ(values.keyPath, keyPath);
    // The encoding differs from the 9 that a line without -encodings gives, so this proves the
    // option was read.
    EXPECT_EQ(values.encoding, 0);
    EXPECT_FALSE(values.noSsh);
    EXPECT_FALSE(values.relayed);
    EXPECT_EQ(values.authMode, 0);
}

TEST_F(StartupOptionsTest, DefaultsEncodingsAndRelay) {
    struct EncodingCase {
        const char* value;
        qint32 encoding;
    };
    // Names are matched by exact case and anything unrecognised falls back to the default: "AV1"
    // gives 50, while "av1" and "zrle" give 9, the same as "ultra".
    for (const EncodingCase& c : {EncodingCase{"ultra", 9}, {"raw", 0}, {"AV1", 50}, {"av1", 9}, {"zrle", 9}})
        EXPECT_EQ(session({"-h", "h", "-u", "u", "-i", keyPath, "-encodings", c.value}).encoding, c.encoding)
            << c.value;
    // A relay port alone does not turn the relay on; only -r does. The 8443 must not end up as the
    // session's own port either, which stays at 22.
    const SessionValues plain = session({"-h", "h", "-u", "u", "-i", keyPath, "-unknown", "-rp", "8443"});
    EXPECT_EQ(plain.port, 22);
    EXPECT_EQ(plain.encoding, 9);
    EXPECT_FALSE(plain.relayed);
    const SessionValues relayed = session({"-h", "h", "-u", "u", "-i", keyPath, "-r", "relay.example", "-rc", "c.pem"});
    EXPECT_TRUE(relayed.relayed);
    EXPECT_EQ(relayed.relay.server, QStringLiteral("relay.example"));
    // No -rp was given, so this is the relay's default port. It is held as text, unlike the
    // session's numeric port.
    EXPECT_EQ(relayed.relay.port, QStringLiteral("443"));
    EXPECT_EQ(relayed.relay.certificateFile, QStringLiteral("c.pem"));
    EXPECT_TRUE(relayed.relay.keyFile.isEmpty());
}

TEST_F(StartupOptionsTest, WithoutKeyTheWindowOpensInNoSshModeWithoutUser) {
    // Leaving out both -i and -u is accepted and fills in the user, whereas -i without -u is
    // refused in the table below.
    const SessionValues values = session({"-h", "kvm.example"});
    EXPECT_TRUE(values.noSsh);
    EXPECT_EQ(values.user, QStringLiteral("kvm"));
}

// Each refused start ends with its own code and says why on standard error
// (the log alone is not where a console or a user looks).
TEST_F(StartupOptionsTest, BadArgumentsEndTheStartWithTheirCodesAndReasons) {
    struct ExitCase {
        QStringList arguments;
        int code;
        // The whole of standard error, compared for equality, so an extra or a missing line fails
        // the row.
        std::string said;
    };
    // Nothing ever creates this file; only its absence matters.
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const std::string certificate = "Lumikon: certificate authentication of the viewer (-kcert, -kcert_template) is "
                                    "not available in this build; start it with a key file (-i KEY_FILE)\n";
    // Taken from the program itself, so rewording the usage text does not break the rows. Refusals
    // for a bad port value or a missing key file come without it.
    const std::string usage = viewerUsageText().toStdString() + "\n";
    // Where an option is repeated the last one counts, so a closing bare -h loses the host given
    // earlier. Messages name the option in its single-dash form even when "--u" was typed, but
    // quote the word found in place of a value exactly as written, such as "--rp" or "-p=22".
    const ExitCase cases[] = {
        {{}, kBadArgumentsExitCode, "Lumikon: no host given (-h HOST)\n" + usage},
        {{"-u", "u", "-i", keyPath}, kBadArgumentsExitCode, "Lumikon: no host given (-h HOST)\n" + usage},
        {{"-u", "u", "-i", keyPath, "-h"}, kBadArgumentsExitCode, "Lumikon: no host given (-h HOST)\n" + usage},
        {{"-h", "", "-u", "u", "-i", keyPath}, kBadArgumentsExitCode, "Lumikon: no host given (-h HOST)\n" + usage},
        {{"-h", "h", "-u", "u", "-i", keyPath, "-h"}, kBadArgumentsExitCode,
         "Lumikon: no host given (-h HOST)\n" + usage},
        {{"-h", "h", "-p", "70000", "-u", "u", "-i", keyPath}, kBadArgumentsExitCode,
         "Lumikon: invalid port 70000 (-p takes a number from 1 to 65535)\n"},
        {{"-h", "h", "-p", "abc", "-u", "u", "-i", keyPath}, kBadArgumentsExitCode,
         "Lumikon: invalid port abc (-p takes a number from 1 to 65535)\n"},
        {{"-h", "h", "-i", keyPath}, kBadArgumentsExitCode,
         "Lumikon: no user given: -u USER goes with -i KEY_FILE\n" + usage},
        // The key is checked before the user.
        {{"-h", "h", "-i", missing}, kKeyFileMissingExitCode,
         "Lumikon: the key file " + missing.toStdString() + " (-i) does not exist\n"},
        // The port is checked first.
        {{"-h", "h", "-p", "abc", "-i", missing}, kBadArgumentsExitCode,
         "Lumikon: invalid port abc (-p takes a number from 1 to 65535)\n"},
        // A value option as the last word has no value; nothing is assumed for it.
        {{"-h", "h", "-i", keyPath, "-u"}, kBadArgumentsExitCode,
         "Lumikon: no value given for -u (it is the last word)\n" + usage},
        {{"-h", "h", "-u", "u", "-i", keyPath, "--u"}, kBadArgumentsExitCode,
         "Lumikon: no value given for -u (it is the last word)\n" + usage},
        {{"-h", "h", "-u", "u", "-i"}, kBadArgumentsExitCode,
         "Lumikon: no value given for -i (it is the last word)\n" + usage},
        {{"-h", "h", "-u", "u", "-i", keyPath, "-p"}, kBadArgumentsExitCode,
         "Lumikon: no value given for -p (it is the last word)\n" + usage},
        {{"-h", "h", "-u", "u", "-i", keyPath, "-r", "relay", "--rca"}, kBadArgumentsExitCode,
         "Lumikon: no value given for -rca (it is the last word)\n" + usage},
        {{"-h", "h", "-u", "u", "-i", keyPath, "-kcert_template"}, kBadArgumentsExitCode,
         "Lumikon: no value given for -kcert_template (it is the last word)\n" + usage},
        // An empty port, key, user or relay names nothing.
        {{"-h", "h", "-u", "", "-i", keyPath}, kBadArgumentsExitCode,
         "Lumikon: no value given for -u (it is empty)\n" + usage},
        {{"-h", "h", "-u", "u", "-i="}, kBadArgumentsExitCode,
         "Lumikon: no value given for -i (it is empty)\n" + usage},
        {{"-h", "h", "-p", "", "-u", "u", "-i", keyPath}, kBadArgumentsExitCode,
         "Lumikon: no value given for -p (it is empty)\n" + usage},
        {{"-h", "h", "-u", "u", "-i", keyPath, "-r", ""}, kBadArgumentsExitCode,
         "Lumikon: no value given for -r (it is empty)\n" + usage},
        // An option where a value belongs: the value is missing, the option is not it.
        {{"-h", "-p", "22", "-u", "u", "-i", keyPath}, kBadArgumentsExitCode,
         "Lumikon: no host given (-h HOST)\n" + usage},
        {{"-u", "u", "-i", keyPath, "-h", "--kcert"}, kBadArgumentsExitCode,
         "Lumikon: no host given (-h HOST)\n" + usage},
        {{"-h", "h", "-i", "-u", "u"}, kBadArgumentsExitCode,
         "Lumikon: no value given for -i (-u after it is an option)\n" + usage},
        {{"-h", "h", "-u", "u", "-i", keyPath, "-kcert_template", "-p=22"}, kBadArgumentsExitCode,
         "Lumikon: no value given for -kcert_template (-p=22 after it is an option)\n" + usage},
        {{"-h", "h", "-u", "u", "-i", keyPath, "-certauthconfig", "-kcert"}, kBadArgumentsExitCode,
         "Lumikon: no value given for -certauthconfig (-kcert after it is an option)\n" + usage},
        {{"-h", "h", "-u", "u", "-i", keyPath, "-r", "--rp", "443"}, kBadArgumentsExitCode,
         "Lumikon: no value given for -r (--rp after it is an option)\n" + usage},
        // Certificate mode, with or without a certificate in the store: no backend signs with it.
        {{"-h", "h", "-kcert"}, kCertificateAuthUnavailableExitCode, certificate},
        {{"-h", "h", "-kcert_template", "DASH", "-certauthconfig", missing}, kCertificateAuthUnavailableExitCode,
         certificate},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ::testing::internal::CaptureStderr();
        // GoogleTest allows one capture of standard error at a time, so it is ended before the
        // first check that could leave the loop.
        const auto result = gather(c.arguments);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Must stop the test here: std::get<int> throws if the line was accepted and the result
        // holds a session.
        ASSERT_TRUE(std::holds_alternative<int>(result));
        EXPECT_EQ(std::get<int>(result), c.code);
        EXPECT_EQ(said, c.said);
    }
    // What a lenient number reader would take, and no port names.
    for (const char* port : {"0", "+22", "22 ", " 22", "-22", "2 2", "0x16", "22.0", "65536", "99999999999",
                             "\xd9\xa2\xd9\xa2"}) {
        SCOPED_TRACE(port);
        // Both ports follow the same rules. The relay is named in each line so that its port
        // matters, and all other words are valid, leaving the port as the only reason to refuse.
        for (const char* option : {"p", "rp"}) {
            ::testing::internal::CaptureStderr();
            const auto result = gather({"-h", "h", "-u", "u", "-i", keyPath, "-r", "relay", QLatin1Char('-') +
                                        QLatin1String(option), QString::fromUtf8(port)});
            const std::string said = ::testing::internal::GetCapturedStderr();
            ASSERT_TRUE(std::holds_alternative<int>(result)) << option;
            EXPECT_EQ(std::get<int>(result), kBadArgumentsExitCode) << option;
            // The word is quoted back unchanged, spaces and non-ASCII bytes included, so it must
            // survive the trip through QString and back to UTF-8.
            EXPECT_EQ(said, "Lumikon: invalid port " + std::string(port) + " (-" + option +
                                " takes a number from 1 to 65535)\n");
        }
    }
    // The highest port is accepted where 65536 above was not, and a leading zero is allowed but
    // dropped: "0443" is kept as "443".
    const SessionValues edges = session({"-h", "h", "-p", "65535", "-u", "u", "-i", keyPath, "-r", "relay", "-rp",
                                         "0443"});
    EXPECT_EQ(edges.port, 65535);
    EXPECT_EQ(edges.relay.port, QStringLiteral("443"));
    EXPECT_EQ(session({"-h", "h", "-p", "1", "-u", "u", "-i", keyPath}).port, 1);
    // Empty relay files are "none", as vantrel passes them without a relay certificate.
    EXPECT_TRUE(session({"-h", "h", "-u", "u", "-i", keyPath, "-r", "relay", "-rc", "", "-rk", "", "-rca", ""})
                    .relay.certificateFile.isEmpty());
    // A configuration path without -kcert leaves public-key mode.
    EXPECT_EQ(session({"-h", "h", "-u", "u", "-i", keyPath, "-certauthconfig", missing}).authMode, 0);
}

// Certificate mode finds the store's certificate, but nothing in this build
// signs with its key: the log must say so, not name a signing path, and the
// start ends with the code that says so instead of a window that cannot
// authenticate.
TEST_F(StartupOptionsTest, CertificateModeLogsNoSigningPathItLacksAndEnds) {
    if (!platformtest::haveProgram("openssl")) GTEST_SKIP() << "openssl is not installed";
    namespace fs = std::filesystem;
    const fs::path root = dir.filePath(QStringLiteral("install")).toStdString();
    // The search for the MY store looks in this folder below the installation root, so the
    // certificate has to be written here.
    const fs::path store = root / "certs" / "store" / "My";
    fs::create_directories(store);
    fs::create_directories(root / "ca");
    const auto ca = platformtest::makeCa(root / "ca", "viewer-ca");
    // The extension carries the template name that the search compares with the one asked for.
    platformtest::makeCertificate(store, "kvm", ca, {.extensions = "1.3.6.1.4.1.311.20.2 = ASN1:BMPSTRING:KVM Admin"});
    // Process-wide, like the logger opened below, so it would leak into later tests if it were not
    // reset.
    platform::certstore::setInstallationRootForTesting(root);
    const fs::path log = root / "viewer.log";
    ASSERT_EQ(CLogger::instance().open(log, 10 << 20), 0);

    // There is no -kcert here: naming a template is enough to choose certificate mode.
    const auto result = gather({"-h", "h", "-kcert_template", "KVM Admin", "-u", "kvm"});

    // Closed before the file is read back, and both shared states are reset before the next
    // ASSERT, which could leave the test early.
    CLogger::instance().close();
    platform::certstore::setInstallationRootForTesting({});
    ASSERT_TRUE(std::holds_alternative<int>(result));
    EXPECT_EQ(std::get<int>(result), kCertificateAuthUnavailableExitCode);
    const std::string text = platformtest::readText(log);
    EXPECT_NE(text.find("INFO:  Certificate with template \"KVM Admin\" found in the MY store; certificate "
                        "authentication is not available in this build"),
              std::string::npos)
        << text;
    // The log may not name a signing route, since the start ends without signing anything.
    for (const char* absent : {"NCryptSignHash", "wolfSSH"}) EXPECT_EQ(text.find(absent), std::string::npos) << text;
}

// Every form the parser takes the -JSON value in is copied out as the parser
// reads it and overwritten; the other words, and a -JSON with no value after
// it, stay as they are.
TEST(TakeLaunchArgumentTest, CopiesTheValueOutAndOverwritesItInEveryFormOnly) {
    struct TakeCase {
        const char* name;
        std::vector<std::string> words;
        // The same words after the call. Each x replaces one character, so lengths stay the same:
        // "tok" becomes "xxx", and "-JSON" taken as a value becomes "xxxxx".
        std::vector<std::string> shown;
        QString value;
    };
    // With two values, "one" and "two", only the last is returned but both are overwritten. A word
    // after -JSON is its value even if it looks like an option.
    const TakeCase rows[] = {
        {.name = "separate", .words = {"Lumikon", "-JSON", "tok"}, .shown = {"Lumikon", "-JSON", "xxx"},
         .value = "tok"},
        {.name = "double dash", .words = {"Lumikon", "--JSON", "tok"}, .shown = {"Lumikon", "--JSON", "xxx"},
         .value = "tok"},
        {.name = "attached", .words = {"Lumikon", "-JSON=tok", "-h"}, .shown = {"Lumikon", "-JSON=xxx", "-h"},
         .value = "tok"},
        {.name = "attached double", .words = {"Lumikon", "--JSON=tok"}, .shown = {"Lumikon", "--JSON=xxx"},
         .value = "tok"},
        {.name = "the last one counts", .words = {"Lumikon", "-JSON", "one", "-JSON=two"},
         .shown = {"Lumikon", "-JSON", "xxx", "-JSON=xxx"}, .value = "two"},
        {.name = "last word", .words = {"Lumikon", "-h", "-JSON"}, .shown = {"Lumikon", "-h", "-JSON"},
         .value = {}},
        {.name = "other options", .words = {"Lumikon", "-h", "host", "-u", "kvm"},
         .shown = {"Lumikon", "-h", "host", "-u", "kvm"}, .value = {}},
        {.name = "value is a switch", .words = {"Lumikon", "-JSON", "-JSON", "-h"},
         .shown = {"Lumikon", "-JSON", "xxxxx", "-h"}, .value = "-JSON"},
    };
    for (const TakeCase& row : rows) {
        SCOPED_TRACE(row.name);
        // A copy, because the call writes into the words and the table is const.
        std::vector<std::string> words = row.words;
        std::vector<char*> argv;
        // The pointers lead into the strings' own buffers, so overwriting through argv shows up in
        // words. The strings must not be resized or moved until the comparison is done.
        for (std::string& word : words) argv.push_back(word.data());
        EXPECT_EQ(takeLaunchArgument(static_cast<int>(argv.size()), argv.data()), row.value);
        EXPECT_EQ(words, row.shown);
    }
}

}  // namespace
}  // namespace lumikon
