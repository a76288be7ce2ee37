// Exceptions for CIM values that cannot be used: a value of the wrong type
// and a value whose state is neither good nor key.
#pragma once

#include "wsman/cmpi/CMPITypes.h"

#include <exception>

namespace pelk {

class EInvalidValueObject : public std::exception {
public:
    explicit EInvalidValueObject(CMPIType type) : type_(type) {}
    const char* what() const noexcept override { return "Invalid value object"; }
    // The type code of the value that could not be taken.
    virtual CMPIType type() const { return type_; }

private:
    CMPIType type_;
};

class ECIMInvalidData : public std::exception {
public:
    explicit ECIMInvalidData(int state) : state_(state) {}
    const char* what() const noexcept override { return "Invalid data"; }
    // The value state that was refused.
    virtual int state() const { return state_; }

private:
    int state_;
};

}  // namespace pelk
