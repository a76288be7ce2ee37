// The certificate templates the console may authenticate with
// ("CertAuthConfig.json") and the template that worked last time
// ("cert_cache.txt"), both in the installation's "config" folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pelk {

std::filesystem::path certAuthConfigPath();
std::filesystem::path certCachePath();

// The "Admin", "Standard" and "Readonly" templates that are set, in that
// order; on failure an empty list and `error` saying why, with the path.
void loadCertAuthConfig(std::vector<std::string>& templates, std::string& error);

// The cached template name, trimmed; empty when there is none.
std::string readCertCache();
void writeCertCache(const std::string& templateName);
void clearCertCache();

}  // namespace pelk
