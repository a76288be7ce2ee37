// The client certificate of a connection with certificate-store
// authentication (-a cert): chosen by serial number, by extension OID or by
// template, checked for a usable private key, and handed to the TLS path as PEM.
#pragma once

#include "platform/Secret.h"
#include "wsman/certs/TemplateCertificates.h"
#include "wsman/transport/StoreCertificate.h"

#include <optional>
#include <string>

namespace pelk {

// Fills `selection` from the client's serial number, OID list or the
// configured templates. False with error 27 and its text recorded on `client`.
bool openClientCertificate(CertificateSelection& selection, WsManClient& client);
// `serial`: upper-case hexadecimal digits, two per byte of the encoded serial.
std::optional<StoreCertificate> findCertificateBySerial(const std::string& serial);
bool storeCertificateToPem(const StoreCertificate& certificate, std::string& pem);
// The private key as unencrypted PKCS#8 PEM; false with `error` when it cannot be had.
bool exportStoreKeyToOpenSsl(const StoreCertificate& certificate, platform::Secret& pem, std::string& error);

// The transport's exporter: console-user scope, choice, key check and export.
// On failure error 27 and its text are recorded on `client`.
std::optional<StoreCertificatePem> exportClientStoreCertificate(WsManClient& client, bool verbose);
// Makes exportClientStoreCertificate the transport's exporter (once, at start-up).
void registerStoreCertificateExporter();

}  // namespace pelk
