// The viewer's store search: by template only, one name or the configured
// list finding the same certificate, its lines in the viewer's log.
#include "viewer/certauth/ViewerCertificates.h"

#include "platform/certstore/CertificateStore.h"
#include "tests/unit/platform/LoopbackPeers.h"
#include "viewer/log/Logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lumikon {
namespace {

namespace fs = std::filesystem;

TEST(ViewerCertificatesTest, OneTemplateNameOrTheListFindTheSameCertificateInMy)
{
    if (!platformtest::haveProgram("openssl")) {
        GTEST_SKIP() << "openssl is not installed";
    }
    const fs::path root = platformtest::makeTempFolder("viewercerts");
    const fs::path store = root / "certs" / "store" / "My";
    fs::create_directories(store);
    fs::create_directories(root / "ca");
    const auto ca = platformtest::makeCa(root / "ca", "viewer-ca");
    // A certificate that must not be chosen. Its file name sorts before the wanted one, so a
    // search that simply took the first file would be caught.
    platformtest::makeCertificate(store, "a-standard", ca, {.extensions = "1.3.6.1.4.1.311.20.2 = ASN1:BMPSTRING:Std"});
    platformtest::makeCertificate(store, "b-kvm", ca, {.extensions = "1.3.6.1.4.1.311.20.2 = ASN1:BMPSTRING:KVM Admin"});
    // Shared by the whole process, as is the log; both are reset below before the first check that
    // can end the test.
    platform::certstore::setInstallationRootForTesting(root);
    const fs::path log = root / "viewer.log";
    ASSERT_EQ(CLogger::instance().open(log, 10 << 20), 0);

    // Asked in lower case although the certificate says "KVM Admin", so the match must ignore
    // case.
    const vantrel::CertStoreMatch one = findViewerCertificate("kvm admin");
    // The first name matches nothing, so the search has to go on to the second.
    const vantrel::CertStoreMatch list = findViewerDashCertificate({"Other", "KVM ADMIN"});
    // An empty list finds nothing and leaves an error line in the log.
    const vantrel::CertStoreMatch none = findViewerDashCertificate({});

    CLogger::instance().close();
    platform::certstore::setInstallationRootForTesting({});
    // Stops the test before the certificate pointer is followed for a search that found nothing.
    ASSERT_TRUE(one.found);
    ASSERT_TRUE(list.found);
    EXPECT_EQ(one.certificate->file(), store / "b-kvm.pem");
    // Equal encoded bytes show that both searches reached the same certificate.
    EXPECT_EQ(list.certDer, one.certDer);
    // The spelling comes from the certificate, not from the "KVM ADMIN" that was asked for.
    EXPECT_EQ(list.templateName, "KVM Admin");
    EXPECT_FALSE(none.found);
    const std::string text = platformtest::readText(log);
    // Each line is looked for on its own, so their order is not checked. The criteria line repeats
    // the name as asked, the DASH line as the certificate spells it.
    for (const char* line : {"INFO:  FindCertAndKeyInStore: store=MY", "INFO:  TemplateCriteria: matched \"kvm admin\"",
                             "INFO:  Auto-discovered DASH cert with template: KVM Admin",
                             "ERROR: FindDashCertInStore: no template names provided"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

}  // namespace
}  // namespace lumikon
