// Client certificates from the user's certificate store: lookups by serial,
// OID and template, expiry, the cache, key export and mutual TLS with the
// exported certificate; and the console-user scope of store access.
#include "platform/certstore/CertificateFacts.h"
#include "platform/certstore/Enrollment.h"
#include "platform/certstore/StoreKey.h"
#include "wsman/certs/CertAuthConfig.h"
#include "wsman/certs/ClientCertificate.h"
#include "wsman/certs/Impersonation.h"
#include "wsman/soap/WsManClient.h"

#include "LoopbackPeers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <map>
#include <thread>
#include <string>

namespace {
using namespace platformtest;
namespace certstore = platform::certstore;

constexpr const char* kAdminOid = "1.3.6.1.4.1.311.21.8.100.200.1";

// The 1.3.6.1.4.1.311.21.7 extension naming template `oid`.
std::string templateExtension(const std::string& oid) {
    return "1.3.6.1.4.1.311.21.7 = ASN1:SEQUENCE:template\n[template]\nid = OID:" + oid +
           "\nmajor = INTEGER:100\nminor = INTEGER:4";
}
std::string templateNameExtension(const std::string& name) {
    return "1.3.6.1.4.1.311.20.2 = ASN1:BMPSTRING:" + name;
}

class StoreCertificates : public testing::Test {
protected:
    void SetUp() override {
        if (!haveProgram("openssl")) GTEST_SKIP() << "openssl is not installed";
        root_ = makeTempFolder("cert-store");
        certstore::setInstallationRootForTesting(root_);
        store_ = root_ / "certs" / "store" / "My";
        std::filesystem::create_directories(store_);
        std::filesystem::create_directories(root_ / "ca");
        ca_ = makeCa(root_ / "ca", "dash-ca");
        writeText(root_ / "certs" / "store" / "templates.txt", std::string(kAdminOid) + " DASH Admin\n");
    }
    void TearDown() override { certstore::setInstallationRootForTesting({}); }

    CertificateFiles add(const std::string& name, CertificateOptions options = {}) {
        options.extensions = "extendedKeyUsage = clientAuth\n" + options.extensions;
        return makeCertificate(store_, name, ca_, options);
    }
    void configure(const std::string& names) {
        std::filesystem::create_directories(root_ / "config");
        writeText(root_ / "config" / "CertAuthConfig.json", "{\"ADCSConsoleTemplateNames\": {" + names + "}}");
    }
    // The common name of the certificate chosen for `client`, or the error text.
    static std::string choose(pelk::WsManClient& client) {
        pelk::CertificateSelection selection;
        if (!pelk::openClientCertificate(selection, client)) return "error " + std::to_string(client.lastError) +
                                                                      ": " + client.errorText;
        char name[256] = {};
        X509_NAME_get_text_by_NID(X509_get_subject_name(selection.certificate->x509()), NID_commonName, name,
                                  sizeof name);
        return name;
    }

    std::filesystem::path root_;
    std::filesystem::path store_;
    CertificateFiles ca_;
};

TEST_F(StoreCertificates, ReadsSerialsTemplatesAndExpiry) {
    add("padded", {.serialHex = "0080AB"});
    add("registered", {.extensions = templateExtension(kAdminOid)});
    add("named", {.extensions = templateNameExtension("DASH Standard")});
    add("unregistered", {.extensions = templateExtension("1.3.6.1.4.1.311.21.8.9.9.9")});
    add("old", {.notBefore = opensslDate(-20), .notAfter = opensslDate(-1)});
    add("empty-name", {.extensions = templateNameExtension("")});
    auto store = certstore::CertificateStore::open("my", certstore::CertificateStore::Access::ReadOnly);
    ASSERT_TRUE(store) << "store names are matched ignoring case";
    auto all = store->certificates();
    ASSERT_EQ(all.size(), 6u);
    std::map<std::string, const certstore::StoreCertificate*> byName;
    for (const auto& certificate : all) byName[certificate.file().stem()] = &certificate;

    EXPECT_EQ(certstore::serialText(byName["padded"]->x509()), "0080AB") << "the sign byte is written";
    EXPECT_EQ(certstore::templateName(byName["registered"]->x509()), "DASH Admin");
    EXPECT_EQ(certstore::templateName(byName["named"]->x509()), "DASH Standard");
    EXPECT_EQ(certstore::templateName(byName["unregistered"]->x509()), std::nullopt);
    // An empty name is no name (and its conversion must not be left behind: the leak check sees it).
    EXPECT_EQ(certstore::templateName(byName["empty-name"]->x509()), std::nullopt);
    EXPECT_TRUE(certstore::expiredAt(byName["old"]->x509(), std::time(nullptr)));
    EXPECT_FALSE(certstore::expiredAt(byName["named"]->x509(), std::time(nullptr)));
    EXPECT_FALSE(certstore::signWithKey(*byName["named"], "SHA256", {1, 2, 3}).empty());
}

TEST_F(StoreCertificates, ChoosesBySerialOrOidWithoutFallingBackToTemplates) {
    add("by-serial", {.serialHex = "00C0FFEE"});
    CertificateFiles keyless = add("keyless", {.serialHex = "0BAD"});
    std::filesystem::remove(keyless.key);
    add("by-oid", {.extensions = "1.3.6.1.4.1.99999.7 = ASN1:NULL"});
    add("template", {.extensions = templateNameExtension("DASH Standard")});
    configure("\"Standard\": \"DASH Standard\"");

    struct Case {
        const char* name;
        std::string serial;
        std::vector<std::string> oids;
        std::string chosen;
    } cases[] = {
        {"serial in lower case", "00c0ffee", {}, "by-serial"},
        {"serial without its sign byte", "C0FFEE", {}, "error 27: Certificate not found in Windows Store"},
        {"serial without a key", "0BAD", {}, "error 27: Certificate has no private key"},
        {"second OID matches", "", {"1.2.3.4.5", "1.3.6.1.4.1.99999.7"}, "by-oid"},
        {"no OID matches", "", {"1.2.3.4.5"}, "error 27: Certificate not found in Windows Store"},
        {"templates", "", {}, "template"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        pelk::WsManClient client;
        client.certSerial = row.serial;
        client.certOids = row.oids;
        EXPECT_EQ(choose(client), row.chosen);
    }
}

TEST_F(StoreCertificates, SaysSoWhenTheStoreCannotBeOpened) {
    std::filesystem::remove_all(store_);
    pelk::WsManClient client;
    client.certOids = {"1.2.3"};
    testing::internal::CaptureStdout();
    EXPECT_EQ(choose(client), "error 27: Certificate not found in Windows Store");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open store.\n");
}

TEST_F(StoreCertificates, TemplatesCacheExpiryAndEnrolment) {
    add("admin-expired", {.extensions = templateExtension(kAdminOid), .notBefore = opensslDate(-30),
                          .notAfter = opensslDate(-1)});
    add("standard-future", {.extensions = templateNameExtension("DASH Standard"), .notBefore = opensslDate(1),
                            .notAfter = opensslDate(30)});
    configure("\"Admin\": \"DASH Admin\", \"Standard\": \"DASH Standard\", \"Readonly\": \"DASH Readonly\"");
    pelk::writeCertCache("Retired Template");

    pelk::WsManClient client;
    pelk::CertificateSelection selection{.verbose = true, .certificate = std::nullopt};
    testing::internal::CaptureStderr();
    ASSERT_TRUE(pelk::selectClientCertificate(selection, client));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(selection.certificate->file().stem(), "standard-future") << "not yet valid is chosen as it is";
    EXPECT_FALSE(std::filesystem::exists(store_ / "admin-expired.pem")) << "the expired one is deleted";
    EXPECT_EQ(pelk::readCertCache(), "DASH Standard");
    EXPECT_EQ(log,
              "cert_cache.txt entry 'Retired Template' is not in CertAuthConfig.json. Clearing cache.\n"
              "Certificate for template 'DASH Admin' is expired. Cleaning up expired certs...\n"
              "Deleting expired certificate for template 'DASH Admin'\n"
              "Attempting re-enrollment for template 'DASH Admin'...\n"
              "enroll_certificate: Certificate enrollment is not available on Linux HR=0x80004001\n"
              "Re-enrollment failed for template: DASH Admin\n");

    std::filesystem::remove(store_ / "standard-future.pem");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pelk::selectClientCertificate(selection = {}, client));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(client.errorText,
              "No DASH certificate found in Windows Certificate Store. Enrollment also failed. Ensure "
              "CertAuthConfig.json is configured and the ADCS CA is reachable.");
    EXPECT_FALSE(std::filesystem::exists(pelk::certCachePath())) << "the cached template no longer works";
    auto enrolment = certstore::enrollFromTemplate("DASH Admin");
    EXPECT_EQ(enrolment.messageCode, 6306);
    EXPECT_EQ(enrolment.resultCode, 0x80004001u);
}

TEST_F(StoreCertificates, ReportsEveryConfigurationFault) {
    std::string path = (root_ / "config" / "CertAuthConfig.json").string();
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        std::string error;
        std::vector<std::string> templates;
    } cases[] = {
        {"missing", nullptr, "Certificate auth config not found: " + path, {}},
        {"no member", "{\"Other\": {}}",
         "Certificate auth config is malformed (missing ADCSConsoleTemplateNames): " + path, {}},
        {"all empty", "{\"ADCSConsoleTemplateNames\": {\"Admin\": \"\", \"Standard\": 5}}",
         "No valid templates in certificate auth config: " + path, {}},
        {"only Readonly", "{\"ADCSConsoleTemplateNames\": {\"Readonly\": \"RO\", \"X\": \"Y\"}}", "", {"RO"}},
        {"not JSON", "{\"ADCSConsoleTemplateNames\": ", "Certificate auth config is malformed: " + path + " (", {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(root_ / "config");
        if (row.text != nullptr) configure(""), writeText(path, row.text);
        std::vector<std::string> templates{"stale"};
        std::string error;
        pelk::loadCertAuthConfig(templates, error);
        EXPECT_EQ(error.substr(0, row.error.size()), row.error);
        EXPECT_EQ(error.empty(), row.error.empty());
        EXPECT_EQ(templates, row.templates);
    }
}

TEST_F(StoreCertificates, ExportsForMutualTlsWithOpensslServer) {
    add("console", {.serialHex = "01F00D"});
    CertificateFiles sealed = add("sealed", {.serialHex = "02F00D"});
    writeText(store_ / "sealed.noexport", "");
    pelk::WsManClient client;
    client.certSerial = "02f00d";
    EXPECT_FALSE(pelk::exportClientStoreCertificate(client, false)) << "a key that may not leave the store";
    EXPECT_EQ(client.errorText, "Export failed: the private key is not exportable");

    client.certSerial = "01F00D";
    auto exported = pelk::exportClientStoreCertificate(client, false);
    ASSERT_TRUE(exported) << client.errorText;
    EXPECT_NE(exported->privateKey.reveal().find("-----BEGIN PRIVATE KEY-----"), std::string::npos);

    if (!haveProgram("openssl")) return;
    std::filesystem::path folder = root_ / "tls";
    std::filesystem::create_directories(folder);
    CertificateFiles server = makeCertificate(folder, "server", ca_, {.extensions = "subjectAltName = IP:127.0.0.1"});
    writeText(folder / "client.pem", exported->certificate);
    writeText(folder / "client.key", exported->privateKey.revealText());
    std::uint16_t port = freeLoopbackPort();
    PeerProcess tlsServer({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                           server.certificate.string(), "-key", server.key.string(), "-CAfile",
                           ca_.certificate.string(), "-Verify", "1", "-verify_return_error", "-www"},
                          folder / "s_server.log");
    ASSERT_TRUE(waitForPort(port, 5000));
    std::string clientCommand = "printf 'GET / HTTP/1.0\\r\\n\\r\\n' | openssl s_client -connect 127.0.0.1:" + std::to_string(port) +
                                " -cert " + (folder / "client.pem").string() + " -key " +
                                (folder / "client.key").string() + " -CAfile " + ca_.certificate.string() +
                                " -verify_return_error > " + (folder / "s_client.log").string() + " 2>&1";
    EXPECT_EQ(runShell(clientCommand), 0) << readText(folder / "s_client.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NE(readText(folder / "s_server.log").find("CN = console"), std::string::npos)
        << readText(folder / "s_server.log");
}

TEST(ConsoleUser, StoreAccessGoesOnWithoutImpersonating) {
    testing::internal::CaptureStderr();
    pelk::ImpersonationGuard guard = pelk::impersonateActiveUser(true);
    EXPECT_TRUE(guard.ok);
    EXPECT_FALSE(guard.impersonating);
    EXPECT_FALSE(pelk::runningAsLocalSystem());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no [IMP] line for the process's own user";
}

}  // namespace
