/*
 * Builds a fixed failure result without reading the template name; callers get a message number, a
 * result code and a reason to report.
 */
#include "platform/certstore/Enrollment.h"

namespace platform::certstore {

EnrollResult enrollFromTemplate(const std::string& /*templateName*/) {
    return EnrollResult{.enrolled = false,
                        .messageCode = kEnrollmentFailedMessage,
                        .resultCode = kNotImplemented,
                        .reason = "Certificate enrollment is not available on Linux"};
}

}  // namespace platform::certstore
