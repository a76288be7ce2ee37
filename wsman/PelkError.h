// The client's exception family: a numbered error whose message is the
// number's text, optionally followed by " : " and a detail, and the five
// kinds that carry what their catchers need.
#pragma once

#include "wsman/cmpi/CMPITypes.h"

#include <exception>
#include <string>

namespace pelk {

// The text of an error code 0 to 24.
const char* pelkErrorText(int code);
// The text of a CMPI status code, "Unknown Error" for codes without one.
const char* cimStatusText(int statusCode);

class EPELKError : public std::exception {
public:
    explicit EPELKError(int code);
    EPELKError(int code, const std::string& detail);

    const char* what() const noexcept override;
    virtual int code() const;
    // Why the operation failed, in the words a user reads after "Reason: ":
    // the message itself or, for a failed status, the status's own text with
    // its detail and without the heading of the error's code.
    const std::string& reason() const;

protected:
    void setReason(std::string reason);
    void setMessage(std::string message);

private:
    int code_;
    std::string message_;
    std::string reason_;
};

// The managed system cannot be reached (status 300 of the client). The
// message, and that of ECIMError, ends with the status's detail in
// parentheses when it has one; statusMessage() never holds it.
class EConnectionFailed : public EPELKError {
public:
    explicit EConnectionFailed(const CMPIStatus& status);
    virtual std::string statusMessage() const;
    // The status's detail (why the exchange failed, when its message does
    // not say), or empty.
    const std::string& statusDetail() const { return statusDetail_; }

private:
    std::string statusMessage_;
    std::string statusDetail_;
};

// The system answered, but what it sent could not be used: a reply that
// cannot be read (truncated, not XML, refused, too large), an HTTP error
// without a fault, or an enumeration stopped for making no progress. The
// connection itself still works, so a caller may go on with other requests;
// every catcher of a lost connection still catches it. Its message is the
// reason alone: nothing was wrong with the connection.
class EUnusableReply : public EConnectionFailed {
public:
    explicit EUnusableReply(const CMPIStatus& status);
};

// Throws what a status 300 means: EUnusableReply when the system answered
// (CMPIStatus::answered), EConnectionFailed when it did not.
[[noreturn]] void throwExchangeFailure(const CMPIStatus& status);

// A CIM operation returned a failed status.
class ECIMError : public EPELKError {
public:
    explicit ECIMError(const CMPIStatus& status);
    virtual int statusCode() const;
    virtual std::string statusMessage() const;

private:
    int statusCode_;
    std::string statusText_;
};

// The managed system lacks an operation or method.
class EFunctionNotSupported : public EPELKError {
public:
    explicit EFunctionNotSupported(const std::string& functionName);
    virtual std::string functionName() const;

private:
    std::string functionName_;
};

// A CIM method ran and returned a failure code.
class EFunctionReturnedWithFailure : public EPELKError {
public:
    EFunctionReturnedWithFailure(const std::string& functionName, const std::string& returnText, int returnValue);
    virtual std::string functionName() const;
    virtual std::string returnText() const;
    virtual int returnValue() const;

private:
    std::string detail_;
    std::string functionName_;
    std::string returnText_;
    int returnValue_;
};

// A password is too long for the connect arguments.
class ENotEnoughMemory : public EPELKError {
public:
    ENotEnoughMemory();
};

// Throws ECIMError built from the status when its code is not 0.
void checkStatus(const CMPIStatus& status);

// Whether `error` says that a request failed without changing anything: the
// system answered with a fault, a failed status or return code, or lacks the
// operation, or the client refused before sending (every client error but a
// lost connection's). After any other failure (no reply, a reply cut off,
// timed out or unreadable, a result that cannot be read) what the system did
// with the request is not known: a multi-step change then sends nothing more
// on its account, neither a second way, a restore nor an undo.
bool failedWithoutChange(const std::exception& error) noexcept;

}  // namespace pelk
