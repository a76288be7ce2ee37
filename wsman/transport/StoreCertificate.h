// Where the TLS path gets a client certificate when it comes from the user's
// certificate store (-a cert): the certificate-store layer registers an exporter
// that picks the certificate for a client and hands it over as PEM texts.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Secret.h"

namespace pelk {

struct WsManClient;

struct StoreCertificatePem {
    std::string certificate;
    platform::Secret privateKey;  // unencrypted PKCS#8 PEM
};

// Picks and exports the store certificate for `client`. On failure it sets the
// client's last error (27) and text itself and returns nothing. `verbose` asks for
// its diagnostic lines.
using StoreCertificateExporter = std::function<std::optional<StoreCertificatePem>(WsManClient& client, bool verbose)>;

// Registers the exporter (process-wide; set once at start-up, before any connect).
void setStoreCertificateExporter(StoreCertificateExporter exporter);
const StoreCertificateExporter& storeCertificateExporter();

}  // namespace pelk
