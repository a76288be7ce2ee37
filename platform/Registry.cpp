/*
 * Answers registry lookups from a text file. Opening a key reads and parses the whole file anew,
 * then keeps only that section's values, so later edits to the file do not reach a key already
 * open. Key paths and value names are lowercased both when stored and when looked up, which makes
 * matching ignore case. Opening and querying leave their result in a per-thread error code that
 * the next such call on the thread overwrites.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

thread_local unsigned lastError = kErrorSuccess;

constexpr const char* kLocalMachine = "hkey_local_machine\\";

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Reads a quoted .reg string starting after its opening quote; `pos` ends past
// the closing quote. Nothing when the string does not close.
std::optional<std::string> readQuoted(const std::string& line, std::size_t& pos) {
    std::string out;
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"') return out;
        if (c == '\\' && pos < line.size()) c = line[pos++];
        out += c;
    }
    return std::nullopt;
}

void parseValueLine(const std::string& line, std::map<std::string, std::string>& values) {
    std::size_t pos = 1;
    auto name = readQuoted(line, pos);
    // Only =" directly after the name's closing quote passes, so "A"=dword:1 is skipped, as is a
    // line with blanks around the equals sign.
    if (!name || pos + 1 >= line.size() || line[pos] != '=' || line[pos + 1] != '"') return;
    pos += 2;
    auto value = readQuoted(line, pos);
    if (value) values[lower(*name)] = *value;
}

}  // namespace

unsigned lastSystemError() { return lastError; }

std::string registryFilePath() {
    const char* path = std::getenv("VANTREL_REGISTRY_FILE");
    return path != nullptr && *path != '\0' ? path : "/etc/norvex/registry.reg";
}

std::map<std::string, std::map<std::string, std::string>> parseRegistryText(const std::string& text) {
    std::map<std::string, std::map<std::string, std::string>> keys;
    std::map<std::string, std::string>* current = nullptr;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            std::string path = lower(line.substr(1, line.size() - 2));
            // Cleared first, so that values under another hive's section are dropped rather than
            // added to the key before it. A section that appears twice fills the same map, its
            // later values winning.
            current = nullptr;
            if (path.rfind(kLocalMachine, 0) == 0) current = &keys[path.substr(std::strlen(kLocalMachine))];
            continue;
        }
        if (current != nullptr && !line.empty() && line.front() == '"') parseValueLine(line, *current);
    }
    return keys;
}

std::optional<RegistryKey> RegistryKey::openLocalMachine(const std::string& subKey) {
    std::ifstream file(registryFilePath(), std::ios::binary);
    if (!file) {
        lastError = kErrorFileNotFound;
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto keys = parseRegistryText(text.str());
    auto found = keys.find(lower(subKey));
    if (found == keys.end()) {
        lastError = kErrorFileNotFound;
        return std::nullopt;
    }
    RegistryKey key;
    key.values_ = std::move(found->second);
    lastError = kErrorSuccess;
    return key;
}

unsigned RegistryKey::queryValue(const std::string& name, char* buffer, std::size_t& size) const {
    auto found = values_.find(lower(name));
    if (found == values_.end()) return lastError = kErrorFileNotFound;
    // The count includes the terminating zero: "abc" needs 4, so a size of 3 or a null buffer
    // copies nothing and sets size to 4 for a second call.
    std::size_t needed = found->second.size() + 1;
    if (buffer == nullptr || size < needed) {
        size = needed;
        return lastError = kErrorMoreData;
    }
    std::memcpy(buffer, found->second.c_str(), needed);
    size = needed;
    return lastError = kErrorSuccess;
}

}  // namespace platform
