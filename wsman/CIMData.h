// Holder of one CIM value: copies share the value, and the last copy
// releases its native object when the holders own it.
#pragma once

#include "wsman/CIMString.h"
#include "wsman/cmpi/CMPITypes.h"

#include <memory>
#include <string>
#include <vector>

namespace pelk {

class CCIMData {
public:
    // The empty holder: no value, type 0; callers fill it by assignment.
    CCIMData() = default;
    // Holds a copy of `value` (the native object itself is not copied) and
    // owns its native object. When `releasable` is false it is never released.
    CCIMData(const CMPIValue& value, CMPIType type, bool releasable);
    CCIMData(const CCIMData& other) = default;
    CCIMData& operator=(const CCIMData& other) = default;
    // Moves leave the source empty.
    CCIMData(CCIMData&& other) noexcept = default;
    CCIMData& operator=(CCIMData&& other) noexcept = default;
    ~CCIMData() = default;

    // A new holder with its own copy of the native object (a failed native
    // clone leaves it null); it owns that copy.
    CCIMData clone() const;
    // A string value holding a clone of the handle's native string.
    static CCIMData fromCIMString(const CCIMString& string);
    static CCIMData fromString(const std::string& text);

    // The strings of a string value or string array, borrowed from it: they
    // are valid while this value lives. Other types raise EInvalidValueObject,
    // unusable element states ECIMInvalidData, failed reads ECIMError.
    std::vector<CCIMString> toCIMStringVector() const;
    std::vector<std::string> toStringVector() const;

    CMPIType getType() const;
    // The value; zero for the empty holder.
    CMPIValue getValue() const;
    // The value for native calls; null for the empty holder.
    const CMPIValue* valuePtr() const;
    bool isEmpty() const { return shared_ == nullptr; }
    // Whether the holders release the native object; a caller that hands the
    // object to another owner clears it.
    bool owns() const;
    void setOwns(bool owns);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace pelk
