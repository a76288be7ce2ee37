// Native CIM string: a text, or no text at all (a value read from an empty
// XML element).
#pragma once

#include "wsman/cmpi/CMPIObject.h"

#include <optional>
#include <string>

namespace pelk {

class CMPIString final : public CMPIObject {
public:
    explicit CMPIString(std::optional<std::string> text) : text_(std::move(text)) {}
    // A copy of `text`, or no text when null.
    explicit CMPIString(const char* text)
    {
        if (text != nullptr) {
            text_.emplace(text);
        }
    }

    // The text, or null when the string has none. Valid while the string lives.
    const char* getCharPtr(CMPIStatus* rc = nullptr) const;
    // A new string with the same text; the caller owns it.
    CMPIPtr<CMPIString> clone(CMPIStatus* rc = nullptr) const;

private:
    std::optional<std::string> text_;
};

// A new string holding a copy of `text`; null `text` gives a string without text.
CMPIPtr<CMPIString> CMNewString(const char* text, CMPIStatus* rc = nullptr);

}  // namespace pelk
