/*
 * Decides whether one X.509 certificate fits a wanted serial number, template name or extension
 * OID. The matchers draw the certificate's details from the platform's certificate facts, and a
 * null certificate matches none of them. One decoder turns hexadecimal text into bytes for both
 * HexToBytes, which checks its input first, and the serial matcher, which passes the certificate's
 * serial text straight in.
 */
#include "redirection/CertStoreCriteria.h"

#include "platform/TextCase.h"
#include "platform/certstore/CertificateFacts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace vantrel {

namespace {

// The caller must pass a hexadecimal digit, since nothing is checked here: 'F' is lowered to 'f'
// and gives 5 + 10 = 15, but 'g' would give 16.
int certHexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    return std::tolower(static_cast<unsigned char>(digit)) - 'a' + 10;
}

// Two digits make one byte, so "3A0f" gives 3a, 0f. A last digit without a partner is dropped
// silently, which is why HexToBytes refuses odd counts beforehand.
std::vector<std::uint8_t> certHexDigitPairs(const std::string& digits)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(certHexDigitValue(digits[i]) << 4 | certHexDigitValue(digits[i + 1])));
    }
    return bytes;
}

// Serial numbers compare without their leading zero bytes (a sign pad, or
// zeros typed by the user), but zero itself stays one byte.
std::vector<std::uint8_t> serialWithoutLeadingZeros(std::vector<std::uint8_t> bytes)
{
    const auto first = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
    // When all bytes are zero the last one is kept: 00 00 becomes 00, while 00 8f becomes 8f. The
    // empty check keeps end() - 1 from stepping before an empty vector.
    const auto keep = first == bytes.end() && !bytes.empty() ? bytes.end() - 1 : first;
    bytes.erase(bytes.begin(), keep);
    return bytes;
}

std::string certLowerHex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    char digits[3];
    for (const std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        text += digits;
    }
    return text;
}

}  // namespace

std::vector<std::uint8_t> HexToBytes(const std::string& text, const SSHTunnelOptions& log)
{
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits),
                 [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    // A shorter copy means something was filtered out, so "12:34" is refused as a whole and not
    // read as 1234.
    if (digits.size() != text.size()) {
        log.error() << "HexToBytes: input contains non-hex characters" << std::endl;
        return {};
    }
    if (digits.size() % 2 != 0) {
        log.error() << "HexToBytes: odd number of hex digits (" << digits.size() << "); expected an even count"
                    << std::endl;
        return {};
    }
    return certHexDigitPairs(digits);
}

std::string getCertificateTemplateName(const X509* certificate)
{
    if (certificate == nullptr) {
        return {};
    }
    if (auto name = platform::certstore::templateNameText(certificate)) {
        return *name;
    }
    const std::string oid = platform::certstore::templateOid(certificate);
    if (oid.empty()) {
        return {};
    }
    // An OID without a registered name is returned as it is, so a template list may also name a
    // template by its dotted OID.
    return platform::certstore::registeredTemplateName(oid).value_or(oid);
}

bool SerialCriteria::Match(const X509* certificate) const
{
    if (certificate == nullptr) {
        return false;
    }
    const std::vector<std::uint8_t> wanted = serialWithoutLeadingZeros(serialBytes);
    const std::vector<std::uint8_t> actual =
        serialWithoutLeadingZeros(certHexDigitPairs(platform::certstore::serialText(certificate)));
    info() << "SerialCriteria input (normalized big-endian): " << certLowerHex(wanted) << ", input bytes=" << wanted.size()
           << ", cert bytes=" << actual.size() << std::endl;
    // Without the empty check, an empty wanted serial would equal a certificate whose serial text
    // is empty.
    const bool matched = !wanted.empty() && wanted == actual;
    info() << "SerialCriteria::Match result: " << (matched ? "true" : "false") << std::endl;
    return matched;
}

bool TemplateCriteria::Match(const X509* certificate) const
{
    const std::string name = getCertificateTemplateName(certificate);
    info() << "TemplateCriteria: cert has template=\"" << name << "\"" << std::endl;
    // Covers the null certificate too, and keeps an empty entry in templateNames from matching a
    // certificate that has no template.
    if (name.empty()) {
        return false;
    }
    for (const std::string& wanted : templateNames) {
        if (platform::equalsIgnoringCase(name, wanted)) {
            info() << "TemplateCriteria: matched \"" << wanted << "\"" << std::endl;
            return true;
        }
    }
    return false;
}

bool OidCriteria::Match(const X509* certificate) const
{
    if (certificate == nullptr) {
        return false;
    }
    for (const std::string& oid : oids) {
        if (!oid.empty() && platform::certstore::hasExtension(certificate, oid)) {
            info() << "OidCriteria: matched OID \"" << oid << "\"" << std::endl;
            return true;
        }
    }
    return false;
}

}  // namespace vantrel
