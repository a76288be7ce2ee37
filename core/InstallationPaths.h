// Where vantrel finds its companion files: the program's folder ("bin") with
// "certs" and "config" beside it, and the viewer through an environment variable.
// Also two small helpers that sit with them: a strict integer parser and a
// whole-file reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {

std::filesystem::path getExecutableFolder();
std::string getFileServerConfigPath();
std::string getCertAuthConfigPath();
// The full path of `fileName` in "certs" when that file exists, else empty.
std::string getCertificatePath(const std::string& fileName);
std::string getProgramFilePath(const std::string& fileName);
// The terminal program beside vantrel; its file name is a setting
// (VANTREL_TERMINAL_PROGRAM), "putty" by default.
std::string getPuttyPath();

struct EnvironmentPath {
    std::filesystem::path path;
    bool isSet = false;
};
EnvironmentPath getEnvironmentPath(const std::string& variable);
// `fileName` in the folder named by Lumikon_64 when both exist, else empty
// (also for an empty Lumikon_64, which names no folder).
std::string getViewerFilePath(const std::string& fileName);

struct ParsedInt {
    std::int32_t value = 0;
    int status = -1;  // 0 when the whole text is a number in range
};
ParsedInt parseInt(const std::string& text, int base);

// The whole file as raw bytes; empty when it cannot be opened.
std::vector<std::uint8_t> readFileBytes(const std::string& fileName);

}  // namespace vantrel
