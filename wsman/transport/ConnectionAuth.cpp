// The authentication state of a Connection: arming after a 401 and building the
// Authorization value of each attempt. A protected password is unprotected only
// while a value is built, and every plain copy is wiped right after.
#include "platform/protect/MemoryProtect.h"
#include "platform/sspi/NegotiateToken.h"
#include "wsman/transport/Base64.h"
#include "wsman/transport/Connection.h"
#include "wsman/transport/ProtectedPassword.h"

namespace pelk {

// Only stores what buildDigestAuthorization() needs later; nothing is sent or computed here.
// Choosing Digest also switches Basic off, because authorizationValue() asks for Basic first.
void Connection::parseDigestChallenge(const std::string& user, const std::string& password,
                                      const std::string& challenge, const std::string& digestUri,
                                      bool passwordProtected)
{
    digestSelected_ = true;
    basicSelected_ = false;
    user_ = user;
    password_ = platform::SecretText(password);
    digestUri_ = digestUri;
    passwordProtected_ = passwordProtected;
    digest_ = parseDigestChallengeText(challenge);
    // The count belongs to one nonce, so a new challenge starts it again at 1.
    nonceCount_ = 1;
}

bool Connection::selectQopAuth()
{
    // On refusal the offered text stays unchanged. On success it is replaced by the single word
    // that the answer will use.
    if (!offersQopAuth(digest_.qop))
        return false;
    digest_.qop = "auth";
    return true;
}

void Connection::prepareNegotiate(const std::string& user, const std::string& password, const std::string& host,
                                  bool passwordProtected)
{
    digestSelected_ = false;
    basicSelected_ = false;
    password_ = platform::SecretText(password);
    passwordProtected_ = passwordProtected;
    std::string name = host;
    // An IPv6 literal loses its URL brackets, since they are not part of the address: "[fe80::1]"
    // gives "HTTP@fe80::1".
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    servicePrincipal_ = "HTTP@" + name;
    const std::size_t slash = user.find('\\');
    if (slash == std::string::npos) {
        user_ = user;
        // Clearing matters when the method is called again: a domain from an earlier user name
        // must not be combined with this one.
        domain_.clear();
        return;
    }
    // The Windows client's order: the user before the backslash, the domain (realm) after it.
    const std::string before = user.substr(0, slash);
    const std::string after = user.substr(slash + 1);
    user_ = before;
    domain_ = after;
}

// Makes a new plain copy on each call, so the stored password keeps its protected form and the
// copy lasts only as long as the caller's variable.
platform::SecretText Connection::currentPassword() const
{
    if (passwordProtected_)
        return decryptProtectedPassword(password_.str());
    return platform::SecretText(password_.str());
}

std::string Connection::buildDigestAuthorization()
{
    const platform::SecretText password = currentPassword();
    const std::string cnonce = cnonceSource_();
    const std::string value =
        buildDigestValue({user_, password.view(), digest_, digestUri_, nonceCount_, cnonce});
    // Every value sent under the same nonce needs a higher count: the first carries 1, the next 2.
    // An exception while building leaves the count as it was.
    ++nonceCount_;
    return value;
}

std::string Connection::buildNegotiateAuthorization()
{
    // The plain password is a temporary here and is gone at the end of this statement, before the
    // token is encoded.
    const auto token = platform::negotiateInitialToken(servicePrincipal_, user_, domain_, currentPassword());
    return "Negotiate " + base64Encode(std::string_view(reinterpret_cast<const char*>(token.data()), token.size()));
}

std::string Connection::buildBasicAuthorization()
{
    const platform::SecretText password = currentPassword();
    platform::SecretText pair(user_ + ":" + password.str());
    return "Basic " + base64Encode(pair.view());
}

// The order decides: Basic, then Digest, and Negotiate for the rest. A selection that was never
// set counts as false, so Negotiate is also what is used when nothing has been chosen.
std::string Connection::authorizationValue()
{
    if (basicSelected_.value_or(false))
        return buildBasicAuthorization();
    if (digestSelected_.value_or(false))
        return buildDigestAuthorization();
    return buildNegotiateAuthorization();
}

}  // namespace pelk
