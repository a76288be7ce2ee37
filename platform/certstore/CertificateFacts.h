// What the stores' lookups read from a certificate with OpenSSL: the serial
// number as the store writes it, extensions, the certificate template name
// (Microsoft template extensions) and the end of validity.
#pragma once

#include <openssl/x509.h>

#include <ctime>
#include <optional>
#include <string>

namespace platform::certstore {

// The serial number's encoded bytes (a sign-padding zero byte included), two
// upper-case hexadecimal digits per byte, most significant first.
std::string serialText(const X509* certificate);
// True when the certificate carries an extension with the dotted `oid`.
bool hasExtension(const X509* certificate, const std::string& oid);
// The template name: the name registered for the template OID of extension
// 1.3.6.1.4.1.311.21.7 (in <installation>/certs/store/templates.txt, lines of
// "<oid> <name>"), else the name held by extension 1.3.6.1.4.1.311.20.2.
std::optional<std::string> templateName(const X509* certificate);
// True when the validity period ended before `now`.
bool expiredAt(const X509* certificate, std::time_t now);

// The two template extensions on their own, for callers that rank them
// differently: the text of 1.3.6.1.4.1.311.20.2, the template OID of
// 1.3.6.1.4.1.311.21.7 (empty when absent or unreadable), and the name
// templates.txt registers for a template OID.
std::optional<std::string> templateNameText(const X509* certificate);
std::string templateOid(const X509* certificate);
std::optional<std::string> registeredTemplateName(const std::string& oid);
// True when `now` lies inside the validity period.
bool validAt(const X509* certificate, std::time_t now);

}  // namespace platform::certstore
