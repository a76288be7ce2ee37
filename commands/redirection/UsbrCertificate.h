// The client certificate of a USB redirection session started with -a cert:
// found in the user's store "MY" by -serial, by -oid, or by the templates of
// config/CertAuthConfig.json. Everything it says goes to standard error.
#pragma once

#include "core/CmdOption.h"
#include "redirection/CertStoreSearch.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// The "Admin", "Standard" and "Readonly" template names of
// config/CertAuthConfig.json that are set, in that order (maybe none).
// Nothing when the file cannot be opened, cannot be parsed or has no
// ADCSConsoleTemplateNames object; each of those says so with the path.
std::optional<std::vector<std::string>> loadUsbrCertificateTemplates();

// Searches the store as `options` choose. 0 with `match` found; -1 when no
// console user can be taken on, the template configuration cannot be read,
// or nothing usable matched (each says why). With `verbose` the chosen
// template is shown on standard output.
int selectUsbrCertificate(const CCmdOption& options, bool verbose, CertStoreMatch& match);

}  // namespace vantrel
