// Negotiate (SPNEGO) tokens for HTTP authentication, from GSSAPI with Kerberos.
#pragma once

#include <string>
#include <vector>

#include "platform/Secret.h"

namespace platform {

// The first token of a new SPNEGO security context for the service `target`
// ("HTTP@host"). With a user name and a password, credentials are acquired for
// that user (in `domain`, the Kerberos realm, when not empty); otherwise the
// calling user's own credentials (credential cache) are used. The password is
// wiped when the call ends. Throws std::runtime_error with the text
// "AcquireCredentialsHandle failed" or "InitializeSecurityContext failed".
std::vector<unsigned char> negotiateInitialToken(const std::string& target, const std::string& user,
                                                 const std::string& domain, Secret password);

// The calling user's own Kerberos principal ("user@REALM") from the
// credential cache, the one Negotiate authenticates as when no user is
// named; empty when there is no usable credential.
std::string defaultNegotiatePrincipal();

}  // namespace platform
