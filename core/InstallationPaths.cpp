/*
 * Derives companion paths from the running program's location rather than the working folder, and
 * takes the viewer's folder from the environment. The lookups that test for existence give an
 * empty string on a miss, while the others return a path that may not exist.
 */
#include "core/InstallationPaths.h"

#include "platform/ProcessInfo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Two levels above the executable: for /opt/v/bin/app this is /opt/v.
fs::path installationRoot() { return getExecutableFolder().parent_path(); }

}  // namespace

fs::path getExecutableFolder() { return platform::executablePath().parent_path(); }

std::string getFileServerConfigPath() {
    return (installationRoot() / "config" / "tessilyConfig.json").string();
}

std::string getCertAuthConfigPath() {
    return (installationRoot() / "config" / "CertAuthConfig.json").string();
}

std::string getCertificatePath(const std::string& fileName) {
    fs::path path = installationRoot() / "certs" / fileName;
    return fs::exists(path) ? path.string() : std::string();
}

std::string getProgramFilePath(const std::string& fileName) {
    return (getExecutableFolder() / fileName).string();
}

std::string getPuttyPath() {
    const char* name = std::getenv("VANTREL_TERMINAL_PROGRAM");
    // A variable that is set but empty counts as unset, and the null test must come before the
    // dereference.
    return getProgramFilePath(name != nullptr && *name != '\0' ? name : "putty");
}

EnvironmentPath getEnvironmentPath(const std::string& variable) {
    const char* value = std::getenv(variable.c_str());
    if (value == nullptr) return {};
    return {fs::path(value), true};
}

std::string getViewerFilePath(const std::string& fileName) {
    EnvironmentPath folder = getEnvironmentPath("Lumikon_64");
    // An empty value names no folder: the file name alone would be looked
    // for in the working folder, a program nobody chose.
    if (!folder.isSet || folder.path.empty()) return {};
    fs::path path = folder.path / fileName;
    return fs::exists(path) ? path.string() : std::string();
}

ParsedInt parseInt(const std::string& text, int base) {
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, base);
    ParsedInt result;
    // Narrowed before the range check: on 64-bit long, "4294967296" in base 10 gives value 0 with
    // status -1, so callers must test status first.
    result.value = static_cast<std::int32_t>(value);
    bool whole = !text.empty() && end != nullptr && *end == '\0';
    // long is 64 bits here: a number beyond 32 bits is out of range too.
    bool inRange = errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
    result.status = whole && inRange ? 0 : -1;
    return result;
}

std::vector<std::uint8_t> readFileBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return {};
    // Stream-buffer iterators copy bytes unformatted, so whitespace is kept.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vantrel
