// Enrolment of a new certificate from a certificate template. There is no
// enrolment service on Linux: every request fails, with the result a failed
// enrolment carries, so callers report it as one.
#pragma once

#include <cstdint>
#include <string>

namespace platform::certstore {

struct EnrollResult {
    bool enrolled = false;
    // The console's message number for a failed enrolment ("ADCS certificate
    // enrollment failed for template '{}'. HR=0x{}.") and the result code to put in it.
    std::int32_t messageCode = 0;
    std::uint32_t resultCode = 0;
    std::string reason;
};

constexpr std::int32_t kEnrollmentFailedMessage = 6306;
constexpr std::uint32_t kNotImplemented = 0x80004001;  // E_NOTIMPL

EnrollResult enrollFromTemplate(const std::string& templateName);

}  // namespace platform::certstore
