// Name=value pairs of a WWW-Authenticate value, as a challenge parser sees them.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace pelk {

// Pairs of `text` (the whole field value; the scheme word in front does no harm).
// Quoted values run to the next double quote (no escapes); other values run to the
// next comma and lose surrounding blanks. A later pair replaces an earlier one of
// the same name; names are compared exactly.
std::map<std::string, std::string> parseAuthParams(std::string_view text);

}  // namespace pelk
