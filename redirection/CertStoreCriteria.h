// How a client certificate for SSH is recognised in the user's store: by its
// serial number, by its certificate template or by an extension OID. A
// matcher is made by the caller, lent to one search and destroyed by the
// caller; its Match runs on the search's thread, writes its lines to the
// owner's log (SSHTunnelOptions' streams) and throws nothing.
#pragma once

#include "redirection/SSHTunnelOptions.h"

#include <cstdint>
#include <string>
#include <vector>

#include <openssl/x509.h>

namespace vantrel {

// The bytes of a hexadecimal text, the first digit the high nibble. Any
// character that is not a hexadecimal digit, or an odd digit count, gives an
// empty vector and an error line; an empty text gives an empty vector.
std::vector<std::uint8_t> HexToBytes(const std::string& text,
                                     const SSHTunnelOptions& log = consoleTunnelOptions());

// The certificate's template name: the text of the enrolment name extension
// (1.3.6.1.4.1.311.20.2), else the name registered for the OID of the
// template extension (1.3.6.1.4.1.311.21.7), else that OID itself; empty
// when the certificate carries neither.
std::string getCertificateTemplateName(const X509* certificate);

class CertStoreSearchCriteria {
public:
    explicit CertStoreSearchCriteria(const SSHTunnelOptions& log) : log_(&log) {}
    virtual bool Match(const X509* certificate) const = 0;
    virtual ~CertStoreSearchCriteria() = default;

protected:
    std::ostream& info() const { return log_->info(); }

private:
    const SSHTunnelOptions* log_;
};

// Matches the serial number, most significant byte first, leading zero bytes
// ignored on both sides. Empty bytes match nothing.
class SerialCriteria : public CertStoreSearchCriteria {
public:
    explicit SerialCriteria(std::vector<std::uint8_t> serialBytes,
                            const SSHTunnelOptions& log = consoleTunnelOptions())
        : CertStoreSearchCriteria(log), serialBytes(std::move(serialBytes))
    {
    }
    bool Match(const X509* certificate) const override;

    std::vector<std::uint8_t> serialBytes;
};

// Matches a template name of the list, ignoring the case of ASCII letters.
class TemplateCriteria : public CertStoreSearchCriteria {
public:
    explicit TemplateCriteria(std::vector<std::string> templateNames,
                              const SSHTunnelOptions& log = consoleTunnelOptions())
        : CertStoreSearchCriteria(log), templateNames(std::move(templateNames))
    {
    }
    explicit TemplateCriteria(const std::string& templateName, const SSHTunnelOptions& log = consoleTunnelOptions())
        : TemplateCriteria(std::vector<std::string>{templateName}, log)
    {
    }
    bool Match(const X509* certificate) const override;

    std::vector<std::string> templateNames;
};

// Matches a certificate that carries an extension with one of the dotted
// OIDs; the extension's value is not looked at.
class OidCriteria : public CertStoreSearchCriteria {
public:
    explicit OidCriteria(std::vector<std::string> oids, const SSHTunnelOptions& log = consoleTunnelOptions())
        : CertStoreSearchCriteria(log), oids(std::move(oids))
    {
    }
    bool Match(const X509* certificate) const override;

    std::vector<std::string> oids;
};

}  // namespace vantrel
