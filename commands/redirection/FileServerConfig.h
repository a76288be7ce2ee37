// The file server's configuration (config/tessilyConfig.json): the HTTP port
// folder redirection offers the managed system.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

// "http_port" of the configuration at `path` as decimal text, 0 to 65535
// (0: the server takes any free port); false after its message on standard
// error (file missing or unreadable, not JSON, no whole number in that range).
bool readHttpPortFrom(const std::filesystem::path& path, std::string& port);

}  // namespace vantrel
