/*
 * Reads single facts out of an X509 certificate: serial, extensions, template and validity. The
 * template lookups fetch an extension's bytes with extensionData() and decode the DER inside: one
 * extension yields an OID, whose name is looked up in templates.txt, the other yields the name
 * itself. What is absent or cannot be decoded comes back as an empty string or nullopt. Nothing is
 * cached, so templates.txt is read again at each lookup.
 */
#include "platform/certstore/CertificateFacts.h"

#include "platform/certstore/CertificateStore.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace platform::certstore {
namespace {

constexpr const char* kTemplateOid = "1.3.6.1.4.1.311.21.7";
constexpr const char* kTemplateNameOid = "1.3.6.1.4.1.311.20.2";

struct ObjectFree {
    void operator()(ASN1_OBJECT* object) const { ASN1_OBJECT_free(object); }
};
struct TypeFree {
    void operator()(ASN1_TYPE* type) const { ASN1_TYPE_free(type); }
};
struct UTF8Free {
    void operator()(unsigned char* text) const { OPENSSL_free(text); }
};
struct SequenceFree {
    void operator()(ASN1_SEQUENCE_ANY* sequence) const { sk_ASN1_TYPE_pop_free(sequence, ASN1_TYPE_free); }
};

// The result points into the certificate: it is not freed here and must not be used after the
// certificate is gone. Only the first extension with this OID is looked at.
const ASN1_OCTET_STRING* extensionData(const X509* certificate, const std::string& oid) {
    std::unique_ptr<ASN1_OBJECT, ObjectFree> object(OBJ_txt2obj(oid.c_str(), 1));
    if (!object) return nullptr;
    int index = X509_get_ext_by_OBJ(certificate, object.get(), -1);
    if (index < 0) return nullptr;
    return X509_EXTENSION_get_data(X509_get_ext(certificate, index));
}

std::string dottedOid(const ASN1_OBJECT* object) {
    char text[256];
    int length = OBJ_obj2txt(text, sizeof text, object, 1);
    // OBJ_obj2txt returns the length the full text needs, even when it had to cut it; a result of
    // 256 or more therefore means a truncated OID, which is dropped.
    return length > 0 && length < static_cast<int>(sizeof text) ? std::string(text) : std::string();
}

// The template OID of a certificate-template structure: SEQUENCE { OID, versions }.
std::string templateOidOf(const ASN1_OCTET_STRING* data) {
    // The d2i call moves this pointer past what it parsed, so it gets a local one and the
    // extension's own data pointer stays put.
    const unsigned char* bytes = ASN1_STRING_get0_data(data);
    std::unique_ptr<ASN1_SEQUENCE_ANY, SequenceFree> sequence(
        d2i_ASN1_SEQUENCE_ANY(nullptr, &bytes, ASN1_STRING_length(data)));
    if (!sequence || sk_ASN1_TYPE_num(sequence.get()) < 1) return {};
    const ASN1_TYPE* first = sk_ASN1_TYPE_value(sequence.get(), 0);
    return first->type == V_ASN1_OBJECT ? dottedOid(first->value.object) : std::string();
}

std::optional<std::string> readRegisteredTemplateName(const std::string& oid) {
    std::ifstream names(installationRoot() / "certs" / "store" / "templates.txt");
    std::string line;
    while (std::getline(names, line)) {
        std::size_t gap = line.find(' ');
        // The whole first word must equal the OID: "1.2.3" does not match a line starting "1.2.34
        // ". A matching line without a name is passed over and the search goes on.
        if (gap == std::string::npos || line.compare(0, gap, oid) != 0) continue;
        std::string name = line.substr(gap + 1);
        // A file with CRLF line ends leaves the carriage return at the end of the name.
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) return name;
    }
    return std::nullopt;
}

// The text of a DER string value (BMPString as the enrolment writes it, or
// another string type), as UTF-8.
std::optional<std::string> stringValue(const ASN1_OCTET_STRING* data) {
    const unsigned char* bytes = ASN1_STRING_get0_data(data);
    std::unique_ptr<ASN1_TYPE, TypeFree> value(d2i_ASN1_TYPE(nullptr, &bytes, ASN1_STRING_length(data)));
    // For these types the value is an object, a boolean, nothing or raw DER, so `asn1_string`
    // below would not be a text to convert.
    if (!value || value->type == V_ASN1_OBJECT || value->type == V_ASN1_SEQUENCE || value->type == V_ASN1_NULL ||
        value->type == V_ASN1_BOOLEAN)
        return std::nullopt;
    unsigned char* utf8 = nullptr;
    int length = ASN1_STRING_to_UTF8(&utf8, value->value.asn1_string);
    // An empty string still comes in a buffer of its own.
    std::unique_ptr<unsigned char, UTF8Free> owned(utf8);
    if (length <= 0) return std::nullopt;
    return std::string(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
}

}  // namespace

std::string serialText(const X509* certificate) {
    unsigned char* encoded = nullptr;
    int size = i2d_ASN1_INTEGER(X509_get0_serialNumber(certificate), &encoded);
    // A negative size is an encoding failure; two bytes or fewer leave no content after tag and
    // length.
    if (size <= 2) {
        OPENSSL_free(encoded);
        return {};
    }
    // Skip the tag and the length (short or long form) to the content bytes.
    int start = encoded[1] < 0x80 ? 2 : 2 + (encoded[1] & 0x7F);
    std::string text;
    char digits[3];
    // Serial 255 is encoded as 02 02 00 FF: start is 2 and the text "00FF". A length byte of 0x81
    // announces one more length byte, so the content then starts at 3.
    for (int i = start; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", encoded[i]);
        text += digits;
    }
    OPENSSL_free(encoded);
    return text;
}

bool hasExtension(const X509* certificate, const std::string& oid) {
    return extensionData(certificate, oid) != nullptr;
}

std::optional<std::string> templateName(const X509* certificate) {
    if (const ASN1_OCTET_STRING* data = extensionData(certificate, kTemplateOid)) {
        std::string oid = templateOidOf(data);
        if (!oid.empty())
            if (auto name = readRegisteredTemplateName(oid)) return name;
    }
    // Also reached when the template OID is unreadable or has no registered name, not just when
    // its extension is absent.
    if (const ASN1_OCTET_STRING* data = extensionData(certificate, kTemplateNameOid)) return stringValue(data);
    return std::nullopt;
}

bool expiredAt(const X509* certificate, std::time_t now) {
    // X509_cmp_time gives -1 for an equal time too, so a certificate counts as expired from the
    // very second of its notAfter.
    return X509_cmp_time(X509_get0_notAfter(certificate), &now) < 0;
}

std::optional<std::string> templateNameText(const X509* certificate) {
    const ASN1_OCTET_STRING* data = extensionData(certificate, kTemplateNameOid);
    return data != nullptr ? stringValue(data) : std::nullopt;
}

std::string templateOid(const X509* certificate) {
    const ASN1_OCTET_STRING* data = extensionData(certificate, kTemplateOid);
    return data != nullptr ? templateOidOf(data) : std::string();
}

std::optional<std::string> registeredTemplateName(const std::string& oid) { return readRegisteredTemplateName(oid); }

bool validAt(const X509* certificate, std::time_t now) {
    return X509_cmp_time(X509_get0_notBefore(certificate), &now) < 0 && !expiredAt(certificate, now);
}

}  // namespace platform::certstore
