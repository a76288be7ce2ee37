// Standard base64 without line breaks, for authorization values and protected passwords.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelk {

std::string base64Encode(std::string_view bytes);
// Bytes of a base64 text; empty when the text is not valid base64 or yields nothing.
std::vector<unsigned char> base64Decode(std::string_view text);

}  // namespace pelk
