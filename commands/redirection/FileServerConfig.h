// The file server's configuration (config/tessilyConfig.json): the HTTP port
// folder redirection offers the managed system.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

// "http_port" of the configuration at `path` as text; false after its
// message on standard error (file missing or unreadable, not JSON, no
// number there).
bool readHttpPortFrom(const std::filesystem::path& path, std::string& port);

}  // namespace vantrel
