// Registry values read from a text file in the Windows .reg export format
// ([HKEY_LOCAL_MACHINE\...] sections, "Name"="value" lines). The file is named
// by VANTREL_REGISTRY_FILE, by default /etc/norvex/registry.reg.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Error codes with the meanings (and numbers) the Windows registry calls use.
constexpr unsigned kErrorSuccess = 0;
constexpr unsigned kErrorFileNotFound = 2;
constexpr unsigned kErrorMoreData = 234;

// The error code of the calling thread's last registry call.
unsigned lastSystemError();

std::string registryFilePath();

class RegistryKey {
public:
    // Opens `subKey` below HKEY_LOCAL_MACHINE; nothing when the file or the key is missing.
    static std::optional<RegistryKey> openLocalMachine(const std::string& subKey);

    // Copies the value's bytes, with its terminating zero, into `buffer` up to
    // `size` bytes; `size` becomes the bytes the value needs. Returns
    // kErrorMoreData when the buffer is too small.
    unsigned queryValue(const std::string& name, char* buffer, std::size_t& size) const;

private:
    std::map<std::string, std::string> values_;  // names folded to lower case
};

// Parses .reg text into key path (lower case, without the hive) → values.
std::map<std::string, std::map<std::string, std::string>> parseRegistryText(const std::string& text);

}  // namespace platform
