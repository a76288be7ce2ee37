// The viewer's client certificates from the user's store "MY": found by
// certificate template only, with the lines written to the viewer's SSH log
// streams. Run on the caller's thread; nothing is thrown, a failure is a
// result whose `found` is false.
#pragma once

#include "redirection/CertStoreSearch.h"

#include <string>
#include <vector>

namespace lumikon {

inline constexpr const char* kViewerCertStore = "MY";

// The first certificate in store order whose template is `templateName`.
vantrel::CertStoreMatch findViewerCertificate(const std::string& templateName);

// The first certificate in store order whose template is any of
// `templateNames` (the certificate-authentication configuration's names).
vantrel::CertStoreMatch findViewerDashCertificate(const std::vector<std::string>& templateNames);

}  // namespace lumikon
