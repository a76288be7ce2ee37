// Handle of a native CIM string: copies share one holder, and assigning a
// new text through any of them is seen by all.
#pragma once

#include "wsman/cmpi/CMPIString.h"

#include <memory>
#include <string>

namespace pelk {

// Shared pointer to a native string: an owned one is released (status
// ignored) with the last pointer, a borrowed one never.
std::shared_ptr<CMPIString> make_cmpi_string_ptr(CMPIString* string, bool owns);

class CCIMString {
public:
    // An owned native string holding the empty text; ECIMError 1 when it
    // cannot be made.
    CCIMString();
    explicit CCIMString(const std::string& text);
    // Wraps a native string borrowed: its owner keeps it alive and releases it.
    explicit CCIMString(CMPIString* string);
    CCIMString(const CCIMString& other) = default;
    // Makes this handle's holder point at the other's native string.
    CCIMString& operator=(const CCIMString& other);

    // Points the shared holder at a new owned string with a copy of `text`.
    void assign(const std::string& text);
    // A copy of the text; a string without text reads as "".
    std::string str() const;
    // The native string, owned by the handles.
    CMPIString* native() const;

    // A value borrowing the native string; it stays valid while `string` lives,
    // so a temporary handle is refused.
    static CMPIValue toValue(const CCIMString& string);
    static CMPIValue toValue(CCIMString&&) = delete;

private:
    struct Impl {
        std::shared_ptr<CMPIString> string;
    };
    std::shared_ptr<Impl> impl_;
};

}  // namespace pelk
