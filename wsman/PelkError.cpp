// Texts and constructors of the client's exception family.
#include "wsman/PelkError.h"

#include <array>
#include <utility>

namespace pelk {

namespace {

// The position in the table is the error code, so a new text goes at the end; one inserted earlier
// would shift the codes behind it away from the constants below.
constexpr std::array<const char*, 25> kErrorTexts = {
    "Success",
    "Unknown Error",
    "Connection Failed",
    "CIM Error",
    "CIM Method Not Implemented",
    "Function not supported",
    "Function returned with failure",
    "Password is too long, supports 64 characters",
    "Invalid IP Address",
    "End IP should be greater than Start IP Address",
    "Invalid Role name",
    "Invalid Port Number",
    "Invalid HTTP Protocol/scheme",
    "Invalid object path",
    "Instance not found",
    "Objectpath not found",
    "Invalid user name",
    "Create User failed",
    "Modify Role failed",
    "Assign Role failed",
    "Create Role failed",
    "Delete Role failed",
    "Create Boot Config failed",
    "Boot Config Instance not found",
    "File not found",
};

constexpr int kConnectionFailed = 2;
constexpr int kCIMError = 3;
constexpr int kFunctionNotSupported = 5;
constexpr int kFunctionReturnedWithFailure = 6;
constexpr int kPasswordTooLong = 7;

// The status's own message wins even when it is empty; only an absent one falls back to the text
// of the code.
std::string statusText(const CMPIStatus& status)
{
    return status.msg ? *status.msg : std::string(cimStatusText(status.rc));
}

// The verbose text: the status's text and, when there is one, the detail.
std::string withDetail(const std::string& text, const CMPIStatus& status)
{
    return status.detail ? text + " (" + *status.detail + ")" : text;
}

}  // namespace

// A code outside the table, such as -1 or 25, gets the text of code 1 instead of reading past the
// array.
const char* pelkErrorText(int code)
{
    if (code < 0 || code >= static_cast<int>(kErrorTexts.size())) {
        return kErrorTexts[1];
    }
    return kErrorTexts[static_cast<std::size_t>(code)];
}

const char* cimStatusText(int statusCode)
{
    switch (statusCode) {
    case 0: return "Success";
    case 2: return "Access Denied";
    case 3: return "Invalid Namesapce";
    case 4: return "Invalid parameter";
    case 5: return "Invalid class";
    case 6: return "Not found";
    case 7: return "Not supported";
    case 10: return "Invalid superclass";
    case 11: return "Already Exists";
    case 12: return "No such Property";
    case 13: return "Type mismatch";
    case 14: return "Query Language not supported";
    case 15: return "Invalid Query";
    case 16: return "Method not available";
    case 17: return "Method not found";
    case 18: return "Unsupported Feature";
    case 300: return "Connection failed";
    case 301: return "Method not implemented";
    case 302: return "Invalid port number";
    default: return "Unknown Error";
    }
}

// reason_ is copied from message_, which works because message_ is declared, and so initialised,
// before it.
EPELKError::EPELKError(int code) : code_(code), message_(pelkErrorText(code)), reason_(message_) {}

// Code 5 with the detail "Foo" gives "Function not supported : Foo", as message and as reason.
EPELKError::EPELKError(int code, const std::string& detail)
    : code_(code), message_(std::string(pelkErrorText(code)) + " : " + detail), reason_(message_)
{
}

const char* EPELKError::what() const noexcept { return message_.c_str(); }

int EPELKError::code() const { return code_; }

const std::string& EPELKError::reason() const { return reason_; }

void EPELKError::setReason(std::string reason) { reason_ = std::move(reason); }

void EPELKError::setMessage(std::string message) { message_ = std::move(message); }

// A message that is present but empty still adds the separator; only an
// absent one leaves the bare text.
// Without a message, the detail alone says why (a reply cut off while
// connecting): the message is the error's own with it, the reason the detail.
EConnectionFailed::EConnectionFailed(const CMPIStatus& status)
    : EPELKError(status.msg      ? EPELKError(kConnectionFailed, withDetail(*status.msg, status))
                 : status.detail ? EPELKError(kConnectionFailed, *status.detail)
                                 : EPELKError(kConnectionFailed)),
      statusMessage_(status.msg.value_or("")),
      statusDetail_(status.detail.value_or(""))
{
    // Replaces the reason set by the base, which still carries the heading. With the message
    // "timed out" and the detail "no reply", what() gives "Connection Failed : timed out (no
    // reply)" and the reason is "timed out (no reply)".
    if (!statusMessage_.empty()) {
        setReason(withDetail(statusMessage_, status));
    } else {
        // Only an absent message lets the detail stand alone as the reason; a message that is
        // present but empty gives the bare "Connection Failed".
        setReason(status.detail && !status.msg ? *status.detail : std::string(pelkErrorText(kConnectionFailed)));
    }
}

std::string EConnectionFailed::statusMessage() const { return statusMessage_; }

// The base constructor has already worked out the reason, so the message can be overwritten with
// it here. setMessage takes its text by value, so reason_ itself stays intact.
EUnusableReply::EUnusableReply(const CMPIStatus& status) : EConnectionFailed(status) { setMessage(reason()); }

// A handler for EUnusableReply must come before one for EConnectionFailed, or the base handler
// takes both.
void throwExchangeFailure(const CMPIStatus& status)
{
    if (status.answered) {
        throw EUnusableReply(status);
    }
    throw EConnectionFailed(status);
}

// statusText runs twice because the base is built before statusText_ exists. For code 2 with
// neither message nor detail, what() gives "CIM Error : Access Denied" and the reason is "Access
// Denied".
ECIMError::ECIMError(const CMPIStatus& status)
    : EPELKError(kCIMError, withDetail(statusText(status), status)),
      statusCode_(status.rc),
      statusText_(statusText(status))
{
    setReason(withDetail(statusText_, status));
}

int ECIMError::statusCode() const { return statusCode_; }

std::string ECIMError::statusMessage() const { return statusText_; }

EFunctionNotSupported::EFunctionNotSupported(const std::string& functionName)
    : EPELKError(kFunctionNotSupported, functionName), functionName_(functionName)
{
}

std::string EFunctionNotSupported::functionName() const { return functionName_; }

EFunctionReturnedWithFailure::EFunctionReturnedWithFailure(const std::string& functionName,
                                                           const std::string& returnText, int returnValue)
    : EPELKError(kFunctionReturnedWithFailure, functionName + " : " + returnText),
      detail_(functionName + " : " + returnText),
      functionName_(functionName),
      returnText_(returnText),
      returnValue_(returnValue)
{
}

std::string EFunctionReturnedWithFailure::functionName() const { return functionName_; }

std::string EFunctionReturnedWithFailure::returnText() const { return returnText_; }

int EFunctionReturnedWithFailure::returnValue() const { return returnValue_; }

ENotEnoughMemory::ENotEnoughMemory() : EPELKError(kPasswordTooLong) {}

// A failed exchange also becomes an ECIMError here, so a caller that must tell a lost connection
// apart calls throwIfConnectionFailed first.
void checkStatus(const CMPIStatus& status)
{
    if (status.rc != CMPI_RC_OK) {
        throw ECIMError(status);
    }
}

// The pointer form of dynamic_cast yields null instead of throwing, which suits noexcept.
// EUnusableReply gives false through its base, and so does an exception from outside the
// EPELKError family: for those the outcome of the request counts as unknown.
bool failedWithoutChange(const std::exception& error) noexcept
{
    return dynamic_cast<const EPELKError*>(&error) != nullptr && dynamic_cast<const EConnectionFailed*>(&error) == nullptr;
}

}  // namespace pelk
