// Masking the passwords that requests carry as element values (the account
// password of CIM_Account and the like) before a request is dumped or logged.
#pragma once

#include <string>
#include <string_view>

namespace pelk {

inline constexpr std::string_view kPasswordMask = "********";

// Whether an element of this name (with or without prefix) holds a password:
// local name "UserPassword", "Password", "AttributeValue" (the value of a
// BIOS attribute, which may be a password) or one of the Wi-Fi keys
// "PSKPassPhrase", "PSKValue" and "Keys", the opaque data's "LockToken", the
// provisioning "TOTPToken" and a shared credential's "Secret", in any letter
// case.
bool isPasswordElementName(std::string_view qualifiedName);

// `text` with the content of every element isPasswordElementName names
// (any letter case, any prefix) replaced by "********". Elements
// written as escaped text (an embedded instance sent as a string) are masked
// too. An empty element stays empty; an element left open masks to the end.
std::string maskPasswordElements(std::string text);

}  // namespace pelk
