// The choice of a client certificate by certificate template: the templates
// configured for the console, the cached one first, expired certificates
// cleaned up and (where the platform offers it) a new one enrolled.
#pragma once

#include "platform/certstore/CertificateStore.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct WsManClient;
using platform::certstore::StoreCertificate;

// The certificate and the verbose flag of one connection.
struct CertificateSelection {
    bool verbose = false;
    std::optional<StoreCertificate> certificate;
};

bool readCertificateTemplateName(const StoreCertificate& certificate, std::string& name);
// The first certificate of the user's store whose template is one of `names`.
std::optional<StoreCertificate> findCertificatesByTemplate(const std::vector<std::string>& names);
void deleteExpiredTemplateCertificates(const std::string& name, bool verbose,
                                       const std::vector<std::string>& templates);
bool enrollTemplateCertificate(const std::string& name, bool verbose);
// The template's certificate when it has not expired; an expired one is
// cleaned up and enrolment tried once.
std::optional<StoreCertificate> ensureTemplateCertificate(const std::string& name,
                                                          const std::vector<std::string>& templates, bool verbose);
// Chooses by the configured templates; on failure records error 27 on `client`.
bool selectClientCertificate(CertificateSelection& selection, WsManClient& client);

}  // namespace pelk
