// Choosing the handler of a 401 and the password it works with. A protected
// password is unprotected only while a value is made, and that plain copy is
// a Secret, wiped right after.
#include "wsman/transport/HttpAuthScheme.h"

#include <cctype>

#include "wsman/soap/WsManClient.h"
#include "wsman/transport/DigestAuth.h"
#include "wsman/transport/NegotiateAuth.h"
#include "wsman/transport/ProtectedPassword.h"
#include "platform/TextCase.h"

namespace pelk {
namespace {

using platform::equalsIgnoringCase;

AuthCredentials credentialsOf(const WsManClient& client)
{
    return AuthCredentials{client.user, client.password.copy(), client.passwordProtected};
}

}  // namespace

platform::Secret AuthCredentials::usablePassword() const
{
    if (passwordProtected)
        return decryptProtectedPassword(password.reveal());
    return password.copy();
}

std::unique_ptr<HttpAuthScheme> startAuthScheme(const WsManClient& client, std::string_view challenge,
                                                const CnonceSource& cnonce, bool& answerable)
{
    const std::string method = client.authMethod.empty() ? "digest" : client.authMethod;
    if (equalsIgnoringCase(method, "gss")) {
        answerable = true;
        return NegotiateAuth::start(credentialsOf(client), client.hostName);
    }
    return DigestAuth::start(credentialsOf(client), client.path, cnonce, challenge, answerable);
}

}  // namespace pelk
