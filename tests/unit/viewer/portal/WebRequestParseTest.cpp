/*
 * Checks how a launch argument, a vokt URL with base64 JSON in it, becomes the fields and viewer
 * type of a WebRequest, and how a certificate name becomes a path. The parsing tests hand an
 * argument to parseJsonArguments on a fresh WebRequest and then read its public fields. Tests that
 * also look at the log open a CapturedLog before parsing, because the records go through the one
 * shared CLogger.
 */
#include <gtest/gtest.h>

#include "tests/unit/viewer/portal/PortalTestSupport.h"
#include "viewer/app/WebRequest.h"

namespace lumikon {
namespace {

// One launch object and what parsing must leave behind. The type is expected twice, as the return
// value and in viewerType. The strings are borrowed pointers, so a text built at run time must
// outlive the table.
struct WebRequestParseCase {
    const char* what;
    const char* json;
    qint32 type;
    const char* port;
    qint32 veskPort;
    bool veskValid;
    bool webValid;
    // True when launchJson must hold the whole decoded text; in the table only the row with a
    // web.url expects that.
    bool launchJsonKept;
};

// Members without their braces, spliced into the vesk object ahead of veskPort. The three veskPort
// rows share them, so the port alone decides veskValid: 2080 gives true, "abc" gives port 0 and
// false.
const char* const kVeskFiles =
    R"("veskServer":"relay","veskKeyFileName":"k","veskCertFileName":"c","veskCAFileName":"a")";

TEST(WebRequestParseTest, FieldsAndViewerTypeComeFromTheLaunchObject) {
    test::ensurePortalApplication();
    const std::string vesk = kVeskFiles;
    const std::string stringPort = R"({"viewerName":"Lumikon","vesk":{)" + vesk + R"(,"veskPort":"2080"}})";
    const std::string numberPort = R"({"viewerName":"Lumikon","vesk":{)" + vesk + R"(,"veskPort":2080}})";
    const std::string wordPort = R"({"viewerName":"Lumikon","vesk":{)" + vesk + R"(,"veskPort":"abc"}})";
    // The two ports differ in what they accept: port is read only from a JSON string, so the
    // number 5900 leaves it empty, while veskPort takes 2080 in either form.
    const WebRequestParseCase cases[] = {
        {"putty wins over viewerName",
         R"({"viewerName":"TVNViewer","putty":{"host":"h","port":"22","protocol":"SSH"}})", Putty, "", 0, false,
         false, false},
        {"empty protocol falls to viewerName",
         R"({"viewerName":"TVNViewer","putty":{"host":"h","port":"22","protocol":""}})", TvnViewer, "", 0, false,
         false, false},
        {"letter case is not ignored", R"({"viewerName":"tvnviewer"})", Unknown, "", 0, false, false, false},
        {"no viewerName", R"({})", Unknown, "", 0, false, false, false},
        {"legacy viewer", R"({"viewerName":"NorvexKVMConnect"})", LegacyViewer, "", 0, false, false, false},
        {"brindo", R"({"viewerName":"Brindo"})", Brindo, "", 0, false, false, false},
        {"port as number is not read", R"({"viewerName":"Lumikon","port":5900})", BuiltIn, "", 0, false, false,
         false},
        {"port as string", R"({"viewerName":"Lumikon","port":"5900"})", BuiltIn, "5900", 0, false, false, false},
        {"veskPort string", stringPort.c_str(), BuiltIn, "", 2080, true, false, false},
        {"veskPort number", numberPort.c_str(), BuiltIn, "", 2080, true, false, false},
        {"veskPort not a number", wordPort.c_str(), BuiltIn, "", 0, false, false, false},
        {"web without url", R"({"viewerName":"Brindo","web":{"server":"https://p","jwtToken":"t"}})", Brindo, "",
         0, false, true, false},
        {"web with url, no token", R"({"viewerName":"Brindo","web":{"server":"https://p","url":"https://p/x"}})",
         Brindo, "", 0, false, false, true},
    };
    for (const WebRequestParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        WebRequest request;
        EXPECT_EQ(request.parseJsonArguments(test::launchArgument(c.json)), c.type);
        EXPECT_EQ(request.viewerType, c.type);
        EXPECT_EQ(request.port, QString::fromLatin1(c.port));
        EXPECT_EQ(request.veskPort, c.veskPort);
        EXPECT_EQ(request.veskValid, c.veskValid);
        EXPECT_EQ(request.webValid, c.webValid);
        // A null and an empty QString compare equal, so this does not tell an untouched launchJson
        // from one set to an empty text.
        EXPECT_EQ(request.launchJson, c.launchJsonKept ? QString::fromUtf8(c.json) : QString());
    }
}

// The putty section decides the type, yet the web section and the top-level fields are still read
// from the same object.
TEST(WebRequestParseTest, PuttyValuesAreKeptAndSecretsNeverReachTheLog) {
    test::ensurePortalApplication();
    test::CapturedLog log;
    WebRequest request;
    const QByteArray json = R"({"remoteHost":"10.0.0.5","password":"tvn-secret","encoding":"raw",
        "putty":{"host":"h","port":"22","protocol":"SSH","userName":"u","password":"putty-secret"},
        "web":{"server":"https://portal","jwtToken":"token-secret","url":"https://portal/exit"}})";
    EXPECT_EQ(request.parseJsonArguments(test::launchArgument(json)), Putty);
    EXPECT_EQ(request.puttyHost, QStringLiteral("h"));
    EXPECT_EQ(request.puttyUserName, QStringLiteral("u"));
    EXPECT_EQ(request.puttyPassword, QStringLiteral("putty-secret"));
    EXPECT_EQ(request.remoteHost, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(request.encoding, QStringLiteral("raw"));
    EXPECT_EQ(request.jwtToken, QStringLiteral("token-secret"));
    // The logger is still open here, so this relies on records reaching the file without a close.
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Putty details - Host: h, Port: 22, Protocol: SSH")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Stored web.url for POST request: https://portal/exit")));
    // The key base64JSON stands for the raw argument: logged whole, it would carry the passwords
    // in encoded form, which a search for the plain texts would miss.
    for (const char* secret : {"tvn-secret", "putty-secret", "token-secret", "base64JSON"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
}

// An argument without an object leaves the type at BuiltIn, unlike the empty object {}, which is
// parsed and gives Unknown.
TEST(WebRequestParseTest, ArgumentsThatCarryNoObjectChangeNothing) {
    test::ensurePortalApplication();
    const QString arguments[] = {
        QStringLiteral("not a url at all"),
        QStringLiteral("vokt://launch?other=1"),
        QStringLiteral("vokt://launch?base64JSON=%%%***"),
        test::launchArgument("[1,2,3]"),
        test::launchArgument("{\"remoteHost\":"),
    };
    for (const QString& argument : arguments) {
        SCOPED_TRACE(argument.toStdString());
        // A new log per argument, so an earlier row's error record cannot satisfy a later row.
        test::CapturedLog log;
        WebRequest request;
        EXPECT_EQ(request.parseJsonArguments(argument), BuiltIn);
        EXPECT_TRUE(request.remoteHost.isEmpty());
        EXPECT_TRUE(log.text().contains(QStringLiteral("ERROR: JSON document is not an object")));
    }
}

// The last folder of the program directory is replaced by certs, with or without a trailing slash.
// An empty path is how a name is refused.
TEST(WebRequestParseTest, CertFilesLieInTheSiblingCertsFolderAndOnlyBareNamesAreTaken) {
    test::ensurePortalApplication();
    EXPECT_EQ(WebRequest::certFilePath(QStringLiteral("/opt/norvex/bin"), QStringLiteral("KVMSSHKey")),
              QStringLiteral("/opt/norvex/certs/KVMSSHKey"));
    EXPECT_EQ(WebRequest::certFilePath(QStringLiteral("/opt/norvex/bin/"), QStringLiteral("relay.pem")),
              QStringLiteral("/opt/norvex/certs/relay.pem"));
    // Backslashes are refused as well as slashes, whichever of them the platform treats as a
    // separator.
    for (const char* name : {"", ".", "..", "/etc/shadow", "../bin/Lumikon", "sub/key", "..\\key", "a\\b"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(WebRequest::certFilePath(QStringLiteral("/opt/norvex/bin"), QString::fromLatin1(name)).isEmpty());
    }
}

}  // namespace
}  // namespace lumikon
