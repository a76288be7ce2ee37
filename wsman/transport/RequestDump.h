// Request and reply dumps for -v 2 with the credentials of Authorization fields
// and the password values of the body masked.
#pragma once

#include <string>

namespace pelk {

// `message` with the value of every "Authorization:" header line replaced by its
// scheme word followed by "********".
std::string maskAuthorization(std::string message);

// `message` as it may be dumped: Authorization credentials and the content of
// password elements ("UserPassword", "Password") masked.
std::string maskDumpedMessage(std::string message);

}  // namespace pelk
