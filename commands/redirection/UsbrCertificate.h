// The client certificate of a USB redirection session started with -a cert:
// found in the user's store "MY" by -serial, by -oid, or by the templates of
// config/CertAuthConfig.json. Why none can be used is handed back, for the
// caller to say where its answers go (standard error, the agent's result).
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
// ADCSConsoleTemplateNames object; `refusal` then says which, with the path.
std::optional<std::vector<std::string>> loadUsbrCertificateTemplates(std::string& refusal);

// Searches the store as `options` choose. 0 with `match` found; -1 when no
// console user can be taken on, the template configuration cannot be read,
// or nothing usable matched, with `refusal` saying why. With `verbose` the
// chosen template is shown on standard output.
int selectUsbrCertificate(const CCmdOption& options, bool verbose, CertStoreMatch& match, std::string& refusal);

}  // namespace vantrel
