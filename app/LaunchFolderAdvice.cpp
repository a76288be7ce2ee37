/*
 * Explains a refused start by repeating the registry lookup and naming the first obstacle it
 * meets. launchFolderAdvice checks in order the program's own folder, the registry file, the
 * recorded path and finally the mismatch, each step relying on the ones before. refuseLaunch puts
 * that text on the output streams.
 */
#include "app/LaunchFolderAdvice.h"

#include "core/InstallationPaths.h"
#include "core/OutputResult.h"
#include "platform/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

namespace vantrel {
namespace {

constexpr const char* kRefusal = "Please launch the application from the installation folder.";
constexpr const char* kOwnPath = "/proc/self/exe";
constexpr const char* kSetTheFile = "set VANTREL_REGISTRY_FILE to the registry file of this installation.";

// The installation path recorded under `subKey`; empty when there is none.
// Read without the log entries of the launch check, which already made them.
std::string recordedInstallation(const std::string& subKey) {
    const auto key = platform::RegistryKey::openLocalMachine(subKey);
    if (!key) return "";
    // The first query has no buffer and only asks for the size; a size still 0 means there is
    // nothing to read.
    std::size_t size = 0;
    key->queryValue("InstallationPath", nullptr, size);
    std::vector<char> value(size);
    if (size == 0 || key->queryValue("InstallationPath", value.data(), size) != platform::kErrorSuccess) return "";
    // The size counts the closing NUL: "/opt/v/" is stored as 8 bytes and gives 7 characters. The
    // check for 0 above keeps the subtraction from wrapping.
    return std::string(value.data(), size - 1);
}

}  // namespace

std::string launchFolderAdvice(const std::string& subKey) {
    // Without /proc no installation can match: say that, not which one the registry file names.
    if (getExecutableFolder().empty()) {
        return std::string("vantrel needs /proc to find its own folder, and ") + kOwnPath +
               " cannot be read: run it where /proc is mounted.";
    }
    const std::string file = platform::registryFilePath();
    const char* variable = std::getenv("VANTREL_REGISTRY_FILE");
    // A variable that is set but empty is reported as not set.
    const std::string source =
        variable != nullptr && *variable != '\0' ? " (VANTREL_REGISTRY_FILE)" : " (VANTREL_REGISTRY_FILE is not set)";
    std::error_code ec;
    // With an error code the test does not throw; a path that cannot be examined counts as not
    // found.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return "Registry file not found: " + file + source + "; " + kSetTheFile;
    }
    const std::string where = "Registry file " + file + source;
    const std::string installed = recordedInstallation(subKey);
    if (installed.empty()) {
        return where + " records no InstallationPath under HKEY_LOCAL_MACHINE\\" + subKey + "; " + kSetTheFile;
    }
    // "bin" is joined without a separator, as in checkLaunchFolder, so "/opt/v/" is shown as
    // "/opt/v/bin".
    return where + " records the installation " + installed + ", whose program is in " + installed + "bin, not in " +
           getExecutableFolder().string() + "; run that program, or " + kSetTheFile;
}

void refuseLaunch(const std::string& subKey, bool json) {
    const std::string advice = launchFolderAdvice(subKey);
    if (json) {
        Json::Value document;
        OutputResult(-1, kRefusal, advice).toJson(document);
        std::cout << toJsonText(document) << "\n" << std::flush;
    } else {
        std::cout << kRefusal << "\n" << std::flush;
    }
    std::cerr << advice << "\n";
}

}  // namespace vantrel
