// The SSH client certificate's search in the user's store: serial texts,
// template names, the three matchers, and what the search chooses (store
// order, validity, the key's presence and type), on certificates made with
// openssl in a store folder of the test's own.
#include "redirection/CertStoreSearch.h"

#include "platform/certstore/CertificateStore.h"

#include "../platform/LoopbackPeers.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using platformtest::CertificateFiles;
using platformtest::CertificateOptions;

// SetUpTestSuite registers this OID in templates.txt as "DASH Admin", so a certificate carrying it
// resolves to that name unless it also has a name extension.
constexpr const char* kSearchAdminOid = "1.3.6.1.4.1.311.21.8.100.200.1";

// Every line the search writes, "I " or "E " before it.
std::ostringstream& certSearchTestLines()
{
    // Information and error lines share this one stream, so their order relative to each other is
    // kept.
    static std::ostringstream lines;
    return lines;
}
std::ostream& certSearchTestInfo() { return certSearchTestLines() << "I "; }
std::ostream& certSearchTestError() { return certSearchTestLines() << "E "; }
const SSHTunnelOptions kCertSearchTestLog{certSearchTestInfo, certSearchTestError};

// Text for an openssl configuration file. It opens a section of its own, [template], so it must
// come last: an extension line appended after it would be read as part of that section.
std::string searchTemplateExtension(const std::string& oid)
{
    return "1.3.6.1.4.1.311.21.7 = ASN1:SEQUENCE:template\n[template]\nid = OID:" + oid +
           "\nmajor = INTEGER:100\nminor = INTEGER:4";
}
std::string searchTemplateNameExtension(const std::string& name)
{
    return "1.3.6.1.4.1.311.20.2 = ASN1:BMPSTRING:" + name;
}

platform::certstore::X509Ptr readPem(const fs::path& file)
{
    // The deleter runs only for a non-null pointer, so a file that cannot be opened leads to a
    // null certificate and no fclose(NULL).
    std::unique_ptr<FILE, int (*)(FILE*)> stream(std::fopen(file.c_str(), "rb"), std::fclose);
    return platform::certstore::X509Ptr(stream ? PEM_read_X509(stream.get(), nullptr, nullptr, nullptr) : nullptr);
}

// Gives an empty text when the bytes hold no certificate, which lets the tests compare a search
// without a result against "".
std::string commonName(const std::vector<std::uint8_t>& der)
{
    // d2i_X509 moves the pointer it is given past what it read, so it gets a copy.
    const unsigned char* bytes = der.data();
    platform::certstore::X509Ptr certificate(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())));
    char name[256] = {};
    if (certificate) {
        X509_NAME_get_text_by_NID(X509_get_subject_name(certificate.get()), NID_commonName, name, sizeof name);
    }
    return name;
}

class CertStoreSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!platformtest::haveProgram("openssl")) {
            return;
        }
        root_ = platformtest::makeTempFolder("certsearch");
        // The CA's own files lie outside certs/store, so no search counts them among a store's
        // certificates.
        fs::create_directories(root_ / "ca");
        fs::create_directories(root_ / "certs" / "store");
        ca_ = platformtest::makeCa(root_ / "ca", "search-ca");
        platformtest::writeText(root_ / "certs" / "store" / "templates.txt",
                                std::string(kSearchAdminOid) + " DASH Admin\n");
    }
    void SetUp() override
    {
        if (!platformtest::haveProgram("openssl")) {
            GTEST_SKIP() << "openssl is not installed";
        }
        platform::certstore::setInstallationRootForTesting(root_);
        // Each test starts with no lines. Inside a test they add up over its cases unless a loop
        // clears them again.
        certSearchTestLines().str("");
    }
    void TearDown() override { platform::certstore::setInstallationRootForTesting({}); }

    // A certificate of the store `store`; stores sort their files by name.
    static CertificateFiles add(const std::string& store, const std::string& name, CertificateOptions options = {})
    {
        fs::create_directories(root_ / "certs" / "store" / store);
        return platformtest::makeCertificate(root_ / "certs" / "store" / store, name, ca_, options);
    }
    static std::string lines() { return certSearchTestLines().str(); }

    static inline fs::path root_;
    static inline CertificateFiles ca_;
};

TEST(CertHexTest, HexTextsBecomeBytesOrFailWithTheirLine)
{
    struct HexCase {
        const char* text;
        std::vector<std::uint8_t> bytes;
        const char* line;
    };
    // An empty input and a failure both give no bytes; only the line tells them apart. "0A:1B" has
    // five characters, an odd number, yet must be reported for its colon, so the characters are
    // judged before the count.
    const HexCase cases[] = {
        {"00ff10", {0x00, 0xFF, 0x10}, ""},
        {"0A1b", {0x0A, 0x1B}, ""},
        {"", {}, ""},
        {"0A:1B", {}, "E HexToBytes: input contains non-hex characters\n"},
        {"0x0a", {}, "E HexToBytes: input contains non-hex characters\n"},
        {"ABC", {}, "E HexToBytes: odd number of hex digits (3); expected an even count\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // This test has no fixture to empty the lines, and the comparison below is with the whole
        // text, so a successful conversion must write nothing.
        certSearchTestLines().str("");
        EXPECT_EQ(HexToBytes(c.text, kCertSearchTestLog), c.bytes);
        EXPECT_EQ(certSearchTestLines().str(), c.line);
    }
}

TEST_F(CertStoreSearchTest, SerialsMatchWithoutTheirLeadingZeros)
{
    add("Serials", "a-small", {.serialHex = "0A1B"});
    add("Serials", "b-zero", {.serialHex = "00"});
    // The leading 00 belongs to the encoding: 0x80 has its top bit set, and without the zero byte
    // the number would be negative.
    add("Serials", "c-padded", {.serialHex = "0080AB"});
    struct SerialCase {
        const char* wanted;
        const char* chosen;  // empty: none
    };
    // "0A" finds nothing although 0A1B starts with it, so whole serials are compared. "00" finds
    // the zero serial while an empty text finds none: dropping leading zeros must not make these
    // two alike.
    const SerialCase cases[] = {
        {"00000A1B", "a-small"}, {"0a1b", "a-small"}, {"00", "b-zero"}, {"80ab", "c-padded"},
        {"0080AB", "c-padded"},  {"0A", ""},          {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        const SerialCriteria criteria(HexToBytes(c.wanted), kCertSearchTestLog);
        const CertStoreMatch match = FindCertAndKeyInStore("Serials", criteria, kCertSearchTestLog);
        EXPECT_EQ(match.found, *c.chosen != '\0');
        EXPECT_EQ(commonName(match.certDer), c.chosen);
    }
    // The lines of all the cases are still there, as this loop does not clear them. Certificates
    // are numbered from 1, and this line shows the serial with its zero byte, while the criteria's
    // line below shows it dropped on both sides: 0080ab becomes 80ab, two bytes.
    EXPECT_NE(lines().find("I Cert #3 serial=0080ab\n"), std::string::npos) << lines();
    EXPECT_NE(lines().find("I SerialCriteria input (normalized big-endian): 80ab, input bytes=2, cert bytes=2\n"),
              std::string::npos);
    EXPECT_NE(lines().find("I SerialCriteria::Match result: true\n"), std::string::npos);
    EXPECT_NE(lines().find("I Enumerated 3 certs in store Serials\n"), std::string::npos);
}

TEST_F(CertStoreSearchTest, TemplateNamesAndTheMatchersThatReadThem)
{
    // Carries both extensions, the name extension first because the other one opens a section. The
    // expected name is "DASH Standard", so the name extension wins over the OID registered as
    // "DASH Admin".
    const auto both = add("Templates", "a-both",
                          {.extensions = searchTemplateNameExtension("DASH Standard") + "\n" +
                                         searchTemplateExtension(kSearchAdminOid)});
    const auto registered = add("Templates", "b-registered", {.extensions = searchTemplateExtension(kSearchAdminOid)});
    // Its OID is not in templates.txt, so the OID's own text stands in for the name, and a search
    // can ask for it in that form.
    const auto unregistered =
        add("Templates", "c-unregistered", {.extensions = searchTemplateExtension("1.3.6.1.4.1.311.21.8.9.9")});
    const auto plain = add("Templates", "d-plain");

    struct TemplateNameCase {
        const CertificateFiles* files;
        const char* name;
    };
    const TemplateNameCase names[] = {
        {&both, "DASH Standard"},
        {&registered, "DASH Admin"},
        {&unregistered, "1.3.6.1.4.1.311.21.8.9.9"},
        {&plain, ""},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.files->certificate.string());
        EXPECT_EQ(getCertificateTemplateName(readPem(c.files->certificate).get()), c.name);
    }
    EXPECT_EQ(getCertificateTemplateName(nullptr), "");

    // The criteria are held by reference, so the objects below must live as long as the table that
    // names them.
    struct TemplateSearchCase {
        const char* name;
        const CertStoreSearchCriteria& criteria;
        const char* chosen;
    };
    // Finds b-registered and passes over a-both, which comes earlier and carries the same OID,
    // because a-both's template name reads "DASH Standard".
    const TemplateCriteria oneName(std::string("dash ADMIN"), kCertSearchTestLog);
    const TemplateCriteria list(std::vector<std::string>{"nothing", "1.3.6.1.4.1.311.21.8.9.9"}, kCertSearchTestLog);
    // "DASH" is only the beginning of the names in the store, so finding nothing shows that a
    // whole name is needed.
    const TemplateCriteria none(std::vector<std::string>{"DASH"}, kCertSearchTestLog);
    // Asks whether the extension is present at all, not which template it names, so the first
    // certificate that has it is enough. The third entry is the one that matches, as the last line
    // check confirms.
    const OidCriteria oid(std::vector<std::string>{"", "1.2.3.4", "1.3.6.1.4.1.311.21.7"}, kCertSearchTestLog);
    const OidCriteria noOid(std::vector<std::string>{"1.2.3.4"}, kCertSearchTestLog);
    const TemplateSearchCase searches[] = {
        {"one name, ASCII case ignored", oneName, "b-registered"},
        {"an OID text as the name", list, "c-unregistered"},
        {"no such template", none, ""},
        {"first certificate with the extension", oid, "a-both"},
        {"no certificate with the extension", noOid, ""},
    };
    for (const auto& c : searches) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commonName(FindCertAndKeyInStore("Templates", c.criteria, kCertSearchTestLog).certDer), c.chosen);
    }
    EXPECT_NE(lines().find("I TemplateCriteria: cert has template=\"DASH Standard\"\n"), std::string::npos);
    EXPECT_NE(lines().find("I TemplateCriteria: matched \"dash ADMIN\"\n"), std::string::npos);
    EXPECT_NE(lines().find("I OidCriteria: matched OID \"1.3.6.1.4.1.311.21.7\"\n"), std::string::npos);
}

TEST_F(CertStoreSearchTest, TheFirstUsableMatchInStoreOrderIsChosen)
{
    const std::string admin = searchTemplateExtension(kSearchAdminOid);
    // Expired and not yet valid certificates stand before the valid one, so the search has to pass
    // over both kinds to reach c-valid. d-valid-too shows that it stops at the first usable one.
    add("Validity", "a-expired",
        {.extensions = admin, .notBefore = platformtest::opensslDate(-20), .notAfter = platformtest::opensslDate(-1)});
    add("Validity", "b-future",
        {.extensions = admin, .notBefore = platformtest::opensslDate(2), .notAfter = platformtest::opensslDate(20)});
    const auto chosen = add("Validity", "c-valid", {.extensions = admin});
    add("Validity", "d-valid-too", {.extensions = admin});
    add("Keyless", "a-keyless", {.extensions = admin});
    add("Keyless", "b-keyed", {.extensions = admin});
    // Removing the key leaves a-keyless a valid match that cannot be used. The search then ends
    // with nothing although b-keyed follows: a certificate outside its validity period is skipped,
    // one without its key is not.
    fs::remove(root_ / "certs" / "store" / "Keyless" / "a-keyless.key");
    add("Ed25519", "a-ed25519", {.extensions = admin, .newKey = "ed25519"});
    add("Rsa", "a-rsa", {.extensions = admin, .newKey = "rsa:2048"});

    struct ChoiceCase {
        const char* store;
        const char* chosen;
        const char* line;
    };
    // The store was created as "Validity" and is asked for in lower case, so store names are found
    // whatever their case. An Ed25519 key is refused for its type, while RSA is accepted.
    const ChoiceCase cases[] = {
        {"validity", "c-valid", "I Cert #1: not within its validity period, skipped\n"},
        {"Keyless", "", "E CryptAcquireCertificatePrivateKey failed, error=2\n"},
        {"Ed25519", "", "E Unsupported key algorithm group\n"},
        {"Rsa", "a-rsa", "I Auto-discovered DASH cert with template: DASH Admin\n"},
        {"Missing", "", "E Failed to open certificate store: Missing, error=2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        certSearchTestLines().str("");
        const CertStoreMatch match = FindDashCertInStore({"DASH Admin"}, c.store, kCertSearchTestLog);
        EXPECT_EQ(commonName(match.certDer), c.chosen);
        EXPECT_EQ(match.found, match.certificate != nullptr);
        EXPECT_NE(lines().find(c.line), std::string::npos) << lines();
        // Whatever the particular reason, a failed search also ends with this general line, which
        // repeats the store name as the caller wrote it.
        if (!match.found) {
            EXPECT_NE(lines().find("E No DASH certificate matching configured templates found in " +
                                   std::string(c.store) + " store\n"),
                      std::string::npos);
        }
    }

    const CertStoreMatch match = FindDashCertInStore({"DASH Admin"}, "Validity", kCertSearchTestLog);
    ASSERT_TRUE(match.found);
    EXPECT_EQ(match.templateName, "DASH Admin");
    EXPECT_EQ(match.certificate->file(), chosen.certificate);
    unsigned char* der = nullptr;
    // With a null der, i2d_X509 allocates the buffer itself, so it must be released with
    // OPENSSL_free. The comparison before that is an EXPECT, which lets the test go on to the
    // release even when it fails.
    const int size = i2d_X509(readPem(chosen.certificate).get(), &der);
    EXPECT_EQ(match.certDer, std::vector<std::uint8_t>(der, der + size));
    OPENSSL_free(der);
}

TEST_F(CertStoreSearchTest, AnEmptyTemplateListOpensNoStore)
{
    EXPECT_FALSE(FindDashCertInStore({}, "MY", kCertSearchTestLog).found);
    // The whole text is compared. No store "MY" was made here, so trying to open it would have
    // added a line about the failure.
    EXPECT_EQ(lines(), "E FindDashCertInStore: no template names provided\n");
}

}  // namespace
}  // namespace vantrel
