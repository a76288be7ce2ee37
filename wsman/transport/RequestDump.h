// Request and reply dumps for -v 2 with the credentials of Authorization fields masked.
#pragma once

#include <string>

namespace pelk {

// `message` with the value of every "Authorization:" header line replaced by its
// scheme word followed by "********".
std::string maskAuthorization(std::string message);

}  // namespace pelk
