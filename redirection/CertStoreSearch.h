// The search of the user's certificate store for the client certificate of
// an SSH session: the first certificate in store order that a matcher
// accepts, is valid now and whose private key the store can use. The key
// never leaves the store: the result names the store certificate, whose key
// signs through StoreKey's calls. The searches run on the caller's thread,
// keep no state, throw nothing and write their lines to the owner's log.
#pragma once

#include "redirection/CertStoreCriteria.h"
#include "redirection/SSHTunnelOptions.h"

#include "platform/certstore/CertificateStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {

struct CertStoreMatch {
    // Whether the other fields exist.
    bool found = false;
    std::vector<std::uint8_t> certDer;
    std::shared_ptr<const platform::certstore::StoreCertificate> certificate;
    // Empty when the certificate carries no template extension.
    std::string templateName;
};

CertStoreMatch FindCertAndKeyInStore(const std::string& storeName, const CertStoreSearchCriteria& criteria,
                                     const SSHTunnelOptions& log = consoleTunnelOptions());

// FindCertAndKeyInStore with a TemplateCriteria over `templateNames`; the
// order of the names is no priority (store order decides). An empty list
// opens no store.
CertStoreMatch FindDashCertInStore(const std::vector<std::string>& templateNames, const std::string& storeName,
                                   const SSHTunnelOptions& log = consoleTunnelOptions());

}  // namespace vantrel
