// The shared credential a managed system offers for one-time logins: the
// first instance of a credential class, its remote identity and its secret.
// The secret is handed on only in the project's secret type, so that it is
// never printed or logged by the way.
#pragma once

#include "platform/Secret.h"
#include "wsman/IClient.h"

#include <string>
#include <vector>

namespace pelk {

// Enumerates the class named by the third word, in the namespace named by
// the fourth word when there is one (else the client's choice for an empty
// namespace), and moves the first instance into `credential`: true. No
// instance: false, `credential` untouched. The request's ECIMError or
// EConnectionFailed passes.
bool readSharedCredential(IClient* client, std::vector<std::string> words, CCIMInstance& credential);

// The text of the first string-typed property named exactly "RemoteID"; a
// property of another type is passed over, none gives the empty text.
// ECIMInvalidData for a null or bad value.
std::string getRemoteID(const CCIMInstance& credential);

// The same for "Secret", held as a secret.
platform::Secret getSecret(const CCIMInstance& credential);

}  // namespace pelk
